// SDL events as Win32 input: keys with virtual-key codes (each auto-repeat
// a new press), the mouse in client coordinates with the wheel in steps of
// 120, the close button (and SIGTERM's SDL_QUIT) as WM_CLOSE, the pointer
// leaving as WM_MOUSELEAVE, moves and sizes as WM_MOVE and WM_SIZE.
#include "win32/WindowSystem.h"

namespace platform::win32 {

namespace {

WPARAM mouseKeys() {
    WPARAM keys = 0;
    Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
    if (buttons & SDL_BUTTON_LMASK) {
        keys |= MK_LBUTTON;
    }
    if (buttons & SDL_BUTTON_RMASK) {
        keys |= MK_RBUTTON;
    }
    if (buttons & SDL_BUTTON_MMASK) {
        keys |= MK_MBUTTON;
    }
    if (keyHeld(VK_SHIFT)) {
        keys |= MK_SHIFT;
    }
    if (keyHeld(VK_CONTROL)) {
        keys |= MK_CONTROL;
    }
    return keys;
}

// The client point of a mouse event; the cursor position follows it.
LPARAM mouseAt(const Window& window, int x, int y) {
    RECT client = clientOnScreen(window);
    cursorSeenAt(client.left + x, client.top + y);
    return pointParameter(x, y);
}

void translateWindowEvent(const SDL_WindowEvent& event) {
    Window* window = findWindowBySdlId(event.windowID);
    if (window == nullptr) {
        return;
    }
    HWND handle = window->handle;
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE:
            postInput(handle, WM_CLOSE, 0, 0);
            break;
        case SDL_WINDOWEVENT_MOVED:
            clientMovedBySystem(handle, event.data1, event.data2);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            clientSizedBySystem(handle, event.data1, event.data2);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            window->needsPaint = true;
            break;
        case SDL_WINDOWEVENT_LEAVE:
            postInput(handle, WM_MOUSELEAVE, 0, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            focusChangedBySystem(handle, true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            focusChangedBySystem(handle, false);
            break;
        default:
            break;
    }
}

void translateKey(const SDL_KeyboardEvent& event) {
    Window* window = findWindowBySdlId(event.windowID);
    if (window == nullptr) {
        // SDL sends keys without a window while it has no keyboard focus.
        window = findWindow(focusWindow());
    }
    BYTE virtualKey = virtualKeyOf(event.keysym);
    if (window == nullptr || virtualKey == 0) {
        return;
    }
    bool down = event.type == SDL_KEYDOWN;
    bool alt = (event.keysym.mod & KMOD_ALT) != 0 || virtualKey == VK_MENU;
    bool control = (event.keysym.mod & KMOD_CTRL) != 0;
    // Alt (without Ctrl, which makes AltGr) and F10 go to the system.
    bool system = virtualKey == VK_F10 || (alt && !control);
    UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    // lParam: repeat count 1, context bit 29 for Alt, bit 30 the key was
    // down before (repeats and releases), bit 31 a release.
    DWORD bits = 1;
    if (alt && virtualKey != VK_MENU) {
        bits |= 1u << 29;
    }
    if (!down || event.repeat) {
        bits |= 1u << 30;
    }
    if (!down) {
        bits |= 1u << 31;
    } else {
        keyPressedWith(virtualKey, event.keysym.mod);
    }
    postInput(window->handle, message, virtualKey, static_cast<LPARAM>(bits));
}

void translateButton(const SDL_MouseButtonEvent& event) {
    Window* window = findWindowBySdlId(event.windowID);
    if (window == nullptr) {
        return;
    }
    bool down = event.type == SDL_MOUSEBUTTONDOWN;
    UINT message = 0;
    switch (event.button) {
        case SDL_BUTTON_LEFT:
            message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
            break;
        case SDL_BUTTON_MIDDLE:
            message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
            break;
        case SDL_BUTTON_RIGHT:
            message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
            break;
        default:
            return;  // the side buttons have no message here
    }
    LPARAM at = mouseAt(*window, event.x, event.y);
    postInput(window->handle, message, mouseKeys(), at);
}

void translateWheel(const SDL_MouseWheelEvent& event) {
    Window* window = findWindowBySdlId(event.windowID);
    int notches = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.y : event.y;
    if (window == nullptr || notches == 0) {
        return;
    }
    int delta = notches * WHEEL_DELTA;
    POINT cursor{};
    GetCursorPos(&cursor);
    postInput(window->handle, WM_MOUSEWHEEL,
              MAKEWPARAM(static_cast<WORD>(mouseKeys()), static_cast<WORD>(static_cast<SHORT>(delta))),
              pointParameter(cursor.x, cursor.y));
}

void translate(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            // SIGTERM (or the desktop asking to end the session).
            for (HWND handle : allWindows()) {
                postInput(handle, WM_CLOSE, 0, 0);
            }
            break;
        case SDL_WINDOWEVENT:
            translateWindowEvent(event.window);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            translateKey(event.key);
            break;
        case SDL_TEXTINPUT:
            learnTypedText(event.text.text);
            break;
        case SDL_KEYMAPCHANGED:
            learnLayout();
            break;
        case SDL_MOUSEMOTION:
            if (Window* window = findWindowBySdlId(event.motion.windowID)) {
                LPARAM at = mouseAt(*window, event.motion.x, event.motion.y);
                postInput(window->handle, WM_MOUSEMOVE, mouseKeys(), at);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            translateButton(event.button);
            break;
        case SDL_MOUSEWHEEL:
            translateWheel(event.wheel);
            break;
        default:
            break;
    }
}

}  // namespace

void translatePendingEvents() {
    SDL_PumpEvents();
    SDL_Event events[64];
    int count = 0;
    while ((count = SDL_PeepEvents(events, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0) {
        for (int i = 0; i < count; ++i) {
            translate(events[i]);
        }
    }
}

}  // namespace platform::win32
