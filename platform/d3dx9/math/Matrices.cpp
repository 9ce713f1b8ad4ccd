// D3DX matrix functions: products, inverse, the basic transforms, the
// composed transformations and their decomposition, the view and projection
// matrices in both handednesses, shadow and reflection.
#include "d3dx9math.h"

namespace {

// By-value forms of the out-pointer functions, so that a chain of transforms can be written as one
// product. The returned pointer addresses the local, which is copied out before it goes.
D3DXMATRIX identity() {
    D3DXMATRIX m;
    return *D3DXMatrixIdentity(&m);
}

D3DXMATRIX translation(const D3DXVECTOR3& v) {
    D3DXMATRIX m;
    return *D3DXMatrixTranslation(&m, v.x, v.y, v.z);
}

D3DXMATRIX rotationMatrix(const D3DXQUATERNION& q) {
    D3DXMATRIX m;
    return *D3DXMatrixRotationQuaternion(&m, &q);
}

// The 3x3 minor determinants of the lower two rows, shared by the
// determinant and the inverse (cofactor expansion).
struct Cofactors {
    // Signed cofactors, c[r][col] belonging to element (r, col) of the source and not yet
    // transposed.
    float c[4][4];
    explicit Cofactors(const D3DXMATRIX& m) {
        for (int r = 0; r < 4; ++r) {
            for (int col = 0; col < 4; ++col) {
                c[r][col] = cofactor(m, r, col);
            }
        }
    }
    // Static, so that the determinant can ask for the four it needs without computing all sixteen.
    static float cofactor(const D3DXMATRIX& m, int row, int column) {
        float minor[3][3];
        for (int r = 0, mr = 0; r < 4; ++r) {
            if (r == row) {
                continue;
            }
            // mc restarts with each kept row and mr moves on only after a kept one, which closes
            // the gap left by the dropped row and column. For row 0, column 1 the minor's first
            // row is m[1][0], m[1][2], m[1][3].
            for (int col = 0, mc = 0; col < 4; ++col) {
                if (col != column) {
                    minor[mr][mc++] = m.m[r][col];
                }
            }
            ++mr;
        }
        float det = minor[0][0] * (minor[1][1] * minor[2][2] - minor[1][2] * minor[2][1]) -
                    minor[0][1] * (minor[1][0] * minor[2][2] - minor[1][2] * minor[2][0]) +
                    minor[0][2] * (minor[1][0] * minor[2][1] - minor[1][1] * minor[2][0]);
        // The checkerboard of signs: (0, 1) sums to an odd number and is negated, (1, 1) to an
        // even one and is not.
        return ((row + column) & 1) ? -det : det;
    }
};

// forward is the direction that becomes +z in view space, so the caller picks the handedness by
// its sign. Vectors are rows here, which puts the axes in the columns and the move of the eye to
// the origin in the last row. With the eye at (0, 0, -5), forward (0, 0, 5) and up (0, 1, 0), the
// world's origin lands at z = 5.
D3DXMATRIX lookAt(const D3DXVECTOR3& eye, const D3DXVECTOR3& forward, const D3DXVECTOR3& up) {
    D3DXVECTOR3 zAxis, xAxis, yAxis;
    D3DXVec3Normalize(&zAxis, &forward);
    D3DXVec3Cross(&xAxis, &up, &zAxis);
    // up need not be perpendicular to the view, so the cross product can be shorter than one. It
    // must not be parallel to it, since the product is then zero and gives no x axis. yAxis needs
    // no such step, being the product of two perpendicular unit vectors.
    D3DXVec3Normalize(&xAxis, &xAxis);
    D3DXVec3Cross(&yAxis, &zAxis, &xAxis);
    return D3DXMATRIX(xAxis.x, yAxis.x, zAxis.x, 0, xAxis.y, yAxis.y, zAxis.y, 0, xAxis.z, yAxis.z, zAxis.z, 0,
                      -D3DXVec3Dot(&xAxis, &eye), -D3DXVec3Dot(&yAxis, &eye), -D3DXVec3Dot(&zAxis, &eye), 1);
}

// Perspective from the view volume's extents at the near plane; rh flips z.
D3DXMATRIX perspective(float left, float right, float bottom, float top, float zn, float zf, bool rh) {
    // s becomes the factor from z to w, so w is positive in front of the viewer in either
    // handedness.
    float s = rh ? -1.0f : 1.0f;
    // Together with the last row this maps the near plane to 0 and the far one to 1 after the
    // division by w. With zn = 1 and zf = 2, left-handed, depth is 2 and the offset -2: z = 1
    // gives 0 / 1, z = 2 gives 2 / 2.
    float depth = zf / (rh ? zn - zf : zf - zn);
    // The third row's first two terms shift an off-centre volume and vanish for a symmetric one.
    // With left 0 and right 2 the x term is -1 left-handed, so at the near plane x = 0 lands on -1
    // and x = 2 on 1.
    return D3DXMATRIX(2 * zn / (right - left), 0, 0, 0, 0, 2 * zn / (top - bottom), 0, 0,
                      s * (left + right) / (left - right), s * (top + bottom) / (bottom - top), depth, s, 0, 0,
                      zn * zf / (zn - zf), 0);
}

// No division by w here: w stays 1 and depth is linear. With zn = 1 and zf = 3, left-handed, z is
// halved and lowered by 0.5, so 1 gives 0 and 3 gives 1. Right-handed, the same depths come from z
// = -1 and z = -3.
D3DXMATRIX ortho(float left, float right, float bottom, float top, float zn, float zf, bool rh) {
    return D3DXMATRIX(2 / (right - left), 0, 0, 0, 0, 2 / (top - bottom), 0, 0, 0, 0,
                      1 / (rh ? zn - zf : zf - zn), 0, (left + right) / (left - right),
                      (top + bottom) / (bottom - top), zn / (zn - zf), 1);
}

}  // namespace

