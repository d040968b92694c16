// No second standard error to swap in: the decoder's notes go to the page's
// log with the rest of standard error.
#include "platform/os/standard_error_capture.h"

namespace platform::os {

bool startCapturingStandardError() { return false; }

std::string stopCapturingStandardError() { return {}; }

}  // namespace platform::os
