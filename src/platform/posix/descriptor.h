// A POSIX file descriptor owned by one object, and the loops that move whole
// buffers through one. Only the POSIX implementations of the os/ headers use
// this: nothing portable sees a descriptor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace platform::posix {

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

// Writes every byte, going on after a signal and a short write, and waiting
// while a non-blocking descriptor is full. False on an error (errno tells
// which; EIO when the descriptor took nothing).
bool writeAll(int fd, std::span<const std::uint8_t> bytes);
bool writeAll(int fd, std::string_view text);

// Reads until `into` is full or the end of the file; the count read, or -1
// on an error (errno tells which). Goes on after a signal.
long readFull(int fd, std::span<std::uint8_t> into);

}  // namespace platform::posix
