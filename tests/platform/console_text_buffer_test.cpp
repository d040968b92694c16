/*
 * Checks utf16Of, the UTF-8 to UTF-16 turn used for console output, and ConsoleTextBuffer, the
 * stream buffer that writes through it. utf16Of puts U+FFFD for broken sequences; given a counter,
 * it holds back a sequence cut short at the end and reports how many bytes it left. While its
 * first callback says a console is there, the buffer gathers the stream's bytes and hands UTF-16
 * text to its second callback once per line or at a flush; otherwise it writes the bytes unchanged
 * to the buffer it wraps.
 */
#include "platform/terminal/console_text_buffer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace platform {
namespace {

TEST(Utf16Of, TurnsWholeSequencesAndReplacesEachBrokenOneOnce) {
    struct Case {
        const char* name;
        std::string utf8;
        std::u16string utf16;
    };
    // Overlong, surrogate and out-of-range sequences give one U+FFFD per byte, so \xE0\x80\xAF
    // becomes three. A sequence cut by a byte that cannot continue it gives one U+FFFD for the
    // part begun, and the cutting byte is then read on its own, as the x in "\xE2\x82x" is.
    const Case cases[] = {
        {"ascii", "abc\n", u"abc\n"},
        {"two bytes", "Hangsz\xC3\xB3r\xC3\xB3k", u"Hangszórók"},
        {"three bytes", "\xE2\x82\xAC", u"\u20AC"},
        {"four bytes: a surrogate pair", "\xF0\x9F\x8E\xA7", u"\U0001F3A7"},
        {"a lone continuation byte", "a\x80z", u"a\uFFFDz"},
        {"an overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"an overlong three-byte form", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"a surrogate's own code", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"a sequence broken by a letter", "\xE2\x82x", u"\uFFFDx"},
        {"a sequence broken by a line break", "\xC3\n", u"\uFFFD\n"},
        {"a byte never in UTF-8", "\xFF", u"\uFFFD"},
        {"cut short at the end, with nothing after", "ok\xC3", u"ok\uFFFD"},
    };
    for (const Case& c : cases) EXPECT_EQ(utf16Of(c.utf8), c.utf16) << c.name;
}

TEST(Utf16Of, LeavesASequenceCutShortAtTheEndForTheNextBytes) {
    // Starting at 99 shows that each call sets the count, down to 0 when nothing is held:
    // "a\xE2\x82" gives "a" and holds back its last 2 bytes.
    std::size_t cut = 99;
    EXPECT_EQ(utf16Of("a\xE2\x82", &cut), u"a");
    EXPECT_EQ(cut, 2u);
    EXPECT_EQ(utf16Of("\xF0\x9F\x8E", &cut), u"");
    EXPECT_EQ(cut, 3u);
    EXPECT_EQ(utf16Of("whole\xC3\xB3", &cut), u"wholeó");
    EXPECT_EQ(cut, 0u);
    // Broken before its end: replaced now, nothing waits.
    EXPECT_EQ(utf16Of("\xE2x", &cut), u"\uFFFDx");
    EXPECT_EQ(cut, 0u);
}

// A console that records each write, and the stream's own bytes beside it.
struct Fixture {
    bool console = true;
    std::vector<std::u16string> written;
    std::stringbuf bytes;
    // Members are built in declaration order, so bytes exists before buffer wraps it, and stream
    // is made last from the finished buffer. The console callback reads the flag on each call, so
    // a test can clear it after construction.
    ConsoleTextBuffer buffer{bytes, {[this] { return console; },
                                     [this](std::u16string_view text) { written.emplace_back(text); }}};
    std::ostream stream{&buffer};
};

TEST(ConsoleTextBuffer, AConsoleGetsWholeLinesInUtf16OncePerLine) {
    Fixture f;
    // \xC3 and \xB3 arrive in separate insertions yet come out as one ó, and the trailing h waits
    // for the flush below.
    f.stream << "vaksotet: " << "Hangsz\xC3" << "\xB3r\xC3\xB3k" << '\n' << "m\xC3\xA1sik\nh";
    EXPECT_EQ(f.written, (std::vector<std::u16string>{u"vaksotet: Hangszórók\n", u"másik\n"}));
    EXPECT_EQ(f.bytes.str(), "") << "nothing reaches the stream's bytes";
    f.stream << std::flush;
    EXPECT_EQ(f.written.back(), u"h") << "a flush passes on what is held";
}

TEST(ConsoleTextBuffer, AFlushInsideASequenceKeepsItsStartForItsEnd) {
    Fixture f;
    f.stream << "Sz\xC5" << std::flush;
    f.stream << "\x91" << std::flush;
    f.stream << "\xF0\x9F" << std::flush << "\x8E\xA7\n";
    EXPECT_EQ(f.written, (std::vector<std::u16string>{u"Sz", u"ő", u"\U0001F3A7\n"}));
}

TEST(ConsoleTextBuffer, InvalidBytesReachTheConsoleAsReplacementCharacters) {
    Fixture f;
    // The literal is split because \xFFb would read as a single hex escape; \xC3 cut by the line
    // break becomes U+FFFD before the \n.
    f.stream << "a\xFF" "b\xC3\n";
    EXPECT_EQ(f.written, (std::vector<std::u16string>{u"a\uFFFDb\uFFFD\n"}));
}

TEST(ConsoleTextBuffer, WithoutAConsoleTheBytesPassAsTheyAre) {
    Fixture f;
    f.console = false;
    const std::string bytes = "Hangsz\xC3\xB3r\xC3\xB3k \xFF\n\xC3";
    f.stream << bytes << std::flush;
    EXPECT_EQ(f.bytes.str(), bytes);
    EXPECT_TRUE(f.written.empty());
}

TEST(ConsoleTextBuffer, ALongTextWithoutALineBreakIsNotHeldForEver) {
    Fixture f;
    // With no line break and no flush, the whole run must still reach the console, in a single
    // write.
    f.stream << std::string(10000, 'x');
    ASSERT_FALSE(f.written.empty());
    EXPECT_EQ(f.written.front(), std::u16string(10000, u'x'));
}

}  // namespace
}  // namespace platform
