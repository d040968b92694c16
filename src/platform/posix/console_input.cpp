/*
 * Waits for and reads input straight from a descriptor: waitForInput polls it with a timeout, and
 * takeInput reads one chunk, then drains whatever else is already waiting, up to a limit, without
 * blocking.
 */
#include "platform/os/console_input.h"

#include <cerrno>

#include <poll.h>
#include <unistd.h>

namespace platform::os {

InputForm inputForm(ConsoleHandle) { return InputForm::bytes; }  // a terminal sends bytes too

InputWait waitForInput(ConsoleHandle input, std::int64_t nanos) {
    pollfd request{static_cast<int>(input), POLLIN, 0};
    const timespec wait{static_cast<time_t>(nanos / 1'000'000'000), static_cast<long>(nanos % 1'000'000'000)};
    // A negative wait passes no timeout, so ppoll waits until input comes or a signal arrives;
    // 1,500,000,000 ns becomes 1 s and 500,000,000 ns.
    const int ready = ::ppoll(&request, 1, nanos < 0 ? nullptr : &wait, nullptr);
    // A signal or EAGAIN counts as nothing yet, so the caller waits again; any other failure ends
    // input.
    if (ready < 0) return errno == EINTR || errno == EAGAIN ? InputWait::nothing : InputWait::ended;
    if (ready == 0) return InputWait::nothing;
    if (request.revents & POLLNVAL) return InputWait::ended;  // no input at all
    return InputWait::ready;
}

namespace {

InputRead readOnce(int input, std::string& into) {
    char buffer[4096];
    const ssize_t count = ::read(input, buffer, sizeof buffer);
    if (count > 0) {
        into.append(buffer, static_cast<std::size_t>(count));
        return InputRead::taken;
    }
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) return InputRead::nothing;
    return InputRead::ended;  // end of file, a hung-up terminal, a broken input
}

}  // namespace

InputRead takeInput(ConsoleHandle input, std::string& into, std::size_t limit) {
    const int fd = static_cast<int>(input);
    const InputRead result = readOnce(fd, into);
    pollfd request{fd, POLLIN, 0};
    // The first read's result is returned; later reads only add bytes, and the limit is checked
    // before each, so the text may pass it by up to one chunk.
    while (result == InputRead::taken && into.size() < limit && ::poll(&request, 1, 0) > 0 &&
           (request.revents & POLLIN) != 0 && readOnce(fd, into) == InputRead::taken) {
    }
    return result;
}

}  // namespace platform::os
