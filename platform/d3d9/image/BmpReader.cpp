// Windows bitmaps: core and info headers (up to V5), 1-, 4- and 8-bit
// palettes, 16-, 24- and 32-bit pixels with or without bit fields, and
// run-length encoded 4- and 8-bit images.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "d3d9/image/ByteCursor.h"
#include "d3d9/image/ImageDecoder.h"

namespace platform::d3d9 {

namespace {

// Values of the header's compression field that can be decoded; supported() turns the rest away.
enum : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

// Runs give at most 255 pixels for two bytes; deltas can skip more, so the
// bound on what run-length data may claim is generous.
constexpr uint64_t kRunLengthPixelsPerByte = 1024;

using Pixel = std::array<uint8_t, 4>;  // B, G, R, A

// One channel described by a bit mask.
struct Channel {
    uint32_t mask = 0;
    uint32_t shift = 0;
    uint32_t maximum = 0;

    // The lowest set bit gives the shift and the shifted mask the largest value: 0x7c00 gives
    // shift 10 and maximum 31. An empty mask leaves both at 0, so countr_zero's 32 is never used
    // as a shift.
    explicit Channel(uint32_t m = 0) : mask(m) {
        if (mask != 0) {
            shift = uint32_t(std::countr_zero(mask));
            maximum = mask >> shift;
        }
    }
    uint8_t from(uint32_t pixel, uint8_t absent) const {
        // Scales to 0..255, rounding down: with mask 0x7c00, pixel 0x4000 holds 16, and 16 * 255 /
        // 31 gives 131. The product is 64 bits wide because a mask may cover all 32 bits. Testing
        // the mask first also keeps the division away from a zero maximum.
        return mask == 0 ? absent : uint8_t(uint64_t((pixel & mask) >> shift) * 255 / maximum);
    }
};

// The defaults matter for core headers, which fill in only the size and bit depth: compression
// stays kRgb and colours stays 0, meaning a full palette. A negative height marks rows stored
// top-down.
struct Info {
    int64_t width = 0, height = 0;
    uint32_t bits = 0, compression = kRgb, colours = 0;
    uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
    bool core = false;
};

bool readHeaders(ByteCursor& in, Info& info, uint32_t& dataOffset) {
    uint32_t magic = 0, skip = 0, headerSize = 0;
    // Both reads into skip only move the cursor on to the pixel data's offset.
    if (!in.u16(magic) || magic != 0x4d42 || !in.u32(skip) || !in.u32(skip) || !in.u32(dataOffset) ||
        !in.u32(headerSize)) {
        return false;
    }
    uint32_t w = 0, h = 0, planes = 0;
    if (headerSize == 12) {
        info.core = true;
        if (!in.u16(w) || !in.u16(h) || !in.u16(planes) || !in.u16(info.bits)) {
            return false;
        }
        info.width = w;
        // A core header's width is unsigned, but its height is taken as signed, so 0xffff means
        // one row stored top-down.
        info.height = int16_t(h);
        return true;
    }
    // headerSize counts its own four bytes, which are already read.
    if (headerSize < 40 || !in.has(headerSize - 4)) {
        return false;
    }
    uint32_t sizeImage = 0, resolution = 0, important = 0;
    if (!in.u32(w) || !in.u32(h) || !in.u16(planes) || !in.u16(info.bits) || !in.u32(info.compression) ||
        !in.u32(sizeImage) || !in.u32(resolution) || !in.u32(resolution) || !in.u32(info.colours) ||
        !in.u32(important)) {
        return false;
    }
    // Read as signed: a negative width is later clamped to 0 in readBmp and refused by allocate.
    info.width = int32_t(w);
    info.height = int32_t(h);
    // V2 and later headers carry the masks; a plain info header has them after it.
    uint32_t maskCount = headerSize >= 56 ? 4 : headerSize >= 52 ? 3 : 0;
    for (uint32_t i = 0; i < maskCount; ++i) {
        if (!in.u32(info.masks[i])) {
            return false;
        }
    }
    // Moves past the 14-byte file header and the whole info header, however many of its fields
    // were read: a 124-byte header ends at offset 138. The palette is read from here.
    if (!in.seek(14 + size_t(headerSize))) {
        return false;
    }
    if (headerSize == 40 && (info.compression == kBitFields || info.compression == kAlphaBitFields)) {
        for (uint32_t i = 0; i < (info.compression == kAlphaBitFields ? 4u : 3u); ++i) {
            if (!in.u32(info.masks[i])) {
                return false;
            }
        }
    }
    return true;
}

bool readPalette(ByteCursor& in, const Info& info, std::vector<Pixel>& palette) {
    if (info.bits > 8) {
        return true;
    }
    // A count of 0 means every index the depth allows, so 16 entries at 4 bits. A larger count
    // than 256 is cut to 256; the entries left over are passed by when readBmp seeks to the
    // pixels.
    uint32_t count = info.colours != 0 ? std::min(info.colours, 256u) : 1u << info.bits;
    uint32_t entryBytes = info.core ? 3 : 4;
    const uint8_t* entries = in.take(size_t(count) * entryBytes);
    if (entries == nullptr) {
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = entries + i * entryBytes;
        // The fourth byte of a 4-byte entry is ignored; palette colours are opaque.
        palette.push_back({e[0], e[1], e[2], 255});
    }
    return true;
}

// Writes pixels into an image that is already allocated. It keeps references to the info, palette
// and image, so all three must outlive it, and the masks must be final before uncompressed()
// builds its channels from them.
class BmpDecoder {
public:
    BmpDecoder(const Info& info, const std::vector<Pixel>& palette, DecodedImage& image)
        : info(info), palette(palette), image(image), topDown(info.height < 0) {}

