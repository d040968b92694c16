/*
 * Wraps the process's environment, arguments, own path, temporary folder and process ids in C
 * library and POSIX calls.
 */
#include "platform/os/process.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include <signal.h>
#include <unistd.h>

namespace platform::os {

std::optional<std::string> environmentVariable(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return value;
}

Environment processEnvironment() { return environmentVariable; }

bool setEnvironmentVariable(std::string_view name, const std::string& value) {
    return ::setenv(std::string(name).c_str(), value.c_str(), 1) == 0;
}

void unsetEnvironmentVariable(std::string_view name) { ::unsetenv(std::string(name).c_str()); }

std::vector<std::string> commandLineWords(int argc, char** argv) { return {argv, argv + argc}; }

std::filesystem::path ownProgram() {
    std::error_code error;
    // The path is empty when /proc/self/exe cannot be read, for instance where /proc is not
    // mounted.
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path{} : path;
}

std::filesystem::path temporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    // An unset TMPDIR and an empty one both fall back to /tmp.
    return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

long processId() { return static_cast<long>(::getpid()); }

bool processLives(long id) {
    // No process has an id beyond pid_t's range (nor 0 or below, which name groups).
    if (id <= 0 || id > std::numeric_limits<pid_t>::max()) return false;
    // Signal 0 only checks whether the process exists. An error such as EPERM means it exists but
    // cannot be signalled, so any failure other than ESRCH counts as alive.
    return ::kill(static_cast<pid_t>(id), 0) == 0 || errno != ESRCH;
}

}  // namespace platform::os
