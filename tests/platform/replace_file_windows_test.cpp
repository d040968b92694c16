// A replace over a file another program holds open for a moment, as a virus
// scanner, the search indexer or a cloud folder's sync does with a file just
// written: the replace goes through, or fails cleanly after a short wait.
#include "platform/os/files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "support/scratch_folder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Millis = std::chrono::milliseconds;

std::string contentOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path written(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

// Another program's handle on the file, sharing what `share` allows.
class Holder {
public:
    Holder(const fs::path& file, DWORD share)
        : handle_(::CreateFileW(file.wstring().c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~Holder() { release(); }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    bool holds() const { return handle_ != INVALID_HANDLE_VALUE; }
    void release() {
        if (holds()) ::CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_;
};

// Wine (8) offers no rename with POSIX semantics (FileRenameInfoEx is refused
// as an invalid parameter), so there a file held open even with its deletion
// shared is not replaced; Windows 10 and 11 replace it.
bool underWine() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

struct HeldCase {
    const char* name;
    DWORD share;
    int releasedAfterMs;  // -1: held all along
    bool mustReplace;     // false: the system may refuse, but only cleanly
};

TEST(ReplaceHeldFile, GoesThroughOrFailsCleanlyAfterAShortWait) {
    const HeldCase cases[] = {
        {"shared for deletion (an indexer, a scanner)", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, -1,
         !underWine()},
        {"not shared for deletion, let go within the wait", FILE_SHARE_READ, 150, true},
        {"not shared for deletion, held all along", FILE_SHARE_READ, -1, false},
    };
    for (const HeldCase& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::ScratchFolder scratch;
        const fs::path file = written(scratch / "szamok.wav", "old number");
        const fs::path replacement = written(scratch / "szamok.wav.1.0.tmp", "new number");
        Holder holder(file, c.share);
        ASSERT_TRUE(holder.holds());
        std::thread letGo;
        if (c.releasedAfterMs >= 0)
            letGo = std::thread([&] {
                std::this_thread::sleep_for(Millis(c.releasedAfterMs));
                holder.release();
            });

        const auto start = Clock::now();
        const std::error_code error = os::replaceFile(replacement.string(), file.string());
        const auto took = std::chrono::duration_cast<Millis>(Clock::now() - start);
        if (letGo.joinable()) letGo.join();
        holder.release();

        if (c.mustReplace) {
            EXPECT_FALSE(error) << error.message();
        }
        if (!error) {
            EXPECT_EQ(contentOf(file), "new number");
            EXPECT_FALSE(fs::exists(replacement));
            continue;
        }
        // Refused: said as the system's error, after the short wait, with both files as they were.
        EXPECT_TRUE(error.value() == ERROR_SHARING_VIOLATION || error.value() == ERROR_ACCESS_DENIED ||
                    error.value() == ERROR_LOCK_VIOLATION)
            << error.value() << " " << error.message();
        EXPECT_GE(took, Millis(400)) << "the holder was waited for";
        EXPECT_LT(took, Millis(2000)) << "but briefly";
        EXPECT_EQ(contentOf(file), "old number");
        EXPECT_EQ(contentOf(replacement), "new number");
    }
}

}  // namespace
}  // namespace platform
