#include "platform/sound/audio_file.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "platform/os/files.h"
#include "platform/sound/decoder_notes.h"

namespace platform {
namespace {

constexpr std::size_t kChunkFrames = 4096;

// Samples are read as floats, whatever the file holds: libsndfile scales
// every format to full scale that way, while reading floating-point data
// (MP3 among it) straight into shorts would leave it all but silent.
// Overshoot beyond full scale is clipped, not wrapped around.
std::int16_t toInt16(float sample) {
    const float scaled = std::nearbyint(sample * 32768.0f);
    return static_cast<std::int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

void appendAsInt16(const float* in, std::size_t samples, std::vector<std::int16_t>& out) {
    for (std::size_t i = 0; i < samples; ++i) out.push_back(toInt16(in[i]));
}

// Averages each frame's channels into one sample, written `copies` times.
void mixDown(const float* in, std::size_t frames, int channels, int copies,
             std::vector<std::int16_t>& out) {
    for (std::size_t f = 0; f < frames; ++f) {
        float sum = 0;
        for (int c = 0; c < channels; ++c) sum += in[f * channels + c];
        out.insert(out.end(), copies, toInt16(sum / float(channels)));
    }
}

int channelsFor(Layout layout, int fileChannels) {
    switch (layout) {
        case Layout::mono: return 1;
        case Layout::stereo: return 2;
        case Layout::asRecorded: break;
    }
    return fileChannels <= 2 ? fileChannels : 1;
}

}  // namespace

// libsndfile reads the file through these calls (its virtual I/O) rather than
// from a descriptor of its own C runtime, which on Windows is not the game's.
struct AudioFile::Source {
    os::InputFile file;
    sf_count_t position = 0;

    static Source& of(void* data) { return *static_cast<Source*>(data); }
    static sf_count_t length(void* data) { return static_cast<sf_count_t>(of(data).file.size()); }
    static sf_count_t seek(sf_count_t offset, int whence, void* data) {
        Source& source = of(data);
        const sf_count_t from = whence == SEEK_CUR ? source.position : whence == SEEK_END ? length(data) : 0;
        if (from + offset < 0) return -1;
        return source.position = from + offset;
    }
    static sf_count_t read(void* into, sf_count_t count, void* data) {
        Source& source = of(data);
        if (count <= 0) return 0;
        const os::InputFile::Read got = source.file.readAt(
            static_cast<std::uint64_t>(source.position),
            std::span(static_cast<std::uint8_t*>(into), static_cast<std::size_t>(count)));
        source.position += static_cast<sf_count_t>(got.count);
        return static_cast<sf_count_t>(got.count);
    }
    static sf_count_t write(const void*, sf_count_t, void*) { return 0; }  // read only
    static sf_count_t tell(void* data) { return of(data).position; }
};

std::optional<AudioFile> AudioFile::open(const std::string& path, Layout layout) {
    // A FIFO or a device in place of a recording would hang the open or the
    // reads: it plays as a missing recording.
    auto source = std::make_unique<Source>(Source{os::openRegularFile(path)});
    if (!source->file) return std::nullopt;
    static SF_VIRTUAL_IO calls{Source::length, Source::seek, Source::read, Source::write, Source::tell};
    SF_INFO info{};
    // The file stays ours, closed after libsndfile is done with it.
    const CatchDecoderNotes quiet;
    SNDFILE* file = sf_open_virtual(&calls, SFM_READ, &info, source.get());
    if (file == nullptr) return std::nullopt;
    if (info.frames <= 0 || info.channels <= 0 || info.samplerate <= 0) {
        sf_close(file);
        return std::nullopt;
    }
    const int outChannels = channelsFor(layout, info.channels);
    return AudioFile(std::move(source), file, info.channels, outChannels, info.samplerate, info.frames);
}

AudioFile::AudioFile(std::unique_ptr<Source> source, SNDFILE* file, int fileChannels, int outChannels,
                     int sampleRate, long long frames)
    : source_(std::move(source)), file_(file), fileChannels_(fileChannels), outChannels_(outChannels),
      sampleRate_(sampleRate), frames_(frames) {}

AudioFile::~AudioFile() { close(); }

AudioFile::AudioFile(AudioFile&& other) noexcept
    : source_(std::move(other.source_)), file_(std::exchange(other.file_, nullptr)),
      fileChannels_(other.fileChannels_),
      outChannels_(other.outChannels_), sampleRate_(other.sampleRate_), frames_(other.frames_),
      scratch_(std::move(other.scratch_)) {}

AudioFile& AudioFile::operator=(AudioFile&& other) noexcept {
    if (this != &other) {
        close();
        source_ = std::move(other.source_);
        file_ = std::exchange(other.file_, nullptr);
        fileChannels_ = other.fileChannels_;
        outChannels_ = other.outChannels_;
        sampleRate_ = other.sampleRate_;
        frames_ = other.frames_;
        scratch_ = std::move(other.scratch_);
    }
    return *this;
}

void AudioFile::close() {
    if (file_ != nullptr) {
        const CatchDecoderNotes quiet;
        sf_close(file_);
    }
    file_ = nullptr;
    source_.reset();
}

std::size_t AudioFile::read(std::vector<std::int16_t>& out, std::size_t frames) {
    if (file_ == nullptr) return 0;
    const CatchDecoderNotes quiet;
    std::size_t total = 0;
    while (total < frames) {
        const std::size_t want = std::min(kChunkFrames, frames - total);
        scratch_.resize(want * fileChannels_);
        const sf_count_t got = sf_readf_float(file_, scratch_.data(), sf_count_t(want));
        if (got <= 0) break;
        if (outChannels_ == fileChannels_)
            appendAsInt16(scratch_.data(), std::size_t(got) * fileChannels_, out);
        else
            mixDown(scratch_.data(), std::size_t(got), fileChannels_, outChannels_, out);
        total += std::size_t(got);
    }
    return total;
}

bool AudioFile::rewind() {
    const CatchDecoderNotes quiet;
    return file_ != nullptr && sf_seek(file_, 0, SEEK_SET) == 0;
}

bool AudioFile::seek(long long frame) {
    const CatchDecoderNotes quiet;
    return file_ != nullptr && sf_seek(file_, static_cast<sf_count_t>(frame), SEEK_SET) == frame;
}

std::optional<PcmAudio> decodeWhole(AudioFile& file) {
    PcmAudio audio;
    audio.channels = file.channels();
    audio.sampleRate = file.sampleRate();
    // The header's count is a hint only (an MP3's may be an estimate, a cut
    // file's too large): reserve within the limit, then read to the end.
    const auto hinted = static_cast<unsigned long long>(std::max(file.frames(), 0LL));
    audio.samples.reserve(std::min<unsigned long long>(hinted, kMaxDecodedFrames) * audio.channels);
    while (audio.frames() <= kMaxDecodedFrames) {
        if (file.read(audio.samples, kChunkFrames) == 0) break;
    }
    if (audio.frames() == 0 || audio.frames() > kMaxDecodedFrames) return std::nullopt;
    return audio;
}

PcmAudio toStereo(PcmAudio audio) {
    if (audio.channels != 1) return audio;
    std::vector<std::int16_t> both;
    both.reserve(audio.samples.size() * 2);
    for (std::int16_t sample : audio.samples) both.insert(both.end(), 2, sample);
    audio.samples = std::move(both);
    audio.channels = 2;
    return audio;
}

std::optional<PcmAudio> decodeFile(const std::string& path, Layout layout) {
    auto file = AudioFile::open(path, layout);
    if (!file) return std::nullopt;
    return decodeWhole(*file);
}

}  // namespace platform
