// OpenAL Soft's log channel as POSIX makes it: a pseudo-terminal that the
// environment names to OpenAL Soft, read back as the lines come. Tied to
// POSIX on purpose (the environment set and restored, the session asked).
#include "platform/os/library_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include <unistd.h>

namespace platform::os {
namespace {

// ALSOFT_LOGFILE as it was, put back at the end.
class LogFileVariable {
public:
    LogFileVariable() {
        if (const char* value = std::getenv("ALSOFT_LOGFILE")) before_ = value;
    }
    ~LogFileVariable() {
        if (before_)
            ::setenv("ALSOFT_LOGFILE", before_->c_str(), 1);
        else
            ::unsetenv("ALSOFT_LOGFILE");
    }

private:
    std::optional<std::string> before_;
};

TEST(OpenAlLogChannel, WhatIsWrittenWhereTheLogIsNamedIsReadAndAStopIsSaidOnce) {
    using Read = OpenAlLogChannel::Read;
    if (::getsid(0) == ::getpid()) GTEST_SKIP() << "a session leader may get no log terminal";
    LogFileVariable restore;
    const auto channel = OpenAlLogChannel::open();
    ASSERT_NE(channel, nullptr);
    const char* path = std::getenv("ALSOFT_LOGFILE");
    ASSERT_NE(path, nullptr);

    std::FILE* log = std::fopen(path, "w");  // as OpenAL Soft opens it
    ASSERT_NE(log, nullptr);
    const std::string line = "AL lib: (EE) ALCpulsePlayback_contextStateCallback: Received context failure!\n";
    std::fputs(line.c_str(), log);
    std::fclose(log);  // the channel's own writing side stays: no hang-up

    std::string got;
    while (got.size() < line.size() && channel->read(got, 5000) == Read::piece) {
    }
    EXPECT_EQ(got, line) << "as written: no \\r added, nothing echoed";
    EXPECT_EQ(channel->read(got, 20), Read::quiet);
    EXPECT_TRUE(channel->nothingWaiting());

    channel->askToStop();
    EXPECT_EQ(channel->read(got, -1), Read::stopAsked);
    EXPECT_EQ(channel->read(got, 20), Read::quiet) << "the stop is said once; the reader then waits out the quiet";
}

}  // namespace
}  // namespace platform::os
