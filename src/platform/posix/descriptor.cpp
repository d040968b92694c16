/*
 * The owning descriptor, and the loops that write or read whole buffers through one.
 */
#include "platform/posix/descriptor.h"

#include <cerrno>

#include <poll.h>
#include <unistd.h>

namespace platform::posix {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    // Without this check, close() would shut the very descriptor about to be kept.
    if (this != &other) {
        close();
        fd_ = other.release();
    }
    return *this;
}

int FileDescriptor::close() {
    if (fd_ < 0) return 0;
    return ::close(release());
}

bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        // Waits with no timeout until the descriptor can take more, then tries again.
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd writable{fd, POLLOUT, 0};  // a non-blocking terminal or pipe that is full
            ::poll(&writable, 1, -1);
            continue;
        }
        // A write that took nothing would loop forever, so it fails with EIO.
        if (written == 0) errno = EIO;
        if (written <= 0) return false;
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

bool writeAll(int fd, std::string_view text) {
    return writeAll(fd, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

long readFull(int fd, std::span<std::uint8_t> into) {
    std::size_t total = 0;
    while (total < into.size()) {
        const ssize_t got = ::read(fd, into.data() + total, into.size() - total);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        // End of file ends the loop: 10 of 16 bytes asked gives 10, not an error.
        if (got == 0) break;
        total += static_cast<std::size_t>(got);
    }
    return static_cast<long>(total);
}

}  // namespace platform::posix
