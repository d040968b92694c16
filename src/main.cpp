// Entry: the options, then the real machine, traced when VAKSOTET_TRACE names
// a file, handed to the game.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>

#include "app/options.h"
#include "game/game.h"
#include "platform/system_platform.h"
#include "platform/trace.h"

namespace {

// Exit status of a command line that cannot be followed.
constexpr int kUsageError = 2;

}  // namespace

int main(int argc, char** argv) {
    const app::ParsedOptions parsed = app::parseOptions(argc, argv);
    if (parsed.error) {
        std::cerr << "vaksotet: " << *parsed.error << "\nTry 'vaksotet --help'\n";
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

    platform::SystemPlatform system(options.sound);
    std::ofstream traceFile;
    std::optional<platform::TracePlatform> traced;
    if (const char* path = std::getenv("VAKSOTET_TRACE"); path != nullptr && *path != '\0') {
        traceFile.open(path, std::ios::app);
        if (traceFile)
            traced.emplace(system, traceFile, &platform::SystemPlatform::millisSinceStart);
        else
            std::cerr << "vaksotet: cannot open the trace file " << path << ", playing without it\n";
    }
    platform::Platform& platform = traced ? static_cast<platform::Platform&>(*traced) : system;
    // The game releases its engines before the trace and the machine go.
    return game::Game(platform).run(options.gameArgc);
}
