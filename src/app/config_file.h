// The configuration file: `name = value` lines for the settings worth keeping
// (device, hrtf, latency, music-volume, speech-volume, effects-volume), `#`
// starting a comment. The command line wins over it.
#pragma once

#include <filesystem>
#include <istream>
#include <ostream>
#include <string>

#include "app/options.h"

namespace app {

// <configHome>/vaksotet/config.
std::filesystem::path configFile(const std::filesystem::path& configHome);

// Reads the lines of `in` on top of `options`. A bad line is left out with one
// warning on `warnings` naming `fileName` and the line; the rest still counts.
// A UTF-8 byte-order mark before the first line is skipped; a file in UTF-16
// is left out whole, with one warning saying it must be saved as UTF-8.
Options applyConfig(std::istream& in, const std::string& fileName, Options options,
                    std::ostream& warnings);

// The options the file at `file` gives; the defaults, without a word, when
// there is no file. Anything but a regular file in its place (a folder, a
// FIFO, a device) is refused at once with one warning, and the defaults hold.
Options loadConfig(const std::filesystem::path& file, std::ostream& warnings);

}  // namespace app
