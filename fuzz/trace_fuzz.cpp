// libFuzzer harness over the trace reader a replay starts with: any bytes give
// a journal or a one-line refusal, never a crash, a hang or a leak.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "platform/journal/journal_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const platform::JournalRead read = platform::parseJournal(text);
    if (const auto* journal = std::get_if<platform::Journal>(&read)) {
        // Lines are numbered in the file's order, after the header.
        int previous = 1;
        for (const platform::JournalLine& line : journal->lines) {
            if (line.number <= previous || line.ms < 0 || line.entry.empty()) __builtin_trap();
            previous = line.number;
        }
    } else if (std::get<platform::JournalRefusal>(read).reason.find('\n') != std::string::npos) {
        __builtin_trap();  // a refusal is one line
    }
    return 0;
}
