/*
 * Gathers the vertices and indices of several draws into two arrays that can go to GL in one call.
 * begin fixes the declaration, stride and mode; each added draw then copies its vertices to the
 * end and writes list indices shifted by the number of vertices already there. The caller is
 * expected to ask accepts before adding, because the adding methods do not compare the stride or
 * mode themselves.
 */
#include "d3d9/device/DrawBatch.h"

#include <cstring>

namespace platform::d3d9 {

// Strips and fans share the mode of their lists, which lets a fan join a batch of triangle lists.
// For an unknown type mode is left unset.
bool DrawBatch::listMode(D3DPRIMITIVETYPE type, GLenum& mode) {
    switch (type) {
        case D3DPT_POINTLIST: mode = GL_POINTS; return true;
        case D3DPT_LINELIST:
        case D3DPT_LINESTRIP: mode = GL_LINES; return true;
        case D3DPT_TRIANGLELIST:
        case D3DPT_TRIANGLESTRIP:
        case D3DPT_TRIANGLEFAN: mode = GL_TRIANGLES; return true;
        default: return false;
    }
}

// Two triangles take 6 vertices as a list but 4 as a strip or fan, where each one after the first
// adds a single vertex.
UINT DrawBatch::vertexCount(D3DPRIMITIVETYPE type, UINT primitiveCount) {
    switch (type) {
        case D3DPT_POINTLIST: return primitiveCount;
        case D3DPT_LINELIST: return primitiveCount * 2;
        case D3DPT_LINESTRIP: return primitiveCount + 1;
        case D3DPT_TRIANGLELIST: return primitiveCount * 3;
        case D3DPT_TRIANGLESTRIP:
        case D3DPT_TRIANGLEFAN: return primitiveCount + 2;
        default: return 0;
    }
}

void DrawBatch::begin(uint64_t declaration, UINT stride, GLenum mode) {
    clear();
    batchDeclaration = declaration;
    batchStride = stride;
    batchMode = mode;
}

// The declaration, stride and mode stay behind, but accepts still answers false because the index
// list is empty.
void DrawBatch::clear() {
    vertexTotal = 0;
    vertexData.clear();
    indices.clear();
}

// Returns the batch number of the first new vertex. With 4 vertices held and a stride of 20,
// adding 3 copies 60 bytes to offset 80 and returns 4. The widening to size_t keeps the product
// from wrapping at 32 bits.
uint32_t DrawBatch::appendVertices(const BYTE* vertices, UINT count) {
    uint32_t base = vertexTotal;
    size_t bytes = size_t(count) * batchStride;
    size_t at = vertexData.size();
    vertexData.resize(at + bytes);
    std::memcpy(vertexData.data() + at, vertices, bytes);
    vertexTotal += count;
    return base;
}

// source(i) gives the batch-relative vertex number of the draw's i-th vertex.
template <typename Source>
void DrawBatch::appendIndices(D3DPRIMITIVETYPE type, UINT primitiveCount, uint32_t base, Source source) {
    switch (type) {
        case D3DPT_POINTLIST:
        case D3DPT_LINELIST:
        case D3DPT_TRIANGLELIST: {
            UINT count = vertexCount(type, primitiveCount);
            for (UINT i = 0; i < count; ++i) {
                indices.push_back(base + source(i));
            }
            break;
        }
        case D3DPT_LINESTRIP:
            for (UINT i = 0; i < primitiveCount; ++i) {
                indices.push_back(base + source(i));
                indices.push_back(base + source(i + 1));
            }
            break;
        case D3DPT_TRIANGLESTRIP:
            // Odd triangles run the other way round: (i, i + 2, i + 1) keeps
            // the strip's facing with vertex i first.
            for (UINT i = 0; i < primitiveCount; ++i) {
                // Triangle 0 lists vertices 0, 1, 2 and triangle 1 lists 1, 3, 2.
                bool odd = (i & 1) != 0;
                indices.push_back(base + source(i));
                indices.push_back(base + source(odd ? i + 2 : i + 1));
                indices.push_back(base + source(odd ? i + 1 : i + 2));
            }
            break;
        case D3DPT_TRIANGLEFAN:
            // (0, i + 1, i + 2) turned to start at vertex i + 1.
            for (UINT i = 0; i < primitiveCount; ++i) {
                indices.push_back(base + source(i + 1));
                indices.push_back(base + source(i + 2));
                indices.push_back(base + source(0));
            }
            break;
        default: break;  // refused before it gets here
    }
}

void DrawBatch::addPrimitives(D3DPRIMITIVETYPE type, UINT primitiveCount, const BYTE* vertices, UINT count) {
    uint32_t base = appendVertices(vertices, count);
    appendIndices(type, primitiveCount, base, [](UINT i) { return uint32_t(i); });
}

// Only the used range is copied, so each index is moved down by first and up by base. With first
// 10 and base 4, index 12 becomes 12 - 10 + 4 = 6. An index below first would wrap round.
template <typename Index>
void DrawBatch::addIndexed(D3DPRIMITIVETYPE type, UINT primitiveCount, const Index* indexData,
                           const BYTE* vertices, UINT first, UINT count) {
    uint32_t base = appendVertices(vertices + size_t(first) * batchStride, count);
    appendIndices(type, primitiveCount, base, [indexData, first](UINT i) { return uint32_t(indexData[i]) - first; });
}

// The body is visible only in this file, so both index widths are instantiated here for callers to
// link against.
template void DrawBatch::addIndexed<uint16_t>(D3DPRIMITIVETYPE, UINT, const uint16_t*, const BYTE*, UINT, UINT);
template void DrawBatch::addIndexed<uint32_t>(D3DPRIMITIVETYPE, UINT, const uint32_t*, const BYTE*, UINT, UINT);

}  // namespace platform::d3d9
