// D3DXFloat32To16Array and D3DXFloat16To32Array: halves as D3DX converts
// them, the top exponent an ordinary one (no infinities, no NaN).
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "d3dx9math.h"

namespace {

WORD halfOf(FLOAT value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const auto sign = WORD((bits >> 16) & 0x8000);
    const int exponent = int((bits >> 23) & 0xff);
    uint32_t fraction = bits & 0x7fffff;
    constexpr WORD kLargest = 0x7fff;  // 131008
    const int halfExponent = exponent - 127 + 15;
    if (exponent == 0xff || halfExponent > 0x1f) {
        return WORD(sign | kLargest);  // infinities, NaN and what is too large saturate
    }
    if (halfExponent <= 0) {
        // A denormal half (or zero): the fraction with its leading one,
        // shifted into place and rounded to nearest, ties to even.
        if (halfExponent < -10) {
            return sign;
        }
        fraction |= 0x800000;
        const int shift = 14 - halfExponent;
        const uint32_t kept = fraction >> shift;
        const uint32_t rest = fraction & ((1u << shift) - 1);
        const uint32_t half = 1u << (shift - 1);
        const uint32_t rounded = kept + (rest > half || (rest == half && (kept & 1)) ? 1 : 0);
        return WORD(sign | rounded);
    }
    // Rounding may carry into the exponent; past the largest it saturates.
    const uint32_t kept = (uint32_t(halfExponent) << 10) | (fraction >> 13);
    const uint32_t rest = fraction & 0x1fff;
    const uint32_t rounded = kept + (rest > 0x1000 || (rest == 0x1000 && (kept & 1)) ? 1 : 0);
    return WORD(sign | std::min<uint32_t>(rounded, kLargest));
}

FLOAT floatOf(WORD half) {
    const uint32_t sign = uint32_t(half & 0x8000) << 16;
    const int exponent = (half >> 10) & 0x1f;
    uint32_t fraction = half & 0x3ff;
    uint32_t bits;
    if (exponent != 0) {
        bits = sign | (uint32_t(exponent - 15 + 127) << 23) | (fraction << 13);
    } else if (fraction == 0) {
        bits = sign;
    } else {
        // A denormal half is a normal float: move its leading one into place.
        int shift = 0;
        while ((fraction & 0x400) == 0) {
            fraction <<= 1;
            ++shift;
        }
        bits = sign | (uint32_t(127 - 15 + 1 - shift) << 23) | ((fraction & 0x3ff) << 13);
    }
    FLOAT value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

TARVINE_PLATFORM_API D3DXFLOAT16* D3DXFloat32To16Array(D3DXFLOAT16* out, const FLOAT* in, UINT n) {
    for (UINT i = 0; i < n; ++i) {
        out[i].value = halfOf(in[i]);
    }
    return out;
}

TARVINE_PLATFORM_API FLOAT* D3DXFloat16To32Array(FLOAT* out, const D3DXFLOAT16* in, UINT n) {
    for (UINT i = 0; i < n; ++i) {
        out[i] = floatOf(in[i].value);
    }
    return out;
}
