// A player at the terminal who knows the game only from its trace, as a
// listener knows it from its sounds: walks on, turns until the monster is
// ahead, shoots and reloads, takes the special weapon and breaks the crystal.
// Each key waits for the game's answer to the one before, so no key lands in
// a loop it was not meant for, however busy the machine is.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/trace_lines.h"
#include "program_run.h"

namespace e2e {

class TerminalPlayer {
public:
    struct Plan {
        int kills = 121;                 // walks on until this many monsters are dead; 121 is the whole game
        Millis beforeEachShot{0};        // a pause before each shot, so that each is heard alone
        Millis beforeEachTurn{0};        // a pause before each turn, so that each place is heard a while
        bool startsWithADown = false;    // one Down, which does nothing, before the first step
        bool thenLosesEveryLife = false; // after the kills, lets every monster's time run out
        std::string spoken = "hangok/";  // where the spoken recordings are: "hangok/en/" for an English game
    };

    // Starts where the run's trace reader stands: the game's music has begun.
    TerminalPlayer(ProgramRun& run, Plan plan)
        : run_(run),
          plan_(plan),
          cursor_(run.trace().cursor()),
          weaponCalls_("play2D szornymotor " + plan.spoken + "kfegyvervesz.wav"),
          weaponTaken_("play2D effektmotor " + plan.spoken + "kfegyvermegvan.wav"),
          crystalStands_("play2D effektmotor " + plan.spoken + "kristalyuzenet.wav"),
          mainMenu_("play2D zenemotor " + plan.spoken + "menu/ujjatek.wav"),
          goodEnding_("play2D szornymotor " + plan.spoken + "zene/outro_joveg.mp3"),
          badEnding_("play2D szornymotor " + plan.spoken + "zene/outro_rosszveg.mp3") {}

    // Until the plan's kills, then at the start of the next step. With the
    // whole game's 121, on through the crystal and the ending to the main
    // menu; so too when every life is then lost.
    ::testing::AssertionResult play() {
        if (plan_.startsWithADown && !press(keys::downCsi, "key 80", {"srand "})) return failure();
        while (kills_ < plan_.kills) {
            if (!takeAStep(Meeting::fight)) return failure();
        }
        if (plan_.thenLosesEveryLife) {
            while (!gameOver_)
                if (!takeAStep(Meeting::standStill)) return failure();
            if (!hearTheEnd()) return failure();
        } else if (plan_.kills >= kWholeGame && !(breakTheCrystal() && hearTheEnd())) {
            return failure();
        }
        return ::testing::AssertionSuccess();
    }

    int kills() const { return kills_; }
    // The ending's line on the screen ("out ..."), once the whole game has been played.
    std::string result() const { return result_ ? result_->text : std::string(); }

    static constexpr int kWholeGame = 121;
    // Longer than the whole game's own waits on the game's clock (about 135 s).
    static constexpr Millis kWholeGameTime{200000};

private:
    using Prefixes = std::initializer_list<std::string_view>;
    enum class Meeting { fight, standStill };

    // Up, then whatever the step brings: nothing, a monster, the special
    // weapon's call, or (after the last monster) the crystal.
    bool takeAStep(Meeting meeting) {
        auto met = press(keys::upCsi, "key 72", {"srand ", "play3D szornymotor hangok/szorny.wav", weaponCalls_});
        if (!met) return false;
        if (met->text.starts_with("play3D")) {
            if (!(meeting == Meeting::fight ? fight(*met) : standStill())) return false;
            if (gameOver_) return true;
            met = awaitAny({"srand ", weaponCalls_, crystalStands_});
            if (!met) return false;
        }
        if (met->text.starts_with(weaponCalls_)) {
            if (!press("k", "key 107", {weaponTaken_})) return false;
            met = awaitAny({"srand ", crystalStands_});
        }
        return met.has_value();
    }

    // From the monster's first line: turns right until it is ahead (the trace's
    // draw says where it is), then shoots until it dies, reloading when empty.
    bool fight(const TraceLine& monster) {
        const auto radar = awaitAny({"play3D szornymotor hangok/radar.wav"});
        const auto side = awaitAny({"rand "});
        if (!radar || !side) return false;
        const std::string radarHandle = handleOf(radar->text);
        int facing = 1;
        const auto draw = platform::trace_lines::Rand::parse(side->text);
        if (!draw) return lost("not a draw: " + side->text);
        const int monsterSide = draw->value % 3;
        // A turn's last line: the radar heard or silenced (the monster moved, if the radar has no handle).
        const std::string turned = radarHandle.empty() ? "setPosition " + handleOf(monster.text) + " "
                                                       : "setIsPaused " + radarHandle + " ";
        while (facing != monsterSide) {
            std::this_thread::sleep_for(plan_.beforeEachTurn);
            const auto turn = press(keys::rightCsi, "key 77", {turned, "play2D effektmotor hangok/halal.wav"});
            if (!turn) return false;
            if (turn->text.starts_with("play2D")) return lost("the monster's time ran out (" + monster.text + ")");
            facing = (facing + 1) % 4;
        }
        for (;;) {
            if (bullets_ == 0) {
                if (!press(keys::enter, "key 13", {"play2D effektmotor hangok/toltes.wav"})) return false;
                bullets_ = 10;
            }
            std::this_thread::sleep_for(plan_.beforeEachShot);
            const auto shot = press(" ", "key 32", {"play2D effektmotor hangok/szornyserul.wav",
                                                    "stopAllSounds szornymotor"});
            if (!shot) return false;
            --bullets_;
            if (shot->text.starts_with("stopAllSounds")) {
                // The monster is gone: killed, or its time ran out and a life with it.
                const auto after = awaitAny({"play2D effektmotor "});
                if (!after || after->text != "play2D effektmotor hangok/szornyhalal1.wav looped=0 tracked=0")
                    return lost("the monster was not killed (" + monster.text + ")");
                ++kills_;
                return true;
            }
        }
    }

