// Key to ear: the built program plays in a pseudo-terminal on OpenAL Soft's
// `wave` output, which writes the mix to a file as it mixes, in real time.
// Keys are typed at random moments; the sound each one starts is found in the
// written mix by cross-correlation with its recording.
//
//   step loop: Up at random moments, the step's sound (a monster on the way is killed);
//   encounter: facing away from the monster, a key every 60-120 ms until the
//     encounter's ticks run out; every Space among them (once the last shot's
//     sound has ended) starts the shot's (or the empty gun's) sound.
//
// Figures:
//   key to ear: from typing the key until the sound's first sample would be
//     heard: the moment the mixer wrote the period that holds it, plus the
//     queue a sound card keeps ahead of the mixer, which is the device latency
//     OpenAL Soft reports for the same settings (its wave output mixes on a
//     timer and keeps no queue of its own). The moment a period was written
//     comes from the mix's own timeline: when its frames reached the file; a
//     period the mixer wrote late (an underrun on a sound card) counts from
//     when it was written. The mix goes to memory (/dev/shm), so that the
//     wave output never waits for a disk.
//   Where a sound is looked for comes from the game's trace: not before the
//     frames the file held when the game started it, and not where its
//     opening would reach the next sound the game started (the benchmark's
//     own next key: a shot at a monster met on the way comes 200 ms after the
//     step), at most 200 ms after the key. A sound not heard there is listed
//     with what the trace says: when its key was read and it was started, how
//     alike the mix was at best, and what sounded over it (a step that meets
//     a monster starts with the monster's growl, which can hide it).
//   key to play2D in the encounter: from typing Space until the trace shows play2D.
//   encounter length: from the monster's first sound to its end, in the trace
//     (2400 ticks at level 1: 37.5 s).
// VAKSOTET_BENCH_DEBUG=1 prints, for each key, when the game read it and
// started its sound, where the sound was found, how alike, and what sounded
// with it; VAKSOTET_BENCH_KEEP=<folder> keeps the mix and the trace there.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "../tests/e2e/program_run.h"
#include "e2e_trace_watch.h"
#include "platform/sound/latency_config.h"
#include "platform/trace_lines.h"
#include "platform/sound/openal_device.h"

namespace {

using namespace e2e;

const int kSteps = quickRun() ? 4 : 60;
const int kQuickShots = 4;  // a quick run leaves the encounter early

// The whole mix as written: float samples, channels interleaved.
struct Mix {
    int channels = 0;
    int rate = 0;
    long dataOffset = 0;  // where the samples begin in the file
    std::vector<float> samples;
    long frames() const { return channels > 0 ? long(samples.size()) / channels : 0; }
    // The channels summed at a frame.
    float at(long frame) const {
        float sum = 0;
        for (int c = 0; c < channels; ++c) sum += samples[std::size_t(frame * channels + c)];
        return sum;
    }
};

std::uint32_t le32(const std::string& b, std::size_t at) {
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 16 | std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}
std::uint16_t le16(const std::string& b, std::size_t at) {
    return std::uint16_t(std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8);
}

// The wave output's file, read to its end: the program is killed, so the
// sizes in its header were never filled in. Float (plain or extensible) or 16-bit.
std::optional<Mix> readMix(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0) return std::nullopt;
    Mix mix;
    int bits = 0, format = 0;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        const std::uint32_t size = le32(bytes, at + 4);
        if (id == "fmt " && at + 8 + 16 <= bytes.size()) {
            format = le16(bytes, at + 8);
            mix.channels = le16(bytes, at + 10);
            mix.rate = int(le32(bytes, at + 12));
            bits = le16(bytes, at + 22);
            if (format == 0xFFFE && at + 8 + 26 <= bytes.size()) format = le16(bytes, at + 8 + 24);
        } else if (id == "data") {
            mix.dataOffset = long(at + 8);
            break;
        }
        at += 8 + size + (size & 1);
    }
    if (mix.dataOffset == 0 || mix.channels <= 0 || mix.rate <= 0) return std::nullopt;
    const char* data = bytes.data() + mix.dataOffset;
    const std::size_t left = bytes.size() - std::size_t(mix.dataOffset);
    if (format == 3 && bits == 32) {
        mix.samples.resize(left / 4);
        std::memcpy(mix.samples.data(), data, mix.samples.size() * 4);
    } else if (format == 1 && bits == 16) {
        mix.samples.resize(left / 2);
        for (std::size_t i = 0; i < mix.samples.size(); ++i) {
            std::int16_t s;
            std::memcpy(&s, data + 2 * i, 2);
            mix.samples[i] = float(s) / 32768.0f;
        }
    } else {
        return std::nullopt;
    }
    mix.samples.resize(mix.samples.size() - mix.samples.size() % std::size_t(mix.channels));
    return mix;
}

