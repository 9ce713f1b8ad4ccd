// Cameras: the three matrices and the keyframed path.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "resources/PathCamera.h"
#include "resources/Spline.h"

namespace {

constexpr float tolerance = 1e-5f;

std::unique_ptr<PathCamera> makeCamera() { return std::make_unique<PathCamera>("cam"); }

// Builds a key whose fields all follow from one number but with different factors, so that
// mixed-up components show. A value of 10 gives position (10, 20, 30), rotation (-10, 10, 5) and a
// field of view of 50.
CameraKey key(float time, float value) {
    CameraKey k{};
    k.time = time;
    k.position = {value, 2 * value, 3 * value};
    k.rotation = {-value, value, 0.5f * value};
    k.extra = {value, value, value};
    for (float& v : k.values) {
        v = value;
    }
    k.fov = 40.0f + value;
    return k;
}

// A camera with keys of the given times whose values are 0, 10, 20, ...
std::unique_ptr<PathCamera> pathCamera(std::initializer_list<float> times, float easeLength) {
    auto camera = makeCamera();
    int32_t i = 0;
    for (float time : times) {
        camera->keys[i] = key(time, 10.0f * static_cast<float>(i));
        ++i;
    }
    // The keys sit in an array of fixed size, so the count must be set by hand. The helper does
    // not check it: times must be given in rising order and be no more than Camera::maximumKeys.
    camera->keyCount = i;
    camera->easeLength = easeLength;
    return camera;
}

// Compares a sample of each group of fields, enough to tell one key from another because key()
// derives every field from the same value.
void expectKeyValues(PathCamera& camera, const CameraKey& k) {
    EXPECT_NEAR(camera.position.x, k.position.x, tolerance);
    EXPECT_NEAR(camera.position.z, k.position.z, tolerance);
    EXPECT_NEAR(camera.rotation.x, k.rotation.x, tolerance);
    EXPECT_NEAR(camera.extra.y, k.extra.y, tolerance);
    EXPECT_NEAR(camera.values[3], k.values[3], tolerance);
    EXPECT_NEAR(camera.fov, k.fov, tolerance);
}

}  // namespace

TEST(ResourcesCamera, FreshCameraHasTheDefaultLens) {
    auto camera = makeCamera();
    const float* p = camera->getProjection();
    // The numbers follow from the default lens. The vertical scale is 1 / tan(25°) = 2.144507 for
    // a field of view of 50 degrees, and the horizontal one is that divided by 4/3. The depth
    // terms come from the planes 0.1 and 400: -400.1 / 399.9 = -1.0005 and -2 * 400 * 0.1 / 399.9
    // = -0.20005.
    const float expected[16] = {1.608420f, 0, 0, 0, 0, 2.144507f, 0, 0, 0, 0, -1.0005f, -1, 0, 0, -0.20005f, 0};
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(p[i], expected[i], 1e-5) << i;
    }
    const float* m = camera->getMatrix();
    for (int i = 0; i < 16; ++i) {
        // In a 4 by 4 matrix stored in a row, the indices 0, 5, 10 and 15 are the diagonal, so
        // this expects the identity.
        EXPECT_FLOAT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
    }
    const float* v = camera->getValues();
    EXPECT_EQ(v[0], 0.0f);
    EXPECT_EQ(v[1], 0.0f);
    EXPECT_EQ(v[2], 1.0f);
    EXPECT_EQ(v[3], 1.0f);
    EXPECT_EQ(camera->getFov(), 50.0f);
    EXPECT_FLOAT_EQ(camera->getNear(), 0.1f);
    EXPECT_EQ(camera->getFar(), 400.0f);
    EXPECT_STREQ(camera->getName(), "cam");
}

TEST(ResourcesCamera, PlacementAndItsInverse) {
    auto camera = makeCamera();
    camera->rotation = {20.0f, 35.0f, -50.0f};
    camera->position = {1.5f, -2.0f, 3.0f};
    CameraBase* base = camera.get();   // through the table, as a module calls
    float m[16];
    // Copied so that the product below does not depend on whether the call for the inverse reuses
    // the memory behind the pointer.
    std::copy_n(base->getMatrix(), 16, m);
    EXPECT_NEAR(m[0], 0.526541f, tolerance);
    EXPECT_NEAR(m[1], -0.627507f, tolerance);
    // Angles are in degrees: this element is -sin(35°), and m[0] is cos(35°) * cos(50°) =
    // 0.526541.
    EXPECT_NEAR(m[2], -0.573576f, tolerance);
    EXPECT_EQ(m[3], 0.0f);
    EXPECT_EQ(m[12], 1.5f);
    EXPECT_EQ(m[13], -2.0f);
    EXPECT_EQ(m[14], 3.0f);
    EXPECT_EQ(m[15], 1.0f);
    const float* inverse = base->getInverseMatrix();
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            float sum = 0;
            for (int i = 0; i < 4; ++i) {
                // Multiplies the inverse by the placement, which must give the identity. That
                // checks the inverse without a second table of numbers.
                sum += inverse[row * 4 + i] * m[i * 4 + column];
            }
            EXPECT_NEAR(sum, row == column ? 1.0f : 0.0f, 1e-5) << row << "," << column;
        }
    }
    Vector3 position = base->getPosition();
    Vector3 rotation = base->getRotation();
    EXPECT_EQ(position.y, -2.0f);
    EXPECT_EQ(rotation.z, -50.0f);
}

