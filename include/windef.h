// windef.h: the basic Win32 types the Tarvine platform headers share.
// Sizes follow Win32 (LONG and DWORD are 32 bits on every platform here);
// handle and pointer-sized integer types follow the build's pointer width.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef uint32_t UINT;
typedef int32_t INT;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef char CHAR;
typedef float FLOAT;
typedef int32_t HRESULT;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;

// Wide characters. WCHAR is the compiler's wchar_t: 32 bits on Linux (one
// UTF-32 code point a unit), not Windows' 16-bit UTF-16 unit. Text of the W
// calls is therefore wchar_t text, and L"..." literals fit it; but a record
// read from or written to a file or another process with WCHAR members
// (names in a binary format, say) has twice the size here: such records
// spell their text as 16-bit units (WORD, char16_t) of their own.
typedef wchar_t WCHAR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef WCHAR* PWSTR;
typedef const WCHAR* PCWSTR;

// Generic text: TCHAR and TEXT("...") are wide when UNICODE is defined, as a
// Windows build sees them, else 8-bit.
#ifdef UNICODE
typedef WCHAR TCHAR;
#define TARVINE_TEXT(quote) L##quote
#else
typedef char TCHAR;
#define TARVINE_TEXT(quote) quote
#endif
#define TEXT(quote) TARVINE_TEXT(quote)
typedef TCHAR* LPTSTR;
typedef const TCHAR* LPCTSTR;
typedef BYTE* PBYTE;
typedef BYTE* LPBYTE;
typedef DWORD* LPDWORD;
typedef void VOID;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef uint64_t DWORD64;

// A 64-bit integer as Win32 passes it (QueryPerformanceCounter, adapter
// driver versions), with its 32-bit halves.
union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    };
    LONGLONG QuadPart;
};
typedef LARGE_INTEGER* PLARGE_INTEGER;

#ifndef MAX_PATH
#define MAX_PATH 260
#endif

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef CALLBACK
#define CALLBACK
#endif
#ifndef WINAPI
#define WINAPI
#endif

// Opaque handles: distinct pointer types, as Win32's STRICT declares them.
#define TARVINE_DECLARE_HANDLE(name) \
    struct name##__;                 \
    typedef struct name##__* name
TARVINE_DECLARE_HANDLE(HWND);
TARVINE_DECLARE_HANDLE(HINSTANCE);
TARVINE_DECLARE_HANDLE(HICON);
TARVINE_DECLARE_HANDLE(HMENU);
TARVINE_DECLARE_HANDLE(HBRUSH);
TARVINE_DECLARE_HANDLE(HMONITOR);
TARVINE_DECLARE_HANDLE(HDC);
typedef HICON HCURSOR;
typedef HINSTANCE HMODULE;
typedef void* HANDLE;

typedef intptr_t (*FARPROC)();

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

struct POINT {
    LONG x;
    LONG y;
};
typedef POINT* LPPOINT;

struct SIZE {
    LONG cx;
    LONG cy;
};

#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)(((DWORD_PTR)(w)) & 0xff))
#define MAKELONG(a, b) ((LONG)(((WORD)(((DWORD_PTR)(a)) & 0xffff)) | ((DWORD)((WORD)(((DWORD_PTR)(b)) & 0xffff))) << 16))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))

#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_FAIL ((HRESULT)0x80004005)
#define E_INVALIDARG ((HRESULT)0x80070057)
#define E_OUTOFMEMORY ((HRESULT)0x8007000E)
#define E_NOTIMPL ((HRESULT)0x80004001)
#define E_NOINTERFACE ((HRESULT)0x80004002)
#define E_POINTER ((HRESULT)0x80004003)

// Interfaces are declared as structs, as COM does, so forward declarations agree.
#ifndef interface
#define interface struct
#endif

// The platform library's exported functions.
#include "TarvineExport.h"
