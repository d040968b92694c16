// Notes the libraries write about what they read (a damaged recording): they
// belong in the trace when it is on and nowhere else, never on the screen.
#pragma once

#include <functional>
#include <string_view>

namespace platform {

using NoteSink = std::function<void(std::string_view note)>;

// The trace sets its sink while it runs; an empty sink drops every note.
void setNoteSink(NoteSink sink);

// Hands one note to the sink. Any thread may call it.
void note(std::string_view text);

}  // namespace platform
