// The sound layer's costs on the game's thread, and its memory, on OpenAL
// Soft's null output:  ALSOFT_DRIVERS=null build/sound_bench
//   play2D of a cached effect   target p99 < 0.2 ms
//   first play2D of 60 s MP3    target < 2 ms (it streams; nothing is decoded whole)
//   device latency              target < 30 ms
//   memory of a SoundSystem with an engine playing music and an effect
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/sound/latency_config.h"
#include "platform/sound/sound_system.h"

namespace {

using Clock = std::chrono::steady_clock;
using platform::SoundSystem;

// Writes a sine in chunks, so that a long file costs no memory to make.
bool writeSine(const std::string& path, double seconds, int channels, int format) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return false;
    const long frames = std::lround(seconds * info.samplerate);
    std::vector<float> chunk(4096 * channels);
    bool ok = true;
    for (long start = 0; start < frames && ok; start += 4096) {
        const long count = std::min(4096L, frames - start);
        for (long f = 0; f < count; ++f)
            for (int c = 0; c < channels; ++c)
                chunk[f * channels + c] =
                    0.3f * std::sin(2.0f * float(M_PI) * (440.0f + 110.0f * c) * float(start + f) / 44100.0f);
        ok = sf_writef_float(file, chunk.data(), count) == count;
    }
    sf_close(file);
    return ok;
}

struct Files {
    Files() {
        std::string pattern = (std::filesystem::temp_directory_path() / "sound-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) return;
        dir = pattern;
        effect = (dir / "effect.wav").string();
        firstEffect = (dir / "effect.mp3").string();
        music = (dir / "music.mp3").string();
        const int mp3 = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
        ready = writeSine(effect, 0.3, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16) &&
                writeSine(firstEffect, 1.0, 1, mp3) && writeSine(music, 60.0, 2, mp3);
    }
    ~Files() {
        std::error_code ignored;
        if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
    }
    std::filesystem::path dir;
    std::string effect, firstEffect, music;
    bool ready = false;
};

Files& files() {
    static Files instance;
    return instance;
}

double millisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * double(values.size() - 1));
    return values[index];
}

// A value in kB from /proc/self/status, such as "VmRSS:" or "VmHWM:".
double statusKb(const std::string& key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size()));
    return 0;
}

// VAKSOTET_BENCH_LATENCY=normal measures OpenAL Soft's own queue instead of the game's.
platform::SoundSettings settingsFromEnvironment() {
    platform::SoundSettings settings;
    const char* latency = std::getenv("VAKSOTET_BENCH_LATENCY");
    if (latency != nullptr && std::string(latency) == "normal") settings.latency = platform::LatencyMode::normal;
    return settings;
}

bool haveEngine(benchmark::State& state, const std::unique_ptr<platform::SoundEngine>& engine) {
    if (!files().ready) state.SkipWithError("could not write the test recordings");
    else if (!engine) state.SkipWithError("no sound device: run with ALSOFT_DRIVERS=null");
    else return true;
    return false;
}

void Memory_SoundSystemWithEngine(benchmark::State& state) {
    files();
    const double before = statusKb("VmRSS:");
    for (auto _ : state) {
        SoundSystem system;
        auto engine = system.createEngine();
        if (!haveEngine(state, engine)) return;
        engine->play2D(files().music, true, false, false);
        engine->play2D(files().effect, false, false, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the stream fills its queue
        state.counters["rss_MB"] = statusKb("VmRSS:") / 1024;
        state.counters["added_MB"] = (statusKb("VmRSS:") - before) / 1024;
        state.counters["peak_MB"] = statusKb("VmHWM:") / 1024;
    }
}
BENCHMARK(Memory_SoundSystemWithEngine)->Iterations(1)->Unit(benchmark::kMillisecond);

void Play2D_CachedEffect(benchmark::State& state) {
    SoundSystem system;
    auto engine = system.createEngine();
    if (!haveEngine(state, engine)) return;
    engine->play2D(files().effect, false, false, false);  // decoded and cached here
    engine->stopAllSounds();
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = Clock::now();
        engine->play2D(files().effect, false, false, false);
        ms.push_back(millisSince(start));
        if (ms.size() % 32 == 0) {  // keep within the device's sources
            state.PauseTiming();
            engine->stopAllSounds();
            state.ResumeTiming();
        }
    }
    state.counters["p50_ms"] = percentile(ms, 0.50);
    state.counters["p99_ms"] = percentile(ms, 0.99);
}
BENCHMARK(Play2D_CachedEffect)->Iterations(5000)->Unit(benchmark::kMicrosecond);

