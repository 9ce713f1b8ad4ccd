// Resampling is separable: each axis in turn, each output texel a weighted
// sum of input texels along it. Point takes the nearest; the others average
// the input span an output texel covers when shrinking and interpolate
// linearly when growing.
#include "d3dx9/texture/PixelTransfer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::d3dx9 {

namespace {

// One input texel's share in an output texel. The weights of one output texel add up to 1, up to
// rounding, so a flat colour keeps its value.
struct Tap {
    uint32_t index;
    float weight;
};

// Builds, for each of the `to` output positions along an axis, the input texels to sum. The low
// byte of the filter picks the method and the flags above it are ignored here. A type other than
// none and point gets the averaging or linear taps. `from` must be at least 1, or `from - 1` wraps
// around.
std::vector<std::vector<Tap>> tapsFor(uint32_t from, uint32_t to, DWORD filter) {
    std::vector<std::vector<Tap>> taps(to);
    const DWORD type = filter == D3DX_DEFAULT ? D3DX_FILTER_BOX : filter & 0xff;
    const double scale = double(from) / double(to);
    for (uint32_t i = 0; i < to; ++i) {
        if (type == D3DX_FILTER_NONE || from == to) {
            // When the output is shorter, the same index rule crops: 8 to 4 without a filter takes
            // input texels 0 to 3.
            taps[i].push_back(Tap{std::min(i, from - 1), 1.0f});  // no scaling: the edge repeats
        } else if (type == D3DX_FILTER_POINT) {
            // Samples at the centre of the output texel. Going from 4 to 2 the scale is 2, so the
            // centres 1.0 and 3.0 take texels 1 and 3; going from 2 to 4 the output takes 0, 0, 1,
            // 1.
            taps[i].push_back(Tap{std::min(from - 1, uint32_t((i + 0.5) * scale)), 1.0f});
        } else if (scale > 1.0) {
            // The output texel covers the input span [start, end), and a texel cut by its border
            // counts by the part inside. From 5 to 2 the scale is 2.5: output 0 spans 0 to 2.5 and
            // takes texels 0 and 1 at 0.4 and texel 2 at 0.2; output 1 takes texel 2 at 0.2 and
            // texels 3 and 4 at 0.4.
            const double start = i * scale, end = (i + 1) * scale;
            for (uint32_t s = uint32_t(start); s < from && double(s) < end; ++s) {
                const double covered = std::min(end, double(s + 1)) - std::max(start, double(s));
                if (covered > 0) {
                    taps[i].push_back(Tap{s, float(covered / scale)});
                }
            }
        } else {
            // Texel centres lie at half positions, hence the 0.5 added and taken off. From 2 to 4,
            // output 1 has its centre at 0.25 and mixes texels 0 and 1 by 0.75 and 0.25. Output 0
            // would fall at -0.25 and is held at 0, which gives texel 0 alone.
            const double centre = std::max(0.0, (i + 0.5) * scale - 0.5);
            const uint32_t first = std::min(from - 1, uint32_t(centre));
            // At the far end both taps name the last texel, so their weights still add up to 1:
            // from 2 to 4, output 3 has its centre at 1.25 and takes texel 1 by 0.75 and 0.25.
            const uint32_t second = std::min(from - 1, first + 1);
            const float t = float(centre - first);
            taps[i].push_back(Tap{first, 1.0f - t});
            taps[i].push_back(Tap{second, t});
        }
    }
    return taps;
}

// The box taps of halving an axis: each output texel is the sum of two
// input texels weighted 0.5, added to 0 in that order as the general loop
// adds them, so the results are the same floats.
Rgba halfSum(const Rgba& p, const Rgba& q) {
#if defined(__SSE2__)
    // The four channels at once, each lane the same operations in the same order.
    const __m128 half = _mm_set1_ps(0.5f);
    // Relies on r, g, b, a being four adjacent floats. The loads are the unaligned kind because
    // Rgba promises the alignment of a float and no more.
    const __m128 first = _mm_mul_ps(_mm_loadu_ps(&p.r), half), second = _mm_mul_ps(_mm_loadu_ps(&q.r), half);
    Rgba sum;
    _mm_storeu_ps(&sum.r, _mm_add_ps(_mm_add_ps(_mm_setzero_ps(), first), second));
    return sum;
#else
    // Adding to 0.0f is not idle: it turns a negative zero into a positive one, as a sum that
    // starts at 0 does.
    return Rgba{(0.0f + p.r * 0.5f) + q.r * 0.5f, (0.0f + p.g * 0.5f) + q.g * 0.5f,
                (0.0f + p.b * 0.5f) + q.b * 0.5f, (0.0f + p.a * 0.5f) + q.a * 0.5f};
#endif
}

// One output row of halving both axes of a plane by 2 x 2 boxes: the x pass
// on each of the two input rows (second is null when the height is 1 and
// stays), then the y pass on the pair, as the separable passes do it.
void halveRowPair(const Rgba* first, const Rgba* second, uint32_t inWidth, uint32_t outWidth, Rgba* dest) {
    // A row of one texel passes through unchanged, as resampleAxis leaves an axis whose size
    // stays. Otherwise inWidth must be 2 * outWidth, or the index 2 * i + 1 misses the row's
    // pairs.
    auto alongX = [&](const Rgba* row, uint32_t i) { return inWidth == 1 ? row[0] : halfSum(row[2 * i], row[2 * i + 1]); };
    for (uint32_t i = 0; i < outWidth; ++i) {
        dest[i] = second == nullptr ? alongX(first, i) : halfSum(alongX(first, i), alongX(second, i));
    }
}

// Whether a side of `from` texels becomes `to` by 2 x 2 boxes (or stays a single texel).
bool halvedOrSingle(uint32_t from, uint32_t to) { return from == 2 * to || (from == 1 && to == 1); }

// Whether tapsFor would give two taps of 0.5 for each output texel, so that halfSum can stand in
// for it. That holds for the linear types too, since shrinking averages whatever the type, but not
// for none, which crops, or point, which picks one texel.
bool halvesByBox(uint32_t from, uint32_t to, DWORD filter) {
    const DWORD type = filter == D3DX_DEFAULT ? D3DX_FILTER_BOX : filter & 0xff;
    return type != D3DX_FILTER_NONE && type != D3DX_FILTER_POINT && from == 2 * to;
}

// Resamples one axis: stride is the distance between neighbours along it.
RgbaImage resampleAxis(RgbaImage in, int axis, uint32_t to, DWORD filter) {
    const uint32_t size[3] = {in.width, in.height, in.depth};
    // An axis that keeps its size hands the image on without touching a pixel, whatever the
    // filter.
    if (size[axis] == to) {
        return in;
    }
    RgbaImage out;
    out.width = axis == 0 ? to : in.width;
    out.height = axis == 1 ? to : in.height;
    out.depth = axis == 2 ? to : in.depth;
    // Neighbours along x are 1 apart, along y a row, along z a whole slice. The output has its own
    // strides, as the resized axis changes the length of its rows or slices.
    const size_t inStride[3] = {1, in.width, size_t(in.width) * in.height};
    const size_t outStride[3] = {1, out.width, size_t(out.width) * out.height};
    if (halvesByBox(size[axis], to, filter)) {
        // Output texel i of each line along the axis from input texels 2i and 2i + 1.
        out.pixels.resize(size_t(out.width) * out.height * out.depth);
        const size_t along = inStride[axis];
        const size_t lines = out.pixels.size() / to;
        // A line is a run of texels along the axis. For y, `inner` is the width, `outer` the slice
        // and `offset` the column; for z, `inner` is a whole slice and `outer` stays 0; for x,
        // each line is a row of its own. The axes inside the resized one keep their size, so
        // `inner` serves input and output alike.
        const size_t inner = axis == 0 ? 1 : inStride[axis];  // lines that lie side by side
        for (size_t line = 0; line < lines; ++line) {
            const size_t outer = line / inner, offset = line % inner;
            const Rgba* source = &in.pixels[outer * inStride[axis] * size[axis] + offset];
            Rgba* dest = &out.pixels[outer * outStride[axis] * to + offset];
            for (uint32_t i = 0; i < to; ++i) {
                dest[i * outStride[axis]] = halfSum(source[2 * i * along], source[(2 * i + 1) * along]);
            }
        }
        return out;
    }
    out.pixels.assign(size_t(out.width) * out.height * out.depth, Rgba{0, 0, 0, 0});
    // The taps depend on the position along this axis alone, so they are worked out once and
    // shared by all lines.
    const auto taps = tapsFor(size[axis], to, filter);
    for (uint32_t z = 0; z < out.depth; ++z) {
        for (uint32_t y = 0; y < out.height; ++y) {
            for (uint32_t x = 0; x < out.width; ++x) {
                const uint32_t at[3] = {x, y, z};
                size_t base = 0;
                for (int a = 0; a < 3; ++a) {
                    // Sums the offsets of the two axes that keep their size, where input and
                    // output coordinates agree; the taps then supply the offset along the resized
                    // axis.
                    base += a == axis ? 0 : at[a] * inStride[a];
                }
                Rgba sum{0, 0, 0, 0};
                for (const Tap& tap : taps[at[axis]]) {
                    const Rgba& p = in.pixels[base + tap.index * inStride[axis]];
                    sum.r += p.r * tap.weight, sum.g += p.g * tap.weight;
                    sum.b += p.b * tap.weight, sum.a += p.a * tap.weight;
                }
                out.pixels[x * outStride[0] + y * outStride[1] + z * outStride[2]] = sum;
            }
        }
    }
    return out;
}

RECT wholeOf(uint32_t width, uint32_t height) { return RECT{0, 0, LONG(width), LONG(height)}; }

// The right and bottom edges are exclusive, and an empty or reversed rectangle is refused. Callers
// depend on this when they cast widths, heights and offsets to unsigned types.
bool inside(const RECT& r, uint32_t width, uint32_t height) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= LONG(width) &&
           r.bottom <= LONG(height);
}

