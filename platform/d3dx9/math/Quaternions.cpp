// D3DX quaternion functions. D3DXQuaternionMultiply(a, b) is the rotation a
// followed by b, which is the Hamilton product b * a; hamilton() below is the
// plain product, so the formulas read as in the literature.
#include "d3dx9math.h"

namespace {

// Does quaternion algebra on (x, y, z, w) values with w as the scalar part. The small by-value
// helpers wrap the public functions so that formulas can nest. Interpolation builds up in layers:
// slerp blends two rotations, squad blends three slerps, and D3DXQuaternionSquadSetup prepares the
// control points squad takes, using ln and exp. Most formulas assume unit quaternions and do not
// normalise their input.
D3DXQUATERNION hamilton(const D3DXQUATERNION& p, const D3DXQUATERNION& q) {
    return {p.w * q.x + q.w * p.x + p.y * q.z - p.z * q.y, p.w * q.y + q.w * p.y + p.z * q.x - p.x * q.z,
            p.w * q.z + q.w * p.z + p.x * q.y - p.y * q.x, p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z};
}

D3DXQUATERNION ln(const D3DXQUATERNION& q) {
    D3DXQUATERNION r;
    return *D3DXQuaternionLn(&r, &q);
}

D3DXQUATERNION exp(const D3DXQUATERNION& q) {
    D3DXQUATERNION r;
    return *D3DXQuaternionExp(&r, &q);
}

D3DXQUATERNION inverse(const D3DXQUATERNION& q) {
    D3DXQUATERNION r;
    return *D3DXQuaternionInverse(&r, &q);
}

D3DXQUATERNION slerp(const D3DXQUATERNION& a, const D3DXQUATERNION& b, float t) {
    D3DXQUATERNION r;
    return *D3DXQuaternionSlerp(&r, &a, &b, t);
}

// The sign of q that lies nearer to reference (q and -q are the same rotation).
D3DXQUATERNION nearer(const D3DXQUATERNION& q, const D3DXQUATERNION& reference) {
    // The squared lengths differ by four times the dot product, so this negates q just when that
    // product is negative. A tie keeps q as it is.
    D3DXQUATERNION sum = reference + q, difference = reference - q;
    return D3DXQuaternionLengthSq(&sum) < D3DXQuaternionLengthSq(&difference) ? -q : q;
}

// Shoemake's inner control point at q between its neighbours.
D3DXQUATERNION innerPoint(const D3DXQUATERNION& previous, const D3DXQUATERNION& q, const D3DXQUATERNION& next) {
    // The products with the inverse express both neighbours relative to q, where their logarithms
    // can be added as vectors. If the neighbours are equal turns in opposite directions, the sum
    // is zero and the inner point is q itself.
    D3DXQUATERNION qInverse = inverse(q);
    D3DXQUATERNION tangent = (ln(hamilton(qInverse, next)) + ln(hamilton(qInverse, previous))) * -0.25f;
    return hamilton(q, exp(tangent));
}

}  // namespace

// The operands are swapped because the Hamilton product applies its right factor first.
D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* out, const D3DXQUATERNION* a, const D3DXQUATERNION* b) {
    *out = hamilton(*b, *a);
    return out;
}

D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
    float length = D3DXQuaternionLength(q);
    *out = length > 0.0f ? *q * (1.0f / length) : D3DXQUATERNION(0, 0, 0, 0);
    return out;
}

// The conjugate over the squared length also inverts quaternions that are not of unit length. Zero
// has no inverse and yields zero.
D3DXQUATERNION* D3DXQuaternionInverse(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
    float lengthSq = D3DXQuaternionLengthSq(q);
    D3DXQUATERNION conjugate;
    D3DXQuaternionConjugate(&conjugate, q);
    *out = lengthSq > 0.0f ? conjugate * (1.0f / lengthSq) : D3DXQUATERNION(0, 0, 0, 0);
    return out;
}