// The same while music streams, as in a game: the music thread decodes its
// next stretch while the game's thread starts effects; play2D must not wait
// for it. An effect every 10 ms for 10 s (the stream's buffers turn over
// about every 90 ms), p99 and the worst.
void Play2D_CachedEffectWhileMusicStreams(benchmark::State& state) {
    SoundSystem system;
    auto engine = system.createEngine();
    if (!haveEngine(state, engine)) return;
    auto music = system.createEngine();
    music->play2D(files().music, true, false, false);
    engine->play2D(files().effect, false, false, false);  // decoded and cached here
    engine->stopAllSounds();
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = Clock::now();
        engine->play2D(files().effect, false, false, false);
        ms.push_back(millisSince(start));
        state.PauseTiming();
        if (ms.size() % 16 == 0) engine->stopAllSounds();  // keep within the device's sources
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        state.ResumeTiming();
    }
    state.counters["p50_ms"] = percentile(ms, 0.50);
    state.counters["p99_ms"] = percentile(ms, 0.99);
    state.counters["max_ms"] = percentile(ms, 1.0);
}
BENCHMARK(Play2D_CachedEffectWhileMusicStreams)->Iterations(1000)->Unit(benchmark::kMicrosecond);

// The music streams from its file: play2D opens it and returns; the decoding
// happens on the streamer's thread.
void Play2D_First60SecondMp3(benchmark::State& state) {
    SoundSystem system;
    auto engine = system.createEngine();
    if (!haveEngine(state, engine)) return;
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = Clock::now();
        engine->play2D(files().music, true, false, false);
        ms.push_back(millisSince(start));
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        engine->stopAllSounds();
        state.ResumeTiming();
    }
    state.counters["first_ms"] = ms.front();
    state.counters["p50_ms"] = percentile(ms, 0.50);
    state.counters["max_ms"] = percentile(ms, 1.0);
}
BENCHMARK(Play2D_First60SecondMp3)->Iterations(30)->Unit(benchmark::kMicrosecond);

// A short effect's first play decodes it whole on the game's thread.
void Play2D_FirstShortMp3(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto system = std::make_unique<SoundSystem>();  // an empty cache each time
        auto engine = system->createEngine();
        if (!haveEngine(state, engine)) return;
        state.ResumeTiming();
        engine->play2D(files().firstEffect, false, false, false);
        state.PauseTiming();
        engine.reset();
        system.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(Play2D_FirstShortMp3)->Iterations(20)->Unit(benchmark::kMillisecond);

// The effects are decoded in the background as soon as the device opens, so
// the first play2D of one that has never been played finds it decoded.
void Play2D_FirstPreloadedEffect(benchmark::State& state) {
    constexpr int kEffects = 64;
    const std::filesystem::path folder = files().dir / "effects";
    std::filesystem::create_directories(folder);
    std::vector<std::string> names;
    for (int i = 0; i < kEffects; ++i) {
        names.push_back((folder / ("effect" + std::to_string(i) + ".wav")).string());
        if (!writeSine(names.back(), 0.3 + 0.01 * i, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16)) {
            state.SkipWithError("could not write the effects");
            return;
        }
    }
    platform::SoundSettings settings;
    settings.preloadFolders = {folder.string()};
    SoundSystem system(settings);
    auto engine = system.createEngine();
    if (!haveEngine(state, engine)) return;
    system.awaitPreloaded();
    std::vector<double> ms;
    std::size_t next = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        engine->play2D(names[next++ % names.size()], false, false, false);
        ms.push_back(millisSince(start));
        if (ms.size() % 16 == 0) {  // keep within the device's sources
            state.PauseTiming();
            engine->stopAllSounds();
            state.ResumeTiming();
        }
    }
    state.counters["p50_ms"] = percentile(ms, 0.50);
    state.counters["p99_ms"] = percentile(ms, 0.99);
    state.counters["max_ms"] = percentile(ms, 1.0);
}
BENCHMARK(Play2D_FirstPreloadedEffect)->Iterations(64)->Unit(benchmark::kMicrosecond);

