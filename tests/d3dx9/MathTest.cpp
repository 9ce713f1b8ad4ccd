// The D3DX math library against Direct3D's published definitions: each
// matrix function beside the matrix its documentation writes out, and the
// identities that tie the families together (inverse, quaternion <-> matrix,
// decompose <-> transformation, project <-> unproject).
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "d3dx9.h"

namespace {

// The bound in near() multiplies this by 8, so the effective relative tolerance is 1.6e-5.
constexpr float kTolerance = 2e-6f;  // relative, a few float ulps of the entries' scale

::testing::AssertionResult near(const float* a, const float* b, int n, float scale = 1.0f) {
    for (int i = 0; i < n; ++i) {
        float bound = kTolerance * std::max({scale, std::fabs(a[i]), std::fabs(b[i])}) * 8;
        // The test is written as not (difference <= bound) so that a NaN on either side fails;
        // asking whether the difference is greater than the bound would let a NaN through.
        if (!(std::fabs(a[i] - b[i]) <= bound)) {
            return ::testing::AssertionFailure() << "element " << i << ": " << a[i] << " vs " << b[i];
        }
    }
    return ::testing::AssertionSuccess();
}
::testing::AssertionResult near(const D3DXMATRIX& a, const D3DXMATRIX& b) { return near(a, b, 16); }
::testing::AssertionResult near(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return near(a, b, 3); }
::testing::AssertionResult near(const D3DXVECTOR4& a, const D3DXVECTOR4& b) { return near(a, b, 4); }
::testing::AssertionResult sameRotation(const D3DXQUATERNION& a, const D3DXQUATERNION& b) {
    // q and -q turn a vector the same way, because each term of the rotation matrix is a product
    // of two components and the signs cancel. When neither sign matches, the message shown is the
    // one against -b.
    D3DXQUATERNION negated = -b;
    return near(a, b, 4) ? near(a, b, 4) : near(a, negated, 4);
}

// Runs a matrix builder and hands the result back by value, so that it can sit inside an
// initializer list, and checks on the way that the function returns its own output pointer. The
// number of floats in the function pointer's type selects between this overload and the next.
// EXPECT_EQ is needed here: the ASSERT forms return void and do not compile in a function with a
// result.
D3DXMATRIX call(D3DXMATRIX* (*f)(D3DXMATRIX*, FLOAT, FLOAT, FLOAT, FLOAT), float a, float b, float c, float d) {
    D3DXMATRIX m;
    EXPECT_EQ(f(&m, a, b, c, d), &m);
    return m;
}
// The form for the off-centre builders, which take left, right, bottom, top, near and far.
D3DXMATRIX call(D3DXMATRIX* (*f)(D3DXMATRIX*, FLOAT, FLOAT, FLOAT, FLOAT, FLOAT, FLOAT), float a, float b, float c,
                float d, float e, float g) {
    D3DXMATRIX m;
    EXPECT_EQ(f(&m, a, b, c, d, e, g), &m);
    return m;
}

// A general matrix with no special structure and an inverse.
const D3DXMATRIX kGeneral(2, 0.5f, -1, 0.25f, 0.3f, 3, 0.7f, -0.2f, -0.6f, 0.4f, 1.5f, 0.1f, 4, -2, 0.5f, 1);

}  // namespace