// A recording as mono floats, resampled (linearly) to `rate`.
std::vector<float> clipAt(const std::string& path, int rate) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return {};
    std::vector<float> frames(std::size_t(info.frames * info.channels));
    sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    std::vector<float> mono(std::size_t(info.frames));
    for (std::size_t f = 0; f < mono.size(); ++f)
        for (int c = 0; c < info.channels; ++c) mono[f] += frames[f * std::size_t(info.channels) + std::size_t(c)];
    if (info.samplerate == rate || mono.size() < 2) return mono;
    const double step = double(info.samplerate) / rate;
    std::vector<float> out;
    for (double t = 0; t + 1 < double(mono.size()); t += step) {
        const auto i = std::size_t(t);
        out.push_back(float(mono[i] + (mono[i + 1] - mono[i]) * (t - double(i))));
    }
    return out;
}

// Below this likeness (normalised correlation) the sound is not there.
constexpr double kLeastLikeness = 0.6;

// The best match of the clip's opening (its first 25 ms) in the mix at a
// frame in [from, to): its normalised cross-correlation and the frame.
struct Likeness {
    double score = 0;
    long at = -1;
};

Likeness bestLikeness(const Mix& mix, const std::vector<float>& clip, long from, long to) {
    const long window = std::min<long>(long(clip.size()), mix.rate / 40);
    Likeness best;
    if (window < 64) return best;
    from = std::max(0L, from);
    to = std::min(to, mix.frames() - window);
    double clipEnergy = 0;
    for (long k = 0; k < window; ++k) clipEnergy += double(clip[std::size_t(k)]) * clip[std::size_t(k)];
    std::vector<float> summed(std::size_t(std::max(0L, to + window - from)));
    for (std::size_t i = 0; i < summed.size(); ++i) summed[i] = mix.at(from + long(i));
    for (long n = from; n < to; ++n) {
        double dot = 0, energy = 0;
        const float* m = summed.data() + (n - from);
        for (long k = 0; k < window; ++k) {
            dot += double(m[k]) * clip[std::size_t(k)];
            energy += double(m[k]) * m[k];
        }
        if (energy <= 0) continue;
        const double score = dot / std::sqrt(energy * clipEnergy);
        if (score > best.score) best = {score, n};
    }
    return best;
}

// When the wave output's frames reached its file: every growth of the file,
// seen at once through inotify. The mixer writes a period when the clock
// reaches its end, so a frame can be in the file no earlier than the
// timeline's start plus its own time: the start is the least of
// (seen - frames / rate) over all growths.
class MixTimeline {
public:
    explicit MixTimeline(std::filesystem::path file) : file_(std::move(file)) {
        fd_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        thread_ = std::thread([this] { watch(); });
    }
    ~MixTimeline() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    struct Growth {
        Clock::time_point seen;
        long long bytes;
    };
    std::vector<Growth> growths() {
        std::lock_guard lock(mutex_);
        return growths_;
    }

private:
    void watch() {
        bool watching = false;
        while (!stop_) {
            if (!watching) {
                watching = ::inotify_add_watch(fd_, file_.c_str(), IN_MODIFY) >= 0;
                if (!watching) {
                    std::this_thread::sleep_for(Millis(1));
                    continue;
                }
            }
            pollfd request{fd_, POLLIN, 0};
            if (::poll(&request, 1, 20) <= 0) continue;
            const auto seen = Clock::now();
            char events[4096];
            while (::read(fd_, events, sizeof events) > 0) {
            }
            struct stat info {};
            if (::stat(file_.c_str(), &info) != 0) continue;
            std::lock_guard lock(mutex_);
            growths_.push_back({seen, info.st_size});
        }
    }

