#include "platform/journal/journal_file.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>

#include "platform/files/regular_file.h"
#include "platform/trace.h"

namespace platform {
namespace {

// A whole decimal number filling the text, within [low, high].
std::optional<long long> number(std::string_view text, long long low, long long high) {
    long long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    if (text.front() == '+' || value < low || value > high) return std::nullopt;
    return value;
}

constexpr long long kIntMax = 2147483647;

// The entries a replay takes its answers from must be readable; every other
// entry is only compared with what the game does.
bool wellFormedInput(std::string_view entry) {
    auto value = [&](std::string_view kind) { return entry.substr(kind.size()); };
    if (entry.starts_with("key ")) return number(value("key "), 0, 255).has_value();
    if (entry.starts_with("kbhit ")) return number(value("kbhit "), 0, kIntMax).has_value();
    if (entry.starts_with("end-of-input ")) return number(value("end-of-input "), 0, kIntMax).has_value();
    if (entry.starts_with("time ")) return number(value("time "), -(1LL << 62), 1LL << 62).has_value();
    if (entry.starts_with("rand ")) return number(value("rand "), 0, kIntMax).has_value();
    if (entry.starts_with("word ")) return unescapeLine(value("word ")).has_value();
    if (entry.starts_with("finished #")) {
        std::string_view rest = value("finished #");
        const std::size_t space = rest.find(' ');
        return space != std::string_view::npos && number(rest.substr(0, space), 1, kIntMax) &&
               number(rest.substr(space + 1), 0, kIntMax);
    }
    return true;
}

struct SplitLine {
    long long ms;
    std::string_view entry;
};

std::optional<SplitLine> split(std::string_view line) {
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos || space + 1 == line.size()) return std::nullopt;
    std::optional<long long> ms = number(line.substr(0, space), 0, 1LL << 53);
    if (!ms) return std::nullopt;
    return SplitLine{*ms, line.substr(space + 1)};
}

std::optional<JournalRefusal> readHeader(std::string_view line) {
    std::optional<SplitLine> header = split(line);
    const std::string format = std::string(kTraceFormat) + " ";
    if (!header || !header->entry.starts_with(format))
        return JournalRefusal{"not a Vaksötét trace (its first line is not \"<ms> " + std::string(kTraceFormat) +
                              " <version>\")"};
    std::string_view version = header->entry.substr(format.size());
    if (version != std::to_string(kTraceVersion))
        return JournalRefusal{"a trace of format version " + std::string(version.substr(0, 20)) +
                              "; this program replays version " + std::to_string(kTraceVersion)};
    return std::nullopt;
}

std::string lineRefusal(int number, std::string_view why) {
    return "line " + std::to_string(number) + " " + std::string(why);
}

}  // namespace

JournalRead parseJournal(std::string_view text) {
    if (text.empty()) return JournalRefusal{"an empty file, not a trace"};
    Journal journal;
    int lineNumber = 0;
    bool sawLanguage = false;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        const bool whole = newline != std::string_view::npos;
        std::string_view line = text.substr(0, whole ? newline : text.size());
        text.remove_prefix(whole ? newline + 1 : text.size());
        ++lineNumber;
        if (lineNumber == 1) {
            if (auto refusal = readHeader(line)) return *refusal;
            if (!whole) journal.cutMidLine = true;
            continue;
        }
        if (!whole) {  // the file was cut while this line was written
            journal.cutMidLine = true;
            break;
        }
        std::optional<SplitLine> parsed = split(line);
        if (!parsed) return JournalRefusal{lineRefusal(lineNumber, "is not a trace line (\"<ms> <entry>\")")};
        if (parsed->entry.starts_with(std::string(kTraceFormat) + " ")) break;  // a later run begins: this one was cut
        // The decoders' notes come from their own threads at any moment: not the game's doing.
        if (parsed->entry.starts_with("decoder ")) continue;
        // The sound device going and coming back: the game's clock stood
        // still and it read nothing meanwhile, so there is nothing to replay.
        if (parsed->entry == "sound-lost" || parsed->entry == "sound-back") continue;
        if (!journal.started) {
            std::optional<long long> argc;
            if (parsed->entry.starts_with("argc ")) argc = number(parsed->entry.substr(5), 0, kIntMax);
            if (!argc) return JournalRefusal{lineRefusal(lineNumber, "should give the argument count (\"argc <n>\")")};
            journal.argc = static_cast<int>(*argc);
            journal.started = true;
            journal.lastLine = lineNumber;
            continue;
        }
        if (journal.lines.empty() && !sawLanguage && parsed->entry.starts_with("lang ")) {
            const std::string_view name = std::string_view(parsed->entry).substr(5);
            if (name != "hu" && name != "en")
                return JournalRefusal{lineRefusal(lineNumber, "names a language this program does not speak: \"" +
                                                              std::string(name.substr(0, 20)) + "\"")};
            journal.language = std::string(name);
            sawLanguage = true;
            journal.lastLine = lineNumber;
            continue;
        }
        if (!wellFormedInput(parsed->entry))
            return JournalRefusal{lineRefusal(lineNumber, "has a value a replay cannot read: \"" +
                                                          std::string(parsed->entry.substr(0, 80)) + "\"")};
        journal.lastLine = lineNumber;
        if (parsed->entry == "end") {
            journal.complete = true;
            journal.endMs = parsed->ms;
            break;
        }
        journal.lines.push_back({lineNumber, parsed->ms, std::string(parsed->entry)});
    }
    return journal;
}

JournalRead readJournalFile(const std::string& path) {
    const InputFile file = openRegularFile(path);
    switch (file.refusal) {
        case OpenRefusal::none:
            break;
        case OpenRefusal::systemError:
            return JournalRefusal{std::string("cannot open it: ") + std::strerror(file.error)};
        case OpenRefusal::folder:
            return JournalRefusal{"a folder, not a trace"};
        case OpenRefusal::notRegularFile:
            return JournalRefusal{"not a regular file (a FIFO or a device), not a trace"};
    }
    const std::string tooLarge = "larger than " + std::to_string(kMaxJournalBytes >> 20) + " MiB, not a trace";
    if (file.size > kMaxJournalBytes) return JournalRefusal{tooLarge};
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(file.fd.get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return JournalRefusal{std::string("cannot read it: ") + std::strerror(errno)};
        if (count == 0) break;
        text.append(buffer, static_cast<std::size_t>(count));
        if (text.size() > kMaxJournalBytes) return JournalRefusal{tooLarge};  // it grew while read
    }
    return parseJournal(text);
}

}  // namespace platform
