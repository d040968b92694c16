/*
 * Records the argument count first, then registers a sound watcher that writes each later loss or
 * return into the same trace.
 */
#include "app/trace_opening.h"

#include "speech/language.h"

namespace app {

void openTrace(platform::TracePlatform& traced, platform::SystemPlatform& system, const Options& options) {
    traced.recordArgumentCount(options.gameArgc);
    system.watchSound([&traced](bool back) { back ? traced.recordSoundBack() : traced.recordSoundLost(); });
    if (options.language != speech::Language::hu) traced.recordLanguage(speech::languageName(options.language));
}

}  // namespace app