    std::filesystem::path file_;
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<Growth> growths_;
    std::thread thread_;
};

bool enterGame(ProgramRun& run) {
    run.type(keys::enter);
    if (!run.await("play2D intromotor hangok/zene/intro.mp3")) return false;
    run.type(keys::enter);
    return run.await("play2D zenemotor hangok/zene/jatekzene.mp3").has_value();
}

// The file of a play2D line: "play2D <engine> <file> looped=...".
std::string playedFile(const std::string& text) {
    const auto first = text.find(' ');
    const auto second = text.find(' ', first + 1);
    const auto third = text.find(' ', second + 1);
    return text.substr(second + 1, third - second - 1);
}

// When the file first held `frame`: the first growth that covers it.
std::optional<Clock::time_point> writtenAt(const std::vector<MixTimeline::Growth>& growths, const Mix& mix,
                                           long frame) {
    const long long bytes = mix.dataOffset + (frame + 1) * 4LL * mix.channels;
    for (const auto& growth : growths)
        if (growth.bytes >= bytes) return growth.seen;
    return std::nullopt;
}

struct Press {
    Clock::time_point typed;
    std::string file;         // the recording the key started, from the trace
    long long readMs = -1;    // the trace's time of the key's last byte read
    long long playedMs = -1;  // the trace's time of its play2D
    long long quietMs = -1;   // the trace's time of the line before the key's bytes
};

// The press of the play2D line the trace's cursor has just passed: when its
// key's last byte was read, and when the sound was started.
Press pressFromTrace(TraceReader& trace, Clock::time_point typed, const TraceLine& played) {
    Press press{typed, playedFile(played.text), -1, played.ms};
    const auto& lines = trace.lines();
    std::size_t i = trace.cursor();
    while (i-- > 0 && !lines[i].text.starts_with("key ")) {
    }
    if (i < lines.size()) press.readMs = lines[i].ms;
    while (i-- > 0 && lines[i].text.starts_with("key ")) {
    }
    if (i < lines.size()) press.quietMs = lines[i].ms;
    return press;
}

class EarSession {
public:
    explicit EarSession(ProgramRun& run) : run_(run), watch_(run.traceFile()) {}

    // Up at random moments until `count` steps were heard and a monster
    // comes; monsters before are killed, a special weapon's call is answered.
    bool walk(int count, std::vector<Press>& steps, std::mt19937& random) {
        // The step's sound (0.32 s) has ended by the next step (a quick run only hurries).
        std::uniform_int_distribution<int> pause(quickRun() ? 20 : 150, quickRun() ? 60 : 400);
        for (int guard = 0; guard < count + 200; ++guard) {
            std::this_thread::sleep_for(Millis(pause(random)));
            const auto typed = Clock::now();
            run_.type(keys::upCsi);
            auto played = watch_.await(run_.trace(), "play2D effektmotor hangok/lepes.wav", kPatience);
            if (!played) return false;
            steps.push_back(pressFromTrace(run_.trace(), typed, *played));
            std::this_thread::sleep_for(Millis(quickRun() ? 100 : 200));  // an encounter or a call starts right after the step
            if (run_.trace().count("play3D szornymotor hangok/szorny.wav") > encounters_) {
                ++encounters_;
                if (int(steps.size()) >= count) return true;  // the encounter that follows is measured
                if (!kill()) return false;
            }
            if (run_.trace().count("play2D szornymotor hangok/kfegyvervesz.wav") > calls_) {
                ++calls_;
                run_.type("k");
                if (!run_.await("play2D effektmotor hangok/kfegyvermegvan.wav")) return false;
            }
        }
        return false;
    }

