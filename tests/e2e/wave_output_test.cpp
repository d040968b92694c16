// The real program heard through OpenAL Soft's own mix: its `wave` output
// writes what the speakers would get, and a player turning in a fight must
// hear the monster move from one ear to the other. The loopback renderer of
// the render tests is not the only witness.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/trace_lines.h"
#include "program_test.h"
#include "render/mix.h"
#include "support/scratch_folder.h"

namespace e2e {
namespace {

using WaveOutputTest = ProgramTest;

constexpr std::string_view kRight = "\x1b[C";
constexpr Millis kHeardFor{1200};  // how long each placement is listened to

// Where the monster was and from when, as the trace tells it.
struct Placement {
    long long ms;
    float x;
};

std::vector<Placement> monsterPlacements(ProgramRun& run) {
    namespace lines = platform::trace_lines;
    std::vector<Placement> placements;
    int monster = 0;  // its handle, once it came
    for (const TraceLine& line : run.trace().lines()) {
        if (const auto play = lines::Play3D::parse(line.text);
            play && play->engine == "szornymotor" && play->file == "hangok/szorny.wav") {
            monster = play->handle;
            placements.push_back({line.ms, play->at.X});
        } else if (const auto moved = lines::SetPosition::parse(line.text);
                   moved && monster != 0 && moved->id == monster) {
            placements.push_back({line.ms, moved->at.X});
        }
    }
    return placements;
}

TEST_F(WaveOutputTest, TheMonsterIsHeardOnItsSideInTheWrittenMixAsThePlayerTurns) {
    std::vector<std::string> arguments{"--hrtf=off"};
    const auto jingleSkipped = skipJingle();
    arguments.insert(arguments.end(), jingleSkipped.begin(), jingleSkipped.end());
    Launch launch = ProgramTest::launch(arguments);
    const test_support::ScratchFolder folder;
    const std::filesystem::path written = folder / "mix.wav", config = folder / "alsoft.conf";
    std::ofstream(config) << "[wave]\nfile = " << written.string() << "\n";
    launch.nullSoundOutput = false;
    launch.environment = {"ALSOFT_DRIVERS=wave", "ALSOFT_CONF=" + config.string()};

    std::vector<Placement> placements;
    {
        ProgramRun run(launch);
        ASSERT_TRUE(enterGame(run));
        ASSERT_TRUE(walkIntoAFight(run));
        // Where it came first, then four turns, each heard for a while; a turn
        // the special weapon's call took is turned again.
        std::this_thread::sleep_for(kHeardFor);
        for (int turns = 0, tries = 0; turns < 4 && tries < 8; ++tries) {
            run.type(kRight);
            if (!run.await("key 77", Millis(3000)) || !run.await("setPosition", Millis(3000))) continue;
            ++turns;
            std::this_thread::sleep_for(kHeardFor);
        }
        // A signal ends the program where it stands; the file holds what was mixed.
        run.signal(SIGTERM);
        ASSERT_TRUE(run.awaitExit()) << run.report();
        placements = monsterPlacements(run);
        // The device opens with the first engine; the file's first sample is then.
        const auto& lines = run.trace().lines();
        const auto opened = std::find_if(lines.begin(), lines.end(),
                                         [](const TraceLine& l) { return l.text.starts_with("create "); });
        ASSERT_NE(opened, lines.end());
        for (Placement& placement : placements) placement.ms -= opened->ms;
    }
    ASSERT_GE(placements.size(), 5u) << "the first placement and four turns";
    placements.push_back({placements.back().ms + kHeardFor.count(), 0});  // the end of the last
    const render::Mix mix = render::readMix(written.string());
    ASSERT_EQ(mix.channels, 2) << "OpenAL Soft's wave output in stereo at " << written;

    // Each placement heard from a little after it began to a little before the next.
    std::string heard;
    for (const Placement& p : placements) heard += std::to_string(p.ms) + " ms: x=" + std::to_string(p.x) + "\n";
    double centre = 0, right = 0, left = 0;
    int centres = 0, rights = 0, lefts = 0;
    for (std::size_t i = 0; i + 1 < placements.size(); ++i) {
        if (placements[i + 1].ms - placements[i].ms < 600) continue;  // moved again at once
        const double from = placements[i].ms + 200, to = placements[i + 1].ms - 100;
        const double balance = mix.rmsDb(1, from, to) - mix.rmsDb(0, from, to);  // right over left
        heard += "right over left from " + std::to_string(placements[i].ms) + " ms: " + std::to_string(balance) + " dB\n";
        if (placements[i].x > 0) right += balance, ++rights;
        else if (placements[i].x < 0) left += balance, ++lefts;
        else centre += balance, ++centres;
    }
    SCOPED_TRACE("monster placements, from the device's opening, and what was heard:\n" + heard);
    ASSERT_GT(centres, 0);
    ASSERT_GT(rights, 0);
    ASSERT_GT(lefts, 0);
    centre /= centres;
    EXPECT_GE(right / rights - centre, 2.0) << "a monster on the right is heard right of centre";
    EXPECT_LE(left / lefts - centre, -2.0) << "a monster on the left is heard left of centre";
}

}  // namespace
}  // namespace e2e
