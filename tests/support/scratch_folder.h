// A fresh temporary folder for a test (or a suite), removed with everything in it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace test_support {

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vaksotet-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        // A test may have taken the write permission away.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& below) const { return path_ / below; }

    // Makes the folder `below` with its parents; returns its path.
    std::filesystem::path folder(const std::filesystem::path& below) const {
        std::filesystem::create_directories(path_ / below);
        return path_ / below;
    }

    // Writes `text` into the file `below`; returns its path.
    std::filesystem::path file(const std::filesystem::path& below, const std::string& text = "") const {
        std::filesystem::create_directories((path_ / below).parent_path());
        std::ofstream(path_ / below) << text;
        return path_ / below;
    }

private:
    std::filesystem::path path_;
};

}  // namespace test_support
