// Float samples to the formats a caller asks for: 8-bit unsigned, 16-bit
// signed or 32-bit float, clipped to full scale.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace bass {

inline void convertSamples(const float* in, size_t count, unsigned sampleBytes, void* out) {
    if (sampleBytes == 4) {
        std::memcpy(out, in, count * sizeof(float));
        return;
    }
    if (sampleBytes == 2) {
        auto* to = static_cast<int16_t*>(out);
        for (size_t i = 0; i < count; ++i) {
            to[i] = int16_t(std::clamp(std::lrint(in[i] * 32768.0f), -32768L, 32767L));
        }
        return;
    }
    auto* to = static_cast<uint8_t*>(out);
    for (size_t i = 0; i < count; ++i) {
        to[i] = uint8_t(std::clamp(std::lrint(in[i] * 128.0f) + 128, 0L, 255L));
    }
}

}  // namespace bass
