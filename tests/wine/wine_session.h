// A Wine prefix of a test's own, made in a scratch folder by tools/windows/wine-run
// and ended with it: its wineserver is stopped and the folder removed, whatever
// the test did. Only this prefix's server is ever ended.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/scratch_folder.h"

namespace wine {

// The Windows build folder and the repository, as CMake names them.
inline const std::filesystem::path kWindowsBuild = VAKSOTET_WINDOWS_BUILD;
inline const std::filesystem::path kSourceDir = VAKSOTET_SOURCE_DIR;
inline const std::filesystem::path kWindowsProgram = kWindowsBuild / "bin" / "vaksotet.exe";

// `text` quoted for the shell.
inline std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

struct Finished {
    int exitCode = -1;   // the program's, or -1 when it did not exit by itself
    std::string output;  // its standard output, as bytes
};

class WineSession {
public:
    WineSession() {
        const Finished started = shell(wineRun("start") + " 2>&1");
        if (started.exitCode != 0) throw std::runtime_error("wine-run start failed: " + started.output);
    }
    ~WineSession() { shell(wineRun("stop") + " >/dev/null 2>&1"); }
    WineSession(const WineSession&) = delete;
    WineSession& operator=(const WineSession&) = delete;

    // The words put before a program to run it in this prefix.
    std::vector<std::string> launcher() const {
        return {(kSourceDir / "tools/windows/wine-run").string(), "exec", sessionFile().string()};
    }

    // The command line that runs `program` with `arguments` in this prefix.
    std::vector<std::string> command(const std::filesystem::path& program,
                                     const std::vector<std::string>& arguments = {}) const {
        std::vector<std::string> words = launcher();
        words.push_back(program.string());
        words.insert(words.end(), arguments.begin(), arguments.end());
        return words;
    }

    // Runs the program to its end with standard input from /dev/null; its
    // standard error goes to the test's own.
    Finished run(const std::filesystem::path& program, const std::vector<std::string>& arguments = {},
                 const std::string& environment = "") const {
        std::string line = environment.empty() ? "" : environment + " ";
        for (const std::string& word : command(program, arguments)) line += shellQuoted(word) + " ";
        return shell(line + "</dev/null");
    }

    // Waits until every program in this prefix has ended, a program's own
    // children too (an uninstaller goes on from a copy of itself): its
    // wineserver ends then.
    void waitForPrograms() const {
        shell("WINEPREFIX=" + shellQuoted(driveC().parent_path().string()) + " wineserver --wait >/dev/null 2>&1");
    }

    std::filesystem::path sessionFile() const { return scratch_ / "wine-session"; }
    // The prefix's drive C:, as a Linux path.
    std::filesystem::path driveC() const {
        std::string prefix;
        std::getline(std::ifstream(sessionFile()), prefix);  // the one line wine-run wrote
        return std::filesystem::path(prefix) / "drive_c";
    }

    static Finished shell(const std::string& line) {
        Finished finished;
        std::FILE* pipe = ::popen(line.c_str(), "r");
        if (pipe == nullptr) return finished;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) finished.output.append(buffer, n);
        const int status = ::pclose(pipe);
        if (status != -1 && WIFEXITED(status)) finished.exitCode = WEXITSTATUS(status);
        return finished;
    }

private:
    std::string wineRun(const std::string& verb) const {
        return shellQuoted((kSourceDir / "tools/windows/wine-run").string()) + " " + verb + " " +
               shellQuoted(sessionFile().string());
    }

    test_support::ScratchFolder scratch_;
};

}  // namespace wine
