/*
 * Replays a trace: if parsing refuses it, the outcome is a cut with the reason. Otherwise the game
 * runs on a JournalPlatform until its input ends or ReplayStopped is thrown, and finish() settles
 * the outcome that is returned.
 */
#include "support/game_script.h"

#include <variant>

#include "platform/journal/journal_file.h"

namespace scripted {

platform::ReplayOutcome replayTrace(const std::string& trace) {
    platform::JournalRead read = platform::parseJournal(trace);
    if (auto* refusal = std::get_if<platform::JournalRefusal>(&read))
        return {platform::ReplayOutcome::Kind::cut, "refused: " + refusal->reason};
    platform::JournalPlatform journal(std::get<platform::Journal>(std::move(read)), nullptr, {});
    try {
        game::Game(journal).run(journal.argumentCount());
    } catch (const platform::ReplayStopped&) {
    }
    journal.finish();
    return journal.outcome();
}

}  // namespace scripted
