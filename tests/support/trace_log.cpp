/*
 * Parses a stamped trace into lines and answers a test's questions by scanning them from the front
 * with entryMatches. The private find is the one search the others rest on: its `from` lets
 * inOrder resume past the last match, and its `nth` lets after pick a later match. after and
 * before return new logs holding copies of a range of lines, so they can be queried again in the
 * same way.
 */
#include "support/trace_log.h"

#include <algorithm>
#include <sstream>

#include "platform/trace_lines.h"

namespace scripted {

// The check after starts_with demands that the entry end where the line ends or where a space
// begins, so "key 1" fails on "key 13" but matches "key 1 x".
bool entryMatches(std::string_view line, std::string_view entry) {
    if (!line.starts_with(entry)) return false;
    return line.size() == entry.size() || line[entry.size()] == ' ';
}

TraceLog TraceLog::parse(const std::string& text) {
    std::vector<Line> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const auto stamped = platform::trace_lines::splitStamp(line);
        // splitStamp gives nothing for a line without a leading time stamp, and such a line is
        // dropped.
        if (!stamped) continue;
        lines.push_back({stamped->ms, std::string(stamped->entry)});
    }
    return TraceLog(std::move(lines));
}

// nth counts down at each match at or after `from`, so nth 2 returns the index of the second
// match. An nth below 1 passes zero without stopping there and finds nothing.
long long TraceLog::find(std::string_view entry, std::size_t from, int nth) const {
    for (std::size_t i = from; i < lines_.size(); ++i)
        if (entryMatches(lines_[i].entry, entry) && --nth == 0) return static_cast<long long>(i);
    return -1;
}

int TraceLog::count(std::string_view entry) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                          [&](const Line& line) { return entryMatches(line.entry, entry); }));
}

// Each search starts one line past the previous match, so naming the same entry twice needs two
// matching lines. An empty list is true.
bool TraceLog::inOrder(std::initializer_list<std::string_view> entries) const {
    std::size_t from = 0;
    for (std::string_view entry : entries) {
        const long long at = find(entry, from);
        if (at < 0) return false;
        from = static_cast<std::size_t>(at) + 1;
    }
    return true;
}

long long TraceLog::timeOf(std::string_view entry) const {
    const long long at = find(entry);
    return at < 0 ? -1 : lines_[static_cast<std::size_t>(at)].ms;
}

TraceLog TraceLog::after(std::string_view entry, int nth) const {
    const long long at = find(entry, 0, nth);
    if (at < 0) return TraceLog({});
    return TraceLog(std::vector<Line>(lines_.begin() + at + 1, lines_.end()));
}

TraceLog TraceLog::before(std::string_view entry) const {
    const long long at = find(entry);
    // A missing entry keeps the whole log, unlike after, which then returns an empty one.
    if (at < 0) return *this;
    return TraceLog(std::vector<Line>(lines_.begin(), lines_.begin() + at));
}

std::vector<std::string> TraceLog::startingWith(std::string_view text) const {
    std::vector<std::string> found;
    for (const Line& line : lines_)
        if (line.entry.starts_with(text)) found.push_back(line.entry);
    return found;
}

// Writes each line as its ms and entry, indented under a heading, one per line.
std::ostream& operator<<(std::ostream& out, const TraceLog& log) {
    out << "trace:\n";
    for (const TraceLog::Line& line : log.lines_) out << "  " << line.ms << ' ' << line.entry << '\n';
    return out;
}

}  // namespace scripted
