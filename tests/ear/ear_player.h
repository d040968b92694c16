// The ear player: plays the game as a person who has learnt it would, with
// nothing but the mix in its two ears and the lines on the screen. It finds
// the monster's side from the difference between the ears (level, and with
// HRTF the delay too), turns, shoots at each ping of the radar until the
// radar falls silent, reloads when a shot makes no bang (the empty click),
// takes the special weapon when it hears the call, and breaks the crystal
// once it has heard its message, while the crystal rings. Its hands answer
// no sooner than kReactionMs after the sound that prompted them.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "ear/memory.h"
#include "ear/senses.h"

namespace ear {

constexpr double kReactionMs = 150;  // no person presses sooner after a sound

class EarPlayer final : public Senses {
public:
    // `handToEarMs`: how long after a key is pressed its sound reaches the
    // ears (nothing on the virtual machine; a browser's output and the
    // recorder's in the page). The player has learnt it, as a person learns
    // their own computer's.
    explicit EarPlayer(const Memory& memory, double handToEarMs = 0);

    void hear(const float* stereo, std::size_t frames) override;
    void read(std::string_view line) override;
    std::vector<scripted::Keys> keysPressed() override;
    bool done() const override { return stage_ == Stage::done; }

    // What it heard and did, most recent last (for a test's message).
    std::string diary() const;

private:
    enum class Stage { menu, intro, walking, fighting, crystal, ending, done };
    enum class Side { none, left, right, centre };
    // What one block of the mix held, as far as the player needs it.
    struct Block {
        Bands bands{};             // both ears together
        double hissLeftDb = -200;  // the growl's hiss, ear by ear
        double hissRightDb = -200;
        int delay = 0;             // between the ears in the hiss (positive: right first)
        double radarDb = 0;        // how far the radar's pitch stands out
        int callTones = 0;         // how many of the call's tones stand out
        int crystalTones = 0;      // how many of the crystal's ring stand out
        double levelDb = -200;     // the whole block
        bool dropout = false;      // the output fell silent within it (see analyse)
    };

    void listen(const Block& block);
    void inMenu();
    void inIntro(const Block& block);
    bool heardCrystalMessage();
    void walking();
    void fighting();
    void inCrystal();
    void beginFight(Side side);
    void shoot();
    void afterShot();
    void turnTowards(Side side);

    Block analyse(const float* stereo) const;
    bool heardRadar(double withinMs) const;
    bool pingSince(double ms) const;
    bool heardBang(std::size_t onset) const;
    Side sideOfGrowl() const;
    const Block& lastHeardBlock() const;
    bool heard(const char* recording, std::size_t onset, int blocks, double shape) const;
    // Presses `keys` kReactionMs after now (or `afterMs` later).
    void press(const scripted::Keys& keys, double afterMs = kReactionMs);
    double nowMs() const { return double(blocks_.size()) * kBlockMs; }
    void note(const std::string& what);

    const Memory& memory_;
    const double handToEarMs_;
    std::vector<double> radarChord_;
    std::vector<double> callChord_;
    std::vector<double> crystalChord_;
    std::vector<float> pending_;  // samples of a block not yet whole
    std::vector<Block> blocks_;
    std::vector<Bands> bands_;    // the same blocks' bands, for recognising recordings
    std::deque<std::pair<double, scripted::Keys>> hands_;  // (when, keys)

    Stage stage_ = Stage::menu;
    double stageSince_ = 0;
    // The quiet ears while walking: what the hiss sounds like without a monster.
    double quietHissLeftDb_ = -200, quietHissRightDb_ = -200;
    double askedAgainMs_ = 0;    // the menu's item last asked for again
    int timesAsked_ = 0;
    double nextStepMs_ = 0;
    double lastCallMs_ = -1e9;
    // The fight.
    double shotAtMs_ = -1;       // when the last shot is heard; its outcome is awaited
    bool reloading_ = false;     // the last click was answered with a reload
    int shotsAtThis_ = 0;        // shots heard at the monster of this fight
    double radarWaitSince_ = 0;
    int turnsRound_ = 0;         // growls heard in the middle without the radar, one after another
    int kills_ = 0;
    // The crystal.
    double crystalFromMs_ = 0;
    double lastRingMs_ = -1;
    double lastSpaceMs_ = -1;
    std::deque<std::string> diary_;
};

}  // namespace ear
