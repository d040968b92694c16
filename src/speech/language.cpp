#include "speech/language.h"

#include <algorithm>

namespace speech {

namespace {

constexpr std::string_view kRecordings = "hangok/";
constexpr std::string_view kEnglishTwins = "hangok/en/";

// Every recording that tools/make-sounds renders with words in it: the plain
// spoken files of sounds/speech.txt and the recipes with a "say" line (the
// number clips are joined, never played, and have their own folder).
constexpr const char* kSpoken[] = {
    "hangok/menu.wav",
    "hangok/menu/ujjatek.wav",
    "hangok/menu/hangszoroteszt.wav",
    "hangok/menu/sugo.wav",
    "hangok/menu/keszito.wav",
    "hangok/menu/kilepes.wav",
    "hangok/menu/visszaajatekhoz.wav",
    "hangok/hangszoroteszt.mp3",
    "hangok/sugo.mp3",
    "hangok/keszito.mp3",
    "hangok/zene/intro.mp3",
    "hangok/zene/outro_joveg.mp3",
    "hangok/zene/outro_rosszveg.mp3",
    "hangok/szintlepes.wav",
    "hangok/kfegyvervesz.wav",
    "hangok/kfegyvermegvan.wav",
    "hangok/kristalyuzenet.wav",
    "hangok/kodker.wav",
    "hangok/kodelfogadva.wav",
    "hangok/pontodlett.wav",
    "hangok/eletedmaradt.wav",
    "hangok/szornyetoltelmeg.wav",
    "hangok/gratulalok.wav",
};

}  // namespace

std::optional<Language> languageFromText(std::string_view text) {
    if (text == "hu") return Language::hu;
    if (text == "en") return Language::en;
    return std::nullopt;
}

const char* languageName(Language language) { return language == Language::en ? "en" : "hu"; }

std::span<const char* const> spokenRecordings() { return kSpoken; }

std::string recordingIn(Language language, const std::string& file) {
    if (language == Language::hu) return file;
    const bool spoken = std::any_of(std::begin(kSpoken), std::end(kSpoken),
                                    [&](const char* name) { return file == name; });
    if (!spoken) return file;
    return std::string(kEnglishTwins) + file.substr(kRecordings.size());
}

std::string numberClipsFolder(Language language) {
    return language == Language::en ? "hangok/en/szamok/" : "hangok/szamok/";
}

std::vector<std::string> recordingFolders(Language language) {
    if (language == Language::en) return {"hangok/en/menu", "hangok/en", "hangok"};  // the twins, then the shared effects
    return {"hangok/menu", "hangok"};
}

}  // namespace speech
