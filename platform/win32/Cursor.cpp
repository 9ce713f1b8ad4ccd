// The cursor: its screen position (followed from SDL's mouse events and set
// by SetCursorPos) and ShowCursor's display counter.
#include "win32/WindowSystem.h"

namespace platform::win32 {

namespace {

struct CursorState {
    POINT position{0, 0};
    int displayCount = 0;  // visible while 0 or more
};

CursorState& cursor() {
    static CursorState state;
    return state;
}

void applyVisibility() { SDL_ShowCursor(cursor().displayCount >= 0 ? SDL_ENABLE : SDL_DISABLE); }

}  // namespace

void cursorSeenAt(int screenX, int screenY) { cursor().position = {screenX, screenY}; }

void cursorVideoStarted() {
    if (displayAvailable()) {
        int x = 0;
        int y = 0;
        SDL_GetGlobalMouseState(&x, &y);
        cursor().position = {x, y};
    }
    applyVisibility();
}

}  // namespace platform::win32

using namespace platform::win32;

BOOL GetCursorPos(LPPOINT point) {
    if (point == nullptr) {
        return FALSE;
    }
    *point = cursor().position;
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    cursor().position = {x, y};
    if (videoReady() && displayAvailable()) {
        SDL_WarpMouseGlobal(x, y);
    }
    return TRUE;
}

int ShowCursor(BOOL show) {
    cursor().displayCount += show ? 1 : -1;
    if (videoReady()) {
        applyVisibility();
    }
    return cursor().displayCount;
}
