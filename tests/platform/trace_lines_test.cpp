// The trace's vocabulary: every kind of line is written exactly as the README
// shows it and read back to the same values; a line that is not one of them,
// or has a value out of range, is read as no kind at all.
#include "platform/trace_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace platform::trace_lines {
namespace {

using AnyLine = std::variant<Header, Argc, Lang, Create, CreateFailed, Play2D, Play3D, SetPosition, SetIsPaused,
                             StopAllSounds, Drop, PlaySound, Key, Word, Out, Decoder, Time, Srand, Rand, Kbhit,
                             Finished, EndOfInput, End, SoundLost, SoundBack>;

// The names of the kinds that read `entry`.
template <std::size_t... I>
std::string kindsReading(std::string_view entry, std::index_sequence<I...>) {
    // Builds one " " + kName for each alternative of AnyLine whose parse accepts entry, in the
    // variant's order, so an empty result means no kind reads the line and two names mean two
    // kinds would both take it.
    std::string names;
    // The kind comes in as std::type_identity so it can be named as a type without building a
    // value of it; only its static parse and kName are used.
    auto tryKind = [&]<typename Kind>(std::type_identity<Kind>) {
        if (Kind::parse(entry)) names += " " + std::string(Kind::kName);
    };
    (tryKind(std::type_identity<std::variant_alternative_t<I, AnyLine>>{}), ...);
    return names;
}

// The index sequence 0..N-1 from variant_size makes the fold above try every alternative once, so
// a kind added to AnyLine is checked here with no other change.
std::string kindsReading(std::string_view entry) {
    return kindsReading(entry, std::make_index_sequence<std::variant_size_v<AnyLine>>{});
}

// One case: name is the gtest suffix and must be unique, values is a line of a single kind, and
// text is the exact spelling that kind must write and read back.
struct Spelled {
    const char* name;
    AnyLine values;
    std::string text;
};

class EveryKind : public ::testing::TestWithParam<Spelled> {};

TEST_P(EveryKind, IsWrittenAsDocumentedAndReadBackToTheSameValuesByItsKindAlone) {
    const Spelled& line = GetParam();
    // std::visit calls the lambda with the alternative that values holds, so Kind below is that
    // line's own type.
    std::visit(
        [&](const auto& values) {
            using Kind = std::decay_t<decltype(values)>;
            // Written byte for byte: for example Play2D with handle 12 ends in " #12", while
            // handle 0 writes nothing after tracked=.
            EXPECT_EQ(values.text(), line.text);
            const std::optional<Kind> read = Kind::parse(line.text);
            ASSERT_TRUE(read) << line.text;
            // The failure message shows what was read through its own text(), which makes a wrong
            // field visible in the trace spelling.
            EXPECT_TRUE(*read == values) << "read back from " << line.text << " as " << read->text();
            // kindOf must name the kind from the text alone.
            EXPECT_EQ(kindOf(line.text), Kind::kName);
            // Exactly one leading space and this kind's name, so no other kind's parse accepts the
            // same spelling.
            EXPECT_EQ(kindsReading(line.text), " " + std::string(Kind::kName)) << "no other kind reads it";
        },
        line.values);
}

// The cases cover the spellings that need care: coordinates written shortest (-2,0,0.5), a file
// name with spaces and a '#', Word escaping a newline as \n and a backslash as \\, an empty word
// keeping its trailing space, and EndOfInput with and without a count.
INSTANTIATE_TEST_SUITE_P(
    Trace, EveryKind,
    ::testing::Values(
        Spelled{"Header", Header{}, "vaksotet-trace 1"},
        Spelled{"Argc", Argc{110}, "argc 110"},
        Spelled{"Lang", Lang{"en"}, "lang en"},
        Spelled{"Create", Create{"zenemotor"}, "create zenemotor"},
        Spelled{"CreateFailed", CreateFailed{"intromotor"}, "create-failed intromotor"},
        Spelled{"Play2D", Play2D{"zenemotor", "hangok/menu.wav", false, false, 0},
                "play2D zenemotor hangok/menu.wav looped=0 tracked=0"},
        Spelled{"Play2DWithHandle", Play2D{"zenemotor", "hangok/zene/menuzene.mp3", true, true, 12},
                "play2D zenemotor hangok/zene/menuzene.mp3 looped=1 tracked=1 #12"},
        Spelled{"Play2DFileWithSpaces", Play2D{"effektmotor", "my sounds/a #2.wav", false, true, 0},
                "play2D effektmotor my sounds/a #2.wav looped=0 tracked=1"},
        Spelled{"Play3D", Play3D{"szornymotor", "hangok/szorny.wav", {-2, 0, 0.5f}, true, false, true, 1},
                "play3D szornymotor hangok/szorny.wav -2,0,0.5 looped=1 paused=0 tracked=1 #1"},
        Spelled{"Play3DNoHandle", Play3D{"szornymotor", "hangok/radar.wav", {0, 0, 0}, true, true, true, 0},
                "play3D szornymotor hangok/radar.wav 0,0,0 looped=1 paused=1 tracked=1"},
        Spelled{"SetPosition", SetPosition{1, {0, 0.1f, -2}}, "setPosition #1 0,0.1,-2"},
        Spelled{"SetIsPaused", SetIsPaused{2, true}, "setIsPaused #2 1"},
        Spelled{"StopAllSounds", StopAllSounds{"szornymotor"}, "stopAllSounds szornymotor"},
        Spelled{"Drop", Drop{"effektmotor"}, "drop effektmotor"},
        Spelled{"PlaySoundSync", PlaySound{"hangok/gratulalok.wav", true}, "PlaySound hangok/gratulalok.wav sync"},
        Spelled{"PlaySoundAsync", PlaySound{"szamok.wav", false}, "PlaySound szamok.wav async"},
        Spelled{"Key", Key{224}, "key 224"},
        Spelled{"Word", Word{"a\nb\\c"}, "word a\\nb\\\\c"},
        Spelled{"EmptyWord", Word{""}, "word "},
        Spelled{"Out", Out{"Sugo\n"}, "out Sugo\\n"},
        Spelled{"Decoder", Decoder{"mpg123: bad frame"}, "decoder mpg123: bad frame"},
        Spelled{"Time", Time{1765584000}, "time 1765584000"},
        Spelled{"Srand", Srand{4294967295u}, "srand 4294967295"},
        Spelled{"Rand", Rand{32767}, "rand 32767"},
        Spelled{"Kbhit", Kbhit{3}, "kbhit 3"},
        Spelled{"Finished", Finished{3, 17}, "finished #3 17"},
        Spelled{"EndOfInputByARead", EndOfInput{}, "end-of-input"},
        Spelled{"EndOfInputByAPoll", EndOfInput{5}, "end-of-input 5"},
        Spelled{"End", End{}, "end"},
        Spelled{"SoundLost", SoundLost{}, "sound-lost"},
        Spelled{"SoundBack", SoundBack{}, "sound-back"}),
    [](const auto& info) { return std::string(info.param.name); });

// Lines a replay must not take for anything: each is read as no kind at all.
class Malformed : public ::testing::TestWithParam<const char*> {};

// An empty string from kindsReading means every kind's parse refused the line.
TEST_P(Malformed, IsReadAsNoKind) { EXPECT_EQ(kindsReading(GetParam()), "") << GetParam(); }

// Each entry is one step off a valid spelling: a key past 255 or signed, an unsigned seed one past
// 4294967295, handle #0 or a missing '#', looped and tracked swapped, a two-part position, nan or
// inf, a lone trailing backslash, or extra or missing words.
INSTANTIATE_TEST_SUITE_P(
    Trace, Malformed,
    ::testing::Values("key 256", "key -1", "key +1", "key", "key 1 2", "key 0x10", "Key 13", "kbhit x", "kbhit ",
                      "rand -1", "srand 4294967296", "time 4611686018427387905", "argc", "vaksotet-trace one",
                      "finished #1", "finished 1 2", "finished #0 1", "finished #1 -1", "end-of-input x",
                      "end-of-input ", "end now", "sound-lost 3", "sound-back now", "lang", "lang en gb",
                      "create", "create two words", "drop ", "word a\\", "out a\\t", "decoder \\",
                      "setPosition #1 1,2", "setPosition #1 nan,0,0", "setPosition #1 inf,0,0", "setPosition 1 0,0,0",
                      "setIsPaused #1 2", "setIsPaused #1", "play2D zenemotor a.wav looped=2 tracked=0",
                      "play2D zenemotor looped=0 tracked=0", "play2D zenemotor a.wav tracked=0 looped=0",
                      "play2D zenemotor a.wav looped=0 tracked=0 #0", "play2D zenemotor a.wav looped=0 tracked=0 #",
                      "play3D szornymotor a.wav 0,0,0 looped=0 tracked=0",
                      "play3D szornymotor a.wav 0,0 looped=0 paused=0 tracked=0", "PlaySound a.wav later",
                      "PlaySound sync"));

// splitStamp takes the leading milliseconds and the rest after one space; stamped joins them back
// into the same text.
TEST(TraceStamp, ALineIsItsMillisecondsAndItsEntry) {
    const auto line = splitStamp("1200 key 13");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->ms, 1200);
    EXPECT_EQ(line->entry, "key 13");
    EXPECT_EQ(stamped(1200, "key 13"), "1200 key 13");
    // Refused: no stamp, a signed stamp, a stamp with no entry or only a trailing space, a
    // non-digit first character, and an oversized stamp.
    for (const char* bad : {"key 13", "-1 key 13", "+1 key 13", "12", "12 ", "x12 key 13", "9007199254740993 end"})
        EXPECT_FALSE(splitStamp(bad)) << bad;
}

}  // namespace
}  // namespace platform::trace_lines
