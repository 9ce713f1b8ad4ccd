// strsafe.h: the counted string calls Windows samples use (StringCchCopy,
// StringCchCat, StringCchPrintf, StringCchLength), inline as Windows has
// them. Each takes the destination's size in characters, never writes past
// it and always ends the text with a zero (unless the size is 0); a result
// that did not fit is truncated and answers STRSAFE_E_INSUFFICIENT_BUFFER.
// The W forms take wchar_t text (see windef.h); the generic names follow
// UNICODE.
#pragma once

#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include "windef.h"

#define STRSAFE_MAX_CCH 2147483647
#define STRSAFE_E_INSUFFICIENT_BUFFER ((HRESULT)0x8007007AL)
#define STRSAFE_E_INVALID_PARAMETER ((HRESULT)0x80070057L)
#define STRSAFE_E_END_OF_FILE ((HRESULT)0x80070026L)

namespace tarvine_strsafe {

template <typename Char>
size_t length(const Char* text, size_t most) {
    size_t n = 0;
    while (n < most && text[n] != 0) {
        ++n;
    }
    return n;
}

// Appends source to the text at dest[used] within size characters.
template <typename Char>
HRESULT copyAt(Char* dest, size_t size, size_t used, const Char* source) {
    if (dest == nullptr || size == 0 || size > STRSAFE_MAX_CCH || used >= size) {
        return STRSAFE_E_INVALID_PARAMETER;
    }
    size_t n = 0;
    for (; source != nullptr && source[n] != 0; ++n) {
        if (used + n + 1 >= size) {
            dest[used + n] = 0;
            return STRSAFE_E_INSUFFICIENT_BUFFER;
        }
        dest[used + n] = source[n];
    }
    dest[used + n] = 0;
    return S_OK;
}

}  // namespace tarvine_strsafe

inline HRESULT StringCchCopyA(LPSTR dest, size_t size, LPCSTR source) {
    return tarvine_strsafe::copyAt(dest, size, 0, source);
}
inline HRESULT StringCchCopyW(LPWSTR dest, size_t size, LPCWSTR source) {
    return tarvine_strsafe::copyAt(dest, size, 0, source);
}
inline HRESULT StringCchCatA(LPSTR dest, size_t size, LPCSTR source) {
    return dest == nullptr ? STRSAFE_E_INVALID_PARAMETER
                           : tarvine_strsafe::copyAt(dest, size, tarvine_strsafe::length(dest, size), source);
}
inline HRESULT StringCchCatW(LPWSTR dest, size_t size, LPCWSTR source) {
    return dest == nullptr ? STRSAFE_E_INVALID_PARAMETER
                           : tarvine_strsafe::copyAt(dest, size, tarvine_strsafe::length(dest, size), source);
}
inline HRESULT StringCchLengthA(LPCSTR text, size_t most, size_t* count) {
    const size_t n = text != nullptr && most <= STRSAFE_MAX_CCH ? tarvine_strsafe::length(text, most) : most;
    if (count != nullptr) {
        *count = n < most ? n : 0;
    }
    return n < most ? S_OK : STRSAFE_E_INVALID_PARAMETER;
}
inline HRESULT StringCchLengthW(LPCWSTR text, size_t most, size_t* count) {
    const size_t n = text != nullptr && most <= STRSAFE_MAX_CCH ? tarvine_strsafe::length(text, most) : most;
    if (count != nullptr) {
        *count = n < most ? n : 0;
    }
    return n < most ? S_OK : STRSAFE_E_INVALID_PARAMETER;
}
inline HRESULT StringCchVPrintfA(LPSTR dest, size_t size, LPCSTR format, va_list arguments) {
    if (dest == nullptr || size == 0 || size > STRSAFE_MAX_CCH) {
        return STRSAFE_E_INVALID_PARAMETER;
    }
    const int written = vsnprintf(dest, size, format, arguments);
    return written >= 0 && size_t(written) < size ? S_OK : STRSAFE_E_INSUFFICIENT_BUFFER;
}
inline HRESULT StringCchVPrintfW(LPWSTR dest, size_t size, LPCWSTR format, va_list arguments) {
    if (dest == nullptr || size == 0 || size > STRSAFE_MAX_CCH) {
        return STRSAFE_E_INVALID_PARAMETER;
    }
    const int written = vswprintf(dest, size, format, arguments);
    if (written < 0) {
        dest[size - 1] = 0;  // vswprintf leaves a text that did not fit unfinished
        return STRSAFE_E_INSUFFICIENT_BUFFER;
    }
    return S_OK;
}
inline HRESULT StringCchPrintfA(LPSTR dest, size_t size, LPCSTR format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const HRESULT result = StringCchVPrintfA(dest, size, format, arguments);
    va_end(arguments);
    return result;
}
inline HRESULT StringCchPrintfW(LPWSTR dest, size_t size, LPCWSTR format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const HRESULT result = StringCchVPrintfW(dest, size, format, arguments);
    va_end(arguments);
    return result;
}

#ifdef UNICODE
#define StringCchCopy StringCchCopyW
#define StringCchCat StringCchCatW
#define StringCchLength StringCchLengthW
#define StringCchPrintf StringCchPrintfW
#define StringCchVPrintf StringCchVPrintfW
#else
#define StringCchCopy StringCchCopyA
#define StringCchCat StringCchCatA
#define StringCchLength StringCchLengthA
#define StringCchPrintf StringCchPrintfA
#define StringCchVPrintf StringCchVPrintfA
#endif
