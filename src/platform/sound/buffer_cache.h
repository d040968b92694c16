// Decoded recordings, kept in OpenAL buffers per file so that an effect played
// again costs no decoding. The decoded samples are kept too: a device opened
// after a lost one gets its buffers made again from them, without decoding.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "platform/os/files.h"  // FileStamp: which version of a file a buffer holds
#include "platform/sound/audio_file.h"
#include "platform/sound/openal_objects.h"

namespace platform {

// A recording longer than `streamAboveSeconds` is streamed from its file, not decoded whole.
inline bool isStreamed(const AudioFile& audio, double streamAboveSeconds) {
    return double(audio.frames()) > streamAboveSeconds * audio.sampleRate();
}

// A cached recording: its buffer on the current device and what it holds.
struct CachedSound {
    std::shared_ptr<const AlBuffer> buffer;
    std::shared_ptr<const PcmAudio> pcm;
    explicit operator bool() const { return buffer != nullptr; }
};

class BufferCache {
public:
    // The buffer of that version of the file; a buffer of a replaced device
    // is made again from the kept samples. Null when it is not cached.
    CachedSound lookup(const std::string& path, Layout layout, const os::FileStamp& stamp) const;
    std::shared_ptr<const AlBuffer> find(const std::string& path, Layout layout,
                                         const os::FileStamp& stamp) const {
        return lookup(path, layout, stamp).buffer;
    }
    // Puts decoded samples in a new buffer and keeps both; null when OpenAL refuses them.
    std::shared_ptr<const AlBuffer> storeDecoded(const std::string& path, Layout layout, const os::FileStamp& stamp,
                                                 const PcmAudio& pcm);
    std::size_t size() const;

private:
    struct Entry {
        os::FileStamp stamp;
        std::shared_ptr<const PcmAudio> pcm;
        mutable std::shared_ptr<const AlBuffer> buffer;  // remade on a new device
    };
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, Layout>, Entry, std::less<>> entries_;
};

}  // namespace platform
