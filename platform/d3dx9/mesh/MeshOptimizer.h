// Mesh optimisation on index and attribute arrays (platform-internal):
// faces sorted by attribute (stable), faces reordered inside each attribute
// for a small post-transform vertex cache, vertices renumbered in order of
// first use. The results are remaps the caller applies to its own buffers.
#pragma once

#include <cstdint>
#include <vector>

#include "d3dx9/mesh/MeshData.h"

namespace platform::d3dx9 {

struct AttributeRange {
    uint32_t attribute;
    uint32_t faceStart, faceCount;
    uint32_t vertexStart, vertexCount;
};

struct FaceOrder {
    std::vector<uint32_t> faceRemap;    // new face i was old face faceRemap[i]
    std::vector<uint32_t> vertexRemap;  // new vertex i was old vertex vertexRemap[i]; unused ones dropped when compacting
};

struct OptimizeSteps {
    bool sortByAttribute = true;
    bool vertexCache = true;
    bool compactVertices = true;  // renumber vertices by first use, dropping unused ones
};

// Indices are three per face; every index must be below vertexCount.
FaceOrder optimiseFaces(const std::vector<uint32_t>& indices, const std::vector<uint32_t>& attributes,
                        uint32_t vertexCount, const OptimizeSteps& steps);

// Applies a FaceOrder to indices (renumbered) and attributes.
void applyFaceOrder(const FaceOrder& order, std::vector<uint32_t>& indices, std::vector<uint32_t>& attributes);

// The attribute table of faces already sorted by attribute: one range per run.
std::vector<AttributeRange> attributeRanges(const std::vector<uint32_t>& indices,
                                            const std::vector<uint32_t>& attributes);

// Average cache misses per triangle of an index list through a FIFO cache of
// that size: the measure the vertex-cache step lowers.
double cacheMissesPerTriangle(const std::vector<uint32_t>& indices, uint32_t cacheSize);

// Vertex normals from the faces around each vertex, each face weighted by its
// angle at the vertex; vertices of no face keep a zero normal.
std::vector<Float3> computeNormals(const std::vector<Float3>& positions, const std::vector<uint32_t>& indices);

}  // namespace platform::d3dx9
