// A private sound server for one test: PulseAudio, or PipeWire with
// pipewire-pulse and WirePlumber on a session bus of its own, each with a null
// sink named "game" in a runtime folder of its own. Only the processes it
// started are ever signalled, by their ids. It can be killed (SIGKILL) and
// started again on the same socket, as a crash and a restart of the user's
// audio service do; and the sink's monitor can be recorded with parec.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace servers {

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::milliseconds;

enum class ServerKind { pulseaudio, pipewire };

inline const char* nameOf(ServerKind kind) { return kind == ServerKind::pulseaudio ? "PulseAudio" : "PipeWire"; }

inline bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string list = path != nullptr ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t end = std::min(list.find(':', start), list.size());
        const std::filesystem::path candidate = std::filesystem::path(list.substr(start, end - start)) / program;
        if (::access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// What a test needs installed to run a server of that kind and to record it.
inline std::vector<std::string> programsFor(ServerKind kind) {
    if (kind == ServerKind::pulseaudio) return {"pulseaudio", "pactl", "parec"};
    return {"pipewire", "pipewire-pulse", "wireplumber", "dbus-daemon", "pactl", "parec"};
}

// A child process started by this test, ended by its id.
class Child {
public:
    Child() = default;
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
          const std::filesystem::path& log) {
        std::vector<char*> args;
        for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        std::vector<char*> env;
        for (const auto& variable : environment) env.push_back(const_cast<char*>(variable.c_str()));
        env.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        const int failed = posix_spawnp(&pid_, argv.front().c_str(), &actions, nullptr, args.data(), env.data());
        posix_spawn_file_actions_destroy(&actions);
        if (failed != 0) throw std::runtime_error("cannot start " + argv.front());
    }
    Child(Child&& other) noexcept : pid_(other.pid_) { other.pid_ = -1; }
    Child& operator=(Child&& other) noexcept {
        std::swap(pid_, other.pid_);
        return *this;
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { end(SIGTERM); }

    pid_t pid() const { return pid_; }
    bool running() const { return pid_ > 0; }
    void end(int signal) {
        if (pid_ <= 0) return;
        ::kill(pid_, signal);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
    // Waits for it to end by itself; false when it is still running after `timeout`.
    bool awaitExit(Millis timeout) {
        const auto deadline = Clock::now() + timeout;
        while (pid_ > 0 && Clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) pid_ = -1;
            else std::this_thread::sleep_for(Millis(10));
        }
        return pid_ <= 0;
    }

private:
    pid_t pid_ = -1;
};

class SoundServer {
public:
    explicit SoundServer(ServerKind kind) : kind_(kind) {
        char pattern[] = "/tmp/vaksotet-server-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
        dir_ = pattern;
        for (const char* sub : {"run", "run/pulse", "config", "state", "pulse-state"})
            std::filesystem::create_directories(dir_ / sub);
        if (kind_ == ServerKind::pipewire)
            bus_ = Child({"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + (dir_ / "bus").string()},
                         environment(), dir_ / "dbus.log");
        start();
    }
    ~SoundServer() {
        stopServers(SIGTERM);
        bus_.end(SIGTERM);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    ServerKind kind() const { return kind_; }
    const std::filesystem::path& dir() const { return dir_; }
    std::filesystem::path socket() const {
        return kind_ == ServerKind::pulseaudio ? dir_ / "native" : dir_ / "run" / "pulse" / "native";
    }
    // What the game and parec need to play and record through this server only.
    std::vector<std::string> clientEnvironment() const {
        return {"PULSE_SERVER=unix:" + socket().string(), "ALSOFT_DRIVERS=pulse",
                "PULSE_CLIENTCONFIG=" + (dir_ / "client.conf").string()};
    }

    // Starts the server, and waits until its socket answers and the sink is there.
    void start() {
        std::ofstream(dir_ / "client.conf") << "autospawn = no\n";
        if (kind_ == ServerKind::pulseaudio) {
            servers_.emplace_back(
                std::vector<std::string>{"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                                         "--use-pid-file=no", "--log-target=stderr",
                                         "--load=module-native-protocol-unix socket=" + socket().string() +
                                             " auth-anonymous=1",
                                         "--load=module-null-sink sink_name=game"},
                environment(), dir_ / "server.log");
        } else {
            servers_.emplace_back(std::vector<std::string>{"pipewire"}, environment(), dir_ / "server.log");
            awaitPath(dir_ / "run" / "pipewire-0");
            servers_.emplace_back(std::vector<std::string>{"wireplumber"}, environment(), dir_ / "server.log");
            servers_.emplace_back(std::vector<std::string>{"pipewire-pulse"}, environment(), dir_ / "server.log");
        }
        awaitPath(socket());
        socketAppeared_ = Clock::now();
        if (kind_ == ServerKind::pipewire) {
            pactl({"load-module", "module-null-sink", "sink_name=game"});
            pactl({"set-default-sink", "game"});
        }
        const auto deadline = Clock::now() + Millis(10000);
        while (!pactl({"list", "short", "sinks"}, "game") && Clock::now() < deadline)
            std::this_thread::sleep_for(Millis(50));
    }
    // A client's stream plays into the sink (pactl lists a sink input).
    bool hasStream() const { return pactl({"list", "short", "sink-inputs"}, "\t"); }
    // When the last start's socket appeared.
    Clock::time_point socketAppeared() const { return socketAppeared_; }
    // SIGKILL to every server process; the socket file it leaves behind goes, as
    // the restarted server would replace it.
    void kill() {
        stopServers(SIGKILL);
        std::error_code ignored;
        std::filesystem::remove(socket(), ignored);
    }

    // Records the sink's monitor into a raw file, 48 kHz 16-bit stereo, until
    // the returned child is ended.
    Child record(const std::filesystem::path& raw) const {
        std::error_code ignored;
        std::filesystem::remove(raw, ignored);
        return Child({"parec", "--device=game.monitor", "--raw", "--format=s16le", "--rate=48000", "--channels=2",
                      "--latency-msec=20", raw.string()},
                     withClient(), dir_ / "parec.log");
    }

private:
    std::vector<std::string> environment() const {
        std::vector<std::string> env = {"PATH=" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"),
                                        "HOME=" + dir_.string(),
                                        "XDG_RUNTIME_DIR=" + (dir_ / "run").string(),
                                        "XDG_CONFIG_HOME=" + (dir_ / "config").string(),
                                        "XDG_STATE_HOME=" + (dir_ / "state").string(),
                                        "PIPEWIRE_RUNTIME_DIR=" + (dir_ / "run").string(),
                                        "PULSE_RUNTIME_PATH=" + (dir_ / "run" / "pulse").string(),
                                        "PULSE_STATE_PATH=" + (dir_ / "pulse-state").string(),
                                        "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (dir_ / "bus").string()};
        return env;
    }
    std::vector<std::string> withClient() const {
        std::vector<std::string> env = environment();
        for (const auto& variable : clientEnvironment()) env.push_back(variable);
        return env;
    }
    // Runs pactl on this server; with `expect`, true when its output holds it.
    bool pactl(std::vector<std::string> args, const std::string& expect = "") const {
        args.insert(args.begin(), "pactl");
        const auto out = dir_ / "pactl.out";
        std::error_code ignored;
        std::filesystem::remove(out, ignored);
        Child child(args, withClient(), out);
        if (!child.awaitExit(Millis(5000))) return false;
        if (expect.empty()) return true;
        std::ifstream in(out);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return text.find(expect) != std::string::npos;
    }
    static void awaitPath(const std::filesystem::path& path) {
        const auto deadline = Clock::now() + Millis(10000);
        while (!std::filesystem::exists(path) && Clock::now() < deadline) std::this_thread::sleep_for(Millis(20));
    }
    void stopServers(int signal) {
        // pipewire-pulse first: the game's connection goes with it.
        for (auto it = servers_.rbegin(); it != servers_.rend(); ++it) it->end(signal);
        servers_.clear();
    }

    ServerKind kind_;
    std::filesystem::path dir_;
    Child bus_;
    std::vector<Child> servers_;
    Clock::time_point socketAppeared_{};
};

// The samples of a raw 48 kHz 16-bit stereo recording.
inline std::vector<std::int16_t> rawSamples(const std::filesystem::path& raw) {
    std::ifstream in(raw, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                               (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return samples;
}

// Above the dither of a silent mix.
inline bool audible(std::int16_t sample) { return sample > 30 || sample < -30; }

// 100 ms windows of a raw 48 kHz 16-bit stereo recording: true where anything is heard.
inline std::vector<bool> heardWindows(const std::filesystem::path& raw) {
    const std::vector<std::int16_t> samples = rawSamples(raw);
    constexpr std::size_t kWindowSamples = 2 * 4800;
    std::vector<bool> windows;
    for (std::size_t start = 0; start + kWindowSamples <= samples.size(); start += kWindowSamples) {
        bool heard = false;
        for (std::size_t i = start; i < start + kWindowSamples && !heard; ++i) heard = audible(samples[i]);
        windows.push_back(heard);
    }
    return windows;
}

}  // namespace servers
