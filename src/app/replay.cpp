#include "app/replay.h"

#include <iostream>
#include <string>
#include <variant>

#include "game/game.h"
#include "platform/journal/journal_file.h"
#include "platform/journal/journal_platform.h"
#include "platform/render_platform.h"
#include "platform/sound/mix_renderer.h"
#include "platform/system_platform.h"
#include "speech/language.h"

namespace app {
namespace {

constexpr int kEsc = 27;

// The game on the journal (or on a decorator of it), to its end or to the replay's stop.
// The game speaks the language the trace names, so it asks for the same recordings.
void replayGame(platform::JournalPlatform& journal, platform::Platform& played) {
    const speech::Language language = speech::languageFromText(journal.language()).value_or(speech::Language::hu);
    try {
        game::Game(played, language).run(journal.argumentCount());
    } catch (const platform::ReplayStopped&) {
        // The journal holds the outcome; the game has released what it held.
    }
    journal.finish();
}

int report(const std::string& path, const platform::JournalPlatform& journal, std::size_t lines) {
    using Kind = platform::ReplayOutcome::Kind;
    const platform::ReplayOutcome& outcome = journal.outcome();
    switch (outcome.kind) {
        case Kind::replayed:
            std::cout << "vaksotet: " << path << ": replayed to its end, " << lines << " lines, no difference\n";
            return kReplayed;
        case Kind::stoppedByPlayer:
            std::cout << "vaksotet: " << path << ": " << outcome.message << "\n";
            return kReplayed;
        case Kind::differs:
        case Kind::cut:
            break;
    }
    std::cerr << "vaksotet: " << path << ": " << outcome.message << "\n";
    return kReplayDiffers;
}

// The player's keys never enter the replayed game; Esc ends the replay.
bool escapePressed(platform::Platform& terminal, bool& inputOpen) {
    try {
        while (inputOpen && terminal.kbhit())
            if (terminal.getch() == kEsc) return true;
    } catch (const platform::InputClosed&) {
        inputOpen = false;
    }
    return false;
}

// On the virtual clock through the loopback renderer: the whole mix into a WAV
// file, the same samples on every run. The file keeps what was mixed up to a
// difference, if one stops the replay.
int renderReplay(const std::string& wavPath, const platform::SoundSettings& sound, const std::string& path,
                 platform::Journal trace) {
    const std::size_t lines = static_cast<std::size_t>(trace.lastLine);
    std::string error;
    std::unique_ptr<platform::MixRenderer> renderer = platform::MixRenderer::open(wavPath, sound, &error);
    if (!renderer) {
        std::cerr << "vaksotet: --render " << wavPath << ": " << error << "\n";
        return kReplayRefused;
    }
    platform::JournalPlatform::Pace pace;
    pace.clockMoved = [&](std::int64_t nanos) { renderer->renderUntil(nanos); };
    platform::JournalPlatform journal(std::move(trace), nullptr, std::move(pace));
    {
        platform::RenderPlatform rendered(journal, *renderer, [&] { return journal.virtualNanos(); });
        replayGame(journal, rendered);
        rendered.catchUp();
    }
    return report(path, journal, lines);
}

}  // namespace

int runReplay(const Options& options) {
    if (!options.replay) {
        std::cerr << "vaksotet: --fast and --render replay a trace: give it with --replay FILE\n";
        return kReplayRefused;
    }
    const std::string& path = *options.replay;
    platform::JournalRead read = platform::readJournalFile(path);
    if (auto* refusal = std::get_if<platform::JournalRefusal>(&read)) {
        std::cerr << "vaksotet: " << path << ": " << refusal->reason << "\n";
        return kReplayRefused;
    }
    platform::Journal& trace = std::get<platform::Journal>(read);
    if (!trace.started) {
        std::cerr << "vaksotet: " << path << ": the trace ends at line " << trace.lastLine
                  << ", before the game started (cut short)\n";
        return kReplayDiffers;
    }
    const std::size_t lines = static_cast<std::size_t>(trace.lastLine);

    if (options.render) return renderReplay(*options.render, options.sound, path, std::move(trace));
    if (options.fast) {
        platform::JournalPlatform journal(std::move(trace), nullptr, {});
        replayGame(journal, journal);
        return report(path, journal, lines);
    }
    // Heard at the recorded speed: the real sound device and screen take the
    // game's sounds and texts; the terminal only listens for Esc.
    platform::SoundSettings sound = options.sound;
    // As when it was played: no first play waits.
    sound.preloadFolders = speech::recordingFolders(speech::languageFromText(trace.language).value_or(speech::Language::hu));
    platform::SystemPlatform machine(sound);
    bool inputOpen = true;
    platform::JournalPlatform::Pace pace;
    pace.realTime = true;
    pace.stopRequested = [&] { return escapePressed(machine, inputOpen); };
    platform::JournalPlatform journal(std::move(trace), &machine, std::move(pace));
    replayGame(journal, journal);
    return report(path, journal, lines);
}

}  // namespace app
