// Whatever stands in the configuration file's place, loadConfig comes back at
// once: one warning, the defaults. A FIFO nobody writes to must not hold the
// start; nor a device (FIFOs and devices as POSIX systems have them).
#include "app/config_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <sstream>

#include "support/scratch_folder.h"

namespace {

TEST(ConfigFileTest, AFifoOrADeviceWarnsOnceAtOnceAndTheDefaultsHold) {
    namespace fs = std::filesystem;
    test_support::ScratchFolder scratch;
    const struct {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* why;
    } cases[] = {
        {"fifo", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, "it is not a regular file"},
        {"device", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); }, "it is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path home = scratch / c.name, file = app::configFile(home);
        fs::create_directories(file.parent_path());
        c.make(file);
        std::ostringstream warnings;
        auto loaded = std::async(std::launch::async, [&] { return app::loadConfig(file, warnings); });
        const bool prompt = loaded.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
        if (!prompt) {  // a reader stuck in the FIFO's open is freed by a writer
            const int writer = ::open(file.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) ::close(writer);
        }
        const app::Options options = loaded.get();
        EXPECT_TRUE(prompt) << "loadConfig waited on the " << c.name;
        EXPECT_EQ(options.sound.hrtf, app::Options{}.sound.hrtf);
        EXPECT_EQ(options.sound.latency, app::Options{}.sound.latency);
        EXPECT_EQ(warnings.str(),
                  "vaksotet: cannot read " + file.string() + ": " + c.why + "; using the defaults\n");
    }
}

}  // namespace