    // A palette may be shorter than the depth allows, so an index past its end gives opaque black
    // instead of reading outside it.
    Pixel colour(uint32_t index) const { return index < palette.size() ? palette[index] : Pixel{0, 0, 0, 255}; }

    void put(uint32_t x, uint32_t fileRow, const Pixel& p) {
        // Files normally store the bottom row first: in an image 10 rows high, file row 0 lands in
        // row 9. There is no bounds check here, so callers keep x and fileRow inside the image.
        uint32_t y = topDown ? fileRow : image.height - 1 - fileRow;
        uint8_t* out = &image.bgra[(size_t(y) * image.width + x) * 4];
        out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = p[3];
    }

    bool uncompressed(ByteCursor& in) {
        // Rows are padded to 32 bits: 3 pixels of 24 bits are 72 bits, which round up to 12 bytes.
        const uint64_t stride = (uint64_t(image.width) * info.bits + 31) / 32 * 4;
        const uint8_t* rows = stride * image.height <= in.remaining() ? in.take(size_t(stride * image.height)) : nullptr;
        if (rows == nullptr) {
            return false;
        }
        Channel red(info.masks[0]), green(info.masks[1]), blue(info.masks[2]), alpha(info.masks[3]);
        bool anyAlpha = false;
        for (uint32_t row = 0; row < image.height; ++row) {
            const uint8_t* p = rows + row * stride;
            for (uint32_t x = 0; x < image.width; ++x) {
                Pixel pixel;
                switch (info.bits) {
                    // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by
                    // 5.
                    case 1: pixel = colour((p[x / 8] >> (7 - x % 8)) & 1); break;
                    // The left pixel of each pair is the high nibble.
                    case 4: pixel = colour((p[x / 2] >> (x % 2 ? 0 : 4)) & 0xf); break;
                    case 8: pixel = colour(p[x]); break;
                    case 24: pixel = {p[x * 3], p[x * 3 + 1], p[x * 3 + 2], 255}; break;
                    default: {
                        // Put together byte by byte, so neither the host's byte order nor the
                        // data's alignment matters.
                        uint32_t v = info.bits == 16 ? uint32_t(p[x * 2]) | (uint32_t(p[x * 2 + 1]) << 8)
                                                     : uint32_t(p[x * 4]) | (uint32_t(p[x * 4 + 1]) << 8) |
                                                           (uint32_t(p[x * 4 + 2]) << 16) |
                                                           (uint32_t(p[x * 4 + 3]) << 24);
                        // A colour without a mask reads as 0, a missing alpha as 255.
                        pixel = {blue.from(v, 0), green.from(v, 0), red.from(v, 0), alpha.from(v, 255)};
                        anyAlpha |= alpha.mask != 0 && pixel[3] != 0;
                    }
                }
                put(x, row, pixel);
            }
        }
        image.hasAlpha = anyAlpha;
        // An alpha mask over alpha bits that are all zero is an opaque image.
        if (alpha.mask != 0 && !anyAlpha) {
            for (size_t i = 3; i < image.bgra.size(); i += 4) {
                image.bgra[i] = 255;
            }
        }
        return true;
    }

