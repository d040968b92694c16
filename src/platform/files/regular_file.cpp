#include "platform/files/regular_file.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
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

namespace {

OpenRefusal refusalFor(mode_t mode) {
    if (S_ISDIR(mode)) return OpenRefusal::folder;
    if (!S_ISREG(mode)) return OpenRefusal::notRegularFile;
    return OpenRefusal::none;
}

}  // namespace

InputFile openRegularFile(const std::string& path) {
    InputFile file;
    auto refuse = [&](OpenRefusal refusal, int error) {
        file.fd.close();
        file.refusal = refusal;
        file.error = error;
        return std::move(file);
    };
    // Anything but a regular file is refused before it is opened: opening a
    // device can have effects of its own.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return refuse(OpenRefusal::systemError, errno);
    if (refusalFor(status.st_mode) != OpenRefusal::none) return refuse(refusalFor(status.st_mode), 0);

    // The path may have been replaced since the look: O_NONBLOCK keeps a FIFO
    // from holding the open, O_NOCTTY keeps a terminal from becoming ours.
    file.fd = FileDescriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!file.fd) return refuse(OpenRefusal::systemError, errno);
    if (::fstat(file.fd.get(), &status) != 0) return refuse(OpenRefusal::systemError, errno);
    if (refusalFor(status.st_mode) != OpenRefusal::none) return refuse(refusalFor(status.st_mode), 0);

    // O_NONBLOCK stays: it changes nothing for a regular file.
    file.size = static_cast<std::uint64_t>(status.st_size);
    return file;
}

FileText readRegularFile(const std::string& path) {
    FileText read;
    InputFile file = openRegularFile(path);
    if (!file) {
        read.refusal = file.refusal;
        read.error = file.error;
        return read;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(file.fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            read.text.clear();
            read.refusal = OpenRefusal::systemError;
            read.error = errno;
            return read;
        }
        if (got == 0) return read;
        read.text.append(buffer, static_cast<std::size_t>(got));
    }
}

}  // namespace platform
