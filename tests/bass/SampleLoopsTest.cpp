// The mix's four-at-a-time loops give, bit for bit, what the plain loops
// they stand for give: every length around the vector width, values past
// full scale, infinities and NaN.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "bass/SampleLoops.h"

namespace {

std::vector<float> samples(size_t count, float scale) {
    const float odd[] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN(), -0.0f, 1.0f, -1.0f};
    std::vector<float> values(count);
    for (size_t i = 0; i < count; ++i) {
        values[i] = i % 7 == 3 ? odd[(i / 7) % 6] : scale * std::sin(float(i) * 0.37f);
    }
    return values;
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

TEST(BassSampleLoops, MatchThePlainLoopsBitForBit) {
    for (size_t frames : {0, 1, 2, 3, 5, 8, 1023}) {
        const std::vector<float> in = samples(frames * 2, 1.7f);
        std::vector<float> out = samples(frames * 2, 0.6f);
        std::vector<float> expected = out;
        for (size_t j = 0; j < frames; ++j) {
            expected[j * 2] += in[j * 2] * 0.3f;
            expected[j * 2 + 1] += in[j * 2 + 1] * 1.25f;
        }
        bass::addStereo(out.data(), in.data(), frames, 0.3f, 1.25f);
        EXPECT_TRUE(sameBits(out, expected)) << frames << " frames added";

        for (float& value : expected) {
            value = std::clamp(value * 0.8f, -1.0f, 1.0f);
        }
        bass::scaleAndClamp(out.data(), out.size(), 0.8f);
        EXPECT_TRUE(sameBits(out, expected)) << frames << " frames clamped";
    }
}

}  // namespace
