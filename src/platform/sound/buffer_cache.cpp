/*
 * Keeps one entry per path and layout, holding the file stamp, the decoded samples and their
 * OpenAL buffer, all under one mutex. storeDecoded makes the buffer before taking the lock and
 * replaces any older entry; lookup returns a buffer only when the stamp matches, and remakes a
 * missing or stale one from the kept samples.
 */
#include "platform/sound/buffer_cache.h"

namespace platform {
namespace {

std::shared_ptr<const AlBuffer> bufferOf(const PcmAudio& pcm) {
    AlBuffer buffer = AlBuffer::create();
    if (!buffer.fill(pcm.samples, pcm.channels, pcm.sampleRate)) return nullptr;
    return std::make_shared<const AlBuffer>(std::move(buffer));
}

}  // namespace

CachedSound BufferCache::lookup(const std::string& path, Layout layout, const os::FileStamp& stamp) const {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(std::pair(path, layout));
    // A different stamp means the file changed after it was stored, so this is a miss. The old
    // entry stays until storeDecoded replaces it.
    if (found == entries_.end() || !(found->second.stamp == stamp)) return {};
    const Entry& entry = found->second;
    // The buffer field is mutable, so this const lookup can remake it under the lock. If remaking
    // fails, the entry keeps a null buffer and is tried again on the next lookup.
    if (!entry.buffer || entry.buffer->stale()) entry.buffer = bufferOf(*entry.pcm);
    if (!entry.buffer) return {};
    return {entry.buffer, entry.pcm};
}

std::shared_ptr<const AlBuffer> BufferCache::storeDecoded(const std::string& path, Layout layout,
                                                          const os::FileStamp& stamp, const PcmAudio& pcm) {
    auto buffer = bufferOf(pcm);
    if (!buffer) return nullptr;
    std::lock_guard lock(mutex_);
    // A buffer still playing from an old version lives on with its voices.
    entries_[std::pair(path, layout)] = Entry{stamp, std::make_shared<const PcmAudio>(pcm), buffer};
    return buffer;
}

std::size_t BufferCache::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

}  // namespace platform
