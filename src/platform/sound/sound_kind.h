// What a recording is (music, speech or an effect), so that the player's
// levels turn each kind up or down. Decided here once, from the names the
// recordings have under hangok/, as sounds/ makes them.
#pragma once

#include <string_view>

#include "platform/sound/sound_settings.h"

namespace platform {

enum class SoundKind { music, speech, effect };

// The kind of the recording the game plays under `file` ("hangok/zene/menuzene.mp3",
// "szamok.wav"). A recording that speaks is speech, whatever plays under its
// words; one made of music alone is music; everything else is an effect.
SoundKind soundKindOf(std::string_view file);

// The player's level for that kind, as a factor on the samples' amplitude.
float levelGain(const SoundLevels& levels, SoundKind kind);
inline float levelGain(const SoundLevels& levels, std::string_view file) {
    return levelGain(levels, soundKindOf(file));
}

}  // namespace platform
