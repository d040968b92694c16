/*
 * Reads and writes whole files for the WAV code and reports each failure as a thrown const char*,
 * built by fileFault and kept alive by lastingText. FileSource reads a file in place and keeps its
 * first 64 KiB, so parsing the headers costs one read. writeFileAtomically fills a uniquely named
 * temporary beside the target and then replaces the target with it. removeStaleTemporaries clears
 * the temporaries whose writer process has ended, knowing each writer by the pid in the name.
 */
#include "wave/file_io.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <set>

#include "platform/files/stale_files.h"
#include "platform/files/utf8_path.h"
#include "platform/notes.h"
#include "platform/os/process.h"

namespace wave {

// The lookup runs under the mutex, so threads that fail at the same time share one set; the
// transparent comparator finds a string_view without building a string first.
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

constexpr std::string_view kTemporarySuffix = ".tmp";

// The pid keeps processes apart and the atomic counter keeps the saves of one process apart, for
// example szamok.wav.4120.0.tmp and then szamok.wav.4120.1.tmp.
std::string temporaryNameBeside(const std::string& file) {
    static std::atomic<unsigned> counter{0};
    return file + "." + std::to_string(platform::os::processId()) + "." + std::to_string(counter++) +
           std::string(kTemporarySuffix);
}

// A fresh temporary file beside `file`, made by this call alone.
platform::os::OutputFile createTemporaryBeside(const std::string& file) {
    platform::os::OutputFile created;
    // Up to 100 names are tried, and only an existing file moves on to the next name; a success or
    // any other error ends the loop, and the last failure goes back for the caller to report.
    for (int attempt = 0; attempt < 100; ++attempt) {
        created = platform::os::OutputFile::createNew(temporaryNameBeside(file));
        if (created || created.error() != std::errc::file_exists) break;
    }
    return created;
}

bool allDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The process that wrote a temporary file of `base`, from its name
// "<base>.<pid>.<n>.tmp"; 0 when the name is not one.
long writerOfTemporary(std::string_view name, std::string_view base) {
    if (name.size() <= base.size() + 1 || !name.starts_with(base) || name[base.size()] != '.' ||
        !name.ends_with(kTemporarySuffix))
        return 0;
    // For base szamok.wav, the name szamok.wav.4120.3.tmp leaves 4120.3 here.
    name = name.substr(base.size() + 1, name.size() - base.size() - 1 - kTemporarySuffix.size());
    const std::size_t dot = name.find('.');
    // Both parts must be plain digits, and the pid may have at most 9 of them, so the stol below
    // cannot overflow a 32-bit long.
    if (dot == std::string_view::npos || !allDigits(name.substr(0, dot)) || !allDigits(name.substr(dot + 1)) ||
        dot > 9)
        return 0;
    return std::stol(std::string(name.substr(0, dot)));
}

}  // namespace

// A bare name such as szamok.wav scans the working directory; the callback gives the writer's pid,
// or 0 for any name that is not one of this file's temporaries.
void removeStaleTemporaries(const std::string& file) {
    const std::filesystem::path path = platform::pathOfUtf8(file);
    const std::string base = platform::utf8Of(path.filename());
    platform::removeFilesOfEndedProcesses(path.has_parent_path() ? path.parent_path() : ".",
                                          [&](std::string_view name) { return writerOfTemporary(name, base); });
}

// There is no bounds check here; staying within size() is the caller's part, and ChunkReader keeps
// to it.
void MemorySource::copyTo(std::uint64_t offset, std::span<std::uint8_t> into) {
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), into.size(), into.begin());
}

// name_ is a reference to `file`, so the caller's string must outlive this source.
FileSource::FileSource(const std::string& file) : name_(file), file_(platform::os::openRegularFile(file)) {
    switch (file_.refusal()) {
    case platform::os::OpenRefusal::none:
        break;
    case platform::os::OpenRefusal::systemError:
        // Unlike the other refusals, this one throws the system's message without the file name.
        throw lastingText(file_.error().message());
    case platform::os::OpenRefusal::folder:
        throw fileFault(file, "is a folder, not a file");
    case platform::os::OpenRefusal::notRegularFile:
        throw fileFault(file, "is not a regular file");
    }
}

void FileSource::copyTo(std::uint64_t offset, std::span<std::uint8_t> into) {
    // The headers of a file, and the whole of a short clip, come from one
    // read of its head; only what lies beyond it is read again.
    if (!headRead_) readHead();
    // Example: a request for 100 bytes at offset 65,500 takes 36 from the head and reads the other
    // 64 from offset 65,536.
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
    // The head is capped at the file's size, so one call reads a clip under 64 KiB whole.
    head_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size(), kHeadBytes)));
    readAt(0, head_);
}

void FileSource::readAt(std::uint64_t offset, std::span<std::uint8_t> into) {
    const platform::os::InputFile::Read read = file_.readAt(offset, into);
    if (read.error) throw fileFault(name_, "cannot be read: " + read.error.message());
    // A short read means the file got smaller after its size was taken; it throws rather than
    // leave part of `into` unfilled.
    if (read.count < into.size()) throw fileFault(name_, "the file shrank while it was read");
}

std::vector<std::uint8_t> readWholeFile(const std::string& file) {
    FileSource source(file);
    // The buffer is sized from the size at opening, so a file that shrinks meanwhile throws
    // through readAt.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(source.size()));
    source.copyTo(0, bytes);
    return bytes;
}

namespace {

[[noreturn]] void writeFailed(const std::string& file, const std::string& fault) {
    const char* message = fileFault(file, fault);
    platform::note(message);
    throw message;
}

}  // namespace

void writeFileAtomically(const std::string& file,
                         std::initializer_list<std::span<const std::uint8_t>> pieces) {
    platform::os::OutputFile temporary = createTemporaryBeside(file);
    if (!temporary) writeFailed(file, "cannot create a file beside it: " + temporary.error().message());

    // Every failure after the temporary exists closes it and tries to remove it before throwing;
    // an error from the removal is ignored, and the write error is the one reported.
    auto fail = [&](std::string_view what, std::error_code error) {
        temporary.close();
        std::error_code ignored;
        std::filesystem::remove(temporary.path(), ignored);
        writeFailed(file, std::string(what) + ": " + error.message());
    };
    for (auto piece : pieces) {
        if (const std::error_code error = temporary.write(piece)) fail("cannot be written", error);
    }
    // Closing is checked too, since a close can report a write error of its own.
    if (const std::error_code error = temporary.close()) fail("cannot be written", error);
    // The target is replaced only once every byte is written and the temporary is closed; until
    // then the target is untouched.
    if (const std::error_code error = platform::os::replaceFile(temporary.path(), file))
        fail("cannot be replaced", error);
}

}  // namespace wave
