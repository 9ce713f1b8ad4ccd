// The stock shapes: the counts Direct3D's documentation gives, unit normals,
// every triangle wound clockwise seen from the side its normals face, and
// closed shapes facing outwards.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "d3dx9/mesh/Shapes.h"

namespace {

using namespace platform::d3dx9;

// Builds meshes on the CPU through the make functions of Shapes.h and checks the MeshData they
// return, without a device. A table-driven test walks each mesh's index triples and compares the
// cross product of two edges with the stored normals, using sub, cross and dot. The other tests
// measure positions, or the teapot's normals around its axis. They share no state, so they can run
// in any order.
Float3 sub(const Float3& a, const Float3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float dot(const Float3& a, const Float3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The order of the operands sets the sign: (1,0,0) by (0,1,0) gives (0,0,1), and swapping them
// gives (0,0,-1). The winding check depends on this.
Float3 cross(const Float3& a, const Float3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// One row of the table. The mesh is built by a callback, so this happens inside the loop, under
// the trace that names the shape. An empty inside skips the outward check.
struct ShapeCase {
    const char* name;
    std::function<MeshData()> make;
    size_t vertices, faces;  // 0: not fixed by the documentation
    // The point the normals face away from at p (for outward-facing checks).
    std::function<Float3(const Float3&)> inside;
};

TEST(Shapes, CountsNormalsAndWinding) {
    // The box has four corners for each of six sides, so no normal is shared across an edge. The
    // sphere has two poles and six rings of ten, 62 vertices. The cylinder's faces are 24 in the
    // caps and 72 in the wall.
    const ShapeCase cases[] = {
        {"box", [] { return makeBox(2, 4, 6); }, 24, 12, [](const Float3&) { return Float3{0, 0, 0}; }},
        {"sphere", [] { return makeSphere(1.5f, 10, 7); }, 2 + 10 * 6, 2 * 10 * 6,
         [](const Float3&) { return Float3{0, 0, 0}; }},
        {"cylinder", [] { return makeCylinder(1, 0.5f, 3, 12, 3); }, 0, 2 * 12 + 2 * 12 * 3,
         [](const Float3&) { return Float3{0, 0, 0}; }},
        {"cone", [] { return makeCylinder(1, 0, 2, 8, 1); }, 0, 0, [](const Float3&) { return Float3{0, 0, 0}; }},
        {"torus", [] { return makeTorus(0.5f, 2, 9, 14); }, 9 * 14, 2 * 9 * 14,
         [](const Float3& p) {
             // The tube stays at least 1.5 from the axis, so r is not zero. For p = (2.5, 0, 0)
             // the centre is (2, 0, 0), and the outward direction is +x.
             const float r = std::sqrt(p.x * p.x + p.y * p.y);
             return Float3{p.x / r * 2, p.y / r * 2, 0};  // the tube's centre line
         }},
        {"polygon", [] { return makePolygon(1, 5); }, 6, 5, [](const Float3& p) { return Float3{p.x, p.y, -1}; }},
        {"teapot", [] { return makeTeapot(); }, 0, 0, nullptr},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const MeshData mesh = c.make();
        if (c.vertices != 0) {
            EXPECT_EQ(mesh.vertexCount(), c.vertices);
        }
        if (c.faces != 0) {
            EXPECT_EQ(mesh.faceCount(), c.faces);
        }
        // These sizes must hold before the loop below reads normals with position indices.
        ASSERT_EQ(mesh.normals.size(), mesh.vertexCount());
        ASSERT_EQ(mesh.attributes.size(), mesh.faceCount());
        for (const Float3& n : mesh.normals) {
            ASSERT_NEAR(dot(n, n), 1.0f, 1e-4f);
        }
        size_t outward = 0;
        for (size_t f = 0; f < mesh.faceCount(); ++f) {
            const uint32_t* i = &mesh.indices[3 * f];
            // Checked before the indices are used to read positions and normals.
            ASSERT_LT(std::max({i[0], i[1], i[2]}), mesh.vertexCount());
            const Float3& a = mesh.positions[i[0]];
            // A triangle without area gives a zero vector here, so the strict comparison below
            // fails it too.
            const Float3 facing = cross(sub(mesh.positions[i[1]], a), sub(mesh.positions[i[2]], a));
            ASSERT_GT(dot(facing, mesh.normals[i[0]]) + dot(facing, mesh.normals[i[1]]) +
                          dot(facing, mesh.normals[i[2]]),
                      0.0f)
                << "face " << f;
            // A mesh with both its winding and its normals reversed would pass the comparison
            // above; only a reference point inside the shape tells the two apart.
            if (c.inside) {
                const Float3 centre = c.inside(a);
                outward += dot(mesh.normals[i[0]], sub(a, centre)) > 0 ? 1 : 0;
            }
        }
        if (c.inside) {
            EXPECT_EQ(outward, mesh.faceCount());
        }
    }
}

TEST(Shapes, SizesAsTheirParametersSay) {
    auto extent = [](const MeshData& mesh, float Float3::*axis) {
        // The limits start crossed, so the first position replaces both.
        float lo = 1e9f, hi = -1e9f;
        for (const Float3& p : mesh.positions) {
            lo = std::min(lo, p.*axis), hi = std::max(hi, p.*axis);
        }
        return std::make_pair(lo, hi);
    };
    const MeshData box = makeBox(2, 4, 6);
    EXPECT_EQ(extent(box, &Float3::x), std::make_pair(-1.0f, 1.0f));
    EXPECT_EQ(extent(box, &Float3::y), std::make_pair(-2.0f, 2.0f));
    EXPECT_EQ(extent(box, &Float3::z), std::make_pair(-3.0f, 3.0f));
    const MeshData cylinder = makeCylinder(1, 0.25f, 3, 16, 2);
    EXPECT_EQ(extent(cylinder, &Float3::z), std::make_pair(-1.5f, 1.5f));
    for (const Float3& p : cylinder.positions) {
        if (p.z == 1.5f) {  // radius2 at +z
            EXPECT_LE(std::hypot(p.x, p.y), 0.25f + 1e-6f);
        }
    }
    const MeshData torus = makeTorus(0.5f, 2, 8, 8);
    EXPECT_NEAR(extent(torus, &Float3::x).second, 2.5f, 1e-5f);
    EXPECT_NEAR(extent(torus, &Float3::z).second, 0.5f, 1e-5f);
    // A polygon's sides are Length long.
    const MeshData polygon = makePolygon(2, 6);
    // Vertex 0 is left out: vertices 1 and 2 are neighbours on the rim.
    const Float3 side = sub(polygon.positions[2], polygon.positions[1]);
    EXPECT_NEAR(std::sqrt(dot(side, side)), 2.0f, 1e-5f);
    // The teapot stands up along y, centred, spout towards +x.
    const MeshData teapot = makeTeapot();
    const auto y = extent(teapot, &Float3::y), x = extent(teapot, &Float3::x);
    EXPECT_NEAR(y.first + y.second, 0.0f, 1e-3f);
    EXPECT_NEAR(y.second - y.first, 1.575f, 1e-3f);
    // The spout reaches further from the axis than the handle.
    EXPECT_GT(x.second, -x.first);
}

TEST(Shapes, TeapotNormalsFaceOutOfItsBody) {
    // On the body (away from the spout, handle and lid) the normals point away from the axis.
    const MeshData teapot = makeTeapot();
    size_t body = 0, outward = 0;
    for (size_t v = 0; v < teapot.vertexCount(); ++v) {
        const Float3& p = teapot.positions[v];
        const float r = std::hypot(p.x, p.z);
        // Spout and handle lie along x near z = 0, so a large |z| leaves them out; the y band cuts
        // off the lid and the base.
        if (std::fabs(p.z) > 0.6f && p.y > -0.6f && p.y < 0.3f && r > 0.6f) {
            ++body;
            outward += (p.x * teapot.normals[v].x + p.z * teapot.normals[v].z) > 0 ? 1 : 0;
        }
    }
    // Without this, a filter that matched no vertex would let the next check pass as 0 == 0.
    EXPECT_GT(body, 50u);
    EXPECT_EQ(outward, body);
}

}  // namespace
