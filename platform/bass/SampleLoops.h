// The mix's inner loops over interleaved stereo samples, four at a time in
// the compiler's vector types (an -O2 build leaves such loops scalar), then
// one at a time for the rest. Each sample gets exactly the scalar operations,
// so the output is the same to the bit.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace bass {

using Samples4 = float __attribute__((vector_size(16)));

inline Samples4 load4(const float* at) {
    Samples4 value;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

inline void store4(float* at, Samples4 value) { std::memcpy(at, &value, sizeof(value)); }

// out[k] += in[k] * (left for even k, right for odd k), over `frames` stereo frames.
inline void addStereo(float* out, const float* in, size_t frames, float left, float right) {
    const size_t count = frames * 2;
    const Samples4 gains = {left, right, left, right};
    size_t k = 0;
    for (; k + 4 <= count; k += 4) {
        store4(out + k, load4(out + k) + load4(in + k) * gains);
    }
    for (; k < count; k += 2) {
        out[k] += in[k] * left;
        out[k + 1] += in[k + 1] * right;
    }
}

// out[k] = clamp(out[k] * gain, -1, 1), as std::clamp orders its tests.
inline void scaleAndClamp(float* out, size_t count, float gain) {
    const Samples4 low = {-1.0f, -1.0f, -1.0f, -1.0f};
    const Samples4 high = {1.0f, 1.0f, 1.0f, 1.0f};
    size_t k = 0;
    for (; k + 4 <= count; k += 4) {
        Samples4 value = load4(out + k) * gain;
        Samples4 upper = high < value ? high : value;
        store4(out + k, value < low ? low : upper);
    }
    for (; k < count; ++k) {
        out[k] = std::clamp(out[k] * gain, -1.0f, 1.0f);
    }
}

}  // namespace bass
