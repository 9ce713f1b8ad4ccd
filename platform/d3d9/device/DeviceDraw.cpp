// Drawing: user-pointer draws gathered into batches, one upload and one GL
// draw call per batch; draws from vertex and index buffers; patches.
#include "d3d9/device/Device.h"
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

void Device::flush() {
    if (batch.empty()) {
        return;
    }
    if (!makeCurrent() || !applyState()) {
        batch.clear();
        return;
    }
    const auto& vertexBytes = batch.vertexBytes();
    const auto& indices = batch.indexList();
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexBytes.size()), vertexBytes.data(), GL_STREAM_DRAW);
    if ((dirty & kDirtyLayout) || batch.fvf() != appliedFvf || batch.stride() != appliedStride) {
        VertexLayout layout;
        VertexLayout::describe(batch.fvf(), layout);
        const GLsizei stride = GLsizei(batch.stride());
        glVertexAttribPointer(kPositionAttribute, layout.pretransformed ? 4 : 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        if (layout.hasDiffuse) {
            glEnableVertexAttribArray(kDiffuseAttribute);
            glVertexAttribPointer(kDiffuseAttribute, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                  reinterpret_cast<const void*>(uintptr_t(layout.diffuseOffset)));
        } else {
            // Without a diffuse colour Direct3D uses opaque white.
            glDisableVertexAttribArray(kDiffuseAttribute);
            glVertexAttrib4f(kDiffuseAttribute, 1.0f, 1.0f, 1.0f, 1.0f);
        }
        if (layout.hasTexCoord) {
            glEnableVertexAttribArray(kTexCoordAttribute);
            glVertexAttribPointer(kTexCoordAttribute, 2, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(uintptr_t(layout.texCoordOffset)));
        } else {
            glDisableVertexAttribArray(kTexCoordAttribute);
            glVertexAttrib4f(kTexCoordAttribute, 0.0f, 0.0f, 0.0f, 1.0f);
        }
        appliedFvf = batch.fvf();
        appliedStride = batch.stride();
        dirty &= ~kDirtyLayout;
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STREAM_DRAW);
    glDrawElements(batch.mode(), GLsizei(indices.size()), GL_UNSIGNED_INT, nullptr);
    target->markDrawn();
    batch.clear();
}

}  // namespace platform::d3d9
