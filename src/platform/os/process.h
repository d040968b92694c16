// What the game needs to know of its own process and the processes beside it:
// where the program lies, the folder for temporary files, the environment,
// its own id and whether another process still lives.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::os {

// The words the program was started with, its name first, in UTF-8: on
// Windows `argv` holds them in the ANSI code page, which cannot spell every
// file name a player may give, and the system's own wide command line can.
std::vector<std::string> commandLineWords(int argc, char** argv);

// Looks a variable up: nullopt when it is not set (an empty value is set).
using Environment = std::function<std::optional<std::string>(std::string_view name)>;

// The process's own environment, read at each look-up.
std::optional<std::string> environmentVariable(std::string_view name);
Environment processEnvironment();

// Sets or removes a variable of the process's own environment; false when the system refused.
bool setEnvironmentVariable(std::string_view name, const std::string& value);
void unsetEnvironmentVariable(std::string_view name);

// The running program's file, by its absolute path; empty when it cannot be told.
std::filesystem::path ownProgram();

// Where temporary files go: the folder the system and the player name for them.
std::filesystem::path temporaryFolder();

// This process's id, as other processes see it.
long processId();

// Whether a process with that id still runs (or may: one the system will not
// say anything of counts as running).
bool processLives(long id);

}  // namespace platform::os