TEST(D3dxMath, ProjectionsMatchTheirPublishedMatrices) {
    // The off-centre window has the same size as the centred one (2.5 + 1.5 = 4 wide, 2 + 1 = 3
    // high) but is not symmetric, so the shift terms are not zero: (l + r) / (l - r) is -0.25. A
    // builder that dropped them or got their sign wrong would fail.
    const float w = 4, h = 3, zn = 0.5f, zf = 100, l = -1.5f, r = 2.5f, b = -1, t = 2;
    // The y scale is the cotangent of half the field of view, 1 / tan(0.4) = 2.365, and the x
    // scale is that divided by the aspect ratio, 1.892.
    const float ys = 1 / std::tan(0.8f / 2), xs = ys / 1.25f;
    // Vectors are rows, so translation sits in the fourth row, and depth maps to 0..1. In
    // PerspectiveFovLH a point at z = zn gives zn * zf / (zf - zn) - zn * zf / (zf - zn) = 0, and
    // one at z = zf gives zf before the divide by w = zf, which is 1. The right-handed forms look
    // down -z, hence the -1 that feeds w.
    struct Case {
        const char* name;
        D3DXMATRIX got, expected;
    } cases[] = {
        {"PerspectiveFovLH", call(D3DXMatrixPerspectiveFovLH, 0.8f, 1.25f, zn, zf),
         {xs, 0, 0, 0, 0, ys, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0, -zn * zf / (zf - zn), 0}},
        {"PerspectiveFovRH", call(D3DXMatrixPerspectiveFovRH, 0.8f, 1.25f, zn, zf),
         {xs, 0, 0, 0, 0, ys, 0, 0, 0, 0, zf / (zn - zf), -1, 0, 0, zn * zf / (zn - zf), 0}},
        {"PerspectiveLH", call(D3DXMatrixPerspectiveLH, w, h, zn, zf),
         {2 * zn / w, 0, 0, 0, 0, 2 * zn / h, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0, zn * zf / (zn - zf), 0}},
        {"PerspectiveRH", call(D3DXMatrixPerspectiveRH, w, h, zn, zf),
         {2 * zn / w, 0, 0, 0, 0, 2 * zn / h, 0, 0, 0, 0, zf / (zn - zf), -1, 0, 0, zn * zf / (zn - zf), 0}},
        {"PerspectiveOffCenterLH", call(D3DXMatrixPerspectiveOffCenterLH, l, r, b, t, zn, zf),
         {2 * zn / (r - l), 0, 0, 0, 0, 2 * zn / (t - b), 0, 0, (l + r) / (l - r), (t + b) / (b - t), zf / (zf - zn),
          1, 0, 0, zn * zf / (zn - zf), 0}},
        {"PerspectiveOffCenterRH", call(D3DXMatrixPerspectiveOffCenterRH, l, r, b, t, zn, zf),
         {2 * zn / (r - l), 0, 0, 0, 0, 2 * zn / (t - b), 0, 0, (l + r) / (r - l), (t + b) / (t - b), zf / (zn - zf),
          -1, 0, 0, zn * zf / (zn - zf), 0}},
        {"OrthoLH", call(D3DXMatrixOrthoLH, w, h, zn, zf),
         {2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, 1 / (zf - zn), 0, 0, 0, zn / (zn - zf), 1}},
        {"OrthoRH", call(D3DXMatrixOrthoRH, w, h, zn, zf),
         {2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, 1 / (zn - zf), 0, 0, 0, zn / (zn - zf), 1}},
        {"OrthoOffCenterLH", call(D3DXMatrixOrthoOffCenterLH, l, r, b, t, zn, zf),
         {2 / (r - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, 1 / (zf - zn), 0, (l + r) / (l - r), (t + b) / (b - t),
          zn / (zn - zf), 1}},
        {"OrthoOffCenterRH", call(D3DXMatrixOrthoOffCenterRH, l, r, b, t, zn, zf),
         {2 / (r - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, 1 / (zn - zf), 0, (l + r) / (l - r), (t + b) / (b - t),
          zn / (zn - zf), 1}},
    };
    // EXPECT rather than ASSERT, so one wrong builder does not hide the results of the others; the
    // name tells which one failed.
    for (const Case& c : cases) {
        EXPECT_TRUE(near(c.got, c.expected)) << c.name;
    }
}

TEST(D3dxMath, ViewRotationAndPlaneMatricesMatchTheirDefinitions) {
    D3DXVECTOR3 eye(1, 2, -5), at(0.5f, -1, 3), up(0, 1, 0);
    // The left-handed camera looks along +z, towards the target, and the right-handed one along
    // -z, so its z axis points from the target back to the eye.
    D3DXVECTOR3 zl = at - eye, zr = eye - at, xl, xr, yl, yr;
    D3DXVec3Normalize(&zl, &zl);
    D3DXVec3Normalize(&zr, &zr);
    // The remaining axes depend on this order. z has to be unit length first; up is not
    // perpendicular to z, so up x z comes out shorter than 1 and is normalised; y is then the
    // cross product of two perpendicular unit vectors and needs no normalising.
    D3DXVec3Cross(&xl, &up, &zl);
    D3DXVec3Normalize(&xl, &xl);
    D3DXVec3Cross(&xr, &up, &zr);
    D3DXVec3Normalize(&xr, &xr);
    D3DXVec3Cross(&yl, &zl, &xl);
    D3DXVec3Cross(&yr, &zr, &xr);
    // Builds the inverse of the camera's placement: the axes stand in the columns, and the last
    // row holds minus the eye's coordinate along each axis. The eye itself therefore lands on the
    // origin, since dot(x, eye) - dot(x, eye) = 0.
    auto view = [&](const D3DXVECTOR3& x, const D3DXVECTOR3& y, const D3DXVECTOR3& z) {
        return D3DXMATRIX(x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, -D3DXVec3Dot(&x, &eye),
                          -D3DXVec3Dot(&y, &eye), -D3DXVec3Dot(&z, &eye), 1);
    };
    D3DXMATRIX m, rx, ry, rz;
    EXPECT_TRUE(near(*D3DXMatrixLookAtLH(&m, &eye, &at, &up), view(xl, yl, zl)));
    EXPECT_TRUE(near(*D3DXMatrixLookAtRH(&m, &eye, &at, &up), view(xr, yr, zr)));

    const float a = 0.7f, c = std::cos(a), s = std::sin(a);
    // With row vectors the second row is where the y axis goes: (0, c, s), a turn from y towards z
    // for a positive angle.
    EXPECT_TRUE(near(*D3DXMatrixRotationX(&rx, a), D3DXMATRIX(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1)));
    EXPECT_TRUE(near(*D3DXMatrixRotationY(&ry, a), D3DXMATRIX(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1)));
    EXPECT_TRUE(near(*D3DXMatrixRotationZ(&rz, a), D3DXMATRIX(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)));
    D3DXVECTOR3 xAxis(3, 0, 0), yAxis(0, 2, 0);
    EXPECT_TRUE(near(*D3DXMatrixRotationAxis(&m, &xAxis, a), rx)) << "the axis is normalised";
    EXPECT_TRUE(near(*D3DXMatrixRotationAxis(&m, &yAxis, a), ry));
    // Three different angles replace the shared 0.7, so that a swapped axis or a swapped order in
    // the next check cannot pass. The arguments come as yaw (y), pitch (x), roll (z), while the
    // product applies roll first, then pitch, then yaw.
    D3DXMatrixRotationX(&rx, 0.3f);
    D3DXMatrixRotationY(&ry, -1.1f);
    D3DXMatrixRotationZ(&rz, 2.0f);
    EXPECT_TRUE(near(*D3DXMatrixRotationYawPitchRoll(&m, -1.1f, 0.3f, 2.0f), rz * rx * ry));

    // Shadow and reflection on the plane y = 1 given unnormalised.
    D3DXPLANE plane(0, 2, 0, -2);
    // w = 1 makes this a point light at (2, 5, 1); w = 0 would make it a direction.
    D3DXVECTOR4 light(2, 5, 1, 1);
    const float d = 5 - 1;  // dot(normalised plane, light)
    D3DXMatrixShadow(&m, &light, &plane);
    // The expected matrix is d times the identity minus the outer product of the normalised plane
    // (0, 1, 0, -1) and the light. The second row is thus minus the light and the fourth row plus
    // the light, with d = 4 added on the diagonal. Using the plane as given would double the
    // plane's part and make d 8.
    EXPECT_TRUE(near(m, D3DXMATRIX(d, 0, 0, 0, -2, -5 + d, -1, -1, 0, 0, d, 0, 2, 5, 1, 1 + d)));
    D3DXVECTOR3 point(4, 3, -2), shadow;
    D3DXVECTOR4 projected;
    // Traced through the matrix, (4, 3, -2) becomes x = 16 - 6 + 2 = 12, y = -3 + 5 = 2 and w = -3
    // + 5 = 2, so the shadow is at x = 6, y = 1. Negating the whole matrix would give the same
    // divided point but a negative w, which clipping rejects; that is why w is checked on its own.
    D3DXVec3Transform(&projected, &point, &m);
    EXPECT_GT(projected.w, 0.0f) << "a point between the light and the plane keeps a positive w";
    D3DXVec3TransformCoord(&shadow, &point, &m);
    EXPECT_NEAR(shadow.y, 1.0f, 1e-5f) << "the shadow lies on the plane";
    EXPECT_NEAR(shadow.x, 2 + (4 - 2) * (5 - 1) / (5 - 3.0f), 1e-5f) << "on the ray from the light";
    D3DXMatrixReflect(&m, &plane);
    // The mirrored height is y' = 2 - y: the point at 3 goes to -1, and points at height 1 stay
    // where they are.
    EXPECT_TRUE(near(m, D3DXMATRIX(1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 2, 0, 1)));
}

TEST(D3dxMath, InverseDeterminantAndTranspose) {
    D3DXMATRIX inverse, product, identity, t;
    float det = 0;
    ASSERT_EQ(D3DXMatrixInverse(&inverse, &det, &kGeneral), &inverse);
    EXPECT_NEAR(det, D3DXMatrixDeterminant(&kGeneral), 1e-5f);
    // This call also fills identity, which the next check and the singular case further down use.
    // Both products are tried because a wrong inverse might pass on one side alone through
    // rounding or luck.
    EXPECT_TRUE(near(kGeneral * inverse, *D3DXMatrixIdentity(&identity)));
    EXPECT_TRUE(near(inverse * kGeneral, identity));
    // det(A B) = det A det B, a check of the cofactor expansion on a second matrix.
    D3DXMATRIX other;
    D3DXMatrixRotationYawPitchRoll(&other, 0.4f, 1.0f, -0.3f);
    // Scaling all sixteen entries by 2 multiplies a 4x4 determinant by 2^4. A rotation has
    // determinant 1, so other has 16, the factor in the check below.
    other *= 2.0f;
    product = kGeneral * other;
    EXPECT_NEAR(D3DXMatrixDeterminant(&product), det * 16, std::fabs(det) * 16 * 1e-5f);

    // The second row is twice the first, so the determinant is zero and there is no inverse.
    // untouched starts with a known value so that a partial write would show.
    D3DXMATRIX singular(1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 1, 5, 5, 5, 5), untouched = identity;
    EXPECT_EQ(D3DXMatrixInverse(&untouched, &det, &singular), nullptr);
    // The determinant is still written when the inverse fails, so a caller can read it after a
    // null return.
    EXPECT_EQ(det, 0.0f);
    EXPECT_EQ(untouched, identity) << "a failed inverse leaves the output alone";

    D3DXMatrixTranspose(&t, &kGeneral);
    EXPECT_EQ(t._12, kGeneral._21);
    EXPECT_EQ(t._41, kGeneral._14);
    // The expected value is the transpose of product, computed above as kGeneral * other.
    D3DXMatrixMultiplyTranspose(&t, &kGeneral, &other);
    D3DXMATRIX expected;
    EXPECT_TRUE(near(t, *D3DXMatrixTranspose(&expected, &product)));
    // In-place forms: out may be an input.
    t = kGeneral;
    // The determinant pointer is optional. With input and output the same matrix, an
    // implementation that wrote entries before it had read them all would spoil its own input.
    D3DXMatrixInverse(&t, nullptr, &t);
    EXPECT_TRUE(near(t, inverse));
    t = kGeneral;
    D3DXMatrixMultiply(&t, &t, &other);
    EXPECT_TRUE(near(t, product));
}

TEST(D3dxMath, QuaternionsAgreeWithMatrices) {
    D3DXVECTOR3 axisA(1, 2, 3), axisB(-2, 0.5f, 1);
    D3DXQUATERNION a, b, ab, back;
    D3DXQuaternionRotationAxis(&a, &axisA, 0.9f);
    D3DXQuaternionRotationAxis(&b, &axisB, -2.1f);
    D3DXMATRIX ma, mb, mab, m;
    D3DXMatrixRotationQuaternion(&ma, &a);
    D3DXMatrixRotationQuaternion(&mb, &b);
    EXPECT_TRUE(near(ma, *D3DXMatrixRotationAxis(&m, &axisA, 0.9f)));
    // Multiply(a, b) is a followed by b, like the matrix product ma * mb.
    D3DXQuaternionMultiply(&ab, &a, &b);
    EXPECT_TRUE(near(*D3DXMatrixRotationQuaternion(&mab, &ab), ma * mb));
    EXPECT_EQ(a * b, ab);
    // Matrix -> quaternion through every branch of the trace test.
    for (float angle : {0.3f, 3.0f}) {
        for (D3DXVECTOR3 axis : {D3DXVECTOR3(1, 0.1f, 0), D3DXVECTOR3(0, 1, 0.2f), D3DXVECTOR3(0.1f, 0, 1)}) {
            D3DXQUATERNION q;
            D3DXQuaternionRotationAxis(&q, &axis, angle);
            D3DXMatrixRotationQuaternion(&m, &q);
            // A matrix does not record the sign of the quaternion it came from, so either sign is
            // accepted.
            EXPECT_TRUE(sameRotation(*D3DXQuaternionRotationMatrix(&back, &m), q)) << angle;
        }
    }
    D3DXMatrixRotationYawPitchRoll(&m, 0.5f, -0.4f, 1.2f);
    D3DXQuaternionRotationYawPitchRoll(&back, 0.5f, -0.4f, 1.2f);
    EXPECT_TRUE(near(*D3DXMatrixRotationQuaternion(&mab, &back), m));

    D3DXVECTOR3 axis;
    float angle = 0;
    D3DXQuaternionToAxisAngle(&a, &axis, &angle);
    EXPECT_NEAR(angle, 0.9f, 1e-5f);
    // The comparison is about direction, so the returned axis is brought to unit length and
    // nothing is assumed about the length it comes with.
    D3DXVec3Normalize(&axis, &axis);
    D3DXVECTOR3 unit;
    EXPECT_TRUE(near(axis, *D3DXVec3Normalize(&unit, &axisA)));

    D3DXQUATERNION inverse, identity;
    D3DXQuaternionInverse(&inverse, &a);
    EXPECT_TRUE(near(a * inverse, *D3DXQuaternionIdentity(&identity), 4));
    D3DXQUATERNION logarithm, exponent;
    // The logarithm of a unit quaternion is its unit axis times half the angle (0.45 here) with w
    // = 0. The tolerance of 0 demands exactly zero, though -0 passes as well.
    D3DXQuaternionLn(&logarithm, &a);
    EXPECT_NEAR(logarithm.w, 0.0f, 0.0f);
    EXPECT_TRUE(near(*D3DXQuaternionExp(&exponent, &logarithm), a, 4));
}

TEST(D3dxMath, QuaternionInterpolation) {
    D3DXVECTOR3 z(0, 0, 1);
    D3DXQUATERNION q0, q1, q2, q3, r, expected;
    D3DXQuaternionRotationAxis(&q1, &z, 0.0f);
    D3DXQuaternionRotationAxis(&q2, &z, 1.2f);
    // A quarter of the way from 0 to 1.2 radians is 0.3. expected keeps this rotation for the next
    // check.
    EXPECT_TRUE(near(*D3DXQuaternionSlerp(&r, &q1, &q2, 0.25f), *D3DXQuaternionRotationAxis(&expected, &z, 0.3f), 4));
    // The shorter arc: -q2 is the same rotation, and slerp takes the same path.
    D3DXQUATERNION negated = -q2;
    // Taken without a sign flip, -q2 stands for 1.2 - 2 pi = -5.08 radians, and a quarter of that
    // way would be a turn of -1.27 instead of 0.3.
    EXPECT_TRUE(sameRotation(*D3DXQuaternionSlerp(&r, &q1, &negated, 0.25f), expected));
    // The angle between equal ends is 0, where the plain slerp formula divides by its sine and
    // would give NaN.
    EXPECT_TRUE(near(*D3DXQuaternionSlerp(&r, &q1, &q1, 0.5f), q1, 4)) << "equal ends give that end";

    // Squad through evenly spaced keys about one axis is the uniform rotation.
    D3DXQuaternionRotationAxis(&q0, &z, -1.2f);
    // The four keys now stand at -1.2, 0, 1.2 and 2.4 radians. The curve runs between the middle
    // two; the outer two shape its tangents.
    D3DXQuaternionRotationAxis(&q3, &z, 2.4f);
    D3DXQUATERNION a, b, c;
    D3DXQuaternionSquadSetup(&a, &b, &c, &q0, &q1, &q2, &q3);
    for (float t : {0.0f, 0.3f, 0.5f, 1.0f}) {
        // c from the setup takes the place of q2 as the end key, since the setup may choose the
        // opposite sign to stay on the shorter arc. With these keys t = 0.5 should give 0.6
        // radians.
        D3DXQuaternionSquad(&r, &q1, &a, &b, &c, t);
        EXPECT_TRUE(sameRotation(r, *D3DXQuaternionRotationAxis(&expected, &z, 1.2f * t))) << t;
    }
    // Barycentric of keys about one axis with weights f, g.
    D3DXQuaternionBaryCentric(&r, &q1, &q2, &q3, 0.25f, 0.25f);
    // q1 is the zero turn and adds nothing, so the result is 0.3 + 0.6 = 0.9 radians.
    EXPECT_TRUE(sameRotation(r, *D3DXQuaternionRotationAxis(&expected, &z, 0.25f * 1.2f + 0.25f * 2.4f)));
}

TEST(D3dxMath, TransformationAndDecompose) {
    D3DXVECTOR3 scalingCentre(1, -2, 0.5f), scaling(2, 3, 0.5f), rotationCentre(-1, 1, 2), move(5, -3, 1);
    D3DXVECTOR3 axis1(1, 1, 0), axis2(0, 1, 1);
    D3DXQUATERNION scalingRotation, rotation;
    D3DXQuaternionRotationAxis(&scalingRotation, &axis1, 0.6f);
    D3DXQuaternionRotationAxis(&rotation, &axis2, -1.3f);
    // Returns a copy of the local matrix, so the results can be chained in one product.
    auto translate = [](const D3DXVECTOR3& v) {
        D3DXMATRIX m;
        return *D3DXMatrixTranslation(&m, v.x, v.y, v.z);
    };
    D3DXMATRIX ms, msr, msrInverse, mr, m;
    D3DXMatrixScaling(&ms, scaling.x, scaling.y, scaling.z);
    D3DXMatrixRotationQuaternion(&msr, &scalingRotation);
    D3DXMatrixInverse(&msrInverse, nullptr, &msr);
    D3DXMatrixRotationQuaternion(&mr, &rotation);
    // With row vectors the leftmost factor acts first: go to the scaling centre, turn into the
    // scaling axes, scale, turn back and return, then rotate about the rotation centre, and move
    // last. The two centres and the two rotations all differ, so an exchanged pair of arguments
    // shows.
    D3DXMATRIX expected = translate(-scalingCentre) * msrInverse * ms * msr * translate(scalingCentre) *
                          translate(-rotationCentre) * mr * translate(rotationCentre) * translate(move);
    D3DXMatrixTransformation(&m, &scalingCentre, &scalingRotation, &scaling, &rotationCentre, &rotation, &move);
    EXPECT_TRUE(near(m, expected));
    // The affine form has one scale factor, applied about the origin, so it needs no scaling
    // centre or scaling rotation.
    D3DXMatrixAffineTransformation(&m, 2.5f, &rotationCentre, &rotation, &move);
    D3DXMatrixScaling(&ms, 2.5f, 2.5f, 2.5f);
    EXPECT_TRUE(near(m, ms * translate(-rotationCentre) * mr * translate(rotationCentre) * translate(move)));
    // Each null pointer leaves out its part, so six of them leave the identity.
    EXPECT_TRUE(near(*D3DXMatrixTransformation(&m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
                     *D3DXMatrixIdentity(&expected)));

    // 2D: rotation about a centre in the xy plane, then a move.
    D3DXVECTOR2 centre(1, 1), move2(3, 0), scale2(2, 2);
    // (1, 0) is scaled to (2, 0); its offset from the centre, (1, -1), turns into (1, 1), which
    // gives (2, 2), and the move ends at (5, 2).
    D3DXMatrixTransformation2D(&m, nullptr, 0, &scale2, &centre, D3DX_PI / 2, &move2);
    D3DXVECTOR3 corner(1, 0, 0), moved;
    D3DXVec3TransformCoord(&moved, &corner, &m);
    EXPECT_TRUE(near(moved, D3DXVECTOR3(2 + 3, 2, 0))) << "(2,0) turned a quarter about (1,1) is (2,2), then moved";

    // Decompose undoes scale * rotation * translation.
    D3DXMatrixScaling(&ms, 2, 0.5f, 3);
    // mr still holds the rotation from above. The three scales differ, so a mix-up between axes
    // cannot go unseen.
    D3DXMATRIX srt = ms * mr * translate(move);
    D3DXVECTOR3 outScale, outMove;
    D3DXQUATERNION outRotation;
    ASSERT_EQ(D3DXMatrixDecompose(&outScale, &outRotation, &outMove, &srt), D3D_OK);
    EXPECT_TRUE(near(outScale, D3DXVECTOR3(2, 0.5f, 3)));
    EXPECT_TRUE(near(outMove, move));
    EXPECT_TRUE(sameRotation(outRotation, rotation));
    // A zero scale on y flattens that axis, and its direction, and with it the rotation, can no
    // longer be recovered.
    D3DXMatrixScaling(&ms, 1, 0, 1);
    EXPECT_EQ(D3DXMatrixDecompose(&outScale, &outRotation, &outMove, &ms), D3DERR_INVALIDCALL);
}

TEST(D3dxMath, VectorFunctions) {
    D3DXVECTOR3 v(3, -4, 12), r;
    EXPECT_FLOAT_EQ(D3DXVec3Length(&v), 13);
    EXPECT_TRUE(near(*D3DXVec3Normalize(&r, &v), v / 13));
    D3DXVECTOR3 zero(0, 0, 0);
    EXPECT_EQ(*D3DXVec3Normalize(&r, &zero), zero) << "no NaN from the zero vector";
    D3DXVECTOR2 a2(1, 0), b2(0, 1);
    EXPECT_EQ(D3DXVec2CCW(&a2, &b2), 1.0f);

    // Splines: Hermite and Catmull-Rom against their cubic definitions.
    D3DXVECTOR3 p0(0, 0, 0), p1(1, 2, 0), p2(3, 3, 1), p3(4, 1, 2), t1(1, 0, 0), t2(0, -1, 1);
    // The ends matter as well as the middle: both curves must pass through p1 at s = 0 and p2 at s
    // = 1.
    for (float s : {0.0f, 0.35f, 1.0f}) {
        float s2 = s * s, s3 = s2 * s;
        D3DXVECTOR3 hermite =
            p1 * (2 * s3 - 3 * s2 + 1) + t1 * (s3 - 2 * s2 + s) + p2 * (-2 * s3 + 3 * s2) + t2 * (s3 - s2);
        EXPECT_TRUE(near(*D3DXVec3Hermite(&r, &p1, &t1, &p2, &t2, s), hermite)) << s;
        D3DXVECTOR3 catmull = (p1 * 2 + (p2 - p0) * s + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * s2 +
                               (p1 * 3 - p0 - p2 * 3 + p3) * s3) * 0.5f;
        EXPECT_TRUE(near(*D3DXVec3CatmullRom(&r, &p0, &p1, &p2, &p3, s), catmull)) << s;
    }
    // p0 is the origin, so its weight of 0.25 drops out of the expected sum.
    EXPECT_TRUE(near(*D3DXVec3BaryCentric(&r, &p0, &p1, &p2, 0.25f, 0.5f), p1 * 0.25f + p2 * 0.5f));
    D3DXVECTOR4 v0(1, 2, 3, 4), v1(-1, 0, 2, 1), v2(0, 3, -2, 5), cross;
    D3DXVec4Cross(&cross, &v0, &v1, &v2);
    for (const D3DXVECTOR4* v4 : {&v0, &v1, &v2}) {
        EXPECT_NEAR(D3DXVec4Dot(&cross, v4), 0.0f, 1e-4f) << "the 4D cross product is orthogonal to its inputs";
    }
    // A zero vector would also pass the orthogonality checks; this rules it out.
    EXPECT_GT(D3DXVec4Length(&cross), 1.0f);

    // Transforms: full, divided by w, and without translation; the array forms with strides.
    D3DXMATRIX m = kGeneral;
    D3DXVECTOR4 full;
    D3DXVec3Transform(&full, &p1, &m);
    // p1 is taken as the row (1, 2, 0, 1), so the third matrix row drops out: the result is (6.6,
    // 4.5, 0.9, 0.85). The Coord form then divides by 0.85, and the Normal form leaves out the
    // fourth row, which is why (4, -2, 0.5) is subtracted again below.
    EXPECT_TRUE(near(full, D3DXVECTOR4(1 * 2 + 2 * 0.3f + 4, 1 * 0.5f + 2 * 3 - 2, -1 + 2 * 0.7f + 0.5f,
                                       0.25f - 0.4f + 1)));
    EXPECT_TRUE(near(*D3DXVec3TransformCoord(&r, &p1, &m), D3DXVECTOR3(full.x, full.y, full.z) / full.w));
    EXPECT_TRUE(near(*D3DXVec3TransformNormal(&r, &p1, &m), D3DXVECTOR3(full.x - 4, full.y + 2, full.z - 0.5f)));
    // Each element is 16 bytes with a 12-byte vector in it. The padding is -1 going in and 7
    // coming out, so both overwriting it and copying it across would show.
    struct Padded {
        D3DXVECTOR3 v;
        float pad;
    } in[2] = {{p1, -1}, {p2, -1}}, out[2] = {{zero, 7}, {zero, 7}};
    D3DXVec3TransformCoordArray(&out[0].v, sizeof(Padded), &in[0].v, sizeof(Padded), &m, 2);
    EXPECT_TRUE(near(out[1].v, *D3DXVec3TransformCoord(&r, &p2, &m)));
    EXPECT_EQ(out[1].pad, 7.0f) << "strides skip what lies between";

    // Project to the viewport and back.
    D3DVIEWPORT9 viewport = {10, 20, 640, 480, 0.0f, 1.0f};
    D3DXMATRIX projection, view, world;
    D3DXVECTOR3 eye(0, 0, -5), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 3, 4.0f / 3, 1, 50);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixRotationY(&world, 0.4f);
    D3DXVECTOR3 origin(0, 0, 0), screen, back;
    D3DXVec3Project(&screen, &origin, &viewport, &projection, &view, &world);
    // The world rotation keeps the origin in place and the camera looks straight at it, so it
    // lands in the middle of the viewport, (330, 260). Depth is replaced by 0 because this check
    // is about the position alone.
    EXPECT_TRUE(near(D3DXVECTOR3(screen.x, screen.y, 0), D3DXVECTOR3(10 + 320, 20 + 240, 0)));
    D3DXVECTOR3 point(1, 0.5f, 2);
    D3DXVec3Project(&screen, &point, &viewport, &projection, &view, &world);
    EXPECT_LT(screen.y, 20 + 240) << "up on screen is a smaller row";
    ASSERT_NE(D3DXVec3Unproject(&back, &screen, &viewport, &projection, &view, &world), nullptr);
    // A scale of 100 widens the bound to 1.6e-3, because inverting the combined matrix and the
    // nonlinear depth magnify float rounding.
    EXPECT_TRUE(near(back, point, 3, 100));
}

TEST(D3dxMath, PlanesColoursAndOperators) {
    D3DXVECTOR3 a(0, 2, 0), b(1, 2, 0), c(0, 2, -1), hit;
    D3DXPLANE p;
    // b - a is (1, 0, 0) and c - a is (0, 0, -1), whose cross product is (0, 1, 0). Exchanging b
    // and c would turn the normal round.
    D3DXPlaneFromPoints(&p, &a, &b, &c);
    EXPECT_TRUE(near(p, D3DXPLANE(0, 1, 0, -2), 4)) << "normal (b - a) x (c - a), normalised";
    D3DXVECTOR3 from(3, 5, 1), to(3, -1, 1);
    ASSERT_EQ(D3DXPlaneIntersectLine(&hit, &p, &from, &to), &hit);
    EXPECT_TRUE(near(hit, D3DXVECTOR3(3, 2, 1)));
    D3DXVECTOR3 along(7, 5, 1);
    EXPECT_EQ(D3DXPlaneIntersectLine(&hit, &p, &from, &along), nullptr) << "parallel";
    D3DXPLANE loose(0, 0, 4, 8), unit;
    // All four numbers are divided by the length of the normal, 4, including the distance;
    // otherwise the plane would move.
    EXPECT_EQ(*D3DXPlaneNormalize(&unit, &loose), D3DXPLANE(0, 0, 1, 2));
    // Moving a plane: transform by the inverse transpose of the point transform.
    D3DXMATRIX move, inverse, inverseTranspose;
    D3DXMatrixTranslation(&move, 0, 3, 0);
    D3DXMatrixInverse(&inverse, nullptr, &move);
    D3DXMatrixTranspose(&inverseTranspose, &inverse);
    // Lifting the plane y = 2 by 3 gives y = 5, so the distance term goes from -2 to -5.
    D3DXPlaneTransform(&unit, &p, &inverseTranspose);
    EXPECT_TRUE(near(unit, D3DXPLANE(0, 1, 0, -5), 4));

    // The DWORD holds alpha, red, green and blue from the high byte down, so 0x80 is red and 0x20
    // is blue.
    D3DXCOLOR colour(0xff804020), lerp, out;
    EXPECT_FLOAT_EQ(colour.r, 128 / 255.0f);
    EXPECT_FLOAT_EQ(colour.b, 32 / 255.0f);
    EXPECT_EQ(DWORD(colour), 0xff804020u) << "DWORD round trip";
    // 2.0 is held to 255 and -1.0 to 0, and 0.5 * 255 = 127.5 rounds up to 0x80.
    EXPECT_EQ(DWORD(D3DXCOLOR(2.0f, -1.0f, 0.5f, 1.0f)), 0xffff0080u) << "clamped on the way out";
    D3DXCOLOR black(0, 0, 0, 0), white(1, 1, 1, 1);
    EXPECT_EQ(*D3DXColorLerp(&lerp, &black, &white, 0.25f), D3DXCOLOR(0.25f, 0.25f, 0.25f, 0.25f));
    D3DXCOLOR grey(0.5f, 0.5f, 0.5f, 0.3f);
    EXPECT_TRUE(near(*D3DXColorAdjustSaturation(&out, &grey, 5.0f), grey, 4)) << "grey has no saturation to change";
    D3DXCOLOR red(1, 0, 0, 1);
    // With saturation 0 each colour channel becomes the luminance, which for pure red is the red
    // weight.
    D3DXColorAdjustSaturation(&out, &red, 0.0f);
    EXPECT_FLOAT_EQ(out.g, 0.2125f);
    // Contrast scales the distance from middle grey: 0.5 + 0.5 * (1 - 0.5) = 0.75.
    EXPECT_FLOAT_EQ(D3DXColorAdjustContrast(&out, &red, 0.5f)->r, 0.75f);
    EXPECT_EQ(D3DXColorNegative(&out, &red)->a, 1.0f);

    // Head on, the reflected share is ((n - 1) / (n + 1))^2 = (0.5 / 2.5)^2 = 0.04.
    EXPECT_NEAR(D3DXFresnelTerm(1.0f, 1.5f), 0.04f, 1e-6f) << "normal incidence into glass";
    EXPECT_NEAR(D3DXFresnelTerm(0.0f, 1.5f), 1.0f, 1e-6f) << "grazing incidence";
    EXPECT_FLOAT_EQ(D3DXToRadian(180.0f), D3DX_PI);

    // Operators and conversions as effect code uses them.
    D3DXMATRIX m = kGeneral;
    const FLOAT* f = m;
    EXPECT_EQ(f[4], kGeneral._21) << "a matrix converts to its 16 floats, row by row";
    EXPECT_EQ(m(3, 0), 4.0f);
    EXPECT_EQ((m * 2.0f)._11, 4.0f);
    // Exact equality is fair here: doubling a float and subtracting it again loses nothing.
    EXPECT_EQ((2.0f * m - m), m);
    D3DXMATRIXA16 aligned = kGeneral * m;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&aligned) % 16, 0u);
    D3DXVECTOR3 v = -D3DXVECTOR3(1, 2, 3) * 2 + D3DXVECTOR3(2, 4, 6);
    EXPECT_EQ(v, D3DXVECTOR3(0, 0, 0));
    D3DXVECTOR4 v4(D3DXVECTOR3(1, 2, 3), 1);
    EXPECT_EQ(v4 / 2, D3DXVECTOR4(0.5f, 1, 1.5f, 0.5f));
    D3DCOLORVALUE& value = colour;
    EXPECT_EQ(value.g, colour.g);
}

