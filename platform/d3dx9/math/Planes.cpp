// D3DX plane and colour functions.
#include "d3dx9math.h"

// Handles planes stored as (a, b, c, d) with a x + b y + c z + d = 0, and adjusts colours.
// Building a plane from three points goes through the point-and-normal form. Normalising divides d
// along with the normal, so the plane stays where it was, and a zero normal yields a zero plane.
D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* out, const D3DXPLANE* p) {
    float length = std::sqrt(p->a * p->a + p->b * p->b + p->c * p->c);
    *out = length > 0.0f ? *p * (1.0f / length) : D3DXPLANE(0, 0, 0, 0);
    return out;
}

D3DXPLANE* D3DXPlaneFromPointNormal(D3DXPLANE* out, const D3DXVECTOR3* point, const D3DXVECTOR3* normal) {
    *out = D3DXPLANE(normal->x, normal->y, normal->z, -D3DXVec3Dot(point, normal));
    return out;
}

// The order of the points sets the side the normal faces: (0, 0, 0), (1, 0, 0), (0, 1, 0) gives
// +z. Points on one line give a zero plane.
D3DXPLANE* D3DXPlaneFromPoints(D3DXPLANE* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2,
                               const D3DXVECTOR3* v3) {
    D3DXVECTOR3 edge1 = *v2 - *v1, edge2 = *v3 - *v1, normal;
    D3DXVec3Cross(&normal, &edge1, &edge2);
    D3DXVec3Normalize(&normal, &normal);
    return D3DXPlaneFromPointNormal(out, v1, &normal);
}

// Treats v1 and v2 as an infinite line, so the hit may lie outside the segment. A parallel line
// returns null and leaves out alone.
D3DXVECTOR3* D3DXPlaneIntersectLine(D3DXVECTOR3* out, const D3DXPLANE* p, const D3DXVECTOR3* v1,
                                    const D3DXVECTOR3* v2) {
    D3DXVECTOR3 direction = *v2 - *v1;
    float along = D3DXPlaneDotNormal(p, &direction);
    if (along == 0.0f) {
        return nullptr;
    }
    *out = *v1 - direction * (D3DXPlaneDotCoord(p, v1) / along);
    return out;
}

// For points moved by a matrix A, m must be the inverse transpose of A.
D3DXPLANE* D3DXPlaneTransform(D3DXPLANE* out, const D3DXPLANE* p, const D3DXMATRIX* m) {
    D3DXVECTOR4 v(p->a, p->b, p->c, p->d), r;
    D3DXVec4Transform(&r, &v, m);
    *out = D3DXPLANE(r.x, r.y, r.z, r.w);
    return out;
}

// The weights sum to 1, so greys stay unchanged; results are not clamped.
D3DXCOLOR* D3DXColorAdjustSaturation(D3DXCOLOR* out, const D3DXCOLOR* c, FLOAT s) {
    float grey = c->r * 0.2125f + c->g * 0.7154f + c->b * 0.0721f;
    *out = D3DXCOLOR(grey + s * (c->r - grey), grey + s * (c->g - grey), grey + s * (c->b - grey), c->a);
    return out;
}

// Pivots on 0.5: s = 2 takes 0.75 to 1.
D3DXCOLOR* D3DXColorAdjustContrast(D3DXCOLOR* out, const D3DXCOLOR* c, FLOAT s) {
    *out = D3DXCOLOR(0.5f + s * (c->r - 0.5f), 0.5f + s * (c->g - 0.5f), 0.5f + s * (c->b - 0.5f), c->a);
    return out;
}

// F = 1/2 (g - c)^2 / (g + c)^2 (1 + [c (g + c) - 1]^2 / [c (g - c) + 1]^2),
// g = sqrt(n^2 + c^2 - 1): 0.04 at normal incidence into glass (n = 1.5),
// 1 at grazing incidence.
FLOAT D3DXFresnelTerm(FLOAT c, FLOAT n) {
    float g = std::sqrt(n * n + c * c - 1.0f);
    float plus = g + c, minus = g - c;
    float ratio = (c * plus - 1.0f) / (c * minus + 1.0f);
    return 0.5f * (minus * minus) / (plus * plus) * (1.0f + ratio * ratio);
}
