/*
 * Reads an open file from its start in 64 KiB chunks at growing offsets. readRegularFile opens by
 * path and reports either the open's refusal or a read error in a FileText, not both.
 */
#include "platform/files/regular_file.h"

#include <algorithm>

namespace platform {

WholeFile readWhole(const os::InputFile& file, std::size_t atMost) {
    constexpr std::size_t kChunk = 64 * 1024;
    WholeFile whole;
    // The size only guides the reserve; the loop keeps reading past it while the file still gives
    // full chunks.
    whole.bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(file.size(), atMost)));
    while (whole.bytes.size() < atMost) {
        const std::size_t before = whole.bytes.size();
        const std::size_t want = std::min(kChunk, atMost - before);
        // The buffer grows by the chunk, the read fills its tail, and the next resize cuts it back
        // to what came.
        whole.bytes.resize(before + want);
        const auto into = std::span(reinterpret_cast<std::uint8_t*>(whole.bytes.data()) + before, want);
        const os::InputFile::Read read = file.readAt(before, into);
        whole.bytes.resize(before + read.count);
        if (read.error) {
            // A read error drops every byte already read, so the result holds either the whole
            // file or an error.
            whole.bytes.clear();
            whole.error = read.error;
            break;
        }
        if (read.count < want) break;  // the end of the file
    }
    return whole;
}

FileText readRegularFile(const std::string& path) {
    FileText read;
    const os::InputFile file = os::openRegularFile(path);
    if (!file) {
        read.refusal = file.refusal();
        read.error = file.error();
        return read;
    }
    WholeFile whole = readWhole(file);
    if (!whole) {
        // A read error after a good open is reported as a system error, so the FileText tests
        // false.
        read.refusal = os::OpenRefusal::systemError;
        read.error = whole.error;
        return read;
    }
    read.text = std::move(whole.bytes);
    return read;
}

}  // namespace platform
