// The window the program's console is shown in. Opened from Explorer or the
// Start menu, the console is the program's own and its window closes the
// moment the program ends: a line said just before would vanish unread.
#pragma once

namespace platform::os {

// Whether the program's window closes as it ends, with a player at its keys:
// standard input, output and error are all that console, and no other program
// shares it (a shell, a terminal). False with anything redirected, and on
// systems whose terminals outlive their programs.
bool windowClosesWithProgram();

// Waits until a key is pressed on the console (a modifier alone is no key);
// returns at once when the input is no console or has ended.
void awaitKeyPress();

}  // namespace platform::os
