#include "platform/sound/preloader.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <utility>

#include "platform/sound/audio_file.h"
#include "platform/files/utf8_path.h"

namespace platform {
namespace {

// The regular files of a folder, named as "<folder>/<name>", in order of name.
std::vector<std::string> filesOf(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file(error)) names.push_back(utf8Of(entry.path().filename()));
    std::sort(names.begin(), names.end());
    const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
    for (std::string& name : names) name = prefix + name;
    return names;
}

}  // namespace

Preloader::Preloader(BufferCache& cache, std::vector<std::string> folders, double streamAboveSeconds)
    : cache_(cache), folders_(std::move(folders)), streamAboveSeconds_(streamAboveSeconds), thread_([this] { run(); }) {}

Preloader::~Preloader() {
    stop_ = true;
    thread_.join();
}

void Preloader::wait() {
    std::unique_lock lock(mutex_);
    doneChanged_.wait(lock, [this] { return done_; });
}

void Preloader::run() {
    for (const std::string& folder : folders_)
        for (const std::string& path : filesOf(folder)) {
            if (stop_) break;
            preload(path);
        }
    std::lock_guard lock(mutex_);
    done_ = true;
    doneChanged_.notify_all();
}

void Preloader::preload(const std::string& path) {
    const std::optional<os::FileStamp> stamp = os::stampOf(path);
    if (!stamp || cache_.find(path, Layout::stereo, *stamp)) return;
    std::optional<AudioFile> audio = AudioFile::open(path, Layout::asRecorded);
    if (!audio || isStreamed(*audio, streamAboveSeconds_)) return;
    std::optional<PcmAudio> pcm = decodeWhole(*audio);
    if (!pcm) return;
    // At the listener in stereo; a mono recording also as a 3D sound.
    if (pcm->channels == 1) cache_.storeDecoded(path, Layout::mono, *stamp, *pcm);
    cache_.storeDecoded(path, Layout::stereo, *stamp, toStereo(std::move(*pcm)));
}

}  // namespace platform
