/*
 * Reads and writes the trace's lines: each line is a millisecond stamp, a space and an entry, and
 * each entry is a kind name followed by its values. Each kind pairs text(), which builds the entry
 * with form::entry, with parse(), which checks the kind with valuesOf and then checks every value,
 * giving nullopt when any part does not fit. Numbers must fill their text and lie within given
 * bounds, coordinates must be finite, and flags are exactly "0" or "1". Free text is escaped so
 * that a newline cannot split a line, and play requests are read from their right end because a
 * file name may hold spaces.
 */
#include "platform/trace_lines.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/decimal.h"

namespace platform::trace_lines {
namespace {

using form::kIntMax;
using form::valuesOf;
// The largest stamp splitStamp accepts: 2^53 milliseconds.
constexpr long long kLatestMs = 1LL << 53;

// A whole decimal number filling the text, within [low, high]; no sign but a minus.
std::optional<long long> wholeNumber(std::string_view text, long long low, long long high) {
    long long value = 0;
    // An empty text and a leading '+' are refused; a leading minus is left for from_chars, so "-3"
    // passes only when low allows it.
    if (text.empty() || text.front() == '+') return std::nullopt;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars must use the whole text: "12x" stops at 'x' and is refused. An overflow comes
    // back as an error, and a value outside [low, high] is refused too, so wholeNumber("11", 0,
    // 10) gives nullopt.
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
    return value;
}

// A place in the game's world is finite: "inf" and "nan" are no coordinates.
std::optional<float> coordinate(std::string_view text) {
    const std::optional<float> value = parseFloat(text);
    // isfinite keeps out any infinity or NaN that parseFloat returns.
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

std::string formatCoordinate(float value) {
    // -0.0f == 0.0f, so both are written "0". samePosition compares with ==, so a replayed +0
    // still matches a traced -0.
    if (value == 0.0f) return "0";  // also a negative zero
    return shortestText(value);  // shortest round trip
}

// Each component is compared with ==, not bitwise: 0 equals -0. coordinate() already keeps NaN out
// of parsed positions.
bool samePosition(vec3df a, vec3df b) { return a.X == b.X && a.Y == b.Y && a.Z == b.Z; }

std::string flag(bool value) { return value ? "1" : "0"; }

std::optional<bool> parseFlag(std::string_view text) {
    if (text == "1") return true;
    if (text == "0") return false;
    return std::nullopt;
}

// "<name>=<0|1>"
std::optional<bool> namedFlag(std::string_view text, std::string_view name) {
    // The length check leaves exactly one character after '=': "looped=1" passes, while
    // "looped=10" and "looped" fail before parseFlag is called.
    if (text.size() != name.size() + 2 || !text.starts_with(name) || text[name.size()] != '=') return std::nullopt;
    return parseFlag(text.substr(name.size() + 1));
}

// Handle 0 means no handle was handed out, so nothing is written. handleNumber reads ids from 1
// only, so a written suffix never reads back as 0.
std::string handleSuffix(int handle) { return handle == 0 ? "" : " #" + std::to_string(handle); }

// "#<id>" with id from 1.
std::optional<int> handleNumber(std::string_view text) {
    if (!text.starts_with('#')) return std::nullopt;
    // The id must fill the rest of the word and lie in 1..kIntMax: "#0" and "#" are refused.
    auto id = wholeNumber(text.substr(1), 1, kIntMax);
    if (!id) return std::nullopt;
    return static_cast<int>(*id);
}

// A play request read from its end, since a file name may hold spaces:
// "<engine> <file> <middle...> <flags...>[ #<id>]". `trailing` is how many
// words follow the file; they are returned in order.
struct PlayWords {
    std::string engine;
    std::string file;
    std::vector<std::string_view> trailing;
    int handle = 0;
};

std::optional<PlayWords> playWords(std::string_view entry, std::string_view kind, std::size_t trailing) {
    auto values = valuesOf(entry, kind);
    if (!values) return std::nullopt;
    std::string_view rest = *values;
    PlayWords words;
    // Example values "music a b.wav looped=1 tracked=0 #3" with trailing 2: the handle is 3,
    // trailing becomes ["looped=1", "tracked=0"], the engine is "music" and the file is "a b.wav".
    const std::size_t last = rest.rfind(' ');
    // A last word starting with '#' must be a valid handle. If it is not, the whole line is
    // refused rather than read as part of the file.
    if (last != std::string_view::npos && rest.substr(last + 1).starts_with('#')) {
        auto handle = handleNumber(rest.substr(last + 1));
        if (!handle) return std::nullopt;
        words.handle = *handle;
        rest = rest.substr(0, last);
    }
    words.trailing.resize(trailing);
    // The trailing words are peeled from the back and stored back to front, so they come out in
    // written order. Running out of spaces means too few words.
    for (std::size_t i = trailing; i-- > 0;) {
        const std::size_t space = rest.rfind(' ');
        if (space == std::string_view::npos) return std::nullopt;
        words.trailing[i] = rest.substr(space + 1);
        rest = rest.substr(0, space);
    }
    const std::size_t space = rest.find(' ');
    // The engine runs to the first space and the file is all that remains. An empty engine, a
    // missing file or an empty file is refused.
    if (space == 0 || space == std::string_view::npos || space + 1 == rest.size()) return std::nullopt;
    words.engine = std::string(rest.substr(0, space));
    words.file = std::string(rest.substr(space + 1));
    return words;
}

// A sound's number and one value: "#<id> <value>".
std::optional<std::pair<int, std::string_view>> idAndValue(std::string_view entry, std::string_view kind) {
    auto values = valuesOf(entry, kind);
    if (!values) return std::nullopt;
    // The split is at the first space, so the value is everything after the id and may itself hold
    // spaces, as a position never does.
    const std::size_t space = values->find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    auto id = handleNumber(values->substr(0, space));
    if (!id) return std::nullopt;
    return std::pair{*id, values->substr(space + 1)};
}

}  // namespace

// ---------------------------------------------------------------- the line around the entry

std::optional<Stamped> splitStamp(std::string_view line) {
    const std::size_t space = line.find(' ');
    // A stamp needs a non-empty entry after its space: "12" and "12 " are both refused.
    if (space == std::string_view::npos || space + 1 == line.size()) return std::nullopt;
    // A stamp must lie in 0..kLatestMs; a negative time is refused.
    std::optional<long long> ms = wholeNumber(line.substr(0, space), 0, kLatestMs);
    if (!ms) return std::nullopt;
    return Stamped{*ms, line.substr(space + 1)};
}

std::string stamped(long long ms, std::string_view entry) {
    std::string line = std::to_string(ms);
    line += ' ';
    line += entry;
    return line;
}

// With no space, find gives npos and substr keeps the whole entry, so a bare kind such as "end" is
// its own kind.
std::string_view kindOf(std::string_view entry) { return entry.substr(0, entry.find(' ')); }

// ---------------------------------------------------------------- values

std::string formatPosition(vec3df position) {
    return formatCoordinate(position.X) + "," + formatCoordinate(position.Y) + "," + formatCoordinate(position.Z);
}

std::optional<vec3df> parsePosition(std::string_view text) {
    // Coordinates are split at the first two commas. Example "1,-2.5,0" gives {1, -2.5, 0}, and
    // "1,2" is refused for lack of a second comma.
    const std::size_t first = text.find(',');
    if (first == std::string_view::npos) return std::nullopt;
    const std::size_t second = text.find(',', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    auto x = coordinate(text.substr(0, first));
    auto y = coordinate(text.substr(first + 1, second - first - 1));
    auto z = coordinate(text.substr(second + 1));
    if (!x || !y || !z) return std::nullopt;
    return vec3df{*x, *y, *z};
}

std::optional<std::string> unescapeLine(std::string_view line) {
    std::string text;
    text.reserve(line.size());
    // Only "\n" and "\\" are escapes, mirroring escapeLine, so unescapeLine(escapeLine(t)) gives t
    // back for every t.
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\\') {
            text += line[i];
            continue;
        }
        // A backslash at the very end, or one followed by any other character, makes the whole
        // line invalid rather than being kept.
        if (++i == line.size()) return std::nullopt;
        if (line[i] == 'n')
            text += '\n';
        else if (line[i] == '\\')
            text += '\\';
        else
            return std::nullopt;
    }
    return text;
}

std::string escapeLine(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        // Escaping the backslash too keeps "\n" in the text apart from an escaped newline, and no
        // newline is left to split the trace line.
        if (c == '\n')
            escaped += "\\n";
        else if (c == '\\')
            escaped += "\\\\";
        else
            escaped += c;
    }
    return escaped;
}

