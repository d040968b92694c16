// What the program and the page say to each other (the page is web/index.html
// and its script): keys pushed by the page, lines and trace lines handed to it,
// the code word asked for. Only the web folder includes this.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::web {

// Key codes the page pushed and the game has not taken yet.
std::string& waitingKeys();
// Waits until the page pushes keys or `nanos` have passed (negative: for as
// long as it takes), letting the browser run meanwhile.
void waitForKeysOrTime(std::int64_t nanos);
// Lets the browser run for at most `nanos`.
void yieldFor(std::int64_t nanos);

// One screen line, without its newline, to the page's live region.
void showLine(std::string_view line);
// The last screen line shown: the prompt the code word answers.
const std::string& lastLine();
// Asks the page for the code word (it pushes the word's bytes, then Enter).
void askWord(std::string_view prompt);
// One trace line, without its newline, to the page.
void traceLine(std::string_view line);

bool pageHidden();

}  // namespace platform::web

#include <ostream>

namespace platform::web {

// A stream whose every line goes to the page as a trace line (Module.host.trace).
std::ostream& traceToPage();

}  // namespace platform::web
