// A recorded trace read for replay: checked once, whole, before the game
// starts, so that a file that is not a usable trace is refused at once with
// one line, and the replay itself meets only well-formed lines.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

struct JournalLine {
    int number;  // in the file, from 1 (the header)
    long long ms;
    std::string entry;
    // The end of input that ended the wait for a lost sound: it came in
    // whatever call was waiting (a sleep, a play), not only in a read.
    bool endedSoundWait = false;
};

// One run of the game as its trace recorded it.
struct Journal {
    bool started = false;            // the argument count was read: the game can start
    int argc = 1;
    std::string language = "hu";     // the "lang" line after the argument count, if any
    std::vector<JournalLine> lines;  // after the header and the argument count
    bool complete = false;           // the run's "end" line was reached
    long long endMs = 0;             // when the run ended, if complete
    int lastLine = 1;                // the number of the last line read, whole
    bool cutMidLine = false;         // the file ends inside a line, which is left out
};

// Why a file is not a usable trace: one line, without the file's name.
struct JournalRefusal {
    std::string reason;
};

using JournalRead = std::variant<Journal, JournalRefusal>;

// Files larger than this are refused rather than read into memory.
inline constexpr std::size_t kMaxJournalBytes = 256u << 20;

// Reads a trace's text: the header first ("<ms> vaksotet-trace 1"), the
// argument count, the language if a "lang hu|en" line follows it, then every line "<ms> <entry>" up to the run's "end" (a file
// appended to by later runs replays its first). The lines the replay answers
// from (key, kbhit, finished, time, rand, word) must carry well-formed values.
// A file that ends before the argument count, or inside a line, is a cut trace,
// not a refusal: it replays up to where it ends.
JournalRead parseJournal(std::string_view text);

// Opens and reads the file through openRegularFile: a FIFO, a device or a
// folder is refused at once instead of waiting for data.
JournalRead readJournalFile(const std::string& path);

}  // namespace platform