    // Until the monster's time runs out and a life with it. The last life ends
    // the game: its bad ending begins.
    bool standStill() {
        const auto lost = awaitAny({"play2D effektmotor hangok/halal.wav", badEnding_}, kWholeGameTime);
        gameOver_ = lost && lost->text.find("outro") != std::string::npos;
        return lost.has_value();
    }

    // The crystal takes a hundred hits of the special weapon; then the good ending.
    bool breakTheCrystal() {
        for (int hit = 0; hit < 100; ++hit) {
            // The first waits out the message and every tick the fights ran
            // early: the game keeps to its clock, however fast the keys came.
            const Millis patience = hit == 0 ? kWholeGameTime : kPatience;
            const auto heard = press(" ", "key 32", {"play2D effektmotor hangok/kristaly.wav",
                                                     "play2D effektmotor hangok/uresloves.wav"}, patience);
            if (!heard) return false;
            if (heard->text.find("uresloves") != std::string::npos) return lost("the crystal met an empty gun");
        }
        return awaitAny({goodEnding_}).has_value();
    }

    // The ending's result on the screen, then the way back to the main menu.
    bool hearTheEnd() {
        result_ = awaitAny({"out "}, kWholeGameTime);
        return result_ && awaitAny({mainMenu_}, kWholeGameTime);
    }

    // Types `bytes`, waits until the game has read them (`read`, the last code
    // of the key) and then for the first line of `answers`.
    std::optional<TraceLine> press(std::string_view bytes, std::string_view read, Prefixes answers,
                                   Millis patience = kPatience) {
        run_.type(bytes);
        if (!awaitAny({read}, patience)) return std::nullopt;
        return awaitAny(answers);
    }

    // The first line past the player's place that begins with one of
    // `prefixes`; the player's place moves past it.
    std::optional<TraceLine> awaitAny(Prefixes prefixes, Millis timeout = kPatience) {
        const auto deadline = Clock::now() + timeout;
        for (;;) {
            run_.trace().refresh();
            const auto& lines = run_.trace().lines();
            for (; cursor_ < lines.size(); ++cursor_) {
                const TraceLine& line = lines[cursor_];
                if (std::any_of(prefixes.begin(), prefixes.end(),
                                [&](std::string_view prefix) { return line.text.starts_with(prefix); })) {
                    ++cursor_;
                    return line;
                }
            }
            if (Clock::now() >= deadline || !run_.running()) {
                std::string wanted;
                for (std::string_view prefix : prefixes) wanted += " \"" + std::string(prefix) + "\"";
                lost("no line of" + wanted + " after " + std::to_string(kills_) + " kills");
                return std::nullopt;
            }
            std::this_thread::sleep_for(Millis(1));
        }
    }

    bool lost(std::string why) {
        if (why_.empty()) why_ = std::move(why);
        return false;
    }

    ::testing::AssertionResult failure() {
        // The trace's last lines: a whole game's trace is too long to read in a failure.
        const auto& lines = run_.trace().lines();
        std::string tail;
        for (std::size_t i = lines.size() > 60 ? lines.size() - 60 : 0; i < lines.size(); ++i)
            tail += "    " + std::to_string(lines[i].ms) + " " + lines[i].text + "\n";
        return ::testing::AssertionFailure() << why_ << "\nthe trace's end:\n" << tail;
    }

    // "#7" of "play3D ... tracked=1 #7", or empty when the sound got no handle.
    static std::string handleOf(const std::string& text) {
        const auto play = platform::trace_lines::Play3D::parse(text);
        return play && play->handle != 0 ? "#" + std::to_string(play->handle) : std::string();
    }

    ProgramRun& run_;
    Plan plan_;
    std::size_t cursor_;
    int kills_ = 0;
    int bullets_ = 10;
    bool gameOver_ = false;
    std::optional<TraceLine> result_;
    std::string why_;
    // The trace's lines of the spoken recordings the player listens for.
    const std::string weaponCalls_, weaponTaken_, crystalStands_, mainMenu_, goodEnding_, badEnding_;
};

}  // namespace e2e
