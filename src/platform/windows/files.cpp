#include "platform/os/files.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include "platform/os/clock.h"
#include "platform/windows/system_error.h"
#include "platform/windows/text.h"

namespace platform::os {

namespace {

// A handle closed with its owner.
class OwnedHandle {
public:
    explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
    ~OwnedHandle() { close(); }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    bool close() {
        if (!valid()) return true;
        return ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != 0;
    }

private:
    HANDLE handle_;
};

}  // namespace

struct InputFile::Handle {
    explicit Handle(HANDLE handle) : file(handle) {}
    OwnedHandle file;
};

struct OutputFile::Handle {
    explicit Handle(HANDLE handle) : file(handle) {}
    OwnedHandle file;
};

namespace {

using windows::lastError;
using windows::wideOf;

// Every file is shared with every other use: a reader never keeps the game
// (or the player) from replacing or removing a file.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A path through a file ("a.wav\below") fails as a path not found; said as
// the portable code expects it (not a directory) when a file stands in the way.
std::error_code pathError(const std::wstring& path, DWORD code = ::GetLastError()) {
    if (code == ERROR_PATH_NOT_FOUND) {
        for (std::filesystem::path above = std::filesystem::path(path).parent_path();
             !above.empty() && above != above.root_path(); above = above.parent_path()) {
            const DWORD attributes = ::GetFileAttributesW(above.c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES) continue;
            if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return windows::systemError(ERROR_DIRECTORY);
            break;
        }
    }
    return windows::systemError(code);
}

// 100 ns since 1601 as nanoseconds.
long long nanosOf(FILETIME time) {
    return static_cast<long long>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) |
                                  time.dwLowDateTime) *
           100;
}

}  // namespace

// ---------------------------------------------------------------- reading

InputFile::InputFile() : error_(windows::systemError(ERROR_INVALID_HANDLE)) {}
InputFile::~InputFile() = default;
InputFile::InputFile(InputFile&& other) noexcept = default;
InputFile& InputFile::operator=(InputFile&& other) noexcept = default;

InputFile openRegularFile(const std::string& path) {
    const std::wstring wide = wideOf(path);
    // A folder is refused by its attributes: opening it needs a flag of its own.
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return InputFile::refused(OpenRefusal::systemError, pathError(wide));
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return InputFile::refused(OpenRefusal::folder, {});

    const HANDLE opened =
        ::CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return InputFile::refused(OpenRefusal::systemError, pathError(wide));
    auto handle = std::make_unique<InputFile::Handle>(opened);
    // A device (NUL, CON, COM1) or a pipe in a file's place: no file of ours.
    if (::GetFileType(handle->file.get()) != FILE_TYPE_DISK)
        return InputFile::refused(OpenRefusal::notRegularFile, {});
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(handle->file.get(), &information))
        return InputFile::refused(OpenRefusal::systemError, lastError());
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return InputFile::refused(OpenRefusal::folder, {});

    InputFile file;
    file.handle_ = std::move(handle);
    file.refusal_ = OpenRefusal::none;
    file.error_.clear();
    file.size_ = (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
    return file;
}

// Each read names its offset (OVERLAPPED on a handle opened for plain reads):
// the reads of one thread never move another's.
InputFile::Read InputFile::readAt(std::uint64_t offset, std::span<std::uint8_t> into) const {
    Read read;
    if (!handle_) {
        read.error = error_;
        return read;
    }
    while (read.count < into.size()) {
        const std::uint64_t at = offset + read.count;
        OVERLAPPED position{};
        position.Offset = static_cast<DWORD>(at & 0xffff'ffffu);
        position.OffsetHigh = static_cast<DWORD>(at >> 32);
        const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(into.size() - read.count, 1u << 30));
        DWORD got = 0;
        if (!::ReadFile(handle_->file.get(), into.data() + read.count, asked, &got, &position)) {
            if (::GetLastError() == ERROR_HANDLE_EOF) break;
            read.error = lastError();
            break;
        }
        if (got == 0) break;
        read.count += got;
    }
    return read;
}

