#include "platform/os/openal_config_files.h"

#include <windows.h>
#include <shlobj.h>

namespace platform::os {
namespace {

// A path as the UTF-8 the files interface takes.
std::string utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

// OpenAL Soft 1.24 on Windows reads alsoft.ini in the roaming application
// data folder as the shell names it (not %APPDATA%: it asks the shell), then
// alsoft.ini beside the program; ALSOFT_CONF comes last.
std::vector<std::string> openAlSoftConfigFiles(const Environment&, const std::filesystem::path& programFolder) {
    std::vector<std::string> files;
    wchar_t roaming[MAX_PATH];
    if (::SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_DONT_VERIFY, nullptr, SHGFP_TYPE_CURRENT, roaming) ==
        S_OK)
        files.push_back(utf8Of(std::filesystem::path(roaming) / L"alsoft.ini"));
    if (!programFolder.empty()) files.push_back(utf8Of(programFolder / L"alsoft.ini"));
    return files;
}

}  // namespace platform::os
