// Vertices of consecutive draws that share every state, gathered so that they
// reach GL as one upload and one draw call. Strips and fans become indexed
// lists, so quads drawn one by one still batch; each listed triangle starts
// with the vertex Direct3D takes a flat-shaded colour from (strip triangle i:
// vertex i, fan triangle i: vertex i + 1), turned so that it keeps its
// facing (platform-internal).
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

#include "d3d9.h"

namespace platform::d3d9 {

class DrawBatch {
public:
    // GL_POINTS, GL_LINES or GL_TRIANGLES for a primitive type; false for an unknown type.
    static bool listMode(D3DPRIMITIVETYPE type, GLenum& mode);
    // Vertices a draw of that many primitives reads; 0 for an unknown type.
    static UINT vertexCount(D3DPRIMITIVETYPE type, UINT primitiveCount);

    bool empty() const { return indices.empty(); }
    // True when a draw with this vertex declaration (by id), stride and mode may join the batch.
    bool accepts(uint64_t declaration, UINT stride, GLenum mode) const {
        return !empty() && declaration == batchDeclaration && stride == batchStride && mode == batchMode;
    }
    void begin(uint64_t declaration, UINT stride, GLenum mode);

    // Appends count vertices and the list indices of the primitives.
    void addPrimitives(D3DPRIMITIVETYPE type, UINT primitiveCount, const BYTE* vertices, UINT count);
    // Appends the vertices [first, first + count) and the listed indices,
    // each already checked to lie in that range.
    template <typename Index>
    void addIndexed(D3DPRIMITIVETYPE type, UINT primitiveCount, const Index* indexData, const BYTE* vertices,
                    UINT first, UINT count);

    UINT stride() const { return batchStride; }
    GLenum mode() const { return batchMode; }
    const std::vector<BYTE>& vertexBytes() const { return vertexData; }
    const std::vector<uint32_t>& indexList() const { return indices; }
    void clear();

private:
    uint32_t appendVertices(const BYTE* vertices, UINT count);
    template <typename Source>
    void appendIndices(D3DPRIMITIVETYPE type, UINT primitiveCount, uint32_t base, Source source);

    uint64_t batchDeclaration = 0;
    UINT batchStride = 0;
    GLenum batchMode = 0;
    uint32_t vertexTotal = 0;
    std::vector<BYTE> vertexData;
    std::vector<uint32_t> indices;
};

}  // namespace platform::d3d9
