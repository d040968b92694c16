// Reading a 200 MB WAV file into a CWave record and saving it under another
// name, against the least that job can cost: reading the same file into one
// buffer and writing that buffer out with plain POSIX calls. Both run in one
// process on the same file, warm in memory. The peak memory of each
// is measured in a child process of its own, as a multiple of the file size.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include "wave/wave.h"

namespace fs = std::filesystem;

namespace {

// bench/run --quick: 2 MB, to show that it works.
const std::uint32_t kDataBytes = std::getenv("VAKSOTET_BENCH_QUICK") != nullptr ? 2u * 1000 * 1000 : 200u * 1000 * 1000;

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void putText(std::vector<std::uint8_t>& out, const char* text) {
    for (; *text != '\0'; ++text) out.push_back(static_cast<std::uint8_t>(*text));
}

void writeAll(int fd, const std::uint8_t* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t written = ::write(fd, bytes, count);
        if (written <= 0) throw std::runtime_error("write failed");
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
}

void readAll(int fd, std::uint8_t* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t got = ::read(fd, bytes, count);
        if (got <= 0) throw std::runtime_error("read failed");
        bytes += got;
        count -= static_cast<std::size_t>(got);
    }
}

// Memory-backed when there is room, so the disk's write-back (seconds of
// noise on a shared machine) stays out of a comparison of copies in memory.
fs::path baseFolder() {
    struct statvfs room {};
    if (::statvfs("/dev/shm", &room) == 0 && room.f_bavail * room.f_frsize > (std::uint64_t{2} << 30))
        return "/dev/shm";
    return fs::temp_directory_path();
}

// A temporary folder holding the 200 MB input, made once for the whole run.
class Fixture {
public:
    Fixture() {
        std::string pattern = (baseFolder() / "wavebench.XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        folder_ = pattern;
        writeInput();
    }
    ~Fixture() {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    std::string input() const { return (folder_ / "big.wav").string(); }
    std::string output() const { return (folder_ / "saved.wav").string(); }
    std::uint64_t inputBytes() const { return fs::file_size(input()); }

private:
    // A 16-bit stereo PCM file at 44.1 kHz: the canonical header, then the samples.
    void writeInput() {
        std::vector<std::uint8_t> header;
        putText(header, "RIFF");
        put32(header, 36 + kDataBytes);
        putText(header, "WAVEfmt ");
        put32(header, 16);
        for (std::uint8_t b : {1, 0, 2, 0}) header.push_back(b);
        put32(header, 44100);
        put32(header, 44100 * 4);
        for (std::uint8_t b : {4, 0, 16, 0}) header.push_back(b);
        putText(header, "data");
        put32(header, kDataBytes);

        const int fd = ::open(input().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) throw std::runtime_error("cannot create the input");
        writeAll(fd, header.data(), header.size());
        std::vector<std::uint8_t> block(1 << 20);
        for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i * 31 + 7);
        for (std::uint32_t left = kDataBytes; left > 0;) {
            const std::uint32_t piece = std::min<std::uint32_t>(left, static_cast<std::uint32_t>(block.size()));
            writeAll(fd, block.data(), piece);
            left -= piece;
        }
        ::close(fd);
    }

    fs::path folder_;
};

Fixture& fixture() {
    static Fixture shared;
    return shared;
}

void readAndSave() {
    CWave wave(fixture().input());
    wave.setFileName(fixture().output());
    wave.saveToFile();
}

void plainReadAndWrite() {
    const int in = ::open(fixture().input().c_str(), O_RDONLY);
    struct stat status {};
    ::fstat(in, &status);
    const auto size = static_cast<std::size_t>(status.st_size);
    auto* bytes = static_cast<std::uint8_t*>(std::malloc(size));
    readAll(in, bytes, size);
    ::close(in);
    const int out = ::open(fixture().output().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    writeAll(out, bytes, size);
    ::close(out);
    std::free(bytes);
}

// The highest resident memory of a child that does `job` once, in bytes.
template <typename Job>
double childPeakBytes(Job job) {
    const pid_t child = ::fork();
    if (child == 0) {
        try {
            job();
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    struct rusage usage {};
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the measuring child failed");
    return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

double secondsOf(void (*job)()) {
    const auto start = std::chrono::steady_clock::now();
    job();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The two jobs take turns, so a change in the machine's load falls on both.
void BM_WaveReadSaveAgainstPlain(benchmark::State& state) {
    const double fileBytes = static_cast<double>(fixture().inputBytes());
    plainReadAndWrite();  // warm: the input in memory, the output file in place
    readAndSave();
    std::vector<double> plain, wave;
    for (auto _ : state) {
        plain.push_back(secondsOf(plainReadAndWrite));
        wave.push_back(secondsOf(readAndSave));
    }
    std::sort(plain.begin(), plain.end());
    std::sort(wave.begin(), wave.end());
    const double plainMedian = plain[plain.size() / 2], waveMedian = wave[wave.size() / 2];
    state.counters["plain_ms"] = plainMedian * 1000;
    state.counters["wave_ms"] = waveMedian * 1000;
    state.counters["time_ratio"] = waveMedian / plainMedian;

    const double idle = childPeakBytes([] {});
    state.counters["plain_peak_x_file"] = childPeakBytes(plainReadAndWrite) / fileBytes;
    state.counters["wave_peak_x_file"] = childPeakBytes(readAndSave) / fileBytes;
    state.counters["wave_extra_peak_x_file"] = (childPeakBytes(readAndSave) - idle) / fileBytes;
}

BENCHMARK(BM_WaveReadSaveAgainstPlain)->Unit(benchmark::kMillisecond)->Iterations(9)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
