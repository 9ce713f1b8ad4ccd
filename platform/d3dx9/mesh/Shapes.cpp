// The stock shapes. Every triangle goes through one helper that orders its
// corners clockwise as seen from the side its normals face, so the winding
// follows from the geometry and cannot drift from shape to shape.
#include "d3dx9/mesh/Shapes.h"

#include <cmath>

#include "d3dx9/mesh/TeapotPatches.h"

namespace platform::d3dx9 {

namespace {

// Single precision is enough here, as the angles built from it go straight into float sines and
// cosines.
constexpr float kPi = 3.14159265358979f;

Float3 sub(const Float3& a, const Float3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Float3 cross(const Float3& a, const Float3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dot(const Float3& a, const Float3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Float3 normalised(const Float3& v) {
    float length = std::sqrt(dot(v, v));
    return length > 0 ? Float3{v.x / length, v.y / length, v.z / length} : Float3{0, 0, 1};
}

// Collects vertices, indices and one attribute per triangle for one shape. A shape adds its
// vertices first and then names them by the indices vertex() gave out, because triangle() reads
// their positions and normals back from the mesh.
class Builder {
public:
    uint32_t vertex(const Float3& position, const Float3& normal) {
        mesh.positions.push_back(position);
        mesh.normals.push_back(normal);
        return uint32_t(mesh.positions.size() - 1);
    }

    // Clockwise seen from the front (Direct3D's left-handed convention: the
    // cross product of the first two edges points towards the viewer).
    void triangle(uint32_t a, uint32_t b, uint32_t c) {
        const Float3 facing = cross(sub(mesh.positions[b], mesh.positions[a]), sub(mesh.positions[c], mesh.positions[a]));
        if (dot(facing, facing) == 0.0f) {
            return;  // a degenerate triangle at a pole or a cusp
        }
        const Float3& na = mesh.normals[a];
        const Float3& nb = mesh.normals[b];
        const Float3& nc = mesh.normals[c];
        // The summed corner normals stand for the side the surface faces. With corners (0,0,0),
        // (1,0,0), (0,1,0) the cross product is (0,0,1): normals along +z keep the order a, b, c,
        // while normals along -z give a negative dot product and store a, c, b. Callers may thus
        // pass corners in either direction, but the normals have to be right.
        if (dot(facing, Float3{na.x + nb.x + nc.x, na.y + nb.y + nc.y, na.z + nb.z + nc.z}) < 0) {
            std::swap(b, c);
        }
        // Three indices and one attribute go in together, which keeps attribute i belonging to
        // indices 3i to 3i + 2. The attribute is 0 because finish() supplies a single material.
        mesh.indices.insert(mesh.indices.end(), {a, b, c});
        mesh.attributes.push_back(0);
    }

    void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {  // corners in order around the quad
        triangle(a, b, c);
        triangle(a, c, d);
    }

    MeshData finish() {
        mesh.materials.resize(1);
        return std::move(mesh);
    }

private:
    MeshData mesh;
};

// A strip of rings, each of count vertices starting at first + ring * count,
// joined into quads (wrapping around each ring).
void joinRings(Builder& b, uint32_t first, uint32_t count, uint32_t rings) {
    // Writing the bound as r + 1 < rings makes zero or one ring yield no quads without an unsigned
    // wrap. With first 1 and count 4, the last quad of ring 0 has i = 3 and next = 0 and joins
    // vertices 4, 1, 5 and 8. The last ring is not joined back to the first.
    for (uint32_t r = 0; r + 1 < rings; ++r) {
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t next = (i + 1) % count;
            b.quad(first + r * count + i, first + r * count + next, first + (r + 1) * count + next,
                   first + (r + 1) * count + i);
        }
    }
}

Float3 bezier(const Float3 (&p)[4], float t) {
    const float s = 1 - t, w[4] = {s * s * s, 3 * s * s * t, 3 * s * t * t, t * t * t};
    Float3 r{0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        r = Float3{r.x + w[i] * p[i].x, r.y + w[i] * p[i].y, r.z + w[i] * p[i].z};
    }
    return r;
}

// Derivative of the same curve: a weighted sum of the differences between neighbouring points. At
// t = 0 it is 3 * (p[1] - p[0]), which is zero when those two points coincide, the case
// makeTeapot() handles separately.
Float3 bezierTangent(const Float3 (&p)[4], float t) {
    const float s = 1 - t, w[3] = {3 * s * s, 6 * s * t, 3 * t * t};
    Float3 r{0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        Float3 d = sub(p[i + 1], p[i]);
        r = Float3{r.x + w[i] * d.x, r.y + w[i] * d.y, r.z + w[i] * d.z};
    }
    return r;
}

// A point of a patch and its surface normal (before orientation).
void patchPoint(const Float3 (&cp)[4][4], float u, float v, Float3& position, Float3& normal) {
    // The first index of cp goes with v and the second with u. Reducing each row at u leaves a
    // curve in v, reducing each column at v leaves a curve in u, and the cross product of their
    // tangents is perpendicular to the patch. Its length varies, down to zero at a cusp, so the
    // caller has to normalise it.
    Float3 rows[4], columns[4];
    for (int i = 0; i < 4; ++i) {
        rows[i] = bezier(cp[i], u);
        const Float3 column[4] = {cp[0][i], cp[1][i], cp[2][i], cp[3][i]};
        columns[i] = bezier(column, v);
    }
    position = bezier(rows, v);
    normal = cross(bezierTangent(rows, v), bezierTangent(columns, u));
}

}  // namespace

MeshData makeBox(float width, float height, float depth) {
    Builder b;
    const float hx = width / 2, hy = height / 2, hz = depth / 2;
    // Each side: its normal and the two directions spanning it.
    const Float3 sides[6][3] = {
        {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (const auto& side : sides) {
        uint32_t first = 0;
        for (int k = 0; k < 4; ++k) {
            const Float3& n = side[0];
            const float s = corners[k][0], t = corners[k][1];
            // The normal and both directions are axis-aligned unit vectors, so each component of
            // the sum is -1 or 1 before scaling. The first side with s = t = -1 gives (-hx, -hy,
            // -hz).
            Float3 p{(n.x + s * side[1].x + t * side[2].x) * hx, (n.y + s * side[1].y + t * side[2].y) * hy,
                     (n.z + s * side[1].z + t * side[2].z) * hz};
            uint32_t index = b.vertex(p, n);
            first = k == 0 ? index : first;
        }
        b.quad(first, first + 1, first + 2, first + 3);
    }
    return b.finish();
}

MeshData makeSphere(float radius, uint32_t slices, uint32_t stacks) {
    Builder b;
    const uint32_t top = b.vertex({0, 0, radius}, {0, 0, 1});
    for (uint32_t stack = 1; stack < stacks; ++stack) {
        const float theta = kPi * float(stack) / float(stacks);
        for (uint32_t slice = 0; slice < slices; ++slice) {
            const float phi = 2 * kPi * float(slice) / float(slices);
            const Float3 n{std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
            b.vertex({n.x * radius, n.y * radius, n.z * radius}, n);
        }
    }
    const uint32_t bottom = b.vertex({0, 0, -radius}, {0, 0, -1});
    // Needs stacks of at least 2, as stacks - 2 is unsigned. With exactly 2 there is one ring,
    // lastRing equals firstRing, and joinRings() adds no quads between the two fans.
    const uint32_t firstRing = top + 1, lastRing = firstRing + (stacks - 2) * slices;
    for (uint32_t i = 0; i < slices; ++i) {
        b.triangle(top, firstRing + i, firstRing + (i + 1) % slices);
    }
    joinRings(b, firstRing, slices, stacks - 1);
    for (uint32_t i = 0; i < slices; ++i) {
        b.triangle(bottom, lastRing + i, lastRing + (i + 1) % slices);
    }
    return b.finish();
}

MeshData makeCylinder(float radius1, float radius2, float length, uint32_t slices, uint32_t stacks) {
    Builder b;
    const float half = length / 2;
    // The side's normal leans towards the narrower end.
    const float slope = length > 0 ? (radius1 - radius2) / length : 0.0f;
    // Adds one ring at height z and returns its first index. Cap and side rings at the same height
    // are separate vertices because their normals differ: capNormal is used as given, otherwise
    // the normal is built from slope, for example (0.707, 0, 0.707) at phi = 0 for radii 2 and 1
    // over length 1.
    auto ring = [&](float z, float radius, const Float3* capNormal) {
        uint32_t start = 0;
        for (uint32_t i = 0; i < slices; ++i) {
            const float phi = 2 * kPi * float(i) / float(slices);
            const float c = std::cos(phi), s = std::sin(phi);
            uint32_t index = b.vertex({c * radius, s * radius, z}, capNormal ? *capNormal : normalised({c, s, slope}));
            start = i == 0 ? index : start;
        }
        return start;
    };
    const Float3 down{0, 0, -1}, up{0, 0, 1};
    const uint32_t bottomCentre = b.vertex({0, 0, -half}, down);
    const uint32_t bottomRing = ring(-half, radius1, &down);
    for (uint32_t i = 0; i < slices; ++i) {
        b.triangle(bottomCentre, bottomRing + i, bottomRing + (i + 1) % slices);
    }
    uint32_t sideStart = 0;
    // One ring more than there are stacks, as each stack lies between two rings; the radius moves
    // linearly from radius1 to radius2. If a radius is 0 its ring shrinks to a point, and
    // triangle() drops the degenerate half of each quad and the cap there.
    for (uint32_t stack = 0; stack <= stacks; ++stack) {
        const float t = float(stack) / float(stacks);
        uint32_t start = ring(-half + t * length, radius1 + (radius2 - radius1) * t, nullptr);
        sideStart = stack == 0 ? start : sideStart;
    }
    joinRings(b, sideStart, slices, stacks + 1);
    const uint32_t topCentre = b.vertex({0, 0, half}, up);
    const uint32_t topRing = ring(half, radius2, &up);
    for (uint32_t i = 0; i < slices; ++i) {
        b.triangle(topCentre, topRing + i, topRing + (i + 1) % slices);
    }
    return b.finish();
}

MeshData makeTorus(float innerRadius, float outerRadius, uint32_t sides, uint32_t rings) {
    Builder b;
    for (uint32_t r = 0; r < rings; ++r) {
        const float theta = 2 * kPi * float(r) / float(rings);
        const float ct = std::cos(theta), st = std::sin(theta);
        for (uint32_t s = 0; s < sides; ++s) {
            const float phi = 2 * kPi * float(s) / float(sides);
            const Float3 n{std::cos(phi) * ct, std::cos(phi) * st, std::sin(phi)};
            b.vertex({outerRadius * ct + innerRadius * n.x, outerRadius * st + innerRadius * n.y, innerRadius * n.z},
                     n);
        }
    }
    for (uint32_t r = 0; r < rings; ++r) {
        // The last ring joins the first, which joinRings() does not do, hence the separate loop.
        // Indices can be computed from r and s alone because the builder started empty.
        const uint32_t next = (r + 1) % rings;
        for (uint32_t s = 0; s < sides; ++s) {
            const uint32_t s2 = (s + 1) % sides;
            b.quad(r * sides + s, r * sides + s2, next * sides + s2, next * sides + s);
        }
    }
    return b.finish();
}

MeshData makePolygon(float length, uint32_t sides) {
    Builder b;
    const Float3 normal{0, 0, 1};
    // Radius of the circle through the corners that makes each edge as long as length: for 4 sides
    // of length 1 it is 1 / (2 * 0.7071) = 0.7071.
    const float radius = length / (2 * std::sin(kPi / float(sides)));
    const uint32_t centre = b.vertex({0, 0, 0}, normal);
    for (uint32_t i = 0; i < sides; ++i) {
        const float phi = 2 * kPi * float(i) / float(sides);
        b.vertex({radius * std::cos(phi), radius * std::sin(phi), 0}, normal);
    }
    for (uint32_t i = 0; i < sides; ++i) {
        b.triangle(centre, centre + 1 + i, centre + 1 + (i + 1) % sides);
    }
    return b.finish();
}

MeshData makeTeapot() {
    constexpr uint32_t kSteps = 8;  // quads along each side of a patch
    Builder b;
    for (const auto& patch : kTeapotPatches) {
        // The data are z up: y up for Direct3D, halved and centred on the origin.
        Float3 cp[4][4];
        for (int i = 0; i < 16; ++i) {
            const float* p = kTeapotPoints[patch[i]];
            cp[i / 4][i % 4] = Float3{p[0] * 0.5f, (p[2] - 1.575f) * 0.5f, p[1] * 0.5f};
        }
        uint32_t start = 0;
        for (uint32_t j = 0; j <= kSteps; ++j) {
            for (uint32_t i = 0; i <= kSteps; ++i) {
                float u = float(i) / kSteps, v = float(j) / kSteps;
                Float3 position, normal;
                patchPoint(cp, u, v, position, normal);
                if (dot(normal, normal) < 1e-12f) {
                    // At a cusp the tangents vanish: take the normal from just inside.
                    Float3 unused;
                    // The nudge goes inwards, so u = 0 becomes 0.001 and u = 1 becomes 0.999,
                    // staying within the patch. Just the normal is taken from there; the vertex
                    // keeps its exact position and the border does not move.
                    patchPoint(cp, u + (u < 0.5f ? 1e-3f : -1e-3f), v + (v < 0.5f ? 1e-3f : -1e-3f), unused, normal);
                }
                uint32_t index = b.vertex(position, normalised(normal));
                start = i == 0 && j == 0 ? index : start;
            }
        }
        for (uint32_t j = 0; j < kSteps; ++j) {
            for (uint32_t i = 0; i < kSteps; ++i) {
                const uint32_t a = start + j * (kSteps + 1) + i;
                b.quad(a, a + 1, a + kSteps + 2, a + kSteps + 1);
            }
        }
    }
    return b.finish();
}

}  // namespace platform::d3dx9
