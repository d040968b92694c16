// Decodes the short recordings of some folders into the buffer cache in the
// background (platform/background.h), so that no first play of an effect
// waits for decoding on the game's thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/background.h"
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
    // One file; nullopt once every file has been tried.
    std::optional<std::int64_t> step();
    void preload(const std::string& path);

    BufferCache& cache_;
    const std::vector<std::string> folders_;
    const double streamAboveSeconds_;
    std::size_t folder_ = 0;           // the folder at hand
    std::vector<std::string> files_;   // its files not yet tried
    bool listed_ = false;              // files_ holds the folder at hand's files
    std::unique_ptr<BackgroundTask> task_;  // last: it starts once everything above is ready
};

}  // namespace platform
