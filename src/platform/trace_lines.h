// The trace's vocabulary, in one place: every kind of line the trace holds,
// with its name, how it is written from its values and how it is read back.
// The writer, the replay and the tests that read traces all go through here,
// so a line is spelled the same way everywhere.
//
// A line in the file is "<ms> <entry>"; an entry is "<kind>[ <values>]".
// Each kind below builds its entry with text() and reads one with parse(),
// which refuses an entry of another kind or with values out of range.
#pragma once

#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/platform.h"

namespace platform::trace_lines {

// ---------------------------------------------------------------- the line around the entry

struct Stamped {
    long long ms;  // milliseconds since the program started
    std::string_view entry;
};

// "<ms> <entry>"; nullopt without a time stamp or an entry.
std::optional<Stamped> splitStamp(std::string_view line);
std::string stamped(long long ms, std::string_view entry);

// The kind of an entry: its first word ("key" of "key 13").
std::string_view kindOf(std::string_view entry);

// ---------------------------------------------------------------- values

// "x,y,z" with each coordinate in its shortest form ("0,2,0", "0,0,-2");
// a negative zero is written 0.
std::string formatPosition(vec3df position);
std::optional<vec3df> parsePosition(std::string_view text);

// Console text on one trace line: a line break becomes \n and a backslash \\.
std::string escapeLine(std::string_view text);
// The text escapeLine was given; nullopt for a backslash that escapes nothing it writes.
std::optional<std::string> unescapeLine(std::string_view line);

// ---------------------------------------------------------------- the shared forms

// Most kinds hold one value after their name: a word without a space, a whole
// number within a range, a text escaped on the line, or nothing at all. Each
// form is built and read here once; a kind of one value names its form.
namespace form {

constexpr long long kIntMax = std::numeric_limits<int>::max();
constexpr long long kUnsignedMax = std::numeric_limits<unsigned>::max();
constexpr long long kClockLimit = 1LL << 62;

// "<name> <values>"
std::string entry(std::string_view name, std::string_view values);
// What follows "<name> "; nullopt for an entry of another kind.
std::optional<std::string_view> valuesOf(std::string_view entry, std::string_view name);
// A word that is the whole value: not empty, no space in it.
std::optional<std::string> word(std::string_view entry, std::string_view name);
// A whole decimal number that is the whole value, within [low, high].
std::optional<long long> number(std::string_view entry, std::string_view name, long long low, long long high);
// A text escaped by escapeLine.
std::optional<std::string> text(std::string_view entry, std::string_view name);

// The kind of one value made from it; nullopt when the value was not read.
template <class Kind, class Value>
std::optional<Kind> made(std::optional<Value> value) {
    if (!value) return std::nullopt;
    Kind kind{};
    auto& [field] = kind;
    field = static_cast<std::remove_reference_t<decltype(field)>>(std::move(*value));
    return kind;
}

// A kind that is its name alone.
template <class Kind>
std::optional<Kind> bare(std::string_view entry) {
    if (entry != Kind::kName) return std::nullopt;
    return Kind{};
}

}  // namespace form

// ---------------------------------------------------------------- the kinds

// The first line of every run: the format and its version.
struct Header {
    static constexpr std::string_view kName = "vaksotet-trace";
    static constexpr int kVersion = 1;
    int version = kVersion;
    std::string text() const { return form::entry(kName, std::to_string(version)); }
    static std::optional<Header> parse(std::string_view entry) {
        return form::made<Header>(form::number(entry, kName, 0, form::kIntMax));
    }
    bool operator==(const Header&) const = default;
};

// The argument count the game starts with.
struct Argc {
    static constexpr std::string_view kName = "argc";
    int count = 0;
    std::string text() const { return form::entry(kName, std::to_string(count)); }
    static std::optional<Argc> parse(std::string_view entry) {
        return form::made<Argc>(form::number(entry, kName, 0, form::kIntMax));
    }
    bool operator==(const Argc&) const = default;
};

// The language the game plays in, when not the default.
struct Lang {
    static constexpr std::string_view kName = "lang";
    std::string name;
    std::string text() const { return form::entry(kName, name); }
    static std::optional<Lang> parse(std::string_view entry) { return form::made<Lang>(form::word(entry, kName)); }
    bool operator==(const Lang&) const = default;
};

struct Create {
    static constexpr std::string_view kName = "create";
    std::string engine;
    std::string text() const { return form::entry(kName, engine); }
    static std::optional<Create> parse(std::string_view entry) { return form::made<Create>(form::word(entry, kName)); }
    bool operator==(const Create&) const = default;
};

struct CreateFailed {
    static constexpr std::string_view kName = "create-failed";
    std::string engine;
    std::string text() const { return form::entry(kName, engine); }
    static std::optional<CreateFailed> parse(std::string_view entry) { return form::made<CreateFailed>(form::word(entry, kName)); }
    bool operator==(const CreateFailed&) const = default;
};

// A play request; `handle` is the tracked sound's number, 0 when none was handed out.
struct Play2D {
    static constexpr std::string_view kName = "play2D";
    std::string engine;
    std::string file;
    bool looped = false;
    bool tracked = false;
    int handle = 0;
    std::string text() const;
    static std::optional<Play2D> parse(std::string_view entry);
    bool operator==(const Play2D&) const = default;
};

struct Play3D {
    static constexpr std::string_view kName = "play3D";
    std::string engine;
    std::string file;
    vec3df at{0, 0, 0};
    bool looped = false;
    bool paused = false;
    bool tracked = false;
    int handle = 0;
    std::string text() const;
    static std::optional<Play3D> parse(std::string_view entry);
    bool operator==(const Play3D& other) const;
};

struct SetPosition {
    static constexpr std::string_view kName = "setPosition";
    int id = 0;
    vec3df at{0, 0, 0};
    std::string text() const;
    static std::optional<SetPosition> parse(std::string_view entry);
    bool operator==(const SetPosition& other) const;
};

struct SetIsPaused {
    static constexpr std::string_view kName = "setIsPaused";
    int id = 0;
    bool paused = false;
    std::string text() const;
    static std::optional<SetIsPaused> parse(std::string_view entry);
    bool operator==(const SetIsPaused&) const = default;
};

struct StopAllSounds {
    static constexpr std::string_view kName = "stopAllSounds";
    std::string engine;
    std::string text() const { return form::entry(kName, engine); }
    static std::optional<StopAllSounds> parse(std::string_view entry) { return form::made<StopAllSounds>(form::word(entry, kName)); }
    bool operator==(const StopAllSounds&) const = default;
};

struct Drop {
    static constexpr std::string_view kName = "drop";
    std::string engine;
    std::string text() const { return form::entry(kName, engine); }
    static std::optional<Drop> parse(std::string_view entry) { return form::made<Drop>(form::word(entry, kName)); }
    bool operator==(const Drop&) const = default;
};

// A plain WAV played at once; `sync` when the game waited for its end.
struct PlaySound {
    static constexpr std::string_view kName = "PlaySound";
    std::string file;
    bool sync = false;
    std::string text() const;
    static std::optional<PlaySound> parse(std::string_view entry);
    bool operator==(const PlaySound&) const = default;
};

// A key code the game read (0..255).
struct Key {
    static constexpr std::string_view kName = "key";
    int code = 0;
    std::string text() const { return form::entry(kName, std::to_string(code)); }
    static std::optional<Key> parse(std::string_view entry) {
        return form::made<Key>(form::number(entry, kName, 0, 255));
    }
    bool operator==(const Key&) const = default;
};

// A word the game read; its text escaped on the line.
struct Word {
    static constexpr std::string_view kName = "word";
    std::string word;
    std::string text() const { return form::entry(kName, escapeLine(word)); }
    static std::optional<Word> parse(std::string_view entry) { return form::made<Word>(form::text(entry, kName)); }
    bool operator==(const Word&) const = default;
};

// Console text the game wrote; escaped on the line.
struct Out {
    static constexpr std::string_view kName = "out";
    std::string written;
    std::string text() const { return form::entry(kName, escapeLine(written)); }
    static std::optional<Out> parse(std::string_view entry) { return form::made<Out>(form::text(entry, kName)); }
    bool operator==(const Out&) const = default;
};

// A note a library made (a decoder, the sound library's log); escaped on the line.
struct Decoder {
    static constexpr std::string_view kName = "decoder";
    std::string note;
    std::string text() const { return form::entry(kName, escapeLine(note)); }
    static std::optional<Decoder> parse(std::string_view entry) { return form::made<Decoder>(form::text(entry, kName)); }
    bool operator==(const Decoder&) const = default;
};

// A reading of the wall clock, in seconds.
struct Time {
    static constexpr std::string_view kName = "time";
    long long seconds = 0;
    std::string text() const { return form::entry(kName, std::to_string(seconds)); }
    static std::optional<Time> parse(std::string_view entry) {
        return form::made<Time>(form::number(entry, kName, -form::kClockLimit, form::kClockLimit));
    }
    bool operator==(const Time&) const = default;
};

struct Srand {
    static constexpr std::string_view kName = "srand";
    unsigned seed = 0;
    std::string text() const { return form::entry(kName, std::to_string(seed)); }
    static std::optional<Srand> parse(std::string_view entry) {
        return form::made<Srand>(form::number(entry, kName, 0, form::kUnsignedMax));
    }
    bool operator==(const Srand&) const = default;
};

struct Rand {
    static constexpr std::string_view kName = "rand";
    int value = 0;
    std::string text() const { return form::entry(kName, std::to_string(value)); }
    static std::optional<Rand> parse(std::string_view entry) {
        return form::made<Rand>(form::number(entry, kName, 0, form::kIntMax));
    }
    bool operator==(const Rand&) const = default;
};

// A poll that found a key, after `polls` polls that found none.
struct Kbhit {
    static constexpr std::string_view kName = "kbhit";
    long long polls = 0;
    std::string text() const { return form::entry(kName, std::to_string(polls)); }
    static std::optional<Kbhit> parse(std::string_view entry) {
        return form::made<Kbhit>(form::number(entry, kName, 0, form::kIntMax));
    }
    bool operator==(const Kbhit&) const = default;
};

// A tracked sound found finished, after `polls` polls that found it playing.
struct Finished {
    static constexpr std::string_view kName = "finished";
    int id = 1;
    long long polls = 0;
    std::string text() const;
    static std::optional<Finished> parse(std::string_view entry);
    bool operator==(const Finished&) const = default;
};

// The input ended: met by a read (no count), or by a poll after `polls` empty ones.
struct EndOfInput {
    static constexpr std::string_view kName = "end-of-input";
    std::optional<long long> polls;
    std::string text() const;
    static std::optional<EndOfInput> parse(std::string_view entry);
    bool operator==(const EndOfInput&) const = default;
};

// The game is over and every engine released.
struct End {
    static constexpr std::string_view kName = "end";
    std::string text() const { return std::string(kName); }
    static std::optional<End> parse(std::string_view entry) { return form::bare<End>(entry); }
    bool operator==(const End&) const = default;
};

// The sound device went; the game's clock stands still until it is back.
struct SoundLost {
    static constexpr std::string_view kName = "sound-lost";
    std::string text() const { return std::string(kName); }
    static std::optional<SoundLost> parse(std::string_view entry) { return form::bare<SoundLost>(entry); }
    bool operator==(const SoundLost&) const = default;
};

struct SoundBack {
    static constexpr std::string_view kName = "sound-back";
    std::string text() const { return std::string(kName); }
    static std::optional<SoundBack> parse(std::string_view entry) { return form::bare<SoundBack>(entry); }
    bool operator==(const SoundBack&) const = default;
};

}  // namespace platform::trace_lines
