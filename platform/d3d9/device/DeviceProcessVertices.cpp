// ProcessVertices: the fixed-function vertex transform run on the CPU, from
// the streams the current declaration reads into a vertex buffer of
// screen-space vertices (x, y in pixels, z in the viewport's depth range,
// 1/w), lit as the vertex stage lights them when LIGHTING is on, the
// colours copied along otherwise, texture coordinates copied along.
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "d3d9/device/Device.h"
#include "d3d9/device/NotImplemented.h"
#include "d3d9/pipeline/Lighting.h"
#include "d3d9/resources/VertexBuffer.h"
#include "d3d9/resources/VertexDeclaration.h"
#include "d3d9/resources/VertexFormat.h"

namespace platform::d3d9 {

namespace {

using Values = std::array<float, 4>;

// Whether ProcessVertices reads or writes an element of this type.
bool handled(BYTE type) { return type <= D3DDECLTYPE_D3DCOLOR; }

// An element's value as four floats; what the type lacks is (0, 0, 0, 1).
Values readElement(const BYTE* at, BYTE type) {
    // The defaults stay wherever the element has fewer components: a FLOAT2 holding (0.5, 0.25)
    // comes back as (0.5, 0.25, 0, 1), so a position without w still transforms as a point.
    Values out{0, 0, 0, 1};
    if (type == D3DDECLTYPE_D3DCOLOR) {
        DWORD color = 0;
        std::memcpy(&color, at, 4);
        // A D3DCOLOR is packed as 0xAARRGGBB, so red comes from bits 16 to 23 and alpha from the
        // top byte: 0x80FF0000 reads as (1, 0, 0, 0.502).
        out = {float((color >> 16) & 0xff) / 255.0f, float((color >> 8) & 0xff) / 255.0f, float(color & 0xff) / 255.0f,
               float(color >> 24) / 255.0f};
    } else {
        // D3DDECLTYPE_FLOAT1 to FLOAT4 are 0 to 3, so type + 1 is the number of floats: FLOAT3
        // copies 12 bytes. Only types that pass handled() may come here, since a larger value
        // would run past the four floats.
        std::memcpy(out.data(), at, (type + 1) * sizeof(float));
    }
    return out;
}

// The inverse of readElement, with the same limit on types. A type with fewer components than four
// takes the leading ones and drops the rest, and memcpy spares the target any alignment.
void writeElement(BYTE* at, BYTE type, const Values& value) {
    if (type == D3DDECLTYPE_D3DCOLOR) {
        // The clamp keeps an over-bright channel from spilling into its neighbour's bits, and the
        // added 0.5 rounds to nearest: 0.5 becomes 128, and 1.0 becomes 255.5, cut to 255.
        const auto channel = [](float v) { return DWORD(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
        const DWORD color =
            channel(value[3]) << 24 | channel(value[0]) << 16 | channel(value[1]) << 8 | channel(value[2]);
        std::memcpy(at, &color, 4);
    } else {
        std::memcpy(at, value.data(), (type + 1) * sizeof(float));
    }
}

// The vector is a row on the left of the matrix, as Direct3D has it, so a translation sits in row
// 3 and only counts as far as w is not zero.
Values transform(const Values& v, const D3DMATRIX& m) {
    Values out{};
    for (int c = 0; c < 4; ++c) {
        out[c] = v[0] * m.m[0][c] + v[1] * m.m[1][c] + v[2] * m.m[2][c] + v[3] * m.m[3][c];
    }
    return out;
}

// What an element of the source gives for a usage: its value, or what
// Direct3D takes for one that is missing (white diffuse, black specular).
Values sourceValue(const RecordedState& state, const VertexDeclaration& declaration, BYTE usage, BYTE index,
                   UINT vertex) {
    const D3DVERTEXELEMENT9* element = declaration.find(usage, index);
    if (element != nullptr && handled(element->Type)) {
        const StreamSource& stream = state.streams[element->Stream];
        const VertexBuffer* buffer = vertexBufferOf(stream.buffer.get());
        // The offset is worked out in 64 bits so that a large vertex index cannot wrap round to a
        // place inside the buffer. The whole element must fit; one that would end past the buffer
        // gets the same default as a missing one.
        const uint64_t at = stream.offset + uint64_t(vertex) * stream.stride + element->Offset;
        if (buffer != nullptr && at + declTypeSize(element->Type) <= buffer->storage().length()) {
            return readElement(buffer->storage().data() + at, element->Type);
        }
    }
    const bool diffuse = usage == D3DDECLUSAGE_COLOR && index == 0;
    return diffuse ? Values{1, 1, 1, 1} : Values{0, 0, 0, usage == D3DDECLUSAGE_COLOR ? 0.0f : 1.0f};
}

// The colours lighting gives the vertex: its position and normal in camera
// space (the position divided by w, as the vertex stage does).
LitColors litColors(const RecordedState& state, const VertexLighting& lighting, const D3DMATRIX& worldView,
                    const float normals[9], UINT vertex, const VertexDeclaration& input) {
    const Values eye4 = transform(sourceValue(state, input, D3DDECLUSAGE_POSITION, 0, vertex), worldView);
    // A w of zero is replaced by 1, so that the division below gives finite coordinates.
    const float w = eye4[3] != 0.0f ? eye4[3] : 1.0f;
    const Values n = sourceValue(state, input, D3DDECLUSAGE_NORMAL, 0, vertex);
    const bool hasNormal = input.find(D3DDECLUSAGE_NORMAL, 0) != nullptr;
    std::array<float, 3> normal{};
    // Without a normal in the declaration the loop never runs and lighting gets a zero normal. The
    // normal is a row vector too, multiplied by the 3x3 matrix stored row by row in normals; its w
    // plays no part.
    for (int c = 0; hasNormal && c < 3; ++c) {
        normal[size_t(c)] = n[0] * normals[c] + n[1] * normals[3 + c] + n[2] * normals[6 + c];
    }
    return lighting.light({eye4[0] / w, eye4[1] / w, eye4[2] / w}, normal,
                          sourceValue(state, input, D3DDECLUSAGE_COLOR, 0, vertex),
                          sourceValue(state, input, D3DDECLUSAGE_COLOR, 1, vertex));
}

}  // namespace

HRESULT Device::ProcessVertices(UINT srcStartIndex, UINT destIndex, UINT vertexCount,
                                IDirect3DVertexBuffer9* destBuffer, IDirect3DVertexDeclaration9* vertexDecl,
                                DWORD flags) {
    const VertexDeclaration* input = declarationOf(state.declaration.get());
    VertexBuffer* dest = vertexBufferOf(destBuffer);
    // D3DPV_DONOTCOPYDATA is the one flag accepted; a call with any other bit set fails before
    // anything is written.
    if (input == nullptr || dest == nullptr || vertexCount == 0 || (flags & ~DWORD(D3DPV_DONOTCOPYDATA)) != 0) {
        return D3DERR_INVALIDCALL;
    }
    if (state.vertexShader) {
        return notImplemented("IDirect3DDevice9::ProcessVertices with a vertex shader");
    }
    // The output's layout: the declaration given, else the buffer's FVF.
    D3DVERTEXBUFFER_DESC desc{};
    dest->GetDesc(&desc);
    std::vector<D3DVERTEXELEMENT9> outputs;
    UINT outputSize = 0;
    if (vertexDecl != nullptr) {
        const VertexDeclaration* given = declarationOf(vertexDecl);
        outputs.assign(given->terminated(), given->terminated() + given->count());
        outputSize = given->streamSpan(0);
    } else if (desc.FVF == 0 || !fvfElements(desc.FVF, outputs, &outputSize)) {
        return D3DERR_INVALIDCALL;
    }
    // The results are screen-space vertices, so the layout must offer a four-float POSITIONT in
    // stream 0, with room for x, y, z and 1/w.
    const bool screenPosition = std::any_of(outputs.begin(), outputs.end(), [](const D3DVERTEXELEMENT9& e) {
        return e.Stream == 0 && e.Usage == D3DDECLUSAGE_POSITIONT && e.Type == D3DDECLTYPE_FLOAT4;
    });
    // The last vertex written must end inside the buffer. The sum and product are 64-bit so they
    // cannot wrap: destIndex 10 with 4 vertices of 20 bytes needs 280 bytes. This also keeps the
    // 32-bit offsets given to Lock below in range.
    if (!screenPosition || outputSize == 0 || uint64_t(destIndex + uint64_t(vertexCount)) * outputSize > desc.Size) {
        return D3DERR_INVALIDCALL;
    }
    flush();

    D3DMATRIX worldView{}, clip{};
    const auto multiply = [](const D3DMATRIX& a, const D3DMATRIX& b, D3DMATRIX& out) {
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                out.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] +
                              a.m[r][3] * b.m[3][c];
            }
        }
    };
    // With row vectors the first transform stands on the left: world, then view, then projection.
    // worldView is kept apart because lighting works in camera space.
    multiply(state.world[0], state.view, worldView);
    multiply(worldView, state.projection, clip);
    const D3DVIEWPORT9& viewport = state.viewport;
    // Vertices that are already in screen space have no camera-space position to light, so they
    // take the copying path even when LIGHTING is on.
    const bool lit = state.renderStates[D3DRS_LIGHTING] != FALSE && !input->pretransformed();
    std::optional<VertexLighting> lighting;
    float normals[9] = {};
    if (lit) {
        lighting.emplace(state, input->find(D3DDECLUSAGE_COLOR, 0) != nullptr,
                         input->find(D3DDECLUSAGE_COLOR, 1) != nullptr);
        normalMatrix(worldView, normals);
    }