// Expansion along the top row, the same sum as in D3DXMatrixInverse.
FLOAT D3DXMatrixDeterminant(const D3DXMATRIX* m) {
    float det = 0;
    for (int col = 0; col < 4; ++col) {
        det += m->m[0][col] * Cofactors::cofactor(*m, 0, col);
    }
    return det;
}

// With row vectors the product applies a first, then b.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
    *out = *a * *b;
    return out;
}

D3DXMATRIX* D3DXMatrixMultiplyTranspose(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
    D3DXMATRIX product = *a * *b;
    return D3DXMatrixTranspose(out, &product);
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m) {
    // Collected in a local so that out may be the same matrix as m; written directly, the upper
    // half would overwrite elements still to be read.
    D3DXMATRIX t;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            t.m[i][j] = m->m[j][i];
        }
    }
    *out = t;
    return out;
}

// All cofactors are taken before out is written, so out may be m itself. For a scaling by 2, 4, 5
// the determinant is 40 and the first cofactor 20, which gives 0.5 as the first element.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, FLOAT* determinant, const D3DXMATRIX* m) {
    Cofactors cofactors(*m);
    float det = 0;
    for (int col = 0; col < 4; ++col) {
        det += m->m[0][col] * cofactors.c[0][col];
    }
    // Stored before the test below, so the caller gets the value even when there is no inverse.
    if (determinant) {
        *determinant = det;
    }
    // Only an exact zero, an overflow or a NaN is refused, and out is then left untouched. A
    // nearly singular matrix is still inverted, with very large elements.
    if (det == 0.0f || !std::isfinite(det)) {
        return nullptr;
    }
    float scale = 1.0f / det;
    for (int r = 0; r < 4; ++r) {
        for (int col = 0; col < 4; ++col) {
            out->m[r][col] = cofactors.c[col][r] * scale;  // the adjugate is the transposed cofactors
        }
    }
    return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, FLOAT sx, FLOAT sy, FLOAT sz) {
    *out = D3DXMATRIX(sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1);
    return out;
}

// The offset sits in the fourth row, where a row vector's w of 1 picks it up.
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, FLOAT x, FLOAT y, FLOAT z) {
    *out = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1);
    return out;
}

