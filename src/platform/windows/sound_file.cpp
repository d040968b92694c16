#include <cwchar>  // before sndfile.h, whose wide open names wchar_t

#include "platform/os/sound_file.h"
#include "platform/windows/text.h"

namespace platform::os {

SNDFILE* openSoundFile(const std::string& path, int mode, SF_INFO* info) {
    return sf_wchar_open(windows::wideOf(path).c_str(), mode, info);
}

}  // namespace platform::os