    // Run-length encoded indices; pixels outside the image are dropped and
    // pixels the runs skip keep palette entry 0.
    bool runLength(ByteCursor& in) {
        const bool four = info.compression == kRle4;
        // The background is painted into file row 0 once and then copied to the other rows.
        Pixel background = colour(0);
        for (uint32_t x = 0; x < image.width; ++x) {
            put(x, 0, background);
        }
        const size_t rowBytes = size_t(image.width) * 4;
        const uint8_t* filled = &image.bgra[size_t(topDown ? 0 : image.height - 1) * rowBytes];
        for (uint32_t y = 0; y < image.height; ++y) {
            uint8_t* row = &image.bgra[size_t(y) * rowBytes];
            // The source row is left out, as memcpy must not be given overlapping memory.
            if (row != filled) {
                std::memcpy(row, filled, rowBytes);
            }
        }
        uint64_t x = 0, row = 0;
        // x moves on even when the pixel is dropped, so a run past the right edge stays in its row
        // instead of wrapping into the next one.
        auto emit = [&](uint32_t index) {
            if (x < image.width && row < image.height) {
                put(uint32_t(x), uint32_t(row), colour(index));
            }
            ++x;
        };
        while (row < image.height) {
            uint32_t count = 0, value = 0;
            if (!in.u8(count) || !in.u8(value)) {
                return false;  // the end-of-bitmap code is missing: truncated
            }
            if (count > 0) {
                for (uint32_t i = 0; i < count; ++i) {
                    // In 4-bit data a run alternates two indices, high nibble first: count 3 with
                    // value 0x5A gives 5, 10, 5.
                    emit(four ? (i % 2 ? value & 0xf : value >> 4) : value);
                }
                continue;
            }
            // A count of 0 makes the second byte a code: 0 ends the row, 1 ends the bitmap, 2
            // moves the position right and on by rows, and 3 to 255 announce that many literal
            // indices.
            switch (value) {
                case 0: x = 0, ++row; break;
                case 1: return true;
                case 2: {
                    uint32_t dx = 0, dy = 0;
                    if (!in.u8(dx) || !in.u8(dy)) {
                        return false;
                    }
                    x += dx, row += dy;
                    break;
                }
                default: {
                    // Five 4-bit indices take 3 bytes, followed by one byte of padding.
                    size_t bytes = four ? (value + 1) / 2 : value;
                    const uint8_t* p = in.take(bytes);
                    if (p == nullptr || !in.skip(bytes % 2)) {  // runs are padded to 16 bits
                        return false;
                    }
                    for (uint32_t i = 0; i < value; ++i) {
                        emit(four ? (i % 2 ? p[i / 2] & 0xf : p[i / 2] >> 4) : p[i]);
                    }
                }
            }
        }
        return true;
    }

private:
    const Info& info;
    const std::vector<Pixel>& palette;
    DecodedImage& image;
    bool topDown;
};

bool supported(const Info& info) {
    switch (info.compression) {
        case kRgb:
            return info.bits == 1 || info.bits == 4 || info.bits == 8 || info.bits == 16 || info.bits == 24 ||
                   info.bits == 32;
        case kBitFields:
        case kAlphaBitFields: return info.bits == 16 || info.bits == 32;
        // Run-length data are accepted only with a positive height, so runLength() always fills
        // from the bottom up.
        case kRle8: return info.bits == 8 && info.height > 0;
        case kRle4: return info.bits == 4 && info.height > 0;
        default: return false;
    }
}

}  // namespace

bool readBmp(const uint8_t* data, size_t size, DecodedImage& image) {
    ByteCursor in(data, size);
    Info info;
    uint32_t dataOffset = 0;
    std::vector<Pixel> palette;
    image = DecodedImage{};
    if (!readHeaders(in, info, dataOffset) || !supported(info)) {
        return image.refuse(ImageFault::Damaged);
    }
    // The palette follows the headers directly, so it is read before the jump to the pixel data.
    if (!readPalette(in, info, palette) || !in.seek(dataOffset)) {
        return image.refuse(ImageFault::CutShort);
    }
    const uint64_t width = uint64_t(std::max<int64_t>(info.width, 0));
    // The 64-bit height can be negated even at the lowest 32-bit value.
    const uint64_t height = uint64_t(info.height < 0 ? -info.height : info.height);
    // Before anything is allocated: uncompressed rows must all be there, and
    // run-length data must be able to describe that many pixels.
    const uint64_t stride = (width * info.bits + 31) / 32 * 4;
    bool encoded = info.compression == kRle8 || info.compression == kRle4;
    // Dividing the remaining bytes by the height avoids a product of stride and height that could
    // overflow before the size limits are checked.
    bool plausible = encoded ? width * height <= uint64_t(in.remaining()) * kRunLengthPixelsPerByte
                             : height != 0 && stride <= in.remaining() / height;
    // Zero sizes pass through to allocate, which reports them as Damaged rather than CutShort.
    if (width != 0 && height != 0 && !plausible) {
        return image.refuse(ImageFault::CutShort);
    }
    if (!image.allocate(width, height)) {
        return false;
    }
    if (info.compression == kRgb) {
        // Plain 16- and 32-bit pixels: X1R5G5B5 and X8R8G8B8, alpha ignored.
        if (info.bits == 16) {
            // These also replace masks that a larger header carried along with kRgb.
            info.masks[0] = 0x7c00, info.masks[1] = 0x03e0, info.masks[2] = 0x001f, info.masks[3] = 0;
        } else if (info.bits == 32) {
            info.masks[0] = 0xff0000, info.masks[1] = 0xff00, info.masks[2] = 0xff, info.masks[3] = 0;
        }
    }
    BmpDecoder decoder(info, palette, image);
    if (!(encoded ? decoder.runLength(in) : decoder.uncompressed(in))) {
        return image.refuse(ImageFault::CutShort);  // the decoders fail only where the data run out
    }
    image.fileFormat = D3DXIFF_BMP;
    // Alpha decides first, then the depth; at 16 bits a six-bit green mask (0x07e0) tells R5G6B5
    // from X1R5G5B5. Run-length images never set hasAlpha and report P8.
    image.sourceFormat = image.hasAlpha      ? D3DFMT_A8R8G8B8
                         : info.bits <= 8    ? D3DFMT_P8
                         : info.bits == 16   ? (info.masks[1] == 0x07e0 ? D3DFMT_R5G6B5 : D3DFMT_X1R5G5B5)
                         : info.bits == 24   ? D3DFMT_R8G8B8
                                             : D3DFMT_X8R8G8B8;
    return true;
}

}  // namespace platform::d3d9
