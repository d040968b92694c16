// Standard error sent into memory for a while, for a library that writes
// there and cannot be asked not to (libsndfile's MP3 decoder: see
// sound/decoder_notes.h, which decides what becomes of the lines).
// One capture at a time per process; the caller serialises them.
#pragma once

#include <string>

namespace platform::os {

// Standard error goes into memory from now on; false, and nothing changed,
// when it cannot.
bool startCapturingStandardError();

// Standard error goes where it went before; returns what was written to it
// meanwhile. Only after a start that succeeded.
std::string stopCapturingStandardError();

}  // namespace platform::os