// Halves as D3DX converts them: the bit patterns of a table of values both
// ways, rounding to nearest even, the top exponent an ordinary one and
// saturation past 131008 (no infinities or NaN), denormals, and the vector
// types over them.
TEST(D3dxMath, HalvesConvertToAndFromTheirBitPatterns) {
    struct Case {
        float value;
        WORD bits;
        float back;  // what the half reads back as
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {0.0f, 0x0000, 0.0f},
        {-0.0f, 0x8000, -0.0f},
        {1.0f, 0x3c00, 1.0f},
        {-2.5f, 0xc100, -2.5f},
        {65504.0f, 0x7bff, 65504.0f},             // the largest IEEE half
        {65520.0f, 0x7c00, 65536.0f},             // the top exponent is an ordinary one
        {70000.0f, 0x7c46, 70016.0f},
        {131008.0f, 0x7fff, 131008.0f},           // the largest
        {1e6f, 0x7fff, 131008.0f},                // saturates
        {inf, 0x7fff, 131008.0f},
        {-inf, 0xffff, -131008.0f},
        {1.0f + 1.0f / 2048, 0x3c00, 1.0f},       // a tie rounds to the even fraction
        {1.0f + 3.0f / 2048, 0x3c02, 1.0f + 2.0f / 1024},
        {6.103515625e-05f, 0x0400, 6.103515625e-05f},  // the smallest normal
        {5.960464477539063e-08f, 0x0001, 5.960464477539063e-08f},  // the smallest denormal
        {2.0e-8f, 0x0000, 0.0f},                  // under half of it: zero
    };
    for (const Case& c : cases) {
        D3DXFLOAT16 half;
        EXPECT_EQ(D3DXFloat32To16Array(&half, &c.value, 1), &half);
        // Bits and value are checked apart. For 70000, halves step by 64 above 65536: 4464 / 64 =
        // 69.75 rounds to 70 = 0x46, which reads back as 65536 + 70 * 64 = 70016.
        EXPECT_EQ(half.value, c.bits) << c.value;
        float back = 0;
        EXPECT_EQ(D3DXFloat16To32Array(&back, &half, 1), &back);
        EXPECT_EQ(back, c.back) << c.value;
        // -0 == 0 is true, so the comparison above cannot see a lost sign.
        EXPECT_EQ(std::signbit(back), std::signbit(c.back)) << c.value;
    }
    EXPECT_EQ(D3DXFLOAT16(std::numeric_limits<float>::quiet_NaN()).value, 0x7fff) << "NaN saturates too";
    EXPECT_EQ(D3DXFLOAT16(0.0f), D3DXFLOAT16(-0.0f));
    D3DXFLOAT16 pattern;
    pattern.value = 0x7e00;  // a NaN to IEEE, which == keeps apart, a number to the conversion
    EXPECT_NE(pattern, pattern);
    // Exponent field 31 read as an ordinary one gives 2^16, and the fraction 0x200 is one half:
    // 65536 * 1.5.
    EXPECT_EQ(float(pattern), 98304.0f);

    const float values[4] = {0.5f, -1.0f, 3.0f, 1024.0f};
    D3DXVECTOR4_16F packed(values);
    // 1024 is 2^10, so the exponent field is 10 + 15 = 25 and the fraction is 0: 25 << 10 =
    // 0x6400. The other values are exact halves too, which lets the round trips below compare with
    // ==.
    EXPECT_EQ(packed.w.value, 0x6400);
    EXPECT_EQ(D3DXVECTOR4(packed), D3DXVECTOR4(values));
    EXPECT_EQ(D3DXVECTOR3(D3DXVECTOR3_16F(D3DXVECTOR3(values))), D3DXVECTOR3(values));
    EXPECT_EQ(D3DXVECTOR2(D3DXVECTOR2_16F(values)), D3DXVECTOR2(values));
    static_assert(sizeof(D3DXVECTOR4_16F) == 8 && sizeof(D3DXVECTOR3_16F) == 6, "packed as vertex elements");
}

