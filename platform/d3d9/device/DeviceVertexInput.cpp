// Vertex input: vertex and index buffers, vertex declarations and FVF codes,
// stream sources and their frequencies, the index buffer.
#include <cstdio>

#include "d3d9/device/Device.h"
#include "d3d9/device/NotImplemented.h"
#include "d3d9/resources/IndexBuffer.h"
#include "d3d9/resources/VertexBuffer.h"
#include "d3d9/resources/VertexDeclaration.h"
#include "d3d9/resources/VertexFormat.h"

namespace platform::d3d9 {

namespace {

// Larger buffers are refused rather than half made.
constexpr UINT kMaxBufferBytes = 1u << 30;

// Passes the reference a new buffer was made with on to the caller. When the storage could not be
// had, that reference is dropped and out is left as it was, which is the null both callers store
// there beforehand.
template <typename Made, typename Interface>
HRESULT handOut(Made* made, Interface** out) {
    if (!made->storage().valid()) {
        made->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *out = made;
    return D3D_OK;
}

}  // namespace

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                   IDirect3DVertexBuffer9** vertexBuffer, HANDLE* sharedHandle) {
    if (vertexBuffer == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *vertexBuffer = nullptr;
    // An FVF buffer must hold at least one vertex of its format.
    const UINT vertexSize = fvf != 0 ? fvfVertexSize(fvf) : 0;
    // With an FVF code the length is measured against one vertex: D3DFVF_XYZ | D3DFVF_DIFFUSE
    // takes 12 + 4 = 16 bytes, so a length of 12 is refused and 16 passes. A code whose size comes
    // out as 0 is refused too. With fvf 0 only the length itself must not be 0.
    if (length == 0 || sharedHandle != nullptr || pool > D3DPOOL_SCRATCH || (fvf != 0 && vertexSize == 0) ||
        (fvf != 0 && length < vertexSize)) {
        return D3DERR_INVALIDCALL;
    }
    // A length of exactly kMaxBufferBytes still passes. One byte more is answered as lack of
    // memory, not as an invalid call, since the arguments themselves are well formed.
    if (length > kMaxBufferBytes) {
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    // Comes after the argument checks, so a bad call gets D3DERR_INVALIDCALL even when the context
    // cannot be made current.
    if (!makeCurrent()) {
        return D3DERR_DEVICELOST;
    }
    return handOut(new VertexBuffer(link, length, usage, fvf, pool), vertexBuffer);
}

HRESULT Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DIndexBuffer9** indexBuffer, HANDLE* sharedHandle) {
    if (indexBuffer == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *indexBuffer = nullptr;
    // An index buffer has no vertex format to measure against. Its format must be one of the two
    // index formats, of two or four bytes an index.
    if (length == 0 || sharedHandle != nullptr || pool > D3DPOOL_SCRATCH ||
        (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32)) {
        return D3DERR_INVALIDCALL;
    }
    if (length > kMaxBufferBytes) {
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    if (!makeCurrent()) {
        return D3DERR_DEVICELOST;
    }
    return handOut(new IndexBuffer(link, length, usage, format, pool), indexBuffer);
}

HRESULT Device::CreateVertexDeclaration(const D3DVERTEXELEMENT9* vertexElements, IDirect3DVertexDeclaration9** decl) {
    if (decl == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *decl = nullptr;
    // The elements are read into a local vector and moved into the declaration only once they are
    // accepted, so a refused call leaves *decl null. The 0 passed as the last argument stands
    // where declarationForFvf passes its code.
    std::vector<D3DVERTEXELEMENT9> elements;
    const char* problem = nullptr;
    if (!readDeclaration(vertexElements, elements, &problem)) {
        std::fprintf(stderr, "d3d9: CreateVertexDeclaration refuses the elements: %s\n", problem);
        return D3DERR_INVALIDCALL;
    }
    *decl = new VertexDeclaration(link, std::move(elements), 0);
    return D3D_OK;
}

// Answers the one declaration kept for an FVF code, making it on first use, so the same code gives
// the same pointer while its entry stays in the map. The cache keeps the reference: the caller
// gets a borrowed pointer and must not release it. A code that yields no elements gives null.
IDirect3DVertexDeclaration9* Device::declarationForFvf(DWORD fvf) {
    ComRef<IDirect3DVertexDeclaration9>& cached = fvfDeclarations[fvf];
    if (!cached) {
        std::vector<D3DVERTEXELEMENT9> elements;
        if (!fvfElements(fvf, elements)) {
            // The lookup above has already inserted an empty entry for this code. It is taken out
            // again, and cached must not be used after this line because it refers into that
            // entry.
            fvfDeclarations.erase(fvf);
            return nullptr;
        }
        auto* made = new VertexDeclaration(link, std::move(elements), fvf);
        cached.reset(made);
        // The cache took its own reference in reset, so the one from construction is given back
        // and the map is left as the holder.
        made->Release();
    }
    return cached.get();
}

HRESULT Device::SetVertexDeclaration(IDirect3DVertexDeclaration9* decl) {
    // The same pointer alone is not enough to stop here. After SetFVF the current declaration may
    // be the one passed in while fvf is still set, and then the call has to go on to clear fvf.
    if (state.declaration == decl && state.fvf == 0) {
        return D3D_OK;
    }
    // Has to run before the record changes, so that draws gathered so far go out with the
    // declaration they were issued under.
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
    // A nonzero code counts as already set only if it has a declaration; one that gave none is
    // tried again. With fvf 0, SetFVF(0) returns here and leaves a declaration from
    // SetVertexDeclaration in place.
    if (next == state.fvf && (next == 0 || state.declaration)) {
        return D3D_OK;
    }
    flush();
    state.fvf = next;
    // The declaration of the code (none for a code without a position).
    state.declaration.reset(next != 0 ? declarationForFvf(next) : nullptr);
    ++state.declarationVersion;
    changed(kDirtyProgram | kDirtyLayout);
    return D3D_OK;
}

// Answers 0 after SetVertexDeclaration, even if the declaration set was one made from an FVF code.
HRESULT Device::GetFVF(DWORD* out) {
    if (out == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *out = state.fvf;
    return D3D_OK;
}

// Records the binding and raises streamVersion only when the buffer, offset or stride differs. A
// null buffer takes the same path, with its offset and stride recorded too. The stream's frequency
// is left alone.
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
    // All three outputs are required, and nothing is written unless all of them and the stream
    // number pass.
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
    // Splits the setting into its flag bits and the count below them: D3DSTREAMSOURCE_INDEXEDDATA
    // | 100 gives that flag and 100, a plain 1 gives kind 0 and count 1.
    const UINT kind = setting & (D3DSTREAMSOURCE_INDEXEDDATA | D3DSTREAMSOURCE_INSTANCEDATA);
    const UINT count = setting & ~(D3DSTREAMSOURCE_INDEXEDDATA | D3DSTREAMSOURCE_INSTANCEDATA);
    // Both kinds at once, 0 with neither, or instance data on stream 0 mean
    // nothing; a kind with a count of 0 is kept (and draws as a count of 1).
    if (streamNumber >= RecordedState::kStreams ||
        kind == (D3DSTREAMSOURCE_INDEXEDDATA | D3DSTREAMSOURCE_INSTANCEDATA) || (kind == 0 && count == 0) ||
        (kind == D3DSTREAMSOURCE_INSTANCEDATA && streamNumber == 0)) {
        return D3DERR_INVALIDCALL;
    }
    // The setting is stored whole, flags included, so GetStreamSourceFreq returns just what was
    // set. It shares streamVersion with SetStreamSource.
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
    // Compares the pointer, not the contents: binding the same buffer again does not raise
    // indexVersion, even if its data has changed.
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