std::optional<FileStamp> stampOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(wideOf(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return std::nullopt;
    return FileStamp{static_cast<long long>((static_cast<unsigned long long>(data.nFileSizeHigh) << 32) |
                                            data.nFileSizeLow),
                     nanosOf(data.ftLastWriteTime)};
}

namespace {

// The SIDs this process's files are made with: the user's own, and the
// default owner of what it creates (the Administrators group, for a program
// run as administrator).
bool isOwnSid(PSID owner) {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    bool own = false;
    for (TOKEN_INFORMATION_CLASS kind : {TokenUser, TokenOwner}) {
        alignas(8) unsigned char buffer[256];
        DWORD size = 0;
        if (!::GetTokenInformation(token, kind, buffer, sizeof buffer, &size)) continue;
        PSID sid = kind == TokenUser ? reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid
                                     : reinterpret_cast<TOKEN_OWNER*>(buffer)->Owner;
        if (::EqualSid(sid, owner)) own = true;
    }
    ::CloseHandle(token);
    return own;
}

}  // namespace

bool isOwnRegularFile(const std::string& path) {
    const std::wstring wide = wideOf(path);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    // A link (a reparse point) is not followed: it counts as no file of ours.
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0)
        return false;
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoW(wide.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                                nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    const bool own = owner != nullptr && isOwnSid(owner);
    ::LocalFree(descriptor);
    return own;
}

// ---------------------------------------------------------------- writing

OutputFile::OutputFile() = default;
OutputFile::~OutputFile() = default;
OutputFile::OutputFile(OutputFile&& other) noexcept = default;
OutputFile& OutputFile::operator=(OutputFile&& other) noexcept = default;

namespace {

// Only the file's owner may use it: a protected list that grants the owner everything.
class PrivateAttributes {
public:
    PrivateAttributes() {
        if (::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;FA;;;OW)", SDDL_REVISION_1,
                                                                   &descriptor_, nullptr))
            attributes_ = {sizeof attributes_, descriptor_, FALSE};
    }
    ~PrivateAttributes() {
        if (descriptor_ != nullptr) ::LocalFree(descriptor_);
    }
    PrivateAttributes(const PrivateAttributes&) = delete;
    PrivateAttributes& operator=(const PrivateAttributes&) = delete;

    // Null when the list could not be made: the folder's own then (%TEMP% is the user's).
    SECURITY_ATTRIBUTES* get() { return descriptor_ != nullptr ? &attributes_ : nullptr; }

private:
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
    SECURITY_ATTRIBUTES attributes_{};
};

