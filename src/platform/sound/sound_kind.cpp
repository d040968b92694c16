#include "platform/sound/sound_kind.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace platform {
namespace {

constexpr std::string_view kRecordingsFolder = "hangok/";

// Under hangok/zene/ only the pieces of music alone; the story and the two
// endings are told over their music.
constexpr std::array<std::string_view, 3> kToldOverMusic = {
    "zene/intro.mp3", "zene/outro_joveg.mp3", "zene/outro_rosszveg.mp3"};

// The spoken recordings at the top of hangok/: messages read out, and the
// ones whose sound carries words (the menu's chime says "Menü", the special
// weapon calls "Nyomd meg a ká betűt!").
constexpr std::array<std::string_view, 14> kSpokenAtTop = {
    "kodker.wav",         "kodelfogadva.wav",   "kfegyvermegvan.wav", "kristalyuzenet.wav",
    "pontodlett.wav",     "eletedmaradt.wav",   "szornyetoltelmeg.wav", "gratulalok.wav",
    "sugo.mp3",           "keszito.mp3",        "hangszoroteszt.mp3", "menu.wav",
    "szintlepes.wav",     "kfegyvervesz.wav"};

// The spoken numbers the game joins from the clips in hangok/szamok/.
constexpr std::string_view kJoinedNumber = "szamok.wav";

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

SoundKind soundKindOf(std::string_view file) {
    if (file == kJoinedNumber) return SoundKind::speech;
    const std::size_t folder = file.rfind(kRecordingsFolder);
    if (folder == std::string_view::npos) return SoundKind::effect;
    const std::string_view name = file.substr(folder + kRecordingsFolder.size());
    if (name.starts_with("szamok/") || name.starts_with("menu/")) return SoundKind::speech;
    if (name.starts_with("zene/"))
        return listed(kToldOverMusic, name) ? SoundKind::speech : SoundKind::music;
    return listed(kSpokenAtTop, name) ? SoundKind::speech : SoundKind::effect;
}

float levelGain(const SoundLevels& levels, SoundKind kind) {
    double db = levels.effectsDb;
    if (kind == SoundKind::music) db = levels.musicDb;
    if (kind == SoundKind::speech) db = levels.speechDb;
    return static_cast<float>(std::pow(10.0, db / 20.0));
}

}  // namespace platform