// ln(q) of a unit quaternion (cos a, sin a * v) is (0, a * v).
D3DXQUATERNION* D3DXQuaternionLn(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
    // Rounding can push w slightly past 1, where acos would return NaN.
    float w = q->w > 1.0f ? 1.0f : q->w < -1.0f ? -1.0f : q->w;
    float angle = std::acos(w), s = std::sin(angle);
    // Near the identity both angle and s approach 0 and their ratio approaches 1, which avoids 0 /
    // 0.
    float scale = std::fabs(s) > 1e-6f ? angle / s : 1.0f;
    *out = D3DXQUATERNION(q->x * scale, q->y * scale, q->z * scale, 0);
    return out;
}

// exp of the pure quaternion (0, a * v) is (cos a, sin a * v); w is ignored.
D3DXQUATERNION* D3DXQuaternionExp(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
    float angle = std::sqrt(q->x * q->x + q->y * q->y + q->z * q->z);
    // sin(angle) / angle tends to 1 as the angle shrinks, so a zero vector gives the identity (0,
    // 0, 0, 1).
    float scale = angle > 1e-6f ? std::sin(angle) / angle : 1.0f;
    *out = D3DXQUATERNION(q->x * scale, q->y * scale, q->z * scale, std::cos(angle));
    return out;
}

D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* out, const D3DXVECTOR3* axis, FLOAT angle) {
    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, axis);
    // Quaternions carry half the angle: 90 degrees about z gives (0, 0, 0.7071, 0.7071).
    float s = std::sin(angle / 2);
    *out = D3DXQUATERNION(n.x * s, n.y * s, n.z * s, std::cos(angle / 2));
    return out;
}

// Expects a pure rotation without scale. Each branch takes the root for a component known to be
// large and divides by it, so a half turn, where w is 0, does not divide by zero.
D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* m) {
    float trace = m->_11 + m->_22 + m->_33;
    if (trace > 0.0f) {
        // For a rotation, trace + 1 is 4 w squared, so s is 4 w. A quarter turn about z has trace
        // 1, s = 2.828 and z = 2 / 2.828 = 0.7071.
        float s = std::sqrt(trace + 1.0f) * 2;
        *out = D3DXQUATERNION((m->_23 - m->_32) / s, (m->_31 - m->_13) / s, (m->_12 - m->_21) / s, s / 4);
    } else if (m->_11 >= m->_22 && m->_11 >= m->_33) {
        // A half turn about x has the diagonal 1, -1, -1, so s = 4 and x = 1. The next two
        // branches do the same for y and z.
        float s = std::sqrt(1.0f + m->_11 - m->_22 - m->_33) * 2;
        *out = D3DXQUATERNION(s / 4, (m->_12 + m->_21) / s, (m->_13 + m->_31) / s, (m->_23 - m->_32) / s);
    } else if (m->_22 >= m->_33) {
        float s = std::sqrt(1.0f + m->_22 - m->_11 - m->_33) * 2;
        *out = D3DXQUATERNION((m->_12 + m->_21) / s, s / 4, (m->_23 + m->_32) / s, (m->_31 - m->_13) / s);
    } else {
        float s = std::sqrt(1.0f + m->_33 - m->_11 - m->_22) * 2;
        *out = D3DXQUATERNION((m->_13 + m->_31) / s, (m->_23 + m->_32) / s, s / 4, (m->_12 - m->_21) / s);
    }
    return out;
}

D3DXQUATERNION* D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* out, FLOAT yaw, FLOAT pitch, FLOAT roll) {
    // As the matrix: roll about z, then pitch about x, then yaw about y.
    D3DXQUATERNION z(0, 0, std::sin(roll / 2), std::cos(roll / 2));
    D3DXQUATERNION x(std::sin(pitch / 2), 0, 0, std::cos(pitch / 2));
    D3DXQUATERNION y(0, std::sin(yaw / 2), 0, std::cos(yaw / 2));
    *out = hamilton(y, hamilton(x, z));
    return out;
}

