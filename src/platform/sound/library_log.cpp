#include "platform/sound/library_log.h"

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/clock.h"
#include "platform/notes.h"

namespace platform {
namespace {

// How long the log must stay quiet, once the game is over, before its reader stops.
constexpr int kQuietMs = 100;

}  // namespace

bool playerWantsLibraryLog(const char* logLevel, const char* logFile) {
    return logLevel != nullptr || (logFile != nullptr && *logFile != '\0');
}

void noteLines(std::string_view text, std::string& pending, bool flush) {
    pending.append(text);
    std::size_t start = 0;
    for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1)
        if (end > start) note(std::string_view(pending).substr(start, end - start));
    pending.erase(0, start);
    if (flush && !pending.empty()) {
        note(pending);
        pending.clear();
    }
}

SoundLibraryLog::SoundLibraryLog(bool noted) {
    if (playerWantsLibraryLog(std::getenv("ALSOFT_LOGLEVEL"), std::getenv("ALSOFT_LOGFILE"))) return;
    os::noteAlsaComplaints();
    if (noted) channel_ = os::OpenAlLogChannel::open();
    if (channel_ != nullptr) {
        reader_ = std::thread([this] { readLines(); });
        return;
    }
    os::discardOpenAlLog();
}

SoundLibraryLog::~SoundLibraryLog() {
    if (!reader_.joinable()) return;
    channel_->askToStop();
    reader_.join();
}

void SoundLibraryLog::settle() {
    if (!reader_.joinable()) return;
    // A line written to the log reaches its reading side a moment later, so
    // the log counts as read once nothing waits there and nothing came for
    // a while.
    constexpr int kSettleMs = 50, kMostMs = 500, kStepMs = 5;
    const std::int64_t start = millisSinceStart();
    for (;;) {
        const std::int64_t now = millisSinceStart();
        const bool empty = channel_->nothingWaiting();
        if (empty && now - start >= kSettleMs && now - lastReadMs_ >= kSettleMs) return;
        if (now - start >= kMostMs) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(kStepMs));
    }
}

void SoundLibraryLog::readLines() {
    using Read = os::OpenAlLogChannel::Read;
    std::string pending, piece;
    for (bool stopping = false;;) {
        // Once told to stop, what is on its way is read: a line written to the
        // log may reach its reading side a moment later (a terminal's kernel
        // hands it over in the background), so the reader stops only after a
        // quiet spell.
        piece.clear();
        const Read read = channel_->read(piece, stopping ? kQuietMs : -1);
        if (read == Read::stopAsked) {
            stopping = true;
            continue;
        }
        if (read != Read::piece) break;
        noteLines(piece, pending, false);
        lastReadMs_ = millisSinceStart();
    }
    noteLines({}, pending, true);
}

}  // namespace platform
