/*
 * Copies the vertices of an indexed triangle list so that no two corners share one, then shifts
 * the flagged float texture coordinates of each triangle in the copies. The copying has to come
 * first: a vertex on the seam may need different coordinates in neighbouring triangles. The input
 * arrays are left as they are.
 */
#include "d3d9/pipeline/CylindricalWrap.h"

#include <cmath>
#include <cstring>

namespace platform::d3d9 {

namespace {

UINT floatCount(BYTE type) {
    switch (type) {
        case D3DDECLTYPE_FLOAT1: return 1;
        case D3DDECLTYPE_FLOAT2: return 2;
        case D3DDECLTYPE_FLOAT3: return 3;
        case D3DDECLTYPE_FLOAT4: return 4;
        default: return 0;  // only float coordinates wrap
    }
}

// Goes through memcpy because a vertex layout need not align its floats.
float readFloat(const BYTE* at) {
    float value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

void writeFloat(BYTE* at, float value) { std::memcpy(at, &value, sizeof value); }

}  // namespace

void wrapTriangles(const std::vector<BYTE>& vertices, const std::vector<uint32_t>& indices, UINT stride,
                   const D3DVERTEXELEMENT9* elements, const WrapFlags& wrap, std::vector<BYTE>& wrappedVertices,
                   std::vector<uint32_t>& wrappedIndices) {
    // One output vertex for each index, so the new indices simply count up from 0.
    wrappedVertices.resize(indices.size() * stride);
    wrappedIndices.resize(indices.size());
    for (size_t i = 0; i < indices.size(); ++i) {
        std::memcpy(&wrappedVertices[i * stride], &vertices[size_t(indices[i]) * stride], stride);
        wrappedIndices[i] = uint32_t(i);
    }
    // The element list must end with the D3DDECL_END entry, whose stream is 0xff; nothing else
    // stops this loop.
    for (const D3DVERTEXELEMENT9* e = elements; e->Stream != 0xff; ++e) {
        if (e->Usage != D3DDECLUSAGE_TEXCOORD || e->UsageIndex >= 8 || wrap.sets[e->UsageIndex] == 0) {
            continue;
        }
        const UINT count = floatCount(e->Type);
        for (UINT component = 0; component < count; ++component) {
            if (((wrap.sets[e->UsageIndex] >> component) & 1) == 0) {
                continue;
            }
            const size_t offset = e->Offset + component * sizeof(float);
            // One or two indices left over at the end are copied but not wrapped.
            for (size_t corner = 0; corner + 2 < indices.size(); corner += 3) {
                BYTE* first = &wrappedVertices[corner * stride + offset];
                const float anchor = readFloat(first);
                for (size_t k = 1; k < 3; ++k) {
                    BYTE* at = first + k * stride;
                    const float value = readFloat(at);
                    // With an anchor of 0.9, a value of 0.1 gives round(-0.8) = -1 and becomes
                    // 1.1, so the edge spans 0.2 and not 0.8.
                    writeFloat(at, value - std::round(value - anchor));
                }
            }
        }
    }
}

}  // namespace platform::d3d9