// In all three axis rotations the angle is in radians and a positive one turns each axis toward
// the next in cyclic order: here y toward z, about Y z toward x, about Z x toward y.
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, FLOAT angle) {
    float c = std::cos(angle), s = std::sin(angle);
    *out = D3DXMATRIX(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
    return out;
}

D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, FLOAT angle) {
    float c = std::cos(angle), s = std::sin(angle);
    *out = D3DXMATRIX(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
    return out;
}

D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, FLOAT angle) {
    float c = std::cos(angle), s = std::sin(angle);
    *out = D3DXMATRIX(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    return out;
}

// The axis may have any length but zero, as it is normalised first. For the axis (0, 0, 1) the
// terms reduce to those of D3DXMatrixRotationZ.
D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, FLOAT angle) {
    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, axis);
    float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    *out = D3DXMATRIX(t * n.x * n.x + c, t * n.x * n.y + s * n.z, t * n.x * n.z - s * n.y, 0,  //
                      t * n.x * n.y - s * n.z, t * n.y * n.y + c, t * n.y * n.z + s * n.x, 0,  //
                      t * n.x * n.z + s * n.y, t * n.y * n.z - s * n.x, t * n.z * n.z + c, 0,  //
                      0, 0, 0, 1);
    return out;
}

// The quaternion must be of unit length; it is not normalised here. With z = sin(a/2) and w =
// cos(a/2) the first row becomes cos a, sin a, 0, a turn about Z, while z = 2 alone would put -7
// in the first element.
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q) {
    float x = q->x, y = q->y, z = q->z, w = q->w;
    *out = D3DXMATRIX(1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0,  //
                      2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0,  //
                      2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0,  //
                      0, 0, 0, 1);
    return out;
}

// Roll is applied first, then pitch, then yaw, the reverse of the parameter order.
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, FLOAT yaw, FLOAT pitch, FLOAT roll) {
    D3DXMATRIX z, x, y;
    D3DXMatrixRotationZ(&z, roll);
    D3DXMatrixRotationX(&x, pitch);
    D3DXMatrixRotationY(&y, yaw);
    *out = z * x * y;
    return out;
}

// Scaling, then rotation, then translation, each left out when its pointer is null. Without
// scaling, its centre and rotation are ignored too, and likewise the rotation's centre without a
// rotation.
D3DXMATRIX* D3DXMatrixTransformation(D3DXMATRIX* out, const D3DXVECTOR3* scalingCenter,
                                     const D3DXQUATERNION* scalingRotation, const D3DXVECTOR3* scaling,
                                     const D3DXVECTOR3* rotationCenter, const D3DXQUATERNION* rotation,
                                     const D3DXVECTOR3* translationVector) {
    D3DXMATRIX m = identity();
    if (scaling) {
        D3DXMATRIX scale, turn = identity(), unturn = identity();
        D3DXMatrixScaling(&scale, scaling->x, scaling->y, scaling->z);
        if (scalingRotation) {
            turn = rotationMatrix(*scalingRotation);
            D3DXMatrixTranspose(&unturn, &turn);  // a rotation's inverse
        }
        D3DXVECTOR3 centre = scalingCenter ? *scalingCenter : D3DXVECTOR3(0, 0, 0);
        // Read from left to right: the centre goes to the origin, the scaling axes are turned onto
        // the coordinate axes, the scale acts, and both moves are undone. Scaling by 2 about (1,
        // 0, 0) takes x = 3 to 2, then 4, then 5.
        m = translation(-centre) * unturn * scale * turn * translation(centre);
    }
    if (rotation) {
        D3DXVECTOR3 centre = rotationCenter ? *rotationCenter : D3DXVECTOR3(0, 0, 0);
        // Multiplied on the right of m, so it turns the result already scaled, about a centre
        // given in unscaled coordinates.
        m = m * translation(-centre) * rotationMatrix(*rotation) * translation(centre);
    }
    if (translationVector) {
        m = m * translation(*translationVector);
    }
    *out = m;
    return out;
}

// The plane's case carried out in 3D: rotations are about z, and null pointers are passed on as
// null so that the 3D function skips the same parts.
D3DXMATRIX* D3DXMatrixTransformation2D(D3DXMATRIX* out, const D3DXVECTOR2* scalingCenter, FLOAT scalingRotation,
                                       const D3DXVECTOR2* scaling, const D3DXVECTOR2* rotationCenter,
                                       FLOAT rotationAngle, const D3DXVECTOR2* translationVector) {
    D3DXVECTOR3 sc, s, rc, t;
    D3DXQUATERNION sr, r;
    D3DXVECTOR3 zAxis(0, 0, 1);
    if (scalingCenter) {
        sc = D3DXVECTOR3(scalingCenter->x, scalingCenter->y, 0);
    }
    if (scaling) {
        // A z factor of 1, since 0 would flatten z and make the matrix singular.
        s = D3DXVECTOR3(scaling->x, scaling->y, 1);
    }
    if (rotationCenter) {
        rc = D3DXVECTOR3(rotationCenter->x, rotationCenter->y, 0);
    }
    if (translationVector) {
        t = D3DXVECTOR3(translationVector->x, translationVector->y, 0);
    }
    // Both quaternions are passed even for an angle of 0, where they are the identity rotation and
    // change nothing.
    D3DXQuaternionRotationAxis(&sr, &zAxis, scalingRotation);
    D3DXQuaternionRotationAxis(&r, &zAxis, rotationAngle);
    return D3DXMatrixTransformation(out, scalingCenter ? &sc : nullptr, &sr, scaling ? &s : nullptr,
                                    rotationCenter ? &rc : nullptr, &r, translationVector ? &t : nullptr);
}

