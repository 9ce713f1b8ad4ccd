#include "d3d9/device/DrawBatch.h"

#include <cstring>

namespace platform::d3d9 {

bool VertexLayout::describe(DWORD fvf, VertexLayout& layout) {
    layout = VertexLayout{};
    layout.fvf = fvf;
    UINT offset = 0;
    UINT count = 0;
    auto add = [&](BYTE type, BYTE usage, BYTE index, UINT bytes) {
        layout.elements[count++] = {0, WORD(offset), type, D3DDECLMETHOD_DEFAULT, usage, index};
        offset += bytes;
    };
    switch (fvf & D3DFVF_POSITION_MASK) {
        case D3DFVF_XYZ: add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0, 12); break;
        case D3DFVF_XYZRHW:
            add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0, 16);
            layout.pretransformed = true;
            break;
        default: return false;
    }
    if (fvf & D3DFVF_NORMAL) {
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0, 12);
    }
    if (fvf & D3DFVF_PSIZE) {
        add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0, 4);
    }
    if (fvf & D3DFVF_DIFFUSE) {
        layout.hasDiffuse = true;
        layout.diffuseOffset = offset;
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0, 4);
    }
    if (fvf & D3DFVF_SPECULAR) {
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1, 4);
    }
    UINT sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    if (sets > 8) {
        return false;
    }
    for (UINT set = 0; set < sets; ++set) {
        // D3DFVF_TEXCOORDSIZEn: 0 two floats, 1 three, 2 four, 3 one.
        static const BYTE kTypes[4] = {D3DDECLTYPE_FLOAT2, D3DDECLTYPE_FLOAT3, D3DDECLTYPE_FLOAT4, D3DDECLTYPE_FLOAT1};
        static const UINT kFloats[4] = {2, 3, 4, 1};
        UINT format = (fvf >> (16 + set * 2)) & 3;
        if (set == 0) {
            layout.hasTexCoord = kFloats[format] >= 2;
            layout.texCoordOffset = offset;
        }
        add(kTypes[format], D3DDECLUSAGE_TEXCOORD, BYTE(set), kFloats[format] * 4);
    }
    layout.elements[count] = D3DDECL_END();
    layout.size = offset;
    return true;
}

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

void DrawBatch::begin(DWORD fvf, UINT stride, GLenum mode) {
    clear();
    batchFvf = fvf;
    batchStride = stride;
    batchMode = mode;
}

void DrawBatch::clear() {
    vertexTotal = 0;
    vertexData.clear();
    indices.clear();
}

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
            // Odd triangles swap their first two vertices to keep the strip's facing.
            for (UINT i = 0; i < primitiveCount; ++i) {
                bool odd = (i & 1) != 0;
                indices.push_back(base + source(odd ? i + 1 : i));
                indices.push_back(base + source(odd ? i : i + 1));
                indices.push_back(base + source(i + 2));
            }
            break;
        case D3DPT_TRIANGLEFAN:
            for (UINT i = 0; i < primitiveCount; ++i) {
                indices.push_back(base + source(0));
                indices.push_back(base + source(i + 1));
                indices.push_back(base + source(i + 2));
            }
            break;
        default: break;  // refused before it gets here
    }
}

void DrawBatch::addPrimitives(D3DPRIMITIVETYPE type, UINT primitiveCount, const BYTE* vertices, UINT count) {
    uint32_t base = appendVertices(vertices, count);
    appendIndices(type, primitiveCount, base, [](UINT i) { return uint32_t(i); });
}

template <typename Index>
void DrawBatch::addIndexed(D3DPRIMITIVETYPE type, UINT primitiveCount, const Index* indexData,
                           const BYTE* vertices, UINT first, UINT count) {
    uint32_t base = appendVertices(vertices + size_t(first) * batchStride, count);
    appendIndices(type, primitiveCount, base, [indexData, first](UINT i) { return uint32_t(indexData[i]) - first; });
}

template void DrawBatch::addIndexed<uint16_t>(D3DPRIMITIVETYPE, UINT, const uint16_t*, const BYTE*, UINT, UINT);
template void DrawBatch::addIndexed<uint32_t>(D3DPRIMITIVETYPE, UINT, const uint32_t*, const BYTE*, UINT, UINT);

}  // namespace platform::d3d9
