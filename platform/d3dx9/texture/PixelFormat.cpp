// Pixel formats: a table of packed channel layouts, the 16- and 32-bit float
// formats, and the DXT1/3/5 block formats (decoded exactly, encoded by fitting
// each block's colours between the corners of their bounding box).
#include "d3dx9/texture/PixelFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::d3dx9 {

namespace {

// A channel's place in a packed pixel, counted from the lowest bit of the little-endian value.
// Zero bits means that the format lacks the channel.
struct Channel {
    uint8_t shift = 0;
    uint8_t bits = 0;
};

// The kind picks the conversion code. Signed formats are listed so that their byte sizes are
// known, but convertible() turns them away.
enum class Kind { Packed, Float16, Float32, Signed, Block };

// What a format lacks reads as: colour 0 with alpha 1 for alpha-only formats,
// colour 1 for the red/green formats, as the device samples them.
struct FormatEntry {
    D3DFORMAT format;
    Kind kind;
    // Bytes per pixel, or per 4 x 4 block for the Block kind.
    uint8_t bytes;
    Channel r, g, b, a;
    // Grey formats keep their one value in r and leave g and b empty.
    bool luminance;
    uint8_t floatChannels;  // for the float formats: R, RG or ABGR
};

constexpr Channel none{};
constexpr Channel c(uint8_t shift, uint8_t bits) { return Channel{shift, bits}; }

// Shifts refer to the whole pixel read as one number: A1R5G5B5 has blue in bits 0 to 4 and alpha
// in bit 15. Entries of the float, signed and block kinds leave the channels empty, as their code
// does not use them.
constexpr FormatEntry kFormats[] = {
    {format::A8R8G8B8, Kind::Packed, 4, c(16, 8), c(8, 8), c(0, 8), c(24, 8), false, 0},
    {format::X8R8G8B8, Kind::Packed, 4, c(16, 8), c(8, 8), c(0, 8), none, false, 0},
    {format::R8G8B8, Kind::Packed, 3, c(16, 8), c(8, 8), c(0, 8), none, false, 0},
    {format::A8B8G8R8, Kind::Packed, 4, c(0, 8), c(8, 8), c(16, 8), c(24, 8), false, 0},
    {format::X8B8G8R8, Kind::Packed, 4, c(0, 8), c(8, 8), c(16, 8), none, false, 0},
    {format::R5G6B5, Kind::Packed, 2, c(11, 5), c(5, 6), c(0, 5), none, false, 0},
    {format::X1R5G5B5, Kind::Packed, 2, c(10, 5), c(5, 5), c(0, 5), none, false, 0},
    {format::A1R5G5B5, Kind::Packed, 2, c(10, 5), c(5, 5), c(0, 5), c(15, 1), false, 0},
    {format::A4R4G4B4, Kind::Packed, 2, c(8, 4), c(4, 4), c(0, 4), c(12, 4), false, 0},
    {format::X4R4G4B4, Kind::Packed, 2, c(8, 4), c(4, 4), c(0, 4), none, false, 0},
    {format::R3G3B2, Kind::Packed, 1, c(5, 3), c(2, 3), c(0, 2), none, false, 0},
    {format::A8R3G3B2, Kind::Packed, 2, c(5, 3), c(2, 3), c(0, 2), c(8, 8), false, 0},
    {format::A2B10G10R10, Kind::Packed, 4, c(0, 10), c(10, 10), c(20, 10), c(30, 2), false, 0},
    {format::A2R10G10B10, Kind::Packed, 4, c(20, 10), c(10, 10), c(0, 10), c(30, 2), false, 0},
    {format::G16R16, Kind::Packed, 4, c(0, 16), c(16, 16), none, none, false, 0},
    {format::A16B16G16R16, Kind::Packed, 8, c(0, 16), c(16, 16), c(32, 16), c(48, 16), false, 0},
    {format::A8, Kind::Packed, 1, none, none, none, c(0, 8), false, 0},
    {format::L8, Kind::Packed, 1, c(0, 8), none, none, none, true, 0},
    {format::A8L8, Kind::Packed, 2, c(0, 8), none, none, c(8, 8), true, 0},
    {format::A4L4, Kind::Packed, 1, c(0, 4), none, none, c(4, 4), true, 0},
    {format::L16, Kind::Packed, 2, c(0, 16), none, none, none, true, 0},
    {format::R16F, Kind::Float16, 2, none, none, none, none, false, 1},
    {format::G16R16F, Kind::Float16, 4, none, none, none, none, false, 2},
    {format::A16B16G16R16F, Kind::Float16, 8, none, none, none, none, false, 4},
    {format::R32F, Kind::Float32, 4, none, none, none, none, false, 1},
    {format::G32R32F, Kind::Float32, 8, none, none, none, none, false, 2},
    {format::A32B32G32R32F, Kind::Float32, 16, none, none, none, none, false, 4},
    {format::V8U8, Kind::Signed, 2, none, none, none, none, false, 0},
    {format::Q8W8V8U8, Kind::Signed, 4, none, none, none, none, false, 0},
    {format::V16U16, Kind::Signed, 4, none, none, none, none, false, 0},
    {format::Q16W16V16U16, Kind::Signed, 8, none, none, none, none, false, 0},
    {format::DXT1, Kind::Block, 8, none, none, none, none, false, 0},
    {format::DXT2, Kind::Block, 16, none, none, none, none, false, 0},
    {format::DXT3, Kind::Block, 16, none, none, none, none, false, 0},
    {format::DXT4, Kind::Block, 16, none, none, none, none, false, 0},
    {format::DXT5, Kind::Block, 16, none, none, none, none, false, 0},
};

const FormatEntry* find(D3DFORMAT format) {
    for (const FormatEntry& entry : kFormats) {
        if (entry.format == format) {
            return &entry;
        }
    }
    return nullptr;
}

// Builds the value byte by byte, so neither the alignment of p nor the host's byte order matters.
// At most eight bytes fit.
uint64_t loadLittle(const uint8_t* p, unsigned bytes) {
    uint64_t v = 0;
    for (unsigned i = 0; i < bytes; ++i) {
        v |= uint64_t(p[i]) << (8 * i);
    }
    return v;
}

void storeLittle(uint8_t* p, unsigned bytes, uint64_t v) {
    for (unsigned i = 0; i < bytes; ++i) {
        p[i] = uint8_t(v >> (8 * i));
    }
}

// Divides by the largest value the bits can hold, so all ones gives exactly 1: a 5-bit 31 becomes
// 31 / 31. The channel must have bits, as zero bits would divide 0 by 0; callers test for that
// first.
float unpack(uint64_t v, Channel ch) {
    uint64_t max = (uint64_t(1) << ch.bits) - 1;
    return float((v >> ch.shift) & max) / float(max);
}

// Clamps to 0..1, takes NaN as 0 and rounds to the nearest step. For example, 0.5 in a 6-bit
// channel at shift 5 is 31.5, rounded to 32 and stored as 32 << 5 = 0x400. A missing channel adds
// no bits.
uint64_t pack(float value, Channel ch) {
    if (ch.bits == 0) {
        return 0;
    }
    uint64_t max = (uint64_t(1) << ch.bits) - 1;
    float clamped = std::clamp(std::isnan(value) ? 0.0f : value, 0.0f, 1.0f);
    return uint64_t(std::lround(clamped * float(max))) << ch.shift;
}

// The weights add up to 1, so white stays white and a grey pixel keeps its value up to rounding.
float luminanceOf(const Rgba& p) { return 0.2125f * p.r + 0.7154f * p.g + 0.0721f * p.b; }

// 8-bit channels, the bulk of what image files hold, through a table of
// unpack()'s values and an exact form of pack()'s rounding.
const float* unitFloats() {
    // The table is filled once, on the first call; the language makes that initialisation safe
    // when several threads arrive together.
    static const float* table = [] {
        static float values[256];
        for (uint32_t v = 0; v < 256; ++v) {
            values[v] = float(v) / 255.0f;
        }
        return values;
    }();
    return table;
}

// pack(value, c(0, 8)) without the call to lround: x - t is exact for x in
// [0, 255], so the half is found as lround finds it.
uint32_t byteOf(float value) {
    // NaN has to go before the clamp and the integer cast, which has no defined result for it. An
    // input of 0.5 gives 127.5, so t is 127 and the half rounds up to 128.
    const float x = std::clamp(std::isnan(value) ? 0.0f : value, 0.0f, 1.0f) * 255.0f;
    const uint32_t t = uint32_t(x);
    return t + (x - float(t) >= 0.5f ? 1 : 0);
}

bool isBgra8(D3DFORMAT format) { return format == format::A8R8G8B8 || format == format::X8R8G8B8; }

// In memory the bytes run B, G, R, A, so red comes from p[2] and blue from p[0]. Without alpha the
// fourth byte is ignored and the pixel reads opaque.
void decodeBgra8(bool alpha, const uint8_t* source, size_t pitch, uint32_t width, uint32_t height, Rgba* out) {
    const float* unit = unitFloats();
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* p = source + size_t(y) * pitch;
        Rgba* dest = out + size_t(y) * width;
        for (uint32_t x = 0; x < width; ++x, p += 4) {
            dest[x] = Rgba{unit[p[2]], unit[p[1]], unit[p[0]], alpha ? unit[p[3]] : 1.0f};
        }
    }
}

