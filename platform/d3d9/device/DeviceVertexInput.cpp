// Vertex input: vertex and index buffers, vertex declarations and FVF codes,
// stream sources and their frequencies, the index buffer.
#include "d3d9/device/Device.h"
#include "d3d9/device/NotImplemented.h"

namespace platform::d3d9 {

HRESULT Device::CreateVertexBuffer(UINT, DWORD, DWORD, D3DPOOL, IDirect3DVertexBuffer9** vertexBuffer, HANDLE*) {
    if (vertexBuffer != nullptr) {
        *vertexBuffer = nullptr;
    }
    return notImplemented("IDirect3DDevice9::CreateVertexBuffer");
}

HRESULT Device::CreateIndexBuffer(UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DIndexBuffer9** indexBuffer, HANDLE*) {
    if (indexBuffer != nullptr) {
        *indexBuffer = nullptr;
    }
    return notImplemented("IDirect3DDevice9::CreateIndexBuffer");
}

HRESULT Device::CreateVertexDeclaration(const D3DVERTEXELEMENT9*, IDirect3DVertexDeclaration9** decl) {
    if (decl != nullptr) {
        *decl = nullptr;
    }
    return notImplemented("IDirect3DDevice9::CreateVertexDeclaration");
}

HRESULT Device::SetVertexDeclaration(IDirect3DVertexDeclaration9* decl) {
    if (state.declaration == decl && state.fvf == 0) {
        return D3D_OK;
    }
    flush();
    state.declaration.reset(decl);
    state.fvf = 0;
    ++state.declarationVersion;
    changed(kDirtyProgram | kDirtyLayout);
    return D3D_OK;
}

HRESULT Device::GetVertexDeclaration(IDirect3DVertexDeclaration9** decl) {
    if (decl == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    state.declaration.copyTo(decl);
    return D3D_OK;
}

HRESULT Device::SetFVF(DWORD next) {
    if (next == state.fvf) {
        return D3D_OK;
    }
    flush();
    state.fvf = next;
    state.declaration.reset(nullptr);
    ++state.declarationVersion;
    changed(kDirtyProgram | kDirtyLayout);
    return D3D_OK;
}

HRESULT Device::GetFVF(DWORD* out) {
    if (out == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *out = state.fvf;
    return D3D_OK;
}

HRESULT Device::SetStreamSource(UINT streamNumber, IDirect3DVertexBuffer9* streamData, UINT offsetInBytes,
                                UINT stride) {
    if (streamNumber >= RecordedState::kStreams) {
        return D3DERR_INVALIDCALL;
    }
    StreamSource& stream = state.streams[streamNumber];
    if (stream.buffer == streamData && stream.offset == offsetInBytes && stream.stride == stride) {
        return D3D_OK;
    }
    stream.buffer.reset(streamData);
    stream.offset = offsetInBytes;
    stream.stride = stride;
    ++state.streamVersion;
    return D3D_OK;
}

HRESULT Device::GetStreamSource(UINT streamNumber, IDirect3DVertexBuffer9** streamData, UINT* offsetInBytes,
                                UINT* stride) {
    if (streamNumber >= RecordedState::kStreams || streamData == nullptr || offsetInBytes == nullptr ||
        stride == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    const StreamSource& stream = state.streams[streamNumber];
    stream.buffer.copyTo(streamData);
    *offsetInBytes = stream.offset;
    *stride = stream.stride;
    return D3D_OK;
}

HRESULT Device::SetStreamSourceFreq(UINT streamNumber, UINT setting) {
    const UINT kind = setting & (D3DSTREAMSOURCE_INDEXEDDATA | D3DSTREAMSOURCE_INSTANCEDATA);
    const UINT count = setting & ~(D3DSTREAMSOURCE_INDEXEDDATA | D3DSTREAMSOURCE_INSTANCEDATA);
    // Both kinds at once, a count of 0, or instance data on stream 0 mean nothing.
    if (streamNumber >= RecordedState::kStreams ||
        kind == (D3DSTREAMSOURCE_INDEXEDDATA | D3DSTREAMSOURCE_INSTANCEDATA) || count == 0 ||
        (kind == D3DSTREAMSOURCE_INSTANCEDATA && streamNumber == 0)) {
        return D3DERR_INVALIDCALL;
    }
    recordValue(state.streams[streamNumber].frequency, setting, state.streamVersion);
    return D3D_OK;
}

HRESULT Device::GetStreamSourceFreq(UINT streamNumber, UINT* setting) {
    if (streamNumber >= RecordedState::kStreams || setting == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *setting = state.streams[streamNumber].frequency;
    return D3D_OK;
}

HRESULT Device::SetIndices(IDirect3DIndexBuffer9* indexData) {
    if (state.indices == indexData) {
        return D3D_OK;
    }
    state.indices.reset(indexData);
    ++state.indexVersion;
    return D3D_OK;
}

HRESULT Device::GetIndices(IDirect3DIndexBuffer9** indexData) {
    if (indexData == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    state.indices.copyTo(indexData);
    return D3D_OK;
}

}  // namespace platform::d3d9
