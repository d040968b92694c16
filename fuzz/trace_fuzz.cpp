// libFuzzer harness over the trace reader a replay starts with: any bytes give
// a journal or a one-line refusal, never a crash, a hang or a leak. Every line
// that reads as one of the trace's kinds is written back and read again to the
// same values.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "platform/journal/journal_file.h"
#include "platform/trace_lines.h"

namespace {

namespace lines = platform::trace_lines;

template <typename Kind>
void readsBackTheSame(std::string_view entry) {
    const auto read = Kind::parse(entry);
    if (!read) return;
    const auto again = Kind::parse(read->text());
    if (!again || !(*again == *read)) __builtin_trap();
}

template <typename... Kinds>
void everyKindReadsBack(std::string_view entry) {
    (readsBackTheSame<Kinds>(entry), ...);
}

void linesReadBack(std::string_view text) {
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        if (const auto stamped = lines::splitStamp(line)) line = stamped->entry;
        everyKindReadsBack<lines::Header, lines::Argc, lines::Lang, lines::Create, lines::CreateFailed, lines::Play2D,
                           lines::Play3D, lines::SetPosition, lines::SetIsPaused, lines::StopAllSounds, lines::Drop,
                           lines::PlaySound, lines::Key, lines::Word, lines::Out, lines::Decoder, lines::Time,
                           lines::Srand, lines::Rand, lines::Kbhit, lines::Finished, lines::EndOfInput, lines::End,
                           lines::SoundLost, lines::SoundBack>(line);
    }
}

}  // namespace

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
    linesReadBack(text);
    return 0;
}
