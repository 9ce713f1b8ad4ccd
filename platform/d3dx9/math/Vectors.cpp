// D3DX vector functions: normalisation, splines, barycentric points and the
// transforms through a matrix and through the viewport.
#include <cstring>
#include <initializer_list>

#include "d3dx9math.h"

namespace {

// (x, y, z, w) * m for the row vector.
D3DXVECTOR4 rowTimes(float x, float y, float z, float w, const D3DXMATRIX* m) {
    // The fourth row of m is scaled by w, so w = 1 adds the translation and w = 0 leaves it out.
    return {x * m->_11 + y * m->_21 + z * m->_31 + w * m->_41, x * m->_12 + y * m->_22 + z * m->_32 + w * m->_42,
            x * m->_13 + y * m->_23 + z * m->_33 + w * m->_43, x * m->_14 + y * m->_24 + z * m->_34 + w * m->_44};
}

// The weights of the cubic Hermite basis at s for v1, t1, v2, t2.
struct HermiteWeights {
    float v1, t1, v2, t2;
    explicit HermiteWeights(float s) {
        // At s = 0 only v1 has weight and at s = 1 only v2, so the curve meets both points. At s =
        // 0.5 the weights are 0.5, 0.125, 0.5 and -0.125.
        float s2 = s * s, s3 = s2 * s;
        v1 = 2 * s3 - 3 * s2 + 1;
        t1 = s3 - 2 * s2 + s;
        v2 = -2 * s3 + 3 * s2;
        t2 = s3 - s2;
    }
};

// The Catmull-Rom weights at s for v0..v3 (a Hermite spline through v1 and v2
// with tangents (v2 - v0) / 2 and (v3 - v1) / 2).
struct CatmullRomWeights {
    float w0, w1, w2, w3;
    explicit CatmullRomWeights(float s) {
        // The weights sum to 1: at s = 0.5 they are -0.0625, 0.5625, 0.5625 and -0.0625. At s = 0
        // only w1 remains and at s = 1 only w2, so segments sharing points join up.
        float s2 = s * s, s3 = s2 * s;
        w0 = 0.5f * (-s3 + 2 * s2 - s);
        w1 = 0.5f * (3 * s3 - 5 * s2 + 2);
        w2 = 0.5f * (-3 * s3 + 4 * s2 + s);
        w3 = 0.5f * (s3 - s2);
    }
};

// The caller supplies the squared length because its function depends on the vector's dimension. A
// zero vector comes back as zero instead of dividing by zero.
template <typename V> V* normalise(V* out, const V* v, float lengthSq) {
    *out = lengthSq > 0.0f ? *v * (1.0f / std::sqrt(lengthSq)) : *v * 0.0f;
    return out;
}

template <typename V> V* hermite(V* out, const V* v1, const V* t1, const V* v2, const V* t2, float s) {
    HermiteWeights h(s);
    *out = *v1 * h.v1 + *t1 * h.t1 + *v2 * h.v2 + *t2 * h.t2;
    return out;
}

template <typename V> V* catmullRom(V* out, const V* v0, const V* v1, const V* v2, const V* v3, float s) {
    CatmullRomWeights c(s);
    *out = *v0 * c.w0 + *v1 * c.w1 + *v2 * c.w2 + *v3 * c.w3;
    return out;
}

// The weights of v1, v2 and v3 are 1 - f - g, f and g, so f = 1, g = 0 gives v2. The point is
// inside the triangle while f and g are not negative and their sum is at most 1.
template <typename V> V* baryCentric(V* out, const V* v1, const V* v2, const V* v3, float f, float g) {
    *out = *v1 + (*v2 - *v1) * f + (*v3 - *v1) * g;
    return out;
}

// Applies f to n elements whose strides are in bytes, so a position can be read from or written
// into a larger vertex without touching the fields around it. Working in place needs an output
// that does not reach into the next unread input.
template <typename Out, typename In, typename F>
Out* eachStrided(Out* out, UINT outStride, const In* v, UINT vStride, UINT n, F f) {
    auto* o = reinterpret_cast<unsigned char*>(out);
    auto* i = reinterpret_cast<const unsigned char*>(v);
    for (UINT k = 0; k < n; ++k) {
        In in;
        // memcpy puts no alignment demand on the caller's buffers, and the local copy is complete
        // before the result is stored.
        std::memcpy(&in, i + size_t(k) * vStride, sizeof in);
        Out result = f(in);
        // Widening k before the multiplication keeps large offsets from wrapping at 32 bits where
        // size_t is wider.
        std::memcpy(o + size_t(k) * outStride, &result, sizeof result);
    }
    return out;
}

D3DXMATRIX combined(const D3DXMATRIX* projection, const D3DXMATRIX* view, const D3DXMATRIX* world) {
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    // World comes first because row vectors pass through the leftmost factor first. A null matrix
    // is skipped, which amounts to the identity.
    for (const D3DXMATRIX* factor : {world, view, projection}) {
        if (factor) {
            m = m * *factor;
        }
    }
    return m;
}

}  // namespace

