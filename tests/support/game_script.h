// Short scripts shared by the game's tests.
#pragma once

#include <string>

#include "game/game.h"
#include "platform/journal/journal_platform.h"
#include "support/scripted_platform.h"

namespace scripted {

// Runs the program on the machine until its input ends; returns its status.
inline int runProgram(ScriptedPlatform& machine, int argc = 1) {
    machine.recordArgumentCount(argc);
    return game::Game(machine).run(argc);
}

// From a restarted run's main menu straight into a game: new game, and Enter
// cutting the intro after its first second. The game then draws gen and
// kfegyver, which a test scripts with randValues before the first step.
inline void startGame(ScriptedPlatform& machine) { machine.press({kEnter, kEnter}); }

// Replays a trace through the program's journal platform on the virtual clock,
// as `vaksotet --replay FILE --fast` does.
platform::ReplayOutcome replayTrace(const std::string& trace);

}  // namespace scripted
