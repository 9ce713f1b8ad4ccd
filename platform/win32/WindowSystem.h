// The window system's own state: classes, windows, the message queue and the
// keyboard, shared by the files of platform/win32 (platform-internal).
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "windows.h"

namespace platform::win32 {

// A point or size as a message's lParam: x in the low word, y in the high.
inline LPARAM pointParameter(LONG x, LONG y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

// ---- Time (Time.cpp) ----
// GetTickCount's own clock, never the test hook's: stamping messages must
// not move a virtual clock that counts its readings.
DWORD monotonicMilliseconds();

// ---- Video (Video.cpp) ----
// Initialises SDL's video once; with no display the offscreen driver is used.
bool ensureVideo();
bool videoReady();
// True when windows appear on a real screen (X11 or Wayland, not offscreen).
bool displayAvailable();

// ---- Window classes (WindowClasses.cpp) ----
struct WindowClass {
    std::string name;
    UINT style = 0;
    WNDPROC procedure = nullptr;
    int windowExtraBytes = 0;
    HINSTANCE instance = nullptr;
    HCURSOR cursor = nullptr;
};
// The class registered under that name (without regard to case) or with
// that atom in the place of the name, or null.
const WindowClass* findClass(const char* name);
// A wide class name as findClass takes it (UTF-8 kept in utf8); an atom in
// the place of the name stays the number it is.
const char* classNameOf(LPCWSTR className, std::string& utf8);

// ---- Windows (Windows.cpp) ----
struct Window {
    HWND handle = nullptr;
    WNDPROC procedure = nullptr;
    std::string className;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT outer{};  // screen coordinates
    LONG_PTR userData = 0;
    LONG_PTR identifier = 0;
    HINSTANCE instance = nullptr;
    std::vector<BYTE> extraBytes;
    SDL_Window* sdl = nullptr;
    bool visible = false;
    bool needsPaint = true;
    bool destroying = false;
    // Client origins and sizes we gave SDL whose events have not come back:
    // SDL reports each later, and a stale one must not undo a newer one.
    std::vector<POINT> pendingMoves;
    std::vector<SIZE> pendingSizes;
};

Window* findWindow(HWND handle);
// The window an SDL event names, or null.
Window* findWindowBySdlId(Uint32 windowId);
// Every window, in creation order.
std::vector<HWND> allWindows();
// Whether a shown window waits for WM_PAINT (asked by every empty pump, so it allocates nothing).
bool anyWindowNeedsPaint();

struct Frame {
    LONG left, top, right, bottom;
};
Frame frameOf(DWORD style, bool menu);
RECT clientOnScreen(const Window& window);
// The window system itself moved or sized the client area (a window manager,
// the user): update the outer rectangle and send WM_MOVE / WM_SIZE.
void clientMovedBySystem(HWND handle, int x, int y);
void clientSizedBySystem(HWND handle, int width, int height);
HWND focusWindow();
// SDL gave or took the keyboard focus: WM_SETFOCUS / WM_KILLFOCUS follow.
void focusChangedBySystem(HWND handle, bool gained);

// ---- Message queue (MessageQueue.cpp) ----
// Appends a message as the window system's input (no handle check).
void postInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Drops every queued message of a window that is going away.
void dropMessagesOf(HWND window);

// ---- SDL events (SdlEvents.cpp) ----
// Takes SDL's pending events and queues them as window messages.
void translatePendingEvents();

// ---- Keyboard (Keyboard.cpp) ----
// Virtual-key code of an SDL key, 0 for none; learns layout characters.
BYTE virtualKeyOf(const SDL_Keysym& key);
// A key message is being dispatched: the key state follows it.
void noteKeyMessage(UINT message, WPARAM wParam);
bool keyHeld(int virtualKey);
// Learns the characters of the current layout's keys from SDL's keymap.
void learnLayout();
// A key was pressed with these modifiers; the text SDL reports next (a
// single Latin-1 character) is what the key makes with them.
void keyPressedWith(BYTE virtualKey, Uint16 modifiers);
void learnTypedText(const char* utf8);
// Brings the toggle states in line with SDL's modifier state.
void syncToggles(SDL_Keymod modifiers);

// ---- Cursor (Cursor.cpp) ----
void cursorSeenAt(int screenX, int screenY);
// Video has just started: the cursor's place and visibility reach SDL.
void cursorVideoStarted();

}  // namespace platform::win32
