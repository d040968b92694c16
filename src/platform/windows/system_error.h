// The system's errors as std::error_code: the code GetLastError() gives,
// whose message() is the system's own text (FormatMessageW) in UTF-8, and
// which compares equal to the std::errc the portable code asks about
// (file_exists, no_such_file_or_directory, not_a_directory, ...).
#pragma once

#include <system_error>

namespace platform::windows {

const std::error_category& systemCategory();

std::error_code systemError(unsigned long code);
// The calling thread's last error.
std::error_code lastError();

}  // namespace platform::windows
