// What a texture load will take in memory for pixels, counted before anything
// is made, against the one budget a decode has (platform-internal).
#pragma once

#include <cstdint>
#include <string>

#include "d3dx9/texture/ImageSource.h"

namespace platform::d3dx9 {

// What a load makes: a texture of faces faces (1, or 6 for a cube; 0 for a
// load into a surface that is already there) whose top level is width x
// height x depth in format, with levels levels (0: the whole chain).
struct LoadShape {
    D3DFORMAT format;
    uint32_t width, height, depth;
    uint32_t levels;
    uint32_t faces;
};

// The bytes of the texture's levels and faces in its format, the file's image
// decoded into a buffer of its own where it does not go straight into the
// texture, and the floating-point copies that converting, scaling or a colour
// key work on (the source's and the top level's, and the second level's where
// levels are made). fileLevel is the source's level that becomes the top.
uint64_t loadBytes(const ImageSource& source, uint32_t fileLevel, const LoadShape& shape, D3DCOLOR colorKey);

// Empty when loadBytes stays within the budget; else the reason, for the
// failure line.
std::string overBudget(const ImageSource& source, uint32_t fileLevel, const LoadShape& shape, D3DCOLOR colorKey);

}  // namespace platform::d3dx9