#if defined(__SSE2__)
// byteOf on the four channels of a pixel, in B, G, R, A order as 32-bit lanes.
__m128i bytesOf(const Rgba& pixel) {
    // Loads four floats starting at r, so Rgba must keep r, g, b and a next to each other in that
    // order.
    __m128 v = _mm_loadu_ps(&pixel.r);
    // Swaps red and blue and leaves green and alpha in place, giving the B, G, R, A order of the
    // file bytes.
    v = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 0, 1, 2));
    v = _mm_and_ps(v, _mm_cmpord_ps(v, v));  // NaN is 0
    // The same clamp and scaling as in byteOf, so both routes must change together or pixels would
    // differ by their column.
    const __m128 x = _mm_mul_ps(_mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(1.0f)), _mm_set1_ps(255.0f));
    const __m128i t = _mm_cvttps_epi32(x);
    const __m128 up = _mm_cmpge_ps(_mm_sub_ps(x, _mm_cvtepi32_ps(t)), _mm_set1_ps(0.5f));
    return _mm_sub_epi32(t, _mm_castps_si128(up));  // the mask is -1 where the half rounds up
}

// Four pixels at a time; returns how many were written.
uint32_t encodeBgra8Row(bool alpha, const Rgba* source, uint32_t width, uint8_t* dest) {
    // ORed over the result, this forces the fourth byte to 0xff when there is no alpha; with alpha
    // it is zero and changes nothing.
    const __m128i opaque = _mm_set1_epi32(alpha ? 0 : int(0xff000000u));
    uint32_t x = 0;
    for (; x + 4 <= width; x += 4) {
        // Two narrowing steps, 32 to 16 to 8 bits. Both saturate, but the lanes already lie in
        // 0..255, so no value changes.
        const __m128i low = _mm_packs_epi32(bytesOf(source[x]), bytesOf(source[x + 1]));
        const __m128i high = _mm_packs_epi32(bytesOf(source[x + 2]), bytesOf(source[x + 3]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + size_t(x) * 4),
                         _mm_or_si128(_mm_packus_epi16(low, high), opaque));
    }
    return x;
}
#else
// Without SSE2 no pixel is written here, and the scalar loop in encodeBgra8 starts at column 0.
uint32_t encodeBgra8Row(bool, const Rgba*, uint32_t, uint8_t*) { return 0; }
#endif

