// The resources of a Windows program read from its file, as Explorer finds
// them: the PE headers lead to the resource section, whose three-level
// directory (type, name, language) leads to each resource's bytes; a version
// resource is a tree of UTF-16 keyed blocks. Every offset is checked against
// the file before it is followed: a damaged file is an exception, never a
// read past its end.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pe {

inline constexpr std::uint16_t kVersion = 16;   // RT_VERSION
inline constexpr std::uint16_t kManifest = 24;  // RT_MANIFEST

struct Version {
    std::uint16_t file[4] = {};     // the fixed part's FILEVERSION, major first
    std::uint16_t product[4] = {};  // and PRODUCTVERSION
    std::map<std::string, std::string> strings;  // StringFileInfo's values, in UTF-8
};

namespace detail {

inline std::uint32_t field(std::string_view bytes, std::size_t at, int size) {
    if (at > bytes.size() || bytes.size() - at < static_cast<std::size_t>(size))
        throw std::runtime_error("PE: a field at " + std::to_string(at) + " lies past the end");
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}
inline std::uint16_t u16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(field(bytes, at, 2));
}
inline std::uint32_t u32(std::string_view bytes, std::size_t at) { return field(bytes, at, 4); }

inline std::string_view slice(std::string_view bytes, std::size_t at, std::size_t size) {
    if (at > bytes.size() || bytes.size() - at < size) throw std::runtime_error("PE: a block lies past the end");
    return bytes.substr(at, size);
}

// A null-terminated UTF-16 text at `at`, as UTF-8; `end` gets the offset after its null.
inline std::string utf16z(std::string_view bytes, std::size_t at, std::size_t& end) {
    std::string text;
    for (;;) {
        std::uint32_t unit = u16(bytes, at);
        at += 2;
        if (unit == 0) break;
        if (unit >= 0xD800 && unit < 0xDC00) {
            const std::uint32_t low = u16(bytes, at);
            at += 2;
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
        if (unit < 0x80) {
            text += static_cast<char>(unit);
        } else if (unit < 0x800) {
            text += static_cast<char>(0xC0 | unit >> 6);
            text += static_cast<char>(0x80 | (unit & 0x3F));
        } else if (unit < 0x10000) {
            text += static_cast<char>(0xE0 | unit >> 12);
            text += static_cast<char>(0x80 | (unit >> 6 & 0x3F));
            text += static_cast<char>(0x80 | (unit & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | unit >> 18);
            text += static_cast<char>(0x80 | (unit >> 12 & 0x3F));
            text += static_cast<char>(0x80 | (unit >> 6 & 0x3F));
            text += static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    end = at;
    return text;
}

inline std::size_t aligned4(std::size_t at) { return (at + 3) & ~std::size_t{3}; }

// The entry for `id` in the resource directory at `directory` (an offset into
// the section), or the first entry when `id` is 0; its offset field.
inline std::optional<std::uint32_t> entry(std::string_view section, std::size_t directory, std::uint16_t id) {
    const std::size_t count = std::size_t{u16(section, directory + 12)} + u16(section, directory + 14);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = directory + 16 + 8 * i;
        const std::uint32_t name = u32(section, at);
        if (id == 0 || (!(name & 0x80000000u) && name == id)) return u32(section, at + 4);
    }
    return std::nullopt;
}

// A version block's children, walked for the String values (the third level
// under VS_VERSION_INFO: StringFileInfo, a language's table, its strings).
inline void strings(std::string_view block, std::size_t at, std::size_t end, int depth,
                    std::map<std::string, std::string>& out) {
    while (at + 6 <= end) {
        const std::size_t length = u16(block, at);
        if (length < 6 || at + length > end) throw std::runtime_error("PE: a version block's length is wrong");
        const std::size_t valueLength = u16(block, at + 2);
        std::size_t afterKey = 0;
        const std::string key = utf16z(block, at + 6, afterKey);
        const std::size_t value = aligned4(afterKey);
        if (depth == 2) {
            std::size_t unused = 0;
            out[key] = valueLength == 0 ? "" : utf16z(block, value, unused);
        } else if (depth < 2 && (depth > 0 || key == "StringFileInfo")) {
            strings(block, value, at + length, depth + 1, out);
        }
        at = aligned4(at + length);
    }
}

}  // namespace detail

// The bytes of the resource of `type` and `id` (its first language), or
// nullopt when the program has none.
inline std::optional<std::string> resource(std::string_view image, std::uint16_t type, std::uint16_t id) {
    using namespace detail;
    if (image.substr(0, 2) != "MZ") throw std::runtime_error("PE: no MZ header");
    const std::size_t header = u32(image, 0x3C);
    if (slice(image, header, 4) != std::string_view("PE\0\0", 4)) throw std::runtime_error("PE: no PE signature");
    const std::size_t sections = u16(image, header + 6);
    const std::size_t optional = header + 24;
    if (u16(image, optional) != 0x20B) throw std::runtime_error("PE: not a 64-bit program");
    if (u32(image, optional + 108) <= 2) return std::nullopt;  // no resource directory entry
    const std::uint32_t resourcesRva = u32(image, optional + 112 + 2 * 8);
    if (resourcesRva == 0) return std::nullopt;
    // The section that holds the resources: their addresses are relative to its start.
    const std::size_t table = optional + u16(image, header + 20);
    for (std::size_t s = 0; s < sections; ++s) {
        const std::size_t at = table + 40 * s;
        const std::uint32_t address = u32(image, at + 12), rawSize = u32(image, at + 16), raw = u32(image, at + 20);
        if (resourcesRva < address || resourcesRva >= address + rawSize) continue;
        const std::string_view section = slice(image, raw, rawSize);
        const std::size_t base = resourcesRva - address;
        std::size_t directory = base;
        for (const std::uint16_t level : {type, id, std::uint16_t{0}}) {
            const std::optional<std::uint32_t> next = entry(section, directory, level);
            if (!next) return std::nullopt;
            directory = base + (*next & 0x7FFFFFFFu);
            if (level == 0 && (*next & 0x80000000u)) throw std::runtime_error("PE: a language is a directory");
        }
        const std::uint32_t dataRva = u32(section, directory), size = u32(section, directory + 4);
        if (dataRva < address) throw std::runtime_error("PE: a resource lies outside its section");
        return std::string(slice(section, dataRva - address, size));
    }
    throw std::runtime_error("PE: no section holds the resources");
}

// A version resource's fixed versions and strings.
inline Version version(std::string_view block) {
    using namespace detail;
    Version version;
    std::size_t afterKey = 0;
    if (utf16z(block, 6, afterKey) != "VS_VERSION_INFO") throw std::runtime_error("PE: not a version resource");
    const std::size_t fixed = aligned4(afterKey);
    if (u32(block, fixed) != 0xFEEF04BDu) throw std::runtime_error("PE: the version's fixed part has no signature");
    for (int half = 0; half < 2; ++half) {
        const std::uint32_t fileWord = u32(block, fixed + 8 + 4 * half);
        const std::uint32_t productWord = u32(block, fixed + 16 + 4 * half);
        version.file[2 * half] = static_cast<std::uint16_t>(fileWord >> 16);
        version.file[2 * half + 1] = static_cast<std::uint16_t>(fileWord);
        version.product[2 * half] = static_cast<std::uint16_t>(productWord >> 16);
        version.product[2 * half + 1] = static_cast<std::uint16_t>(productWord);
    }
    const std::size_t total = u16(block, 0);
    strings(block, aligned4(fixed + u16(block, 2)), std::min(total, block.size()), 0, version.strings);
    return version;
}

}  // namespace pe
