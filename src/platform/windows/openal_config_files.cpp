#include "platform/os/openal_config_files.h"

#include <windows.h>
#include <shlobj.h>

#include "platform/files/utf8_path.h"

namespace platform::os {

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
