// The standard streams made safe before the program opens anything else.
#pragma once

namespace platform::os {

// Which of the standard streams the program was started without.
struct ClosedStreams {
    bool input = false;
    bool output = false;
    bool error = false;
};

// Call first in main, before any file is opened. Each of standard input,
// output and error that is closed is opened on /dev/null: otherwise the first
// file the program opens would take its number, and a recording would be read
// as keys or the screen's text written into a file. A closed standard input so
// reads as the end of input at once. A broken pipe on the output (its reader
// has gone) is made a failed write instead of the end of the program.
// (Where the system has no such numbers, it makes the same promises its way.)
ClosedStreams prepareStandardStreams();

}  // namespace platform::os
