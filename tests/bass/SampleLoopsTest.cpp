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

// Runs the four bass sample loops on generated buffers and compares the results byte for byte with
// scalar loops written out in the tests. The generator gives a sine wave scaled by the caller,
// with an odd value at every seventh index from 3 on: index 3 holds +infinity, 10 -infinity, 17
// NaN, and the six repeat from index 45. Short buffers therefore hold one or two of them or none,
// and the 1023 lengths go through all six many times.
std::vector<float> samples(size_t count, float scale) {
    const float odd[] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN(), -0.0f, 1.0f, -1.0f};
    std::vector<float> values(count);
    for (size_t i = 0; i < count; ++i) {
        values[i] = i % 7 == 3 ? odd[(i / 7) % 6] : scale * std::sin(float(i) * 0.37f);
    }
    return values;
}

// Compares bytes because == would call NaN unequal to itself and -0 equal to +0. The empty check
// keeps memcmp from getting a null data pointer.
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

        // Carries on from the sums above, so the clamp also meets the infinities and NaN that the
        // addition left in both buffers.
        for (float& value : expected) {
            value = std::clamp(value * 0.8f, -1.0f, 1.0f);
        }
        bass::scaleAndClamp(out.data(), out.size(), 0.8f);
        EXPECT_TRUE(sameBits(out, expected)) << frames << " frames clamped";
    }
}

TEST(BassSampleLoops, InterleavingTwoPlanesMatchesThePlainLoopBitForBit) {
    for (size_t frames : {0, 1, 3, 4, 5, 8, 1023}) {
        const std::vector<float> left = samples(frames, 1.3f);
        std::vector<float> right = samples(frames, -0.9f);
        // Moves the odd values of the right plane to other indexes than those of the left; with 8
        // frames they sit at 3 and 4.
        std::reverse(right.begin(), right.end());
        std::vector<float> expected(frames * 2);
        for (size_t i = 0; i < frames; ++i) {
            expected[i * 2] = bass::finiteOrSilence(left[i]);
            expected[i * 2 + 1] = bass::finiteOrSilence(right[i]);
        }
        // The fill of 5 makes a slot that the loop never writes show up as a difference.
        std::vector<float> out(frames * 2, 5.0f);
        bass::interleaveFinite(out.data(), left.data(), right.data(), frames);
        EXPECT_TRUE(sameBits(out, expected)) << frames << " frames interleaved";
    }
    // Largest finite values pass; infinities and NaN of either sign become +0.
    const float big = std::numeric_limits<float>::max();
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The last right value is denormal and must come through without being flushed to zero; -0.0f
    // must keep its sign.
    const std::vector<float> left = {big, -big, inf, -nan}, right = {-inf, nan, -0.0f, 1e-45f};
    std::vector<float> out(8);
    bass::interleaveFinite(out.data(), left.data(), right.data(), 4);
    EXPECT_TRUE(sameBits(out, {big, 0.0f, -big, 0.0f, 0.0f, -0.0f, 0.0f, 1e-45f}));
}

TEST(BassSampleLoops, SilencingInPlaceMatchesThePlainLoopBitForBit) {
    for (size_t count : {0, 1, 3, 4, 5, 8, 1023}) {
        std::vector<float> values = samples(count, 2.5f);
        std::vector<float> expected = values;
        for (float& value : expected) {
            value = std::isfinite(value) ? value : 0.0f;
        }
        bass::silenceNonFinite(values.data(), values.size());
        EXPECT_TRUE(sameBits(values, expected)) << count << " samples";
    }
}

}  // namespace