void encodeBgra8(bool alpha, const Rgba* pixels, uint32_t width, uint32_t height, uint8_t* dest, size_t pitch) {
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = dest + size_t(y) * pitch;
        const Rgba* source = pixels + size_t(y) * width;
        // The vector code writes whole groups of four and the loop below takes the rest: of 7
        // pixels, 4 are done here and 3 there.
        const uint32_t first = encodeBgra8Row(alpha, source, width, row);
        uint8_t* p = row + size_t(first) * 4;
        for (uint32_t x = first; x < width; ++x, p += 4) {
            p[0] = uint8_t(byteOf(source[x].b));
            p[1] = uint8_t(byteOf(source[x].g));
            p[2] = uint8_t(byteOf(source[x].r));
            p[3] = alpha ? uint8_t(byteOf(source[x].a)) : 0xff;  // X8's unused byte is written as ones
        }
    }
}

// Starts from opaque black, so an alpha-only format keeps colour 0. If red exists, missing green
// or blue reads as 1: G16R16 yields its red and green with blue 1 and alpha 1.
Rgba decodePacked(const FormatEntry& f, const uint8_t* p) {
    uint64_t v = loadLittle(p, f.bytes);
    Rgba out{0, 0, 0, 1};
    if (f.luminance) {
        out.r = out.g = out.b = unpack(v, f.r);
    } else if (f.r.bits != 0) {
        out.r = unpack(v, f.r);
        out.g = f.g.bits ? unpack(v, f.g) : 1.0f;
        out.b = f.b.bits ? unpack(v, f.b) : 1.0f;
    }
    if (f.a.bits != 0) {
        out.a = unpack(v, f.a);
    }
    return out;
}

