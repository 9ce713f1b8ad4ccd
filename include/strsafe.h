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

template <typename Char>
HRESULT lengthOf(const Char* text, size_t most, size_t* count) {
    const size_t n = text != nullptr && most <= STRSAFE_MAX_CCH ? length(text, most) : most;
    if (count != nullptr) {
        *count = n < most ? n : 0;
    }
    return n < most ? S_OK : STRSAFE_E_INVALID_PARAMETER;
}

inline int format(char* dest, size_t size, const char* pattern, va_list arguments) {
    return vsnprintf(dest, size, pattern, arguments);
}
inline int format(wchar_t* dest, size_t size, const wchar_t* pattern, va_list arguments) {
    return vswprintf(dest, size, pattern, arguments);
}

// Both printf families answer a negative count or one of size or more when
// the text did not fit; the text is then ended at the last character.
template <typename Char>
HRESULT print(Char* dest, size_t size, const Char* pattern, va_list arguments) {
    if (dest == nullptr || size == 0 || size > STRSAFE_MAX_CCH) {
        return STRSAFE_E_INVALID_PARAMETER;
    }
    const int written = format(dest, size, pattern, arguments);
    if (written < 0 || size_t(written) >= size) {
        dest[size - 1] = 0;
        return STRSAFE_E_INSUFFICIENT_BUFFER;
    }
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
    return tarvine_strsafe::lengthOf(text, most, count);
}
inline HRESULT StringCchLengthW(LPCWSTR text, size_t most, size_t* count) {
    return tarvine_strsafe::lengthOf(text, most, count);
}
inline HRESULT StringCchVPrintfA(LPSTR dest, size_t size, LPCSTR format, va_list arguments) {
    return tarvine_strsafe::print(dest, size, format, arguments);
}
inline HRESULT StringCchVPrintfW(LPWSTR dest, size_t size, LPCWSTR format, va_list arguments) {
    return tarvine_strsafe::print(dest, size, format, arguments);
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
