// windows.h: the window system and kernel services Tarvine's host and modules
// use, declared with their Win32 names, types and constant values and
// implemented over SDL2 by the platform library (platform/win32).
//
// Sections: memory, dynamic libraries, time, message boxes, window
// messages, window and class styles, window classes, windows and their
// geometry, the message queue, keyboard, cursor, GDI records, and the
// generic names of the calls (the W forms when UNICODE is defined, else
// the A forms). The W forms take wchar_t text (see windef.h) and pass it on
// as UTF-8.
#pragma once

#include "windef.h"

typedef WORD ATOM;
typedef WORD* LPWORD;
typedef const BYTE* LPCBYTE;

#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCEW(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))
#define GET_X_LPARAM(lp) ((int)(SHORT)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(SHORT)HIWORD(lp))

#define UNREFERENCED_PARAMETER(parameter) ((void)(parameter))

// =====================================================================
// Memory
// =====================================================================
// The compiler's own memset/memcpy/memmove, so that the SDK needs no C library header.
#define ZeroMemory(destination, length) __builtin_memset((destination), 0, (length))
#define FillMemory(destination, length, fill) __builtin_memset((destination), (fill), (length))
#define CopyMemory(destination, source, length) __builtin_memcpy((destination), (source), (length))
#define MoveMemory(destination, source, length) __builtin_memmove((destination), (source), (length))
#define SecureZeroMemory ZeroMemory

// =====================================================================
// Dynamic libraries (dlopen underneath; the path is passed unchanged)
// =====================================================================
TARVINE_PLATFORM_API HMODULE LoadLibraryA(LPCSTR fileName);
TARVINE_PLATFORM_API HMODULE LoadLibraryW(LPCWSTR fileName);
TARVINE_PLATFORM_API FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
TARVINE_PLATFORM_API BOOL FreeLibrary(HMODULE module);
// Null names the program itself.
TARVINE_PLATFORM_API HMODULE GetModuleHandleA(LPCSTR moduleName);
TARVINE_PLATFORM_API HMODULE GetModuleHandleW(LPCWSTR moduleName);
#define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT 0x00000002
#define GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS 0x00000004
// With FROM_ADDRESS, moduleName is an address: the library it lies in.
TARVINE_PLATFORM_API BOOL GetModuleHandleExA(DWORD flags, LPCSTR moduleName, HMODULE* module);
// The library's path as it was loaded (null: the program's own).
TARVINE_PLATFORM_API DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);

// =====================================================================
// Errors: the calling thread's last error code and its text
// =====================================================================
#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_BAD_EXE_FORMAT 193L
#define ERROR_MR_MID_NOT_FOUND 317L
#define ERROR_DLL_INIT_FAILED 1114L
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
TARVINE_PLATFORM_API DWORD GetLastError();
TARVINE_PLATFORM_API void SetLastError(DWORD errorCode);
// FROM_SYSTEM only. After a failed LoadLibraryA its code gives the reason
// that load met (the missing library or symbol by name, "not an ELF shared
// library", "built for aarch64"); without the line end Windows adds.
TARVINE_PLATFORM_API DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer,
                                          DWORD size, __builtin_va_list* arguments);   // a va_list*

// =====================================================================
// Time
// =====================================================================
struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
typedef SYSTEMTIME* LPSYSTEMTIME;

// Milliseconds of a monotonic clock as a wrapping 32-bit count.
TARVINE_PLATFORM_API DWORD GetTickCount();
// The current date and time in UTC.
TARVINE_PLATFORM_API void GetSystemTime(LPSYSTEMTIME systemTime);
// The multimedia timer (mmsystem.h): milliseconds, the same clock as
// GetTickCount. Its resolution is always 1 ms, so the period calls only
// answer TIMERR_NOERROR.
typedef UINT MMRESULT;
#define TIMERR_NOERROR 0
#define TIMERR_NOCANDO 97
TARVINE_PLATFORM_API DWORD timeGetTime();
TARVINE_PLATFORM_API MMRESULT timeBeginPeriod(UINT period);
TARVINE_PLATFORM_API MMRESULT timeEndPeriod(UINT period);
// A monotonic counter of QueryPerformanceFrequency ticks a second (nanoseconds).
TARVINE_PLATFORM_API BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
TARVINE_PLATFORM_API BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
// Gives up the processor for at least that many milliseconds.
TARVINE_PLATFORM_API void Sleep(DWORD milliseconds);

