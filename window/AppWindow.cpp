// AppWindow: registers its own window class, creates the window with the
// style its flag word chooses, turns window messages into the event
// operations, and drags a borderless window with the left mouse button.
#include "window/AppWindow.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "shell/BuildStamp.h"

namespace {

// Process-wide, as every window shares one drag.
struct DragState {
    // While true, onMouseMove moves the window and leaves the anchor alone; while false, it only
    // records the anchor.
    bool dragging = false;
    int32_t anchorX = 0;  // cursor position last seen while not dragging
    int32_t anchorY = 0;
    // Set once per press and fixed for the whole drag, so each move is worked out from the start
    // and rounding or lost moves cannot add up.
    int32_t pressX = 0;  // window position when the drag began
    int32_t pressY = 0;
};

DragState& drag() {
    static DragState state;
    return state;
}

// Holds the class name for both registration and creation; createWindow rewrites it on each call,
// and snprintf cuts a long title to fit.
char classNameBuffer[256];

// Creation flag bits.
constexpr uint32_t keepPosition = 0x0001;
constexpr uint32_t topmost = 0x0002;
constexpr uint32_t popup = 0x0004;
constexpr uint32_t noSystemMenu = 0x0008;
constexpr uint32_t noMinimizeBox = 0x0010;
constexpr uint32_t noMaximizeBox = 0x0020;
constexpr uint32_t noBorder = 0x0080;
constexpr uint32_t noSizingFrame = 0x0100;
// Implies popup and noSizingFrame and puts the window at 0,0. The size stays the one the caller
// passes.
constexpr uint32_t fillScreen = 0x0200;
constexpr uint32_t toolWindow = 0x0400;
constexpr uint32_t keepRunning = 0x0800;
constexpr uint32_t draggableFlag = 0x1000;

// "Sep  9 2005" as 20050909; a stamp of another form gives 0.
int dateNumber(const char* date) {
    // Three letters per month, so offset / 3 + 1 is the month: "Sep" is found at 24 and gives 9.
    static const char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    char month[4] = {};
    int day = 0;
    int year = 0;
    if (date == nullptr || std::sscanf(date, "%3s %d %d", month, &day, &year) != 3) {
        return 0;
    }
    const char* found = std::strstr(months, month);
    // The remainder test rejects a match that straddles two months, such as "anF" at offset 1.
    if (found == nullptr || std::strlen(month) != 3 || (found - months) % 3 != 0) {
        return 0;
    }
    int monthNumber = static_cast<int>(found - months) / 3 + 1;
    return year * 10000 + monthNumber * 100 + day;
}

// "01:23:38" as 12338; a stamp of another form gives 0.
int timeNumber(const char* time) {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    if (time == nullptr || std::sscanf(time, "%d:%d:%d", &hours, &minutes, &seconds) != 3) {
        return 0;
    }
    return hours * 10000 + minutes * 100 + seconds;
}

struct Styles {
    DWORD style;
    DWORD exStyle;
};

// Starts from one of two base styles, then takes bits away. Flags 0x0104 (popup, noSizingFrame)
// leave WS_POPUP | WS_SYSMENU. The popup base has no minimize or maximize box, so those two flags
// change only the overlapped one.
Styles stylesOf(uint32_t flags) {
    DWORD style = (flags & popup) ? (WS_POPUP | WS_SYSMENU | WS_THICKFRAME) : WS_OVERLAPPEDWINDOW;
    if (flags & noSystemMenu) {
        style &= ~static_cast<DWORD>(WS_SYSMENU);
    }
    if (flags & noMinimizeBox) {
        style &= ~static_cast<DWORD>(WS_MINIMIZEBOX);
    }
    if (flags & noMaximizeBox) {
        style &= ~static_cast<DWORD>(WS_MAXIMIZEBOX);
    }
    if (flags & noBorder) {
        style &= ~static_cast<DWORD>(WS_BORDER);
    }
    if (flags & noSizingFrame) {
        style &= ~static_cast<DWORD>(WS_THICKFRAME);
    }
    DWORD exStyle = WS_EX_LEFT;
    if (flags & topmost) {
        exStyle |= WS_EX_TOPMOST;
    }
    if (flags & toolWindow) {
        exStyle |= WS_EX_TOOLWINDOW;
    }
    return {style, exStyle};
}

// Sums and differences of 32-bit coordinates, without overflow for extreme arguments.
int32_t saturate(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// Shows the message and returns -1, so createWindow can report and fail in one statement.
int32_t warn(const char* text) {
    MessageBoxA(nullptr, text, "ERROR", MB_ICONWARNING);
    return -1;
}

AppWindow* objectOf(HWND window) { return reinterpret_cast<AppWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA)); }

}  // namespace

