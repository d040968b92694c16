#include "platform/sound/latency_config.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/files/regular_file.h"

namespace platform {
namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

bool sameWord(std::string_view a, std::string_view b) {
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

std::string temporaryDir() {
    const char* dir = std::getenv("TMPDIR");
    return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

std::string programDir() {
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return {};
    std::string text(path, static_cast<std::size_t>(length));
    return text.substr(0, text.rfind('/'));
}

// Writes the whole text to a new private file named after this game; its path, or empty.
std::string writeConfig(const std::string& text) {
    std::string path = temporaryDir() + "/" + configFilePrefix(::getpid()) + "XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd < 0) return {};
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    if (!written) {
        std::remove(path.c_str());
        return {};
    }
    return path;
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
            general = close != std::string_view::npos && sameWord(trimmed(line.substr(1, close - 1)), "general");
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!general || equals == std::string_view::npos) continue;
        std::string_view value = trimmed(line.substr(equals + 1));
        if (const std::size_t comment = value.find('#'); comment != std::string_view::npos)
            value = trimmed(value.substr(0, comment));
        if (sameWord(trimmed(line.substr(0, equals)), key) && !value.empty()) return true;
    }
    return false;
}

std::vector<std::string> playerConfigFiles(const std::function<const char*(const char*)>& env,
                                           const std::string& programDir) {
    auto set = [&](const char* name) -> std::string {
        const char* value = env(name);
        return value != nullptr ? value : "";
    };
    std::vector<std::string> files{"/etc/openal/alsoft.conf"};
    // The later folders of XDG_CONFIG_DIRS are read first: the first one wins.
    std::string dirs = set("XDG_CONFIG_DIRS");
    if (dirs.empty()) dirs = "/etc/xdg";
    std::vector<std::string> configDirs;
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t colon = dirs.find(':', start);
        if (colon == std::string::npos) colon = dirs.size();
        if (colon > start) configDirs.push_back(dirs.substr(start, colon - start));
        start = colon + 1;
    }
    for (auto dir = configDirs.rbegin(); dir != configDirs.rend(); ++dir) files.push_back(*dir + "/alsoft.conf");
    const std::string home = set("HOME");
    if (!home.empty()) files.push_back(home + "/.alsoftrc");
    if (const std::string configHome = set("XDG_CONFIG_HOME"); !configHome.empty())
        files.push_back(configHome + "/alsoft.conf");
    else if (!home.empty())
        files.push_back(home + "/.config/alsoft.conf");
    if (!programDir.empty()) files.push_back(programDir + "/alsoft.conf");
    return files;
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
    std::string text = playerOverride.value_or("");
    if (!text.empty() && text.back() != '\n') text += '\n';
    return text + "[general]\n" + ours;
}

std::string configFilePrefix(long pid) { return "vaksotet-alsoft-" + std::to_string(pid) + "-"; }

void removeStaleConfigs(const std::string& dir) {
    DIR* listing = ::opendir(dir.c_str());
    if (listing == nullptr) return;
    static constexpr std::string_view kStem = "vaksotet-alsoft-";
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(kStem)) continue;
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name + kStem.size(), &end, 10);
        if (pid <= 0 || *end != '-') continue;
        const std::string path = dir + "/" + entry->d_name;
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // its game still runs
        std::remove(path.c_str());
    }
    ::closedir(listing);
}

LowLatencyConfig::LowLatencyConfig(LatencyMode mode) {
    removeStaleConfigs(temporaryDir());
    if (mode != LatencyMode::low) return;
    std::vector<std::string> texts;
    for (const std::string& file : playerConfigFiles(std::getenv, programDir()))
        if (auto text = readText(file)) texts.push_back(std::move(*text));
    if (const char* own = std::getenv("ALSOFT_CONF"); own != nullptr && *own != '\0') {
        playerConf_ = own;
    }
    std::optional<std::string> ownText;
    if (playerConf_) ownText = readText(*playerConf_).value_or("");
    const std::string text = lowLatencyConfigText(texts, ownText);
    if (text.empty()) return;
    path_ = writeConfig(text);
    if (!path_.empty() && ::setenv("ALSOFT_CONF", path_.c_str(), 1) != 0) {
        std::remove(path_.c_str());
        path_.clear();
    }
}

LowLatencyConfig::~LowLatencyConfig() {
    if (path_.empty()) return;
    if (playerConf_)
        ::setenv("ALSOFT_CONF", playerConf_->c_str(), 1);
    else
        ::unsetenv("ALSOFT_CONF");
    std::remove(path_.c_str());
}

}  // namespace platform