// =====================================================================
// Message boxes
// =====================================================================
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_YESNO 0x00000004L
#define MB_ICONHAND 0x00000010L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONMASK 0x000000F0L
#define IDOK 1
#define IDCANCEL 2
#define IDYES 6
#define IDNO 7

// A modal box with one button; returns IDOK when dismissed. Without a
// display the box is one line on standard error.
TARVINE_PLATFORM_API int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
TARVINE_PLATFORM_API int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

// =====================================================================
// Window messages
// =====================================================================
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_ACTIVATEAPP 0x001C
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_KEYLAST 0x0109
#define WM_SYSCOMMAND 0x0112
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MOUSEWHEEL 0x020A
#define WM_MOUSELAST 0x020E
#define WM_MOUSELEAVE 0x02A3
#define WM_USER 0x0400

// WM_SIZE wParam.
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2
// WM_ACTIVATE low word of wParam.
#define WA_INACTIVE 0
#define WA_ACTIVE 1
// Mouse message wParam: buttons and modifier keys held.
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010
// WM_MOUSEWHEEL: the high word of wParam is the signed delta, 120 a notch.
#define WHEEL_DELTA 120
#define GET_WHEEL_DELTA_WPARAM(wParam) ((short)HIWORD(wParam))
// WM_SYSCOMMAND wParam (the low four bits are the system's own).
#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_KEYMENU 0xF100
#define SC_RESTORE 0xF120
#define SC_SCREENSAVE 0xF140
#define SC_MONITORPOWER 0xF170

// =====================================================================
// Window and class styles
// =====================================================================
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)

#define WS_EX_LEFT 0x00000000L
#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_TRANSPARENT 0x00000020L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_APPWINDOW 0x00040000L

#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040

// System colours, used as brush values (colour index + 1).
#define COLOR_WINDOW 5

// =====================================================================
// Window classes
// =====================================================================
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);

struct WNDCLASSEXA {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
};
typedef WNDCLASSEXA* LPWNDCLASSEXA;
struct WNDCLASSEXW {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
    HICON hIconSm;
};
typedef WNDCLASSEXW* LPWNDCLASSEXW;
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(WNDCLASSEXA) == 48, "WNDCLASSEXA is 48 bytes with 32-bit pointers");
#else
static_assert(sizeof(WNDCLASSEXA) == 80, "WNDCLASSEXA is 80 bytes with 64-bit pointers");
#endif

// Registers a class under its name (compared without regard to case);
// answers 0 when cbSize is wrong, the name or procedure is missing, or a
// class of that name is already registered in the process.
TARVINE_PLATFORM_API ATOM RegisterClassExA(const WNDCLASSEXA* windowClass);
// The same class registry: a class registered by its wide name is found by
// its UTF-8 name too. Windows of a W class get CREATESTRUCTW with WM_CREATE.
TARVINE_PLATFORM_API ATOM RegisterClassExW(const WNDCLASSEXW* windowClass);
// Removes a class (by name or atom); FALSE when there is none or a window of
// the class still exists.
TARVINE_PLATFORM_API BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
TARVINE_PLATFORM_API BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);

// System cursors for LoadCursor with a null instance.
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_HAND MAKEINTRESOURCE(32649)
TARVINE_PLATFORM_API HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR cursorName);
TARVINE_PLATFORM_API HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR cursorName);

// =====================================================================
// Windows and their geometry
// =====================================================================
#define CW_USEDEFAULT ((int)0x80000000)

// What WM_NCCREATE and WM_CREATE carry in lParam.
struct CREATESTRUCTA {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};
struct CREATESTRUCTW {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};