    void* bits = nullptr;
    // Only the range to be written is locked, so bits points at vertex destIndex and the loop
    // counts from zero.
    if (FAILED(destBuffer->Lock(destIndex * outputSize, vertexCount * outputSize, &bits, 0))) {
        return D3DERR_INVALIDCALL;
    }
    for (UINT i = 0; i < vertexCount; ++i) {
        BYTE* out = static_cast<BYTE*>(bits) + size_t(i) * outputSize;
        const UINT vertex = srcStartIndex + i;
        LitColors colors;
        // Both colours come from one lighting run per vertex, made before the element loop so that
        // the diffuse and specular elements share it.
        if (lit) {
            colors = litColors(state, *lighting, worldView, normals, vertex, *input);
        }
        for (const D3DVERTEXELEMENT9& element : outputs) {
            // A skipped element leaves its bytes in the destination unwritten.
            if (element.Stream != 0 || !handled(element.Type)) {
                continue;
            }
            if (element.Usage == D3DDECLUSAGE_POSITIONT) {
                Values position = sourceValue(state, *input, D3DDECLUSAGE_POSITIONT, 0, vertex);
                if (!input->pretransformed()) {
                    const Values c = transform(sourceValue(state, *input, D3DDECLUSAGE_POSITION, 0, vertex), clip);
                    // A clip w of zero gives rhw 0, which puts the vertex at the centre of the
                    // viewport instead of dividing by zero.
                    const float rhw = c[3] != 0.0f ? 1.0f / c[3] : 0.0f;
                    // Clip x and y of -1 to 1 after the division map to the viewport, with y
                    // turned over because screen y grows downwards. In a 640x480 viewport at (0,
                    // 0) with depth 0 to 1, clip (2, 2, 1, 4) has rhw 0.25 and lands at (480, 120,
                    // 0.25, 0.25).
                    position = {(c[0] * rhw + 1.0f) * 0.5f * float(viewport.Width) + float(viewport.X),
                                (1.0f - c[1] * rhw) * 0.5f * float(viewport.Height) + float(viewport.Y),
                                viewport.MinZ + c[2] * rhw * (viewport.MaxZ - viewport.MinZ), rhw};
                }
                writeElement(out + element.Offset, element.Type, position);
            } else if (lit && element.Usage == D3DDECLUSAGE_COLOR && element.UsageIndex < 2) {
                // Lit colours are results, not copies, so D3DPV_DONOTCOPYDATA does not hold them
                // back. Colour indices from 2 up are not lit and fall to the copying branch.
                writeElement(out + element.Offset, element.Type,
                             element.UsageIndex == 0 ? colors.diffuse : colors.specular);
            } else if ((flags & D3DPV_DONOTCOPYDATA) == 0 &&
                       (element.Usage == D3DDECLUSAGE_COLOR || element.Usage == D3DDECLUSAGE_TEXCOORD ||
                        element.Usage == D3DDECLUSAGE_PSIZE)) {
                // An element the source lacks is still written, with the default from sourceValue:
                // a missing FLOAT2 texture coordinate becomes (0, 0).
                writeElement(out + element.Offset, element.Type,
                             sourceValue(state, *input, element.Usage, element.UsageIndex, vertex));
            }
        }
    }
    destBuffer->Unlock();
    return D3D_OK;
}

}  // namespace platform::d3d9
