// The files of the wave layer where only a POSIX system can show it: a FIFO in
// place of a clip, a disk that takes no more (RLIMIT_FSIZE), a process that
// ended (fork).
#include "wave/file_io.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "wave/wav_bytes.h"

using namespace wavtest;

namespace {

TEST(ReadWholeFileTest, FifoIsRefusedWithoutWaitingForAWriter) {
    TempFolder folder;
    const std::string fifo = folder / "pipe.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    try {
        wave::readWholeFile(fifo);
        FAIL() << "a FIFO was read as a file";
    } catch (const char* message) {
        EXPECT_STREQ(message, (fifo + ": is not a regular file").c_str());
    }
}

// Limits the size of files this process may write, for the life of the object.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST(WriteFileAtomicallyTest, FailedWriteLeavesTheOldFileWholeAndNoTemporary) {
    TempFolder folder;
    const std::string target = folder / "szamok.wav";
    const Bytes old = bytesOf("the number said before");
    writeFile(target, old);
    const Bytes large(64 * 1024, 0x55);

    std::string message;
    {
        FileSizeLimit limit(4096);
        try {
            wave::writeFileAtomically(target, {large});
        } catch (const char* text) {
            message = text;
        }
    }
    EXPECT_EQ(message, target + ": cannot be written: " + std::strerror(EFBIG));
    EXPECT_EQ(readFile(target), old);
    EXPECT_EQ(entriesIn(folder.path()), 1);
}

}  // namespace

namespace {

// The id of a process that has ended and been reaped.
pid_t endedProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST(RemoveStaleTemporariesTest, OnlyThoseOfEndedProcessesGo) {
    TempFolder folder;
    const std::string dead = std::to_string(endedProcess());
    const std::string alive = std::to_string(::getpid());
    const std::pair<std::string, bool> files[] = {
        {"szamok.wav." + dead + ".0.tmp", true},
        {"szamok.wav." + dead + ".17.tmp", true},
        {"szamok.wav." + alive + ".2.tmp", false},  // a save still under way
        {"szamok.wav", false},
        {"szamok.wav." + dead + ".x.tmp", false},
        {"szamok.wav." + dead + ".tmp", false},
        {"szamok.wav." + dead + ".0.tmp.keep", false},
        {"other.wav." + dead + ".0.tmp", false},
        {"xszamok.wav." + dead + ".0.tmp", false},
    };
    for (const auto& [name, gone] : files) writeFile(folder / name, bytesOf("x"));

    wave::removeStaleTemporaries(folder / "szamok.wav");
    for (const auto& [name, gone] : files)
        EXPECT_EQ(std::filesystem::exists(folder / name), !gone) << name;
}

}  // namespace