// Counterpart of decodePacked: grey formats store the weighted luminance, others pack each
// channel, and channels the format lacks contribute no bits.
void encodePacked(const FormatEntry& f, const Rgba& p, uint8_t* dest) {
    uint64_t v = 0;
    if (f.luminance) {
        v |= pack(luminanceOf(p), f.r);
    } else {
        v |= pack(p.r, f.r) | pack(p.g, f.g) | pack(p.b, f.b);
    }
    v |= pack(p.a, f.a);
    if (f.a.bits == 0) {
        // The unused bits of the X formats are written as ones, so they read back opaque.
        uint64_t used = 0;
        for (const Channel& ch : {f.r, f.g, f.b}) {
            used |= ((uint64_t(1) << ch.bits) - 1) << ch.shift;
        }
        // Shifting a 64-bit value by 64 is undefined, so eight bytes get their mask directly. For
        // X4R4G4B4, all is 0xffff and used is 0x0fff, so the top four bits are set.
        const uint64_t all = f.bytes >= 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * f.bytes)) - 1;
        v |= all & ~used;
    }
    storeLittle(dest, f.bytes, v);
}

// Channels the format lacks keep their starting value of 1, so an R16F pixel holding 0.25 reads as
// (0.25, 1, 1, 1). Values are not clamped, and may be negative or above 1.
Rgba decodeFloat(const FormatEntry& f, const uint8_t* p) {
    float v[4] = {0, 1, 1, 1};
    for (uint8_t i = 0; i < f.floatChannels; ++i) {
        if (f.kind == Kind::Float16) {
            v[i] = halfToFloat(uint16_t(loadLittle(p + 2 * i, 2)));
        } else {
            std::memcpy(&v[i], p + 4 * i, 4);
        }
    }
    return Rgba{v[0], v[1], v[2], v[3]};
}

// The float formats store R, then G, then B, then A.
void encodeFloat(const FormatEntry& f, const Rgba& p, uint8_t* dest) {
    const float v[4] = {p.r, p.g, p.b, p.a};
    for (uint8_t i = 0; i < f.floatChannels; ++i) {
        if (f.kind == Kind::Float16) {
            storeLittle(dest + 2 * i, 2, floatToHalf(v[i]));
        } else {
            std::memcpy(dest + 4 * i, &v[i], 4);
        }
    }
}

// ---- DXT blocks ----

Rgba from565(uint32_t c) {
    // Five bits of red on top, six of green, five of blue; alpha is 1 until the block code sets
    // another value.
    return Rgba{float((c >> 11) & 31) / 31.0f, float((c >> 5) & 63) / 63.0f, float(c & 31) / 31.0f, 1.0f};
}

uint32_t to565(const Rgba& p) {
    return uint32_t(pack(p.r, c(11, 5)) | pack(p.g, c(5, 6)) | pack(p.b, c(0, 5)));
}