// A rectangle of whole blocks starts on a multiple of 4 and ends on one or at the image's edge,
// where the last block may be partly filled. In an image 10 wide, a right edge of 8 or 10 passes
// and 9 does not.
bool blockAligned(const RECT& r, uint32_t width, uint32_t height) {
    auto edge = [](LONG v, uint32_t limit) { return v % 4 == 0 || uint32_t(v) == limit; };
    return r.left % 4 == 0 && r.top % 4 == 0 && edge(r.right, width) && edge(r.bottom, height);
}

// A lock that every pixel of is about to be written needs nothing read back
// first (the device would fetch a default-pool image from GL for it).
DWORD writeLockFlags(const RECT& r, uint32_t width, uint32_t height) {
    // A lock of a part gets no discard flag, because the pixels around the rectangle have to keep
    // their values.
    return r.left == 0 && r.top == 0 && uint32_t(r.right) == width && uint32_t(r.bottom) == height ? D3DLOCK_DISCARD
                                                                                                    : 0;
}

// Copies rows of a rectangle as they are; the caller checked formats and sizes.
void copyRows(D3DFORMAT format, const PixelView& source, const RECT& rect, uint8_t* dest, size_t destPitch) {
    const FormatLayout layout = layoutOf(format);
    const uint32_t w = uint32_t(rect.right - rect.left), h = uint32_t(rect.bottom - rect.top);
    const size_t rowLength = size_t(rowBytes(format, w)), rows = size_t(rowCount(format, h));
    // For block formats, rows and columns are counted in blocks: a top of 8 is block row 2. The
    // offset applies to the source alone, because `dest` already points at the first byte to
    // write.
    const size_t firstRow = layout.blocks ? size_t(rect.top / 4) : size_t(rect.top);
    const size_t firstByte = (layout.blocks ? size_t(rect.left / 4) : size_t(rect.left)) * layout.bytes;
    for (size_t y = 0; y < rows; ++y) {
        std::memcpy(dest + y * destPitch, source.bits + (firstRow + y) * source.pitch + firstByte, rowLength);
    }
}

}  // namespace

