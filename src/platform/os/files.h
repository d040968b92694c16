// Files as the game uses them, on any system: an input file opened so that
// nothing on the disk can hang the game (a FIFO, a device or a socket in place
// of a file is refused at once instead of blocking the open or a read), read
// by position; a file's stamp; new files written whole; a file replaced in one
// step. Paths are UTF-8; every file is read and written in binary; no system
// handle leaves this interface. Failures carry the system's own error, whose
// message() is the system's text for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace platform::os {

// Why an input file was not opened.
enum class OpenRefusal {
    none,
    systemError,     // the open or the examination failed: see error()
    folder,          // a folder stands at the path
    notRegularFile,  // a FIFO, a device or a socket stands at the path
};

// A regular file open for reading, or why it is not.
class InputFile {
public:
    InputFile();  // nothing open: a system error (a bad handle)
    ~InputFile();
    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&& other) noexcept;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    explicit operator bool() const { return refusal_ == OpenRefusal::none; }
    OpenRefusal refusal() const { return refusal_; }
    const std::error_code& error() const { return error_; }  // for OpenRefusal::systemError
    std::uint64_t size() const { return size_; }              // as it was when opened

    struct Read {
        std::size_t count = 0;  // short of the bytes asked for only at the end of the file
        std::error_code error;  // set when a read failed; `count` came before it
    };
    // Fills `into` with the bytes from `offset` on, or up to the end of the file.
    // Reads at a position of their own: no call moves another's place.
    Read readAt(std::uint64_t offset, std::span<std::uint8_t> into) const;

private:
    friend InputFile openRegularFile(const std::string& path);
    // Nothing open, and why.
    static InputFile refused(OpenRefusal refusal, std::error_code error) {
        InputFile file;
        file.refusal_ = refusal;
        file.error_ = error;
        return file;
    }
    struct Handle;  // the system's, known only to the system's folder
    std::unique_ptr<Handle> handle_;
    OpenRefusal refusal_ = OpenRefusal::systemError;
    std::error_code error_;
    std::uint64_t size_ = 0;
};

// Opens `path` for reading when it is a regular file (a symbolic link to one
// counts). The open itself never waits: a FIFO without a writer or a device
// that would block is examined, refused and closed again.
InputFile openRegularFile(const std::string& path);

// Which version of a file is there: a rewritten file has another stamp.
struct FileStamp {
    long long size = 0;
    long long modifiedNs = 0;  // the last change of its content, in ns of the system's clock
    bool operator==(const FileStamp&) const = default;
};

// Empty when the path is no regular file or cannot be looked at.
std::optional<FileStamp> stampOf(const std::string& path);

// Whether `path` itself (a link is not followed) is a regular file that the
// user running the game owns: one of ours, safe to remove.
bool isOwnRegularFile(const std::string& path);

// A new file open for writing, or why it is not.
class OutputFile {
public:
    // A file made at `path`, which must not exist yet (the open fails with
    // std::errc::file_exists then): no other writer shares it.
    static OutputFile createNew(const std::string& path);
    // A file that only this user may read, named `pathPrefix` and a few
    // characters the system picks so that the name is new.
    static OutputFile createPrivate(const std::string& pathPrefix);

    OutputFile();  // nothing open
    ~OutputFile();  // closes the file, if still open; the file stays
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    explicit operator bool() const { return handle_ != nullptr; }
    const std::error_code& error() const { return error_; }  // why it was not made
    const std::string& path() const { return path_; }

    // Writes every byte; the system's error when it could not.
    std::error_code write(std::span<const std::uint8_t> bytes);
    std::error_code write(std::string_view text);
    // Closes the file: a write the system delayed may fail only here.
    std::error_code close();

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
    std::error_code error_;
    std::string path_;
};

// Puts the file `replacement` in the place of `file` in one step, over an
// existing `file` too: a reader finds either the old file or the new one,
// never half of one, and never no file. `replacement` is gone after success.
std::error_code replaceFile(const std::string& replacement, const std::string& file);

}  // namespace platform::os
