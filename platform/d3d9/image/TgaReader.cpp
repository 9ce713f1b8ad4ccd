// Truevision TGA: colour-mapped, true-colour and grey images, raw or
// run-length encoded, in either row and column order.
#include <algorithm>
#include <array>

#include "d3d9/image/ByteCursor.h"
#include "d3d9/image/ImageDecoder.h"

namespace platform::d3d9 {

namespace {

using Pixel = std::array<uint8_t, 4>;  // B, G, R, A

// Copies the top three of the five bits into the low end, so the scale reaches both ends: 0 gives
// 0, 16 gives 128 + 4 = 132, and 31 gives 248 + 7 = 255. The value must already be masked to five
// bits.
uint8_t expand5(uint32_t value) { return uint8_t((value << 3) | (value >> 2)); }

// A 15- or 16-bit pixel: X1R5G5B5, the top bit alpha when the file says so.
Pixel from16(const uint8_t* p, bool alphaBit) {
    // The low byte comes first: bytes 00 7C make 0x7C00, whose bits 10 to 14 are 31, so the pixel
    // is pure red, {0, 0, 255, alpha}.
    uint32_t v = uint32_t(p[0]) | (uint32_t(p[1]) << 8);
    uint8_t alpha = alphaBit ? ((v & 0x8000) ? 255 : 0) : 255;
    return {expand5(v & 0x1f), expand5((v >> 5) & 0x1f), expand5((v >> 10) & 0x1f), alpha};
}

// Serves both pixels and colour-map entries, which share these layouts. Callers pass 2, 3 or 4
// bytes; the default reads four, so a smaller count must not reach it. Four-byte pixels take their
// own alpha byte whatever alphaBit says.
Pixel fromTrueColour(const uint8_t* p, uint32_t bytes, bool alphaBit) {
    switch (bytes) {
        case 2: return from16(p, alphaBit);
        case 3: return {p[0], p[1], p[2], 255};
        default: return {p[0], p[1], p[2], p[3]};
    }
}

// The 18-byte header at the start of the file, each field widened to 32 bits.
struct Header {
    uint32_t idLength = 0, mapType = 0, imageType = 0, mapFirst = 0, mapLength = 0, mapBits = 0;
    uint32_t xOrigin = 0, yOrigin = 0, width = 0, height = 0, depth = 0, descriptor = 0;

    // The order of the calls is the file's layout, and the first field that cannot be read ends
    // the chain with false.
    bool read(ByteCursor& in) {
        return in.u8(idLength) && in.u8(mapType) && in.u8(imageType) && in.u16(mapFirst) && in.u16(mapLength) &&
               in.u8(mapBits) && in.u16(xOrigin) && in.u16(yOrigin) && in.u16(width) && in.u16(height) &&
               in.u8(depth) && in.u8(descriptor);
    }
};

// Decodes one image and serves for one run, since readMap appends to the palette. It keeps
// references to the cursor, header and image, which must outlive it. run sets alphaBit before the
// map is read, and kind, bytes and total before the pixels are, because the helpers depend on
// them.
class TgaDecoder {
public:
    TgaDecoder(ByteCursor& in, const Header& header, DecodedImage& image) : in(in), header(header), image(image) {}

    bool run() {
        // Bit 3 of the type marks run-length encoding: type 10 is 8 + 2, an encoded true-colour
        // image.
        const uint32_t kind = header.imageType & ~8u;  // 1 colour-mapped, 2 true colour, 3 grey
        const bool encoded = (header.imageType & 8u) != 0;
        alphaBit = (header.descriptor & 0x0f) != 0;
        // The ID field and the colour map lie between header and pixels, so both are consumed even
        // when the image is not colour-mapped; otherwise the pixels would be read from the wrong
        // place.
        if (!in.skip(header.idLength) || !readMap()) {
            return image.refuse(ImageFault::CutShort);
        }
        switch (kind) {
            case 1:
                if (header.mapType != 1 || (header.depth != 8 && header.depth != 16)) {
                    return false;
                }
                break;
            case 2:
                if (header.depth != 15 && header.depth != 16 && header.depth != 24 && header.depth != 32) {
                    return false;
                }
                image.hasAlpha = header.depth == 32 || (header.depth == 16 && alphaBit);
                break;
            case 3:
                if (header.depth != 8 && header.depth != 16) {
                    return false;
                }
                image.hasAlpha = header.depth == 16;
                break;
            default: return false;
        }
        this->kind = kind;
        // Rounded up to whole bytes, so 15 and 16 bits both take 2. For a colour-mapped image this
        // is the size of an index, not of a colour.
        bytes = (header.depth + 7) / 8;
        total = uint64_t(header.width) * header.height;
        // Refuse before allocating what the data cannot fill: raw pixels need
        // their bytes, and a packet of at least two bytes gives at most 128 pixels.
        const uint64_t available = in.remaining();
        // A raw 100 x 100 image of 24 bits needs 30000 bytes left, as 30000 / 3 = 10000 pixels; an
        // encoded one passes with 158, as 79 packets may give 10112. For raw data this also keeps
        // total * bytes within the data's size, so readRaw's product cannot overflow.
        if (total != 0 && (encoded ? available / 2 * 128 : available / bytes) < total) {
            return image.refuse(ImageFault::CutShort);
        }
        if (!image.allocate(header.width, header.height) || !(encoded ? readEncoded() : readRaw())) {
            return false;
        }
        image.fileFormat = D3DXIFF_TGA;
        // Chosen after the pixels are read, because a colour-mapped image learns of its alpha in
        // convert.
        image.sourceFormat = image.hasAlpha ? D3DFMT_A8R8G8B8
                             : kind == 1    ? D3DFMT_P8
                             : kind == 3    ? D3DFMT_L8
                             : bytes == 2   ? D3DFMT_X1R5G5B5
                                            : D3DFMT_R8G8B8;
        return true;
    }

private:
    bool readMap() {
        if (header.mapType == 0) {
            return true;
        }
        if (header.mapType != 1) {
            return false;
        }
        // Entries are stored in whole bytes too: 15 bits take 2, 24 take 3.
        const uint32_t entryBytes = (header.mapBits + 7) / 8;
        if (entryBytes < 2 || entryBytes > 4) {
            return false;
        }
        const uint8_t* entries = in.take(size_t(header.mapLength) * entryBytes);
        if (entries == nullptr) {
            return false;
        }
        for (uint32_t i = 0; i < header.mapLength; ++i) {
            palette.push_back(fromTrueColour(entries + i * entryBytes, entryBytes, alphaBit));
        }
        // Says that entries carry an alpha byte; whether the image has alpha is settled by the
        // entries its pixels use.
        mapHasAlpha = entryBytes == 4;
        return true;
    }

