// Drawing: user-pointer draws gathered into batches, one upload and one GL
// draw call per batch; draws from vertex and index buffers; patches.
#include "d3d9/device/Device.h"
#include "d3d9/pipeline/CylindricalWrap.h"
#include "d3d9/device/NotImplemented.h"

namespace platform::d3d9 {

namespace {

// A batch this large is drawn before more is added.
constexpr size_t kBatchBytesLimit = 8u << 20;

bool validDraw(DWORD fvf, UINT primitiveCount, const void* vertices, UINT stride, VertexLayout& layout) {
    return vertices != nullptr && primitiveCount > 0 && primitiveCount <= 0xfffff && stride > 0 &&
           VertexLayout::describe(fvf, layout) && stride >= layout.size;
}

}  // namespace

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE, UINT, UINT) {
    return notImplemented("IDirect3DDevice9::DrawPrimitive");
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE, INT, UINT, UINT, UINT, UINT) {
    return notImplemented("IDirect3DDevice9::DrawIndexedPrimitive");
}

HRESULT Device::ProcessVertices(UINT, UINT, UINT, IDirect3DVertexBuffer9*, IDirect3DVertexDeclaration9*, DWORD) {
    return notImplemented("IDirect3DDevice9::ProcessVertices");
}

HRESULT Device::DrawRectPatch(UINT, const float*, const D3DRECTPATCH_INFO*) {
    return notImplemented("IDirect3DDevice9::DrawRectPatch");
}

HRESULT Device::DrawTriPatch(UINT, const float*, const D3DTRIPATCH_INFO*) {
    return notImplemented("IDirect3DDevice9::DrawTriPatch");
}

HRESULT Device::DeletePatch(UINT) { return notImplemented("IDirect3DDevice9::DeletePatch"); }

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) {
    VertexLayout layout;
    GLenum mode = 0;
    if (!DrawBatch::listMode(type, mode) || !validDraw(state.fvf, primitiveCount, vertices, stride, layout)) {
        return D3DERR_INVALIDCALL;
    }
    if (!batch.accepts(state.fvf, stride, mode) || batch.vertexBytes().size() > kBatchBytesLimit) {
        flush();
        batch.begin(state.fvf, stride, mode);
    }
    batch.addPrimitives(type, primitiveCount, static_cast<const BYTE*>(vertices),
                        DrawBatch::vertexCount(type, primitiveCount));
    return D3D_OK;
}

HRESULT Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertices,
                                       UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                       const void* vertices, UINT stride) {
    VertexLayout layout;
    GLenum mode = 0;
    if (!DrawBatch::listMode(type, mode) || indexData == nullptr || numVertices == 0 || numVertices > 0xffffff ||
        (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32) ||
        !validDraw(state.fvf, primitiveCount, vertices, stride, layout)) {
        return D3DERR_INVALIDCALL;
    }
    // Every index must name one of the vertices the caller says it passes.
    const uint64_t end = uint64_t(minVertexIndex) + numVertices;
    const UINT count = DrawBatch::vertexCount(type, primitiveCount);
    auto allInside = [&](auto* indices) {
        for (UINT i = 0; i < count; ++i) {
            if (indices[i] < minVertexIndex || indices[i] >= end) {
                return false;
            }
        }
        return true;
    };
    const auto* bytes = static_cast<const BYTE*>(vertices);
    if (!batch.accepts(state.fvf, stride, mode) || batch.vertexBytes().size() > kBatchBytesLimit) {
        flush();
        batch.begin(state.fvf, stride, mode);
    }
    if (indexFormat == D3DFMT_INDEX16) {
        const auto* indices = static_cast<const uint16_t*>(indexData);
        if (!allInside(indices)) {
            return D3DERR_INVALIDCALL;
        }
        batch.addIndexed(type, primitiveCount, indices, bytes, minVertexIndex, numVertices);
    } else {
        const auto* indices = static_cast<const uint32_t*>(indexData);
        if (!allInside(indices)) {
            return D3DERR_INVALIDCALL;
        }
        batch.addIndexed(type, primitiveCount, indices, bytes, minVertexIndex, numVertices);
    }
    return D3D_OK;
}

// Feeds each input the vertex half reads from the element of the same usage,
// or gives it Direct3D's default: opaque white for the diffuse colour, black
// for the specular one, (0, 0, 0, 1) otherwise.
void Device::bindVertexInputs(const VertexLayout& layout, GLsizei stride) {
    for (GLuint location = 0; location < 16; ++location) {
        glDisableVertexAttribArray(location);
    }
    for (const VertexInput& input : vertexHalf->inputs()) {
        const D3DVERTEXELEMENT9* found = nullptr;
        for (const D3DVERTEXELEMENT9* e = layout.elements; e->Stream != 0xff; ++e) {
            if (e->Usage == input.usage && e->UsageIndex == input.usageIndex) {
                found = e;
            }
        }
        const void* offset = found != nullptr ? reinterpret_cast<const void*>(uintptr_t(found->Offset)) : nullptr;
        if (found != nullptr && found->Type == D3DDECLTYPE_D3DCOLOR) {
            glEnableVertexAttribArray(input.location);
            glVertexAttribPointer(input.location, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, offset);
        } else if (found != nullptr && found->Type <= D3DDECLTYPE_FLOAT4) {
            glEnableVertexAttribArray(input.location);
            glVertexAttribPointer(input.location, GLint(found->Type) + 1, GL_FLOAT, GL_FALSE, stride, offset);
        } else if (input.usage == D3DDECLUSAGE_COLOR) {
            const float shade = input.usageIndex == 0 ? 1.0f : 0.0f;
            glVertexAttrib4f(input.location, shade, shade, shade, shade);
        } else {
            glVertexAttrib4f(input.location, 0.0f, 0.0f, 0.0f, 1.0f);
        }
    }
}

void Device::flush() {
    if (batch.empty()) {
        return;
    }
    if (!makeCurrent() || !applyState()) {
        batch.clear();
        return;
    }
    VertexLayout layout;
    VertexLayout::describe(batch.fvf(), layout);
    const std::vector<BYTE>* vertexBytes = &batch.vertexBytes();
    const std::vector<uint32_t>* indices = &batch.indexList();
    WrapFlags wrap;
    for (DWORD set = 0; set < 8; ++set) {
        wrap.sets[set] = state.renderStates[D3DRS_WRAP0 + set] & 0xf;
    }
    std::vector<BYTE> wrappedVertices;
    std::vector<uint32_t> wrappedIndices;
    if (batch.mode() == GL_TRIANGLES && wrap.any()) {
        wrapTriangles(*vertexBytes, *indices, batch.stride(), layout.elements, wrap, wrappedVertices, wrappedIndices);
        vertexBytes = &wrappedVertices;
        indices = &wrappedIndices;
    }
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexBytes->size()), vertexBytes->data(), GL_STREAM_DRAW);
    if ((dirty & kDirtyLayout) || batch.fvf() != appliedFvf || batch.stride() != appliedStride ||
        vertexHalf != inputsHalf) {
        bindVertexInputs(layout, GLsizei(batch.stride()));
        appliedFvf = batch.fvf();
        appliedStride = batch.stride();
        inputsHalf = vertexHalf;
        dirty &= ~kDirtyLayout;
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices->size() * sizeof(uint32_t)), indices->data(),
                 GL_STREAM_DRAW);
    glDrawElements(batch.mode(), GLsizei(indices->size()), GL_UNSIGNED_INT, nullptr);
    targets.drawn();
    batch.clear();
}

}  // namespace platform::d3d9