    // In an encounter: turns to facing 3, which no side has, then Space every
    // 60-120 ms until the ticks run out (or `most` shots); nullopt on failure,
    // else the encounter's length in seconds (0 when left early).
    std::optional<double> shootAway(std::vector<Press>& shots, std::vector<double>& toPlay2D, int most,
                                    std::mt19937& random) {
        auto start = lastLine("play3D szornymotor hangok/szorny.wav");
        if (!start) return std::nullopt;
        const std::size_t stopsBefore = run_.trace().count("stopAllSounds szornymotor");
        for (int turn = 0; turn < 2; ++turn) {  // facing 1 -> 2 -> 3
            run_.type("\x1b[C");
            std::this_thread::sleep_for(Millis(60));
        }
        // A key every 60-120 ms; most are a key the encounter ignores, and a
        // Space comes once the last shot's sound (0.55 s) has ended, so each
        // shot is heard on its own in the mix.
        std::uniform_int_distribution<int> pause(60, 120);
        auto lastShot = Clock::now();
        bool reload = false;
        while (int(shots.size()) < most) {
            std::this_thread::sleep_for(Millis(pause(random)));
            if (run_.trace().count("stopAllSounds szornymotor") > stopsBefore) break;
            const auto typed = Clock::now();
            if (typed - lastShot < Millis(650)) {
                run_.type(reload ? "\r" : "x");  // an empty gun only clicks, hard to hear under the monster
                reload = false;
                continue;
            }
            lastShot = typed;
            run_.type(" ");
            auto played = watch_.await(run_.trace(), "play2D effektmotor hangok/", Millis(500));
            while (played && playedFile(played->text).starts_with("hangok/toltes"))  // the reload before
                played = watch_.await(run_.trace(), "play2D effektmotor hangok/", Millis(500));
            if (!played) break;  // the encounter ended meanwhile
            const std::string file = playedFile(played->text);
            if (file.find("loves") == std::string::npos) break;  // a death's sound: it is over
            toPlay2D.push_back(std::chrono::duration<double, std::milli>(Clock::now() - typed).count());
            shots.push_back(pressFromTrace(run_.trace(), typed, *played));
            reload = file == "hangok/uresloves.wav";
        }
        if (int(shots.size()) >= most) return 0.0;
        const auto deadline = Clock::now() + Millis(60000);
        while (run_.trace().count("stopAllSounds szornymotor") == stopsBefore) {
            if (Clock::now() > deadline || !run_.running()) return std::nullopt;
            std::this_thread::sleep_for(Millis(20));
        }
        auto end = lastLine("stopAllSounds szornymotor");
        return double(end->ms - start->ms) / 1000.0;
    }

private:
    std::optional<TraceLine> lastLine(std::string_view prefix) {
        run_.trace().refresh();
        const auto& lines = run_.trace().lines();
        for (auto line = lines.rbegin(); line != lines.rend(); ++line)
            if (line->text.starts_with(prefix)) return *line;
        return std::nullopt;
    }

    // Turns until the radar sounds (facing the monster), then shoots until it
    // dies, reloading when the magazine is empty.
    bool kill() {
        const std::size_t stops = run_.trace().count("stopAllSounds szornymotor");
        for (int tries = 0; tries < 200; ++tries) {
            if (run_.trace().count("stopAllSounds szornymotor") > stops) return true;
            if (facing()) {
                run_.type(" ");
                if (run_.trace().count("play2D effektmotor hangok/uresloves.wav") > empties_) {
                    ++empties_;
                    run_.type(keys::enter);
                }
            } else {
                run_.type("\x1b[C");
            }
            std::this_thread::sleep_for(Millis(80));
        }
        return false;
    }

    // The radar (the encounter's second tracked sound) was last unpaused.
    bool facing() {
        run_.trace().refresh();
        const auto& lines = run_.trace().lines();
        namespace trace_lines = platform::trace_lines;
        const auto radarPlay = [](const std::string& text) {
            auto play = trace_lines::Play3D::parse(text);
            if (play && (play->engine != "szornymotor" || play->file != "hangok/radar.wav")) play.reset();
            return play;
        };
        int radar = 0;
        for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
            if (const auto play = radarPlay(line->text)) {
                radar = play->handle;
                break;
            }
        }
        if (radar == 0) return false;
        for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
            if (const auto play = radarPlay(line->text)) return !play->paused;
            if (const auto paused = trace_lines::SetIsPaused::parse(line->text); paused && paused->id == radar)
                return !paused->paused;
        }
        return false;
    }

    ProgramRun& run_;
    TraceWatch watch_;
    std::size_t encounters_ = 0;
    std::size_t calls_ = 0;
    std::size_t empties_ = 0;
};

