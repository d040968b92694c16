// OpenAL Soft's own configuration files: where the player may have set its
// period, which the low-latency settings must leave alone. Which files it
// reads differs by system.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/process.h"

namespace platform::os {

// The files OpenAL Soft reads before ALSOFT_CONF, in its order (a later file
// wins). `programFolder` is the folder of the running program.
std::vector<std::string> openAlSoftConfigFiles(const Environment& environment,
                                               const std::filesystem::path& programFolder);

}  // namespace platform::os
