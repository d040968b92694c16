// The Windows program under Wine, run as the end-to-end tests run the Linux
// one: in a pseudo-terminal of its own, with the trace, typed to with a
// terminal's bytes (Wine's console turns them into key events). Each test has
// a Wine prefix of its own, ended with the test.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "e2e/program_test.h"
#include "wine_session.h"

namespace wine {

class WineProgramTest : public e2e::ProgramTest {
protected:
    // The Windows program in this test's prefix.
    e2e::Launch underWine(std::vector<std::string> arguments = e2e::skipJingle()) const {
        e2e::Launch launch = onLinux(std::move(arguments));
        launch.launcher = session.launcher();
        launch.program = kWindowsProgram.string();
        return launch;
    }
    // The Linux program of this build.
    static e2e::Launch onLinux(std::vector<std::string> arguments = e2e::skipJingle()) {
        return e2e::ProgramTest::launch(std::move(arguments));
    }

    WineSession session;
};

// The text a terminal shows of `bytes`: Wine's console wraps what the program
// writes in sequences that hide and show the cursor and clear lines, and
// draws a space as a move of the cursor. Those moves become spaces again; the
// other sequences (CSI and OSC ones, character set choices) are taken out.
inline std::string visibleText(std::string_view bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\x1b') {
            text += bytes[i];
            continue;
        }
        if (i + 1 >= bytes.size()) break;
        const char kind = bytes[++i];
        if (kind == '[') {  // parameters and intermediates, then a final byte from @ to ~
            const std::size_t start = i + 1;
            while (i + 1 < bytes.size() && !(bytes[i + 1] >= '@' && bytes[i + 1] <= '~')) ++i;
            ++i;
            if (i < bytes.size() && bytes[i] == 'C') {  // the cursor forward: as many spaces
                const std::string count(bytes.substr(start, i - start));
                text.append(count.empty() ? 1 : static_cast<std::size_t>(std::stoi(count)), ' ');
            }
        } else if (kind == ']') {  // up to BEL or ESC backslash
            while (i + 1 < bytes.size() && bytes[i + 1] != '\a' && bytes[i + 1] != '\x1b') ++i;
            ++i;
            if (i < bytes.size() && bytes[i] == '\x1b') ++i;
        } else if (kind == '(' || kind == ')') {
            ++i;
        }
    }
    return text;
}

// The visible text as one line: Wine's console breaks a line that reaches the
// terminal's width itself, so a message is looked for with every line break
// taken out.
inline std::string shownAsOneLine(std::string_view bytes) {
    std::string text = visibleText(bytes);
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    return text;
}

}  // namespace wine
