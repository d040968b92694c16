// Whole reads of regular files (a configuration, a trace), through the safe
// open of os/files.h: a FIFO or a device in place of the file is refused at
// once instead of being waited for.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <system_error>

#include "platform/os/files.h"

namespace platform {

// The bytes of a file from its start to its end, or the error of a read.
struct WholeFile {
    std::string bytes;
    std::error_code error;

    explicit operator bool() const { return !error; }
};

// Reads the open file from its start to its end (a file that grew since it
// was opened is read to its new end), stopping after `atMost` bytes.
WholeFile readWhole(const os::InputFile& file, std::size_t atMost = std::numeric_limits<std::size_t>::max());

// The whole of a small text file (a configuration), opened by openRegularFile.
struct FileText {
    std::string text;
    os::OpenRefusal refusal = os::OpenRefusal::none;
    std::error_code error;  // for OpenRefusal::systemError, from the open or a read

    explicit operator bool() const { return refusal == os::OpenRefusal::none; }
};

FileText readRegularFile(const std::string& path);

}  // namespace platform
