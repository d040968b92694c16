#pragma once

#include <string>
#include <vector>

#include "speech/language.h"

namespace speech {

// The decimal text of a value, as a stream writes an int: "0", "120", "-5".
std::string its(int value);

// The clips that speak the value, in order, by their names in the language's
// clips folder; none for a value without a spoken form. Hungarian: negative
// values, four digits not ending in 000 and five digits or more have none.
// English: every int, "minus" first for a negative one ("245": 2 100 40 5).
std::vector<std::string> numberClips(int value, Language language);

// Builds "szamok.wav" in the working directory from the clips in
// "hangok/szamok/" (English: "hangok/en/szamok/") that speak the value.
// Values with no spoken form write nothing.
// A clip that cannot be read, or clips of different formats, leave as a
// thrown const char*, and "szamok.wav" is then left as it was. Returns 0.
int szbesz(int value, Language language = Language::hu);

// Removes the temporary files of "szamok.wav" that games killed while saving
// it left behind; called once as the game starts.
void removeStaleTemporaries();

}  // namespace speech