// The device latency OpenAL Soft reports for the game's low-latency settings,
// on its null output (the wave output reports the same: it counts the periods alike).
// Another build measured through VAKSOTET_BENCH_PROGRAM may mix with other
// periods: VAKSOTET_BENCH_PERIOD_FRAMES and VAKSOTET_BENCH_LATENCY_MS say which.
std::optional<double> envNumber(const char* name) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return std::nullopt;
    return std::atof(text);
}

std::optional<double> reportedLatencyMs() {
    if (auto given = envNumber("VAKSOTET_BENCH_LATENCY_MS")) return given;
    setenv("ALSOFT_DRIVERS", "null", 1);
    auto device = platform::OpenAlDevice::open();
    return device ? device->latencyMs() : std::nullopt;
}

struct EarFigures {
    std::vector<double> ms;
    int missed = 0;  // not found in the mix
    int masked = 0;  // of those, under other sounds that sounded at its start
    std::string why; // a line for each not found: what was heard instead
    int readLate = 0;  // keys the game read more than 10 ms after they were typed
    std::string late;  // a line for each
};

double secondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// When the program started, on the benchmark's clock: the trace counts
// milliseconds from it, and no key is read before it was typed. The bound is
// the earliest possible, so a time taken from the trace is never late.
Clock::time_point programStart(const std::vector<Press>& presses) {
    std::optional<Clock::time_point> start;
    for (const Press& press : presses) {
        if (press.readMs < 0) continue;
        const auto bound = press.typed - Millis(press.readMs + 1);
        if (!start || bound > *start) start = bound;
    }
    return start.value_or(Clock::time_point{});
}

// The frames the file held at `time`: the last growth seen by then (the
// file may have grown a moment before it was seen, never after).
long framesAt(const std::vector<MixTimeline::Growth>& growths, const Mix& mix, Clock::time_point time) {
    long frames = 0;
    for (const auto& growth : growths) {
        if (growth.seen > time) break;
        frames = std::max(frames, long((growth.bytes - mix.dataOffset) / (4LL * mix.channels)));
    }
    return frames;
}

// A sound the game started, from the trace.
struct Started {
    long long ms = 0;
    std::string engine, file;
    bool looped = false;
};

// Every play2D and play3D, every stopAllSounds (which ends an engine's
// loops) and when each key byte was read.
struct SoundLog {
    std::vector<Started> started;
    std::vector<std::pair<long long, std::string>> stops;
    std::vector<long long> keys;

    explicit SoundLog(const std::vector<TraceLine>& lines) {
        namespace trace_lines = platform::trace_lines;
        for (const TraceLine& line : lines) {
            if (auto play = trace_lines::Play2D::parse(line.text))
                started.push_back({line.ms, play->engine, play->file, play->looped});
            else if (auto play3 = trace_lines::Play3D::parse(line.text))
                started.push_back({line.ms, play3->engine, play3->file, play3->looped});
            else if (auto stop = trace_lines::StopAllSounds::parse(line.text))
                stops.emplace_back(line.ms, stop->engine);
            else if (trace_lines::Key::parse(line.text))
                keys.push_back(line.ms);
        }
    }

    // The first sound a later key started: a key read after `readMs`. The
    // sounds a key starts together (a step that meets a monster: the step,
    // the growl, the radar) may be a millisecond apart.
    std::optional<Started> nextKeysSound(long long readMs) const {
        const auto key = std::upper_bound(keys.begin(), keys.end(), readMs);
        if (key == keys.end()) return std::nullopt;
        for (const Started& sound : started)
            if (sound.ms >= *key) return sound;
        return std::nullopt;
    }