// Decodes a rectangle, or the whole view when `rect` is null, from every slice of the view. The
// checks come before `out` is changed, so a false result leaves it as it was.
bool decodeView(const PixelView& view, const RECT* rect, RgbaImage& out) {
    const RECT r = rect != nullptr ? *rect : wholeOf(view.width, view.height);
    if (!inside(r, view.width, view.height) || !layoutOf(view.format).convertible) {
        return false;
    }
    out.width = uint32_t(r.right - r.left), out.height = uint32_t(r.bottom - r.top), out.depth = view.depth;
    out.pixels.resize(size_t(out.width) * out.height * out.depth);
    // A rectangle that lies inside the view and has its full size must start at 0, 0, so the
    // slices can be decoded straight into place.
    if (out.width == view.width && out.height == view.height) {
        const size_t slicePixels = size_t(view.width) * view.height;
        for (uint32_t z = 0; z < view.depth; ++z) {
            decodePixels(view.format, view.bits + z * view.slicePitch, view.pitch, view.width, view.height,
                         out.pixels.data() + z * slicePixels);
        }
        return true;
    }
    // decodePixels starts at pixel 0 of a row and takes block formats by whole blocks, so a part
    // is cut from a fully decoded slice. That lets the rectangle start anywhere, even inside a
    // block. The one buffer is reused for all slices.
    RgbaImage slice;
    slice.width = view.width, slice.height = view.height;
    slice.pixels.resize(size_t(view.width) * view.height);
    for (uint32_t z = 0; z < view.depth; ++z) {
        decodePixels(view.format, view.bits + z * view.slicePitch, view.pitch, view.width, view.height,
                     slice.pixels.data());
        for (uint32_t y = 0; y < out.height; ++y) {
            std::copy_n(&slice.pixels[size_t(r.top + y) * view.width + r.left], out.width,
                        &out.pixels[(size_t(z) * out.height + y) * out.width]);
        }
    }
    return true;
}

