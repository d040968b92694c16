/*
 * Reads and writes decimal numbers through from_chars and to_chars where the library has their
 * floating-point forms, and otherwise through strtof, strtod and snprintf. Before strtof or strtod
 * sees a text, plainNumber lets through only an optional minus, digits with at most one point,
 * and, when asked, an exponent. shortestTextByPrintf raises the precision until the scientific
 * text reads back equal, then builds the fixed spelling from the same digits and keeps the shorter
 * one.
 */
#include "platform/decimal.h"

#include <charconv>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

// Only what from_chars takes: an optional leading minus, digits, one point,
// and an exponent when asked for ("1e-07", "2.5E+3").
bool plainNumber(std::string_view text, bool exponent) {
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') ++i;
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') digits = true;
        else if (c == '.' && !point) point = true;
        else break;
    }
    // Digits may stand on either side of the point, so ".5" and "5." pass, but "." and "-" alone
    // do not.
    if (!digits) return false;
    if (i == text.size()) return true;
    // Without the exponent flag, "1e5" stops here. With it, the exponent needs at least one digit
    // after its optional sign, so "2e" and "2e+" are refused.
    if (!exponent || (text[i] != 'e' && text[i] != 'E')) return false;
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

}  // namespace

std::optional<float> parseFloatByStrtof(std::string_view text) {
    if (!plainNumber(text, true)) return std::nullopt;
    // strtof needs a NUL-terminated string, which a string_view need not be.
    const std::string copy(text);
    errno = 0;
    char* end = nullptr;
    const float value = std::strtof(copy.c_str(), &end);
    // errno is cleared first, so ERANGE here comes from this call only.
    if (end != copy.c_str() + copy.size() || errno == ERANGE) return std::nullopt;
    return value;
}

std::optional<double> parseFixedByStrtod(std::string_view text) {
    if (!plainNumber(text, false)) return std::nullopt;
    const std::string copy(text);
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || errno == ERANGE) return std::nullopt;
    return value;
}

// The fewest significant digits that read back as the value, then whichever
// of the fixed and the scientific spelling is shorter (fixed on a tie), as
// to_chars chooses.
std::string shortestTextByPrintf(float value) {
    char buffer[48];
    // Nine significant digits always read back as the same float, so the loop stops by precision
    // 8. The buffer keeps the last attempt; for 0.1f, precision 0 already gives "1e-01".
    for (int precision = 0; precision < 9; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*e", precision, static_cast<double>(value));
        if (std::strtof(buffer, nullptr) == value) break;
    }
    const std::string scientific = buffer;  // "-d.ddde+XX"
    const bool negative = scientific.front() == '-';
    const std::size_t e = scientific.find('e');
    std::string digits;
    // Keeps the mantissa's digits without sign or point: "1.25e+02" gives "125", with exponent 2.
    for (std::size_t i = negative ? 1 : 0; i < e; ++i)
        if (scientific[i] != '.') digits += scientific[i];
    const int exponent = std::atoi(scientific.c_str() + e + 1);
    std::string fixed;
    if (exponent >= 0) {
        // exponent + 1 digits stand before the point. For "1.5e+00", whole is 1, so the fixed text
        // is "1.5". For "1.25e+02", whole is 3 and every digit is whole.
        const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= whole) {
            // A whole number is written with all its digits, exact, as to_chars does.
            std::snprintf(buffer, sizeof buffer, "%.0f", static_cast<double>(value < 0 ? -value : value));
            fixed = buffer;
        } else
            fixed = digits.substr(0, whole) + "." + digits.substr(whole);
    } else {
        // "1.25e-03" gives "0." plus two zeros plus "125", that is "0.00125", 7 characters against
        // 8.
        fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    if (negative) fixed.insert(fixed.begin(), '-');
    // On equal length the fixed spelling is kept.
    return fixed.size() <= scientific.size() ? fixed : scientific;
}

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L

std::optional<float> parseFloat(std::string_view text) {
    float value = 0;
    // An empty text or a leading plus is refused before the call.
    if (text.empty() || text.front() == '+') return std::nullopt;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<double> parseFixed(std::string_view text) {
    double value = 0;
    if (text.empty() || text.front() == '+') return std::nullopt;
    // The fixed format takes no exponent.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string shortestText(float value) {
    char buffer[48];
    // Without a format, to_chars writes the shortest text that reads back; 48 bytes hold any
    // float's.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

#else

std::optional<float> parseFloat(std::string_view text) { return parseFloatByStrtof(text); }
std::optional<double> parseFixed(std::string_view text) { return parseFixedByStrtod(text); }
std::string shortestText(float value) { return shortestTextByPrintf(value); }

#endif

}  // namespace platform
