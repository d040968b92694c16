// Runs a program to its end as a shell would: its own working directory, an
// environment of its own (or this one), bytes through a pipe on its standard
// input, standard output and error collected.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace install_test {

struct Command {
    std::vector<std::string> words;                       // the program (found on PATH) and its arguments
    std::filesystem::path folder = ".";                   // where it runs
    std::optional<std::vector<std::string>> environment;  // NAME=value; this process's when not given
    std::string input;                                    // through a pipe, then its end
};

// A tool of this machine, run with this process's environment.
inline Command tool(std::vector<std::string> words, std::filesystem::path folder = ".") {
    Command command;
    command.words = std::move(words);
    command.folder = std::move(folder);
    return command;
}

struct Outcome {
    std::optional<int> status;  // the exit status; nullopt when it did not end by itself in time
    std::string out, err;

    std::string report() const {
        return "status " + (status ? std::to_string(*status) : std::string("none (killed)")) +
               "\nstandard output: " + out + "\nstandard error: " + err;
    }
};

inline std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs `command`; its output goes through files in `scratch`, so it never blocks on us.
inline Outcome run(const Command& command, const std::filesystem::path& scratch,
                   std::chrono::seconds patience = std::chrono::seconds(60)) {
    static int runs = 0;
    const std::string stem = (scratch / ("command-" + std::to_string(++runs))).string();
    const std::string outFile = stem + ".out", errFile = stem + ".err";
    std::vector<std::string> words = command.words, variables;
    std::vector<char*> argv, envp;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    if (command.environment) {
        variables = *command.environment;
        for (auto& v : variables) envp.push_back(v.data());
        envp.push_back(nullptr);
    }
    int input[2];
    if (::pipe2(input, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    ::signal(SIGPIPE, SIG_IGN);

    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::signal(SIGPIPE, SIG_DFL);
        const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || ::chdir(command.folder.c_str()) != 0) ::_exit(126);
        ::dup2(input[0], 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execvpe(argv[0], argv.data(), command.environment ? envp.data() : environ);
        ::_exit(127);
    }
    ::close(input[0]);
    for (std::size_t done = 0; done < command.input.size();) {
        const ssize_t written = ::write(input[1], command.input.data() + done, command.input.size() - done);
        if (written <= 0) break;
        done += static_cast<std::size_t>(written);
    }
    ::close(input[1]);

    Outcome outcome;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            status = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (status != -1 && WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
    else if (status != -1 && WIFSIGNALED(status)) outcome.status = 128 + WTERMSIG(status);
    outcome.out = contents(outFile);
    outcome.err = contents(errFile);
    return outcome;
}

}  // namespace install_test