    // The sounds sounding at `ms`, started with it (up to `until`) or
    // before, but the music and `own` (the press's own sound), the latest
    // first and at most four: "hangok/szorny.wav (with it)".
    std::string soundingAt(long long ms, long long until, const std::string& own) const {
        std::vector<std::string> names;
        bool ownSkipped = false;
        for (const Started& sound : started) {
            if (sound.ms > until) break;
            if (sound.ms == ms && sound.file == own && !ownSkipped) {
                ownSkipped = true;
                continue;
            }
            if (sound.file.starts_with("hangok/zene/") || !stillSounding(sound, ms)) continue;
            names.push_back(sound.file + (sound.ms >= ms ? " (with it)"
                                                         : " (from " + std::to_string(ms - sound.ms) + " ms before)"));
        }
        std::string list;
        for (auto name = names.rbegin(); name != names.rend() && name - names.rbegin() < 4; ++name)
            list += (list.empty() ? "" : ", ") + *name;
        return list;
    }

private:
    bool stillSounding(const Started& sound, long long ms) const {
        for (const auto& [stopMs, engine] : stops)
            if (engine == sound.engine && stopMs >= sound.ms && stopMs <= ms) return false;
        return sound.looped || double(sound.ms) + 1000.0 * secondsOf(sound.file) > double(ms);
    }

    static double secondsOf(const std::string& file) {
        static std::map<std::string, double> known;
        if (auto found = known.find(file); found != known.end()) return found->second;
        SF_INFO info{};
        SNDFILE* sound = sf_open((std::string(VAKSOTET_SOURCE_DIR) + "/" + file).c_str(), SFM_READ, &info);
        double seconds = 0;
        if (sound != nullptr) {
            seconds = info.samplerate > 0 ? double(info.frames) / info.samplerate : 0;
            sf_close(sound);
        }
        return known[file] = seconds;
    }
};

