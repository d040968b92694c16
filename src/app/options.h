// The command line: GNU-style options, taken out before the game counts its
// arguments, so `vaksotet --hrtf=off 1 ... 109` still starts without the jingle.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/sound/sound_settings.h"
#include "speech/language.h"

namespace app {

using Hrtf = platform::HrtfMode;
using Latency = platform::LatencyMode;

// Where the device to play on was named: a device named on the command line
// that is not there is refused; one the configuration file names gives way
// to the default output (a headset chosen once, then unplugged).
enum class DeviceFrom { none, configFile, commandLine };

struct Options {
    // --device=NAME, --hrtf=on|off|auto, --latency=low|normal,
    // --music-volume, --speech-volume, --effects-volume (dB)
    platform::SoundSettings sound;
    DeviceFrom deviceFrom = DeviceFrom::none;  // where sound.device came from
    bool listDevices = false;             // --list-devices
    std::optional<std::string> replay;    // --replay FILE
    bool fast = false;                    // --fast: replay on the virtual clock
    std::optional<std::string> render;    // --render OUT.wav (implies --fast)
    bool help = false;                    // --help
    bool version = false;                 // --version
    speech::Language language = speech::Language::hu;  // --lang=hu|en
    int gameArgc = 1;                     // the program's name and the operands left
};

struct ParsedOptions {
    Options options;
    std::optional<std::string> error;     // one line, without the program's name
};

// Parses argv[1..argc) on top of `defaults` (the configuration file's values).
ParsedOptions parseOptions(int argc, char* const argv[], Options defaults = {});
// The same for the words of a command line, the program's name first.
ParsedOptions parseOptions(std::vector<std::string> words, Options defaults = {});

// A value of --hrtf or --latency, as the command line and the configuration
// file spell it; nullopt for a value that is not allowed.
std::optional<Hrtf> hrtfFromText(const std::string& text);
std::optional<Latency> latencyFromText(const std::string& text);
// A level in dB, "-6" or "+3.5", within the levels' range; nullopt otherwise.
std::optional<double> volumeFromText(const std::string& text);
// What the player is told when a value of a volume is refused.
inline constexpr const char* kVolumeRange = "-40 to 6, in dB";

std::string usageText();      // --help: usage, options and keys in one screen
std::string versionText();    // --version

}  // namespace app
