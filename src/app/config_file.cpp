/*
 * Turns the text of the settings file into Options, line by line: anything after '#' is dropped,
 * the rest is trimmed and split at its first '=' into a name and a value. A line that cannot be
 * used gives one warning, with the file name and line number, and is skipped, while the other
 * lines still count. A first line that looks like UTF-16 makes the whole file ignored, and a UTF-8
 * byte-order mark on it is removed. loadConfig reads the file through readRegularFile and falls
 * back to default Options on any failure, saying nothing when the file is simply absent.
 */
#include "app/config_file.h"

#include <optional>
#include <sstream>
#include <string_view>

#include "platform/files/regular_file.h"
#include "platform/files/utf8_path.h"
#include "platform/os/user_places.h"

namespace app {

namespace {

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    // Text that is empty or all blanks ends here, so the search from the end never runs on it.
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The level a configuration key sets, or null for another key.
double* levelNamed(const std::string& name, platform::SoundLevels& levels) {
    if (name == "music-volume") return &levels.musicDb;
    if (name == "speech-volume") return &levels.speechDb;
    if (name == "effects-volume") return &levels.effectsDb;
    return nullptr;
}

// What is wrong with one line, or nothing when it was taken.
std::optional<std::string> applyLine(std::string line, Options& options) {
    // A '#' starts a comment even inside a value: "device = a#b" names the device "a".
    if (const auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    line = trimmed(line);
    if (line.empty()) return std::nullopt;
    // Only the first '=' splits: "a = b = c" gives the name "a" and the value "b = c".
    const auto equals = line.find('=');
    if (equals == std::string::npos) return "expected 'name = value', got '" + line + "'";
    const std::string name = trimmed(line.substr(0, equals));
    const std::string value = trimmed(line.substr(equals + 1));
    if (name == "hrtf") {
        if (auto hrtf = hrtfFromText(value)) options.sound.hrtf = *hrtf;
        else return "invalid value '" + value + "' for hrtf (allowed: on, off, auto)";
    } else if (name == "latency") {
        if (auto latency = latencyFromText(value)) options.sound.latency = *latency;
        else return "invalid value '" + value + "' for latency (allowed: low, normal)";
    } else if (name == "device") {
        // An empty device name is refused, so an existing device setting is left as it was.
        if (value.empty()) return "no device named after 'device ='";
        options.sound.device = value;
        // Records that the device came from this file.
        options.deviceFrom = DeviceFrom::configFile;
    } else if (double* level = levelNamed(name, options.sound.levels)) {
        if (auto db = volumeFromText(value)) *level = *db;
        else return "invalid value '" + value + "' for " + name + " (allowed: " + kVolumeRange + ")";
    } else if (name == "lang") {
        if (auto language = speech::languageFromText(value)) options.language = *language;
        else return "invalid value '" + value + "' for lang (allowed: hu, en)";
    } else {
        return "unknown setting '" + name +
               "' (known: device, hrtf, latency, lang, music-volume, speech-volume, effects-volume)";
    }
    return std::nullopt;
}

std::string refusalText(const platform::FileText& read) {
    switch (read.refusal) {
    case platform::os::OpenRefusal::folder: return "it is a folder";
    case platform::os::OpenRefusal::notRegularFile: return "it is not a regular file";
    // Any other refusal is explained by the system's message for the error.
    default: return read.error.message();
    }
}

// The byte-order mark Notepad puts before UTF-8 text ("UTF-8 with BOM").
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// UTF-16 (Notepad's "Unicode"): a byte-order mark of its own, or a NUL byte,
// which no line of UTF-8 settings holds. Read line by line it is garbage.
bool looksLikeUtf16(std::string_view firstLine) {
    return firstLine.starts_with("\xFF\xFE") || firstLine.starts_with("\xFE\xFF") ||
           firstLine.find('\0') != std::string_view::npos;
}

}  // namespace

std::filesystem::path configFile(const std::filesystem::path& configHome) {
    return configHome / platform::os::ownFolderName() / "config";
}

Options applyConfig(std::istream& in, const std::string& fileName, Options options,
                    std::ostream& warnings) {
    std::string line;
    // Numbering starts at 1, so a warning such as "config:3:" names the file's third line.
    for (int number = 1; std::getline(in, line); ++number) {
        // Only the first line is tested. Nothing has been applied yet, so the options come back
        // exactly as passed in.
        if (number == 1 && looksLikeUtf16(line)) {
            warnings << "vaksotet: " << fileName
                     << " is saved as UTF-16 (\"Unicode\"); save it as UTF-8 for its settings to count; "
                        "file ignored\n";
            return options;
        }
        if (number == 1 && line.starts_with(kUtf8Mark)) line.erase(0, kUtf8Mark.size());
        if (auto problem = applyLine(line, options))
            warnings << "vaksotet: " << fileName << ":" << number << ": " << *problem
                     << "; line ignored\n";
    }
    return options;
}

Options loadConfig(const std::filesystem::path& file, std::ostream& warnings) {
    // An empty path reads nothing and gives the defaults.
    if (file.empty()) return {};
    // Through the safe open: a FIFO or a device in its place is refused at once.
    const platform::FileText read = platform::readRegularFile(platform::utf8Of(file));
    if (read) {
        std::istringstream in(read.text);
        return applyConfig(in, platform::utf8Of(file), {}, warnings);
    }
    // A missing file, or a missing folder on its way, is not an error: only other failures, such
    // as a permission refusal, are reported.
    if (read.refusal == platform::os::OpenRefusal::systemError &&
        (read.error == std::errc::no_such_file_or_directory || read.error == std::errc::not_a_directory))
        return {};  // no file: nothing to say
    warnings << "vaksotet: cannot read " << platform::utf8Of(file) << ": " << refusalText(read)
             << "; using the defaults\n";
    return {};
}

}  // namespace app
