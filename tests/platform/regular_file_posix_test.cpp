// Something other than a file in place of a recording (a FIFO nobody writes
// to, a device) must never hang the game: every opener refuses it at once
// and plays it as a missing recording, and the game goes on. (FIFOs and
// devices as POSIX systems have them.)
#include "platform/files/regular_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

#include "audio_fixtures.h"
#include "platform/sound/audio_file.h"
#include "platform/sound/sound_system.h"
#include "wave/wave.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

class NotAFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        std::filesystem::create_symlink("/dev/zero", device);
        ASSERT_TRUE(fixtures::writeTone(tone, {.seconds = 0.2}));
    }

    // Runs `open` on a thread of its own: true when it came back within a few
    // seconds. A call stuck in the FIFO's open is freed by a writer that
    // comes and goes, so a failing test does not hang.
    bool returnsPromptly(const std::function<void()>& open) {
        auto done = std::async(std::launch::async, open);
        if (done.wait_for(3s) == std::future_status::ready) return true;
        for (int i = 0; i < 100 && done.wait_for(10ms) != std::future_status::ready; ++i) {
            const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) ::close(writer);
        }
        done.wait();
        return false;
    }

    test_support::ScratchFolder dir;
    const std::string fifo = (dir / "gratulalok.wav").string();
    const std::string device = (dir / "zero.wav").string();
    const std::string tone = (dir / "tone.wav").string();
};

TEST_F(NotAFileTest, TheSafeOpenRefusesAllButARegularFile) {
    EXPECT_TRUE(os::openRegularFile(tone));
    EXPECT_GT(os::openRegularFile(tone).size(), 44u);

    os::InputFile opened;
    ASSERT_TRUE(returnsPromptly([&] { opened = os::openRegularFile(fifo); }));
    EXPECT_EQ(opened.refusal(), os::OpenRefusal::notRegularFile);
    std::uint8_t byte = 0;
    EXPECT_EQ(opened.readAt(0, {&byte, 1}).count, 0u) << "nothing is open to read";
    EXPECT_EQ(os::openRegularFile(device).refusal(), os::OpenRefusal::notRegularFile);
    EXPECT_FALSE(os::stampOf(fifo));
    EXPECT_FALSE(os::stampOf(device));
}

TEST_F(NotAFileTest, AWholeFileIsReadOnlyFromARegularFile) {
    const std::string text = (dir / "alsoft.conf").string();
    { std::ofstream(text) << "[general]\nperiods = 4\n"; }
    const FileText read = readRegularFile(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read.text, "[general]\nperiods = 4\n");

    FileText fromFifo;
    ASSERT_TRUE(returnsPromptly([&] { fromFifo = readRegularFile(fifo); }));
    EXPECT_EQ(fromFifo.refusal, os::OpenRefusal::notRegularFile);
    EXPECT_EQ(fromFifo.text, "");
    EXPECT_EQ(readRegularFile(device).refusal, os::OpenRefusal::notRegularFile);
    EXPECT_EQ(readRegularFile((dir / "missing").string()).error, std::errc::no_such_file_or_directory);
}

TEST_F(NotAFileTest, TheDecoderPlaysThemAsMissing) {
    for (const std::string& path : {fifo, device}) {
        SCOPED_TRACE(path);
        bool decoded = true;
        ASSERT_TRUE(returnsPromptly([&] { decoded = decodeFile(path, Layout::asRecorded).has_value(); }));
        EXPECT_FALSE(decoded);
    }
    EXPECT_TRUE(decodeFile(tone, Layout::asRecorded).has_value());
}

TEST_F(NotAFileTest, TheWavePlayerAndTheEnginesGoOn) {
    SoundSystem sound;
    auto engine = sound.createEngine();
    ASSERT_TRUE(engine);
    for (const std::string& path : {fifo, device}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(returnsPromptly([&] { sound.playWave(path, Wait::untilEnd); }));
        Sound* played = reinterpret_cast<Sound*>(1);
        EXPECT_TRUE(returnsPromptly([&] { played = engine->play2D(path, false, false, true); }));
        EXPECT_EQ(played, nullptr);
        EXPECT_TRUE(returnsPromptly([&] { played = engine->play3D(path, {1, 0, 0}, true, false, true); }));
        EXPECT_EQ(played, nullptr);
    }
    EXPECT_NE(engine->play2D(tone, false, false, true), nullptr) << "the game goes on with real recordings";
}

TEST_F(NotAFileTest, ANumberClipIsRefusedNamingIt) {
    for (const std::string& path : {fifo, device}) {
        SCOPED_TRACE(path);
        std::string thrown;
        ASSERT_TRUE(returnsPromptly([&] {
            try {
                CWave clip(path);
            } catch (const char* message) {
                thrown = message;
            }
        }));
        EXPECT_EQ(thrown, path + ": is not a regular file");
    }
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// A reader that opened the file before it was replaced goes on reading the old
// file whole; a link at the path is not one of our files to sweep.
TEST(PosixFiles, AnOpenReaderKeepsTheReplacedFileAndALinkIsNotOurs) {
    test_support::ScratchFolder dir;
    const std::string file = (dir / "szamok.wav").string(), replacement = (dir / "new.tmp").string();
    std::ofstream(file, std::ios::binary) << "the old number";
    std::ofstream(replacement, std::ios::binary) << "new";
    const os::InputFile reader = os::openRegularFile(file);
    ASSERT_TRUE(reader);
    ASSERT_FALSE(os::replaceFile(replacement, file));
    EXPECT_EQ(readWhole(reader).bytes, "the old number");
    EXPECT_EQ(readRegularFile(file).text, "new");

    std::filesystem::create_symlink(file, dir / "link.tmp");
    EXPECT_FALSE(os::isOwnRegularFile((dir / "link.tmp").string()));
    EXPECT_TRUE(os::isOwnRegularFile(file));
}

}  // namespace
}  // namespace platform
