/*
 * Plays a whole game on the scripted machine and scores it. playWith mixes the game's sound on a
 * loopback renderer driven by the machine's virtual clock, hands each mixed block (with any table
 * dropouts zeroed) to the Senses player, and feeds the player the console lines and takes back its
 * keys from the machine's player and listener callbacks. Optional wrappers stacked over the
 * rendered platform take a cue away. playByTrace plays the same seed with the scripted player
 * instead. Both then read the result line with readResult and let the Referee replay the machine's
 * full log to count meetings, kills and reaction times.
 */
#include "ear/ear_game.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>

#include "ear/memory.h"
#include "game/game.h"
#include "platform/forwarding_platform.h"
#include "platform/render_platform.h"
#include "platform/trace_lines.h"
#include "platform/sound/mix_renderer.h"
#include "render/muting.h"
#include "support/scratch_folder.h"
#include "support/players.h"
#include "support/scripted_platform.h"

namespace ear {
namespace {

constexpr long long kListenStepMs = 10;  // how often a player is asked while the game waits for a key
// The lives a game starts with: livesLost is this minus the lives the result line reports, so "2
// eleted maradt" gives 1 lost.
constexpr int kLives = 3;

// The monster's sound moved to the centre ahead, whatever its side: the side
// can no longer be heard (the radar still tells when it is faced).
class CentredMonster final : public platform::ForwardingPlatform {
public:
    explicit CentredMonster(platform::Platform& inner) : ForwardingPlatform(inner) {}

    // Each engine is wrapped so that its 3D sounds come back as Centred; a null engine from the
    // inner platform stays null.
    std::unique_ptr<platform::SoundEngine> createSoundEngine(std::string_view name) override {
        auto engine = ForwardingPlatform::createSoundEngine(name);
        return engine ? std::make_unique<Engine>(std::move(engine)) : nullptr;
    }

private:
    class Centred final : public platform::Sound {
    public:
        explicit Centred(platform::Sound* inner) : inner_(inner) {}
        void setIsPaused(bool paused) override { inner_->setIsPaused(paused); }
        // Whatever position is asked for, the inner sound is put 2 units straight ahead, so the
        // two ears hear it alike.
        void setPosition(platform::vec3df) override { inner_->setPosition({0, 0, 2}); }
        bool isFinished() override { return inner_->isFinished(); }

    private:
        platform::Sound* inner_;
    };
    class Engine final : public platform::SoundEngine {
    public:
        explicit Engine(std::unique_ptr<platform::SoundEngine> inner) : inner_(std::move(inner)) {}
        platform::Sound* play2D(const std::string& file, bool looped, bool paused, bool track) override {
            return inner_->play2D(file, looped, paused, track);
        }
        platform::Sound* play3D(const std::string& file, platform::vec3df at, bool looped, bool paused,
                                bool track) override {
            platform::Sound* sound = inner_->play3D(file, at, looped, paused, track);
            if (sound == nullptr) return nullptr;
            // The engine owns every wrapper it hands out, for any 3D sound and not only the
            // monster's; the game's pointer stays valid until the engine is destroyed.
            sounds_.push_back(std::make_unique<Centred>(sound));
            return sounds_.back().get();
        }
        void stopAllSounds() override { inner_->stopAllSounds(); }

    private:
        std::unique_ptr<platform::SoundEngine> inner_;
        std::vector<std::unique_ptr<Centred>> sounds_;
    };
};

// The referee's reading of the trace.
class Referee {
public:
    // Lines are replayed in log order; the meeting, side and key-prefix state carries from line to
    // line, so the order decides what counts.
    void read(const scripted::TraceLog& log) {
        for (const auto& line : log.lines()) readLine(line.ms, line.entry);
    }
    void score(Account& account) const {
        account.met = met_;
        account.killed = killed_;
        account.reactionsMs = reactions_;
    }

private:
    enum class Side { unknown, left, ahead, right };

