#include "platform/terminal/terminal.h"

#include <algorithm>
#include <utility>

#include "platform/clock.h"
#include "platform/os/console_output.h"
#include "platform/platform.h"

namespace platform {
namespace {

// While it lives, the terminal echoes and edits a line (only when it was raw).
class WordModeScope {
public:
    explicit WordModeScope(os::RawMode& rawMode) : rawMode_(rawMode) { rawMode_.editLines(true); }
    ~WordModeScope() { rawMode_.editLines(false); }
    WordModeScope(const WordModeScope&) = delete;
    WordModeScope& operator=(const WordModeScope&) = delete;

private:
    os::RawMode& rawMode_;
};

bool isWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The first word of `text`, which keeps what follows it; nullopt when there is none.
std::optional<std::string> takeWord(std::string& text) {
    auto start = std::find_if_not(text.begin(), text.end(), isWhiteSpace);
    if (start == text.end()) {
        text.clear();
        return std::nullopt;
    }
    auto end = std::find_if(start, text.end(), isWhiteSpace);
    std::string word(start, end);
    text.erase(text.begin(), end);
    return word;
}

// The first line of `text` through its end: "\n", "\r" or "\r\n". Keys typed
// ahead in raw mode keep their Enter as "\r"; so does a script from another system.
std::optional<std::string> takeLine(std::string& text) {
    std::size_t end = text.find_first_of("\r\n");
    if (end == std::string::npos) return std::nullopt;
    std::size_t length = end + 1;
    if (text[end] == '\r' && length < text.size() && text[length] == '\n') ++length;
    std::string line = text.substr(0, length);
    text.erase(0, length);
    return line;
}

}  // namespace

Terminal::Terminal(os::ConsoleHandle input, os::ConsoleHandle output)
    : input_(input),
      output_(output),
      rawMode_(input),
      codesDecoded_(os::inputForm(input) == os::InputForm::keyCodes) {}

bool Terminal::kbhit() {
    pump(0);
    if (decoder_.hasCode()) return true;
    if (inputEnded()) throw InputClosed();
    return false;
}

bool Terminal::awaitKey(std::int64_t deadline) {
    for (;;) {
        pump(0);
        if (decoder_.hasCode()) return true;
        const std::int64_t now = nanosSinceStart();
        if (closed_ || now >= deadline) return false;
        std::int64_t until = deadline;
        if (decoder_.waitingForMore()) until = std::min(until, lastArrival_ + kEscWaitMs * kNanosPerMilli);
        if (until <= now) continue;  // the Esc wait is over: the next pump settles it
        // To the nanosecond: a tick's deadline lies between two milliseconds.
        os::waitForInput(input_, until - now);
    }
}

int Terminal::getch() {
    for (;;) {
        pump(-1);
        if (decoder_.hasCode()) return decoder_.takeCode();
        if (inputEnded()) throw InputClosed();
    }
}

void Terminal::dropWaitingKeys() {
    for (;;) {
        pump(0);
        if (!decoder_.hasCode()) return;
        decoder_.takeCode();
    }
}

// Decodes what has been read, and reads more (waiting at most waitMs, -1 for
// as long as it takes) only when that gives no code yet. A started sequence
// waits no longer than the Esc wait after its last byte came: then it is settled.
void Terminal::pump(int waitMs) {
    decodeUnread();
    if (decoder_.hasCode()) return;
    if (decoder_.waitingForMore()) {
        std::int64_t left = lastArrival_ + kEscWaitMs * kNanosPerMilli - nanosSinceStart();
        if (closed_ || left <= 0) {
            // Bytes already waiting came with the sequence (a burst the game
            // took its time over): they finish it, however late they are read.
            if (!closed_ && readMore(0)) return;
            decoder_.timeout();
            return;
        }
        int leftMs = static_cast<int>((left + kNanosPerMilli - 1) / kNanosPerMilli);
        waitMs = waitMs < 0 ? leftMs : std::min(waitMs, leftMs);
    }
    if (!closed_) readMore(waitMs);
}

// Reads and decodes; true when bytes came. The end of input is remembered.
bool Terminal::readMore(int waitMs) {
    const os::InputRead result = readInput(waitMs);
    if (result == os::InputRead::ended) closed_ = true;
    decodeUnread();
    return result == os::InputRead::taken;
}

// Feeds the decoder only up to its next code, so that unread bytes stay for readWord.
void Terminal::decodeUnread() {
    std::size_t used = 0;
    while (used < unread_.size() && !decoder_.hasCode()) {
        const auto byte = static_cast<unsigned char>(unread_[used++]);
        if (codesDecoded_)
            decoder_.pass(byte);
        else
            decoder_.feed(byte);
    }
    unread_.erase(0, used);
}

os::InputRead Terminal::readInput(int waitMs) {
    const os::InputWait ready = os::waitForInput(input_, waitMs < 0 ? -1 : waitMs * kNanosPerMilli);
    if (ready == os::InputWait::ended) return os::InputRead::ended;
    if (ready == os::InputWait::nothing) return os::InputRead::nothing;

    const bool nothingUnread = unread_.empty();
    const os::InputRead result = os::takeInput(input_, unread_, kBurstLimit);
    if (result == os::InputRead::taken) {
        const std::int64_t now = nanosSinceStart();
        // Bytes after a pause did not come with the CR before them: an LF among them is a key of its own.
        if (nothingUnread && now - lastArrival_ > kPairWaitMs * kNanosPerMilli && !decoder_.waitingForMore())
            decoder_.timeout();
        lastArrival_ = now;
    }
    return result;
}

std::optional<std::string> Terminal::readWord() {
    for (;;) {
        if (auto word = takeWord(lineRest_)) return word;
        std::optional<std::string> line = readLine();
        if (!line) return std::nullopt;
        lineRest_ = std::move(*line);
    }
}

// The next line, through its "\n"; at the end of input what is left, or nullopt.
std::optional<std::string> Terminal::readLine() {
    WordModeScope echo(rawMode_);
    for (;;) {
        if (std::optional<std::string> line = takeLine(unread_)) return line;
        if (!closed_) {
            if (readInput(-1) != os::InputRead::ended) continue;
            // Ctrl+D on a terminal ends this line only; a pipe or file has ended.
            if (!isRaw()) closed_ = true;
        }
        if (unread_.empty()) return std::nullopt;
        return std::exchange(unread_, std::string());
    }
}

void Terminal::write(std::string_view text) { os::writeText(output_, text); }

}  // namespace platform
