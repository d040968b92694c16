#include "platform/os/standard_streams.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace platform::os {
namespace {

bool isClosed(int fd) { return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF; }

// Opens /dev/null on `fd`, which must be the lowest closed descriptor.
void openOnDevNull(int fd) {
    int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
        ::dup2(opened, fd);
        ::close(opened);
    }
}

}  // namespace

ClosedStreams prepareStandardStreams() {
    ClosedStreams closed{isClosed(STDIN_FILENO), isClosed(STDOUT_FILENO), isClosed(STDERR_FILENO)};
    // In order, so that each open takes the lowest free number: the one it fills.
    if (closed.input) openOnDevNull(STDIN_FILENO);
    if (closed.output) openOnDevNull(STDOUT_FILENO);
    if (closed.error) openOnDevNull(STDERR_FILENO);
    std::signal(SIGPIPE, SIG_IGN);
    return closed;
}

}  // namespace platform::os