// Creates a top-level window of a registered class, hidden unless the style
// has WS_VISIBLE. x, y, width and height give the outer rectangle in screen
// coordinates (kept within +-2^20; sizes within 0..16384). Sends WM_NCCREATE,
// WM_CREATE, WM_SIZE and WM_MOVE to the window procedure before it returns;
// null on failure.
TARVINE_PLATFORM_API HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                                          int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                                          LPVOID parameter);
TARVINE_PLATFORM_API HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                                          int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                                          LPVOID parameter);
// Sends WM_DESTROY and WM_NCDESTROY, removes the window and drops its queued
// messages. FALSE for a handle that is no window.
TARVINE_PLATFORM_API BOOL DestroyWindow(HWND window);
TARVINE_PLATFORM_API BOOL IsWindow(HWND window);

// The desktop: a window whose rectangle is the primary display's.
TARVINE_PLATFORM_API HWND GetDesktopWindow();
// SM_CMONITORS: the number of displays, 0 where windows are drawn offscreen.
#define SM_CMONITORS 80
TARVINE_PLATFORM_API int GetSystemMetrics(int index);
// Outer rectangle in screen coordinates.
TARVINE_PLATFORM_API BOOL GetWindowRect(HWND window, LPRECT rect);
// Client rectangle: (0, 0, client width, client height).
TARVINE_PLATFORM_API BOOL GetClientRect(HWND window, LPRECT rect);
// Client coordinates to screen coordinates, in place.
TARVINE_PLATFORM_API BOOL ClientToScreen(HWND window, LPPOINT point);
// Enlarges a client rectangle to the outer rectangle of a window with that
// style: a sizing frame of 8 pixels, a dialog frame of 3 or a border of 1 on
// every side, a caption of 23 and a menu bar of 20 on top.
TARVINE_PLATFORM_API BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu);
TARVINE_PLATFORM_API BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);

// ShowWindow commands.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10
// Answers whether the window was visible before; sends WM_SHOWWINDOW.
TARVINE_PLATFORM_API BOOL ShowWindow(HWND window, int command);
// Sends WM_PAINT at once when the window needs painting.
TARVINE_PLATFORM_API BOOL UpdateWindow(HWND window);
TARVINE_PLATFORM_API BOOL SetForegroundWindow(HWND window);
// Answers the window that had the keyboard focus before.
TARVINE_PLATFORM_API HWND SetFocus(HWND window);
TARVINE_PLATFORM_API HWND GetFocus();

// SetWindowPos insert-after values and flags.
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)-1)
#define HWND_NOTOPMOST ((HWND)-2)
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOSENDCHANGING 0x0400
// Moves and sizes the outer rectangle, changes the z-order (HWND_TOPMOST
// keeps the window above the others), shows or hides. Sends WM_MOVE and
// WM_SIZE when the client origin or size changes.
TARVINE_PLATFORM_API BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height,
                                       UINT flags);

// Window values. Non-negative indexes address the class's window extra
// bytes; GWL_USERDATA is a separate pointer-sized value of every window.
#define GWL_WNDPROC (-4)
#define GWL_HINSTANCE (-6)
#define GWL_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_ID (-12)
#define GWLP_USERDATA (-21)
// 32-bit forms: a pointer-sized value reads back as its low 32 bits.
TARVINE_PLATFORM_API LONG GetWindowLongA(HWND window, int index);
TARVINE_PLATFORM_API LONG SetWindowLongA(HWND window, int index, LONG value);
// Pointer-sized forms: what holds an object's address on a 64-bit build.
TARVINE_PLATFORM_API LONG_PTR GetWindowLongPtrA(HWND window, int index);
TARVINE_PLATFORM_API LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);
// The W forms of these and the message calls below are the A forms: the
// values and messages carry no text.
TARVINE_PLATFORM_API LONG GetWindowLongW(HWND window, int index);
TARVINE_PLATFORM_API LONG SetWindowLongW(HWND window, int index, LONG value);
TARVINE_PLATFORM_API LONG_PTR GetWindowLongPtrW(HWND window, int index);
TARVINE_PLATFORM_API LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);

