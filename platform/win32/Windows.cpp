// Top-level windows over SDL windows: creation and destruction, geometry,
// showing, z-order, the window values and the default window procedure.
//
// The outer rectangle (frame included) is the window system's own record;
// the SDL window is the client area, placed at the client origin. The frame
// sizes follow the style (see frameOf), so AdjustWindowRect, GetWindowRect
// and ClientToScreen always agree with each other.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "common/WideText.h"
#include "common/testing.h"
#include "win32/WindowBridge.h"
#include "win32/WindowSystem.h"

namespace platform::win32 {

namespace {

// Keeps each top-level window as a record in one process-wide table, keyed by its handle number
// and paired with an SDL window. Changes the program asks for are written to the record, passed to
// SDL and told to the procedure at once by SendMessageA. Changes the desktop makes arrive through
// the BySystem functions, which update the record and post their messages instead. The pending
// lists tell the two apart when SDL reports back a value set here. A procedure may destroy its
// window during a sent message, so code that still needs the record afterwards looks the handle up
// again.
constexpr LONG sizingFrame = 8;
constexpr LONG dialogFrame = 3;
constexpr LONG thinBorder = 1;
constexpr LONG captionHeight = 23;
constexpr LONG menuHeight = 20;

// Coordinates and sizes are kept in a range where no sum overflows and no
// window asks the graphics driver for gigabytes of surface.
constexpr int coordinateLimit = 1 << 20;
constexpr int sizeLimit = 16384;

int clampCoordinate(int value) { return std::clamp(value, -coordinateLimit, coordinateLimit); }
// A negative size becomes 0, which gives a window with an empty client area.
int clampSize(int value) { return std::clamp(value, 0, sizeLimit); }
// Takes a 64-bit sum and pins it to the 32-bit range instead of letting it wrap: INT32_MAX + 8
// stays INT32_MAX.
LONG saturate(int64_t value) {
    return static_cast<LONG>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Handles are numbers, never addresses, so a stale handle finds nothing.
constexpr uintptr_t desktopNumber = 0x10010;
// Lies above the desktop's number, and numbers only grow from here, so no window is given the
// desktop's handle.
constexpr uintptr_t firstWindowNumber = 0x10020;

struct WindowTable {
    // The map owns the records. A Window* stays valid while other windows come and go, but dies
    // when its own entry is erased.
    std::map<uintptr_t, std::unique_ptr<Window>> windows;  // ordered: creation order
    uintptr_t nextNumber = firstWindowNumber;
    // Focus and foreground are kept as handles, and removeWindow clears them when their window
    // goes.
    HWND focus = nullptr;
    HWND foreground = nullptr;
};

WindowTable& table() {
    static WindowTable state;
    return state;
}

HWND desktopHandle() { return reinterpret_cast<HWND>(desktopNumber); }

LONG width(const RECT& rect) { return rect.right - rect.left; }
LONG height(const RECT& rect) { return rect.bottom - rect.top; }

// SDL applies these attributes to windows created afterwards, so this has to run before each
// SDL_CreateWindow.
void setGlAttributes() {
    // What the device stand-in's OpenGL 3.3 core context needs of the window.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

Uint32 sdlFlagsOf(DWORD style, DWORD exStyle) {
    // Windows start hidden, whatever their style, so that the procedure handles its creation
    // messages before anything appears; ShowWindow reveals them later.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME together, so the whole mask is compared:
    // WS_BORDER alone still gives a borderless SDL window.
    if ((style & WS_CAPTION) != WS_CAPTION) {
        flags |= SDL_WINDOW_BORDERLESS;
    }
    if (style & WS_THICKFRAME) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    if (exStyle & WS_EX_TOPMOST) {
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    }
    if (exStyle & WS_EX_TOOLWINDOW) {
        flags |= SDL_WINDOW_SKIP_TASKBAR;
    }
    return flags;
}

constexpr size_t pendingLimit = 64;

// Appends at the back, so the list runs from oldest to newest, the order isEcho relies on. At the
// limit the oldest value goes, which bounds the list when SDL does not report every change.
template <typename Value>
void remember(std::vector<Value>& pending, Value value) {
    if (pending.size() >= pendingLimit) {
        pending.erase(pending.begin());
    }
    pending.push_back(value);
}

bool same(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }
bool same(const SIZE& a, const SIZE& b) { return a.cx == b.cx && a.cy == b.cy; }

// True when SDL reports a value we set ourselves: it and every older one are
// done with. A report of the value the window has now settles them all.
template <typename Value>
bool isEcho(std::vector<Value>& pending, const Value& reported, const Value& current) {
    if (same(reported, current)) {
        pending.clear();
        return true;
    }
    // Searches from the newest, so of equal values the latest one counts. With A, B, C pending, a
    // report of B removes A and B and leaves C waiting.
    for (size_t i = pending.size(); i-- > 0;) {
        if (same(pending[i], reported)) {
            pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            return true;
        }
    }
    return false;
}

// Moves the outer rectangle, tells SDL, then sends WM_MOVE and WM_SIZE for
// what changed of the client area.
void placeOuter(HWND handle, const RECT& outer) {
    Window* window = findWindow(handle);
    if (window == nullptr) {
        return;
    }
    // The client area is taken before and after the change, since the messages and SDL deal with
    // the client area and not with the outer rectangle.
    RECT before = clientOnScreen(*window);
    window->outer = outer;
    RECT after = clientOnScreen(*window);
    bool moved = before.left != after.left || before.top != after.top;
    bool sized = width(before) != width(after) || height(before) != height(after);
    if (moved) {
        // Remembered so that SDL's later report of this position is taken for an echo and not for
        // a move by the user.
        remember(window->pendingMoves, POINT{after.left, after.top});
        SDL_SetWindowPosition(window->sdl, after.left, after.top);
    }
    if (sized) {
        // SDL gets at least 1 x 1, and that same size is remembered, because it is the one SDL
        // will report. WM_SIZE below carries the real size, which may be 0.
        SIZE size{std::max<LONG>(1, width(after)), std::max<LONG>(1, height(after))};
        remember(window->pendingSizes, size);
        SDL_SetWindowSize(window->sdl, size.cx, size.cy);
    }
    // Messages go out only after the record and SDL are up to date. From here on just the handle
    // is used: if WM_MOVE destroys the window, sending WM_SIZE finds no target and does nothing.
    if (moved) {
        SendMessageA(handle, WM_MOVE, 0, pointParameter(after.left, after.top));
    }
    if (sized) {
        SendMessageA(handle, WM_SIZE, SIZE_RESTORED, pointParameter(width(after), height(after)));
    }
}

void showSdlWindow(Window& window) {
    SDL_ShowWindow(window.sdl);
    window.visible = true;
    // SetFocus on a hidden window only records the focus; SDL hears of it here, once the window is
    // shown.
    if (table().focus == window.handle) {
        SDL_SetWindowInputFocus(window.sdl);  // unsupported offscreen: harmless
    }
}

// Serves both a refused creation and the end of DestroyWindow. It sends no messages itself, and a
// handle already gone is ignored.
void removeWindow(HWND handle) {
    auto& state = table();
    auto found = state.windows.find(reinterpret_cast<uintptr_t>(handle));
    if (found == state.windows.end()) {
        return;
    }
    // The record holds a plain pointer, so the SDL window has to be destroyed before the record is
    // erased.
    SDL_DestroyWindow(found->second->sdl);
    state.windows.erase(found);
    dropMessagesOf(handle);
    if (state.focus == handle) {
        state.focus = nullptr;
    }
    if (state.foreground == handle) {
        state.foreground = nullptr;
    }
}

}  // namespace

// Null, the desktop's handle and handles of destroyed windows are not in the table and give null.
// The result must not be kept across a sent message, which may destroy the window.
Window* findWindow(HWND handle) {
    auto& windows = table().windows;
    auto found = windows.find(reinterpret_cast<uintptr_t>(handle));
    return found == windows.end() ? nullptr : found->second.get();
}

// The hidden window behind the desktop's handle is not in the table, so events for it find
// nothing.
Window* findWindowBySdlId(Uint32 windowId) {
    for (auto& [number, window] : table().windows) {
        if (SDL_GetWindowID(window->sdl) == windowId) {
            return window.get();
        }
    }
    return nullptr;
}

// Returns a copy of the handles, so a caller can loop over it while windows are created or
// destroyed, looking each handle up as it goes.
std::vector<HWND> allWindows() {
    std::vector<HWND> handles;
    for (auto& [number, window] : table().windows) {
        handles.push_back(window->handle);
    }
    return handles;
}

bool anyWindowNeedsPaint() {
    for (auto& [number, window] : table().windows) {
        if (window->visible && window->needsPaint) {
            return true;
        }
    }
    return false;
}

HWND focusWindow() { return table().focus; }

// Called while SDL events are translated, so it posts its messages: the procedures run later, when
// the pump dispatches them.
void focusChangedBySystem(HWND handle, bool gained) {
    auto& state = table();
    // When SetFocus has already recorded this window, SDL's report of the same gain changes
    // nothing and posts nothing.
    if (gained && state.focus != handle) {
        HWND previous = state.focus;
        state.focus = handle;
        if (IsWindow(previous)) {
            postInput(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(handle), 0);
        }
        postInput(handle, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    } else if (!gained && state.focus == handle) {
        // Reached only while the window still holds the focus. If another window's gain was
        // reported first, the late loss of the old one is ignored.
        state.focus = nullptr;
        postInput(handle, WM_KILLFOCUS, 0, 0);
    }
}

// Picks one side width, the widest that applies, and adds the caption and menu to the top.
// WS_CAPTION with WS_THICKFRAME gives sides of 8 and a top of 8 + 23 = 31, or 51 with a menu.
// WS_CAPTION alone contains WS_DLGFRAME, so it gives sides of 3 and a top of 26.
Frame frameOf(DWORD style, bool menu) {
    LONG side = 0;
    if (style & WS_THICKFRAME) {
        side = sizingFrame;
    } else if (style & WS_DLGFRAME) {
        side = dialogFrame;
    } else if (style & WS_BORDER) {
        side = thinBorder;
    }
    LONG top = side;
    if ((style & WS_CAPTION) == WS_CAPTION) {
        top += captionHeight;
    }
    if (menu) {
        top += menuHeight;
    }
    return {side, top, side, side};
}

// Takes the frame off the outer rectangle. For a captioned sizing window at {100, 100, 740, 580}
// the client area is {108, 131, 732, 572}, that is 624 x 441.
RECT clientOnScreen(const Window& window) {
    Frame frame = frameOf(window.style, false);
    RECT client{window.outer.left + frame.left, window.outer.top + frame.top, window.outer.right - frame.right,
                window.outer.bottom - frame.bottom};
    // A window smaller than its frame has an empty client area.
    client.right = std::max(client.right, client.left);
    client.bottom = std::max(client.bottom, client.top);
    return client;
}

void clientMovedBySystem(HWND handle, int x, int y) {
    Window* window = findWindow(handle);
    if (window == nullptr) {
        return;
    }
    RECT client = clientOnScreen(*window);
    // Without this test a late report of an older position would pull the window back from a newer
    // one.
    if (isEcho(window->pendingMoves, POINT{x, y}, POINT{client.left, client.top})) {
        return;
    }
    // Both edges shift by the same amount, so the size stays. With the client origin at (108,
    // 131), a report of (208, 131) moves left and right by 100 and leaves top and bottom alone.
    LONG dx = x - client.left;
    LONG dy = y - client.top;
    window->outer.left += dx;
    window->outer.right += dx;
    window->outer.top += dy;
    window->outer.bottom += dy;
    postInput(handle, WM_MOVE, 0, pointParameter(x, y));
}

void clientSizedBySystem(HWND handle, int newWidth, int newHeight) {
    Window* window = findWindow(handle);
    if (window == nullptr) {
        return;
    }
    RECT client = clientOnScreen(*window);
    // An empty client area is a 1 x 1 SDL window.
    SIZE current{std::max<LONG>(1, width(client)), std::max<LONG>(1, height(client))};
    // One resize can bring both SDL size events here. The first updates the record, so the second
    // equals the current size and ends here.
    if (isEcho(window->pendingSizes, SIZE{newWidth, newHeight}, current)) {
        return;
    }
    // Measured from the real client area, not from the 1 x 1 minimum: an empty client area
    // reported as 5 wide grows by 5. Only right and bottom move, so the origin stays.
    LONG dw = newWidth - width(client);
    LONG dh = newHeight - height(client);
    window->outer.right += dw;
    window->outer.bottom += dh;
    WPARAM kind = (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_MAXIMIZED) ? SIZE_MAXIMIZED : SIZE_RESTORED;
    postInput(handle, WM_SIZE, kind, pointParameter(newWidth, newHeight));
}

namespace {

// The desktop has no window of ours: a hidden one of the display's size
// stands behind its handle, made on first use and kept for the process, so
// that a device can be made on GetDesktopWindow() (its frames are not seen).
SDL_Window* desktopStandIn() {
    static SDL_Window* standIn = nullptr;
    // After a failure the pointer is still null, so the next call tries again.
    if (standIn == nullptr && ensureVideo()) {
        // This size stands when SDL cannot tell the display's bounds.
        SDL_Rect bounds{0, 0, 640, 480};
        SDL_GetDisplayBounds(0, &bounds);
        setGlAttributes();
        standIn = SDL_CreateWindow("desktop", 0, 0, std::max(bounds.w, 1), std::max(bounds.h, 1),
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    }
    return standIn;
}

}  // namespace

// The SDL window still belongs to the window system: for an ordinary window the pointer is good
// until DestroyWindow, and callers must not destroy it themselves.
SDL_Window* sdlWindowOf(HWND handle) {
    if (handle == desktopHandle()) {
        return desktopStandIn();
    }
    Window* window = findWindow(handle);
    return window == nullptr ? nullptr : window->sdl;
}

}  // namespace platform::win32

using namespace platform::win32;

namespace {

// What CreateWindowExA and W share: className and windowName in UTF-8, and
// the CREATESTRUCT the procedure gets (holding the caller's own strings) with
// the asked geometry, which the defaults and clamps below replace.
template <typename CreateStruct>
HWND createWindow(const char* className, const char* windowName, CreateStruct create) {
    const WindowClass* windowClass = findClass(className);
    const DWORD style = DWORD(create.style);
    // ensureVideo comes last, so a call refused for its class or style does not start SDL's video.
    if (windowClass == nullptr || (style & WS_CHILD) || !ensureVideo()) {
        return nullptr;  // only top-level windows exist here
    }
    int x = create.x, y = create.y, outerWidth = create.cx, outerHeight = create.cy;
    // CW_USEDEFAULT in x sets y aside too, and in the width below it sets the height aside.
    if (x == CW_USEDEFAULT) {
        x = y = 0;
    }
    if (outerWidth == CW_USEDEFAULT) {
        outerWidth = 640;
        outerHeight = 480;
    }
    // The final values are written back into create, so the procedure sees in WM_NCCREATE and
    // WM_CREATE the geometry the window really has.
    create.x = x = clampCoordinate(x);
    create.y = y = clampCoordinate(y);
    create.cx = outerWidth = clampSize(outerWidth);
    create.cy = outerHeight = clampSize(outerHeight);
    auto window = std::make_unique<Window>();
    // Copied from the class, so that replacing the procedure of one window leaves the class and
    // its other windows as they are.
    window->procedure = windowClass->procedure;
    window->className = windowClass->name;
    // The visible flag alone records whether the window is shown. WS_VISIBLE is left out of the
    // stored style and added back when the style is read.
    window->style = style & ~static_cast<DWORD>(WS_VISIBLE);
    window->exStyle = create.dwExStyle;
    window->outer = {x, y, x + outerWidth, y + outerHeight};
    window->instance = create.hInstance;
    window->extraBytes.assign(static_cast<size_t>(windowClass->windowExtraBytes), 0);

    RECT client = clientOnScreen(*window);
    setGlAttributes();
    window->sdl = SDL_CreateWindow(windowName, client.left, client.top, std::max<LONG>(1, width(client)),
                                   std::max<LONG>(1, height(client)), sdlFlagsOf(window->style, create.dwExStyle));
    // Nothing has entered the table yet, so the record is simply freed and no handle number is
    // used up.
    if (window->sdl == nullptr) {
        std::fprintf(stderr, "window system: SDL_CreateWindow failed: %s\n", SDL_GetError());
        return nullptr;
    }
    auto& state = table();
    HWND handle = reinterpret_cast<HWND>(state.nextNumber);
    // Numbers are not handed out twice: the first windows get 0x10020, 0x10022 and so on, even if
    // the first is already destroyed.
    state.nextNumber += 2;
    window->handle = handle;
    // The record has to be in the table before the first message, because SendMessageA finds the
    // procedure through the handle. The local pointer is empty after the move.
    state.windows[reinterpret_cast<uintptr_t>(handle)] = std::move(window);

    // Points at this function's own copy, so the procedure may use the structure only while it
    // handles these messages.
    auto createParameter = reinterpret_cast<LPARAM>(&create);
    // WM_CREATE is sent only if WM_NCCREATE did not return FALSE. A refusal by either removes the
    // window without WM_DESTROY.
    if (SendMessageA(handle, WM_NCCREATE, 0, createParameter) == FALSE ||
        SendMessageA(handle, WM_CREATE, 0, createParameter) == -1) {
        removeWindow(handle);
        return nullptr;
    }
    SendMessageA(handle, WM_SIZE, SIZE_RESTORED, pointParameter(width(client), height(client)));
    SendMessageA(handle, WM_MOVE, 0, pointParameter(client.left, client.top));
    // Tests the style as asked for, since the stored one has lost WS_VISIBLE.
    if (style & WS_VISIBLE) {
        ShowWindow(handle, SW_SHOW);
    }
    return IsWindow(handle) ? handle : nullptr;  // the procedure may have destroyed it
}

}  // namespace

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int outerWidth,
                     int outerHeight, HWND, HMENU menu, HINSTANCE instance, LPVOID parameter) {
    if (platform::testing::consumeFailure("CreateWindowExA")) {
        return nullptr;
    }
    // SDL gets an empty title for a null name, while the CREATESTRUCT keeps the null. Its fields
    // run height before width and y before x.
    return createWindow(className, windowName ? windowName : "",
                        CREATESTRUCTA{parameter, instance, menu, nullptr, outerHeight, outerWidth, y, x,
                                      static_cast<LONG>(style), windowName, className, exStyle});
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int outerWidth,
                     int outerHeight, HWND, HMENU menu, HINSTANCE instance, LPVOID parameter) {
    if (platform::testing::consumeFailure("CreateWindowExW")) {
        return nullptr;
    }
    // Has to live until createWindow returns, since name may point into it.
    std::string classUtf8;
    const char* name = classNameOf(className, classUtf8);
    return createWindow(name, platform::utf8FromWide(windowName).c_str(),
                        CREATESTRUCTW{parameter, instance, menu, nullptr, outerHeight, outerWidth, y, x,
                                      static_cast<LONG>(style), windowName, className, exStyle});
}

BOOL DestroyWindow(HWND handle) {
    if (platform::testing::consumeFailure("DestroyWindow")) {
        return FALSE;
    }
    Window* window = findWindow(handle);
    if (window == nullptr) {
        return FALSE;
    }
    // The procedure can call DestroyWindow again while it handles WM_DESTROY; this test stops the
    // messages and the removal from running twice.
    if (window->destroying) {
        return TRUE;  // already on its way out (called again from WM_DESTROY)
    }
    window->destroying = true;
    if (window->visible) {
        SDL_HideWindow(window->sdl);
        window->visible = false;
    }
    // The record stays in the table through both messages, so the procedure can still read its
    // window values. The pointer is not used after them, and removeWindow looks the handle up
    // anew.
    SendMessageA(handle, WM_DESTROY, 0, 0);
    SendMessageA(handle, WM_NCDESTROY, 0, 0);
    removeWindow(handle);
    return TRUE;
}

// The desktop's handle counts as a window although it has no record in the table.
BOOL IsWindow(HWND handle) { return handle == desktopHandle() || findWindow(handle) != nullptr ? TRUE : FALSE; }

HWND GetDesktopWindow() { return desktopHandle(); }

BOOL GetWindowRect(HWND handle, LPRECT rect) {
    if (rect == nullptr) {
        return FALSE;
    }
    if (handle == desktopHandle()) {
        SDL_Rect bounds{0, 0, 0, 0};
        // Asking for the desktop's rectangle starts SDL's video if it is not running yet. On
        // failure *rect is left as it was.
        if (!ensureVideo() || SDL_GetDisplayBounds(0, &bounds) != 0) {
            return FALSE;
        }
        *rect = {bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
        return TRUE;
    }
    Window* window = findWindow(handle);
    if (window == nullptr) {
        return FALSE;
    }
    *rect = window->outer;
    return TRUE;
}

BOOL GetClientRect(HWND handle, LPRECT rect) {
    if (rect == nullptr) {
        return FALSE;
    }
    if (handle == desktopHandle()) {
        RECT desktop{};
        if (!GetWindowRect(handle, &desktop)) {
            return FALSE;
        }
        *rect = {0, 0, width(desktop), height(desktop)};
        return TRUE;
    }
    Window* window = findWindow(handle);
    if (window == nullptr) {
        return FALSE;
    }
    // The client rectangle starts at (0, 0) by definition, so only the width and height are taken
    // from the screen position.
    RECT client = clientOnScreen(*window);
    *rect = {0, 0, width(client), height(client)};
    return TRUE;
}

BOOL ClientToScreen(HWND handle, LPPOINT point) {
    Window* window = findWindow(handle);
    if (point == nullptr || (window == nullptr && handle != desktopHandle())) {
        return FALSE;
    }
    // For the desktop the point stays unchanged, as its client and screen coordinates are taken as
    // the same. For a window whose client origin is (108, 131), the point (10, 10) becomes (118,
    // 141).
    if (window != nullptr) {
        RECT client = clientOnScreen(*window);
        point->x += client.left;
        point->y += client.top;
    }
    return TRUE;
}

// The reverse of clientOnScreen: it adds the frame around a wanted client area. With WS_CAPTION
// and WS_THICKFRAME and no menu, {0, 0, 640, 480} becomes {-8, -31, 648, 488}.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD) {
    if (rect == nullptr) {
        return FALSE;
    }
    Frame frame = frameOf(style, menu != FALSE);
    // Widened to 64 bits before the sum, because the caller's rectangle is not clamped and may lie
    // at the edge of the range.
    rect->left = saturate(int64_t{rect->left} - frame.left);
    rect->top = saturate(int64_t{rect->top} - frame.top);
    rect->right = saturate(int64_t{rect->right} + frame.right);
    rect->bottom = saturate(int64_t{rect->bottom} + frame.bottom);
    return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

// Returns whether the window was visible before the call, not whether the call worked; an unknown
// handle gives FALSE as well.
BOOL ShowWindow(HWND handle, int command) {
    Window* window = findWindow(handle);
    if (window == nullptr) {
        return FALSE;
    }
    BOOL wasVisible = window->visible ? TRUE : FALSE;
    if (command == SW_HIDE) {
        if (window->visible) {
            SendMessageA(handle, WM_SHOWWINDOW, FALSE, 0);
            // The procedure may have destroyed the window during WM_SHOWWINDOW, so the old pointer
            // is replaced before use.
            if ((window = findWindow(handle)) != nullptr) {
                SDL_HideWindow(window->sdl);
                window->visible = false;
            }
        }
        return wasVisible;
    }
    // A hidden window is first shown, even when the command is to minimise it; the switch below
    // then sets its state in SDL.
    if (!window->visible) {
        SendMessageA(handle, WM_SHOWWINDOW, TRUE, 0);
        if ((window = findWindow(handle)) == nullptr) {
            return wasVisible;
        }
        showSdlWindow(*window);
    }
    switch (command) {
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
            SDL_MinimizeWindow(window->sdl);
            break;
        case SW_SHOWMAXIMIZED:
            SDL_MaximizeWindow(window->sdl);
            break;
        case SW_RESTORE:
            SDL_RestoreWindow(window->sdl);
            break;
        default:
            break;
    }
    return wasVisible;
}

BOOL UpdateWindow(HWND handle) {
    Window* window = findWindow(handle);
    if (window == nullptr) {
        return FALSE;
    }
    if (window->needsPaint) {
        // Cleared before sending, so this request does not come back as a second WM_PAINT from the
        // pump, even if the procedure leaves it unvalidated.
        window->needsPaint = false;
        SendMessageA(handle, WM_PAINT, 0, 0);
    }
    return TRUE;
}

BOOL SetForegroundWindow(HWND handle) {
    Window* window = findWindow(handle);
    if (window == nullptr) {
        return FALSE;
    }
    auto& state = table();
    if (window->visible) {
        SDL_RaiseWindow(window->sdl);
    }
    // Repeating the call for the same window raises it again but sends no second WM_ACTIVATE.
    if (state.foreground != handle) {
        HWND previous = state.foreground;
        // Recorded before the messages, so a nested call from either procedure already finds the
        // new state. The window losing activation is told first.
        state.foreground = handle;
        if (IsWindow(previous)) {
            SendMessageA(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(handle));
        }
        SendMessageA(handle, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(previous));
    }
    return TRUE;
}

HWND SetFocus(HWND handle) {
    auto& state = table();
    HWND previous = state.focus;
    Window* window = findWindow(handle);
    // Null is allowed and takes the focus away from whichever window has it; only an unknown
    // handle is refused.
    if (handle != nullptr && window == nullptr) {
        return nullptr;
    }
    if (previous == handle) {
        return previous;
    }
    // Set before the messages, so GetFocus inside WM_KILLFOCUS already gives the new window, and
    // SDL's later report of the gain is no change.
    state.focus = handle;
    if (IsWindow(previous)) {
        SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(handle), 0);
    }
    // Looked up again, because the procedure that lost the focus may have destroyed this window.
    if ((window = findWindow(handle)) != nullptr) {
        if (window->visible) {
            SDL_SetWindowInputFocus(window->sdl);
        }
        SendMessageA(handle, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    }
    return previous;
}

HWND GetFocus() { return table().focus; }

BOOL SetWindowPos(HWND handle, HWND insertAfter, int x, int y, int newWidth, int newHeight, UINT flags) {
    Window* window = findWindow(handle);
    if (window == nullptr) {
        return FALSE;
    }
    // Other values of insertAfter have no effect on the order. HWND_TOP is the null handle, so
    // passing 0 without SWP_NOZORDER raises a visible window unless SWP_NOACTIVATE is set.
    if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
            bool topmost = insertAfter == HWND_TOPMOST;
            window->exStyle = topmost ? (window->exStyle | WS_EX_TOPMOST) : (window->exStyle & ~WS_EX_TOPMOST);
            SDL_SetWindowAlwaysOnTop(window->sdl, topmost ? SDL_TRUE : SDL_FALSE);
        } else if (insertAfter == HWND_TOP && window->visible && !(flags & SWP_NOACTIVATE)) {
            SDL_RaiseWindow(window->sdl);
        }
    }
    RECT outer = window->outer;
    if (!(flags & SWP_NOMOVE)) {
        x = clampCoordinate(x);
        y = clampCoordinate(y);
        // The list is evaluated with the old outer, so the window moves with its size kept.
        outer = {x, y, x + width(outer), y + height(outer)};
    }
    if (!(flags & SWP_NOSIZE)) {
        // Measured from the corner set above, so the move has to come first: {10, 10, 110, 60}
        // moved to (50, 50) is {50, 50, 150, 100}, and sized to 200 x 100 it is {50, 50, 250,
        // 150}.
        outer.right = outer.left + clampSize(newWidth);
        outer.bottom = outer.top + clampSize(newHeight);
    }
    // Sends nothing when the client area stays the same. Its messages may destroy the window, so
    // only the handle is used below.
    placeOuter(handle, outer);
    if (flags & SWP_SHOWWINDOW) {
        ShowWindow(handle, SW_SHOWNA);
    } else if (flags & SWP_HIDEWINDOW) {
        ShowWindow(handle, SW_HIDE);
    }
    return TRUE;
}

// Negative indexes name the fixed values; from 0 upwards the index is a byte offset into the
// class's extra bytes.
LONG_PTR GetWindowLongPtrA(HWND handle, int index) {
    Window* window = findWindow(handle);
    if (window == nullptr) {
        return 0;
    }
    switch (index) {
        case GWL_USERDATA:
            return window->userData;
        case GWL_WNDPROC:
            return reinterpret_cast<LONG_PTR>(window->procedure);
        case GWL_STYLE:
            return static_cast<LONG_PTR>(window->style | (window->visible ? WS_VISIBLE : 0));
        case GWL_EXSTYLE:
            return static_cast<LONG_PTR>(window->exStyle);
        case GWL_ID:
            return window->identifier;
        case GWL_HINSTANCE:
            return reinterpret_cast<LONG_PTR>(window->instance);
        default:
            break;
    }
    LONG_PTR value = 0;
    // The whole value has to fit. With 16 extra bytes and an 8-byte LONG_PTR, offset 8 is the last
    // one accepted, and 9 reads as 0.
    if (index >= 0 && static_cast<size_t>(index) + sizeof(value) <= window->extraBytes.size()) {
        // Copied bytewise, since the offset need not be aligned for a LONG_PTR.
        std::memcpy(&value, window->extraBytes.data() + index, sizeof(value));
    }
    return value;
}

LONG_PTR SetWindowLongPtrA(HWND handle, int index, LONG_PTR value) {
    Window* window = findWindow(handle);
    if (window == nullptr) {
        return 0;
    }
    // Read before the change, because the previous value is what the caller gets back.
    LONG_PTR previous = GetWindowLongPtrA(handle, index);
    switch (index) {
        case GWL_USERDATA:
            window->userData = value;
            return previous;
        case GWL_WNDPROC:
            if (value == 0) {
                return 0;  // a window always has a procedure
            }
            window->procedure = reinterpret_cast<WNDPROC>(value);
            return previous;
        case GWL_STYLE:
            // WS_VISIBLE in the value is ignored, as only showing and hiding change visibility.
            // The outer rectangle stays, and the next clientOnScreen works with the new style's
            // frame.
            window->style = static_cast<DWORD>(value) & ~static_cast<DWORD>(WS_VISIBLE);
            return previous;
        case GWL_EXSTYLE:
            window->exStyle = static_cast<DWORD>(value);
            return previous;
        case GWL_ID:
            window->identifier = value;
            return previous;
        case GWL_HINSTANCE:
            window->instance = reinterpret_cast<HINSTANCE>(value);
            return previous;
        default:
            break;
    }
    if (index >= 0 && static_cast<size_t>(index) + sizeof(value) <= window->extraBytes.size()) {
        std::memcpy(window->extraBytes.data() + index, &value, sizeof(value));
        return previous;
    }
    return 0;
}

LONG GetWindowLongA(HWND handle, int index) {
    Window* window = findWindow(handle);
    if (window == nullptr) {
        return 0;
    }
    // Extra bytes are read here as a LONG, which may be narrower than a LONG_PTR, so an offset
    // near the end can be valid here and out of range for GetWindowLongPtrA.
    if (index >= 0) {
        LONG value = 0;
        if (static_cast<size_t>(index) + sizeof(value) <= window->extraBytes.size()) {
            std::memcpy(&value, window->extraBytes.data() + index, sizeof(value));
        }
        return value;
    }
    return static_cast<LONG>(GetWindowLongPtrA(handle, index));
}

LONG SetWindowLongA(HWND handle, int index, LONG value) {
    Window* window = findWindow(handle);
    if (window == nullptr) {
        return 0;
    }
    if (index >= 0) {
        LONG previous = GetWindowLongA(handle, index);
        // Nothing is written unless the whole LONG fits, so a neighbouring value is not changed in
        // part.
        if (static_cast<size_t>(index) + sizeof(value) > window->extraBytes.size()) {
            return 0;
        }
        std::memcpy(window->extraBytes.data() + index, &value, sizeof(value));
        return previous;
    }
    return static_cast<LONG>(SetWindowLongPtrA(handle, index, value));
}

LRESULT DefWindowProcA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCCREATE:
            // createWindow takes FALSE as a refusal, so a procedure that passes this message on
            // needs TRUE here for its window to come into being.
            return TRUE;
        case WM_CLOSE:
            // A procedure that wants to keep its window open has to handle WM_CLOSE itself and not
            // pass it on.
            DestroyWindow(handle);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            if (Window* window = findWindow(handle)) {
                window->needsPaint = false;
            }
            return 0;
        case WM_SYSKEYDOWN:
            // Alt+F4 closes the window.
            if (wParam == VK_F4 && (lParam & (1 << 29))) {
                // Sent to the window's own procedure and not handled here directly, so the program
                // can catch the request as WM_SYSCOMMAND or, one step later, as WM_CLOSE.
                SendMessageA(handle, WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            return 0;
        case WM_SYSCOMMAND:
            // The low four bits of a system command are not part of it: 0xF061 & 0xFFF0 is 0xF060,
            // SC_CLOSE.
            switch (wParam & 0xFFF0) {
                case SC_CLOSE:
                    SendMessageA(handle, WM_CLOSE, 0, 0);
                    break;
                case SC_MINIMIZE:
                    ShowWindow(handle, SW_MINIMIZE);
                    break;
                case SC_MAXIMIZE:
                    // SW_MAXIMIZE has the same value as SW_SHOWMAXIMIZED, the case ShowWindow
                    // tests for.
                    ShowWindow(handle, SW_MAXIMIZE);
                    break;
                case SC_RESTORE:
                    ShowWindow(handle, SW_RESTORE);
                    break;
                default:
                    break;
            }
            return 0;
        default:
            return 0;
    }
}

// The W forms carry no text: they are the A forms.
LONG GetWindowLongW(HWND handle, int index) { return GetWindowLongA(handle, index); }
LONG SetWindowLongW(HWND handle, int index, LONG value) { return SetWindowLongA(handle, index, value); }
LONG_PTR GetWindowLongPtrW(HWND handle, int index) { return GetWindowLongPtrA(handle, index); }
LONG_PTR SetWindowLongPtrW(HWND handle, int index, LONG_PTR value) { return SetWindowLongPtrA(handle, index, value); }
LRESULT DefWindowProcW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(handle, message, wParam, lParam);
}
