/*
 * Renders the game's sound offline instead of to a speaker. open takes OpenAL Soft's loopback
 * device with stereo float output at kSampleRate, makes its context current, and builds a
 * SoundStack that feeds streams on demand. renderUntil then moves a virtual clock forward in
 * chunks. For each chunk it refills the streams, pulls samples from the device, and passes them to
 * the optional WAV file and listener. The destructor releases the file, the stack, the context and
 * the device, in that order.
 */
#include "platform/sound/mix_renderer.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <sndfile.h>

#include <algorithm>
#include <cctype>

#include "platform/os/sound_file.h"
#include "platform/sound/openal_device.h"
#include "platform/sound/openal_engine.h"
#include "platform/sound/sound_stack.h"

namespace platform {
namespace {

// Short stretches, with the music streams refilled before each: a stream's
// queue (a third of a second) never runs dry.
constexpr std::int64_t kChunkFrames = 256;

template <typename Function>
Function alcFunction(ALCdevice* device, const char* name) {
    // alcGetProcAddress returns a generic pointer. The cast gives it the extension's own
    // signature, and a null result stays null for the caller to check.
    return reinterpret_cast<Function>(alcGetProcAddress(device, name));
}

SNDFILE* openWavForWriting(const std::string& path, std::string* error) {
    SF_INFO info{};
    info.samplerate = MixRenderer::kSampleRate;
    info.channels = MixRenderer::kChannels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = platform::os::openSoundFile(path, SFM_WRITE, &info);
    if (file == nullptr) {
        if (error != nullptr) {
            // On Windows libsndfile quotes the system's sentence with its line end.
            std::string why = sf_strerror(nullptr);
            while (!why.empty() && std::isspace(static_cast<unsigned char>(why.back()))) why.pop_back();
            *error = "cannot write the mix to " + path + ": " + why;
        }
        return nullptr;
    }
    // libsndfile's PEAK chunk of a float file carries the time it was written:
    // without it, two renders of one run are the same bytes in any second.
    sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    return file;
}

ALCdevice* openLoopback(std::string* error) {
    auto fail = [&](const char* why) -> ALCdevice* {
        if (error != nullptr) *error = why;
        return nullptr;
    };
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE)
        return fail("OpenAL Soft offers no loopback device to render on");
    auto loopbackOpen =
        alcFunction<LPALCLOOPBACKOPENDEVICESOFT>(nullptr, "alcLoopbackOpenDeviceSOFT");
    auto formatSupported =
        alcFunction<LPALCISRENDERFORMATSUPPORTEDSOFT>(nullptr, "alcIsRenderFormatSupportedSOFT");
    if (loopbackOpen == nullptr || formatSupported == nullptr)
        return fail("OpenAL Soft offers no loopback device to render on");
    ALCdevice* device = loopbackOpen(nullptr);
    if (device == nullptr) return fail("OpenAL Soft's loopback device cannot be opened");
    // A device that cannot render this format is closed at once, so a failure leaves nothing for
    // the caller to release.
    if (formatSupported(device, MixRenderer::kSampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) !=
        ALC_TRUE) {
        alcCloseDevice(device);
        return fail("OpenAL Soft cannot render stereo floats at 48 kHz");
    }
    return device;
}

}  // namespace

std::unique_ptr<MixRenderer> MixRenderer::open(const std::string& wavPath, SoundSettings settings,
                                               std::string* error) {
    // Making the loopback context current would replace a context already in use, so rendering
    // refuses instead.
    if (alcGetCurrentContext() != nullptr) {
        if (error != nullptr) *error = "another sound device is already open; cannot render";
        return nullptr;
    }
    ALCdevice* device = openLoopback(error);
    if (device == nullptr) return nullptr;
    auto renderSamples = alcFunction<LPALCRENDERSAMPLESSOFT>(device, "alcRenderSamplesSOFT");
    std::vector<int> attributes = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                                   ALC_FORMAT_TYPE_SOFT,     ALC_FLOAT_SOFT,
                                   ALC_FREQUENCY,            kSampleRate};
    // The output format comes first and the game's sound settings follow. The trailing 0 ends the
    // list, as ALC requires.
    appendSoundAttributes(device, settings, attributes);
    attributes.push_back(0);
    ALCcontext* context = alcCreateContext(device, attributes.data());
    // renderSamples is checked here so that one cleanup path covers it along with context creation
    // and activation.
    if (renderSamples == nullptr || context == nullptr || alcMakeContextCurrent(context) != ALC_TRUE) {
        if (context != nullptr) alcDestroyContext(context);
        alcCloseDevice(device);
        if (error != nullptr) *error = "OpenAL Soft's loopback device cannot mix";
        return nullptr;
    }
    // With an empty path no file is written, and chunks go only to the listener, if one is set.
    SNDFILE* file = wavPath.empty() ? nullptr : openWavForWriting(wavPath, error);
    if (file == nullptr && !wavPath.empty()) {
        // Setup is undone in reverse: the context stops being current before it is destroyed, and
        // then the device is closed.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    return std::unique_ptr<MixRenderer>(new MixRenderer(file, device, context,
                                                        reinterpret_cast<void*>(renderSamples),
                                                        hrtfActive(device), settings.levels));
}

MixRenderer::MixRenderer(SNDFILE* file, ALCdevice* device, ALCcontext* context,
                         void* renderSamples, bool hrtf, SoundLevels levels)
    : file_(file), device_(device), context_(context), renderSamples_(renderSamples), hrtf_(hrtf),
      levels_(levels), chunk_(std::size_t(kChunkFrames) * kChannels),
      stack_(std::make_unique<SoundStack>(Feeding::onDemand, nullptr, levels)) {}

MixRenderer::~MixRenderer() {
    if (file_ != nullptr) sf_close(file_);
    // The stack is destroyed while the context is still current, so its OpenAL objects go away in
    // their own context.
    stack_.reset();
    // The current context is cleared only if it is still this one.
    if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
}

std::unique_ptr<SoundEngine> MixRenderer::createEngine() {
    return stack_->createEngine();
}

void MixRenderer::playWave(const std::string& file, Wait) { stack_->wavePlayer().start(file); }

void MixRenderer::renderUntil(std::int64_t virtualNanos) {
    // Dividing by 1000 first keeps the product within 64 bits, and the result is truncated to
    // whole frames. At 48000 Hz, one second (1'000'000'000 ns) becomes 1'000'000 µs × 48000 /
    // 1'000'000 = 48000 frames.
    const std::int64_t target = virtualNanos / 1000 * kSampleRate / 1'000'000;
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(renderSamples_);
    // A target at or before the frames already rendered renders nothing, because the clock only
    // moves forward. A request for 600 frames renders 256, then 256, then 88.
    while (renderedFrames_ < target) {
        const std::int64_t frames = std::min(kChunkFrames, target - renderedFrames_);
        // Streams are refilled before every chunk, so a long renderUntil cannot drain a stream's
        // queue.
        stack_->streamer().serviceAll();
        render(device_, chunk_.data(), static_cast<ALCsizei>(frames));
        if (file_ != nullptr) sf_writef_float(file_, chunk_.data(), frames);
        if (listener_) listener_(chunk_.data(), frames);
        renderedFrames_ += frames;
    }
}

}  // namespace platform