// Linear from x at t = 0 to y at t = 1, alpha included.
Rgba mix(const Rgba& x, const Rgba& y, float t) {
    return Rgba{x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

// The four colours of a colour block; threeColour allows DXT1's transparent mode.
void palette(uint32_t c0, uint32_t c1, bool threeColour, Rgba (&out)[4]) {
    out[0] = from565(c0);
    out[1] = from565(c1);
    // The order of the endpoints is itself the mode switch: c0 > c1 gives two colours at one and
    // two thirds, otherwise a midpoint and transparent black. Blocks with separate alpha ignore
    // the order.
    if (c0 > c1 || !threeColour) {
        out[2] = mix(out[0], out[1], 1.0f / 3.0f);
        out[3] = mix(out[0], out[1], 2.0f / 3.0f);
    } else {
        out[2] = mix(out[0], out[1], 0.5f);
        out[3] = Rgba{0, 0, 0, 0};
    }
}

void decodeColourBlock(const uint8_t* block, bool threeColour, Rgba (&texels)[16]) {
    Rgba colours[4];
    palette(uint32_t(loadLittle(block, 2)), uint32_t(loadLittle(block + 2, 2)), threeColour, colours);
    // Two bits per texel, row by row, with the top left texel in the lowest bits.
    uint32_t indices = uint32_t(loadLittle(block + 4, 4));
    for (int i = 0; i < 16; ++i) {
        texels[i] = colours[(indices >> (2 * i)) & 3];
    }
}

// The endpoint order picks the ramp here too. With a0 = 255 and a1 = 0 there are six steps
// between, the first 6/7; with a0 = 0 and a1 = 255 only four, the first 1/5, and the last two
// entries are exact 0 and 1.
void alphaPalette(uint32_t a0, uint32_t a1, float (&out)[8]) {
    out[0] = float(a0) / 255.0f;
    out[1] = float(a1) / 255.0f;
    if (a0 > a1) {
        for (int i = 1; i < 7; ++i) {
            out[i + 1] = (float(7 - i) * out[0] + float(i) * out[1]) / 7.0f;
        }
    } else {
        for (int i = 1; i < 5; ++i) {
            out[i + 1] = (float(5 - i) * out[0] + float(i) * out[1]) / 5.0f;
        }
        out[6] = 0.0f;
        out[7] = 1.0f;
    }
}

// Expands one block to 16 texels with straight, not premultiplied, alpha. DXT1 takes 8 bytes and
// gets its alpha from the palette; the others take 16 and overwrite that alpha from their own
// half.
void decodeBlock(D3DFORMAT format, const uint8_t* block, Rgba (&texels)[16]) {
    if (format == format::DXT1) {
        decodeColourBlock(block, true, texels);
        return;
    }
    // The alpha half comes first, so colours start at byte 8, always in four-colour mode.
    decodeColourBlock(block + 8, false, texels);
    if (format == format::DXT2 || format == format::DXT3) {
        uint64_t alpha = loadLittle(block, 8);
        for (int i = 0; i < 16; ++i) {
            texels[i].a = float((alpha >> (4 * i)) & 15) / 15.0f;
        }
    } else {
        float alphas[8];
        alphaPalette(block[0], block[1], alphas);
        // Six bytes hold sixteen 3-bit indices, after the two endpoint bytes.
        uint64_t indices = loadLittle(block + 2, 6);
        for (int i = 0; i < 16; ++i) {
            texels[i].a = alphas[(indices >> (3 * i)) & 7];
        }
    }
    if (format == format::DXT2 || format == format::DXT4) {  // stored premultiplied
        for (Rgba& t : texels) {
            // Texels with zero alpha keep their stored colour, since dividing by it is impossible.
            // The cap at 1 is needed because colour and alpha are rounded separately, so a stored
            // colour can exceed its alpha.
            if (t.a > 0.0f) {
                t.r = std::min(1.0f, t.r / t.a), t.g = std::min(1.0f, t.g / t.a), t.b = std::min(1.0f, t.b / t.a);
            }
        }
    }
}

// Squared distance in colour only; alpha is dealt with separately by the callers.
float distance2(const Rgba& x, const Rgba& y) {
    float dr = x.r - y.r, dg = x.g - y.g, db = x.b - y.b;
    return dr * dr + dg * dg + db * db;
}

// Writes the 8-byte colour half: two 565 endpoints, then 2-bit indices to the nearest palette
// colour. With allowTransparent, texels with alpha below 0.5 become fully transparent and do not
// influence the endpoints.
void encodeColourBlock(const Rgba (&texels)[16], bool allowTransparent, uint8_t* block) {
    // The endpoints: the two texels farthest apart, which holds two-colour
    // blocks exactly and follows the main direction of the others.
    bool transparent = false;
    int first = -1, second = -1;
    float widest = -1.0f;
    for (int i = 0; i < 16; ++i) {
        if (allowTransparent && texels[i].a < 0.5f) {
            transparent = true;
            continue;
        }
        // Starting at j = i lets a lone opaque texel pair with itself: its distance 0 beats the
        // initial -1, so both endpoints are set.
        for (int j = i; j < 16; ++j) {
            if (allowTransparent && texels[j].a < 0.5f) {
                continue;
            }
            float d = distance2(texels[i], texels[j]);
            if (d > widest) {
                widest = d, first = i, second = j;
            }
        }
    }
    // Used when every texel is transparent and no pair was found; both endpoints are then 0.
    const Rgba black{0, 0, 0, 0};
    const Rgba& hi = first >= 0 ? texels[first] : black;
    const Rgba& lo = second >= 0 ? texels[second] : black;
    uint32_t c0 = to565(hi), c1 = to565(lo);
    // Four-colour mode wants c0 > c1, the three-colour (transparent) mode c0 <= c1.
    if (transparent ? c0 > c1 : c0 < c1) {
        // Swapping is harmless as the indices are chosen afterwards. Red 0xf800 and blue 0x001f
        // stay in that order in an opaque block, but swap when the block has a transparent texel.
        std::swap(c0, c1);
    }
    Rgba colours[4];
    // Built from the rounded endpoints, so distances are measured to the colours a decoder will
    // really produce.
    palette(c0, c1, allowTransparent, colours);
    // In three-colour mode index 3 means transparent. Equal endpoints select that mode in DXT1
    // even for an opaque block, so index 3 must stay out of the search.
    const int usable = (transparent || c0 == c1) && allowTransparent ? 3 : 4;
    uint32_t indices = 0;
    for (int i = 0; i < 16; ++i) {
        uint32_t best = 0;
        if (transparent && texels[i].a < 0.5f) {
            best = 3;
        } else {
            float bestDistance = distance2(texels[i], colours[0]);
            for (int k = 1; k < usable; ++k) {
                float d = distance2(texels[i], colours[k]);
                if (d < bestDistance) {
                    bestDistance = d, best = uint32_t(k);
                }
            }
        }
        indices |= best << (2 * i);
    }
    storeLittle(block, 2, c0);
    storeLittle(block + 2, 2, c1);
    storeLittle(block + 4, 4, indices);
}

// Counterpart of decodeBlock. It may change texels: DXT2 and DXT4 multiply the colours by alpha in
// place before fitting, so the caller must pass a copy.
void encodeBlock(D3DFORMAT format, Rgba (&texels)[16], uint8_t* block) {
    if (format == format::DXT1) {
        encodeColourBlock(texels, true, block);
        return;
    }
    if (format == format::DXT2 || format == format::DXT4) {
        for (Rgba& t : texels) {
            t.r *= t.a, t.g *= t.a, t.b *= t.a;
        }
    }
    encodeColourBlock(texels, false, block + 8);
    if (format == format::DXT2 || format == format::DXT3) {
        uint64_t alpha = 0;
        for (int i = 0; i < 16; ++i) {
            // Alpha is rounded to 16 levels, four bits per texel, the first texel lowest.
            alpha |= pack(texels[i].a, c(0, 4)) << (4 * i);
        }
        storeLittle(block, 8, alpha);
        return;
    }
    float lo = 1.0f, hi = 0.0f;
    for (const Rgba& t : texels) {
        lo = std::min(lo, t.a), hi = std::max(hi, t.a);
    }
    // The highest alpha goes first: whenever the two differ, a0 > a1 selects the ramp with six
    // steps between them.
    uint32_t a0 = uint32_t(pack(hi, c(0, 8))), a1 = uint32_t(pack(lo, c(0, 8)));
    float alphas[8];
    // With equal endpoints alphaPalette would choose its other ramp. All indices stay 0 instead,
    // which reads back as a0, and the search below is skipped.
    if (a0 == a1) {
        alphas[0] = float(a0) / 255.0f;
    } else {
        alphaPalette(a0, a1, alphas);
    }
    uint64_t indices = 0;
    for (int i = 0; i < 16 && a0 != a1; ++i) {
        uint64_t best = 0;
        for (int k = 1; k < 8; ++k) {
            // The strict comparison keeps the lower index on a tie.
            if (std::fabs(texels[i].a - alphas[k]) < std::fabs(texels[i].a - alphas[best])) {
                best = uint64_t(k);
            }
        }
        indices |= best << (3 * i);
    }
    block[0] = uint8_t(a0);
    block[1] = uint8_t(a1);
    storeLittle(block + 2, 6, indices);
}

}  // namespace

// Unknown formats give a default layout. Block formats always report alpha, DXT1 included, since
// any of its blocks may use the transparent mode; only the four-channel float format does among
// the floats.
FormatLayout layoutOf(D3DFORMAT format) {
    const FormatEntry* f = find(format);
    if (f == nullptr) {
        return {};
    }
    bool alpha = f->a.bits != 0 || f->floatChannels == 4 || f->kind == Kind::Block;
    return FormatLayout{f->bytes, f->kind == Kind::Block, f->kind != Kind::Signed, alpha};
}

// Width is rounded up to whole blocks: a DXT1 row 5 pixels wide takes 2 blocks, 16 bytes. Width 0
// still counts as one block in these formats, but as no bytes in the others.
uint64_t rowBytes(D3DFORMAT format, uint64_t width) {
    FormatLayout layout = layoutOf(format);
    return layout.blocks ? std::max<uint64_t>(1, (width + 3) / 4) * layout.bytes : width * layout.bytes;
}

// The number of rows that lie pitch bytes apart, which for block formats means rows of blocks:
// height 6 gives 2.
uint64_t rowCount(D3DFORMAT format, uint64_t height) {
    return layoutOf(format).blocks ? std::max<uint64_t>(1, (height + 3) / 4) : height;
}

// The entry of a format rows can be converted from and to, or null.
const FormatEntry* convertible(D3DFORMAT format) {
    const FormatEntry* f = find(format);
    return f != nullptr && f->kind != Kind::Signed ? f : nullptr;
}

// Converts to floats packed width per row in out, which must hold width * height entries. For
// block formats pitch is the step between rows of blocks. Returns false, with out untouched, for
// unknown and signed formats.
bool decodePixels(D3DFORMAT format, const uint8_t* source, size_t pitch, uint32_t width, uint32_t height, Rgba* out) {
    const FormatEntry* f = convertible(format);
    if (f == nullptr) {
        return false;
    }
    if (isBgra8(format)) {
        decodeBgra8(format == format::A8R8G8B8, source, pitch, width, height, out);
        return true;
    }
    if (f->kind == Kind::Block) {
        Rgba texels[16];
        for (uint32_t by = 0; by < height; by += 4) {
            const uint8_t* row = source + size_t(by / 4) * pitch;
            for (uint32_t bx = 0; bx < width; bx += 4) {
                decodeBlock(format, row + size_t(bx / 4) * f->bytes, texels);
                // Blocks at the right and bottom edges can reach past the image, so only texels
                // inside it are copied: a 6 x 6 image uses 2 columns of its second block.
                for (uint32_t y = by; y < std::min(height, by + 4); ++y) {
                    for (uint32_t x = bx; x < std::min(width, bx + 4); ++x) {
                        out[size_t(y) * width + x] = texels[(y - by) * 4 + (x - bx)];
                    }
                }
            }
        }
        return true;
    }
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = source + size_t(y) * pitch;
        Rgba* dest = out + size_t(y) * width;
        for (uint32_t x = 0; x < width; ++x) {
            dest[x] = f->kind == Kind::Packed ? decodePacked(*f, row + size_t(x) * f->bytes)
                                              : decodeFloat(*f, row + size_t(x) * f->bytes);
        }
    }
    return true;
}

