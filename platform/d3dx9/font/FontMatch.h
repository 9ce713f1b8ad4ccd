// FontMatch: which file of the system holds the face a font asks for
// (fontconfig on Linux, the fonts folder's list in the registry on Windows).
#pragma once

#include <string>

#include "d3dx9/font/FontFace.h"

namespace platform::d3dx9 {

struct FontMatch {
    std::string file;
    int index = 0;         // the face's number in a collection file
    std::string family;
};

// The nearest face the system has to the request's family, weight and
// slant; false where none is found.
bool matchFont(const FontRequest& request, FontMatch& match);

// The face that stands in when the asked one cannot be opened.
struct FallbackFont {
    const char* family;
    std::string file;
};
FallbackFont fallbackFont();

}  // namespace platform::d3dx9