RgbaImage resample(RgbaImage image, uint32_t width, uint32_t height, uint32_t depth, DWORD filter) {
    // An unchanged plane is left out here, since resampleAxis returns it as it is without a copy.
    const bool plane = image.depth == 1 && depth == 1 && (image.width != width || image.height != height);
    // Each side must either halve exactly under an averaging filter or stay at a single texel. The
    // test for 1 stands apart because halvesByBox is false for 1 to 1. So 8 x 1 to 4 x 1 goes this
    // way, while 5 x 4 to 2 x 2 takes the general passes.
    if (plane && halvedOrSingle(image.width, width) && halvedOrSingle(image.height, height) &&
        (image.width == 1 || halvesByBox(image.width, width, filter)) &&
        (image.height == 1 || halvesByBox(image.height, height, filter))) {
        // A mip step of a plane: both passes a row pair at a time.
        RgbaImage out;
        out.width = width, out.height = height;
        out.pixels.resize(size_t(width) * height);
        // An image one row high has no second row, so the null passed below leaves the y axis
        // alone.
        const uint32_t pair = image.height == 1 ? 1 : 2;
        for (uint32_t y = 0; y < height; ++y) {
            const Rgba* first = &image.pixels[size_t(y) * pair * image.width];
            halveRowPair(first, pair == 1 ? nullptr : first + image.width, image.width, width,
                         &out.pixels[size_t(y) * width]);
        }
        return out;
    }
    // The order is x, then y, then z. Float sums round differently in another order, and the
    // row-pair code matches x before y.
    return resampleAxis(resampleAxis(resampleAxis(std::move(image), 0, width, filter), 1, height, filter), 2, depth,
                        filter);
}

// Makes the next mip level: each side is halved and rounded down, but stays at least 1, so 5 x 1
// becomes 2 x 1. The odd side then goes through the weighted taps.
RgbaImage halve(RgbaImage image) {
    const uint32_t width = std::max(1u, image.width / 2), height = std::max(1u, image.height / 2);
    const uint32_t depth = std::max(1u, image.depth / 2);
    return resample(std::move(image), width, height, depth, D3DX_FILTER_BOX);
}

// Makes the next mip level straight from encoded pixels. Point stays point; any other type, none
// included, becomes a box, so a level is not made by cropping.
RgbaImage halveView(const PixelView& view, DWORD filter) {
    const DWORD type = filter == D3DX_DEFAULT ? D3DX_FILTER_BOX : filter & 0xff;
    const DWORD mips = type == D3DX_FILTER_POINT ? D3DX_FILTER_POINT : D3DX_FILTER_BOX;
    const uint32_t width = std::max(1u, view.width / 2), height = std::max(1u, view.height / 2);
    const bool sides = halvedOrSingle(view.width, width) && halvedOrSingle(view.height, height);
    RgbaImage out;
    // These cases need the whole image decoded: point sampling, an odd side above 1, more than one
    // slice, and block formats, whose rows of pixels cannot be decoded singly.
    if (mips == D3DX_FILTER_POINT || !sides || view.depth != 1 || layoutOf(view.format).blocks) {
        if (decodeView(view, nullptr, out)) {
            out = resample(std::move(out), width, height, std::max(1u, view.depth / 2), mips);
        }
        return out;
    }
    // Two rows decoded at a time: the result of the separable passes without
    // the whole image as floats.
    out.width = width, out.height = height;
    out.pixels.resize(size_t(width) * height);
    std::vector<Rgba> rows(size_t(view.width) * 2);
    // The sides were checked above, so a height over 1 is even and the last pair ends exactly at
    // the last row.
    const uint32_t pair = view.height == 1 ? 1 : 2;
    for (uint32_t y = 0; y < height; ++y) {
        decodePixels(view.format, view.bits + size_t(y) * pair * view.pitch, view.pitch, view.width, pair, rows.data());
        halveRowPair(rows.data(), pair == 1 ? nullptr : rows.data() + view.width, view.width, width,
                     &out.pixels[size_t(y) * width]);
    }
    return out;
}

