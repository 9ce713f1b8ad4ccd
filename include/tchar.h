// tchar.h: the C run-time's generic text, wide when _UNICODE is defined (as
// a Windows build sees it), else 8-bit. WCHAR and wchar_t are 32 bits here
// (see windef.h).
#pragma once

#include <string.h>
#include <wchar.h>

#ifdef _UNICODE
typedef wchar_t _TCHAR;
#define TARVINE_T(quote) L##quote
#define _tcslen wcslen
#define _tcscpy wcscpy
#define _tcsncpy wcsncpy
#define _tcscat wcscat
#define _tcscmp wcscmp
#define _tcsncmp wcsncmp
#define _tcschr wcschr
#define _tcsrchr wcsrchr
#define _tcsstr wcsstr
#else
typedef char _TCHAR;
#define TARVINE_T(quote) quote
#define _tcslen strlen
#define _tcscpy strcpy
#define _tcsncpy strncpy
#define _tcscat strcat
#define _tcscmp strcmp
#define _tcsncmp strncmp
#define _tcschr strchr
#define _tcsrchr strrchr
#define _tcsstr strstr
#endif
#define _T(quote) TARVINE_T(quote)
#define _TEXT(quote) TARVINE_T(quote)
