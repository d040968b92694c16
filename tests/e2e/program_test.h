// What the end-to-end tests share: how the built program is started, the
// assertions that read the trace, and the way into a game.
#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "program_run.h"

namespace e2e {

struct Audio {
    int sampleRate = 0;
    int channels = 0;
    std::vector<short> samples;
    bool operator==(const Audio&) const = default;
};

// The samples of a sound file as libsndfile decodes them; empty when it cannot.
inline Audio audioOf(const std::filesystem::path& file) {
    SF_INFO info{};
    SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
    if (sound == nullptr) return {};
    Audio audio{info.samplerate, info.channels, {}};
    audio.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
    audio.samples.resize(static_cast<std::size_t>(sf_readf_short(sound, audio.samples.data(), info.frames) *
                                                  info.channels));
    sf_close(sound);
    return audio;
}

inline ::testing::AssertionResult sameAudio(const Audio& written, const Audio& clip) {
    if (written.samples.empty()) return ::testing::AssertionFailure() << "no samples written";
    if (written == clip) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << written.samples.size() << " samples at " << written.sampleRate << " Hz, "
                                         << written.channels << " channels; the clip: " << clip.samples.size()
                                         << " samples at " << clip.sampleRate << " Hz, " << clip.channels
                                         << " channels";
}

// A file's lines, a trace's among them.
inline std::vector<std::string> linesOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The samples of a sound file as floats, interleaved; `info` says its layout.
// Empty when libsndfile cannot open it.
inline std::vector<float> floatsOf(const std::filesystem::path& file, SF_INFO& info) {
    info = {};
    SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
    if (sound == nullptr) return {};
    std::vector<float> samples(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(sound, samples.data(), info.frames);
    sf_close(sound);
    return samples;
}

// The repository's recordings, but one of them silent at the same length: a
// run on them keeps its timing, and its mix less the mix of the real ones is
// that recording alone. Empty when it cannot be made.
inline std::filesystem::path recordingsWithSilent(const std::filesystem::path& dir, const std::string& silenced) {
    const std::filesystem::path real = std::filesystem::path(VAKSOTET_SOURCE_DIR) / "hangok";
    std::filesystem::create_directories(dir / "hangok");
    for (const auto& entry : std::filesystem::directory_iterator(real))
        if (entry.path().filename() != silenced)
            std::filesystem::create_symlink(entry.path(), dir / "hangok" / entry.path().filename());
    SF_INFO info{};
    SNDFILE* in = sf_open((real / silenced).c_str(), SFM_READ, &info);
    if (in == nullptr) return {};
    SNDFILE* out = sf_open((dir / "hangok" / silenced).c_str(), SFM_WRITE, &info);
    if (out != nullptr) {
        const std::vector<short> silence(static_cast<std::size_t>(info.frames * info.channels), 0);
        sf_writef_short(out, silence.data(), info.frames);
        sf_close(out);
    }
    sf_close(in);
    return out != nullptr ? dir : std::filesystem::path();
}

class ProgramTest : public ::testing::Test {
protected:
    static Launch launch(std::vector<std::string> arguments = skipJingle()) {
        Launch launch;
        launch.program = VAKSOTET_PROGRAM;
        launch.sourceDir = VAKSOTET_SOURCE_DIR;
        launch.arguments = std::move(arguments);
        return launch;
    }

    // The next trace line that begins with `prefix`, in order after the last one found.
    static ::testing::AssertionResult shows(ProgramRun& run, std::string_view prefix, Millis timeout = kPatience) {
        if (run.await(prefix, timeout)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no trace line \"" << prefix << "\"\n" << run.report();
    }

    // From the main menu's first item: Enter starts a game, and Enter during the
    // intro cuts it; the game then waits for its first key. `spoken` is the
    // folder of the spoken recordings ("hangok/en/" in English).
    static ::testing::AssertionResult enterGame(ProgramRun& run, const std::string& spoken = "hangok/") {
        if (auto result = shows(run, "play2D zenemotor " + spoken + "menu/ujjatek.wav"); !result) return result;
        run.type(keys::enter);
        const std::string intro = "play2D intromotor " + spoken + "zene/intro.mp3";
        for (std::string_view step : {std::string_view("key 13"), std::string_view("stopAllSounds zenemotor"),
                                      std::string_view("create effektmotor"), std::string_view("create szornymotor"),
                                      std::string_view("create intromotor"), std::string_view(intro)}) {
            if (auto result = shows(run, step); !result) return result;
        }
        run.type(keys::enter);
        for (std::string_view step :
             {"key 13", "drop intromotor", "play2D zenemotor hangok/zene/jatekzene.mp3 looped=1 tracked=0"}) {
            if (auto result = shows(run, step); !result) return result;
        }
        return ::testing::AssertionSuccess();
    }

    // A key typed: the codes the game reads for it (224 and the scan code
    // for an arrow), then the trace line it leads to.
    struct Press {
        std::string_view bytes;
        std::vector<int> codes;
        std::string then;
    };
    static ::testing::AssertionResult pressed(ProgramRun& run, const std::vector<Press>& presses) {
        for (const Press& press : presses) {
            run.type(press.bytes);
            for (int code : press.codes)
                if (auto result = shows(run, "key " + std::to_string(code)); !result)
                    return result << "after " << ProgramRun::printable(press.bytes);
            if (auto result = shows(run, press.then); !result)
                return result << "after " << ProgramRun::printable(press.bytes);
        }
        return ::testing::AssertionSuccess();
    }

    // The main menu's arrows in both spellings terminals send (`ESC [` and
    // `ESC O`): down, up, and round from the first item to the last and back.
    // From the first item to the first again.
    static ::testing::AssertionResult arrowsGoRoundTheMainMenu(ProgramRun& run) {
        const std::string menu = "play2D zenemotor hangok/menu/";
        return pressed(run, {
                                {keys::downCsi, {224, 80}, menu + "hangszoroteszt.wav"},
                                {keys::downSs3, {224, 80}, menu + "sugo.wav"},
                                {keys::upSs3, {224, 72}, menu + "hangszoroteszt.wav"},
                                {keys::upCsi, {224, 72}, menu + "ujjatek.wav"},
                                {keys::upCsi, {224, 72}, menu + "kilepes.wav"},  // from the first item to the last
                                {keys::downSs3, {224, 80}, menu + "ujjatek.wav"},  // and back round
                            });
    }

    // In a game: F1 prints and says the help line, Delete asks for the life code.
    static ::testing::AssertionResult helpThenCodePrompt(ProgramRun& run) {
        if (auto result = pressed(run, {{keys::f1, {0, 59}, "out Sugo"}, {keys::del, {224, 83}, "out Enter code"}});
            !result)
            return result;
        return shows(run, "play2D effektmotor hangok/kodker.wav");
    }

    // In a game: Esc opens the pause menu, Up goes round to its exit, and Enter takes it.
    static ::testing::AssertionResult leaveThroughThePauseMenu(ProgramRun& run) {
        const std::string menu = "play2D zenemotor hangok/menu/";
        if (auto result = pressed(run, {{keys::esc, {}, menu + "visszaajatekhoz.wav"},
                                        {keys::upCsi, {}, menu + "kilepes.wav"}});
            !result)
            return result;
        run.type(keys::enter);
        return ::testing::AssertionSuccess();
    }

    // The special weapon may call as a monster dies, and its call takes the
    // keys typed meanwhile: waits a moment for a call after the `callsBefore`
    // heard so far and takes the weapon with K, so the next keys reach the game.
    static ::testing::AssertionResult takeTheWeaponIfItCalls(ProgramRun& run, std::size_t callsBefore) {
        const auto deadline = Clock::now() + Millis(300);
        while (Clock::now() < deadline) {
            if (run.trace().count("play2D szornymotor hangok/kfegyvervesz.wav") > callsBefore) {
                run.type("k");
                return shows(run, "play2D effektmotor hangok/kfegyvermegvan.wav");
            }
            std::this_thread::sleep_for(Millis(5));
        }
        return ::testing::AssertionSuccess();
    }

    // Steps forward until the first monster comes. The special weapon may call
    // first (its call takes the keys typed meanwhile): it is taken with K, and
    // the walk goes on.
    static ::testing::AssertionResult walkIntoAFight(ProgramRun& run) {
        std::size_t calls = 0;
        for (int step = 0; step < 60; ++step) {
            run.type(keys::upCsi);
            if (!run.await("play2D effektmotor hangok/lepes.wav", kPatience))
                return ::testing::AssertionFailure() << "no step\n" << run.report();
            const auto deadline = Clock::now() + Millis(300);
            while (Clock::now() < deadline) {
                if (run.trace().count("play3D szornymotor hangok/szorny.wav") > 0) return ::testing::AssertionSuccess();
                if (run.trace().count("play2D szornymotor hangok/kfegyvervesz.wav") > calls) {
                    ++calls;
                    run.type("k");
                    if (!run.await("play2D effektmotor hangok/kfegyvermegvan.wav", kPatience))
                        return ::testing::AssertionFailure() << "the special weapon was not taken\n" << run.report();
                    break;
                }
                std::this_thread::sleep_for(Millis(5));
            }
        }
        return ::testing::AssertionFailure() << "no monster came\n" << run.report();
    }
};

}  // namespace e2e
