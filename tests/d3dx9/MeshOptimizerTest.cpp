// The optimiser: faces grouped by attribute with their content unchanged,
// far fewer cache misses than a shuffled order, vertices in order of use.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "d3dx9/mesh/MeshOptimizer.h"
#include "d3dx9/mesh/Shapes.h"

namespace {

using namespace platform::d3dx9;

// A grid of n x n quads in three bands of one attribute each, its faces in a shuffled order.
struct Grid {
    // Three consecutive indices make a face, so face f owns indices[3f] to indices[3f + 2] and
    // attributes[f]; the two vectors must be reordered together.
    std::vector<uint32_t> indices, attributes;
    uint32_t vertexCount;
};

Grid shuffledGrid(uint32_t n) {
    Grid g;
    g.vertexCount = (n + 1) * (n + 1);
    std::vector<std::array<uint32_t, 4>> faces;  // three corners and the attribute
    for (uint32_t y = 0; y < n; ++y) {
        for (uint32_t x = 0; x < n; ++x) {
            // A row has n + 1 vertices, so a + n + 1 is the corner above a in the next row. With n
            // = 40 the first quad gives {0, 1, 42} and {0, 42, 41}.
            uint32_t a = y * (n + 1) + x;
            // Integer division cuts the rows into bands: for n = 40, rows 0 to 13 get attribute 0,
            // rows 14 to 26 get 1 and rows 27 to 39 get 2.
            faces.push_back({a, a + 1, a + n + 2, y * 3 / n});
            faces.push_back({a, a + n + 2, a + n + 1, y * 3 / n});
        }
    }
    // The fixed seed repeats the same shuffle on every run with a given standard library.
    std::mt19937 random(7);
    std::shuffle(faces.begin(), faces.end(), random);
    for (const auto& f : faces) {
        g.indices.insert(g.indices.end(), f.begin(), f.begin() + 3);
        g.attributes.push_back(f[3]);
    }
    return g;
}

// Faces as (attribute, sorted corners as original vertex numbers), to compare content.
std::multiset<std::array<uint32_t, 4>> content(const std::vector<uint32_t>& indices,
                                               const std::vector<uint32_t>& attributes,
                                               const std::vector<uint32_t>& vertexRemap) {
    std::multiset<std::array<uint32_t, 4>> out;
    for (size_t f = 0; f < attributes.size(); ++f) {
        std::array<uint32_t, 3> c{};
        for (int k = 0; k < 3; ++k) {
            // The remap goes from new vertex number to old one. An empty remap means the indices
            // still carry their original numbers.
            c[k] = vertexRemap.empty() ? indices[3 * f + k] : vertexRemap[indices[3 * f + k]];
        }
        // Sorting lets a face match whichever corner it starts from, at the price that a change of
        // winding goes unnoticed here.
        std::sort(c.begin(), c.end());
        out.insert({attributes[f], c[0], c[1], c[2]});
    }
    return out;
}

TEST(MeshOptimizer, SortsByAttributeAndOrdersForTheCache) {
    Grid g = shuffledGrid(40);
    // Taken now because applyFaceOrder rewrites both vectors in place.
    const auto before = content(g.indices, g.attributes, {});
    const double missesBefore = cacheMissesPerTriangle(g.indices, 16);
    FaceOrder order = optimiseFaces(g.indices, g.attributes, g.vertexCount, OptimizeSteps{});
    applyFaceOrder(order, g.indices, g.attributes);
    EXPECT_EQ(content(g.indices, g.attributes, order.vertexRemap), before);
    EXPECT_TRUE(std::is_sorted(g.attributes.begin(), g.attributes.end()));
    const double missesAfter = cacheMissesPerTriangle(g.indices, 16);
    EXPECT_GT(missesBefore, 1.5);
    EXPECT_LT(missesAfter, 0.9) << "before " << missesBefore;
    // Vertices are numbered in order of first use.
    uint32_t next = 0;
    for (uint32_t v : g.indices) {
        // A vertex is either already seen (v < next) or the next new one (v == next). 0, 1, 2, 2,
        // 1, 3 passes, while 0, 2 stops at the 2 because next is still 1.
        ASSERT_LE(v, next);
        next = std::max(next, v + 1);
    }
    const auto ranges = attributeRanges(g.indices, g.attributes);
    ASSERT_EQ(ranges.size(), 3u);
    uint32_t faces = 0;
    for (uint32_t a = 0; a < 3; ++a) {
        EXPECT_EQ(ranges[a].attribute, a);
        // The running total makes the ranges follow one another without gap or overlap: 1120, 1040
        // and 1040 faces, 3200 together.
        EXPECT_EQ(ranges[a].faceStart, faces);
        faces += ranges[a].faceCount;
        for (uint32_t f = ranges[a].faceStart; f < ranges[a].faceStart + ranges[a].faceCount; ++f) {
            for (int k = 0; k < 3; ++k) {
                const uint32_t v = g.indices[3 * f + k];
                EXPECT_GE(v, ranges[a].vertexStart);
                EXPECT_LT(v, ranges[a].vertexStart + ranges[a].vertexCount);
            }
        }
    }
    EXPECT_EQ(faces, 2u * 40 * 40);
}

TEST(MeshOptimizer, AttributeSortAloneIsStableAndCompactingDropsUnusedVertices) {
    const std::vector<uint32_t> indices = {0, 1, 2, 5, 6, 7, 2, 1, 3};
    const std::vector<uint32_t> attributes = {1, 0, 1};
    OptimizeSteps steps;
    steps.vertexCache = false;
    FaceOrder order = optimiseFaces(indices, attributes, 8, steps);
    // Entry f names the old face now at f. Old face 1 has the lowest attribute and comes first;
    // faces 0 and 2 tie on attribute 1 and keep their order.
    EXPECT_EQ(order.faceRemap, (std::vector<uint32_t>{1, 0, 2}));
    // Numbering follows first use in the sorted faces: 5, 6, 7, then 0, 1, 2, then 3. Eight
    // vertices went in and seven entries come out.
    EXPECT_EQ(order.vertexRemap, (std::vector<uint32_t>{5, 6, 7, 0, 1, 2, 3}));  // 4 is used by no face
}

TEST(MeshOptimizer, ComputedNormalsOfASphereMatchItsOwn) {
    const MeshData sphere = makeSphere(2, 24, 12);
    const std::vector<Float3> normals = computeNormals(sphere.positions, sphere.indices);
    for (size_t v = 0; v < normals.size(); ++v) {
        const Float3& a = normals[v];
        const Float3& b = sphere.normals[v];
        // For unit vectors a dot product above 0.99 allows about 8 degrees between them, room for
        // the facets of a coarse sphere.
        EXPECT_GT(a.x * b.x + a.y * b.y + a.z * b.z, 0.99f) << v;
    }
}

}  // namespace