AppWindow::AppWindow()
    : x(0), y(0), width(0), height(0), windowHandle(nullptr), quitOnDestroy(true), closed(true), active(false),
      draggable(false) {}

AppWindow::~AppWindow() {
    // A window that outlives its object is detached first, so no message
    // can reach the object once it is gone, and then destroyed.
    if (windowHandle != nullptr && IsWindow(windowHandle)) {
        SetWindowLongPtrA(windowHandle, GWLP_USERDATA, 0);
        DestroyWindow(windowHandle);
    }
    x = y = width = height = 0;
    windowHandle = nullptr;
}

bool AppWindow::onFrame() { return false; }

// An override that does not call this must keep width and height up to date itself. The call to
// onFrame lets a derived class redraw at the new size.
void AppWindow::onResize(int32_t newWidth, int32_t newHeight) {
    width = newWidth;
    height = newHeight;
    onFrame();
}

void AppWindow::onPaint() {}
void AppWindow::onKey(int32_t, int32_t) {}

// Screen coordinates are needed here, since client ones shift as the window moves. Window at
// 100,100, pressed at 150,150, pointer now at 190,130: x = 100 + 190 - 150 = 140 and y = 100 + 130
// - 150 = 80.
void AppWindow::onMouseMove(int32_t screenX, int32_t screenY) {
    if (!draggable) {
        return;
    }
    DragState& state = drag();
    if (!state.dragging) {
        state.anchorX = screenX;
        state.anchorY = screenY;
        return;
    }
    x = saturate(int64_t{state.pressX} + screenX - state.anchorX);
    y = saturate(int64_t{state.pressY} + screenY - state.anchorY);
    // SWP_NOSIZE makes the call ignore width and height; only the position changes.
    SetWindowPos(windowHandle, nullptr, x, y, width, height,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void AppWindow::onButtonUp(int32_t button) {
    if (draggable && button == 0) {
        drag().dragging = false;
    }
}

// Relies on onMouseMove having just run for the same press, so that the anchor is the point of the
// press. windowProcedure calls them in that order.
void AppWindow::onButtonDown(int32_t button) {
    if (draggable && button == 0) {
        drag().pressX = x;
        drag().pressY = y;
        drag().dragging = true;
    }
}

void AppWindow::onWheel(int32_t) {}
void AppWindow::onClose() { destroyWindow(); }

int32_t AppWindow::createWindow(const char* title, int32_t newX, int32_t newY, int32_t newWidth, int32_t newHeight,
                                uint32_t flags) {
    std::snprintf(classNameBuffer, sizeof classNameBuffer, "vantile_%s_%i_%i", title ? title : "",
                  dateNumber(buildDate()), timeNumber(buildTime()));
    HINSTANCE instance = GetModuleHandleA(nullptr);

    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(WNDCLASSEXA);
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 4;
    windowClass.hInstance = instance;
    windowClass.hIcon = nullptr;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW));
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = classNameBuffer;
    windowClass.hIconSm = nullptr;
    if (RegisterClassExA(&windowClass) == 0) {
        return warn("RegisterClassEx() Failed.");
    }

    if (flags & keepRunning) {
        quitOnDestroy = false;
    }
    if (flags & fillScreen) {
        flags |= popup | noSizingFrame;
    }
    Styles styles = stylesOf(flags);
    x = newX;
    y = newY;
    width = newWidth;
    height = newHeight;

    RECT outer{0, 0, saturate(int64_t{width} - 1), saturate(int64_t{height} - 1)};
    AdjustWindowRect(&outer, styles.style, FALSE);
    int32_t outerWidth = saturate(int64_t{outer.right} - outer.left + 1);
    int32_t outerHeight = saturate(int64_t{outer.bottom} - outer.top + 1);

    if (flags & fillScreen) {
        x = y = 0;
    } else if (!(flags & keepPosition)) {
        RECT desktop{};
        GetWindowRect(GetDesktopWindow(), &desktop);
        x = saturate((int64_t{desktop.right} - width) / 2);
        y = saturate((int64_t{desktop.bottom} - height) / 2);
    }

    windowHandle = CreateWindowExA(styles.exStyle, classNameBuffer, title, styles.style, x, y, outerWidth,
                                   outerHeight, nullptr, nullptr, instance, nullptr);
    if (windowHandle == nullptr) {
        return warn("Window Creation Error.");
    }
    SetForegroundWindow(windowHandle);
    SetFocus(windowHandle);
    UpdateWindow(windowHandle);
    // The pointer-sized form: a 32-bit value cannot hold the address on a 64-bit build.
    SetWindowLongPtrA(windowHandle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    if (flags & topmost) {
        SetWindowPos(windowHandle, HWND_TOPMOST, x, y, width, height, SWP_FRAMECHANGED);
    }
    ShowWindow(windowHandle, SW_SHOW);
    closed = false;
    active = true;
    if (flags & draggableFlag) {
        draggable = true;
    }
    POINT origin{0, 0};
    ClientToScreen(windowHandle, &origin);
    x = origin.x;
    y = origin.y;
    return 0;
}

void AppWindow::destroyWindow() {
    if (windowHandle != nullptr) {
        SetWindowLongPtrA(windowHandle, GWLP_USERDATA, 0);
        if (!DestroyWindow(windowHandle)) {
            MessageBoxA(nullptr, "DestroyWindow() Failed.", "SHUTDOWN ERROR", MB_ICONINFORMATION);
        }
        windowHandle = nullptr;
        active = false;
        closed = true;
        if (quitOnDestroy) {
            PostQuitMessage(0);
        }
    }
    closed = true;
}

LRESULT CALLBACK AppWindow::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    AppWindow* object = objectOf(window);
    // Both must hold before an operation is called: the window is attached, and creation has
    // finished.
    bool delivered = object != nullptr && object->active;
    POINT cursor{0, 0};
    switch (message) {
        case WM_MOVE:
            if (delivered) {
                // The cast through SHORT keeps the sign, as a window can lie left of or above the
                // primary screen: 0xFFF6 becomes -10.
                object->x = static_cast<SHORT>(LOWORD(lParam));
                object->y = static_cast<SHORT>(HIWORD(lParam));
            }
            break;
        case WM_SIZE:
            if (delivered) {
                object->onResize(LOWORD(lParam), HIWORD(lParam));
            }
            return 0;
        case WM_PAINT:
            if (delivered) {
                object->onPaint();
            }
            // DefWindowProcA then validates the window, so onPaint need not call BeginPaint and
            // EndPaint for the paint messages to stop.
            break;
        case WM_CLOSE:
            if (delivered) {
                object->onClose();
            }
            break;
        case WM_ERASEBKGND:
            // Claims the background is erased, so the system does not fill it before each paint,
            // which would flicker.
            return 1;
        case WM_KEYDOWN:
        // The system variants come with Alt held or for F10. They still go on to DefWindowProcA,
        // so Alt+F4 keeps working. A held key repeats the down call.
        case WM_SYSKEYDOWN:
            if (delivered) {
                object->onKey(LOWORD(wParam), 1);
            }
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            if (delivered) {
                object->onKey(LOWORD(wParam), 0);
            }
            break;
        case WM_SYSCOMMAND:
            // No screen saver and no monitor power-saving while we run.
            if (wParam == SC_SCREENSAVE || wParam == SC_MONITORPOWER) {
                return 0;
            }
            break;
        case WM_MOUSEMOVE:
            if (delivered) {
                // lParam holds client coordinates, but dragging needs screen ones, so the cursor
                // is asked for directly.
                GetCursorPos(&cursor);
                object->onMouseMove(cursor.x, cursor.y);
            }
            break;
        case WM_LBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_RBUTTONDOWN:
            if (delivered) {
                GetCursorPos(&cursor);
                // The move comes before the press, so the anchor is the current cursor position
                // even when no WM_MOUSEMOVE came first.
                object->onMouseMove(cursor.x, cursor.y);
                object->onButtonDown(message == WM_LBUTTONDOWN ? 0 : message == WM_MBUTTONDOWN ? 1 : 2);
            }
            break;
        case WM_LBUTTONUP:
        case WM_MBUTTONUP:
        case WM_RBUTTONUP:
            if (delivered) {
                GetCursorPos(&cursor);
                // The move comes before the release, while dragging is still on, so the window
                // ends up at the final pointer position.
                object->onMouseMove(cursor.x, cursor.y);
                object->onButtonUp(message == WM_LBUTTONUP ? 0 : message == WM_MBUTTONUP ? 1 : 2);
            }
            break;
        case WM_MOUSEWHEEL:
            if (delivered) {
                // The high word is the signed wheel turn, 120 for a standard notch: 0xFF88 is
                // -120, towards the user.
                object->onWheel(static_cast<SHORT>(HIWORD(wParam)));
            }
            break;
        case WM_MOUSELEAVE:
            std::fputs("mmoooo outside\n", stdout);
            std::fflush(stdout);
            // Ends the drag in the shared state, whichever window got the message.
            drag().dragging = false;
            break;
        default:
            break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
