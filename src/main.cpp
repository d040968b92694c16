// Entry: the configuration file and the options, the folder the game plays
// in, then the real machine, traced when VAKSOTET_TRACE names a file, handed
// to the game.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/config_file.h"
#include "app/failure_window.h"
#include "app/options.h"
#include "app/play_folder.h"
#include "app/replay.h"
#include "app/trace_opening.h"
#include "game/game.h"
#include "platform/files/utf8_path.h"
#include "platform/os/console_window.h"
#include "platform/os/process.h"
#include "platform/os/standard_streams.h"
#include "platform/os/user_places.h"
#include "platform/sound/library_log.h"
#include "platform/sound/openal_device.h"
#include "platform/system_platform.h"
#include "platform/trace.h"
#include "speech/language.h"

namespace {

// Exit status of a command line that cannot be followed.
constexpr int kUsageError = 2;
// Exit status when the device named on the command line is not there.
constexpr int kNoSuchDevice = 1;

// The trace file VAKSOTET_TRACE names, anchored where the game was started.
std::optional<std::filesystem::path> traceFile(const platform::os::Environment& environment) {
    const std::optional<std::string> path = environment("VAKSOTET_TRACE");
    if (!path || path->empty()) return std::nullopt;
    return app::anchored(platform::pathOfUtf8(*path));
}

// --list-devices: the names --device takes, one a line.
int listDevices(const platform::SoundSettings& sound) {
    const std::vector<std::string> names = platform::outputDeviceNames(sound);
    for (const std::string& name : names) std::cout << name << '\n';
    if (names.empty()) std::cerr << "vaksotet: OpenAL Soft offers no output device\n";
    return 0;
}

// Where the program ends with a failure before the game, or the game with its
// sound-failure line: in a window of its own, which closes with the program,
// the line said how to close it, and the window waits for that key.
int endAfterFailure(int status, bool told) {
    if (told) platform::os::awaitKeyPress();
    return status;
}

// A start that fails: its lines on standard error, then the failure's status.
int failedStart(const std::string& lines, int status) {
    const bool holds = platform::os::windowClosesWithProgram();
    std::cerr << (holds ? app::sayingPressAKey(lines, app::kPressAKey) : lines) << std::flush;
    return endAfterFailure(status, holds);
}

// The device the player named is not among those OpenAL Soft offers.
bool deviceMissing(const platform::SoundSettings& sound) {
    if (!sound.device) return false;
    const std::vector<std::string> names = platform::outputDeviceNames(sound);
    return std::find(names.begin(), names.end(), *sound.device) == names.end();
}

// A device named on the command line that is not there ends the program with
// one line; one the configuration file names (a headset chosen once, then
// unplugged) gives way to the default output, and the player is told so.
std::optional<int> settleDevice(app::Options& options) {
    if (!deviceMissing(options.sound)) return std::nullopt;
    const std::string named = "there is no output device named '" + *options.sound.device + "'";
    if (options.deviceFrom == app::DeviceFrom::configFile) {
        std::cerr << "vaksotet: " << named << " (from the config file); playing on the default output\n";
        options.sound.device.reset();
        options.deviceFrom = app::DeviceFrom::none;
        return std::nullopt;
    }
    return failedStart("vaksotet: " + named + "; 'vaksotet --list-devices' prints those there are\n", kNoSuchDevice);
}

int play(const app::Options& options, const std::optional<std::filesystem::path>& tracePath,
         platform::SoundLibraryLog& libraryLog) {
    platform::SoundSettings sound = options.sound;
    sound.preloadFolders = speech::recordingFolders(options.language);
    platform::SystemPlatform system(sound);
    if (options.language == speech::Language::en) system.sayLossIn(platform::SystemPlatform::kEnglishSoundLossLines);
    std::optional<app::FailureWindow> failureWindow;
    if (platform::os::windowClosesWithProgram()) failureWindow.emplace(system, app::pressAKeyIn(options.language));
    platform::Platform& machine = failureWindow ? static_cast<platform::Platform&>(*failureWindow) : system;
    std::ofstream traceStream;
    std::optional<platform::TracePlatform> traced;
    if (tracePath) {
        // Binary: lines end in LF on every system, so a trace replays on any of them.
        traceStream.open(*tracePath, std::ios::app | std::ios::binary);
        if (traceStream) {
            traced.emplace(machine, traceStream, &platform::SystemPlatform::millisSinceStart);
            app::openTrace(*traced, system, options);
        } else
            std::cerr << "vaksotet: cannot open the trace file " << platform::utf8Of(*tracePath)
                      << ", playing without it\n";
    }
    platform::Platform& platform = traced ? static_cast<platform::Platform&>(*traced) : machine;
    // The game releases its engines before the trace and the machine go.
    const int status = game::Game(platform, options.language).run(options.gameArgc);
    if (traced) libraryLog.settle();  // the trace keeps what the sound libraries said last
    return endAfterFailure(status, failureWindow && failureWindow->told());
}

}  // namespace

int main(int argc, char** argv) {
    platform::os::prepareStandardStreams();  // before anything opens a file
    // Before any thread starts and before OpenAL Soft is first called.
    const auto environment = platform::os::processEnvironment();
    const auto tracePath = traceFile(environment);
    platform::SoundLibraryLog libraryLog(tracePath.has_value());
    const app::Options fromFile = app::loadConfig(app::configFile(platform::os::configHome(environment)), std::cerr);
    const app::ParsedOptions parsed = app::parseOptions(platform::os::commandLineWords(argc, argv), fromFile);
    if (parsed.error) return failedStart("vaksotet: " + *parsed.error + "\nTry 'vaksotet --help'\n", kUsageError);
    app::Options options = parsed.options;
    if (options.help) {
        std::cout << app::usageText();
        return 0;
    }
    if (options.version) {
        std::cout << app::versionText();
        return 0;
    }

    if (options.listDevices) return listDevices(options.sound);
    // Only the real device is chosen by name: a fast replay and a render have none.
    if (!options.fast)
        if (const std::optional<int> status = settleDevice(options)) return *status;

    // Files the player named keep their meaning once the game changes folder.
    app::anchorPaths(options);
    if (const auto failure = app::enterPlayFolder(environment))
        return failedStart("vaksotet: " + failure->message + '\n', failure->status);
    if (options.replay || options.fast || options.render) return app::runReplay(options);
    return play(options, tracePath, libraryLog);
}
