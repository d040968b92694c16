// The per-user folder the game runs in when it plays installed recordings:
// it holds "szamok.wav" and `hangok`, a link to the installed recordings (a
// copy of them where the system makes no links), so that the game's relative
// paths work and nothing is written where the player started it or into the
// installed tree.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace app {

// The per-user folder below the state home: <stateHome>/vaksotet.
std::filesystem::path userFolder(const std::filesystem::path& stateHome);

// Makes `folder` (and its missing parents) with mode 0700, and points its
// `hangok` link at `recordings`, repointing a link that points elsewhere;
// where no link can be made, `hangok` is a copy of `recordings` kept current.
// Where `hangok` is the recordings themselves (the game installed into the
// folder), nothing is linked or copied.
// Returns the one line (without the program's name) saying what failed and why.
std::optional<std::string> prepareUserFolder(const std::filesystem::path& folder,
                                             const std::filesystem::path& recordings);

}  // namespace app