// An equal scale on all axes looks the same in every orientation, so no scaling rotation is
// passed; the scaling is about the origin.
D3DXMATRIX* D3DXMatrixAffineTransformation(D3DXMATRIX* out, FLOAT scaling, const D3DXVECTOR3* rotationCenter,
                                           const D3DXQUATERNION* rotationQuaternion,
                                           const D3DXVECTOR3* translationVector) {
    D3DXVECTOR3 scale(scaling, scaling, scaling);
    return D3DXMatrixTransformation(out, nullptr, nullptr, &scale, rotationCenter, rotationQuaternion,
                                    translationVector);
}

D3DXMATRIX* D3DXMatrixAffineTransformation2D(D3DXMATRIX* out, FLOAT scaling, const D3DXVECTOR2* rotationCenter,
                                             FLOAT rotationAngle, const D3DXVECTOR2* translationVector) {
    D3DXVECTOR2 scale(scaling, scaling);
    return D3DXMatrixTransformation2D(out, nullptr, 0, &scale, rotationCenter, rotationAngle, translationVector);
}

// The rows of the upper 3x3 are the images of the axes, so their lengths are the scales. Lengths
// are never negative, so a mirroring does not show in outScale. Each output may be null.
HRESULT D3DXMatrixDecompose(D3DXVECTOR3* outScale, D3DXQUATERNION* outRotation, D3DXVECTOR3* outTranslation,
                            const D3DXMATRIX* m) {
    D3DXVECTOR3 rows[3] = {{m->_11, m->_12, m->_13}, {m->_21, m->_22, m->_23}, {m->_31, m->_32, m->_33}};
    D3DXVECTOR3 scale(D3DXVec3Length(&rows[0]), D3DXVec3Length(&rows[1]), D3DXVec3Length(&rows[2]));
    if (outTranslation) {
        *outTranslation = D3DXVECTOR3(m->_41, m->_42, m->_43);
    }
    if (outScale) {
        *outScale = scale;
    }
    // A row of zero length has no direction to recover. Translation and scale have been written by
    // now, the rotation has not.
    if (scale.x == 0.0f || scale.y == 0.0f || scale.z == 0.0f) {
        return D3DERR_INVALIDCALL;
    }
    // Each row is divided by its own length: (0, 3, 0) gives a scale of 3 and the unit row (0, 1,
    // 0). The result is a rotation only if the rows were perpendicular, that is, without shear.
    D3DXMATRIX pure(rows[0].x / scale.x, rows[0].y / scale.x, rows[0].z / scale.x, 0,  //
                    rows[1].x / scale.y, rows[1].y / scale.y, rows[1].z / scale.y, 0,  //
                    rows[2].x / scale.z, rows[2].y / scale.z, rows[2].z / scale.z, 0,  //
                    0, 0, 0, 1);
    if (outRotation) {
        D3DXQuaternionRotationMatrix(outRotation, &pure);
    }
    return D3D_OK;
}

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up) {
    *out = lookAt(*eye, *at - *eye, *up);
    return out;
}

// The direction is reversed against the left-handed form, so the target lies on the negative z
// axis.
D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up) {
    *out = lookAt(*eye, *eye - *at, *up);
    return out;
}