// Either output may be null. The axis is the vector part as it stands, with length sin(angle / 2)
// for a unit quaternion, so it is not normalised.
void D3DXQuaternionToAxisAngle(const D3DXQUATERNION* q, D3DXVECTOR3* axis, FLOAT* angle) {
    if (axis) {
        *axis = D3DXVECTOR3(q->x, q->y, q->z);
    }
    if (angle) {
        float w = q->w > 1.0f ? 1.0f : q->w < -1.0f ? -1.0f : q->w;
        *angle = 2.0f * std::acos(w);
    }
}

D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* a, const D3DXQUATERNION* b,
                                    FLOAT t) {
    float cosine = D3DXQuaternionDot(a, b);
    float sign = 1.0f;
    // A negative dot product means the long way round; flipping b's sign takes the shorter arc to
    // the same rotation.
    if (cosine < 0.0f) {
        cosine = -cosine;
        sign = -1.0f;
    }
    // The linear weights stay in use when the cosine is near 1, where s would be almost zero.
    // Otherwise, at t = 0.5 and 45 degrees between the quaternions, both weights are 0.3827 /
    // 0.7071 = 0.5412.
    float wa = 1.0f - t, wb = t;
    if (cosine < 1.0f - 1e-6f) {  // nearly equal rotations interpolate linearly
        float angle = std::acos(cosine), s = std::sin(angle);
        wa = std::sin(wa * angle) / s;
        wb = std::sin(wb * angle) / s;
    }
    *out = *a * wa + *b * (wb * sign);
    return out;
}

// The blend factor 2 t (1 - t) is 0 at both ends, so the curve passes through q1 and c, and peaks
// at 0.5 midway, where a and b pull most.
D3DXQUATERNION* D3DXQuaternionSquad(D3DXQUATERNION* out, const D3DXQUATERNION* q1, const D3DXQUATERNION* a,
                                    const D3DXQUATERNION* b, const D3DXQUATERNION* c, FLOAT t) {
    *out = slerp(slerp(*q1, *c, t), slerp(*a, *b, t), 2.0f * t * (1.0f - t));
    return out;
}

// Prepares the segment from q1 to q2; q0 and q3 only shape the tangents. The outputs go to
// D3DXQuaternionSquad as a, b and c.
void D3DXQuaternionSquadSetup(D3DXQUATERNION* outA, D3DXQUATERNION* outB, D3DXQUATERNION* outC,
                              const D3DXQUATERNION* q0, const D3DXQUATERNION* q1, const D3DXQUATERNION* q2,
                              const D3DXQUATERNION* q3) {
    D3DXQUATERNION p0 = nearer(*q0, *q1), p2 = nearer(*q2, *q1);
    // Compared with p2 rather than q2, because p2 may have been negated and the signs must agree
    // along the whole chain.
    D3DXQUATERNION p3 = nearer(*q3, p2);
    *outA = innerPoint(p0, *q1, p2);
    *outB = innerPoint(*q1, p2, p3);
    *outC = p2;
}

D3DXQUATERNION* D3DXQuaternionBaryCentric(D3DXQUATERNION* out, const D3DXQUATERNION* q1, const D3DXQUATERNION* q2,
                                          const D3DXQUATERNION* q3, FLOAT f, FLOAT g) {
    // Moves from q1 towards q2 and q3 by f + g, then between those points by g's share. With f = g
    // = 0.25 that is halfway out on both arcs and halfway between them. A sum near zero returns
    // q1, as g / sum could not be formed.
    float sum = f + g;
    if (std::fabs(sum) < 1e-6f) {
        *out = *q1;
        return out;
    }
    *out = slerp(slerp(*q1, *q2, sum), slerp(*q1, *q3, sum), g / sum);
    return out;
}
