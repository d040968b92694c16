/*
 * Fills the buffer cache from the listed folders on a background task. Each call to step tries one
 * file, lists a folder only when it is reached, and moves to the next folder once that folder's
 * list is empty. It returns nullopt after the last folder. A file that is missing, already cached,
 * streamed or undecodable is skipped.
 */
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
    // With an error_code, a folder that cannot be read gives no names instead of throwing, and an
    // entry whose type cannot be read is dropped.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file(error)) names.push_back(utf8Of(entry.path().filename()));
    std::sort(names.begin(), names.end());
    // The separator is added only when missing, so "hangok/menu" and "hangok/menu/" both give
    // "hangok/menu/x.wav".
    const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
    for (std::string& name : names) name = prefix + name;
    return names;
}

}  // namespace

Preloader::Preloader(BufferCache& cache, std::vector<std::string> folders, double streamAboveSeconds)
    : cache_(cache), folders_(std::move(folders)), streamAboveSeconds_(streamAboveSeconds),
      task_(std::make_unique<BackgroundTask>([this] { return step(); })) {}

// task_ goes first, so no step touches files_ or folders_ once they are gone.
Preloader::~Preloader() { task_.reset(); }

void Preloader::wait() { task_->finish(); }

std::optional<std::int64_t> Preloader::step() {
    while (folder_ < folders_.size()) {
        if (!listed_) {
            files_ = filesOf(folders_[folder_]);
            std::reverse(files_.begin(), files_.end());  // taken from the back, in order of name
            listed_ = true;
        }
        if (!files_.empty()) {
            preload(files_.back());
            files_.pop_back();
            return 0;
        }
        ++folder_;
        listed_ = false;
    }
    return std::nullopt;
}

void Preloader::preload(const std::string& path) {
    const std::optional<os::FileStamp> stamp = os::stampOf(path);
    // The stereo entry stands for the whole file: preload stores it for every file it decodes, and
    // stores it last.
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
