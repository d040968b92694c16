// OpenAL Soft's log on Windows: it opens ALSOFT_LOGFILE itself (_wfopen, in
// text mode, so its lines end in "\r\n") and flushes each line. It is given a
// temporary file of this process, read here as it grows. (A named pipe would
// wake the reader at once, but OpenAL Soft opens the log as a file to create,
// which the documentation of pipes does not promise to allow.) The file stays
// while OpenAL Soft holds it, to the end of the process; the next game's
// sweep of "vaksotet-alsoft-<id>-" files of ended processes removes it.
#include "platform/os/library_log.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>

#include <windows.h>

#include "platform/os/process.h"
#include "platform/windows/text.h"

namespace platform::os {
namespace {

// How often the log file is looked at while the reader waits.
constexpr DWORD kLookMs = 5;

class LogFile final : public OpenAlLogChannel {
public:
    LogFile(HANDLE log, HANDLE stop) : log_(log), stop_(stop) {}
    ~LogFile() override {
        ::CloseHandle(log_);
        ::CloseHandle(stop_);
    }

    Read read(std::string& into, int waitMs) override {
        const ULONGLONG start = ::GetTickCount64();
        for (;;) {
            if (!stopSaid_ && ::WaitForSingleObject(stop_, 0) == WAIT_OBJECT_0) {
                stopSaid_ = true;
                return Read::stopAsked;
            }
            std::string piece;
            if (!readNew(piece)) return Read::broken;
            if (!piece.empty()) {
                into += piece;
                return Read::piece;
            }
            const ULONGLONG waited = ::GetTickCount64() - start;
            if (waitMs >= 0 && waited >= static_cast<ULONGLONG>(waitMs)) return Read::quiet;
            DWORD nap = kLookMs;
            if (waitMs >= 0) nap = std::min<DWORD>(nap, static_cast<DWORD>(static_cast<ULONGLONG>(waitMs) - waited));
            if (stopSaid_) ::Sleep(nap);
            else ::WaitForSingleObject(stop_, nap);
        }
    }

    void askToStop() override { ::SetEvent(stop_); }

    bool nothingWaiting() override {
        LARGE_INTEGER size{};
        return ::GetFileSizeEx(log_, &size) && static_cast<std::uint64_t>(size.QuadPart) <= offset_.load();
    }

private:
    // Appends what was written since the last read, without its "\r".
    bool readNew(std::string& into) {
        LARGE_INTEGER size{};
        if (!::GetFileSizeEx(log_, &size)) return false;
        std::uint64_t offset = offset_.load();
        // OpenAL Soft's open empties the file: whatever was read before it is gone.
        if (static_cast<std::uint64_t>(size.QuadPart) < offset) offset = 0;
        while (offset < static_cast<std::uint64_t>(size.QuadPart)) {
            char chunk[4096];
            OVERLAPPED at{};
            at.Offset = static_cast<DWORD>(offset & 0xffff'ffffu);
            at.OffsetHigh = static_cast<DWORD>(offset >> 32);
            DWORD got = 0;
            if (!::ReadFile(log_, chunk, sizeof chunk, &got, &at)) {
                if (::GetLastError() == ERROR_HANDLE_EOF) break;
                return false;
            }
            if (got == 0) break;
            offset += got;
            for (DWORD i = 0; i < got; ++i)
                if (chunk[i] != '\r') into.push_back(chunk[i]);
        }
        offset_.store(offset);
        return true;
    }

    HANDLE log_;   // the file OpenAL Soft logs into, opened for reading
    HANDLE stop_;  // set when the reader is to stop
    std::atomic<std::uint64_t> offset_{0};  // how far the log has been read
    bool stopSaid_ = false;
};

// A new file in the temporary folder, open for reading and shared with the
// writer to come; its UTF-8 path in `path`.
HANDLE createLogFile(std::string& path) {
    const std::filesystem::path folder = temporaryFolder();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate =
            folder / (L"vaksotet-alsoft-" + std::to_wstring(::GetCurrentProcessId()) + L"-log" +
                      std::to_wstring(::GetTickCount64() % 1'000'000 + static_cast<ULONGLONG>(attempt)));
        const HANDLE log = ::CreateFileW(candidate.c_str(), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                         CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr);
        if (log != INVALID_HANDLE_VALUE) {
            path = windows::utf8Of(candidate.native());
            return log;
        }
        if (::GetLastError() != ERROR_FILE_EXISTS) break;
    }
    return INVALID_HANDLE_VALUE;
}

}  // namespace

// There is no ALSA on Windows.
void noteAlsaComplaints() {}

void discardOpenAlLog() { setEnvironmentVariable("ALSOFT_LOGFILE", "NUL"); }

std::unique_ptr<OpenAlLogChannel> OpenAlLogChannel::open() {
    std::string path;
    const HANDLE log = createLogFile(path);
    if (log == INVALID_HANDLE_VALUE) return nullptr;
    const HANDLE stop = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (stop == nullptr || !setEnvironmentVariable("ALSOFT_LOGFILE", path)) {
        if (stop != nullptr) ::CloseHandle(stop);
        ::CloseHandle(log);
        ::DeleteFileW(windows::wideOf(path).c_str());
        return nullptr;
    }
    return std::make_unique<LogFile>(log, stop);
}

}  // namespace platform::os