// w and h are the size of the view volume at the near plane, so moving zn alone also changes the
// field of view.
D3DXMATRIX* D3DXMatrixPerspectiveLH(D3DXMATRIX* out, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf) {
    *out = perspective(-w / 2, w / 2, -h / 2, h / 2, zn, zf, false);
    return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveRH(D3DXMATRIX* out, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf) {
    *out = perspective(-w / 2, w / 2, -h / 2, h / 2, zn, zf, true);
    return out;
}

// fovY is the full vertical angle in radians and aspect is width over height. At 90 degrees yScale
// is 1, and an aspect of 16/9 makes xScale 0.5625.
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, FLOAT fovY, FLOAT aspect, FLOAT zn, FLOAT zf) {
    float yScale = 1.0f / std::tan(fovY / 2.0f), xScale = yScale / aspect;
    *out = D3DXMATRIX(xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0, -zn * zf / (zf - zn), 0);
    return out;
}

// Differs from the left-handed form in the sign of the third row's terms: w is -z, positive for
// points in front.
D3DXMATRIX* D3DXMatrixPerspectiveFovRH(D3DXMATRIX* out, FLOAT fovY, FLOAT aspect, FLOAT zn, FLOAT zf) {
    float yScale = 1.0f / std::tan(fovY / 2.0f), xScale = yScale / aspect;
    *out = D3DXMATRIX(xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, zf / (zn - zf), -1, 0, 0, zn * zf / (zn - zf), 0);
    return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveOffCenterLH(D3DXMATRIX* out, FLOAT l, FLOAT r, FLOAT b, FLOAT t, FLOAT zn,
                                             FLOAT zf) {
    *out = perspective(l, r, b, t, zn, zf, false);
    return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveOffCenterRH(D3DXMATRIX* out, FLOAT l, FLOAT r, FLOAT b, FLOAT t, FLOAT zn,
                                             FLOAT zf) {
    *out = perspective(l, r, b, t, zn, zf, true);
    return out;
}

D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf) {
    *out = ortho(-w / 2, w / 2, -h / 2, h / 2, zn, zf, false);
    return out;
}

D3DXMATRIX* D3DXMatrixOrthoRH(D3DXMATRIX* out, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf) {
    *out = ortho(-w / 2, w / 2, -h / 2, h / 2, zn, zf, true);
    return out;
}

// The edges need not be in ascending order. With l = 0, r = 640, b = 480, t = 0 the point (0, 0)
// lands on (-1, 1), the top left corner, and y grows downward as in pixels.
D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, FLOAT l, FLOAT r, FLOAT b, FLOAT t, FLOAT zn, FLOAT zf) {
    *out = ortho(l, r, b, t, zn, zf, false);
    return out;
}

D3DXMATRIX* D3DXMatrixOrthoOffCenterRH(D3DXMATRIX* out, FLOAT l, FLOAT r, FLOAT b, FLOAT t, FLOAT zn, FLOAT zf) {
    *out = ortho(l, r, b, t, zn, zf, true);
    return out;
}

// A light with w = 0 is a direction, one with w = 1 a position. For the plane y = 0 and a light at
// (0, 10, 0, 1), d is 10 and the point (1, 5, 0) becomes (10, 0, 0, 5), which is x = 2 on the
// plane.
D3DXMATRIX* D3DXMatrixShadow(D3DXMATRIX* out, const D3DXVECTOR4* light, const D3DXPLANE* plane) {
    D3DXPLANE p;
    D3DXPlaneNormalize(&p, plane);
    // With d = P . L every point v maps to d v - (v . P) L, which lies on the
    // plane; its w is d - (v . P) w_L, positive for a point between the light
    // and the plane, so the shadow survives clipping.
    float d = D3DXPlaneDot(&p, light);
    const float pl[4] = {p.a, p.b, p.c, p.d}, l[4] = {light->x, light->y, light->z, light->w};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            out->m[r][c] = -pl[r] * l[c] + (r == c ? d : 0.0f);
        }
    }
    return out;
}

// Takes v to v - 2 (v . P) n. The plane is normalised because the factor 2 holds only for a unit
// normal. For y = 2, the plane (0, 1, 0, -2), y is negated and 4 added, so 5 goes to -1.
D3DXMATRIX* D3DXMatrixReflect(D3DXMATRIX* out, const D3DXPLANE* plane) {
    D3DXPLANE p;
    D3DXPlaneNormalize(&p, plane);
    const float n[4] = {p.a, p.b, p.c, p.d};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            out->m[r][c] = -2.0f * n[r] * n[c] + (r == c ? 1.0f : 0.0f);
        }
        // A last column of 0, 0, 0, 1 leaves w as it was.
        out->m[r][3] = r == 3 ? 1.0f : 0.0f;
    }
    return out;
}
