// A damaged recording makes the MP3 decoder write notes on standard error.
// They must never reach the screen: they go to the trace when it is on, and
// nowhere otherwise; other lines on standard error pass as they were. The
// test watches standard error through its descriptor: tied to POSIX on purpose.
#include "platform/sound/decoder_notes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "audio_fixtures.h"
#include "platform/notes.h"
#include "platform/sound/audio_file.h"

namespace platform {
namespace {

// What is written to standard error while it lives.
class StandardErrorCapture {
public:
    StandardErrorCapture() {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        file_ = std::tmpfile();
        ::dup2(::fileno(file_), STDERR_FILENO);
    }
    ~StandardErrorCapture() { restore(); }
    std::string text() {
        restore();
        std::string all;
        std::rewind(file_);
        for (int c; (c = std::fgetc(file_)) != EOF;) all += static_cast<char>(c);
        return all;
    }

private:
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }
    int saved_ = -1;
    std::FILE* file_ = nullptr;
};

// An MP3 whose frames are damaged all along and whose end is cut off.
std::string damagedMp3(const test_support::ScratchFolder& dir) {
    const std::string path = (dir / "damaged.mp3").string();
    if (!fixtures::writeTone(path, fixtures::mp3Tone(2.0))) return "";
    std::string bytes = fixtures::readBytes(path);
    unsigned noise = 12345;
    for (std::size_t i = 2000; i < bytes.size(); i += 97) {
        noise = noise * 1103515245u + 12345u;
        bytes[i] = static_cast<char>(noise >> 16);
    }
    fixtures::writeBytes(path, bytes.substr(0, bytes.size() * 2 / 3));
    return path;
}

class DecoderNotesTest : public ::testing::Test {
protected:
    void TearDown() override { setNoteSink({}); }
    test_support::ScratchFolder dir;
};

TEST_F(DecoderNotesTest, ADamagedRecordingWritesNothingOnTheScreenAndItsNotesToTheSink) {
    const std::string mp3 = damagedMp3(dir);
    ASSERT_FALSE(mp3.empty());
    std::vector<std::string> notes;
    setNoteSink([&](std::string_view text) { notes.emplace_back(text); });

    StandardErrorCapture screen;
    const auto decoded = decodeFile(mp3, Layout::asRecorded);
    EXPECT_EQ(screen.text(), "");
    EXPECT_TRUE(decoded.has_value()) << "it plays as far as it decodes";
    ASSERT_FALSE(notes.empty()) << "the damage was not noticed: no test of the notes";
    for (const std::string& line : notes) EXPECT_EQ(line.find('\n'), std::string::npos) << line;
}

TEST_F(DecoderNotesTest, WithoutASinkTheNotesGoNowhere) {
    const std::string mp3 = damagedMp3(dir);
    ASSERT_FALSE(mp3.empty());
    StandardErrorCapture screen;
    decodeFile(mp3, Layout::asRecorded);
    EXPECT_EQ(screen.text(), "");
}

TEST_F(DecoderNotesTest, OtherLinesOnStandardErrorPassAsTheyWere) {
    std::vector<std::string> notes;
    setNoteSink([&](std::string_view text) { notes.emplace_back(text); });
    StandardErrorCapture screen;
    {
        const CatchDecoderNotes outer;
        const CatchDecoderNotes inner;  // another thread's call, overlapping
        std::fputs("Note: Trying to resync...\n", stderr);
        std::fputs("AL lib: (EE) something of OpenAL's\n", stderr);
    }
    EXPECT_EQ(screen.text(), "AL lib: (EE) something of OpenAL's\n");
    EXPECT_EQ(notes, std::vector<std::string>{"Note: Trying to resync..."});
}

}  // namespace
}  // namespace platform