TEST(ResourcesCamera, SplinePassesThroughItsInnerPoints) {
    const float p[4][4] = {{0, 1, 2, 3}, {1, 5, 2, 0}, {4, -1, 2, 2}, {9, 0, 2, 7}};
    float out[4];
    // At 0 the curve must give the second point and at 1 the third, exactly and in all four
    // components. The outer two points only shape the curve between them.
    splineInterpolate(p[0], p[1], p[2], p[3], 0.0f, 0.0f, 0.0f, out, 4);
    EXPECT_EQ(std::vector<float>(out, out + 4), std::vector<float>(p[1], p[1] + 4));
    splineInterpolate(p[0], p[1], p[2], p[3], 1.0f, 0.0f, 0.0f, out, 4);
    EXPECT_EQ(std::vector<float>(out, out + 4), std::vector<float>(p[2], p[2] + 4));
    // Catmull-Rom at the middle: (−P0 + 9 P1 + 9 P2 − P3) / 16.
    splineInterpolate(p[0], p[1], p[2], p[3], 0.5f, 0.0f, 0.0f, out, 1);
    // With the first components 0, 1, 4 and 9 this is 36 / 16 = 2.25, below the 2.5 halfway
    // between the inner points.
    EXPECT_FLOAT_EQ(out[0], (-0.0f + 9 * 1 + 9 * 4 - 9) / 16.0f);
    // Full tension: no tangents, the plain Hermite blend.
    splineInterpolate(p[0], p[1], p[2], p[3], 0.5f, 1.0f, 0.0f, out, 1);
    EXPECT_FLOAT_EQ(out[0], 2.5f);
}

TEST(ResourcesCameraPath, TwoKeysEasedOverTheirLength) {
    auto camera = pathCamera({0.0f, 100.0f}, 100.0f);
    // A fresh camera starts at path time 0, so the step of 50 is also the new path time. The ease
    // curve maps its middle to itself, which leaves 50 unchanged.
    camera->updatePath(50.0f);
    EXPECT_FLOAT_EQ(camera->pathTime, 50.0f);
    EXPECT_FLOAT_EQ(camera->easedTime, 50.0f);
    EXPECT_EQ(camera->keyIndex, 0);
    EXPECT_NEAR(camera->fov, 45.0f, tolerance);             // midway between 40 and 50
    EXPECT_NEAR(camera->position.y, 10.0f, tolerance);      // midway between 0 and 20
    EXPECT_NEAR(camera->values[0], 5.0f, tolerance);

    auto fromStart = pathCamera({0.0f, 100.0f}, 100.0f);
    fromStart->updatePath(25.0f);
    // A quarter of the way, the curve 6s^5 - 15s^4 + 10s^3 gives 0.103516 for s = 0.25; times the
    // length 100 that is 10.3516. Eased motion therefore lags behind the path time in the first
    // half.
    EXPECT_NEAR(fromStart->easedTime, 10.3516f, 1e-4);
    EXPECT_NEAR(fromStart->fov, 40.0f + 10.0f * 0.103516f, 1e-4);
    EXPECT_EQ(fromStart->nearPlane, 0.1f);                   // the planes are left alone
}

TEST(ResourcesCameraPath, EaseLengthOfZeroOrLessUsesThePathTime) {
    // NaN is listed because every ordered comparison with it is false, so a plain test for zero or
    // less would let it through. Without easing, time 25 gives 40 + 10 * 0.25 = 42.5.
    for (float length : {0.0f, -5.0f, NAN}) {
        auto camera = pathCamera({0.0f, 100.0f}, length);
        camera->updatePath(25.0f);
        EXPECT_FLOAT_EQ(camera->easedTime, 25.0f) << length;
        EXPECT_NEAR(camera->fov, 42.5f, tolerance) << length;
    }
}

TEST(ResourcesCameraPath, DefaultEaseLengthRunsPastEveryKey) {
    auto camera = pathCamera({0.0f, 100.0f, 200.0f}, 0.001f);
    // Path time 1 is a thousand ease lengths. The curve is not capped at its end: capped, it would
    // give at most 0.001 and stay at key 0, but it runs past time 200 to the last key.
    camera->updatePath(1.0f);
    EXPECT_EQ(camera->keyIndex, 2);
    expectKeyValues(*camera, camera->keys[2]);
}

