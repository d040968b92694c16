// The system's own words for a file that is not there, as the game quotes
// them: the C library's text on POSIX systems, FormatMessage's on Windows.
#pragma once

#include <string>

#include "platform/os/files.h"

namespace test_support {

inline std::string missingFileText() {
    return platform::os::openRegularFile("no such file, surely.wav").error().message();
}

}  // namespace test_support
