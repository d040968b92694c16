// The sound libraries' log, read in pieces as it arrives, becomes one note a
// line; and the device lists OpenAL Soft hands out are read whole.
#include "platform/sound/library_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/notes.h"
#include "platform/sound/openal_device.h"

namespace {

class NotedLines : public ::testing::Test {
protected:
    NotedLines() {
        platform::setNoteSink([this](std::string_view text) { notes.emplace_back(text); });
    }
    ~NotedLines() override { platform::setNoteSink({}); }
    std::vector<std::string> notes;
};

TEST_F(NotedLines, ALineCutBetweenReadsIsNotedOnceWholeAndTheRestWhenFlushed) {
    std::string pending;
    platform::noteLines("AL lib: (EE) ALCpulsePlay", pending, false);
    EXPECT_TRUE(notes.empty()) << "half a line waits for its end";
    platform::noteLines("back_contextStateCallback: Received context failure!\n\nAL lib: (EE) second\nthird",
                        pending, false);
    EXPECT_EQ(notes, (std::vector<std::string>{
                         "AL lib: (EE) ALCpulsePlayback_contextStateCallback: Received context failure!",
                         "AL lib: (EE) second"}));
    platform::noteLines("", pending, true);
    EXPECT_EQ(notes.back(), "third");
    EXPECT_TRUE(pending.empty());
}

TEST(LibraryLogTest, ThePlayersOwnLogSettingsWin) {
    const struct {
        const char* level;
        const char* file;
        bool theirs;
    } cases[] = {
        {nullptr, nullptr, false},
        {"3", nullptr, true},
        {"0", nullptr, true},  // even asking for none: OpenAL Soft's own way
        {nullptr, "/tmp/alsoft.log", true},
        {nullptr, "", false},  // OpenAL Soft ignores an empty file name
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::playerWantsLibraryLog(c.level, c.file), c.theirs)
            << (c.level ? c.level : "-") << " " << (c.file ? c.file : "-");
}

TEST(LibraryLogTest, ADeviceListIsReadUpToItsEmptyName) {
    const char list[] = "Built-in Audio Analog Stereo\0USB Headset\0\0";
    EXPECT_EQ(platform::deviceNameList(list),
              (std::vector<std::string>{"Built-in Audio Analog Stereo", "USB Headset"}));
    EXPECT_TRUE(platform::deviceNameList("").empty());
    EXPECT_TRUE(platform::deviceNameList(nullptr).empty());
}

}  // namespace
