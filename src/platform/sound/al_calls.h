// OpenAL Soft keeps one error state per context, and the game's thread, the
// music thread and the preloader all use the one context: a check on one
// thread could take another's error. Every AL call therefore goes through
// alCalls, which runs it under one lock with the error state cleared before
// and taken after, so each call's error is its own and none is left behind.
#pragma once

#include <AL/al.h>

#include <mutex>

namespace platform {

// Recursive, so that a group of calls may ask for a source's state; a group
// does not run alCalls inside itself, which would take the group's error.
std::recursive_mutex& alMutex();

// Runs `calls` (AL calls only: nothing that waits or takes another lock) and
// returns the error they raised, AL_NO_ERROR when none.
template <typename Calls>
ALenum alCalls(Calls&& calls) {
    std::lock_guard lock(alMutex());
    alGetError();  // an error left by a call made elsewhere is not ours
    calls();
    return alGetError();
}

}  // namespace platform
