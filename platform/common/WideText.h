// Wide text (WCHAR, which is wchar_t: 32 bits, one UTF-32 code point per
// unit on Linux) as the UTF-8 the file system and SDL take, for the W forms
// of the Win32 and D3DX calls (platform-internal).
#pragma once

#include <string>

namespace platform {

// Null gives the empty string; units that are no code point (surrogates,
// values past U+10FFFF) become U+FFFD.
std::string utf8FromWide(const wchar_t* text);

}  // namespace platform