// Decides whether ChainByRows may be used: it relies on a chain that has a first level, one format
// throughout, rows that decode singly, and levels that halve exactly or stay at 1. A chain 8 x 2,
// 4 x 1, 2 x 1, 1 x 1 passes; 6 x 6, 3 x 3, 1 x 1 fails at the last step, as 3 is not twice 1.
bool chainGoesByRows(const std::vector<LockedRows>& levels, DWORD mipFilter) {
    const DWORD type = mipFilter == D3DX_DEFAULT ? D3DX_FILTER_BOX : mipFilter & 0xff;
    if (levels.empty() || type == D3DX_FILTER_NONE || type == D3DX_FILTER_POINT ||
        !layoutOf(levels[0].format).convertible || layoutOf(levels[0].format).blocks) {
        return false;
    }
    for (size_t k = 1; k < levels.size(); ++k) {
        const LockedRows &above = levels[k - 1], &level = levels[k];
        // The comparisons with std::max add one refusal to halvedOrSingle, which by itself would
        // accept a side of 0 above a side of 0.
        if (level.format != above.format || !halvedOrSingle(above.width, level.width) ||
            !halvedOrSingle(above.height, level.height) || level.width != std::max(1u, above.width / 2) ||
            level.height != std::max(1u, above.height / 2)) {
            return false;
        }
    }
    return true;
}

namespace {

// The first 2 x 2 step of 8-bit BGRA rows without their floats. Each channel
// of the result is what the two passes make of bytes a, b (upper row) and
// c, d: with u(v) = v / 255, ((0 + u(a) / 2) + u(b) / 2) is exactly
// (u(a) + u(b)) / 2 rounded once, as halving is exact, so the result is
// ((u(a) + u(b)) + (u(c) + u(d))) / 4 with the same two roundings: a table
// of the 65536 pair sums holds the first.
const float* pairSums() {
    // Built on the first call and kept for the life of the program; the language makes that first
    // initialisation happen once even when threads race for it.
    static const std::vector<float> sums = [] {
        std::vector<float> table(65536);
        for (uint32_t a = 0; a < 256; ++a) {
            for (uint32_t b = 0; b < 256; ++b) {
                // The left byte is the high half of the index: the pair 255, 0 lies at 0xFF00 and
                // holds 1.0.
                table[a << 8 | b] = float(a) / 255.0f + float(b) / 255.0f;
            }
        }
        return table;
    }();
    return sums.data();
}

// Takes 8 bytes, two pixels, from each row per output pixel, so both rows must hold 2 * outWidth
// pixels. In memory the bytes run blue, green, red, alpha, which is why red is read at offset 2.
// Without alpha the fourth byte is ignored and the result is opaque.
void halveBgraRows(bool alpha, const uint8_t* upper, const uint8_t* lower, uint32_t outWidth, Rgba* out) {
    const float* sums = pairSums();
    auto channel = [&](const uint8_t* top, const uint8_t* bottom, int c) {
        // For upper bytes 255, 0 and lower bytes 255, 0 the table gives 1.0 twice, and 2.0 * 0.25
        // is 0.5.
        return (sums[top[c] << 8 | top[4 + c]] + sums[bottom[c] << 8 | bottom[4 + c]]) * 0.25f;
    };
    for (uint32_t x = 0; x < outWidth; ++x, upper += 8, lower += 8) {
        out[x] = Rgba{channel(upper, lower, 2), channel(upper, lower, 1), channel(upper, lower, 0),
                      alpha ? channel(upper, lower, 3) : 1.0f};
    }
}

}  // namespace

// Gives each level two row buffers of its own width: `made` for the row just produced and
// `waiting` for the upper row of a pair whose lower row is still to come. The chain must not be
// empty, as its first level is read here.
ChainByRows::ChainByRows(const std::vector<LockedRows>& chain) : levels(chain), steps(chain.size()) {
    for (size_t k = 0; k < levels.size(); ++k) {
        steps[k].waiting.resize(levels[k].width);
        steps[k].made.resize(levels[k].width);
    }
    const D3DFORMAT format = levels[0].format;
    // The byte route needs a real 2 x 2 box, so both sides of the first level must halve. A first
    // level one texel wide or high goes through floats instead.
    fromBytes = (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8) && levels.size() > 1 &&
                levels[0].width == 2 * levels[1].width && levels[0].height == 2 * levels[1].height;
}

