// A FIFO named as the trace to replay is refused at once, not waited on.
#include "platform/journal/journal_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <variant>

#include "support/scratch_folder.h"

namespace platform {
namespace {

TEST(PosixJournalFiles, AFifoIsRefusedAtOnce) {
    test_support::ScratchFolder scratch;
    const std::filesystem::path fifo = scratch / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto started = std::chrono::steady_clock::now();
    const JournalRead read = readJournalFile(fifo);
    const auto* refusal = std::get_if<JournalRefusal>(&read);
    ASSERT_NE(refusal, nullptr);
    EXPECT_NE(refusal->reason.find("not a regular file"), std::string::npos) << refusal->reason;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << "no writer was waited for";
}

}  // namespace
}  // namespace platform
