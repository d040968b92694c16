#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/files.h"

namespace wave {

// A copy of the text that stays readable for the whole run, for messages
// thrown as const char*. Equal texts share one copy, so a failure that
// repeats does not cost memory again.
const char* lastingText(std::string_view text);

// "<file>: <fault>" as a lasting text.
const char* fileFault(const std::string& file, std::string_view fault);

// Where the WAV reader takes its bytes from: memory or an open file.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t size() const = 0;
    // Fills `into` with the bytes from `offset` on; the caller stays within
    // size(). Throws "<file>: <fault>" when they cannot be had.
    virtual void copyTo(std::uint64_t offset, std::span<std::uint8_t> into) = 0;
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    void copyTo(std::uint64_t offset, std::span<std::uint8_t> into) override;

private:
    std::span<const std::uint8_t> bytes_;
};

// A regular file read in place, so its samples go straight into the record's
// array. A file that cannot be opened throws the system's text for the error
// alone; a folder or another kind of file throws "<file>: <fault>".
class FileSource final : public ByteSource {
public:
    explicit FileSource(const std::string& file);
    std::uint64_t size() const override { return file_.size(); }
    void copyTo(std::uint64_t offset, std::span<std::uint8_t> into) override;

private:
    static constexpr std::size_t kHeadBytes = 64 * 1024;
    void readHead();
    void readAt(std::uint64_t offset, std::span<std::uint8_t> into);

    const std::string& name_;
    platform::os::InputFile file_;
    bool headRead_ = false;
    std::vector<std::uint8_t> head_;
};

// The whole content of a regular file. A file that cannot be opened throws
// the system's text for the error alone; a folder, another kind of file or a
// failed read throws "<file>: <fault>".
std::vector<std::uint8_t> readWholeFile(const std::string& file);

// Writes the pieces one after another into a new file beside `file`, then
// renames it over `file`: a reader sees the old file or the new one, never
// half of one, and a failure leaves the old file as it was. Throws
// "<file>: <fault>" on failure, and leaves the same words as a note (the
// trace's, when it is on): the screen is the game's, but a number never
// heard must leave a reason somewhere.
void writeFileAtomically(const std::string& file,
                         std::initializer_list<std::span<const std::uint8_t>> pieces);

// Removes the temporary files that writeFileAtomically left beside `file`
// ("<file>.<pid>.<n>.tmp") in processes that no longer run: a game killed
// while saving. Those of running processes, and files not ours, stay.
void removeStaleTemporaries(const std::string& file);

}  // namespace wave