// `ready` is the total of finished rows from the top of level 0, not the number added since the
// last call. `taken`, `written` and the waiting rows carry over between calls, so a chain can be
// built while level 0 is still being filled.
void ChainByRows::rowsReady(uint32_t ready) {
    const D3DFORMAT format = levels[0].format;
    const size_t start = fromBytes ? 1 : 0;
    // A row of the first level made here needs this many rows of level 0.
    const uint32_t perRow = fromBytes ? 2 : 1;
    // On the byte route with 5 rows ready, rows 0 to 3 give two rows of level 1, and row 4 is left
    // until 6 are ready.
    for (; taken < levels[start].height && (taken + 1) * perRow <= ready; ++taken) {
        if (fromBytes) {
            const uint8_t* upper = levels[0].bits + size_t(2 * taken) * levels[0].pitch;
            halveBgraRows(format == D3DFMT_A8R8G8B8, upper, upper + levels[0].pitch, levels[1].width,
                          steps[1].made.data());
            // The row is stored in level 1 here because the loop below starts at level 1 and
            // stores the levels under it.
            encodePixels(format, steps[1].made.data(), levels[1].width, 1,
                         levels[1].bits + size_t(steps[1].written++) * levels[1].pitch, levels[1].pitch);
        } else {
            // Level 0 is decoded and not written back: its row is just the input of the first
            // step.
            decodePixels(format, levels[0].bits + size_t(taken) * levels[0].pitch, levels[0].pitch, levels[0].width,
                         1, steps[0].made.data());
        }
        // The row goes down the chain as far as it completes a pair.
        for (size_t k = start; k + 1 < levels.size(); ++k) {
            Step& step = steps[k];
            const Rgba* second = nullptr;
            // With heights 4, 2, 1, row 0 waits, row 1 completes row 0 of level 1, which waits in
            // turn, row 2 waits, and row 3 completes row 1 of level 1 and with it the single row
            // of level 2. A level of height 1 has no pair to wait for and passes its row on at
            // once.
            if (levels[k].height > 1) {
                if (!step.hasWaiting) {
                    // Swapping keeps the row without copying it; `made` gets the old buffer of the
                    // same size, which the next row overwrites. Nothing further down can advance
                    // until the lower row arrives, hence the break.
                    step.waiting.swap(step.made);
                    step.hasWaiting = true;
                    break;
                }
                step.hasWaiting = false;
                second = step.made.data();
            }
            // The waiting row came first, so it is the upper one. Its buffer stays intact until a
            // later row is swapped in.
            const Rgba* first = second != nullptr ? step.waiting.data() : step.made.data();
            Step& next = steps[k + 1];
            // The next level is made from these floats and not from the encoded bytes, so rounding
            // to the format does not build up from level to level.
            halveRowPair(first, second, levels[k].width, levels[k + 1].width, next.made.data());
            const LockedRows& out = levels[k + 1];
            encodePixels(format, next.made.data(), out.width, 1, out.bits + size_t(next.written++) * out.pitch,
                         out.pitch);
        }
    }
}

// Runs the whole chain in one call, for a level 0 that is already complete. The levels have to
// satisfy chainGoesByRows.
void makeChainByRows(const std::vector<LockedRows>& levels) { ChainByRows(levels).rowsReady(levels[0].height); }

// Turns pixels that match the key into transparent black. The match is made on 8 bits per channel,
// alpha included, after clamping and rounding: 0.5 becomes 127.5 and then 128, or 0x80.
void applyColorKey(RgbaImage& image, D3DCOLOR key) {
    auto byte = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    for (Rgba& p : image.pixels) {
        const D3DCOLOR argb = byte(p.a) << 24 | byte(p.r) << 16 | byte(p.g) << 8 | byte(p.b);
        if (argb == key) {
            p = Rgba{0, 0, 0, 0};
        }
    }
}

// Encodes an image into a surface or a rectangle of it without scaling, so the sizes must agree
// exactly. For block formats the rectangle must also cover whole blocks, since a block cannot be
// written in part.
HRESULT writeSurface(IDirect3DSurface9* dest, const RECT* destRect, const RgbaImage& image) {
    D3DSURFACE_DESC desc{};
    if (dest == nullptr || FAILED(dest->GetDesc(&desc))) {
        return D3DERR_INVALIDCALL;
    }
    const RECT r = destRect != nullptr ? *destRect : wholeOf(desc.Width, desc.Height);
    if (!inside(r, desc.Width, desc.Height) || uint32_t(r.right - r.left) != image.width ||
        uint32_t(r.bottom - r.top) != image.height || !layoutOf(desc.Format).convertible ||
        (layoutOf(desc.Format).blocks && !blockAligned(r, desc.Width, desc.Height))) {
        return D3DERR_INVALIDCALL;
    }
    D3DLOCKED_RECT locked{};
    HRESULT result = dest->LockRect(&locked, destRect, writeLockFlags(r, desc.Width, desc.Height));
    if (FAILED(result)) {
        return result;
    }
    // The lock was taken with the rectangle, so pBits is already its top left pixel or block and
    // no offset is added.
    encodePixels(desc.Format, image.pixels.data(), image.width, image.height, static_cast<uint8_t*>(locked.pBits),
                 size_t(locked.Pitch));
    return dest->UnlockRect();
}

