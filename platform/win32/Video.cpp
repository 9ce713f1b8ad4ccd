// SDL's video, initialised by the first call that needs a window or the
// display. With neither DISPLAY nor WAYLAND_DISPLAY set, SDL's offscreen
// driver is chosen (unless SDL_VIDEODRIVER already names one), so windows,
// messages and OpenGL work on a machine without a screen.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "win32/WindowSystem.h"

namespace platform::win32 {

namespace {

bool hasEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

bool screenless(const char* driver) {
    return driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

bool initialised = false;

}  // namespace

bool displayAvailable() {
    if (initialised) {
        return !screenless(SDL_GetCurrentVideoDriver());
    }
    if (hasEnvironment("SDL_VIDEODRIVER")) {
        return !screenless(std::getenv("SDL_VIDEODRIVER"));
    }
    return hasEnvironment("DISPLAY") || hasEnvironment("WAYLAND_DISPLAY");
}

bool videoReady() { return initialised; }

bool ensureVideo() {
    if (initialised) {
        return true;
    }
    if (!hasEnvironment("SDL_VIDEODRIVER") && !hasEnvironment("DISPLAY") && !hasEnvironment("WAYLAND_DISPLAY")) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    // The host decides what closing a window means: no SDL_QUIT of its own
    // when the last window closes (SIGTERM still gives SDL_QUIT).
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "window system: SDL video failed: %s\n", SDL_GetError());
        return false;
    }
    initialised = true;
    // The OpenGL library stays loaded while the process runs: SDL would
    // otherwise unload it with the last window and load it again with the
    // next, and the driver's own allocations would be lost with it.
    if (SDL_GL_LoadLibrary(nullptr) != 0) {
        std::fprintf(stderr, "window system: no OpenGL library: %s\n", SDL_GetError());
    }
    syncToggles(SDL_GetModState());
    learnLayout();
    cursorVideoStarted();
    return true;
}

}  // namespace platform::win32

int GetSystemMetrics(int index) {
    return index == SM_CMONITORS && platform::win32::displayAvailable() ? 1 : 0;
}
