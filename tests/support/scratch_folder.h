// A fresh temporary folder for a test (or a suite), removed with everything in it.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

namespace test_support {

class ScratchFolder {
public:
    // A name no other folder has: create_directory makes it only where
    // nothing stands, so a name taken meanwhile is passed over.
    ScratchFolder() {
        std::random_device seed;
        std::mt19937_64 names(seed());
        const std::filesystem::path temporary = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::filesystem::path candidate = temporary / ("vaksotet-test-" + std::to_string(names()));
            if (!std::filesystem::create_directory(candidate)) continue;
            std::filesystem::permissions(candidate, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace);
            path_ = candidate;
            return;
        }
        throw std::runtime_error("no fresh scratch folder in " + temporary.string());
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