// Copies the bytes when nothing about the pixels changes; otherwise decodes, applies the key,
// resamples and encodes. A key of 0 means no colour key.
HRESULT loadSurface(IDirect3DSurface9* dest, const RECT* destRect, const PixelView& source, const RECT* sourceRect,
                    DWORD filter, D3DCOLOR colorKey) {
    D3DSURFACE_DESC desc{};
    if (dest == nullptr || source.bits == nullptr || FAILED(dest->GetDesc(&desc))) {
        return D3DERR_INVALIDCALL;
    }
    const RECT to = destRect != nullptr ? *destRect : wholeOf(desc.Width, desc.Height);
    const RECT from = sourceRect != nullptr ? *sourceRect : wholeOf(source.width, source.height);
    if (!inside(to, desc.Width, desc.Height) || !inside(from, source.width, source.height)) {
        return D3DERR_INVALIDCALL;
    }
    const bool sameSize = to.right - to.left == from.right - from.left && to.bottom - to.top == from.bottom - from.top;
    const bool blocks = layoutOf(source.format).blocks;
    // The plain copy avoids a decode and encode, which could alter compressed blocks, and also
    // serves known formats that are not convertible. The formats are equal at this point, so one
    // `blocks` flag covers both sides.
    if (colorKey == 0 && desc.Format == source.format && sameSize &&
        (!blocks || (blockAligned(from, source.width, source.height) && blockAligned(to, desc.Width, desc.Height)))) {
        D3DLOCKED_RECT locked{};
        HRESULT result = dest->LockRect(&locked, destRect, writeLockFlags(to, desc.Width, desc.Height));
        if (FAILED(result)) {
            return result;
        }
        copyRows(source.format, source, from, static_cast<uint8_t*>(locked.pBits), size_t(locked.Pitch));
        return dest->UnlockRect();
    }
    RgbaImage image;
    // Both rectangles passed their checks above, so a failure here means that the source format
    // cannot be converted.
    if (!decodeView(source, &from, image)) {
        return D3DXERR_INVALIDDATA;
    }
    // The key is applied before resampling, because averaging would blend key-coloured texels with
    // their neighbours and they would no longer match.
    if (colorKey != 0) {
        applyColorKey(image, colorKey);
    }
    image = resample(std::move(image), uint32_t(to.right - to.left), uint32_t(to.bottom - to.top), 1, filter);
    return writeSurface(dest, destRect, image);
}

// Fills the whole volume; there is no rectangle and no scaling, so all three sides must equal the
// image's.
HRESULT writeVolume(IDirect3DVolume9* dest, const RgbaImage& image) {
    D3DVOLUME_DESC desc{};
    if (dest == nullptr || FAILED(dest->GetDesc(&desc)) || desc.Width != image.width ||
        desc.Height != image.height || desc.Depth != image.depth || !layoutOf(desc.Format).convertible) {
        return D3DERR_INVALIDCALL;
    }
    D3DLOCKED_BOX locked{};
    HRESULT result = dest->LockBox(&locked, nullptr, D3DLOCK_DISCARD);  // every voxel is written
    if (FAILED(result)) {
        return result;
    }
    const size_t slice = size_t(image.width) * image.height;
    for (uint32_t z = 0; z < image.depth; ++z) {
        encodePixels(desc.Format, image.pixels.data() + z * slice, image.width, image.height,
                     static_cast<uint8_t*>(locked.pBits) + size_t(z) * size_t(locked.SlicePitch),
                     size_t(locked.RowPitch));
    }
    return dest->UnlockBox();
}

// Follows the same two routes as loadSurface, for whole volumes: a slice by slice copy when format
// and sizes agree and there is no key, or a conversion that may resample all three axes.
HRESULT loadVolume(IDirect3DVolume9* dest, const PixelView& source, DWORD filter, D3DCOLOR colorKey) {
    D3DVOLUME_DESC desc{};
    if (dest == nullptr || FAILED(dest->GetDesc(&desc))) {
        return D3DERR_INVALIDCALL;
    }
    if (colorKey == 0 && desc.Format == source.format && desc.Width == source.width &&
        desc.Height == source.height && desc.Depth == source.depth) {
        D3DLOCKED_BOX locked{};
        HRESULT result = dest->LockBox(&locked, nullptr, D3DLOCK_DISCARD);  // every voxel is written
        if (FAILED(result)) {
            return result;
        }
        const RECT whole = wholeOf(source.width, source.height);
        for (uint32_t z = 0; z < source.depth; ++z) {
            PixelView slice = source;
            // copyRows knows rows but not slices, so it gets a view whose bits start at the slice.
            slice.bits = source.bits + z * source.slicePitch;
            copyRows(source.format, slice, whole, static_cast<uint8_t*>(locked.pBits) + z * size_t(locked.SlicePitch),
                     size_t(locked.RowPitch));
        }
        return dest->UnlockBox();
    }
    RgbaImage image;
    if (!decodeView(source, nullptr, image)) {
        return D3DXERR_INVALIDDATA;
    }
    if (colorKey != 0) {
        applyColorKey(image, colorKey);
    }
    return writeVolume(dest, resample(std::move(image), desc.Width, desc.Height, desc.Depth, filter));
}

