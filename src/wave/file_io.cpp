#include "wave/file_io.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>

#include <stdio.h>  // renameat2

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wave {

const char* lastingText(std::string_view text) {
    // Set nodes never move, so a c_str() handed out stays valid.
    static std::mutex guard;
    static std::set<std::string, std::less<>> texts;
    std::lock_guard lock(guard);
    auto found = texts.find(text);
    if (found == texts.end()) found = texts.emplace(text).first;
    return found->c_str();
}

const char* fileFault(const std::string& file, std::string_view fault) {
    std::string message = file;
    message += ": ";
    message += fault;
    return lastingText(message);
}

namespace {

std::string systemText(int error) {
    return std::strerror(error);
}

constexpr std::string_view kTemporarySuffix = ".tmp";

std::string temporaryNameBeside(const std::string& file) {
    static std::atomic<unsigned> counter{0};
    return file + "." + std::to_string(::getpid()) + "." + std::to_string(counter++) + std::string(kTemporarySuffix);
}

// Creates a fresh temporary file beside `file`; its name goes to `name`.
int createTemporaryBeside(const std::string& file, std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = temporaryNameBeside(file);
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written == 0) errno = EIO;
        if (written <= 0) return false;
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

// Puts the finished temporary file in the place of `file` in one step, so a
// reader finds either the old file or the new one. Over an existing file the
// two names are exchanged and the old file, now under the temporary name, is
// removed: renaming over it makes ext4 write the new file out at once (its
// safeguard for replace-by-rename), and every save then waits for the disk.
// Where there is no regular file to exchange with, or the file system cannot
// exchange names, a plain rename does the same job.
bool putInPlace(const std::string& temporary, const std::string& file) {
    struct stat target {};
    if (::lstat(file.c_str(), &target) == 0 && S_ISREG(target.st_mode) &&
        ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, file.c_str(), RENAME_EXCHANGE) == 0) {
        ::unlink(temporary.c_str());
        return true;
    }
    return ::rename(temporary.c_str(), file.c_str()) == 0;
}

bool allDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The process that wrote a temporary file of `base`, from its name
// "<base>.<pid>.<n>.tmp"; 0 when the name is not one.
pid_t writerOfTemporary(std::string_view name, std::string_view base) {
    if (name.size() <= base.size() + 1 || !name.starts_with(base) || name[base.size()] != '.' ||
        !name.ends_with(kTemporarySuffix))
        return 0;
    name = name.substr(base.size() + 1, name.size() - base.size() - 1 - kTemporarySuffix.size());
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos || !allDigits(name.substr(0, dot)) || !allDigits(name.substr(dot + 1)) ||
        dot > 9)
        return 0;
    return static_cast<pid_t>(std::stol(std::string(name.substr(0, dot))));
}

bool processRuns(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

}  // namespace

void removeStaleTemporaries(const std::string& file) {
    const std::filesystem::path path(file);
    const std::string base = path.filename().string();
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    std::error_code error;
    std::filesystem::directory_iterator entry(folder, error);
    for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        const std::filesystem::path& found = entry->path();
        const pid_t writer = writerOfTemporary(found.filename().string(), base);
        if (writer <= 0 || processRuns(writer)) continue;
        struct stat status {};
        if (::lstat(found.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid())
            continue;
        ::unlink(found.c_str());
    }
}

void MemorySource::copyTo(std::uint64_t offset, std::span<std::uint8_t> into) {
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), into.size(), into.begin());
}

FileSource::FileSource(const std::string& file) : name_(file) {
    platform::InputFile input = platform::openRegularFile(file);
    switch (input.refusal) {
    case platform::OpenRefusal::none:
        break;
    case platform::OpenRefusal::systemError:
        throw lastingText(systemText(input.error));
    case platform::OpenRefusal::folder:
        throw fileFault(file, "is a folder, not a file");
    case platform::OpenRefusal::notRegularFile:
        throw fileFault(file, "is not a regular file");
    }
    fd_ = std::move(input.fd);
    size_ = input.size;
}

void FileSource::copyTo(std::uint64_t offset, std::span<std::uint8_t> into) {
    // The headers of a file, and the whole of a short clip, come from one
    // read of its head; only what lies beyond it is read again.
    if (!headRead_) readHead();
    if (offset < head_.size()) {
        const std::size_t inHead = std::min<std::size_t>(into.size(), head_.size() - offset);
        std::copy_n(head_.begin() + static_cast<std::ptrdiff_t>(offset), inHead, into.begin());
        into = into.subspan(inHead);
        offset += inHead;
    }
    readAt(offset, into);
}

void FileSource::readHead() {
    headRead_ = true;
    head_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size_, kHeadBytes)));
    readAt(0, head_);
}

void FileSource::readAt(std::uint64_t offset, std::span<std::uint8_t> into) {
    while (!into.empty()) {
        const ssize_t got = ::pread(fd_.get(), into.data(), into.size(), static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw fileFault(name_, "cannot be read: " + systemText(errno));
        if (got == 0) throw fileFault(name_, "the file shrank while it was read");
        into = into.subspan(static_cast<std::size_t>(got));
        offset += static_cast<std::uint64_t>(got);
    }
}

std::vector<std::uint8_t> readWholeFile(const std::string& file) {
    FileSource source(file);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(source.size()));
    source.copyTo(0, bytes);
    return bytes;
}

void writeFileAtomically(const std::string& file,
                         std::initializer_list<std::span<const std::uint8_t>> pieces) {
    std::string temporary;
    platform::FileDescriptor fd(createTemporaryBeside(file, temporary));
    if (fd.get() < 0) throw fileFault(file, "cannot create a file beside it: " + systemText(errno));

    auto fail = [&](std::string_view what) {
        std::string fault = std::string(what) + ": " + systemText(errno);
        fd.close();
        ::unlink(temporary.c_str());
        throw fileFault(file, fault);
    };
    for (auto piece : pieces) {
        if (!writeAll(fd.get(), piece)) fail("cannot be written");
    }
    if (fd.close() != 0) fail("cannot be written");
    if (!putInPlace(temporary, file)) fail("cannot be replaced");
}

}  // namespace wave
