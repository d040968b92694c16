/*
 * Installs a temporary OpenAL Soft configuration that shortens the mixing queue. The constructor
 * first clears files left by games that have ended. It then reads the player's configuration files
 * and ALSOFT_CONF file, and lowLatencyConfigText works out which period settings are still unset.
 * Those settings go into a private temporary file, and ALSOFT_CONF is pointed at it. The
 * destructor restores the variable and removes the file. setsGeneralKey is the small parser both
 * steps use to tell whether a key is already set.
 */
#include "platform/sound/latency_config.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "platform/files/regular_file.h"
#include "platform/files/stale_files.h"
#include "platform/os/files.h"
#include "platform/os/openal_config_files.h"
#include "platform/os/process.h"
#include "platform/files/utf8_path.h"

namespace platform {
namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

bool sameWord(std::string_view a, std::string_view b) {
    // The size check comes first because the three-iterator std::equal reads only a's length from
    // b. Case is ignored, so "[General]" and "Period_Size" match.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Through the safe open: a FIFO in place of a file never holds the game.
std::optional<std::string> readText(const std::string& path) {
    FileText read = readRegularFile(path);
    if (!read) return std::nullopt;
    return std::move(read.text);
}

// Writes the whole text to a new private file named after this game; its path, or empty.
std::string writeConfig(const std::string& text) {
    // The name carries this process id, so removeStaleConfigs in a later run can tell whether the
    // game that wrote the file is still running.
    const auto prefix = os::temporaryFolder() / configFilePrefix(os::processId());
    os::OutputFile file = os::OutputFile::createPrivate(utf8Of(prefix));
    if (!file) return {};
    const std::error_code written = file.write(text);
    const std::error_code closed = file.close();  // closed before a removal, as Windows wants
    // A file that was only partly written is never named in ALSOFT_CONF. It is removed, and the
    // empty path tells the caller that no file exists.
    if (written || closed) {
        std::error_code ignored;
        std::filesystem::remove(file.path(), ignored);
        return {};
    }
    return file.path();
}

}  // namespace

// As OpenAL Soft reads it: "[block]" lines, "key = value" lines, "#" comments.
bool setsGeneralKey(std::string_view config, std::string_view key) {
    bool general = true;  // before any block
    while (!config.empty()) {
        const std::size_t end = config.find('\n');
        std::string_view line = trimmed(config.substr(0, end));
        config.remove_prefix(end == std::string_view::npos ? config.size() : end + 1);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            // A header with no closing bracket counts as some other block, so its keys are skipped
            // until the next header.
            general = close != std::string_view::npos && sameWord(trimmed(line.substr(1, close - 1)), "general");
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!general || equals == std::string_view::npos) continue;
        std::string_view value = trimmed(line.substr(equals + 1));
        // A "#" after the value starts a comment: "periods = # later" trims to an empty value,
        // which sets nothing.
        if (const std::size_t comment = value.find('#'); comment != std::string_view::npos)
            value = trimmed(value.substr(0, comment));
        if (sameWord(trimmed(line.substr(0, equals)), key) && !value.empty()) return true;
    }
    return false;
}

std::string lowLatencyConfigText(const std::vector<std::string>& playerTexts,
                                 const std::optional<std::string>& playerOverride) {
    auto playerSets = [&](std::string_view key) {
        if (playerOverride && setsGeneralKey(*playerOverride, key)) return true;
        return std::any_of(playerTexts.begin(), playerTexts.end(),
                           [&](const std::string& text) { return setsGeneralKey(text, key); });
    };
    std::string ours;
    if (!playerSets("period_size")) ours += "period_size = " + std::to_string(kLowLatencyPeriodFrames) + "\n";
    if (!playerSets("periods")) ours += "periods = " + std::to_string(kLowLatencyPeriods) + "\n";
    if (ours.empty()) return {};
    // The player's ALSOFT_CONF text is kept whole, and a line end is added so that "[general]"
    // starts its own line. With nothing set by the player, the result is "[general]\nperiod_size =
    // 256\nperiods = 3\n".
    std::string text = playerOverride.value_or("");
    if (!text.empty() && text.back() != '\n') text += '\n';
    return text + "[general]\n" + ours;
}

std::string configFilePrefix(long pid) { return "vaksotet-alsoft-" + std::to_string(pid) + "-"; }

void removeStaleConfigs(const std::string& dir) {
    static constexpr std::string_view kStem = "vaksotet-alsoft-";
    removeFilesOfEndedProcesses(dir, [](std::string_view name) -> long {
        if (!name.starts_with(kStem)) return 0;
        const std::string rest(name.substr(kStem.size()));
        char* end = nullptr;
        const long pid = std::strtol(rest.c_str(), &end, 10);
        // Only names made of the stem, digits and then a dash yield an id. "vaksotet-alsoft-12-x"
        // gives 12, while "vaksotet-alsoft-abc" gives 0.
        return pid > 0 && *end == '-' ? pid : 0;
    });
}

LowLatencyConfig::LowLatencyConfig(LatencyMode mode) {
    removeStaleConfigs(utf8Of(os::temporaryFolder()));
    if (mode != LatencyMode::low) return;
    std::vector<std::string> texts;
    const auto playerFiles = os::openAlSoftConfigFiles(os::processEnvironment(), os::ownProgram().parent_path());
    for (const std::string& file : playerFiles)
        if (auto text = readText(file)) texts.push_back(std::move(*text));
    if (auto own = os::environmentVariable("ALSOFT_CONF"); own && !own->empty()) playerConf_ = std::move(*own);
    std::optional<std::string> ownText;
    // An ALSOFT_CONF that cannot be read counts as empty text but is still passed on, so the
    // written file carries nothing of it.
    if (playerConf_) ownText = readText(*playerConf_).value_or("");
    const std::string text = lowLatencyConfigText(texts, ownText);
    if (text.empty()) return;
    path_ = writeConfig(text);
    // If the variable cannot be set, the file would never be read, so it is removed. Clearing
    // path_ also keeps the destructor from touching ALSOFT_CONF.
    if (!path_.empty() && !os::setEnvironmentVariable("ALSOFT_CONF", path_)) {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
        path_.clear();
    }
}

LowLatencyConfig::~LowLatencyConfig() {
    if (path_.empty()) return;
    if (playerConf_)
        os::setEnvironmentVariable("ALSOFT_CONF", *playerConf_);
    else
        os::unsetEnvironmentVariable("ALSOFT_CONF");
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

}  // namespace platform
