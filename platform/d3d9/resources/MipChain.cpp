#include "d3d9/resources/MipChain.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::d3d9 {

namespace {

uint8_t average(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return uint8_t((a + b + c + d + 2) >> 2); }

uint32_t load(const uint8_t* p) {
    uint32_t value;
    std::memcpy(&value, p, 4);
    return value;
}

// The rounded mean of four pixels, all four channels at once: two channels
// per 32-bit word, each in a 16-bit lane that the sum cannot overflow.
uint32_t averagePixels(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    const uint32_t lanes = 0x00ff00ff;
    uint32_t even = (a & lanes) + (b & lanes) + (c & lanes) + (d & lanes) + 0x00020002;
    uint32_t odd = ((a >> 8) & lanes) + ((b >> 8) & lanes) + ((c >> 8) & lanes) + ((d >> 8) & lanes) + 0x00020002;
    return ((even >> 2) & lanes) | (((odd >> 2) & lanes) << 8);
}

// Either side 1 pixel: the missing neighbours are the pixel itself.
void halveThin(const uint8_t* source, uint32_t width, uint32_t height, uint32_t w, uint32_t h, uint8_t* out) {
    const size_t stride = size_t(width) * 4;
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* row0 = source + size_t(std::min(2 * y, height - 1)) * stride;
        const uint8_t* row1 = source + size_t(std::min(2 * y + 1, height - 1)) * stride;
        for (uint32_t x = 0; x < w; ++x) {
            const size_t a = size_t(std::min(2 * x, width - 1)) * 4;
            const size_t b = size_t(std::min(2 * x + 1, width - 1)) * 4;
            for (int c = 0; c < 4; ++c) {
                out[(size_t(y) * w + x) * 4 + c] = average(row0[a + c], row0[b + c], row1[a + c], row1[b + c]);
            }
        }
    }
}

// Output pixels [first, w) of a row from its two input rows.
void halveRowPortable(const uint8_t* row0, const uint8_t* row1, uint32_t first, uint32_t w, uint8_t* out) {
    for (uint32_t x = first; x < w; ++x) {
        uint32_t pixel = averagePixels(load(row0 + x * 8), load(row0 + x * 8 + 4), load(row1 + x * 8),
                                       load(row1 + x * 8 + 4));
        std::memcpy(out + x * 4, &pixel, 4);
    }
}

#if defined(__SSE2__)
// Four output pixels at a time: the channels widened to 16 bits, the two
// rows added, then each pixel to its right-hand neighbour, plus 2, over 4.
// Returns how many pixels it made.
uint32_t halveRowSse2(const uint8_t* row0, const uint8_t* row1, uint32_t w, uint8_t* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i two = _mm_set1_epi16(2);
    uint32_t x = 0;
    for (; x + 4 <= w; x += 4) {
        __m128i sums[2];
        for (int half = 0; half < 2; ++half) {
            const size_t at = size_t(x) * 8 + size_t(half) * 16;  // input pixels 4 half .. 4 half + 3
            const __m128i top = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row0 + at));
            const __m128i bottom = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row1 + at));
            const __m128i pair01 = _mm_add_epi16(_mm_unpacklo_epi8(top, zero), _mm_unpacklo_epi8(bottom, zero));
            const __m128i pair23 = _mm_add_epi16(_mm_unpackhi_epi8(top, zero), _mm_unpackhi_epi8(bottom, zero));
            // Lanes 0-3 the left pixel of each pair, 4-7 the right one.
            const __m128i left = _mm_unpacklo_epi64(pair01, pair23);
            const __m128i right = _mm_unpackhi_epi64(pair01, pair23);
            sums[half] = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(left, right), two), 2);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + size_t(x) * 4), _mm_packus_epi16(sums[0], sums[1]));
    }
    return x;
}
#endif

void halveLevelWith(bool simd, const uint8_t* source, uint32_t width, uint32_t height, PixelBytes& result) {
    const uint32_t w = std::max(width / 2, 1u);
    const uint32_t h = std::max(height / 2, 1u);
    result.allocate(size_t(w) * h * 4);
    if (width < 2 || height < 2) {
        halveThin(source, width, height, w, h, result.data());
        return;
    }
    // Every 2 x 2 block lies inside; an odd last row or column is left out.
    const size_t stride = size_t(width) * 4;
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* row0 = source + size_t(2 * y) * stride;
        const uint8_t* row1 = row0 + stride;
        uint8_t* out = &result[size_t(y) * w * 4];
        uint32_t first = 0;
#if defined(__SSE2__)
        if (simd) {
            first = halveRowSse2(row0, row1, w, out);
        }
#else
        (void)simd;
#endif
        halveRowPortable(row0, row1, first, w, out);
    }
}

}  // namespace

void halveLevel(const uint8_t* source, uint32_t width, uint32_t height, PixelBytes& result) {
    halveLevelWith(true, source, width, height, result);
}

void halveLevelPortable(const uint8_t* source, uint32_t width, uint32_t height, PixelBytes& result) {
    halveLevelWith(false, source, width, height, result);
}

}  // namespace platform::d3d9