// ---------------------------------------------------------------- the shared forms

namespace form {

std::string entry(std::string_view name, std::string_view values) {
    std::string text(name);
    text += ' ';
    text += values;
    return text;
}

std::optional<std::string_view> valuesOf(std::string_view entry, std::string_view name) {
    // A kind name must be followed by a space, so "rand" does not match "random 3". "kind " passes
    // with empty values, which word() then refuses.
    if (entry.size() <= name.size() || !entry.starts_with(name) || entry[name.size()] != ' ') return std::nullopt;
    return entry.substr(name.size() + 1);
}

std::optional<std::string> word(std::string_view entry, std::string_view name) {
    auto values = valuesOf(entry, name);
    // A word is exactly one non-empty token: values with a space in them are refused.
    if (!values || values->empty() || values->find(' ') != std::string_view::npos) return std::nullopt;
    return std::string(*values);
}

std::optional<long long> number(std::string_view entry, std::string_view name, long long low, long long high) {
    auto values = valuesOf(entry, name);
    if (!values) return std::nullopt;
    return wholeNumber(*values, low, high);
}

std::optional<std::string> text(std::string_view entry, std::string_view name) {
    auto values = valuesOf(entry, name);
    if (!values) return std::nullopt;
    return unescapeLine(*values);
}

}  // namespace form

