// Entry in the web browser: the page starts the program with the player's
// settings as options (there is no configuration file), the recordings lie in
// the in-memory file system under /hangok, and the trace is always on, its
// lines handed to the page, which offers them to save.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "app/options.h"
#include "app/trace_opening.h"
#include "game/game.h"
#include "platform/os/process.h"
#include "platform/system_platform.h"
#include "platform/trace.h"
#include "platform/web/page.h"
#include "speech/language.h"

namespace {

constexpr int kUsageError = 2;
constexpr int kCannotPlay = 1;

// What the browser cannot do, said for the option that asks for it.
std::optional<std::string> desktopOnly(const app::Options& options) {
    const char* why = "the browser plays on its one output and cannot";
    if (options.sound.device || options.listDevices)
        return std::string("--device and --list-devices are the desktop program's: ") + why + " choose another";
    if (options.replay || options.fast || options.render)
        return "--replay, --fast and --render are the desktop program's: the page's trace replays there";
    return std::nullopt;
}

int play(const app::Options& options) {
    platform::SoundSettings sound = options.sound;
    sound.preloadFolders = speech::recordingFolders(options.language);
    platform::SystemPlatform system(sound);
    if (options.language == speech::Language::en) system.sayLossIn(platform::SystemPlatform::kEnglishSoundLossLines);
    platform::TracePlatform traced(system, platform::web::traceToPage(), &platform::SystemPlatform::millisSinceStart);
    app::openTrace(traced, system, options);
    return game::Game(traced, options.language).run(options.gameArgc);
}

int run(int argc, char** argv) {
    const app::ParsedOptions parsed = app::parseOptions(platform::os::commandLineWords(argc, argv));
    if (parsed.error) {
        std::cerr << "vaksotet: " << *parsed.error << '\n';
        return kUsageError;
    }
    const app::Options& options = parsed.options;
    if (options.help) {
        std::cout << app::usageText();
        return 0;
    }
    if (options.version) {
        std::cout << app::versionText();
        return 0;
    }
    if (const auto refused = desktopOnly(options)) {
        std::cerr << "vaksotet: " << *refused << '\n';
        return kUsageError;
    }
    std::error_code error;
    if (!std::filesystem::is_directory("/hangok", error)) {
        std::cerr << "vaksotet: no recordings in /hangok: the page did not load vaksotet.data\n";
        return kCannotPlay;
    }
    std::filesystem::current_path("/", error);
    return play(options);
}

}  // namespace

// Every object of the game is gone before the program ends: the status goes
// to the page (Module.onExit) through exit.
int main(int argc, char** argv) { std::exit(run(argc, argv)); }
