// The Windows program under Wine answers as the Linux one does, in UTF-8 with
// lines ended by LF whatever the console's code page.
#include <gtest/gtest.h>

#include "wine_session.h"

namespace {

TEST(WindowsProgram, AnswersItsVersionAsTheLinuxProgramDoes) {
    wine::WineSession session;
    const wine::Finished windows = session.run(wine::kWindowsProgram, {"--version"});
    const wine::Finished linux = wine::WineSession::shell(wine::shellQuoted(VAKSOTET_PROGRAM) + " --version");
    EXPECT_EQ(windows.exitCode, 0);
    EXPECT_EQ(windows.output, linux.output);
    EXPECT_EQ(windows.output.find('\r'), std::string::npos) << "lines end in LF";
}

TEST(WindowsProgram, RefusesAnUnknownOptionAsTheLinuxProgramDoes) {
    wine::WineSession session;
    const wine::Finished windows = session.run(wine::kWindowsProgram, {"--no-such-option"});
    const wine::Finished linux =
        wine::WineSession::shell(wine::shellQuoted(VAKSOTET_PROGRAM) + " --no-such-option </dev/null");
    EXPECT_NE(linux.exitCode, 0);
    EXPECT_EQ(windows.exitCode, linux.exitCode);
}

}  // namespace
