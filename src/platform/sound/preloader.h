// Decodes the short recordings of some folders into the buffer cache on a
// thread of its own, so that no first play of an effect waits for decoding
// on the game's thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/sound/buffer_cache.h"

namespace platform {

class Preloader {
public:
    // Starts at once. Files are cached under "<folder>/<name>", as the game
    // names them; those streamed (longer than `streamAboveSeconds`) and those
    // that cannot be decoded are left alone, to be played (or not) as before.
    // A mono recording is cached for both layouts; a stereo one as recorded.
    Preloader(BufferCache& cache, std::vector<std::string> folders, double streamAboveSeconds);
    // Stops after the file at hand.
    ~Preloader();
    Preloader(const Preloader&) = delete;
    Preloader& operator=(const Preloader&) = delete;

    // Waits until every file has been tried.
    void wait();

private:
    void run();
    void preload(const std::string& path);

    BufferCache& cache_;
    const std::vector<std::string> folders_;
    const double streamAboveSeconds_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable doneChanged_;
    bool done_ = false;
    std::thread thread_;  // last: it starts once everything above is ready
};

}  // namespace platform
