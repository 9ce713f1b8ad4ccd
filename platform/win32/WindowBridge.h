// What the device stand-in needs of the window system: the SDL window that
// stands behind a window handle (platform-internal).
#pragma once

#include <SDL.h>

#include "windows.h"

namespace platform::win32 {

// Null for a null handle or a window that no longer exists. The desktop's
// handle has a hidden window of its own.
TARVINE_PLATFORM_API_CPP SDL_Window* sdlWindowOf(HWND window);

}  // namespace platform::win32
