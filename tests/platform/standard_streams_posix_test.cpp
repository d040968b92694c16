// The standard streams of a process started without some of them, in a
// child process. Tied to POSIX on purpose (fork, descriptors closed by number).
#include "platform/os/standard_streams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform::os {
namespace {

// What a process started without some standard descriptors finds after the call.
struct Outcome {
    ClosedStreams closed;
    bool onDevNull[3] = {false, false, false};
    bool keptOpen[3] = {false, false, false};  // still the descriptor it had
    bool pipeIgnored = false;
    int nextFree = -1;  // the number the next file opened takes
};

// Compares the device number with that of /dev/null itself, so a different character device does
// not pass; if either stat fails, the descriptor counts as not on /dev/null.
bool isDevNull(int fd) {
    struct stat devNull {}, opened {};
    return ::stat("/dev/null", &devNull) == 0 && ::fstat(fd, &opened) == 0 && S_ISCHR(opened.st_mode) &&
           opened.st_rdev == devNull.st_rdev;
}

// Forks a child that sets up the descriptors, calls prepareStandardStreams and sends its whole
// Outcome back as raw bytes over the report pipe; the parent waits up to five seconds for it.
Outcome startWithout(const std::vector<int>& closedFds) {
    int report[2];
    if (pipe(report) != 0) throw std::runtime_error("pipe failed");
    pid_t child = fork();
    if (child == 0) {
        // Resets SIGPIPE to its default, so pipeIgnored shows what prepareStandardStreams did
        // rather than what the child inherited.
        std::signal(SIGPIPE, SIG_DFL);
        for (int fd = 0; fd < 3; ++fd) {  // a pipe on each, to tell it apart from /dev/null
            int ends[2];
            if (pipe(ends) != 0) _exit(1);
            // Input gets a read end and output and error get write ends, so every descriptor that
            // is still open is a FIFO.
            dup2(ends[fd == 0 ? 0 : 1], fd);
        }
        // Closed only after the pipes are in place, so exactly the listed numbers are free when
        // the call runs.
        for (int fd : closedFds) close(fd);
        Outcome outcome;
        outcome.closed = prepareStandardStreams();
        for (int fd = 0; fd < 3; ++fd) {
            outcome.onDevNull[fd] = isDevNull(fd);
            struct stat status {};
            // A FIFO can only be the pipe set up above; /dev/null is a character device, so
            // keptOpen and onDevNull cannot both hold.
            outcome.keptOpen[fd] = ::fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode);
        }
        struct sigaction action {};
        sigaction(SIGPIPE, nullptr, &action);
        outcome.pipeIgnored = action.sa_handler == SIG_IGN;
        // open takes the lowest free number: had descriptor 1 been left closed, this would return
        // 1.
        outcome.nextFree = ::open("/dev/null", O_RDONLY);
        (void)!::write(report[1], &outcome, sizeof outcome);
        // _exit ends the forked child without running the test framework's exit handlers or
        // destructors.
        _exit(0);
    }
    close(report[1]);
    Outcome outcome;
    pollfd request{report[0], POLLIN, 0};
    // A timeout or a short read both count as no answer.
    bool answered = ::poll(&request, 1, 5000) > 0 && ::read(report[0], &outcome, sizeof outcome) == sizeof outcome;
    close(report[0]);
    waitpid(child, nullptr, 0);
    if (!answered) throw std::runtime_error("the child did not answer");
    return outcome;
}

struct Case {
    const char* name;
    std::vector<int> closed;
};

class StandardStreams : public ::testing::TestWithParam<Case> {};

TEST_P(StandardStreams, ClosedOnesAreOpenedOnDevNullAndOpenOnesKept) {
    const std::vector<int>& closed = GetParam().closed;
    Outcome outcome = startWithout(closed);
    auto wasClosed = [&](int fd) { return std::find(closed.begin(), closed.end(), fd) != closed.end(); };
    EXPECT_EQ(outcome.closed.input, wasClosed(0));
    EXPECT_EQ(outcome.closed.output, wasClosed(1));
    EXPECT_EQ(outcome.closed.error, wasClosed(2));
    for (int fd = 0; fd < 3; ++fd) {
        EXPECT_EQ(outcome.onDevNull[fd], wasClosed(fd)) << "descriptor " << fd;
        EXPECT_EQ(outcome.keptOpen[fd], !wasClosed(fd)) << "descriptor " << fd;
    }
    EXPECT_GE(outcome.nextFree, 3) << "a file opened later never takes a standard descriptor's number";
    EXPECT_TRUE(outcome.pipeIgnored) << "a reader that has gone is a failed write, not the end";
}

// The last argument turns each Case's name into the test's name.
INSTANTIATE_TEST_SUITE_P(Descriptors, StandardStreams,
                         ::testing::Values(Case{"NoneClosed", {}}, Case{"InputClosed", {0}},
                                           Case{"OutputClosed", {1}}, Case{"ErrorClosed", {2}},
                                           Case{"OutputAndErrorClosed", {1, 2}}, Case{"AllClosed", {0, 1, 2}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The child reads one byte from its reopened input; a read from /dev/null returns 0.
TEST(StandardStreams, AClosedInputReadsAsTheEndOfInput) {
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    pid_t child = fork();
    if (child == 0) {
        close(STDIN_FILENO);
        prepareStandardStreams();
        char byte;
        ssize_t count = ::read(STDIN_FILENO, &byte, 1);
        (void)!::write(report[1], &count, sizeof count);
        _exit(0);
    }
    close(report[1]);
    // Starts at -2, a value no read returns, so a child that never answers fails the check.
    ssize_t count = -2;
    pollfd request{report[0], POLLIN, 0};
    if (::poll(&request, 1, 5000) > 0) (void)!::read(report[0], &count, sizeof count);
    close(report[0]);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace platform::os
