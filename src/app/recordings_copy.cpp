/*
 * Keeps a per-user copy of the recordings current. markOf writes a text naming the source folder
 * and each file's relative path, size and write time. copyRecordings compares that text with the
 * mark stored in an existing copy. On any mismatch, it copies the recordings into a sibling
 * .hangok.new, writes the mark there, removes the old copy and renames the new folder into its
 * place. isRecordingsCopy recognizes a copy by its mark file and never by a symlink.
 */
#include "app/recordings_copy.h"

#include <algorithm>
#include <vector>

#include "app/cannot.h"
#include "platform/files/regular_file.h"
#include "platform/files/utf8_path.h"

namespace app {

namespace {

namespace fs = std::filesystem;

constexpr const char* kMark = ".copied-from";

// What the copy is made from: the recordings' folder, then each file with its
// size and the time it was last written, in order of their paths.
std::optional<std::string> markOf(const fs::path& recordings, std::error_code& error) {
    std::vector<std::string> lines;
    // Any iteration or status error ends the scan and makes the whole mark nullopt. Entries that
    // are not regular files are skipped.
    for (fs::recursive_directory_iterator it(recordings, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error) || error) continue;
        const auto size = it->file_size(error);
        const auto written = it->last_write_time(error);
        if (error) break;
        lines.push_back(platform::utf8Of(it->path().lexically_relative(recordings)) + " " + std::to_string(size) +
                        " " + std::to_string(written.time_since_epoch().count()));
    }
    if (error) return std::nullopt;
    // Sorting makes the same files give the same mark whatever order the directory lists them in.
    std::sort(lines.begin(), lines.end());
    std::string mark = platform::utf8Of(recordings) + "\n";
    for (const auto& line : lines) mark += line + "\n";
    return mark;
}

std::error_code writeMark(const fs::path& file, const std::string& mark) {
    auto out = platform::os::OutputFile::createNew(platform::utf8Of(file));
    if (!out) return out.error();
    if (auto error = out.write(mark)) return error;
    return out.close();
}

}  // namespace

bool isRecordingsCopy(const fs::path& folder) {
    std::error_code error;
    // A symlink at `folder` is never taken as a copy, even if the folder it points to holds the
    // mark.
    return !fs::is_symlink(fs::symlink_status(folder, error)) && fs::is_directory(folder, error) &&
           fs::is_regular_file(folder / kMark, error);
}

std::optional<std::string> copyRecordings(const fs::path& copy, const fs::path& recordings) {
    std::error_code error;
    const auto mark = markOf(recordings, error);
    if (!mark) return because(recordings, "read the recordings in", error.message());
    if (isRecordingsCopy(copy)) {
        const auto current = platform::readRegularFile(platform::utf8Of(copy / kMark));
        // A mark that cannot be read, or differs by any byte, leads to a full fresh copy.
        if (current && current.text == *mark) return std::nullopt;
    }
    // Copied whole beside it first: the folder never holds half a copy.
    const fs::path fresh = copy.parent_path() / ".hangok.new";
    // Leftovers of an earlier interrupted copy are cleared first. Each later step runs only if
    // every step before it succeeded.
    fs::remove_all(fresh, error);
    if (!error) fs::copy(recordings, fresh, fs::copy_options::recursive, error);
    if (!error) error = writeMark(fresh / kMark, *mark);
    if (!error) fs::remove_all(copy, error);
    if (!error) fs::rename(fresh, copy, error);
    if (error) {
        std::error_code ignored;
        // The partial new folder is removed, and a second error here is ignored so the first one
        // is the one reported.
        fs::remove_all(fresh, ignored);
        return because(copy, "copy the recordings into", error.message());
    }
    return std::nullopt;
}

}  // namespace app