TEST(ResourcesCameraPath, WrapAndPingPong) {
    // A single key and no easing keep interpolation out of the way; only the path time and the
    // rate matter here. The path is 1000 long, so 990 + 20 = 1010 wraps to 10.
    auto wrap = pathCamera({0.0f}, 0.0f);
    wrap->loopMode = 1;
    wrap->pathTime = 990.0f;
    wrap->updatePath(20.0f);
    EXPECT_FLOAT_EQ(wrap->pathTime, 10.0f);
    wrap->rate = -1.0f;
    wrap->updatePath(15.0f);   // 10 - 15 = -5 before the start: 1000 - 5
    EXPECT_FLOAT_EQ(wrap->pathTime, 995.0f);

    auto bounce = pathCamera({0.0f}, 0.0f);
    bounce->loopMode = 2;
    bounce->pathTime = 990.0f;
    // The time is mirrored at the end, 2000 - 1010 = 990, and the rate turns negative. The next
    // step gives 990 - 995 = -5, which is mirrored at 0 to 5 and turns the rate back.
    bounce->updatePath(20.0f);
    EXPECT_FLOAT_EQ(bounce->pathTime, 990.0f);
    EXPECT_EQ(bounce->rate, -1.0f);
    bounce->updatePath(995.0f);
    EXPECT_FLOAT_EQ(bounce->pathTime, 5.0f);
    EXPECT_EQ(bounce->rate, 1.0f);

    // Without a loop mode the path time simply runs on past 1000.
    auto none = pathCamera({0.0f}, 0.0f);
    none->pathTime = 990.0f;
    none->updatePath(20.0f);
    EXPECT_FLOAT_EQ(none->pathTime, 1010.0f);
}

TEST(ResourcesCameraPath, BeforeTheFirstKeyTakesTheLastKey) {
    auto camera = pathCamera({10.0f, 20.0f, 30.0f}, 0.0f);
    // Time 5 lies before the first key at 10, so no interval contains it. The last key is used
    // then, not the nearest one.
    camera->updatePath(5.0f);
    EXPECT_EQ(camera->keyIndex, 2);
    expectKeyValues(*camera, camera->keys[2]);
}

TEST(ResourcesCameraPath, OneKeySetsItsValues) {
    auto camera = pathCamera({50.0f}, 0.0f);
    // The first step stops at time 1, before the key at 50, and the second at 101, after it. Both
    // must give the same key.
    for (float step : {1.0f, 100.0f}) {
        camera->updatePath(step);
        expectKeyValues(*camera, camera->keys[0]);
    }
}

TEST(ResourcesCameraPath, NoKeysChangesNothing) {
    // Negative counts are treated like zero. The update leaves early enough that even the path
    // time does not advance.
    for (int32_t count : {0, -1, -1000}) {
        auto camera = pathCamera({}, 100.0f);
        camera->keyCount = count;
        camera->updatePath(50.0f);
        EXPECT_EQ(camera->pathTime, 0.0f) << count;
        EXPECT_EQ(camera->easedTime, 0.0f);
        EXPECT_EQ(camera->fov, 50.0f);
        EXPECT_EQ(camera->values[2], 1.0f);
    }
}

TEST(ResourcesCameraPath, KeyCountAboveTheRecordUsesItsSixtyFourKeys) {
    auto camera = makeCamera();
    for (int32_t i = 0; i < Camera::maximumKeys; ++i) {
        camera->keys[i] = key(static_cast<float>(i), static_cast<float>(i));
    }
    // The count claims far more keys than the array holds, so the search must stop at the array's
    // own 64.
    camera->keyCount = 1000;
    camera->easeLength = 0.0f;
    camera->updatePath(500.0f);   // past the last key: key 63, never beyond
    EXPECT_EQ(camera->keyIndex, 63);
    expectKeyValues(*camera, camera->keys[63]);
    EXPECT_EQ(camera->keyCount, 1000);   // the record is left as the module wrote it
}

TEST(ResourcesCameraPath, KeptIndexIsCheckedBeforeUse) {
    auto camera = pathCamera({0.0f, 10.0f, 20.0f, 30.0f}, 0.0f);
    camera->pathTime = 14.0f;
    // The index kept from the last update is only a hint. Here it is right, one interval too far,
    // or outside the array on either side, and each time the search must end at interval 1,
    // between the times 10 and 20.
    for (int32_t stored : {1, 2, -7, 4000}) {
        camera->keyIndex = stored;
        camera->updatePath(1.0f);   // eased time 15, in key interval 1
        EXPECT_EQ(camera->keyIndex, 1) << stored;
        // The update moved the path time to 15; setting it back keeps the stored index the only
        // difference between the rounds.
        camera->pathTime = 14.0f;
    }
}
