// The English speech says what it should: its recordings and joined numbers
// are heard by a speech recognizer (Debian's pocketsphinx with its US English
// model), each against a small grammar of what the game could be saying
// there. The recognizer hears espeak-ng's voice imperfectly ("fifteen" and
// "fifty" come close), so each table must be heard right as a whole, up to
// the few misses each test allows; what was heard is printed either way.
//
// Runs from the repository root after tools/make-sounds.
#include <gtest/gtest.h>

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
// public one first), as words separated by single spaces.
std::string heard(const fs::path& wav, const std::string& grammar, const test_support::ScratchFolder& work) {
  const fs::path raw = work / "heard.raw";
  const fs::path rules = work.file("heard.gram", "#JSGF V1.0;\ngrammar heard;\n" + grammar);
  // 16 kHz mono, the model's own rate, with a little silence round the words;
  // no dither and sox's repeatable mode, so a recording is always heard the same.
  run("sox -R -D '" + wav.string() + "' -r 16000 -c 1 -b 16 -e signed-integer '" + raw.string() + "' pad 0.5 0.5");
  std::istringstream words(run(std::string(kRecognizer) + " -hmm " + kModel + "/en-us -dict " + kModel +
                               "/cmudict-en-us.dict -jsgf '" + rules.string() + "' -infile '" + raw.string() +
                               "' 2>/dev/null"));
  std::string text, word;
  while (words >> word) text += (text.empty() ? "" : " ") + word;
  return text;
}

// Words of `expected` found in `text` in their order, other words between allowed.
bool saysInOrder(const std::string& text, const std::string& expected) {
  std::istringstream got(text), want(expected);
  std::string w, g;
  while (want >> w) {
    bool found = false;
    while (got >> g)
      if (g == w) {
        found = true;
        break;
      }
    if (!found) return false;
  }
  return true;
}

class Recognition : public ::testing::Test {
protected:
  void SetUp() override {
    if (!fs::exists(kRecognizer) || !fs::exists(kModel))
      GTEST_FAIL() << "pocketsphinx and pocketsphinx-en-us are missing: tools/setup installs them";
    ASSERT_TRUE(fs::is_directory("hangok/en")) << "run tools/make-sounds from the repository root";
  }
  test_support::ScratchFolder work;
};

constexpr const char* kMenuGrammar =
    "public <item> = menu | new game | speaker test | help | credits | exit | back to the game;\n";

// The menus are what a player meets first: every item must be heard as itself.
TEST_F(Recognition, EveryMenuItemIsHeardAsItself) {
  const std::pair<const char*, const char*> items[] = {
      {"hangok/menu.wav", "menu"},
      {"hangok/menu/ujjatek.wav", "new game"},
      {"hangok/menu/hangszoroteszt.wav", "speaker test"},
      {"hangok/menu/sugo.wav", "help"},
      {"hangok/menu/keszito.wav", "credits"},
      {"hangok/menu/kilepes.wav", "exit"},
      {"hangok/menu/visszaajatekhoz.wav", "back to the game"},
  };
  for (const auto& [file, words] : items) {
    const std::string got = heard(speech::recordingIn(speech::Language::en, file), kMenuGrammar, work);
    std::cout << "  " << file << ": \"" << words << "\" heard as \"" << got << "\"\n";
    EXPECT_EQ(got, words) << file;
  }
}

// The final readout's captions and the code prompts, each among its fellows.
TEST_F(Recognition, CaptionsAndPromptsAreHeardAsThemselves) {
  const std::string grammar =
      "public <caption> = points | lives left | monsters killed | congratulations | enter the code | code accepted;\n";
  const std::pair<const char*, const char*> captions[] = {
      {"hangok/pontodlett.wav", "points"},
      {"hangok/eletedmaradt.wav", "lives left"},
      {"hangok/szornyetoltelmeg.wav", "monsters killed"},
      {"hangok/gratulalok.wav", "congratulations"},
      {"hangok/kodker.wav", "enter the code"},
      {"hangok/kodelfogadva.wav", "code accepted"},
  };
  int right = 0;
  for (const auto& [file, words] : captions) {
    const std::string got = heard(speech::recordingIn(speech::Language::en, file), grammar, work);
    std::cout << "  " << file << ": \"" << words << "\" heard as \"" << got << "\"\n";
    right += got == words;
  }
  EXPECT_GE(right, 5) << "of " << std::size(captions);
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
  EXPECT_GE(right * 10, static_cast<int>(clips.size()) * 8) << right << " of " << clips.size() << " heard right";
}

// Numbers as the game joins them into szamok.wav, among every number the
// grammar can say; a word heard between the right ones is forgiven.
TEST_F(Recognition, JoinedNumbersAreHeardAsTheNumber) {
  const std::string grammar =
      "public <number> = zero | <n999> | <n999> thousand [<n999>] | minus <n999>;\n" + kNumberWords;
  const std::pair<int, const char*> numbers[] = {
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
  const fs::path here = fs::current_path();
  fs::create_symlink(here / "hangok", work / "hangok");
  int right = 0;
  for (const auto& [value, words] : numbers) {
    fs::current_path(work.path());
    speech::szbesz(value, speech::Language::en);
    fs::current_path(here);
    const std::string got = heard(work / "szamok.wav", grammar, work);
    std::cout << "  " << value << ": \"" << words << "\" heard as \"" << got << "\"\n";
    right += saysInOrder(got, words);
  }
  EXPECT_GE(right * 4, static_cast<int>(std::size(numbers)) * 3) << right << " of " << std::size(numbers);
}

}  // namespace