// Key to ear for each press. The onset is looked for where the sound can be:
// not before the frames the file held when the game started it (a sound
// joins the next period mixed), and not so late that the clip's opening
// would reach the next sound the game started, at most 200 ms after the key.
// A sound is heard when the period holding its onset is played: its time on
// the mix's timeline plus the device's queue, or, when the mixer fell behind
// and wrote that period later (an underrun on a sound card), when it was written.
EarFigures keyToEar(const Mix& mix, const std::vector<Press>& presses, Clock::time_point start,
                    Clock::time_point program, const std::vector<MixTimeline::Growth>& growths,
                    const SoundLog& sounds, double latencyMs, const char* what) {
    EarFigures figures;
    const bool debug = std::getenv("VAKSOTET_BENCH_DEBUG") != nullptr;
    const long period = envNumber("VAKSOTET_BENCH_PERIOD_FRAMES").value_or(platform::kLowLatencyPeriodFrames);
    const long opening = mix.rate / 40;  // the clip's part that is compared
    const auto onTrace = [&](long long ms) { return program + Millis(ms); };
    const auto msAfter = [&](Clock::time_point from, double seconds) {
        return (seconds - secondsBetween(start, from)) * 1000.0;
    };
    for (std::size_t i = 0; i < presses.size(); ++i) {
        const Press& press = presses[i];
        const std::vector<float> clip = clipAt(std::string(VAKSOTET_SOURCE_DIR) + "/" + press.file, mix.rate);
        const double typedAt = secondsBetween(start, press.typed);
        const long searchFrom = framesAt(growths, mix, onTrace(press.playedMs));
        long searchEnd = long(typedAt * mix.rate) + mix.rate / 5;
        const std::optional<Started> next = sounds.nextKeysSound(press.readMs);
        if (next) searchEnd = std::min(searchEnd, framesAt(growths, mix, onTrace(next->ms)) - opening);
        const Likeness best = bestLikeness(mix, clip, searchFrom, searchEnd);
        const bool found = best.score >= kLeastLikeness && best.at < searchEnd - 1;
        const double readMs = secondsBetween(press.typed, onTrace(press.readMs)) * 1000.0;
        const double playedMs = secondsBetween(press.typed, onTrace(press.playedMs)) * 1000.0;
        const auto written = writtenAt(growths, mix, best.at);
        const double mixedMs = msAfter(press.typed, double(best.at + period) / mix.rate) + latencyMs;
        const double writtenMs = written ? secondsBetween(press.typed, *written) * 1000.0 : mixedMs;
        const std::string under =
            sounds.soundingAt(press.playedMs, next ? std::min(next->ms - 1, press.playedMs + 5) : press.playedMs + 5,
                              press.file);
        if (debug)
            std::fprintf(stderr,
                         "%s %2zu %-26s typed %8.3f s  read %+5.1f  play2D %+5.1f  best %.3f at %+6.1f ms, "
                         "written %+6.1f (window %+.1f..%+.1f)%s%s%s\n",
                         what, i, press.file.c_str(), typedAt, readMs, playedMs, best.score,
                         msAfter(press.typed, double(best.at) / mix.rate), writtenMs,
                         msAfter(press.typed, double(searchFrom) / mix.rate),
                         msAfter(press.typed, double(searchEnd) / mix.rate), found ? "" : "  NOT FOUND",
                         under.empty() ? "" : "  under ", under.c_str());
        if (readMs > 10) {
            ++figures.readLate;
            // Quiet since before the key was typed: the game was waiting for it, doing nothing else.
            const double quietMs = secondsBetween(press.typed, onTrace(press.quietMs)) * 1000.0;
            char line[320];
            std::snprintf(line, sizeof line,
                          "%s %zu: key typed at %.3f s, read %+.1f ms (its sound started %+.1f ms); the game's "
                          "trace line before it: %+.1f ms%s\n",
                          what, i, typedAt, readMs, playedMs, quietMs,
                          quietMs < 0 ? " (it was waiting for the key)" : "");
            figures.late += line;
        }
        if (!found) {
            ++figures.missed;
            if (!under.empty()) ++figures.masked;
            char line[512];
            std::snprintf(line, sizeof line,
                          "%s %zu: key typed at %.3f s, read %+.1f ms, %s started %+.1f ms; not heard up to "
                          "%+.0f ms (best likeness %.2f at %+.1f ms)%s%s%s\n",
                          what, i, typedAt, readMs, press.file.c_str(), playedMs,
                          msAfter(press.typed, double(searchEnd) / mix.rate), best.score,
                          msAfter(press.typed, double(best.at) / mix.rate),
                          under.empty() ? "" : "; under ", under.c_str(),
                          next && next->ms <= press.playedMs + 200 ? ("; the next key's sound " + next->file + " at " +
                                                                      std::to_string(next->ms - press.playedMs) +
                                                                      " ms").c_str()
                                                                   : "");
            figures.why += line;
            continue;
        }
        figures.ms.push_back(std::max(mixedMs, writtenMs));
    }
    return figures;
}