    // Each line takes at most one branch, tried in this order. A meeting's side is fixed by the
    // first move of the monster's handle: x=-3 is left, x=0.5 ahead, x=2 right; later moves do not
    // change it.
    void readLine(long long ms, const std::string& entry) {
        namespace lines = platform::trace_lines;
        const auto play3D = lines::Play3D::parse(entry);
        const auto moved = lines::SetPosition::parse(entry);
        const auto play2D = lines::Play2D::parse(entry);
        const auto stopped = lines::StopAllSounds::parse(entry);
        const auto key = lines::Key::parse(entry);
        // Any 3D sound on the monster engine except the radar starts a meeting and resets the side
        // to unknown.
        if (play3D && play3D->engine == "szornymotor" && play3D->file.find("radar.wav") == std::string::npos) {
            ++met_;
            onset_ = ms;
            side_ = Side::unknown;
            monster_ = play3D->handle;
            waiting_ = true;
        } else if (moved && moved->id == monster_ && side_ == Side::unknown) {
            const float x = moved->at.X;
            side_ = x < -1 ? Side::left : x > 1 ? Side::right : Side::ahead;
        } else if (play2D && play2D->engine == "effektmotor" && play2D->file == "hangok/szornyhalal.wav") {
            ++killed_;
        } else if (stopped && stopped->engine == "szornymotor") {
            waiting_ = false;
        } else if (key) {
            const int code = key->code;
            // Code 224 only marks an extended key; the next code is read as 1000 plus itself and
            // the marker clears.
            if (!prefixed_ && code == 224) {
                prefixed_ = true;
                return;
            }
            const int key = prefixed_ ? 1000 + code : code;
            prefixed_ = false;
            // For example 224 then 75 gives 1075, which is right only for a monster on the left; a
            // space is right only when it is ahead.
            const bool right = (side_ == Side::left && key == 1075) || (side_ == Side::right && key == 1077) ||
                               (side_ == Side::ahead && key == ' ');
            // Only the first right key of a meeting is timed; waiting_ also ends when the monster
            // engine's sounds are stopped.
            if (waiting_ && right) {
                reactions_.push_back(ms - onset_);
                waiting_ = false;
            }
        }
    }