// Counterpart of decodePixels, with the same rules for pitch and refused formats. Padding between
// the end of a row and pitch is left untouched.
bool encodePixels(D3DFORMAT format, const Rgba* pixels, uint32_t width, uint32_t height, uint8_t* dest, size_t pitch) {
    const FormatEntry* f = convertible(format);
    if (f == nullptr) {
        return false;
    }
    if (isBgra8(format)) {
        encodeBgra8(format == format::A8R8G8B8, pixels, width, height, dest, pitch);
        return true;
    }
    if (f->kind == Kind::Block) {
        Rgba texels[16];
        for (uint32_t by = 0; by < height; by += 4) {
            uint8_t* row = dest + size_t(by / 4) * pitch;
            for (uint32_t bx = 0; bx < width; bx += 4) {
                // Texels past the edge repeat the last row and column.
                for (uint32_t i = 0; i < 16; ++i) {
                    // The loops do not run for a zero width or height, so the subtraction cannot
                    // wrap. In a 2 x 2 image columns 2 and 3 repeat column 1, which adds no
                    // foreign colours to the fit.
                    uint32_t x = std::min(width - 1, bx + i % 4), y = std::min(height - 1, by + i / 4);
                    texels[i] = pixels[size_t(y) * width + x];
                }
                encodeBlock(format, texels, row + size_t(bx / 4) * f->bytes);
            }
        }
        return true;
    }
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = dest + size_t(y) * pitch;
        const Rgba* source = pixels + size_t(y) * width;
        for (uint32_t x = 0; x < width; ++x) {
            if (f->kind == Kind::Packed) {
                encodePacked(*f, source[x], row + size_t(x) * f->bytes);
            } else {
                encodeFloat(*f, source[x], row + size_t(x) * f->bytes);
            }
        }
    }
    return true;
}

