// The English speech says what it should, and is heard: its recordings and
// joined numbers go to a speech recognizer (Debian's pocketsphinx with its
// US English model) twice. Against a small grammar of what the game could be
// saying there, they must be heard as themselves: that checks the words.
// Freely, with the model's general knowledge of English and no grammar, as
// it hears anyone, each table must be heard right up to the misses its
// threshold allows: that checks the voice. What was heard is printed either
// way. The recognizer is deterministic on a given file; its thresholds are
// set from what it heard of the voice the game uses, a little under it.
//
// Runs from the repository root after tools/make-sounds; sox and the
// recognizer are started through a POSIX shell.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "speech/language.h"
#include "speech/numbers.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kModel = "/usr/share/pocketsphinx/model/en-us";
constexpr const char* kRecognizer = "/usr/bin/pocketsphinx_continuous";

std::string run(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
  if (!pipe) return {};
  std::string out;
  std::array<char, 256> buffer{};
  while (fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr) out += buffer.data();
  return out;
}

// What the recognizer hears in `wav`, limited to `grammar` (JSGF rules, the
// public one first), or freely (the general language model) when the
// grammar is empty, as words separated by single spaces.
std::string heard(const fs::path& wav, const std::string& grammar, const test_support::ScratchFolder& work) {
  const fs::path raw = work / "heard.raw";
  const std::string limit =
      grammar.empty() ? std::string(" -lm ") + kModel + "/en-us.lm.bin"
                      : " -jsgf '" + work.file("heard.gram", "#JSGF V1.0;\ngrammar heard;\n" + grammar).string() + "'";
  // 16 kHz mono, the model's own rate, with a little silence round the words;
  // no dither and sox's repeatable mode, so a recording is always heard the same.
  run("sox -R -D '" + wav.string() + "' -r 16000 -c 1 -b 16 -e signed-integer '" + raw.string() + "' pad 0.5 0.5");
  std::istringstream words(run(std::string(kRecognizer) + " -hmm " + kModel + "/en-us -dict " + kModel +
                               "/cmudict-en-us.dict" + limit + " -infile '" + raw.string() +
                               "' 2>/dev/null"));
  std::string text, word;
  while (words >> word) text += (text.empty() ? "" : " ") + word;
  return text;
}

