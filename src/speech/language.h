// The language the game speaks and prints: Hungarian, as it was made, or
// English. Every spoken recording has an English twin under hangok/en/ with
// the same relative path; music and effects are shared.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace speech {

enum class Language { hu, en };

// "hu" or "en", as --lang and the configuration file spell it; nullopt otherwise.
std::optional<Language> languageFromText(std::string_view text);
const char* languageName(Language language);

// The recordings the game plays that speak (as the game names them, under
// hangok/): the one list of what has an English twin.
std::span<const char* const> spokenRecordings();

// The file to play for `file` in `language`: the English twin of a spoken
// recording ("hangok/menu/sugo.wav" -> "hangok/en/menu/sugo.wav"), else
// `file` itself (Hungarian, music, effects, "szamok.wav").
std::string recordingIn(Language language, const std::string& file);

// The folder of the number clips in `language`, ending in '/'.
std::string numberClipsFolder(Language language);

// The folders of the recordings a game in `language` plays, the menu's first:
// what the sound decodes ahead while the game starts, so no first play waits.
std::vector<std::string> recordingFolders(Language language);

}  // namespace speech
