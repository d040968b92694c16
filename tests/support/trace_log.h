// A trace read back: "<ms> <entry>" lines, with the questions a test asks of
// them. The tests read the virtual machine's trace through it.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace scripted {

// An entry matches a line when it is the whole line or the line's start up to
// a space ("key 1" does not match "key 13"; "play2D zenemotor hangok/menu.wav"
// matches the line with its flags).
bool entryMatches(std::string_view line, std::string_view entry);

class TraceLog {
public:
    struct Line {
        long long ms;
        std::string entry;
    };

    explicit TraceLog(std::vector<Line> lines) : lines_(std::move(lines)) {}
    // Lines that do not begin with a time stamp are left out.
    static TraceLog parse(const std::string& text);

    bool has(std::string_view entry) const { return find(entry) >= 0; }
    int count(std::string_view entry) const;
    // Each entry matches a line after the one the entry before it matched.
    bool inOrder(std::initializer_list<std::string_view> entries) const;
    // Time of the first line matching entry; -1 when there is none.
    long long timeOf(std::string_view entry) const;
    // The lines after the nth one matching entry (none when there are fewer).
    TraceLog after(std::string_view entry, int nth = 1) const;
    // The lines before the first one matching entry (all when there is none).
    TraceLog before(std::string_view entry) const;
    // Entries that begin with the text, in order ("play2D zenemotor hangok/menu/").
    std::vector<std::string> startingWith(std::string_view text) const;
    const std::vector<Line>& lines() const { return lines_; }

    friend std::ostream& operator<<(std::ostream& out, const TraceLog& log);

private:
    long long find(std::string_view entry, std::size_t from = 0, int nth = 1) const;
    std::vector<Line> lines_;
};

}  // namespace scripted
