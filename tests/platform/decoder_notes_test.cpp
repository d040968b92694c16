// The decoder's notes go to the trace while it lives; standard error is
// captured into memory and given back whole.
#include "platform/sound/decoder_notes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "platform/notes.h"
#include "platform/os/standard_error_capture.h"
#include "platform/trace.h"
#include "support/scripted_platform.h"

namespace platform {
namespace {

TEST(DecoderNotesInTheTrace, TheTraceWritesNotesAsDecoderLinesWhileItLives) {
    scripted::ScriptedPlatform machine;
    std::ostringstream out;
    {
        TracePlatform trace(machine, out, [] { return 42LL; });
        note("Note: Illegal Audio-MPEG-Header 0x82f342c4 at offset 2194.");
    }
    note("Note: after the trace");
    EXPECT_EQ(out.str(),
              "42 vaksotet-trace 1\n"
              "42 decoder Note: Illegal Audio-MPEG-Header 0x82f342c4 at offset 2194.\n"
              "42 end\n");
}

// Each capture gives what was written during it, and only that: the memory
// is emptied for the next one.
TEST(StandardErrorCapture, EachCaptureGivesBackWhatWasWrittenDuringIt) {
    ASSERT_TRUE(os::startCapturingStandardError());
    std::fputs("Note: first\nhalf a line", stderr);
    EXPECT_EQ(os::stopCapturingStandardError(), "Note: first\nhalf a line");
    ASSERT_TRUE(os::startCapturingStandardError());
    EXPECT_EQ(os::stopCapturingStandardError(), "");
    ASSERT_TRUE(os::startCapturingStandardError());
    std::fputs("second\n", stderr);
    EXPECT_EQ(os::stopCapturingStandardError(), "second\n");
}

}  // namespace
}  // namespace platform
