// A whole game played by a Senses player on the scripted machine, its sound
// mixed on OpenAL Soft's loopback device on the game's virtual clock, and the
// referee's account of it read from the trace (which the player never sees).
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "ear/senses.h"
#include "platform/sound/sound_settings.h"

namespace ear {

struct Table {
    platform::HrtfMode hrtf = platform::HrtfMode::off;
    std::time_t seed = 1'700'000'000;  // the machine's clock at the start: the game's chance comes from it
    // Recordings the game plays as silence of the same length (a cue taken away).
    std::function<bool(const std::string& file)> silenced;
    bool monsterCentred = false;       // every place of the monster's sound moved to the centre ahead
    // The mix falls silent for `dropoutMs` at the start of every `dropoutEveryMs`, as a browser's
    // output does when the computer is too busy to feed it (0: never).
    int dropoutEveryMs = 0;
    int dropoutMs = 0;
    long long giveUpAfterMs = 30 * 60 * 1000;  // virtual time after which the player's input ends
};

struct Account {
    bool hrtf = false;        // as the renderer mixed it
    int met = 0;              // monsters met
    int killed = 0;
    int livesLost = 0;
    int points = 0;
    bool ended = false;       // the result line came
    bool goodEnding = false;  // the crystal broken
    long long playedMs = 0;   // virtual time of the whole run
    // From the growl's onset to the first key that was right for the
    // monster's side (a turn towards it, or a shot when it was ahead).
    std::vector<long long> reactionsMs;
    std::string result;       // the result line, as written
    std::string error;        // why the game could not be played, if it could not

    long long reactionMedianMs() const;
    long long reactionWorstMs() const;
};

// Plays from the main menu until the player is done (or its input ends).
Account playWith(Senses& player, const Table& table);

// The same game (the same seed) played by the tests' scripted player, which
// listens through the virtual machine's own record of what is sounding: the
// figure the ear player is measured against.
Account playByTrace(const Table& table);

// The account in one line, for a test's message or a report.
std::string describe(const Account& account);

}  // namespace ear