HANDLE createFile(const std::string& path, SECURITY_ATTRIBUTES* attributes) {
    // A writer shares the file with readers only; CREATE_NEW fails where anything stands.
    return ::CreateFileW(wideOf(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, attributes,
                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Six letters or digits, different at each call.
std::string uniqueSuffix() {
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t mixed = static_cast<std::uint64_t>(os::monotonicNanos()) ^
                          (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 32) ^
                          (counter.fetch_add(1) * 0x9E37'79B9'7F4A'7C15ull);
    mixed ^= mixed >> 29;
    mixed *= 0xBF58'476D'1CE4'E5B9ull;
    mixed ^= mixed >> 32;
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string suffix;
    for (int i = 0; i < 6; ++i, mixed /= 62) suffix.push_back(kLetters[mixed % 62]);
    return suffix;
}

}  // namespace

OutputFile OutputFile::createNew(const std::string& path) {
    OutputFile file;
    file.path_ = path;
    const HANDLE created = createFile(path, nullptr);
    const DWORD code = ::GetLastError();
    if (created == INVALID_HANDLE_VALUE) file.error_ = pathError(wideOf(path), code);
    else file.handle_ = std::make_unique<Handle>(created);
    return file;
}

OutputFile OutputFile::createPrivate(const std::string& pathPrefix) {
    OutputFile file;
    PrivateAttributes attributes;
    for (int attempt = 0; attempt < 100; ++attempt) {
        file.path_ = pathPrefix + uniqueSuffix();
        const HANDLE created = createFile(file.path_, attributes.get());
        if (created != INVALID_HANDLE_VALUE) {
            file.handle_ = std::make_unique<Handle>(created);
            file.error_.clear();
            return file;
        }
        const DWORD code = ::GetLastError();
        file.error_ = pathError(wideOf(file.path_), code);
        if (file.error_ != std::errc::file_exists) break;
    }
    return file;
}

std::error_code OutputFile::write(std::span<const std::uint8_t> bytes) {
    if (!handle_) return windows::systemError(ERROR_INVALID_HANDLE);
    while (!bytes.empty()) {
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(handle_->file.get(), bytes.data(), piece, &written, nullptr)) return lastError();
        if (written == 0) return windows::systemError(ERROR_WRITE_FAULT);
        bytes = bytes.subspan(written);
    }
    return {};
}

std::error_code OutputFile::write(std::string_view text) {
    return write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::error_code OutputFile::close() {
    if (!handle_) return {};
    const std::error_code error = handle_->file.close() ? std::error_code{} : lastError();
    handle_.reset();
    return error;
}

// ---------------------------------------------------------------- replacing

namespace {

// Where the system has it (Windows 10 1607 and later, on NTFS), a rename by
// handle with POSIX semantics replaces a file even while another program
// holds it open, if that program shares its deletion (as an indexer or a
// virus scanner does): the holder keeps the old file, every later open finds
// the new one.
#ifndef FILE_RENAME_FLAG_REPLACE_IF_EXISTS
#define FILE_RENAME_FLAG_REPLACE_IF_EXISTS 0x00000001
#define FILE_RENAME_FLAG_POSIX_SEMANTICS 0x00000002
#endif
// FileRenameInfoEx, which mingw-w64's headers declare only for a later
// _WIN32_WINNT than ours; its value is the Windows SDK's.
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

// The system (or its file system, or Wine) does not offer the rename by handle.
bool notOffered(DWORD code) {
    return code == ERROR_INVALID_PARAMETER || code == ERROR_NOT_SUPPORTED || code == ERROR_INVALID_FUNCTION ||
           code == ERROR_CALL_NOT_IMPLEMENTED;
}

// Another program has the old file open without sharing it, for a moment.
bool heldForAMoment(DWORD code) {
    return code == ERROR_SHARING_VIOLATION || code == ERROR_ACCESS_DENIED || code == ERROR_LOCK_VIOLATION;
}

// The rename by handle; nullopt where it is not offered.
std::optional<DWORD> renameByHandle(const std::wstring& replacement, const std::wstring& file) {
    const OwnedHandle source(::CreateFileW(replacement.c_str(), DELETE | SYNCHRONIZE, kShareAll, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!source.valid()) return ::GetLastError();
    // The full path, without its terminating NUL, follows the structure.
    const std::wstring target = std::filesystem::absolute(std::filesystem::path(file)).wstring();
    const std::size_t nameBytes = target.size() * sizeof(wchar_t);
    std::vector<std::byte> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(nameBytes);
    std::copy(target.begin(), target.end(), rename->FileName);
    if (::SetFileInformationByHandle(source.get(), kFileRenameInfoEx, rename, static_cast<DWORD>(buffer.size())))
        return ERROR_SUCCESS;
    const DWORD code = ::GetLastError();
    if (notOffered(code)) return std::nullopt;
    return code;
}

// A rename over the old file, which NTFS makes in one step; written through,
// so that the new name is on the disk when the call returns, as after a
// rename on ext4.
DWORD moveOver(const std::wstring& replacement, const std::wstring& file) {
    if (::MoveFileExW(replacement.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return ERROR_SUCCESS;
    return ::GetLastError();
}

// The waits between tries while the old file is held: half a second in all,
// about as long as a virus scanner keeps a small new file.
constexpr DWORD kRetryWaitsMs[] = {10, 20, 40, 80, 150, 200};

}  // namespace

// Every open of ours shares deletion, but a virus scanner, the search indexer
// or a cloud folder's sync may hold the old file for a moment: the rename by
// handle passes most of them; what still holds the file is waited out briefly.
std::error_code replaceFile(const std::string& replacement, const std::string& file) {
    const std::wstring from = wideOf(replacement);
    const std::wstring to = wideOf(file);
    static std::atomic<bool> byHandleOffered{true};  // learnt once: the system does not change
    for (std::size_t attempt = 0;; ++attempt) {
        std::optional<DWORD> code;
        if (byHandleOffered.load()) {
            code = renameByHandle(from, to);
            if (!code) byHandleOffered.store(false);
        }
        if (!code) code = moveOver(from, to);
        if (*code == ERROR_SUCCESS) return {};
        if (!heldForAMoment(*code) || attempt == std::size(kRetryWaitsMs)) return windows::systemError(*code);
        ::Sleep(kRetryWaitsMs[attempt]);
    }
}

}  // namespace platform::os
