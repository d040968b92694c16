#include "app/config_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>

namespace app {

namespace {

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// What is wrong with one line, or nothing when it was taken.
std::optional<std::string> applyLine(std::string line, Options& options) {
    if (const auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    line = trimmed(line);
    if (line.empty()) return std::nullopt;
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
    } else if (name == "lang") {
        if (auto language = speech::languageFromText(value)) options.language = *language;
        else return "invalid value '" + value + "' for lang (allowed: hu, en)";
    } else {
        return "unknown setting '" + name + "' (known: hrtf, latency)";
    }
    return std::nullopt;
}

}  // namespace

std::filesystem::path configFile(const std::filesystem::path& configHome) {
    return configHome / "vaksotet" / "config";
}

Options applyConfig(std::istream& in, const std::string& fileName, Options options,
                    std::ostream& warnings) {
    std::string line;
    for (int number = 1; std::getline(in, line); ++number)
        if (auto problem = applyLine(line, options))
            warnings << "vaksotet: " << fileName << ":" << number << ": " << *problem
                     << "; line ignored\n";
    return options;
}

Options loadConfig(const std::filesystem::path& file, std::ostream& warnings) {
    std::error_code error;
    if (file.empty() || !std::filesystem::exists(file, error)) return {};
    std::ifstream in(file);
    if (!in || std::filesystem::is_directory(file, error)) {
        warnings << "vaksotet: cannot read " << file.string() << ": "
                 << (in ? "it is a folder" : std::strerror(errno)) << "; using the defaults\n";
        return {};
    }
    return applyConfig(in, file.string(), {}, warnings);
}

}  // namespace app
