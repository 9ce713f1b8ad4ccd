// What the stand-ins read of the test hooks (platform-internal).
#pragma once

#include "common/testing.h"

namespace platform::hooks {

// The replacement tick source, or null.
DWORD (*tickSource())();
bool messageBoxesRecorded();
void recordMessageBox(const char* text, const char* caption, UINT type);

}  // namespace platform::hooks