// Every half has an exact float, so nothing is rounded: the exponent's bias moves from 15 to 127
// and the mantissa from 10 to 23 bits. 0x3c00 has exponent 15, which becomes 127, giving 1.0.
float halfToFloat(uint16_t half) {
    uint32_t sign = uint32_t(half >> 15) << 31;
    uint32_t exponent = (half >> 10) & 31;
    uint32_t mantissa = half & 1023;
    uint32_t bits;
    if (exponent == 0) {
        if (mantissa == 0) {
            bits = sign;
        } else {  // subnormal: normalise
            int shift = 0;
            // Shifts until the leading one reaches bit 10, which a float leaves implicit. The
            // smallest half, mantissa 1, takes 10 shifts and gets exponent 103, that is 2 to the
            // power -24.
            while ((mantissa & 1024) == 0) {
                mantissa <<= 1;
                ++shift;
            }
            bits = sign | uint32_t(127 - 15 - shift + 1) << 23 | (mantissa & 1023) << 13;
        }
    } else if (exponent == 31) {
        // Infinity has mantissa 0 and stays infinite; a NaN keeps its mantissa bits.
        bits = sign | 0x7f800000u | mantissa << 13;
    } else {
        bits = sign | (exponent + 127 - 15) << 23 | mantissa << 13;
    }
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// Rounds to the nearest half, ties to the even one. Too large values become infinity, too small
// ones a zero of the same sign.
uint16_t floatToHalf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    uint16_t sign = uint16_t((bits >> 16) & 0x8000);
    int32_t exponent = int32_t((bits >> 23) & 255) - 127 + 15;
    uint32_t mantissa = bits & 0x7fffff;
    if (((bits >> 23) & 255) == 255) {
        // Any NaN turns into one fixed pattern, with a nonzero mantissa so that it does not read
        // as infinity.
        return uint16_t(sign | 0x7c00 | (mantissa != 0 ? 0x200 : 0));
    }
    if (exponent >= 31) {
        return uint16_t(sign | 0x7c00);
    }
    if (exponent <= 0) {
        // Below 2 to the power -25 even rounding up cannot reach the smallest half, and the shift
        // further down stays at 24 or less.
        if (exponent < -10) {
            return sign;
        }
        // A subnormal half has no implicit one, so the float's is made explicit before shifting.
        // For 2 to the power -15, exponent is 0, shift 14, and 0x800000 >> 14 gives 0x200.
        mantissa |= 0x800000;
        uint32_t shift = uint32_t(14 - exponent);
        uint32_t half = mantissa >> shift;
        uint32_t rest = mantissa & ((1u << shift) - 1);
        uint32_t halfway = 1u << (shift - 1);
        if (rest > halfway || (rest == halfway && (half & 1))) {
            ++half;
        }
        return uint16_t(sign | half);
    }
    uint32_t half = uint32_t(exponent) << 10 | mantissa >> 13;
    uint32_t rest = mantissa & 0x1fff;
    // The 13 dropped bits decide, with 0x1000 as the exact half. 65520 gives 0x7bff with a tie,
    // and as that is odd it moves up to 0x7c00, infinity.
    if (rest > 0x1000 || (rest == 0x1000 && (half & 1))) {
        ++half;  // may carry into the exponent, which rounds up correctly
    }
    return uint16_t(sign | half);
}

}  // namespace platform::d3dx9