D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* out, const D3DXVECTOR2* v) { return normalise(out, v, D3DXVec2LengthSq(v)); }
D3DXVECTOR2* D3DXVec2Hermite(D3DXVECTOR2* out, const D3DXVECTOR2* v1, const D3DXVECTOR2* t1, const D3DXVECTOR2* v2,
                             const D3DXVECTOR2* t2, FLOAT s) {
    return hermite(out, v1, t1, v2, t2, s);
}
D3DXVECTOR2* D3DXVec2CatmullRom(D3DXVECTOR2* out, const D3DXVECTOR2* v0, const D3DXVECTOR2* v1,
                                const D3DXVECTOR2* v2, const D3DXVECTOR2* v3, FLOAT s) {
    return catmullRom(out, v0, v1, v2, v3, s);
}
D3DXVECTOR2* D3DXVec2BaryCentric(D3DXVECTOR2* out, const D3DXVECTOR2* v1, const D3DXVECTOR2* v2,
                                 const D3DXVECTOR2* v3, FLOAT f, FLOAT g) {
    return baryCentric(out, v1, v2, v3, f, g);
}
// Takes the point as (x, y, 0, 1) and returns the raw homogeneous result, leaving any division by
// w to the caller.
D3DXVECTOR4* D3DXVec2Transform(D3DXVECTOR4* out, const D3DXVECTOR2* v, const D3DXMATRIX* m) {
    *out = rowTimes(v->x, v->y, 0, 1, m);
    return out;
}
// Divides by w, so projective matrices work too; w must not come out as 0.
D3DXVECTOR2* D3DXVec2TransformCoord(D3DXVECTOR2* out, const D3DXVECTOR2* v, const D3DXMATRIX* m) {
    D3DXVECTOR4 r = rowTimes(v->x, v->y, 0, 1, m);
    *out = D3DXVECTOR2(r.x / r.w, r.y / r.w);
    return out;
}
// w = 0 keeps the translation out, as a direction has no position. The length is not restored if m
// scales.
D3DXVECTOR2* D3DXVec2TransformNormal(D3DXVECTOR2* out, const D3DXVECTOR2* v, const D3DXMATRIX* m) {
    D3DXVECTOR4 r = rowTimes(v->x, v->y, 0, 0, m);
    *out = D3DXVECTOR2(r.x, r.y);
    return out;
}

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) { return normalise(out, v, D3DXVec3LengthSq(v)); }
D3DXVECTOR3* D3DXVec3Hermite(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* t1, const D3DXVECTOR3* v2,
                             const D3DXVECTOR3* t2, FLOAT s) {
    return hermite(out, v1, t1, v2, t2, s);
}
D3DXVECTOR3* D3DXVec3CatmullRom(D3DXVECTOR3* out, const D3DXVECTOR3* v0, const D3DXVECTOR3* v1,
                                const D3DXVECTOR3* v2, const D3DXVECTOR3* v3, FLOAT s) {
    return catmullRom(out, v0, v1, v2, v3, s);
}
D3DXVECTOR3* D3DXVec3BaryCentric(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2,
                                 const D3DXVECTOR3* v3, FLOAT f, FLOAT g) {
    return baryCentric(out, v1, v2, v3, f, g);
}
D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    *out = rowTimes(v->x, v->y, v->z, 1, m);
    return out;
}
// The division by w gives the perspective effect; with an affine matrix w is 1 and it changes
// nothing. A point for which w is 0 has no finite result.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    D3DXVECTOR4 r = rowTimes(v->x, v->y, v->z, 1, m);
    *out = D3DXVECTOR3(r.x / r.w, r.y / r.w, r.z / r.w);
    return out;
}
// Applies m as given. To keep surface normals perpendicular under non-uniform scaling, pass the
// inverse transpose of the point matrix.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    D3DXVECTOR4 r = rowTimes(v->x, v->y, v->z, 0, m);
    *out = D3DXVECTOR3(r.x, r.y, r.z);
    return out;
}
// Writes four floats per element, so outStride must be at least 16 bytes to keep results from
// overlapping.
D3DXVECTOR4* D3DXVec3TransformArray(D3DXVECTOR4* out, UINT outStride, const D3DXVECTOR3* v, UINT vStride,
                                    const D3DXMATRIX* m, UINT n) {
    return eachStrided(out, outStride, v, vStride, n, [m](const D3DXVECTOR3& in) {
        D3DXVECTOR4 r;
        return *D3DXVec3Transform(&r, &in, m);
    });
}
// The lambda's local r takes the result by value; eachStrided alone does the writing to the
// caller's buffer.
D3DXVECTOR3* D3DXVec3TransformCoordArray(D3DXVECTOR3* out, UINT outStride, const D3DXVECTOR3* v, UINT vStride,
                                         const D3DXMATRIX* m, UINT n) {
    return eachStrided(out, outStride, v, vStride, n, [m](const D3DXVECTOR3& in) {
        D3DXVECTOR3 r;
        return *D3DXVec3TransformCoord(&r, &in, m);
    });
}
D3DXVECTOR3* D3DXVec3TransformNormalArray(D3DXVECTOR3* out, UINT outStride, const D3DXVECTOR3* v, UINT vStride,
                                          const D3DXMATRIX* m, UINT n) {
    return eachStrided(out, outStride, v, vStride, n, [m](const D3DXVECTOR3& in) {
        D3DXVECTOR3 r;
        return *D3DXVec3TransformNormal(&r, &in, m);
    });
}

