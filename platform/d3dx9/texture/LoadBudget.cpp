/*
 * Adds up the pixel memory a load would need and words a refusal when the sum passes the decode
 * budget. overBudget gets the sum from loadBytes, which works from shape() and so decodes nothing;
 * that lets callers ask before they create a texture or touch waiting pixels. The sums are 64-bit,
 * since sides multiplied by pixel sizes can pass 32 bits.
 */
#include "d3dx9/texture/LoadBudget.h"

#include <algorithm>

#include "d3dx9/texture/PixelFormat.h"

namespace platform::d3dx9 {

namespace {

constexpr uint64_t kFloatPixelBytes = sizeof(Rgba);

// Counts halvings of the largest side: 256 x 64 x 1 halves eight times, so 9 levels. Sides of zero
// give 1.
uint32_t chainLength(uint32_t width, uint32_t height, uint32_t depth) {
    uint32_t largest = std::max({width, height, depth}), levels = 1;
    for (; largest > 1; largest /= 2) {
        ++levels;
    }
    return levels;
}

uint32_t half(uint32_t side) { return std::max(1u, side / 2); }

}  // namespace

uint64_t loadBytes(const ImageSource& source, uint32_t fileLevel, const LoadShape& shape, D3DCOLOR colorKey) {
    const uint32_t full = chainLength(shape.width, shape.height, shape.depth);
    const uint32_t levels = shape.levels == 0 ? full : std::min(shape.levels, full);
    uint64_t texture = 0;
    for (uint32_t l = 0, w = shape.width, h = shape.height, d = shape.depth; l < levels;
         ++l, w = half(w), h = half(h), d = half(d)) {
        texture += rowBytes(shape.format, w) * rowCount(shape.format, h) * d;
    }
    const PixelView from = source.shape(0, fileLevel);
    const uint64_t sourcePixels = uint64_t(from.width) * from.height * from.depth;
    const uint64_t topPixels = uint64_t(shape.width) * shape.height * shape.depth;
    const bool asItIs = colorKey == 0 && shape.format == from.format && shape.width == from.width &&
                        shape.height == from.height && shape.depth == from.depth;
    const bool fromImage = source.info().ImageFileFormat != D3DXIFF_DDS;
    const bool straightIntoTexture = asItIs && source.decodesInto() && shape.faces == 1 && shape.depth == 1;
    // Levels are made where the file has none below fileLevel: a .dds of 5 levels started at level
    // 3 still brings level 4, one started at 4 brings nothing more.
    const bool makesLevels = levels > 1 && fileLevel + 1 >= source.levelCount();
    // With faces 0 this is 0, as the surface's memory exists already.
    uint64_t bytes = texture * shape.faces;
    bytes += fromImage && !straightIntoTexture ? sourcePixels * 4 : 0;
    bytes += asItIs ? 0 : (sourcePixels + topPixels) * kFloatPixelBytes;
    // A 256 x 256 PNG going straight into a 32-bit texture with the whole chain: 349524 for the
    // texture plus 128 x 128 x 16 = 262144 here, 611668 in all.
    bytes += makesLevels ? uint64_t(half(shape.width)) * half(shape.height) * half(shape.depth) * kFloatPixelBytes : 0;
    return bytes;
}

std::string overBudget(const ImageSource& source, uint32_t fileLevel, const LoadShape& shape, D3DCOLOR colorKey) {
    const uint64_t bytes = loadBytes(source, fileLevel, shape, colorKey);
    if (platform::d3d9::withinDecodeBudget(bytes)) {
        return {};
    }
    std::string size = std::to_string(shape.width) + " x " + std::to_string(shape.height);
    if (shape.depth > 1) {
        size += " x " + std::to_string(shape.depth);
    }
    const char* kind = shape.faces == 0 ? "surface" : shape.faces == 6 ? "cube texture" : "texture";
    // The need is rounded up to whole MiB, so that one byte over the budget does not read as equal
    // to it.
    return source.named("loading it as a " + size + " " + kind + " of format " + std::to_string(uint32_t(shape.format)) +
                        " would take " + std::to_string((bytes + (1 << 20) - 1) >> 20) + " MiB, more than the " +
                        std::to_string(platform::d3d9::kDecodeBudgetBytes >> 20) + " MiB one load may take");
}

}  // namespace platform::d3dx9
