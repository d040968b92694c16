// The player's sound choices on the real program: the devices it lists, a
// device it is told to use, and the sound libraries' own complaints kept off
// the screen (in the trace instead).
#include <sys/wait.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "program_test.h"
#include "support/scratch_folder.h"

namespace e2e {
namespace {

class SoundChoicesTest : public ProgramTest {
protected:
    // Runs to its end with standard output on a pipe and standard error on the terminal.
    struct Ended {
        int status = -1;
        std::string output;  // standard output
        std::string screen;  // standard error
        std::string trace;
        std::string report;
    };
    static Ended runToEnd(Launch launch) {
        launch.outputToPipe = true;
        launch.inputFromPipe = true;
        ProgramRun run(launch);
        run.closeInput();
        Ended ended;
        const std::optional<int> status = run.awaitExit();
        if (status && WIFEXITED(*status)) ended.status = WEXITSTATUS(*status);
        ended.output = run.pipedOutputToEnd().value_or("(not ended)");
        ended.screen = run.settledScreen();
        ended.trace = run.trace().dump();
        ended.report = run.report();
        return ended;
    }
};

struct ListCase {
    const char* drivers;
    const char* output;
    const char* screen;
};

TEST_F(SoundChoicesTest, ListDevicesPrintsTheOfferedOutputsOneALineAndEndsWithStatusZero) {
    const ListCase cases[] = {
        {"null", "No Output\n", ""},
        // The wave writer offers no device until it is given a file.
        {"wave", "", "vaksotet: OpenAL Soft offers no output device\r\n"},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.drivers);
        Launch listing = launch({"--list-devices"});
        listing.nullSoundOutput = false;
        listing.environment = {std::string("ALSOFT_DRIVERS=") + c.drivers};
        const Ended ended = runToEnd(listing);
        EXPECT_EQ(ended.status, 0) << ended.report;
        EXPECT_EQ(ended.output, c.output) << ended.report;
        EXPECT_EQ(ended.screen, c.screen) << ended.report;
    }
}

TEST_F(SoundChoicesTest, ADeviceNotOfferedGetsOneLineAndStatusOneBeforeAnySound) {
    std::vector<std::string> arguments = {"--device=Nowhere Speakers"};
    const Ended ended = runToEnd(launch(arguments));
    EXPECT_EQ(ended.status, 1) << ended.report;
    EXPECT_EQ(ended.output, "") << ended.report;
    EXPECT_EQ(ended.screen,
              "vaksotet: there is no output device named 'Nowhere Speakers'; "
              "'vaksotet --list-devices' prints those there are\r\n")
        << ended.report;
    EXPECT_EQ(ended.trace.find("create"), std::string::npos) << ended.report;
}

// A headset chosen in the configuration file, then unplugged: the game plays
// on the default output and says so; named on the command line it is refused.
struct ConfigDeviceCase {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::string screen;
    bool played;
};

TEST_F(SoundChoicesTest, ADeviceTheConfigFileNamesThatIsNotThereGivesWayToTheDefaultOutput) {
    test_support::ScratchFolder home;
    home.file("vaksotet/config", "lang = en\ndevice = Unplugged Headset\n");
    const std::string refused = "vaksotet: there is no output device named 'Unplugged Headset'; "
                                "'vaksotet --list-devices' prints those there are\r\n";
    const ConfigDeviceCase cases[] = {
        {"named in the file only", {},
         0, "vaksotet: there is no output device named 'Unplugged Headset' (from the config file); "
            "playing on the default output\r\n", true},
        {"named on the command line too", {"--device=Unplugged Headset"}, 1, refused, false},
        {"the command line names one that is there", {"--device=No Output"}, 0, "", true},
    };
    for (const ConfigDeviceCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = skipJingle();
        arguments.insert(arguments.begin(), c.arguments.begin(), c.arguments.end());
        Launch start = launch(arguments);
        start.environment = {"XDG_CONFIG_HOME=" + home.path().string()};
        const Ended ended = runToEnd(start);
        EXPECT_EQ(ended.status, c.status) << ended.report;
        EXPECT_EQ(ended.screen, c.screen) << ended.report;
        EXPECT_EQ(ended.output, "") << ended.report;
        EXPECT_EQ(ended.trace.find("create zenemotor") != std::string::npos, c.played) << ended.report;
        if (c.played) {  // the rest of the file still counts
            EXPECT_NE(ended.trace.find("lang en"), std::string::npos) << ended.report;
        }
    }
}

TEST_F(SoundChoicesTest, AnOfferedDeviceIsPlayedOn) {
    std::vector<std::string> arguments = skipJingle();
    arguments.insert(arguments.begin(), "--device=No Output");
    ProgramRun run(launch(arguments));
    EXPECT_TRUE(shows(run, "create zenemotor"));
    EXPECT_TRUE(shows(run, "play2D zenemotor hangok/menu/ujjatek.wav"));
}

// ALSA's own complaints and OpenAL Soft's log, as on a machine whose sound
// card is not there: OpenAL Soft is sent to an ALSA device that does not exist.
struct LogCase {
    const char* name;
    std::vector<std::string> playerEnvironment;
    bool onScreen;  // the player asked for the log: it is theirs, on standard error
};

TEST_F(SoundChoicesTest, TheSoundLibrariesLogGoesToTheTraceNotTheScreen) {
    const std::filesystem::path config =
        std::filesystem::temp_directory_path() / ("vaksotet-e2e-alsa-" + std::to_string(::getpid()) + ".conf");
    std::ofstream(config) << "[alsa]\ndevice = vaksotet-no-such-device\n";
    const LogCase cases[] = {
        {"by default", {}, false},
        {"ALSOFT_LOGLEVEL set", {"ALSOFT_LOGLEVEL=1"}, true},
    };
    for (const LogCase& c : cases) {
        SCOPED_TRACE(c.name);
        Launch noCard = launch();
        noCard.nullSoundOutput = false;
        noCard.environment = {"ALSOFT_DRIVERS=alsa", "ALSOFT_CONF=" + config.string()};
        noCard.environment.insert(noCard.environment.end(), c.playerEnvironment.begin(),
                                  c.playerEnvironment.end());
        const Ended ended = runToEnd(noCard);
        EXPECT_EQ(ended.status, 0) << ended.report;
        EXPECT_EQ(ended.output, "Nem sikerült inicializalni a hangot\n") << ended.report;
        const bool screenHasLog = ended.screen.find("AL lib: (EE)") != std::string::npos &&
                                  ended.screen.find("ALSA lib") != std::string::npos;
        const bool traceHasLog =
            ended.trace.find("decoder AL lib: (EE)") != std::string::npos &&
            ended.trace.find("decoder ALSA lib") != std::string::npos &&
            ended.trace.find("vaksotet-no-such-device") != std::string::npos;
        EXPECT_EQ(screenHasLog, c.onScreen) << ended.report;
        EXPECT_EQ(traceHasLog, !c.onScreen) << ended.report;
        if (!c.onScreen) {
            EXPECT_EQ(ended.screen, "") << ended.report;
        }
    }
    std::filesystem::remove(config);
}

}  // namespace
}  // namespace e2e