// Without a viewport the result stays in normalised coordinates, with x and y from -1 to 1 inside
// the view.
D3DXVECTOR3* D3DXVec3Project(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT9* viewport,
                             const D3DXMATRIX* projection, const D3DXMATRIX* view, const D3DXMATRIX* world) {
    D3DXMATRIX m = combined(projection, view, world);
    D3DXVECTOR3 clip;
    D3DXVec3TransformCoord(&clip, v, &m);
    if (viewport) {
        // Maps -1..1 to the viewport: with X = 0 and Width = 800, x = 0 lands on 400. y is flipped
        // because screen rows count downwards, so clip y = 1 lands on the top edge.
        clip.x = viewport->X + (1.0f + clip.x) * viewport->Width * 0.5f;
        clip.y = viewport->Y + (1.0f - clip.y) * viewport->Height * 0.5f;
        clip.z = viewport->MinZ + clip.z * (viewport->MaxZ - viewport->MinZ);
    }
    *out = clip;
    return out;
}

// Reverses D3DXVec3Project: viewport mapping first, then the inverse of the combined matrix. Both
// need the same matrices and viewport to round-trip. Null is returned, and out left alone, if the
// product cannot be inverted.
D3DXVECTOR3* D3DXVec3Unproject(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT9* viewport,
                               const D3DXMATRIX* projection, const D3DXMATRIX* view, const D3DXMATRIX* world) {
    D3DXMATRIX m = combined(projection, view, world), inverse;
    if (!D3DXMatrixInverse(&inverse, nullptr, &m)) {
        return nullptr;
    }
    D3DXVECTOR3 clip = *v;
    if (viewport) {
        float depth = viewport->MaxZ - viewport->MinZ;
        // The exact inverse of the mapping in D3DXVec3Project: x = 400 in a viewport 800 wide
        // gives 2 * 400 / 800 - 1 = 0. Width and Height must not be zero.
        clip.x = (clip.x - viewport->X) * 2.0f / viewport->Width - 1.0f;
        clip.y = 1.0f - (clip.y - viewport->Y) * 2.0f / viewport->Height;
        // A viewport with MinZ equal to MaxZ flattens depth, which cannot be recovered; 0, the
        // near plane, is used.
        clip.z = depth != 0.0f ? (clip.z - viewport->MinZ) / depth : 0.0f;
    }
    // The division by w inside this call undoes the perspective division, so no original w is
    // needed.
    return D3DXVec3TransformCoord(out, &clip, &inverse);
}

