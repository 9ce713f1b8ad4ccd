// The mix's inner loops over interleaved stereo samples, four at a time in
// the compiler's vector types (an -O2 build leaves such loops scalar), then
// one at a time for the rest. Each sample gets exactly the scalar operations,
// so the output is the same to the bit.
#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace bass {

using Samples4 = float __attribute__((vector_size(16)));

inline Samples4 load4(const float* at) {
    Samples4 value;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

inline void store4(float* at, Samples4 value) { std::memcpy(at, &value, sizeof(value)); }

// A decoded sample that is not finite (a broken packet) as silence.
inline float finiteOrSilence(float value) { return std::fabs(value) <= FLT_MAX ? value : 0.0f; }

// finiteOrSilence on four samples: on their bits, a magnitude above the
// largest finite float's is an infinity or a NaN.
inline Samples4 finiteOrSilence4(Samples4 value) {
    using Bits4 = int32_t __attribute__((vector_size(16)));
    const Bits4 bits = (Bits4)value;   // a cast between vectors of one size keeps the bits
    const Bits4 finite = (bits & 0x7fffffff) <= 0x7f7fffff;   // all ones where finite
    return (Samples4)(bits & finite);
}

// finiteOrSilence on `count` decoded samples in place.
inline void silenceNonFinite(float* samples, size_t count) {
    size_t k = 0;
    for (; k + 4 <= count; k += 4) {
        store4(samples + k, finiteOrSilence4(load4(samples + k)));
    }
    for (; k < count; ++k) {
        samples[k] = finiteOrSilence(samples[k]);
    }
}

// Two decoded planes interleaved into `frames` stereo frames, each sample
// through finiteOrSilence.
inline void interleaveFinite(float* out, const float* left, const float* right, size_t frames) {
    size_t i = 0;
    for (; i + 4 <= frames; i += 4) {
        const Samples4 l = finiteOrSilence4(load4(left + i));
        const Samples4 r = finiteOrSilence4(load4(right + i));
        store4(out + i * 2, __builtin_shufflevector(l, r, 0, 4, 1, 5));
        store4(out + i * 2 + 4, __builtin_shufflevector(l, r, 2, 6, 3, 7));
    }
    for (; i < frames; ++i) {
        out[i * 2] = finiteOrSilence(left[i]);
        out[i * 2 + 1] = finiteOrSilence(right[i]);
    }
}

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