    int met_ = 0;
    int killed_ = 0;
    std::vector<long long> reactions_;
    long long onset_ = 0;
    int monster_ = -1;  // the handle of the monster met last; none yet
    Side side_ = Side::unknown;
    bool waiting_ = false;
    bool prefixed_ = false;
};

void readResult(Account& account) {
    account.goodEnding = account.result.starts_with("Gratulalok!");
    // The three numbers are read from the first digit on; if any is missing the points and lives
    // lost stay 0. A line with "250 pontod lett. 2 eleted maradt. 40" gives 250 points and 1 life
    // lost.
    const std::size_t digits = account.result.find_first_of("0123456789");
    int points = 0, lives = 0, kills = 0;
    if (digits != std::string::npos &&
        std::sscanf(account.result.c_str() + digits, "%d pontod lett. %d eleted maradt. %d", &points, &lives, &kills) == 3) {
        account.points = points;
        account.livesLost = kLives - lives;
    }
}

// Zeroes the frames of `mix` (stereo, its first frame `from` frames into the
// game) that fall in one of the table's dropouts.
void silenceDropouts(std::vector<float>& mix, std::int64_t from, const Table& table) {
    // Frames are counted from the game's start, so dropouts keep their place across calls: with
    // every 300 ms and 50 ms long, the first 50 ms of each 300 ms is zeroed. The caller calls this
    // only when dropoutEveryMs is above 0, which keeps `every` from being a zero divisor.
    const std::int64_t every = std::int64_t(table.dropoutEveryMs) * kMixRate / 1000;
    const std::int64_t length = std::int64_t(table.dropoutMs) * kMixRate / 1000;
    for (std::size_t i = 0; i < mix.size() / 2; ++i)
        if ((from + std::int64_t(i)) % every < length) mix[2 * i] = mix[2 * i + 1] = 0;
}

}  // namespace

Account playWith(Senses& player, const Table& table) {
    Account account;
    platform::SoundSettings settings;
    settings.hrtf = table.hrtf;
    // If the renderer cannot open, the returned account carries only the error, and describe
    // reports it as not played.
    auto renderer = platform::MixRenderer::open("", settings, &account.error);
    if (!renderer) return account;
    account.hrtf = renderer->hrtfEnabled();
    std::vector<float> heard;
    std::int64_t framesHeard = 0;
    // The samples are copied so dropouts are zeroed in the copy; framesHeard moves on only after
    // silencing, so the next call starts at the right frame.
    renderer->setListener([&](const float* samples, std::int64_t frames) {
        heard.assign(samples, samples + 2 * frames);
        if (table.dropoutEveryMs > 0) silenceDropouts(heard, framesHeard, table);
        framesHeard += frames;
        player.hear(heard.data(), std::size_t(frames));
    });

    scripted::ScriptedPlatform machine;
    machine.useFileLengths();
    machine.setTime(table.seed);
    test_support::ScratchFolder scratch;
    {
        // The renderer's clock is the machine's virtual time, so the mix follows the game rather
        // than the wall clock.
        platform::RenderPlatform rendered(machine, *renderer, [&] { return machine.nanos(); });
        std::size_t linesRead = 0;
        // catchUp renders the sound up to now before the player is asked. linesRead keeps the
        // offset into the console, so each finished line is read once and a line without its
        // newline waits for a later call. The player's keys are pressed at the current virtual
        // time.
        auto consult = [&] {
            rendered.catchUp();
            const std::string& screen = machine.console();
            for (std::size_t end; (end = screen.find('\n', linesRead)) != std::string::npos; linesRead = end + 1) {
                const std::string line = screen.substr(linesRead, end - linesRead);
                player.read(line);
                if (line.find("pontod lett.") != std::string::npos) account.result = line;
            }
            for (const scripted::Keys& keys : player.keysPressed()) machine.pressAt(machine.now(), {keys});
        };
        machine.setPlayer(consult);
        machine.setListener([&] {
            consult();
            // Returning false ends the player's input: once it is done, or once virtual time
            // passes giveUpAfterMs.
            return !player.done() && machine.now() < table.giveUpAfterMs;
        }, kListenStepMs);

        // The tampered cues, where a test takes one away.
        platform::Platform* top = &rendered;
        std::unique_ptr<render::MutingPlatform> muting;
        std::unique_ptr<CentredMonster> centred;
        if (table.silenced) {
            muting = std::make_unique<render::MutingPlatform>(*top, scratch.path().string(), table.silenced);
            top = muting.get();
        }
        if (table.monsterCentred) {
            centred = std::make_unique<CentredMonster>(*top);
            top = centred.get();
        }
        machine.recordArgumentCount(game::kRestartMarker);
        game::Game(*top).run(game::kRestartMarker);
        consult();  // the last lines
    }
    // The rendered platform and its wrappers are gone by now; the machine still holds the clock
    // and the log.
    account.playedMs = machine.now();
    account.ended = !account.result.empty();
    readResult(account);
    Referee referee;
    referee.read(machine.fullLog());
    referee.score(account);
    return account;
}

Account playByTrace(const Table& table) {
    Account account;
    scripted::ScriptedPlatform machine;
    machine.setTime(table.seed);
    // No renderer here: the scripted player follows the machine's own record of the sounds.
    scripted::Player player(machine, scripted::PlayerPlan().games({121}));
    game::Game(machine).run(game::kRestartMarker);
    const std::string& screen = machine.console();
    // The result is the whole line holding the last "A jateknak vege!", from just after the
    // newline before it (or the console's start) up to the next newline.
    const std::size_t result = screen.rfind("A jateknak vege!");
    if (result != std::string::npos) {
        const std::size_t start = screen.rfind('\n', result);
        account.result = screen.substr(start == std::string::npos ? 0 : start + 1);
        account.result = account.result.substr(0, account.result.find('\n'));
    }
    account.playedMs = machine.now();
    account.ended = !account.result.empty();
    readResult(account);
    Referee referee;
    referee.read(machine.fullLog());
    referee.score(account);
    return account;
}

// Sorts a copy and takes the upper middle: {300, 500, 400, 900} sorts to {300, 400, 500, 900} and
// gives 500. It is -1 when there was no reaction.
long long Account::reactionMedianMs() const {
    if (reactionsMs.empty()) return -1;
    std::vector<long long> sorted = reactionsMs;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
}

// -1 when there was no reaction, as for the median.
long long Account::reactionWorstMs() const {
    return reactionsMs.empty() ? -1 : *std::max_element(reactionsMs.begin(), reactionsMs.end());
}

std::string describe(const Account& account) {
    std::ostringstream out;
    // An error overrides everything else, since nothing was played; with no reactions the two
    // times print as -1.
    if (!account.error.empty()) return "not played: " + account.error;
    out << "HRTF " << (account.hrtf ? "on" : "off") << ": " << account.killed << " killed of " << account.met
        << " met, " << account.livesLost << " lives lost, " << account.points << " points, "
        << (account.ended ? (account.goodEnding ? "the good ending" : "the bad ending") : "no ending")
        << ", reaction median " << account.reactionMedianMs() << " ms (worst " << account.reactionWorstMs()
        << " ms), " << account.playedMs / 1000 << " s played";
    return out.str();
}

}  // namespace ear
