// A texture file's images before they go to the device (platform-internal):
// a .dds file's faces and levels in their own format, or an image file
// decoded to A8R8G8B8, each seen through a PixelView.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/WideText.h"
#include "d3d9/image/ImageDecoder.h"
#include "d3dx9.h"
#include "d3dx9/texture/DdsFile.h"

namespace platform::d3dx9 {

// Rows pitch bytes apart (rows of 4 x 4 blocks for DXT), slices slicePitch apart.
struct PixelView {
    D3DFORMAT format = D3DFMT_UNKNOWN;
    uint32_t width = 0, height = 0, depth = 1;
    size_t pitch = 0, slicePitch = 0;
    const uint8_t* bits = nullptr;
};

class ImageSource {
public:
    // Reads the data (kept by the caller while the source is used); name, when
    // given, helps to recognise TGA files, which have no signature.
    HRESULT read(const uint8_t* data, size_t size, const char* name);

    const D3DXIMAGE_INFO& info() const { return description; }
    uint32_t faceCount() const { return fromDds ? dds.faceCount : 1; }
    uint32_t levelCount() const { return fromDds ? dds.levelCount : 1; }
    bool hasAlpha() const;
    // The pixels of an image (a PNG's or JPEG's decoded on first use: bits
    // is null when they turn out damaged, and error() says so).
    PixelView view(uint32_t face, uint32_t level) const;
    // The format, size and pitches of that view, nothing decoded (bits null).
    PixelView shape(uint32_t face, uint32_t level) const;
    const std::string& error() const { return message; }
    // "name: text", or the text alone for data without a file name.
    std::string named(const std::string& text) const;

    // A PNG or JPEG not decoded yet can go straight into rows of the
    // caller's (a texture level's lock) in the format and size of its view:
    // then no buffer of its own is filled and copied. False (with error()
    // saying why) when the pixels turn out damaged or cut short.
    bool decodesInto() const { return headerOnly; }
    D3DFORMAT decodedFormat() const { return hasAlpha() ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8; }
    bool decodeInto(uint8_t* rows, size_t pitch, const platform::d3d9::RowsDone& rowsDone = nullptr) const;

private:
    // What went wrong with the pixels after the header read well.
    void pixelsFailed(platform::d3d9::ImageFault fault) const;

    const uint8_t* data = nullptr;
    size_t length = 0;
    std::string fileName;
    bool fromDds = false;
    DdsImage dds;
    mutable platform::d3d9::DecodedImage decoded;
    mutable bool headerOnly = false;  // decoded holds the header of a PNG or JPEG, not its pixels yet
    D3DXIMAGE_INFO description{};
    mutable std::string message;
};

// The whole of a plain file (no pipes or devices), at most 512 MiB.
bool readFileBytes(const char* name, std::vector<uint8_t>& bytes);
// A wide file name as the file system spells it (UTF-8).
inline std::string narrowName(const wchar_t* name) { return utf8FromWide(name); }

}  // namespace platform::d3dx9