// The matrix stack against the same products made by hand: plain forms
// multiply on the right, Local forms on the left, Push copies the top, Pop
// gives back the one below and never removes the last.
TEST(D3dxMath, MatrixStackComposesAsItsProductsByHand) {
    EXPECT_EQ(D3DXCreateMatrixStack(0, nullptr), D3DERR_INVALIDCALL);
    ID3DXMatrixStack* stack = nullptr;
    ASSERT_EQ(D3DXCreateMatrixStack(0, &stack), D3D_OK);
    D3DXMATRIX identity, t, s, r, y, expected;
    D3DXMatrixIdentity(&identity);
    EXPECT_EQ(*stack->GetTop(), identity);
    EXPECT_EQ(stack->Pop(), D3D_OK);
    EXPECT_EQ(*stack->GetTop(), identity) << "the last matrix stays";

    D3DXMatrixTranslation(&t, 1, 2, 3);
    D3DXMatrixScaling(&s, 2, 3, 4);
    const D3DXVECTOR3 axis(0, 1, 1);
    D3DXMatrixRotationAxis(&r, &axis, 0.5f);
    D3DXMatrixRotationYawPitchRoll(&y, 0.1f, 0.2f, 0.3f);
    // Plain and Local calls alternate so that the side matters. The top grows from G to G * t, s *
    // G * t, s * G * t * r and at last y * s * G * t * r.
    stack->LoadMatrix(&kGeneral);
    stack->Translate(1, 2, 3);
    stack->ScaleLocal(2, 3, 4);
    stack->RotateAxis(&axis, 0.5f);
    stack->RotateYawPitchRollLocal(0.1f, 0.2f, 0.3f);
    expected = y * s * kGeneral * t * r;
    EXPECT_TRUE(near(*stack->GetTop(), expected));

    ASSERT_EQ(stack->Push(), D3D_OK);
    EXPECT_TRUE(near(*stack->GetTop(), expected)) << "Push copies the top";
    // The copy on top is now replaced using the other half of the calls, each in the form not used
    // above. The top goes t, s * t, s * t * s, t * s * t * s, then gains r on the left and y on
    // the right.
    stack->LoadIdentity();
    stack->MultMatrix(&t);
    stack->MultMatrixLocal(&s);
    stack->Scale(2, 3, 4);
    stack->TranslateLocal(1, 2, 3);
    stack->RotateAxisLocal(&axis, 0.5f);
    stack->RotateYawPitchRoll(0.1f, 0.2f, 0.3f);
    EXPECT_TRUE(near(*stack->GetTop(), r * t * s * t * s * y));
    ASSERT_EQ(stack->Pop(), D3D_OK);
    // The matrix below must have kept its value through all the work done on the pushed copy.
    EXPECT_TRUE(near(*stack->GetTop(), expected));
    EXPECT_EQ(stack->MultMatrix(nullptr), D3DERR_INVALIDCALL);
    // Release returns the remaining reference count; 0 means the single reference from creation
    // was the last.
    EXPECT_EQ(stack->Release(), 0u);
}
