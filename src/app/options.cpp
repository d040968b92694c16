/*
 * Turns a command line into Options layered on given defaults, using getopt_long with long options
 * only. Each value is checked as it is met, and the first refused one ends the scan with a
 * one-line error. The hrtf, latency and volume parsers are shared with whoever reads the same
 * settings from text. The operands left after the options are only counted. The string-vector
 * overload builds a null-terminated argv and calls the array one.
 */
#include "app/options.h"

#include <getopt.h>

#include <charconv>
#include <cmath>
#include <vector>

#include "platform/decimal.h"
#include "platform/os/user_places.h"

#ifndef VAKSOTET_VERSION
// Used when the build defines no version.
#define VAKSOTET_VERSION "0"
#endif

namespace app {

namespace {

// Ids start at 256 so none can equal a single-byte option character or getopt_long's '?' and ':'
// returns. rejected relies on this to read optopt >= kHrtf as a long option.
enum OptionId {
    kHrtf = 256, kLatency, kDevice, kListDevices, kMusicVolume, kSpeechVolume, kEffectsVolume,
    kReplay, kFast, kRender, kHelp, kVersion, kLang
};

// getopt_long finds the table's end by the all-null entry. Each entry's last field is the id the
// switch in parseOptions dispatches on.
const option kLongOptions[] = {
    {"device", required_argument, nullptr, kDevice},
    {"list-devices", no_argument, nullptr, kListDevices},
    {"music-volume", required_argument, nullptr, kMusicVolume},
    {"speech-volume", required_argument, nullptr, kSpeechVolume},
    {"effects-volume", required_argument, nullptr, kEffectsVolume},
    {"hrtf", required_argument, nullptr, kHrtf},
    {"latency", required_argument, nullptr, kLatency},
    {"replay", required_argument, nullptr, kReplay},
    {"fast", no_argument, nullptr, kFast},
    {"render", required_argument, nullptr, kRender},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {"lang", required_argument, nullptr, kLang},
    {nullptr, 0, nullptr, 0},
};

// badValue("hrtf", "yes", "on, off, auto") gives "invalid value 'yes' for --hrtf (allowed: on,
// off, auto)".
std::string badValue(const char* option, const char* value, const char* allowed) {
    return std::string("invalid value '") + value + "' for --" + option + " (allowed: " + allowed +
           ")";
}

// A refused value leaves `db` as it was, and the error set here ends the scan.
void setVolume(const char* option, const char* value, double& db, std::optional<std::string>& error) {
    if (auto v = volumeFromText(value)) db = *v;
    else error = badValue(option, value, kVolumeRange);
}

// Words the option getopt_long stopped at, in one line: `arg` is the
// argument it was reading, `optopt` what it knows of the option.
// A value given to an option that takes none is '?' to glibc's getopt_long
// and ':' to MinGW's, so the '=' tells it apart from a missing value.
std::string rejected(int id, std::string arg, int optopt) {
    // The word is cut at '=' so the message names only the option, for example "--latency" rather
    // than "--latency=x".
    const auto eq = arg.find('=');
    const bool valueGiven = eq != std::string::npos;
    if (valueGiven) arg.resize(eq);
    const bool isLong = arg.rfind("--", 0) == 0;
    // For example, "--fast=1" reported as ':' is a value given to an option that takes none, not a
    // missing one.
    if (id == ':' && isLong && valueGiven) return "option '" + arg + "' doesn't allow an argument";
    // Otherwise ':' means a required value was missing, as with a bare "--device" as the last
    // word.
    if (id == ':') return "option '" + arg + "' requires an argument";
    // No short options are declared, so any "-x" lands here with optopt holding its character.
    if (!isLong && optopt > 0 && optopt < 256)
        return std::string("invalid option -- '") + static_cast<char>(optopt) + "'";
    // A '?' whose optopt is one of this table's ids names a known long option that was given a
    // value.
    if (isLong && optopt >= kHrtf) return "option '" + arg + "' doesn't allow an argument";
    return "unrecognized option '" + arg + "'";
}

}  // namespace

// Matches are exact and case-sensitive: "On" or " on" gives nullopt.
std::optional<Hrtf> hrtfFromText(const std::string& text) {
    if (text == "auto") return Hrtf::automatic;
    if (text == "on") return Hrtf::on;
    if (text == "off") return Hrtf::off;
    return std::nullopt;
}

std::optional<Latency> latencyFromText(const std::string& text) {
    if (text == "low") return Latency::low;
    if (text == "normal") return Latency::normal;
    return std::nullopt;
}

std::optional<double> volumeFromText(const std::string& text) {
    std::string_view digits = text;
    // Only one leading '+' is removed before parsing, so "++3" and "+-3" are refused here.
    if (digits.starts_with('+')) {
        digits.remove_prefix(1);
        if (digits.starts_with('+') || digits.starts_with('-')) return std::nullopt;
    }
    const std::optional<double> parsed = platform::parseFixed(digits);
    // An empty text, or a bare "+", is refused whatever parseFixed returned.
    if (digits.empty() || !parsed) return std::nullopt;
    const double db = *parsed;
    // The negated form also refuses NaN, since every comparison with NaN is false.
    if (!(db >= platform::SoundLevels::kLowestDb && db <= platform::SoundLevels::kHighestDb))
        return std::nullopt;
    return db;
}

ParsedOptions parseOptions(int argc, char* const argv[], Options defaults) {
    ParsedOptions parsed{defaults, std::nullopt};
    Options& o = parsed.options;
    // getopt_long permutes its argv; work on a copy so the caller's stays as it was.
    std::vector<char*> args(argv, argv + argc);
    // The trailing null keeps args[argc] null, as it is in a real argv.
    args.push_back(nullptr);
    optind = 0;  // a fresh scan, even after an earlier call
    opterr = 0;  // the errors are ours to word
    for (;;) {
        // The leading ':' makes a missing value come back as ':' instead of '?'. With no short
        // options listed, every "-x" is an error.
        const int id = getopt_long(argc, args.data(), ":", kLongOptions, nullptr);
        if (id == -1) break;
        switch (id) {
            case kHrtf:
                if (auto v = hrtfFromText(optarg)) o.sound.hrtf = *v;
                else parsed.error = badValue("hrtf", optarg, "on, off, auto");
                break;
            case kLatency:
                if (auto v = latencyFromText(optarg)) o.sound.latency = *v;
                else parsed.error = badValue("latency", optarg, "low, normal");
                break;
            case kDevice:
                // An explicitly empty "--device=" is refused rather than stored. A named device is
                // marked as coming from the command line.
                if (*optarg == '\0') {
                    parsed.error = badValue("device", optarg, "a name --list-devices prints");
                } else {
                    o.sound.device = optarg;
                    o.deviceFrom = DeviceFrom::commandLine;
                }
                break;
            case kListDevices: o.listDevices = true; break;
            case kMusicVolume: setVolume("music-volume", optarg, o.sound.levels.musicDb, parsed.error); break;
            case kSpeechVolume: setVolume("speech-volume", optarg, o.sound.levels.speechDb, parsed.error); break;
            case kEffectsVolume:
                setVolume("effects-volume", optarg, o.sound.levels.effectsDb, parsed.error);
                break;
            case kReplay: o.replay = optarg; break;
            case kFast: o.fast = true; break;
            // A render is always a fast replay, so --render sets both fields.
            case kRender: o.render = optarg; o.fast = true; break;
            case kHelp: o.help = true; break;
            case kVersion: o.version = true; break;
            case kLang:
                if (auto v = speech::languageFromText(optarg)) o.language = *v;
                else parsed.error = badValue("lang", optarg, "hu, en");
                break;
            // args[optind - 1] is taken as the word getopt_long was reading when it stopped.
            default: parsed.error = rejected(id, args[optind - 1], optopt); break;
        }
        // The first error returns at once. Options set before it remain in parsed.options beside
        // the error.
        if (parsed.error) return parsed;
    }
    // What is left are the game's own arguments: they are only counted.
    o.gameArgc = 1 + (argc - optind);
    return parsed;
}

ParsedOptions parseOptions(std::vector<std::string> words, Options defaults) {
    std::vector<char*> argv;
    // The pointers point into `words`, which lives until this call returns. The non-const data()
    // gives the char* that argv needs.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    // argc counts every word, the program's name being argv[0].
    return parseOptions(static_cast<int>(words.size()), argv.data(), std::move(defaults));
}

// Built at call time because the closing line names the configuration file's path as the platform
// reports it.
std::string usageText() {
    return "Usage: vaksotet [OPTION]... [ARGUMENT]...\n"
           "An action game for the terminal, played entirely by ear.\n"
           "\n"
           "Options:\n"
           "      --device=NAME          play on this output device (see --list-devices)\n"
           "      --list-devices         print the output devices, one a line, and exit\n"
           "      --music-volume=DB      turn the music up or down (-40 to 6 dB; default 0)\n"
           "      --speech-volume=DB     the same for the spoken words and numbers\n"
           "      --effects-volume=DB    the same for every other sound\n"
           "      --hrtf=on|off|auto     3D sound for headphones (default: auto)\n"
           "      --latency=low|normal   the sound's mixing queue (default: low)\n"
           "      --lang=hu|en           the language spoken and printed (default: hu)\n"
           "      --replay=FILE          play back a game recorded in VAKSOTET_TRACE\n"
           "      --fast                 replay on a virtual clock, without sound\n"
           "      --render=OUT.wav       replay into a WAV file of the whole mix\n"
           "      --help, --version      show this help or the version, and exit\n"
           "\n"
           "Keys: Up step, Left/Right turn, Space shoot, Enter reload, 1 2 3 weapons,\n"
           "4 instant kill, K special weapon, P E T M G readouts (score, lives,\n"
           "magazines, kills, bullets), Esc pause menu, F1 then Delete code entry.\n"
           "Menus: Up/Down move, Enter chooses.\n"
           "\n"
           "109 arguments skip the start jingle. Settings (device, hrtf, latency, lang,\n"
           "the three volumes) are read from " + platform::os::configFileAsWritten() + "; see vaksotet(6).\n";
}

std::string versionText() { return std::string("vaksotet ") + VAKSOTET_VERSION + "\n"; }

}  // namespace app
