// The trace read for a replay, and the journal platform's answers to the game.
#include "platform/journal/journal_file.h"
#include "platform/journal/journal_platform.h"
#include "platform/clock.h"
#include "platform/files/utf8_path.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>

#include "support/scratch_folder.h"

namespace platform {
namespace {

const std::string kStart = "0 vaksotet-trace 1\n0 argc 1\n";

// Gives an empty reason when the read was accepted, so a find on it yields npos and an expectation
// of a reason fails.
std::string refusalOf(const JournalRead& read) {
    const auto* refusal = std::get_if<JournalRefusal>(&read);
    return refusal == nullptr ? std::string() : refusal->reason;
}

struct RefusedCase {
    const char* name;
    std::string text;
    const char* reason;  // a part of the one line
};

class Refused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(Refused, WithOneLineSayingWhy) {
    const std::string reason = refusalOf(parseJournal(GetParam().text));
    EXPECT_NE(reason.find(GetParam().reason), std::string::npos) << reason;
    EXPECT_EQ(reason.find('\n'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Files, Refused,
    ::testing::Values(RefusedCase{"Empty", "", "empty file"},
                      RefusedCase{"OsRelease", "PRETTY_NAME=\"Debian GNU/Linux 12\"\nNAME=Debian\n", "not a Vaksötét trace"},
                      RefusedCase{"TraceWithoutHeader", "0 create zenemotor\n5 key 13\n", "not a Vaksötét trace"},
                      RefusedCase{"OtherVersion", "0 vaksotet-trace 2\n0 argc 1\n", "format version 2"},
                      RefusedCase{"NoArgumentCount", "0 vaksotet-trace 1\n0 create zenemotor\n", "line 2"},
                      RefusedCase{"LineWithoutTime", kStart + "create zenemotor\n", "line 3 is not a trace line"},
                      RefusedCase{"KeyOutOfRange", kStart + "5 key 256\n", "line 3"},
                      RefusedCase{"NegativeDraw", kStart + "5 rand -1\n", "line 3"},
                      RefusedCase{"PollCountNotANumber", kStart + "5 kbhit x\n", "line 3"},
                      RefusedCase{"FinishedWithoutCount", kStart + "5 finished #1\n", "line 3"},
                      RefusedCase{"WordWithABrokenEscape", kStart + "5 word a\\\n", "line 3"}),
    [](const auto& info) { return std::string(info.param.name); });

// The language line follows the argument count; without it the game was Hungarian.
TEST(JournalFile, TheLanguageLineAfterTheArgumentCountNamesTheGamesLanguage) {
    const Journal hungarian = std::get<Journal>(parseJournal(kStart + "3 create zenemotor\n"));
    EXPECT_EQ(hungarian.language, "hu");
    const Journal english = std::get<Journal>(parseJournal(kStart + "0 lang en\n3 create zenemotor\n"));
    EXPECT_EQ(english.language, "en");
    ASSERT_EQ(english.lines.size(), 1u) << "the language is no line the game answers";
    EXPECT_EQ(english.lines[0].entry, "create zenemotor");
    EXPECT_EQ(english.lines[0].number, 4);
    // An unknown language is refused, naming its line and the quoted value.
    const std::string refused = refusalOf(parseJournal(kStart + "0 lang de\n"));
    EXPECT_NE(refused.find("line 3"), std::string::npos) << refused;
    EXPECT_NE(refused.find("\"de\""), std::string::npos) << refused;
    // A second language line, or one after the game's first call, is the game's to answer: a difference.
    const Journal late = std::get<Journal>(parseJournal(kStart + "3 create zenemotor\n4 lang en\n"));
    EXPECT_EQ(late.language, "hu");
    EXPECT_EQ(late.lines.size(), 2u);
}

TEST(JournalFile, AFileCutInsideALineReplaysUpToTheLineBefore) {
    const JournalRead read = parseJournal(kStart + "3 create zenemotor\n4 play2D zen");
    const Journal& journal = std::get<Journal>(read);
    EXPECT_TRUE(journal.started);
    EXPECT_TRUE(journal.cutMidLine);
    EXPECT_FALSE(journal.complete);
    ASSERT_EQ(journal.lines.size(), 1u);
    EXPECT_EQ(journal.lines[0].number, 3);
    EXPECT_EQ(journal.lastLine, 3);
}

TEST(JournalFile, DecoderNotesFromOtherThreadsAreLeftOut) {
    // Only out x remains: the decoder line is left out, and the end line marks completion instead
    // of becoming a line.
    const JournalRead journalRead = parseJournal(kStart + "3 decoder bad frame\n4 out x\n5 end\n");
    const Journal& journal = std::get<Journal>(journalRead);
    ASSERT_EQ(journal.lines.size(), 1u);
    EXPECT_EQ(journal.lines[0].entry, "out x");
}

// The game's clock stood still and nothing was read while the sound was gone.
TEST(JournalFile, TheSoundGoingAndComingBackIsLeftOut) {
    // Neither sound-lost at 400 ms nor sound-back at 5400 ms is kept as a line, and the trace
    // still counts as complete.
    const JournalRead journalRead =
        parseJournal(kStart + "3 key 13\n400 sound-lost\n5400 sound-back\n5401 kbhit 2\n5402 end\n");
    const Journal& journal = std::get<Journal>(journalRead);
    EXPECT_TRUE(journal.complete);
    ASSERT_EQ(journal.lines.size(), 2u);
    EXPECT_EQ(journal.lines[0].entry, "key 13");
    EXPECT_EQ(journal.lines[1].entry, "kbhit 2");
}

TEST(JournalFile, AFileCutBeforeTheArgumentCountHasNotStarted) {
    // A header alone is read as a journal, not refused, but as one that never started.
    const JournalRead journalRead = parseJournal("0 vaksotet-trace 1\n");
    const Journal& journal = std::get<Journal>(journalRead);
    EXPECT_FALSE(journal.started);
}

// A trace file is appended to: the first run replays, up to its end line, or
// up to the next run's header when it was cut.
TEST(JournalFile, ALaterRunInTheSameFileIsNotPartOfTheFirst) {
    const std::string second = "0 vaksotet-trace 1\n0 argc 110\n2 create zenemotor\n";
    const JournalRead endedRead = parseJournal(kStart + "7 out x\n9 end\n" + second);
    const Journal& ended = std::get<Journal>(endedRead);
    EXPECT_TRUE(ended.complete);
    // endMs is the first run's end line time, 9 ms.
    EXPECT_EQ(ended.endMs, 9);
    EXPECT_EQ(ended.lines.size(), 1u);
    const JournalRead cutRead = parseJournal(kStart + "7 out x\n" + second);
    const Journal& cut = std::get<Journal>(cutRead);
    // With no end line, the first run stops at the second header, is not complete and keeps out x
    // as its only line.
    EXPECT_FALSE(cut.complete);
    EXPECT_EQ(cut.lines.size(), 1u);
}

class JournalFiles : public ::testing::Test {
protected:
    test_support::ScratchFolder scratch;
    // This is initialised after scratch, as members are built in declaration order.
    const std::filesystem::path& dir = scratch.path();
};

TEST_F(JournalFiles, AFolderOrNoFileIsRefusedSayingWhich) {
    EXPECT_NE(refusalOf(readJournalFile(utf8Of(dir))).find("folder"), std::string::npos);
    EXPECT_NE(refusalOf(readJournalFile(utf8Of(dir / "missing"))).find("cannot open it"), std::string::npos);
}

TEST_F(JournalFiles, ARegularFileIsReadWhole) {
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is read.
    std::ofstream(dir / "trace", std::ios::binary) << kStart << "1 out x\n2 end\n";
    const JournalRead read = readJournalFile(utf8Of(dir / "trace"));
    ASSERT_TRUE(std::holds_alternative<Journal>(read)) << refusalOf(read);
    EXPECT_TRUE(std::get<Journal>(read).complete);

    // Longer than any one read: every line comes, the last one too.
    std::ofstream longTrace(dir / "long", std::ios::binary);
    longTrace << kStart;
    // Each line's time is its number, 0 to 5999; the end line at 6000 is not among the 6000 lines
    // counted below.
    for (int line = 0; line < 6000; ++line) longTrace << line << " out number " << line << "\n";
    longTrace << "6000 end\n";
    // Closing flushes the buffered text so the reader sees the whole file.
    longTrace.close();
    const JournalRead longRead = readJournalFile(utf8Of(dir / "long"));
    ASSERT_TRUE(std::holds_alternative<Journal>(longRead)) << refusalOf(longRead);
    const Journal& journal = std::get<Journal>(longRead);
    EXPECT_TRUE(journal.complete);
    ASSERT_EQ(journal.lines.size(), 6000u);
    EXPECT_EQ(journal.lines.back().entry, "out number 5999");
}

// ---------------------------------------------------------------- the journal's answers

JournalPlatform journalOf(const std::string& lines) {
    return JournalPlatform(std::get<Journal>(parseJournal(kStart + lines)), nullptr, {});
}

// A key the recorded game found in its fourth poll is found in the fourth poll again.
TEST(JournalPlatformAnswers, PollsFindNothingUntilTheRecordedOne) {
    // kbhit 3 stands for three empty polls before the one that found key 32: the loop's three
    // calls return false and the fourth returns true.
    JournalPlatform journal = journalOf("5 kbhit 3\n5 key 32\n6 out x\n7 end\n");
    for (int poll = 0; poll < 3; ++poll) EXPECT_FALSE(journal.kbhit()) << poll;
    EXPECT_TRUE(journal.kbhit());
    EXPECT_EQ(journal.getch(), 32);
    EXPECT_FALSE(journal.kbhit()) << "the key was read";
}

TEST(JournalPlatformAnswers, TimeDrawsHandlesAndFinishedSoundsComeFromTheTrace) {
    // The first play2D line carries #1 and so gets a handle; the second has none and gets nullptr.
    // finished #1 2 makes that handle answer false twice before true, and the answer sits at 9 ms,
    // which moves the virtual clock to 9,000,000 ns.
    JournalPlatform journal = journalOf(
        "1 time 1700000000\n1 srand 1700000000\n2 rand 17\n3 create szornymotor\n"
        "4 play2D szornymotor a.wav looped=0 tracked=1 #1\n4 play2D szornymotor b.wav looped=0 tracked=1\n"
        "9 finished #1 2\n10 create-failed intromotor\n11 drop szornymotor\n12 end\n");
    EXPECT_EQ(journal.time(), 1700000000);
    journal.srand(1700000000);
    EXPECT_EQ(journal.rand(), 17);
    auto engine = journal.createSoundEngine("szornymotor");
    ASSERT_NE(engine, nullptr);
    Sound* heard = engine->play2D("a.wav", false, false, true);
    ASSERT_NE(heard, nullptr);
    EXPECT_EQ(engine->play2D("b.wav", false, false, true), nullptr) << "the recorded game got no handle";
    EXPECT_FALSE(heard->isFinished());
    EXPECT_FALSE(heard->isFinished());
    EXPECT_TRUE(heard->isFinished());
    EXPECT_EQ(journal.virtualNanos(), 9'000'000) << "the clock is where the trace places the answer";
    EXPECT_EQ(journal.createSoundEngine("intromotor"), nullptr);
    // The engine is released before finish, matching the trace's drop line at 11 ms.
    engine.reset();
    journal.finish();
    EXPECT_EQ(journal.outcome().kind, ReplayOutcome::Kind::replayed) << journal.outcome().message;
}

TEST(JournalPlatformAnswers, TheFirstDifferenceNamesItsLineAndStopsEveryCallAfter) {
    JournalPlatform journal = journalOf("5 out Sugo\n6 end\n");
    // The first mismatch throws ReplayStopped and records the differing line; the later write
    // throws too, and finish leaves the first message in place.
    EXPECT_THROW(journal.write("Enter code"), ReplayStopped);
    EXPECT_EQ(journal.outcome().kind, ReplayOutcome::Kind::differs);
    EXPECT_EQ(journal.outcome().message, "line 3: expected \"out Sugo\", got \"out Enter code\"");
    EXPECT_THROW(journal.write("Sugo"), ReplayStopped);
    journal.finish();
    EXPECT_EQ(journal.outcome().message, "line 3: expected \"out Sugo\", got \"out Enter code\"");
}

TEST(JournalPlatformAnswers, EndOfInputIsAnsweredAsTheMachineDid) {
    JournalPlatform journal =
        journalOf("5 end-of-input\n6 word |pipacsok|\n7 end-of-input\n8 end-of-input 2\n9 end\n");
    // The line at 5 makes readWord return nullopt, the one at 7 makes getch throw, and
    // end-of-input 2 lets two polls find nothing before the third throws.
    EXPECT_EQ(journal.readWord(), std::nullopt);
    EXPECT_EQ(journal.readWord(), "|pipacsok|");
    EXPECT_THROW(journal.getch(), InputClosed);
    EXPECT_FALSE(journal.kbhit());
    EXPECT_FALSE(journal.kbhit());
    EXPECT_THROW(journal.kbhit(), InputClosed) << "the poll that found the input ended";
}

// The input that ends while the game waits for its sound ends whatever call
// was waiting; an end of input elsewhere is still a read's.
TEST(JournalPlatformAnswers, TheEndOfInputInTheSoundsWaitEndsTheWaitingCall) {
    JournalPlatform sleeping = journalOf("5 out x\n400 sound-lost\n2400 end-of-input\n2401 end\n");
    sleeping.write("x");
    // The sleep crosses the sound's loss and meets the end of input at 2400 ms, so it throws
    // InputClosed, yet the replay still counts as replayed.
    EXPECT_THROW(sleeping.sleep(1000), InputClosed);
    sleeping.finish();
    EXPECT_EQ(sleeping.outcome().kind, ReplayOutcome::Kind::replayed) << sleeping.outcome().message;

    JournalPlatform playing =
        journalOf("5 PlaySound szamok.wav async\n400 sound-lost\n2400 end-of-input\n2401 end\n");
    // The same holds for an asynchronous playSound waiting out the sound's loss.
    EXPECT_THROW(playing.playSound("szamok.wav", Wait::no), InputClosed);
    playing.finish();
    EXPECT_EQ(playing.outcome().kind, ReplayOutcome::Kind::replayed) << playing.outcome().message;

    JournalPlatform reading = journalOf("5 end-of-input\n6 word x\n7 end\n");
    // A 1 ms sleep before the end-of-input line throws nothing; the end is left for readWord.
    reading.sleep(1);
    EXPECT_EQ(reading.readWord(), std::nullopt) << "a read's end of input is left to the read";
}

TEST(JournalPlatformAnswers, ASleepNeverRunsPastTheNextLine) {
    JournalPlatform journal = journalOf("100 out x\n5000 end\n");
    journal.sleep(1);
    EXPECT_EQ(journal.virtualNanos(), kTickNanos) << "one tick of the grid";
    // A 1000 ms sleep would pass the out x line at 100 ms, so it stops there, at 100,000,000 ns
    // rather than a full second on.
    journal.sleep(1000);
    EXPECT_EQ(journal.virtualNanos(), 100'000'000);
}

}  // namespace
}  // namespace platform