// ---------------------------------------------------------------- the kinds

std::string Play2D::text() const {
    // The words are written in the order Play2D::parse reads them back with two trailing words:
    // looped, then tracked, then the optional "#id".
    return form::entry(kName, engine + " " + file + " looped=" + flag(looped) + " tracked=" + flag(tracked)) +
           handleSuffix(handle);
}
std::optional<Play2D> Play2D::parse(std::string_view line) {
    auto words = playWords(line, kName, 2);
    if (!words) return std::nullopt;
    auto looped = namedFlag(words->trailing[0], "looped");
    auto tracked = namedFlag(words->trailing[1], "tracked");
    if (!looped || !tracked) return std::nullopt;
    return Play2D{words->engine, words->file, *looped, *tracked, words->handle};
}

std::string Play3D::text() const {
    // The position comes first among the four trailing words that Play3D::parse expects, and it
    // holds no spaces, so rfind splits it off whole.
    return form::entry(kName, engine + " " + file + " " + formatPosition(at) + " looped=" + flag(looped) +
                            " paused=" + flag(paused) + " tracked=" + flag(tracked)) +
           handleSuffix(handle);
}
std::optional<Play3D> Play3D::parse(std::string_view line) {
    auto words = playWords(line, kName, 4);
    if (!words) return std::nullopt;
    auto at = parsePosition(words->trailing[0]);
    auto looped = namedFlag(words->trailing[1], "looped");
    auto paused = namedFlag(words->trailing[2], "paused");
    auto tracked = namedFlag(words->trailing[3], "tracked");
    if (!at || !looped || !paused || !tracked) return std::nullopt;
    return Play3D{words->engine, words->file, *at, *looped, *paused, *tracked, words->handle};
}
bool Play3D::operator==(const Play3D& other) const {
    // The position goes through samePosition because it is float data; the other fields compare
    // directly.
    return engine == other.engine && file == other.file && samePosition(at, other.at) && looped == other.looped &&
           paused == other.paused && tracked == other.tracked && handle == other.handle;
}

std::string SetPosition::text() const { return form::entry(kName, "#" + std::to_string(id) + " " + formatPosition(at)); }
std::optional<SetPosition> SetPosition::parse(std::string_view line) {
    auto values = idAndValue(line, kName);
    if (!values) return std::nullopt;
    auto at = parsePosition(values->second);
    if (!at) return std::nullopt;
    return SetPosition{values->first, *at};
}
bool SetPosition::operator==(const SetPosition& other) const { return id == other.id && samePosition(at, other.at); }

std::string SetIsPaused::text() const { return form::entry(kName, "#" + std::to_string(id) + " " + flag(paused)); }
std::optional<SetIsPaused> SetIsPaused::parse(std::string_view line) {
    auto values = idAndValue(line, kName);
    if (!values) return std::nullopt;
    auto paused = parseFlag(values->second);
    if (!paused) return std::nullopt;
    return SetIsPaused{values->first, *paused};
}

std::string PlaySound::text() const { return form::entry(kName, file + (sync ? " sync" : " async")); }
std::optional<PlaySound> PlaySound::parse(std::string_view line) {
    auto values = valuesOf(line, kName);
    if (!values) return std::nullopt;
    // The last space separates the wait word, so a file name with spaces survives. A space at 0
    // means an empty file name and is refused.
    const std::size_t space = values->rfind(' ');
    if (space == 0 || space == std::string_view::npos) return std::nullopt;
    const std::string_view wait = values->substr(space + 1);
    if (wait != "sync" && wait != "async") return std::nullopt;
    return PlaySound{std::string(values->substr(0, space)), wait == "sync"};
}

std::string Finished::text() const { return form::entry(kName, "#" + std::to_string(id) + " " + std::to_string(polls)); }
std::optional<Finished> Finished::parse(std::string_view line) {
    auto values = idAndValue(line, kName);
    if (!values) return std::nullopt;
    // A poll count is bounded to kIntMax; a negative count is refused.
    auto polls = wholeNumber(values->second, 0, kIntMax);
    if (!polls) return std::nullopt;
    return Finished{values->first, *polls};
}

// With no poll count the entry is the bare kind name. parse tries that form first, and otherwise
// expects one number, as in "end-of-input 4".
std::string EndOfInput::text() const { return polls ? form::entry(kName, std::to_string(*polls)) : std::string(kName); }
std::optional<EndOfInput> EndOfInput::parse(std::string_view line) {
    if (line == kName) return EndOfInput{};
    auto polls = form::number(line, kName, 0, kIntMax);
    if (!polls) return std::nullopt;
    return EndOfInput{*polls};
}

}  // namespace platform::trace_lines
