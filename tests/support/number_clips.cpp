/*
 * Builds a NumberClipsDirectory: in a scratch folder it writes the hangok/szamok/ clips, each the
 * same tiny 8 kHz mono 16-bit PCM WAV encoded byte by byte in little-endian order. It then makes
 * the folder the working directory, and the destructor returns to the earlier one before the
 * scratch folder is removed.
 */
#include "support/number_clips.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace scripted {
namespace {

// Low byte first, so 0x1234 is written as 0x34 then 0x12.
void putU16(std::vector<char>& bytes, std::uint16_t value) {
    bytes.push_back(static_cast<char>(value & 0xFF));
    bytes.push_back(static_cast<char>(value >> 8));
}

void putU32(std::vector<char>& bytes, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// Copies the four characters and leaves out the terminating NUL of the literal.
void putId(std::vector<char>& bytes, const char (&id)[5]) { bytes.insert(bytes.end(), id, id + 4); }

// A plain PCM clip: 8 kHz, mono, 16 bit, a few samples.
void writeClip(const std::filesystem::path& file) {
    constexpr std::uint32_t kSamples = 16;
    constexpr std::uint32_t kDataBytes = kSamples * 2;
    std::vector<char> bytes;
    putId(bytes, "RIFF");
    // RIFF's size leaves out its own 8-byte id and size field: 36 + 32 = 68.
    putU32(bytes, 36 + kDataBytes);  // 4 = "WAVE", 24 = "fmt " chunk, 8 = data header
    putId(bytes, "WAVE");
    putId(bytes, "fmt ");
    putU32(bytes, 16);
    putU16(bytes, 1);     // PCM
    putU16(bytes, 1);     // mono
    putU32(bytes, 8000);  // samples per second
    putU32(bytes, 16000); // bytes per second
    putU16(bytes, 2);     // block align
    putU16(bytes, 16);    // bits per sample
    putId(bytes, "data");
    putU32(bytes, kDataBytes);
    // Samples 0, 100, …, 1500, each two bytes, make up the 32 data bytes.
    for (std::uint32_t i = 0; i < kSamples; ++i) putU16(bytes, static_cast<std::uint16_t>(i * 100));
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

// previous_ is declared first, so it is captured before scratch_ exists. directory_ is declared
// after scratch_, so scratch_.path() is ready when directory_ is set from it.
NumberClipsDirectory::NumberClipsDirectory() : previous_(std::filesystem::current_path()) {
    const std::filesystem::path clips = directory_ / "hangok" / "szamok";
    std::filesystem::create_directories(clips);
    // 10 digits + 9 tens + 5 named clips = 24 files.
    for (int digit = 0; digit <= 9; ++digit) writeClip(clips / (std::to_string(digit) + ".wav"));
    for (int tens = 1; tens <= 9; ++tens) writeClip(clips / (std::to_string(tens) + "0.wav"));
    for (const char* name : {"tizen.wav", "huszon.wav", "ures.wav", "100.wav", "1000.wav"}) writeClip(clips / name);
    std::filesystem::current_path(directory_);
}

// The error_code form keeps the destructor from throwing if the earlier directory is gone. Members
// are destroyed after this body runs, so scratch_ removes the folder only once the process has
// left it.
NumberClipsDirectory::~NumberClipsDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

// A clip that is already gone is not an error: remove simply reports that nothing was removed.
void NumberClipsDirectory::removeClip(std::string_view name) {
    std::filesystem::remove(directory_ / "hangok" / "szamok" / std::string(name));
}

}  // namespace scripted
