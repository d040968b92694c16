/*
 * Keeps one note sink for the whole program behind a mutex. The sink runs with the lock held, so
 * notes never overlap, and a sink must not call note or setNoteSink.
 */
#include "platform/notes.h"

#include <mutex>
#include <utility>

namespace platform {
namespace {

std::mutex& sinkMutex() {
    static std::mutex mutex;
    return mutex;
}

NoteSink& currentSink() {
    static NoteSink sink;
    return sink;
}

}  // namespace

void setNoteSink(NoteSink sink) {
    std::lock_guard lock(sinkMutex());
    currentSink() = std::move(sink);
}

void note(std::string_view text) {
    std::lock_guard lock(sinkMutex());
    if (currentSink()) currentSink()(text);
}

}  // namespace platform