// The length counts w as a fourth coordinate; this is not the homogeneous division by w.
D3DXVECTOR4* D3DXVec4Normalize(D3DXVECTOR4* out, const D3DXVECTOR4* v) { return normalise(out, v, D3DXVec4LengthSq(v)); }
// Gives a vector perpendicular to all three inputs, or zero if they are linearly dependent. The x,
// y and z unit vectors in that order give (0, 0, 0, -1), and swapping two inputs flips the sign.
D3DXVECTOR4* D3DXVec4Cross(D3DXVECTOR4* out, const D3DXVECTOR4* v1, const D3DXVECTOR4* v2, const D3DXVECTOR4* v3) {
    // The 2x2 minors of the lower two rows, then the cofactor expansion along v1.
    float a = v2->x * v3->y - v2->y * v3->x;
    float b = v2->x * v3->z - v2->z * v3->x;
    float c = v2->x * v3->w - v2->w * v3->x;
    float d = v2->y * v3->z - v2->z * v3->y;
    float e = v2->y * v3->w - v2->w * v3->y;
    float f = v2->z * v3->w - v2->w * v3->z;
    *out = D3DXVECTOR4(f * v1->y - e * v1->z + d * v1->w, -(f * v1->x - c * v1->z + b * v1->w),
                       e * v1->x - c * v1->y + a * v1->w, -(d * v1->x - b * v1->y + a * v1->z));
    return out;
}
D3DXVECTOR4* D3DXVec4Hermite(D3DXVECTOR4* out, const D3DXVECTOR4* v1, const D3DXVECTOR4* t1, const D3DXVECTOR4* v2,
                             const D3DXVECTOR4* t2, FLOAT s) {
    return hermite(out, v1, t1, v2, t2, s);
}
D3DXVECTOR4* D3DXVec4CatmullRom(D3DXVECTOR4* out, const D3DXVECTOR4* v0, const D3DXVECTOR4* v1,
                                const D3DXVECTOR4* v2, const D3DXVECTOR4* v3, FLOAT s) {
    return catmullRom(out, v0, v1, v2, v3, s);
}
D3DXVECTOR4* D3DXVec4BaryCentric(D3DXVECTOR4* out, const D3DXVECTOR4* v1, const D3DXVECTOR4* v2,
                                 const D3DXVECTOR4* v3, FLOAT f, FLOAT g) {
    return baryCentric(out, v1, v2, v3, f, g);
}
// Uses the vector's own w, so the caller decides how much of the translation row is added.
D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m) {
    *out = rowTimes(v->x, v->y, v->z, v->w, m);
    return out;
}
