// windows.h: the window system and kernel services Tarvine's host and modules
// use, declared with their Win32 names and implemented over SDL2 by the
// platform library (platform/win32).
#pragma once

#include "windef.h"

// ---- Dynamic libraries (dlopen underneath; the path is passed unchanged) ----
TARVINE_PLATFORM_API HMODULE LoadLibraryA(LPCSTR fileName);
TARVINE_PLATFORM_API FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
TARVINE_PLATFORM_API BOOL FreeLibrary(HMODULE module);
TARVINE_PLATFORM_API HMODULE GetModuleHandleA(LPCSTR moduleName);

// ---- Time ----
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

// ---- Message boxes ----
#define MB_OK 0x00000000L
#define MB_ICONHAND 0x00000010L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONINFORMATION MB_ICONASTERISK
#define IDOK 1

TARVINE_PLATFORM_API int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