// Sound as a game makes it: music streaming and an effect every 100 ms, for
// bench/run to count the output's underruns meanwhile (through PulseAudio).
void PlaybackForTenSeconds(benchmark::State& state) {
    SoundSystem system(settingsFromEnvironment());
    auto engine = system.createEngine();
    if (!haveEngine(state, engine)) return;
    const int effects = std::getenv("VAKSOTET_BENCH_QUICK") != nullptr ? 10 : 100;
    for (auto _ : state) {
        engine->play2D(files().music, true, false, false);
        for (int i = 0; i < effects; ++i) {
            engine->play2D(files().effect, false, false, false);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        engine->stopAllSounds();
    }
}
BENCHMARK(PlaybackForTenSeconds)->Iterations(1)->Unit(benchmark::kMillisecond);

// The device latency while the device plays music and effects, read every
// 5 ms. OpenAL Soft's own outputs (null, wave) report a fixed count of
// periods, the same from the first reading on. Through a sound server the
// reading is the server's: the stream's queue plus the sink's, a sawtooth
// between about two periods and the whole queue as OpenAL Soft writes and the
// server plays. It is not that while the server's timing is still coming in
// (up to a few seconds after the stream starts, and not always at once) nor
// while the stream has run dry: then OpenAL Soft reports a frozen value of
// about 1 ms through PulseAudio, less than one period, which is what a
// reading taken as the device opens gave. So through a server the figure
// waits until 200 ms of readings in a row hold at least a period, then takes
// the median of two seconds of readings, leaving out those below a period;
// at_open_ms keeps the reading taken at once, dry_percent the share left out.
void DeviceLatency(benchmark::State& state) {
    using namespace std::chrono_literals;
    const char* drivers = std::getenv("ALSOFT_DRIVERS");
    const bool throughServer = drivers != nullptr && std::string_view(drivers) == "pulse";
    const double periodMs = 1000.0 * platform::kLowLatencyPeriodFrames / 44100.0;
    for (auto _ : state) {
        SoundSystem system(settingsFromEnvironment());
        const auto atOpen = system.deviceLatencyMs();  // opens the device
        auto engine = system.createEngine();
        if (!atOpen || !haveEngine(state, engine)) {
            if (!atOpen) state.SkipWithError("no device latency: run with ALSOFT_DRIVERS=null");
            return;
        }
        const auto start = Clock::now();
        engine->play2D(files().music, true, false, false);
        std::optional<double> settled;  // ms after the music started
        if (throughServer) {
            double last = 0;
            for (int inARow = 0; !settled && Clock::now() - start < 10s;) {
                std::this_thread::sleep_for(5ms);
                last = system.deviceLatencyMs().value_or(0);
                inARow = last >= periodMs ? inARow + 1 : 0;
                if (inARow == 40) settled = millisSince(start);
            }
            if (!settled) {
                state.SkipWithError(("the device latency never held a period for 200 ms in 10 s of music (last "
                                     "reading " + std::to_string(last) + " ms): the server sent no timing")
                                        .c_str());
                return;
            }
        }
        std::vector<double> readings, held;
        for (auto end = Clock::now() + (throughServer ? 2s : 100ms); Clock::now() < end;) {
            if (readings.size() % 20 == 0) engine->play2D(files().effect, false, false, false);
            readings.push_back(system.deviceLatencyMs().value_or(0));
            if (readings.back() >= periodMs) held.push_back(readings.back());
            std::this_thread::sleep_for(5ms);
        }
        engine->stopAllSounds();
        const std::vector<double>& figure = held.empty() ? readings : held;
        state.counters["latency_ms"] = percentile(figure, 0.5);
        state.counters["latency_min_ms"] = percentile(figure, 0.0);
        state.counters["latency_max_ms"] = percentile(figure, 1.0);
        state.counters["at_open_ms"] = *atOpen;
        state.counters["dry_percent"] = 100.0 * double(readings.size() - held.size()) / double(readings.size());
        if (settled) state.counters["settled_after_ms"] = *settled;
    }
}
BENCHMARK(DeviceLatency)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
