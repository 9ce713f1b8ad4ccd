// Linux: fontconfig picks the file.
#include "d3dx9/font/FontMatch.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>

namespace platform::d3dx9 {

namespace {
constexpr const char* kFallbackFamily = "DejaVu Sans";
}

FallbackFont fallbackFont() { return {kFallbackFamily, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}; }

bool matchFont(const FontRequest& request, FontMatch& match) {
    if (!FcInit()) {
        return false;
    }
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) {
        return false;
    }
    // fontconfig is always given a family to look for: with an empty face the search is for the
    // fallback family itself.
    FcPatternAddString(pattern, FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(request.face.empty() ? kFallbackFamily : request.face.c_str()));
    // The request's weight is on the OpenType scale and fontconfig has its own, where 400 becomes
    // 80 and 700 becomes 200. The clamp keeps the input within 1 to 1000.
    FcPatternAddDouble(pattern, FC_WEIGHT, FcWeightFromOpenTypeDouble(double(std::clamp(request.weight, 1u, 1000u))));
    FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must come before FcFontMatch, which expects a pattern with the
    // configuration's rules and the defaults filled in.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (found == nullptr) {
        return false;
    }
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    bool ok = FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch;
    if (ok) {
        // The string belongs to the found pattern, so it is copied before the pattern is destroyed
        // below.
        match.file = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(found, FC_INDEX, 0, &match.index);
        if (FcPatternGetString(found, FC_FAMILY, 0, &family) == FcResultMatch) {
            match.family = reinterpret_cast<const char*>(family);
        }
    }
    FcPatternDestroy(found);
    return ok;
}

}  // namespace platform::d3dx9
