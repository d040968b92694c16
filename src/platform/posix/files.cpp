#include "platform/os/files.h"

#include <cerrno>
#include <cstdio>  // renameat2
#include <cstdlib>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/descriptor.h"

namespace platform::os {

struct InputFile::Handle {
    posix::FileDescriptor fd;
};

struct OutputFile::Handle {
    posix::FileDescriptor fd;
};

namespace {

std::error_code lastError() { return {errno, std::system_category()}; }

OpenRefusal refusalFor(mode_t mode) {
    if (S_ISDIR(mode)) return OpenRefusal::folder;
    if (!S_ISREG(mode)) return OpenRefusal::notRegularFile;
    return OpenRefusal::none;
}

}  // namespace

// ---------------------------------------------------------------- reading

InputFile::InputFile() : error_(std::make_error_code(std::errc::bad_file_descriptor)) {}
InputFile::~InputFile() = default;
InputFile::InputFile(InputFile&& other) noexcept = default;
InputFile& InputFile::operator=(InputFile&& other) noexcept = default;

InputFile openRegularFile(const std::string& path) {
    // Anything but a regular file is refused before it is opened: opening a
    // device can have effects of its own.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return InputFile::refused(OpenRefusal::systemError, lastError());
    if (refusalFor(status.st_mode) != OpenRefusal::none) return InputFile::refused(refusalFor(status.st_mode), {});

    // The path may have been replaced since the look: O_NONBLOCK keeps a FIFO
    // from holding the open, O_NOCTTY keeps a terminal from becoming ours.
    // O_NONBLOCK stays: it changes nothing for a regular file.
    posix::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd) return InputFile::refused(OpenRefusal::systemError, lastError());
    if (::fstat(fd.get(), &status) != 0) return InputFile::refused(OpenRefusal::systemError, lastError());
    if (refusalFor(status.st_mode) != OpenRefusal::none) return InputFile::refused(refusalFor(status.st_mode), {});

    InputFile file;
    file.handle_ = std::make_unique<InputFile::Handle>(InputFile::Handle{std::move(fd)});
    file.refusal_ = OpenRefusal::none;
    file.error_.clear();
    file.size_ = static_cast<std::uint64_t>(status.st_size);
    return file;
}

InputFile::Read InputFile::readAt(std::uint64_t offset, std::span<std::uint8_t> into) const {
    Read read;
    if (!handle_) {
        read.error = error_;
        return read;
    }
    while (read.count < into.size()) {
        const ssize_t got = ::pread(handle_->fd.get(), into.data() + read.count, into.size() - read.count,
                                    static_cast<off_t>(offset + read.count));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            read.error = lastError();
            break;
        }
        if (got == 0) break;
        read.count += static_cast<std::size_t>(got);
    }
    return read;
}

std::optional<FileStamp> stampOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return FileStamp{static_cast<long long>(info.st_size),
                     static_cast<long long>(info.st_mtim.tv_sec) * 1'000'000'000LL + info.st_mtim.tv_nsec};
}

bool isOwnRegularFile(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}

// ---------------------------------------------------------------- writing

OutputFile::OutputFile() = default;
OutputFile::~OutputFile() = default;
OutputFile::OutputFile(OutputFile&& other) noexcept = default;
OutputFile& OutputFile::operator=(OutputFile&& other) noexcept = default;

OutputFile OutputFile::createNew(const std::string& path) {
    OutputFile file;
    file.path_ = path;
    posix::FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd) file.error_ = lastError();
    else file.handle_ = std::make_unique<Handle>(Handle{std::move(fd)});
    return file;
}

OutputFile OutputFile::createPrivate(const std::string& pathPrefix) {
    OutputFile file;
    file.path_ = pathPrefix + "XXXXXX";
    posix::FileDescriptor fd(::mkostemp(file.path_.data(), O_CLOEXEC));
    if (!fd) file.error_ = lastError();
    else file.handle_ = std::make_unique<Handle>(Handle{std::move(fd)});
    return file;
}

std::error_code OutputFile::write(std::span<const std::uint8_t> bytes) {
    if (!handle_) return std::make_error_code(std::errc::bad_file_descriptor);
    return posix::writeAll(handle_->fd.get(), bytes) ? std::error_code{} : lastError();
}

std::error_code OutputFile::write(std::string_view text) {
    return write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::error_code OutputFile::close() {
    if (!handle_) return {};
    const int closed = handle_->fd.close();
    const std::error_code error = closed == 0 ? std::error_code{} : lastError();
    handle_.reset();
    return error;
}

// ---------------------------------------------------------------- replacing

// Over an existing file the two names are exchanged and the old file, now
// under the replacement's name, is removed: renaming over it makes ext4 write
// the new file out at once (its safeguard for replace-by-rename), and every
// save then waits for the disk. Where there is no regular file to exchange
// with, or the file system cannot exchange names, a plain rename does the
// same job.
std::error_code replaceFile(const std::string& replacement, const std::string& file) {
#ifdef RENAME_EXCHANGE  // glibc's; emscripten's in-memory files have no disk to wait for
    struct stat target {};
    if (::lstat(file.c_str(), &target) == 0 && S_ISREG(target.st_mode) &&
        ::renameat2(AT_FDCWD, replacement.c_str(), AT_FDCWD, file.c_str(), RENAME_EXCHANGE) == 0) {
        ::unlink(replacement.c_str());
        return {};
    }
#endif
    return ::rename(replacement.c_str(), file.c_str()) == 0 ? std::error_code{} : lastError();
}

}  // namespace platform::os
