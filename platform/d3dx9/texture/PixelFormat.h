// The pixel formats D3DX reads, writes and converts between (platform-internal):
// their sizes, and rows decoded to and encoded from floating-point RGBA.
#pragma once

#include <cstddef>
#include <cstdint>

#include "d3d9.h"

namespace platform::d3dx9 {

constexpr uint32_t fourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

// Format codes beyond the ones every build of d3d9.h declares.
namespace format {
constexpr D3DFORMAT R8G8B8 = D3DFORMAT(20);
constexpr D3DFORMAT A8R8G8B8 = D3DFORMAT(21);
constexpr D3DFORMAT X8R8G8B8 = D3DFORMAT(22);
constexpr D3DFORMAT R5G6B5 = D3DFORMAT(23);
constexpr D3DFORMAT X1R5G5B5 = D3DFORMAT(24);
constexpr D3DFORMAT A1R5G5B5 = D3DFORMAT(25);
constexpr D3DFORMAT A4R4G4B4 = D3DFORMAT(26);
constexpr D3DFORMAT R3G3B2 = D3DFORMAT(27);
constexpr D3DFORMAT A8 = D3DFORMAT(28);
constexpr D3DFORMAT A8R3G3B2 = D3DFORMAT(29);
constexpr D3DFORMAT X4R4G4B4 = D3DFORMAT(30);
constexpr D3DFORMAT A2B10G10R10 = D3DFORMAT(31);
constexpr D3DFORMAT A8B8G8R8 = D3DFORMAT(32);
constexpr D3DFORMAT X8B8G8R8 = D3DFORMAT(33);
constexpr D3DFORMAT G16R16 = D3DFORMAT(34);
constexpr D3DFORMAT A2R10G10B10 = D3DFORMAT(35);
constexpr D3DFORMAT A16B16G16R16 = D3DFORMAT(36);
constexpr D3DFORMAT L8 = D3DFORMAT(50);
constexpr D3DFORMAT A8L8 = D3DFORMAT(51);
constexpr D3DFORMAT A4L4 = D3DFORMAT(52);
constexpr D3DFORMAT V8U8 = D3DFORMAT(60);
constexpr D3DFORMAT Q8W8V8U8 = D3DFORMAT(63);
constexpr D3DFORMAT V16U16 = D3DFORMAT(64);
constexpr D3DFORMAT L16 = D3DFORMAT(81);
constexpr D3DFORMAT Q16W16V16U16 = D3DFORMAT(110);
constexpr D3DFORMAT R16F = D3DFORMAT(111);
constexpr D3DFORMAT G16R16F = D3DFORMAT(112);
constexpr D3DFORMAT A16B16G16R16F = D3DFORMAT(113);
constexpr D3DFORMAT R32F = D3DFORMAT(114);
constexpr D3DFORMAT G32R32F = D3DFORMAT(115);
constexpr D3DFORMAT A32B32G32R32F = D3DFORMAT(116);
constexpr D3DFORMAT DXT1 = D3DFORMAT(fourCC('D', 'X', 'T', '1'));
constexpr D3DFORMAT DXT2 = D3DFORMAT(fourCC('D', 'X', 'T', '2'));
constexpr D3DFORMAT DXT3 = D3DFORMAT(fourCC('D', 'X', 'T', '3'));
constexpr D3DFORMAT DXT4 = D3DFORMAT(fourCC('D', 'X', 'T', '4'));
constexpr D3DFORMAT DXT5 = D3DFORMAT(fourCC('D', 'X', 'T', '5'));
}  // namespace format

struct Rgba {
    float r, g, b, a;
};

struct FormatLayout {
    // Bytes of one pixel, or of one 4 x 4 block for the block-compressed formats.
    uint32_t bytes = 0;
    bool blocks = false;
    // Whether rows of this format can be decoded to and encoded from Rgba.
    bool convertible = false;
    bool hasAlpha = false;
};

// The layout of a format; bytes == 0 for a format D3DX does not know.
FormatLayout layoutOf(D3DFORMAT format);

// Bytes one row of pixels (or of 4 x 4 blocks) of that width takes, and the
// number of such rows for that height; 0 for an unknown format.
uint64_t rowBytes(D3DFORMAT format, uint64_t width);
uint64_t rowCount(D3DFORMAT format, uint64_t height);

// Decodes pixels [0, width) of rows [0, height) of an image of that format
// whose rows lie pitch bytes apart into width * height Rgba values. Block
// formats are decoded whole blocks at a time (the caller's width and height
// need not be multiples of 4). False for a format that is not convertible.
bool decodePixels(D3DFORMAT format, const uint8_t* source, size_t pitch, uint32_t width, uint32_t height, Rgba* out);

// The reverse: encodes width * height Rgba values (clamped to the format's
// range) into rows pitch bytes apart.
bool encodePixels(D3DFORMAT format, const Rgba* pixels, uint32_t width, uint32_t height, uint8_t* dest, size_t pitch);

// Half-precision floats as the 16-bit float formats store them.
float halfToFloat(uint16_t half);
uint16_t floatToHalf(float value);

}  // namespace platform::d3dx9
