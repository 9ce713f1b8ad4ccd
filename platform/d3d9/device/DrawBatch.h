// Vertices of consecutive draws that share every state, gathered so that they
// reach GL as one upload and one draw call. Strips and fans become indexed
// lists, so quads drawn one by one still batch (platform-internal).
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

#include "d3d9.h"

namespace platform::d3d9 {

// Where the attributes sit in a vertex of a flexible vertex format.
struct VertexLayout {
    DWORD fvf = 0;
    UINT size = 0;  // bytes the format needs
    bool pretransformed = false;
    bool hasDiffuse = false;
    bool hasTexCoord = false;
    UINT diffuseOffset = 0;
    UINT texCoordOffset = 0;
    // Every part of the vertex as a declaration element, ended by D3DDECL_END.
    D3DVERTEXELEMENT9 elements[16]{};

    // False for formats outside the offered subset (no position, blend weights).
    static bool describe(DWORD fvf, VertexLayout& layout);
};

class DrawBatch {
public:
    // GL_POINTS, GL_LINES or GL_TRIANGLES for a primitive type; false for an unknown type.
    static bool listMode(D3DPRIMITIVETYPE type, GLenum& mode);
    // Vertices a draw of that many primitives reads; 0 for an unknown type.
    static UINT vertexCount(D3DPRIMITIVETYPE type, UINT primitiveCount);

    bool empty() const { return indices.empty(); }
    // True when a draw with this format, stride and mode may join the batch.
    bool accepts(DWORD fvf, UINT stride, GLenum mode) const {
        return !empty() && fvf == batchFvf && stride == batchStride && mode == batchMode;
    }
    void begin(DWORD fvf, UINT stride, GLenum mode);

    // Appends count vertices and the list indices of the primitives.
    void addPrimitives(D3DPRIMITIVETYPE type, UINT primitiveCount, const BYTE* vertices, UINT count);
    // Appends the vertices [first, first + count) and the listed indices,
    // each already checked to lie in that range.
    template <typename Index>
    void addIndexed(D3DPRIMITIVETYPE type, UINT primitiveCount, const Index* indexData, const BYTE* vertices,
                    UINT first, UINT count);

    DWORD fvf() const { return batchFvf; }
    UINT stride() const { return batchStride; }
    GLenum mode() const { return batchMode; }
    const std::vector<BYTE>& vertexBytes() const { return vertexData; }
    const std::vector<uint32_t>& indexList() const { return indices; }
    void clear();

private:
    uint32_t appendVertices(const BYTE* vertices, UINT count);
    template <typename Source>
    void appendIndices(D3DPRIMITIVETYPE type, UINT primitiveCount, uint32_t base, Source source);

    DWORD batchFvf = 0;
    UINT batchStride = 0;
    GLenum batchMode = 0;
    uint32_t vertexTotal = 0;
    std::vector<BYTE> vertexData;
    std::vector<uint32_t> indices;
};

}  // namespace platform::d3d9