    // One stored pixel to BGRA; false for an index outside the colour map.
    bool convert(const uint8_t* p, Pixel& out) {
        switch (kind) {
            case 1: {
                uint32_t index = bytes == 1 ? p[0] : uint32_t(p[0]) | (uint32_t(p[1]) << 8);
                // Indices count from mapFirst: with mapFirst 16 and four entries, 17 finds
                // palette[1] and 20 is refused. The first comparison keeps the unsigned
                // subtraction from wrapping.
                if (index < header.mapFirst || index - header.mapFirst >= palette.size()) {
                    return false;
                }
                out = palette[index - header.mapFirst];
                if (mapHasAlpha && out[3] != 255) {
                    image.hasAlpha = true;
                }
                return true;
            }
            case 3: out = {p[0], p[0], p[0], bytes == 2 ? p[1] : uint8_t(255)}; return true;
            default: out = fromTrueColour(p, bytes, alphaBit); return true;
        }
    }

    // Puts the i-th pixel in file order where the descriptor says it belongs.
    void place(uint64_t i, const Pixel& pixel) {
        // Needs i below total, which also means the width is not zero. By default rows run
        // bottom-up: in a 4 x 3 image pixel 2 goes to y = 2, x = 2, byte offset (2 * 4 + 2) * 4 =
        // 40. Bit 0x20 makes rows run top-down, bit 0x10 columns right to left.
        uint32_t row = uint32_t(i / image.width), column = uint32_t(i % image.width);
        uint32_t y = (header.descriptor & 0x20) ? row : image.height - 1 - row;
        uint32_t x = (header.descriptor & 0x10) ? image.width - 1 - column : column;
        uint8_t* out = &image.bgra[(size_t(y) * image.width + x) * 4];
        out[0] = pixel[0], out[1] = pixel[1], out[2] = pixel[2], out[3] = pixel[3];
    }

    bool readRaw() {
        const uint8_t* data = in.take(size_t(total) * bytes);
        if (data == nullptr) {
            return image.refuse(ImageFault::CutShort);
        }
        Pixel pixel;
        for (uint64_t i = 0; i < total; ++i) {
            if (!convert(data + i * bytes, pixel)) {
                return false;
            }
            place(i, pixel);
        }
        return true;
    }

    // Packets: a count byte (top bit: repeat), then one pixel or count pixels.
    // A packet that runs past the last pixel is cut short.
    bool readEncoded() {
        uint64_t i = 0;
        Pixel pixel;
        while (i < total) {
            uint32_t packet = 0;
            if (!in.u8(packet)) {
                return image.refuse(ImageFault::CutShort);
            }
            // The low seven bits hold the count less one: 0x82 repeats one pixel 3 times. The
            // limit keeps i within the image. Since i runs over the whole image, a packet may
            // cross from one row into the next.
            uint64_t count = std::min<uint64_t>((packet & 0x7f) + 1, total - i);
            if (packet & 0x80) {
                const uint8_t* p = in.take(bytes);
                if (p == nullptr) {
                    return image.refuse(ImageFault::CutShort);
                }
                if (!convert(p, pixel)) {
                    return false;
                }
                for (uint64_t k = 0; k < count; ++k) {
                    place(i++, pixel);
                }
            } else {
                const uint8_t* p = in.take(size_t(count) * bytes);
                if (p == nullptr) {
                    return image.refuse(ImageFault::CutShort);
                }
                for (uint64_t k = 0; k < count; ++k) {
                    if (!convert(p + k * bytes, pixel)) {
                        return false;
                    }
                    place(i++, pixel);
                }
            }
        }
        return true;
    }

    ByteCursor& in;
    const Header& header;
    DecodedImage& image;
    std::vector<Pixel> palette;
    bool mapHasAlpha = false;
    bool alphaBit = false;
    uint32_t kind = 0;
    uint32_t bytes = 0;
    uint64_t total = 0;
};

}  // namespace

// Data too short for a header return false with the caller's image untouched. After that the image
// is reset, so nothing of an earlier one stays in it.
bool readTga(const uint8_t* data, size_t size, DecodedImage& image) {
    ByteCursor in(data, size);
    Header header;
    if (!header.read(in)) {
        return false;
    }
    image = DecodedImage{};
    return TgaDecoder(in, header, image).run();
}

}  // namespace platform::d3d9
