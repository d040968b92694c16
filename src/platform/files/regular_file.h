// Opening an input file (a recording, a number clip, the configuration) so
// that nothing on the disk can hang the game: a FIFO, a device or a socket in
// place of a file is refused at once instead of blocking the open or a read.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// A descriptor closed with its owner.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { close(); }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    int close();  // the result of close(2); 0 when there was nothing open

private:
    int fd_ = -1;
};

// Why an input file was not opened.
enum class OpenRefusal {
    none,
    systemError,     // the open or the examination failed: see `error`
    folder,          // a folder stands at the path
    notRegularFile,  // a FIFO, a device or a socket stands at the path
};

struct InputFile {
    FileDescriptor fd;  // open for reading, close-on-exec
    std::uint64_t size = 0;
    OpenRefusal refusal = OpenRefusal::none;
    int error = 0;  // errno for OpenRefusal::systemError

    explicit operator bool() const { return refusal == OpenRefusal::none; }
};

// Opens `path` for reading when it is a regular file (a symbolic link to one
// counts). The open itself never waits: a FIFO without a writer or a device
// that would block is opened non-blocking, examined and closed again.
InputFile openRegularFile(const std::string& path);

// The whole of a small text file (a configuration), opened by openRegularFile.
struct FileText {
    std::string text;
    OpenRefusal refusal = OpenRefusal::none;
    int error = 0;  // errno for OpenRefusal::systemError, from the open or a read

    explicit operator bool() const { return refusal == OpenRefusal::none; }
};

FileText readRegularFile(const std::string& path);

}  // namespace platform