namespace {

// Copies a locked surface into tightly packed rows, because the locked pitch may include padding
// and the locked memory is gone after the unlock. Rows are rows of blocks for the block formats.
void keepRows(const D3DSURFACE_DESC& desc, const D3DLOCKED_RECT& locked, SurfacePixels& out) {
    out.view.format = desc.Format;
    out.view.width = desc.Width, out.view.height = desc.Height, out.view.depth = 1;
    out.view.pitch = size_t(rowBytes(desc.Format, desc.Width));
    out.view.slicePitch = out.view.pitch * size_t(rowCount(desc.Format, desc.Height));
    out.bytes.resize(out.view.slicePitch);
    for (size_t y = 0; y < size_t(rowCount(desc.Format, desc.Height)); ++y) {
        std::memcpy(&out.bytes[y * out.view.pitch], static_cast<const uint8_t*>(locked.pBits) + y * size_t(locked.Pitch),
                    out.view.pitch);
    }
    // Set after the resize, which may move the storage. The view points into `out.bytes` and holds
    // good just as long as that buffer is neither resized nor freed.
    out.view.bits = out.bytes.data();
}

}  // namespace

HRESULT readSurface(IDirect3DSurface9* surface, SurfacePixels& out) {
    D3DSURFACE_DESC desc{};
    // An unknown format has a size of 0, so there would be no way to tell how many bytes to copy.
    if (surface == nullptr || FAILED(surface->GetDesc(&desc)) || layoutOf(desc.Format).bytes == 0) {
        return D3DERR_INVALIDCALL;
    }
    D3DLOCKED_RECT locked{};
    if (SUCCEEDED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        keepRows(desc, locked, out);
        return surface->UnlockRect();
    }
    // A render target: its pixels come back through a system-memory copy.
    IDirect3DDevice9* device = nullptr;
    if (FAILED(surface->GetDevice(&device))) {
        return D3DERR_INVALIDCALL;
    }
    IDirect3DSurface9* copy = nullptr;
    // GetRenderTargetData needs a system-memory surface of the same size and format as the render
    // target.
    HRESULT result = device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                         &copy, nullptr);
    if (SUCCEEDED(result)) {
        result = device->GetRenderTargetData(surface, copy);
    }
    // Each step runs if the one before it succeeded, so `result` keeps the first failure while the
    // releases below are still reached.
    if (SUCCEEDED(result)) {
        result = copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    }
    if (SUCCEEDED(result)) {
        keepRows(desc, locked, out);
        copy->UnlockRect();
    }
    if (copy != nullptr) {
        copy->Release();
    }
    // GetDevice added a reference, which is given back on the successful and the failed route
    // alike.
    device->Release();
    return result;
}

// Packs the slices one after another without padding, so voxel row y of slice z starts at z *
// slicePitch + y * pitch. Unlike readSurface, it has no second route: a failed lock is returned to
// the caller.
HRESULT readVolume(IDirect3DVolume9* volume, SurfacePixels& out) {
    D3DVOLUME_DESC desc{};
    if (volume == nullptr || FAILED(volume->GetDesc(&desc)) || layoutOf(desc.Format).bytes == 0) {
        return D3DERR_INVALIDCALL;
    }
    D3DLOCKED_BOX locked{};
    HRESULT result = volume->LockBox(&locked, nullptr, D3DLOCK_READONLY);
    if (FAILED(result)) {
        return result;
    }
    out.view.format = desc.Format;
    out.view.width = desc.Width, out.view.height = desc.Height, out.view.depth = desc.Depth;
    out.view.pitch = size_t(rowBytes(desc.Format, desc.Width));
    out.view.slicePitch = out.view.pitch * size_t(rowCount(desc.Format, desc.Height));
    out.bytes.resize(out.view.slicePitch * desc.Depth);
    for (uint32_t z = 0; z < desc.Depth; ++z) {
        for (size_t y = 0; y < size_t(rowCount(desc.Format, desc.Height)); ++y) {
            std::memcpy(&out.bytes[z * out.view.slicePitch + y * out.view.pitch],
                        static_cast<const uint8_t*>(locked.pBits) + z * size_t(locked.SlicePitch) +
                            y * size_t(locked.RowPitch),
                        out.view.pitch);
        }
    }
    out.view.bits = out.bytes.data();
    return volume->UnlockBox();
}

}  // namespace platform::d3dx9
