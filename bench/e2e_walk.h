// The way into a fight the end-to-end benchmarks share: from the main menu
// into a game, then forward until a monster comes.
#pragma once

#include <thread>

#include "../tests/e2e/program_run.h"

namespace e2e {

// From the first item of the main menu into a game, the intro cut by Enter.
inline bool enterGame(ProgramRun& run) {
    run.type(keys::enter);
    if (!run.await("play2D intromotor hangok/zene/intro.mp3")) return false;
    run.type(keys::enter);
    return run.await("play2D zenemotor hangok/zene/jatekzene.mp3").has_value();
}

// Steps forward until a monster comes; a special weapon calling on the way is taken.
inline bool walkToMonster(ProgramRun& run) {
    std::size_t calls = 0;
    for (int step = 0; step < 100; ++step) {
        run.type(keys::upCsi);
        if (!run.await("play2D effektmotor hangok/lepes.wav")) return false;
        // The encounter or the call starts right after the step's sound.
        const auto deadline = Clock::now() + Millis(500);
        while (Clock::now() < deadline) {
            if (run.trace().count("play3D szornymotor hangok/szorny.wav") > 0) return true;
            if (run.trace().count("play2D szornymotor hangok/kfegyvervesz.wav") > calls) {
                ++calls;
                run.type("k");
                if (!run.await("play2D effektmotor hangok/kfegyvermegvan.wav")) return false;
                break;
            }
            std::this_thread::sleep_for(Millis(5));
        }
    }
    return false;
}

}  // namespace e2e
