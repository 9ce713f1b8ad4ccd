// MessageBoxA: a real SDL message box on a display, one line on standard
// error without one (or when SDL cannot show the box). Tests record boxes.
#include <cstdio>

#include "common/WideText.h"
#include "common/hooks.h"
#include "win32/WindowBridge.h"
#include "win32/WindowSystem.h"

namespace {

Uint32 sdlIconOf(UINT type) {
    switch (type & MB_ICONMASK) {
        case MB_ICONHAND:
            return SDL_MESSAGEBOX_ERROR;
        case MB_ICONEXCLAMATION:
            return SDL_MESSAGEBOX_WARNING;
        default:
            return SDL_MESSAGEBOX_INFORMATION;
    }
}

}  // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    if (platform::hooks::messageBoxesRecorded()) {
        platform::hooks::recordMessageBox(text, caption, type);
        return IDOK;
    }
    const char* shownText = text ? text : "";
    const char* shownCaption = caption ? caption : "";
    if (platform::win32::displayAvailable() &&
        SDL_ShowSimpleMessageBox(sdlIconOf(type), shownCaption, shownText, platform::win32::sdlWindowOf(owner)) == 0) {
        return IDOK;
    }
    std::fprintf(stderr, "[%s] %s\n", shownCaption, shownText);
    return IDOK;
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    return MessageBoxA(owner, text ? platform::utf8FromWide(text).c_str() : nullptr,
                       caption ? platform::utf8FromWide(caption).c_str() : nullptr, type);
}