// Default handling: WM_CLOSE destroys the window, SC_CLOSE sends WM_CLOSE,
// Alt+F4 sends SC_CLOSE, WM_NCCREATE answers TRUE, WM_ERASEBKGND answers 1;
// everything else answers 0.
TARVINE_PLATFORM_API LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
TARVINE_PLATFORM_API LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// =====================================================================
// The message queue (one per process: everything runs on one thread)
// =====================================================================
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
typedef MSG* LPMSG;

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

// Never blocks. Takes, in this order: posted messages (in the order they
// were posted) and the window system's input of this moment, translated;
// then WM_QUIT once PostQuitMessage asked for it; then WM_PAINT for a window
// that needs painting. window null takes every message, (HWND)-1 only those
// without a window; first = last = 0 takes every message number.
TARVINE_PLATFORM_API BOOL PeekMessageA(LPMSG message, HWND window, UINT first, UINT last, UINT remove);
// Posts WM_CHAR / WM_SYSCHAR for a key press that makes a character; TRUE
// for every key message.
TARVINE_PLATFORM_API BOOL TranslateMessage(const MSG* message);
// Calls the window procedure of the message's window; 0 for none.
TARVINE_PLATFORM_API LRESULT DispatchMessageA(const MSG* message);
// Queues a message; a null window queues it for the thread. FALSE for a
// handle that is no window.
TARVINE_PLATFORM_API BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the window procedure at once and answers its result (0 for no window).
TARVINE_PLATFORM_API LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// WM_QUIT with the exit code in wParam follows the messages already queued.
TARVINE_PLATFORM_API void PostQuitMessage(int exitCode);
TARVINE_PLATFORM_API BOOL PeekMessageW(LPMSG message, HWND window, UINT first, UINT last, UINT remove);
TARVINE_PLATFORM_API LRESULT DispatchMessageW(const MSG* message);
TARVINE_PLATFORM_API BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
TARVINE_PLATFORM_API LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// =====================================================================
// Keyboard
// =====================================================================
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SELECT 0x29
#define VK_PRINT 0x2A
#define VK_EXECUTE 0x2B
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
// '0'..'9' and 'A'..'Z' are their own virtual-key codes.
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
#define VK_SLEEP 0x5F
#define VK_NUMPAD0 0x60
#define VK_NUMPAD1 0x61
#define VK_NUMPAD2 0x62
#define VK_NUMPAD3 0x63
#define VK_NUMPAD4 0x64
#define VK_NUMPAD5 0x65
#define VK_NUMPAD6 0x66
#define VK_NUMPAD7 0x67
#define VK_NUMPAD8 0x68
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_F13 0x7C
#define VK_F14 0x7D
#define VK_F15 0x7E
#define VK_F16 0x7F
#define VK_F17 0x80
#define VK_F18 0x81
#define VK_F19 0x82
#define VK_F20 0x83
#define VK_F21 0x84
#define VK_F22 0x85
#define VK_F23 0x86
#define VK_F24 0x87
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
#define VK_OEM_1 0xBA       // ';:' on a US keyboard
#define VK_OEM_PLUS 0xBB    // '=+'
#define VK_OEM_COMMA 0xBC   // ',<'
#define VK_OEM_MINUS 0xBD   // '-_'
#define VK_OEM_PERIOD 0xBE  // '.>'
#define VK_OEM_2 0xBF       // '/?'
#define VK_OEM_3 0xC0       // '`~'
#define VK_OEM_4 0xDB       // '[{'
#define VK_OEM_5 0xDC       // '\|'
#define VK_OEM_6 0xDD       // ']}'
#define VK_OEM_7 0xDE       // ''"'
#define VK_OEM_8 0xDF
#define VK_OEM_102 0xE2     // the extra key of ISO keyboards ('<>' and others)