void BM_KeyToEar(benchmark::State& state) {
    for (auto _ : state) {
        const auto latency = reportedLatencyMs();
        if (!latency) {
            state.SkipWithError("no device latency from the null output");
            return;
        }
        // The mix goes to memory where there is a memory-backed folder: the
        // wave output then never waits for a disk, as a sound card never does.
        const std::filesystem::path memory = "/dev/shm";
        const std::filesystem::path base =
            std::filesystem::is_directory(memory) ? memory : std::filesystem::temp_directory_path();
        std::string pattern = (base / "vaksotet-ear-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            state.SkipWithError("no scratch folder");
            return;
        }
        const std::filesystem::path scratch = pattern;
        const std::filesystem::path mixFile = scratch / "mix.wav";
        std::ofstream(scratch / "alsoft.conf") << "[wave]\nfile = " << mixFile.string() << "\n";

        Launch launch{programUnderTest(), VAKSOTET_SOURCE_DIR, skipJingle()};
        launch.nullSoundOutput = false;
        launch.environment = {"ALSOFT_DRIVERS=wave", "ALSOFT_CONF=" + (scratch / "alsoft.conf").string()};
        std::vector<Press> steps, shots;
        std::vector<double> toPlay2D;
        std::optional<double> encounterSeconds;
        std::vector<MixTimeline::Growth> growths;
        std::vector<TraceLine> lines;
        {
            MixTimeline timeline(mixFile);
            ProgramRun run(launch);
            std::mt19937 random(11);
            EarSession session(run);
            const bool ok = run.await("play2D zenemotor hangok/menu/ujjatek.wav") && enterGame(run) &&
                            session.walk(kSteps, steps, random);
            if (ok) encounterSeconds = session.shootAway(shots, toPlay2D, quickRun() ? kQuickShots : 100000, random);
            std::this_thread::sleep_for(Millis(300));  // the last sounds reach the file
            growths = timeline.growths();
            run.trace().refresh();
            lines = run.trace().lines();
            if (const char* keep = std::getenv("VAKSOTET_BENCH_KEEP")) {
                std::filesystem::create_directories(keep);
                std::filesystem::copy_file(run.traceFile(), std::filesystem::path(keep) / "trace.log",
                                           std::filesystem::copy_options::overwrite_existing);
            }
            if (!ok || !encounterSeconds) {
                state.SkipWithError(("the game did not go as planned:\n" + run.report()).c_str());
                std::filesystem::remove_all(scratch);
                return;
            }
        }
        auto mix = readMix(mixFile);
        if (const char* keep = std::getenv("VAKSOTET_BENCH_KEEP"))
            std::filesystem::copy_file(mixFile, std::filesystem::path(keep) / "mix.wav",
                                       std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove_all(scratch);
        if (!mix || growths.empty()) {
            state.SkipWithError("no mix was written");
            return;
        }
        // The timeline's start: the least (seen - written frames' time) over the growths.
        Clock::time_point start = growths.front().seen;
        for (const auto& growth : growths) {
            const long long frames = (growth.bytes - mix->dataOffset) / (4LL * mix->channels);
            if (frames <= 0) continue;
            const auto candidate = growth.seen - std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(double(frames) / mix->rate));
            start = std::min(start, candidate);
        }
        std::vector<Press> all = steps;
        all.insert(all.end(), shots.begin(), shots.end());
        const Clock::time_point program = programStart(all);
        const SoundLog sounds(lines);
        const EarFigures stepEar = keyToEar(*mix, steps, start, program, growths, sounds, *latency, "step");
        const EarFigures shotEar = keyToEar(*mix, shots, start, program, growths, sounds, *latency, "shot");
        // bench/run shows these lines under its table.
        if (!stepEar.why.empty() || !shotEar.why.empty())
            std::printf("Not heard in the mix:\n%s%s", stepEar.why.c_str(), shotEar.why.c_str());
        if (!stepEar.late.empty() || !shotEar.late.empty())
            std::printf("Read late by the game:\n%s%s", stepEar.late.c_str(), shotEar.late.c_str());
        state.counters["device_latency_ms"] = *latency;
        state.counters["step_presses"] = double(steps.size());
        state.counters["step_missed"] = stepEar.missed;
        state.counters["step_masked"] = stepEar.masked;
        state.counters["step_read_late"] = stepEar.readLate;
        state.counters["step_ear_p50_ms"] = percentile(stepEar.ms, 0.50);
        state.counters["step_ear_p99_ms"] = percentile(stepEar.ms, 0.99);
        state.counters["shot_presses"] = double(shots.size());
        state.counters["shot_missed"] = shotEar.missed;
        state.counters["shot_masked"] = shotEar.masked;
        state.counters["shot_read_late"] = shotEar.readLate;
        state.counters["shot_ear_p50_ms"] = percentile(shotEar.ms, 0.50);
        state.counters["shot_ear_p99_ms"] = percentile(shotEar.ms, 0.99);
        state.counters["shot_play2d_p50_ms"] = percentile(toPlay2D, 0.50);
        state.counters["shot_play2d_p90_ms"] = percentile(toPlay2D, 0.90);
        if (*encounterSeconds > 0) state.counters["encounter_with_keys_s"] = *encounterSeconds;
    }
}
BENCHMARK(BM_KeyToEar)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