std::vector<std::string> wordsOf(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// How many words of `expected` were heard in `text` in their order (the
// longest common subsequence), other words between them allowed.
int wordsInOrder(const std::string& text, const std::string& expected) {
  const std::vector<std::string> got = wordsOf(text), want = wordsOf(expected);
  std::vector<std::vector<int>> common(want.size() + 1, std::vector<int>(got.size() + 1, 0));
  for (std::size_t i = 0; i < want.size(); ++i)
    for (std::size_t j = 0; j < got.size(); ++j)
      common[i + 1][j + 1] = want[i] == got[j] ? common[i][j] + 1 : std::max(common[i][j + 1], common[i + 1][j]);
  return common[want.size()][got.size()];
}

bool saysInOrder(const std::string& text, const std::string& expected) {
  return wordsInOrder(text, expected) == static_cast<int>(wordsOf(expected).size());
}

struct Said {
  const char* file;   // under hangok/, the Hungarian original's path
  const char* words;  // what its English twin says, as the recognizer spells it
};

const Said kMenuItems[] = {
    {"hangok/menu.wav", "menu"},
    {"hangok/menu/ujjatek.wav", "new game"},
    {"hangok/menu/hangszoroteszt.wav", "speaker test"},
    {"hangok/menu/sugo.wav", "help"},
    {"hangok/menu/keszito.wav", "credits"},
    {"hangok/menu/kilepes.wav", "exit"},
    {"hangok/menu/visszaajatekhoz.wav", "back to the game"},
};

// The final readout's captions and the code prompts.
const Said kCaptions[] = {
    {"hangok/pontodlett.wav", "points"},
    {"hangok/eletedmaradt.wav", "lives left"},
    {"hangok/szornyetoltelmeg.wav", "monsters killed"},
    {"hangok/gratulalok.wav", "congratulations"},
    {"hangok/kodker.wav", "enter the code"},
    {"hangok/kodelfogadva.wav", "code accepted"},
};

// The messages the game speaks while it shows the same words: the special
// weapon's call (over its chord) and its taking, the crystal's message, the
// level up (over its fanfare).
const Said kSpokenLines[] = {
    {"hangok/kfegyvervesz.wav", "press the k key"},
    {"hangok/kfegyvermegvan.wav", "you have the special weapon"},
    {"hangok/kristalyuzenet.wav", "the crystal is before you only the special weapon breaks it press space"},
    {"hangok/szintlepes.wav", "level up"},
};

// Numbers as the game joins them into szamok.wav.
const std::pair<int, const char*> kNumbers[] = {
    {0, "zero"},
    {7, "seven"},
    {13, "thirteen"},
    {21, "twenty one"},
    {47, "forty seven"},
    {100, "one hundred"},
    {121, "one hundred twenty one"},
    {305, "three hundred five"},
    {624, "six hundred twenty four"},
    {999, "nine hundred ninety nine"},
    {1000, "one thousand"},
    {-1, "minus one"},
};

class Recognition : public ::testing::Test {
protected:
  void SetUp() override {
    if (!fs::exists(kRecognizer) || !fs::exists(kModel))
      GTEST_FAIL() << "pocketsphinx and pocketsphinx-en-us are missing: tools/setup installs them";
    ASSERT_TRUE(fs::is_directory("hangok/en")) << "run tools/make-sounds from the repository root";
  }

  // The English twin of each file, heard against `grammar` (or freely):
  // how many were heard as exactly their words.
  template <std::size_t N>
  int heardAsSaid(const Said (&table)[N], const std::string& grammar) {
    int right = 0;
    for (const auto& [file, words] : table) {
      const std::string got = heard(speech::recordingIn(speech::Language::en, file), grammar, work);
      std::cout << "  " << file << ": \"" << words << "\" heard as \"" << got << "\"\n";
      right += got == words;
    }
    return right;
  }

  // szamok.wav of `value` as the game joins it, in the scratch folder.
  fs::path spokenNumber(int value) {
    const fs::path here = fs::current_path();
    if (!fs::exists(work / "hangok")) fs::create_symlink(here / "hangok", work / "hangok");
    fs::current_path(work.path());
    speech::szbesz(value, speech::Language::en);
    fs::current_path(here);
    return work / "szamok.wav";
  }

  test_support::ScratchFolder work;
};

constexpr const char* kMenuGrammar =
    "public <item> = menu | new game | speaker test | help | credits | exit | back to the game;\n";

// The menus are what a player meets first: every item must be heard as itself.
TEST_F(Recognition, EveryMenuItemIsHeardAsItself) {
  EXPECT_EQ(heardAsSaid(kMenuItems, kMenuGrammar), static_cast<int>(std::size(kMenuItems)));
}

// The final readout's captions and the code prompts, each among its fellows.
TEST_F(Recognition, CaptionsAndPromptsAreHeardAsThemselves) {
  const std::string grammar =
      "public <caption> = points | lives left | monsters killed | congratulations | enter the code | code accepted;\n";
  EXPECT_EQ(heardAsSaid(kCaptions, grammar), static_cast<int>(std::size(kCaptions)));
}

const std::string kNumberWords =
    "<unit> = one | two | three | four | five | six | seven | eight | nine;\n"
    "<teen> = ten | eleven | twelve | thirteen | fourteen | fifteen | sixteen | seventeen | eighteen | nineteen;\n"
    "<tens> = twenty | thirty | forty | fifty | sixty | seventy | eighty | ninety;\n"
    "<n99> = <unit> | <teen> | <tens> [<unit>];\n"
    "<n999> = <n99> | <unit> hundred [<n99>];\n";

// Each clip alone, among all the clips' words.
TEST_F(Recognition, NumberClipsAreHeardAsTheirWords) {
  const std::string grammar =
      "public <word> = zero | <unit> | <teen> | <tens> | hundred | thousand | million | billion | minus;\n" +
      kNumberWords;
  const std::string folder = speech::numberClipsFolder(speech::Language::en);
  const char* const words[] = {"zero",    "one",      "two",       "three",    "four",     "five",    "six",
                               "seven",   "eight",    "nine",      "ten",      "eleven",   "twelve",  "thirteen",
                               "fourteen", "fifteen", "sixteen",   "seventeen", "eighteen", "nineteen"};
  std::vector<std::pair<std::string, std::string>> clips;
  for (int n = 0; n < 20; ++n) clips.emplace_back(std::to_string(n) + ".wav", words[n]);
  const char* const tens[] = {"twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
  for (int t = 2; t <= 9; ++t) clips.emplace_back(std::to_string(t * 10) + ".wav", tens[t - 2]);
  for (const auto& [clip, word] : std::vector<std::pair<std::string, std::string>>{
           {"100.wav", "hundred"}, {"1000.wav", "thousand"}, {"1000000.wav", "million"},
           {"1000000000.wav", "billion"}, {"minus.wav", "minus"}})
    clips.emplace_back(clip, word);
  int right = 0;
  for (const auto& [clip, word] : clips) {
    const std::string got = heard(folder + clip, grammar, work);
    std::cout << "  " << clip << ": \"" << word << "\" heard as \"" << got << "\"\n";
    right += got == word;
  }
  EXPECT_EQ(right, static_cast<int>(clips.size())) << "heard right";
}

// Joined numbers among every number the grammar can say; a word heard
// between the right ones is forgiven.
TEST_F(Recognition, JoinedNumbersAreHeardAsTheNumber) {
  const std::string grammar =
      "public <number> = zero | <n999> | <n999> thousand [<n999>] | minus <n999>;\n" + kNumberWords;
  int right = 0;
  for (const auto& [value, words] : kNumbers) {
    const std::string got = heard(spokenNumber(value), grammar, work);
    std::cout << "  " << value << ": \"" << words << "\" heard as \"" << got << "\"\n";
    right += saysInOrder(got, words);
  }
  EXPECT_EQ(right, static_cast<int>(std::size(kNumbers)));
}

// Freely heard: the recognizer knows English, not the game. flite's rms
// voice: 4 of 7 ("speaker test" as "speaker chest", "help" as "hello",
// "exit" as "and shit").
TEST_F(Recognition, MenuItemsAreHeardFreely) {
  EXPECT_GE(heardAsSaid(kMenuItems, ""), 3) << "of " << std::size(kMenuItems);
}

// rms: 5 of 6 ("code accepted" as "go ducks are good").
TEST_F(Recognition, CaptionsAndPromptsAreHeardFreely) {
  EXPECT_GE(heardAsSaid(kCaptions, ""), 4) << "of " << std::size(kCaptions);
}

// The spoken lines are longer, and two sound over their chord or fanfare:
// they are counted by the words heard in their order. rms: 15 of 24 (none of
// the two over music).
TEST_F(Recognition, SpokenLinesAreHeardFreelyWordByWord) {
  int right = 0, words = 0;
  for (const auto& [file, said] : kSpokenLines) {
    const std::string got = heard(speech::recordingIn(speech::Language::en, file), "", work);
    const int found = wordsInOrder(got, said), all = static_cast<int>(wordsOf(said).size());
    std::cout << "  " << file << ": \"" << said << "\" heard as \"" << got << "\" (" << found << " of " << all
              << " words)\n";
    right += found;
    words += all;
  }
  EXPECT_GE(right, 12) << "words of " << words;
}

// The score, the lives, the kills: the numbers must be heard whole (a word
// heard before or between them forgiven). rms: 11 of 12 (1000 as "one
// doesn't").
TEST_F(Recognition, JoinedNumbersAreHeardFreely) {
  int right = 0;
  for (const auto& [value, words] : kNumbers) {
    const std::string got = heard(spokenNumber(value), "", work);
    std::cout << "  " << value << ": \"" << words << "\" heard as \"" << got << "\"\n";
    right += saysInOrder(got, words);
  }
  EXPECT_GE(right, 9) << "of " << std::size(kNumbers);
}

}  // namespace