// The 256 key states as the key messages dispatched so far (posted or from
// the keyboard) left them: bit 0x80 a key held, bit 0x01 a toggle (Caps
// Lock, Num Lock) on. A pump that takes several messages before dispatching
// them still sees each key with the modifiers held at its time.
TARVINE_PLATFORM_API BOOL GetKeyboardState(PBYTE keyState);
// Replaces the 256 key states, as a replayed key would find them.
TARVINE_PLATFORM_API BOOL SetKeyboardState(LPBYTE keyState);
TARVINE_PLATFORM_API SHORT GetKeyState(int virtualKey);
// The character the key makes with that state (Shift, Caps Lock, Ctrl) in
// the low byte of *characters, in Latin-1 (so 128-255 for the keyboard
// layout's own keys): answers 1, or 0 when the key makes no character.
TARVINE_PLATFORM_API int ToAscii(UINT virtualKey, UINT scanCode, const BYTE* keyState, LPWORD characters,
                                 UINT flags);

// =====================================================================
// Cursor
// =====================================================================
TARVINE_PLATFORM_API BOOL GetCursorPos(LPPOINT point);
// Moves the cursor (screen coordinates); on a display the pointer follows.
TARVINE_PLATFORM_API BOOL SetCursorPos(int x, int y);
// Counts up for TRUE and down for FALSE and answers the new count; the
// cursor is visible while the count is 0 or more.
TARVINE_PLATFORM_API int ShowCursor(BOOL show);

// =====================================================================
// GDI records the Direct3D 9 interface names
// =====================================================================
struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};
typedef PALETTEENTRY* LPPALETTEENTRY;

struct RGNDATAHEADER {
    DWORD dwSize;
    DWORD iType;
    DWORD nCount;
    DWORD nRgnSize;
    RECT rcBound;
};
struct RGNDATA {
    RGNDATAHEADER rdh;
    char Buffer[1];
};
typedef RGNDATA* LPRGNDATA;

// =====================================================================
// Generic names: the W forms when UNICODE is defined, else the A forms
// =====================================================================
#ifdef UNICODE
#define TARVINE_GENERIC(name) name##W
typedef WNDCLASSEXW WNDCLASSEX;
typedef LPWNDCLASSEXW LPWNDCLASSEX;
typedef CREATESTRUCTW CREATESTRUCT;
typedef CREATESTRUCTW* LPCREATESTRUCT;
#else
#define TARVINE_GENERIC(name) name##A
typedef WNDCLASSEXA WNDCLASSEX;
typedef LPWNDCLASSEXA LPWNDCLASSEX;
typedef CREATESTRUCTA CREATESTRUCT;
typedef CREATESTRUCTA* LPCREATESTRUCT;
#endif
#define MAKEINTRESOURCE TARVINE_GENERIC(MAKEINTRESOURCE)
#define LoadLibrary TARVINE_GENERIC(LoadLibrary)
#define GetModuleHandle TARVINE_GENERIC(GetModuleHandle)
#define MessageBox TARVINE_GENERIC(MessageBox)
#define RegisterClassEx TARVINE_GENERIC(RegisterClassEx)
#define UnregisterClass TARVINE_GENERIC(UnregisterClass)
#define LoadCursor TARVINE_GENERIC(LoadCursor)
#define CreateWindowEx TARVINE_GENERIC(CreateWindowEx)
#define CreateWindowA(className, windowName, style, x, y, width, height, parent, menu, instance, parameter) \
    CreateWindowExA(0L, className, windowName, style, x, y, width, height, parent, menu, instance, parameter)
#define CreateWindowW(className, windowName, style, x, y, width, height, parent, menu, instance, parameter) \
    CreateWindowExW(0L, className, windowName, style, x, y, width, height, parent, menu, instance, parameter)
#define CreateWindow TARVINE_GENERIC(CreateWindow)
#define GetWindowLong TARVINE_GENERIC(GetWindowLong)
#define SetWindowLong TARVINE_GENERIC(SetWindowLong)
#define GetWindowLongPtr TARVINE_GENERIC(GetWindowLongPtr)
#define SetWindowLongPtr TARVINE_GENERIC(SetWindowLongPtr)
#define DefWindowProc TARVINE_GENERIC(DefWindowProc)
#define PeekMessage TARVINE_GENERIC(PeekMessage)
#define DispatchMessage TARVINE_GENERIC(DispatchMessage)
#define PostMessage TARVINE_GENERIC(PostMessage)
#define SendMessage TARVINE_GENERIC(SendMessage)
