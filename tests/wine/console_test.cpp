// The Windows console as the program leaves it and writes to it, under Wine
// in a terminal: the modes and code pages given back however raw mode ends
// (an uncaught exception and abort() too), Quick Edit off while it lasts,
// letters right on the console and UTF-8 bytes where the output is
// redirected, and a failed start that ends at once where the console was
// there before the program.
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "wine_program_test.h"

namespace wine {
namespace {

using e2e::Millis;
using e2e::ProgramRun;

constexpr unsigned long kQuickEdit = 0x40;      // ENABLE_QUICK_EDIT_MODE
constexpr unsigned long kExtendedFlags = 0x80;  // ENABLE_EXTENDED_FLAGS
constexpr unsigned long kEcho = 0x4;            // ENABLE_ECHO_INPUT

class WineConsoleTest : public WineProgramTest {
protected:
    e2e::Launch probe(const std::string& way) const {
        e2e::Launch launch = underWine({way});
        launch.program = (kWindowsBuild / "bin" / "console_probe.exe").string();
        launch.traced = false;
        return launch;
    }
};

// The input mode on the probe's line that begins with `name`; -1 when there is none.
long inputModeOn(const std::string& screen, const std::string& name) {
    const std::size_t line = screen.find(name + " input=");
    if (line == std::string::npos) return -1;
    return std::strtol(screen.c_str() + line + name.size() + 7, nullptr, 16);
}

TEST_F(WineConsoleTest, EveryWayOutOfRawModeGivesTheConsoleItsModesAndCodePagesBack) {
    for (const char* way : {"leave", "exit", "ctrl-c", "throw", "abort"}) {
        SCOPED_TRACE(way);
        ProgramRun run(probe(way));
        const std::optional<int> status = run.awaitExit(Millis(30000));
        const std::string screen = visibleText(run.settledScreen());
        ASSERT_TRUE(status) << "the probe did not end\n" << screen;
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "the console differs after\n" << screen;
        const long before = inputModeOn(screen, "before"), raw = inputModeOn(screen, "raw");
        ASSERT_GE(before, 0) << screen;
        ASSERT_GE(raw, 0) << "the child took no raw mode\n" << screen;
        EXPECT_EQ(raw & kEcho, 0) << screen;
        // Quick Edit off, and said so: its flag counts only beside the extended flags.
        EXPECT_EQ(raw & (kQuickEdit | kExtendedFlags), kExtendedFlags) << screen;
        EXPECT_EQ(inputModeOn(screen, "after"), before) << screen;
    }
}

// Hungarian letters in the line, as a device's name may have them.
const std::string kMissingDevice = "--device=Hangsz\xC3\xB3r\xC3\xB3k (Realtek(R) Audio)";
const std::string kMissingDeviceLine =
    "vaksotet: there is no output device named 'Hangsz\xC3\xB3r\xC3\xB3k (Realtek(R) Audio)'; "
    "'vaksotet --list-devices' prints those there are";

// Wine's console in a terminal is that terminal's, as a console is cmd's:
// the line says nothing of a key, and the program ends at once.
TEST_F(WineConsoleTest, AFailedStartInATerminalShowsItsLettersRightAndEndsAtOnce) {
    ProgramRun run(underWine({kMissingDevice}));
    const std::optional<int> status = run.awaitExit();
    ASSERT_TRUE(status) << "the program waits\n" << run.report();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << run.report();
    const std::string screen = shownAsOneLine(run.settledScreen());
    EXPECT_NE(screen.find(kMissingDeviceLine), std::string::npos) << ProgramRun::printable(screen);
    EXPECT_EQ(screen.find("Press a key"), std::string::npos) << ProgramRun::printable(screen);
}

// The program's words with the streams sent into one file by the shell.
Finished redirected(const WineSession& session, const std::string& arguments) {
    std::string line = "ALSOFT_DRIVERS=null";
    for (const std::string& word : session.command(kWindowsProgram)) line += " " + shellQuoted(word);
    return WineSession::shell(line + " " + arguments + " 2>&1 </dev/null");
}

// Lines with Hungarian letters, redirected to a file: the same UTF-8 bytes as
// the Linux program's, lines ended by LF.
TEST_F(WineConsoleTest, RedirectedLinesKeepTheirUtf8Bytes) {
    for (const std::string& arguments : {shellQuoted(kMissingDevice), std::string("--no-such-option=\xC3\xA9")}) {
        SCOPED_TRACE(arguments);
        const Finished windows = redirected(session, arguments);
        const Finished linux =
            WineSession::shell("ALSOFT_DRIVERS=null " + shellQuoted(VAKSOTET_PROGRAM) + " " + arguments + " 2>&1 </dev/null");
        EXPECT_NE(windows.exitCode, 0);
        EXPECT_EQ(windows.exitCode, linux.exitCode);
        EXPECT_FALSE(windows.output.empty());
        EXPECT_EQ(windows.output, linux.output);
    }
}

// The help and the list of devices, whose words differ by system, reach the file whole.
TEST_F(WineConsoleTest, TheHelpAndTheDevicesReachARedirectedFileWhole) {
    const Finished help = redirected(session, "--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.output.starts_with("Usage: vaksotet [OPTION]")) << help.output;
    EXPECT_TRUE(help.output.ends_with("; see vaksotet(6).\n")) << help.output;
    EXPECT_EQ(help.output.find('\r'), std::string::npos);
    const Finished devices = redirected(session, "--list-devices");
    EXPECT_EQ(devices.exitCode, 0);
    EXPECT_EQ(devices.output, "OpenAL Soft on No Output\n");
}

}  // namespace
}  // namespace wine
