#include "platform/os/standard_error_capture.h"

#include <cstdio>

#include <sys/mman.h>
#include <unistd.h>

namespace platform::os {
namespace {

int memory = -1;  // a file in memory where standard error goes meanwhile; kept for the next capture
int saved = -1;   // the real standard error while capturing

// Takes what was written to the memory file and empties it.
std::string takeCaught() {
    const off_t end = ::lseek(memory, 0, SEEK_CUR);  // shared with the descriptor written to
    if (end <= 0) return {};
    std::string caught(static_cast<std::size_t>(end), '\0');
    const ssize_t got = ::pread(memory, caught.data(), caught.size(), 0);
    caught.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    ::lseek(memory, 0, SEEK_SET);
    if (::ftruncate(memory, 0) != 0) caught.clear();
    return caught;
}

}  // namespace

bool startCapturingStandardError() {
    if (memory < 0) memory = ::memfd_create("vaksotet-decoder-notes", MFD_CLOEXEC);
    if (memory < 0) return false;
    std::fflush(stderr);
    saved = ::dup(STDERR_FILENO);
    if (saved >= 0 && ::dup2(memory, STDERR_FILENO) < 0) {
        ::close(saved);
        saved = -1;
    }
    return saved >= 0;
}

std::string stopCapturingStandardError() {
    if (saved < 0) return {};
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    saved = -1;
    return takeCaught();
}

}  // namespace platform::os
