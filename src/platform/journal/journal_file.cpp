/*
 * Turns a trace file's text into a Journal or a one-line JournalRefusal before any replay starts.
 * readJournalFile opens the file and checks its size, then hands the bytes to parseJournal.
 * parseJournal walks them line by line: the header through readHeader, then the argument count, an
 * optional language, and the recorded entries. It stops at the run's end line, at a later run's
 * header or where the file was cut. Entries the replay answers from must pass wellFormedInput.
 */
#include "platform/journal/journal_file.h"

#include <optional>

#include "platform/files/regular_file.h"
#include "platform/trace_lines.h"

namespace platform {
namespace {

// The entries a replay takes its answers from must be readable; every other
// entry is only compared with what the game does.
bool wellFormedInput(std::string_view entry) {
    const std::string_view kind = trace_lines::kindOf(entry);
    if (kind == trace_lines::Key::kName) return trace_lines::Key::parse(entry).has_value();
    if (kind == trace_lines::Kbhit::kName) return trace_lines::Kbhit::parse(entry).has_value();
    if (kind == trace_lines::EndOfInput::kName) return trace_lines::EndOfInput::parse(entry).has_value();
    if (kind == trace_lines::Time::kName) return trace_lines::Time::parse(entry).has_value();
    if (kind == trace_lines::Rand::kName) return trace_lines::Rand::parse(entry).has_value();
    if (kind == trace_lines::Word::kName) return trace_lines::Word::parse(entry).has_value();
    if (kind == trace_lines::Finished::kName) return trace_lines::Finished::parse(entry).has_value();
    // Any other kind passes here: the replay only compares it as text with what the game does, so
    // its contents need not parse.
    return true;
}

// The first line of a run: "<ms> vaksotet-trace <version>".
bool isHeader(std::string_view entry) {
    // The size test rejects the bare kind with nothing after it. It also lets readHeader take the
    // text after the kind and its space without running past the end.
    return trace_lines::kindOf(entry) == trace_lines::Header::kName && entry.size() > trace_lines::Header::kName.size();
}

std::optional<JournalRefusal> readHeader(std::string_view text) {
    std::optional<trace_lines::Stamped> header = trace_lines::splitStamp(text);
    const std::string format(trace_lines::Header::kName);
    if (!header || !isHeader(header->entry))
        return JournalRefusal{"not a Vaksötét trace (its first line is not \"<ms> " + format + " <version>\")"};
    const std::optional<trace_lines::Header> read = trace_lines::Header::parse(header->entry);
    // A header that parses but does not print back to the same text is refused as well, so only
    // the exact line passes. The version shown in the message is cut to 20 characters.
    if (!read || read->text() != header->entry || read->version != trace_lines::Header::kVersion)
        return JournalRefusal{"a trace of format version " +
                              std::string(header->entry.substr(format.size() + 1).substr(0, 20)) +
                              "; this program replays version " + std::to_string(trace_lines::Header::kVersion)};
    return std::nullopt;
}

std::string lineRefusal(int number, std::string_view why) {
    return "line " + std::to_string(number) + " " + std::string(why);
}

}  // namespace

JournalRead parseJournal(std::string_view text) {
    // Only empty text is refused here; a text holding just a header comes back as an unstarted
    // Journal, a cut trace.
    if (text.empty()) return JournalRefusal{"an empty file, not a trace"};
    Journal journal;
    int lineNumber = 0;
    bool sawLanguage = false;
    bool soundLost = false;  // the last line was "sound-lost"
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        const bool whole = newline != std::string_view::npos;
        std::string_view line = text.substr(0, whole ? newline : text.size());
        text.remove_prefix(whole ? newline + 1 : text.size());
        ++lineNumber;
        if (lineNumber == 1) {
            if (auto refusal = readHeader(line)) return *refusal;
            // The header is still read, but nothing follows it: the file was cut right after it.
            if (!whole) journal.cutMidLine = true;
            continue;
        }
        if (!whole) {  // the file was cut while this line was written
            journal.cutMidLine = true;
            break;
        }
        std::optional<trace_lines::Stamped> parsed = trace_lines::splitStamp(line);
        if (!parsed) return JournalRefusal{lineRefusal(lineNumber, "is not a trace line (\"<ms> <entry>\")")};
        if (isHeader(parsed->entry)) break;  // a later run begins: this one was cut
        // The decoders' notes come from their own threads at any moment: not the game's doing.
        if (trace_lines::kindOf(parsed->entry) == trace_lines::Decoder::kName) continue;
        // The sound device going and coming back: the game's clock stood
        // still and it read nothing meanwhile, so there is nothing to replay.
        if (trace_lines::SoundLost::parse(parsed->entry) || trace_lines::SoundBack::parse(parsed->entry)) {
            // SoundLost sets the flag and SoundBack clears it. Decoder notes are skipped before
            // this point, so they leave the flag as it stands for the next entry.
            soundLost = trace_lines::SoundLost::parse(parsed->entry).has_value();
            continue;
        }
        // Until the argument count is read, any other entry (the skipped kinds aside) refuses the
        // file. lastLine follows each line taken, so a cut trace reports where it ends.
        if (!journal.started) {
            const std::optional<trace_lines::Argc> argc = trace_lines::Argc::parse(parsed->entry);
            if (!argc) return JournalRefusal{lineRefusal(lineNumber, "should give the argument count (\"argc <n>\")")};
            journal.argc = argc->count;
            journal.started = true;
            journal.lastLine = lineNumber;
            continue;
        }
        // A lang line counts only as the first entry after the argument count; any later one falls
        // through and is kept as an ordinary entry.
        if (journal.lines.empty() && !sawLanguage && trace_lines::kindOf(parsed->entry) == trace_lines::Lang::kName) {
            const std::optional<trace_lines::Lang> lang = trace_lines::Lang::parse(parsed->entry);
            if (!lang || (lang->name != "hu" && lang->name != "en")) {
                // The name for the message is the text after the kind and its separating space,
                // cut to 20 characters; an entry that is only the kind gives an empty name.
                std::string_view name = parsed->entry.substr(trace_lines::Lang::kName.size());
                name.remove_prefix(name.empty() ? 0 : 1);  // the space after the kind
                return JournalRefusal{lineRefusal(lineNumber, "names a language this program does not speak: \"" +
                                                              std::string(name.substr(0, 20)) + "\"")};
            }
            journal.language = lang->name;
            sawLanguage = true;
            journal.lastLine = lineNumber;
            continue;
        }
        if (!wellFormedInput(parsed->entry))
            return JournalRefusal{lineRefusal(lineNumber, "has a value a replay cannot read: \"" +
                                                          std::string(parsed->entry.substr(0, 80)) + "\"")};
        journal.lastLine = lineNumber;
        // The end line marks the run complete and is not kept in lines; everything after it is
        // ignored.
        if (trace_lines::End::parse(parsed->entry)) {
            journal.complete = true;
            journal.endMs = parsed->ms;
            break;
        }
        // Example: a sound-lost line followed by a bare end-of-input line gives true. With a key
        // line between them, the key line clears the flag and the end of input is an ordinary one.
        const bool endedSoundWait = soundLost && parsed->entry == trace_lines::EndOfInput{}.text();
        soundLost = false;
        journal.lines.push_back({lineNumber, parsed->ms, std::string(parsed->entry), endedSoundWait});
    }
    return journal;
}

JournalRead readJournalFile(const std::string& path) {
    const os::InputFile file = os::openRegularFile(path);
    switch (file.refusal()) {
        case os::OpenRefusal::none:
            break;
        case os::OpenRefusal::systemError:
            return JournalRefusal{"cannot open it: " + file.error().message()};
        case os::OpenRefusal::folder:
            return JournalRefusal{"a folder, not a trace"};
        case os::OpenRefusal::notRegularFile:
            return JournalRefusal{"not a regular file (a FIFO or a device), not a trace"};
    }
    // kMaxJournalBytes >> 20 gives the limit in MiB, 256.
    const std::string tooLarge = "larger than " + std::to_string(kMaxJournalBytes >> 20) + " MiB, not a trace";
    if (file.size() > kMaxJournalBytes) return JournalRefusal{tooLarge};
    // One byte past the limit tells a file that grew while it was read.
    const WholeFile text = readWhole(file, kMaxJournalBytes + 1);
    if (!text) return JournalRefusal{"cannot read it: " + text.error.message()};
    // A file that passed the size check but has grown by the time it is read gets the same
    // refusal.
    if (text.bytes.size() > kMaxJournalBytes) return JournalRefusal{tooLarge};
    return parseJournal(text.bytes);
}

}  // namespace platform
