/*
 * Encodes wide text as UTF-8 one unit at a time, choosing one to four bytes by the size of the
 * code point.
 */
#include "common/WideText.h"

#include <cstdint>

namespace platform {

std::string utf8FromWide(const wchar_t* text) {
    std::string out;
    for (; text != nullptr && *text != 0; ++text) {
        uint32_t c = uint32_t(*text);
        // A negative wchar_t turns into a huge unsigned value, so the range test catches it too.
        if (c > 0x10ffff || (c >= 0xd800 && c < 0xe000)) {
            c = 0xfffd;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            // U+00E9 becomes C3 A9.
            out += char(0xc0 | (c >> 6));
            out += char(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            // U+20AC becomes E2 82 AC.
            out += char(0xe0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3f));
            out += char(0x80 | (c & 0x3f));
        } else {
            out += char(0xf0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3f));
            out += char(0x80 | ((c >> 6) & 0x3f));
            out += char(0x80 | (c & 0x3f));
        }
    }
    return out;
}

}  // namespace platform
