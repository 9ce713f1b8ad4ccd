// Drawing: user-pointer draws gathered into batches, one upload and one GL
// draw call per batch; draws from vertex and index buffers, checked so that
// GL never reads past a buffer; patches.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "d3d9/device/Device.h"
#include "d3d9/device/NotImplemented.h"
#include "d3d9/pipeline/CylindricalWrap.h"
#include "d3d9/resources/IndexBuffer.h"
#include "d3d9/resources/VertexBuffer.h"
#include "d3d9/resources/VertexFormat.h"

namespace platform::d3d9 {

namespace {

// A batch this large is drawn before more is added.
constexpr size_t kBatchBytesLimit = 8u << 20;

// The WRAP0..7 render states, the components each wraps.
WrapFlags wrapFlagsOf(const RecordedState& state) {
    WrapFlags wrap;
    for (DWORD set = 0; set < 8; ++set) {
        wrap.sets[set] = state.renderStates[D3DRS_WRAP0 + set] & 0xf;
    }
    return wrap;
}
// The caps' MaxPrimitiveCount.
constexpr UINT kMaxPrimitives = 0xfffff;
constexpr UINT kFrequencyCount = ~(D3DSTREAMSOURCE_INDEXEDDATA | D3DSTREAMSOURCE_INSTANCEDATA);
// The count of a stream frequency setting; INDEXEDDATA | 0 and
// INSTANCEDATA | 0 are accepted and count as 1.
UINT frequencyCount(UINT setting) { return std::max(setting & kFrequencyCount, 1u); }

// The GL mode that draws a primitive type as it stands; false for an unknown type.
bool nativeMode(D3DPRIMITIVETYPE type, GLenum& mode) {
    switch (type) {
        case D3DPT_POINTLIST: mode = GL_POINTS; return true;
        case D3DPT_LINELIST: mode = GL_LINES; return true;
        case D3DPT_LINESTRIP: mode = GL_LINE_STRIP; return true;
        case D3DPT_TRIANGLELIST: mode = GL_TRIANGLES; return true;
        case D3DPT_TRIANGLESTRIP: mode = GL_TRIANGLE_STRIP; return true;
        case D3DPT_TRIANGLEFAN: mode = GL_TRIANGLE_FAN; return true;
        default: return false;
    }
}

// Says once per kind of fault why a draw was refused, and refuses it.
HRESULT refuse(const char* why) {
    reportOnce(why);
    return D3DERR_INVALIDCALL;
}

}  // namespace

// ---- Draws from the caller's memory ----

// The declaration a user-pointer draw reads stream 0 through, or null when it cannot.
const VertexDeclaration* Device::userPointerLayout(UINT primitiveCount, const void* vertices, UINT stride) const {
    const VertexDeclaration* declaration = declarationOf(state.declaration.get());
    if (declaration == nullptr || vertices == nullptr || primitiveCount == 0 || primitiveCount > kMaxPrimitives ||
        stride == 0 || stride < declaration->streamSpan(0)) {
        return nullptr;
    }
    for (UINT stream = 1; stream < RecordedState::kStreams; ++stream) {
        if (declaration->streamSpan(stream) != 0) {
            return nullptr;  // only stream 0 comes from the caller
        }
    }
    return declaration;
}

void Device::gather(const VertexDeclaration& declaration, UINT stride, GLenum mode) {
    if (!batch.accepts(declaration.id(), stride, mode) || batch.vertexBytes().size() > kBatchBytesLimit) {
        flush();
        batch.begin(declaration.id(), stride, mode);
    }
}

// Direct3D unsets stream 0 (and the indices) after a user-pointer draw.
void Device::unsetUserPointerSources(bool indices) {
    StreamSource& stream = state.streams[0];
    if (stream.buffer || stream.offset != 0 || stream.stride != 0) {
        stream.buffer.reset(nullptr);
        stream.offset = stream.stride = 0;
        ++state.streamVersion;
    }
    if (indices && state.indices) {
        state.indices.reset(nullptr);
        ++state.indexVersion;
    }
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) {
    GLenum mode = 0;
    const VertexDeclaration* declaration = userPointerLayout(primitiveCount, vertices, stride);
    if (!DrawBatch::listMode(type, mode) || declaration == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    gather(*declaration, stride, mode);
    batch.addPrimitives(type, primitiveCount, static_cast<const BYTE*>(vertices),
                        DrawBatch::vertexCount(type, primitiveCount));
    unsetUserPointerSources(false);
    return D3D_OK;
}

HRESULT Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertices,
                                       UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                       const void* vertices, UINT stride) {
    GLenum mode = 0;
    const VertexDeclaration* declaration = userPointerLayout(primitiveCount, vertices, stride);
    if (!DrawBatch::listMode(type, mode) || declaration == nullptr || indexData == nullptr || numVertices == 0 ||
        numVertices > 0xffffff || (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32)) {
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
    if (indexFormat == D3DFMT_INDEX16) {
        const auto* indices = static_cast<const uint16_t*>(indexData);
        if (!allInside(indices)) {
            return D3DERR_INVALIDCALL;
        }
        gather(*declaration, stride, mode);
        batch.addIndexed(type, primitiveCount, indices, bytes, minVertexIndex, numVertices);
    } else {
        const auto* indices = static_cast<const uint32_t*>(indexData);
        if (!allInside(indices)) {
            return D3DERR_INVALIDCALL;
        }
        gather(*declaration, stride, mode);
        batch.addIndexed(type, primitiveCount, indices, bytes, minVertexIndex, numVertices);
    }
    unsetUserPointerSources(true);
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
    const VertexDeclaration& declaration = *declarationOf(state.declaration.get());
    const std::vector<BYTE>* vertexBytes = &batch.vertexBytes();
    const std::vector<uint32_t>* indices = &batch.indexList();
    const WrapFlags wrap = wrapFlagsOf(state);
    std::vector<BYTE> wrappedVertices;
    std::vector<uint32_t> wrappedIndices;
    if (batch.mode() == GL_TRIANGLES && wrap.any()) {
        wrapTriangles(*vertexBytes, *indices, batch.stride(), declaration.terminated(), wrap, wrappedVertices,
                      wrappedIndices);
        vertexBytes = &wrappedVertices;
        indices = &wrappedIndices;
    }
    std::vector<BYTE> packedVertices;
    if (hasPackedElements(declaration.terminated(), 0)) {
        packedVertices = *vertexBytes;
        givePackedElementsW(declaration.terminated(), 0, packedVertices.data(), packedVertices.size(), batch.stride());
        vertexBytes = &packedVertices;
    }
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexBytes->size()), vertexBytes->data(), GL_STREAM_DRAW);
    StreamSlots streams{};
    streams[0] = StreamSlot{vertexBuffer, 0, GLsizei(batch.stride()), 0};
    attributes.bind(*vertexHalf, declaration, streams);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices->size() * sizeof(uint32_t)), indices->data(),
                 GL_STREAM_DRAW);
    glDrawElements(batch.mode(), GLsizei(indices->size()), GL_UNSIGNED_INT, nullptr);
    targets.drawn();
    batch.clear();
}

// ---- Draws from vertex and index buffers ----

// Checks that every input the vertex half reads lies inside its stream's
// buffer for vertices [first, last] and the given instances, and says where
// GL reads each stream; false (said once) when something is missing or short.
bool Device::placeStreams(int64_t first, int64_t last, UINT instances, StreamSlots& slots) {
    const VertexDeclaration& declaration = *declarationOf(state.declaration.get());
    if (first < 0) {
        reportOnce("d3d9: a draw refused: its base vertex index reaches below vertex 0");
        return false;
    }
    uint64_t streamEnds[RecordedState::kStreams] = {};
    for (const VertexInput& input : vertexHalf->inputs()) {
        const D3DVERTEXELEMENT9* element = declaration.find(input.usage, input.usageIndex);
        if (element == nullptr) {
            continue;  // the input takes its default
        }
        const StreamSource& stream = state.streams[element->Stream];
        VertexBuffer* buffer = vertexBufferOf(stream.buffer.get());
        if (buffer == nullptr) {
            reportOnce("d3d9: a draw refused: a stream its declaration reads has no vertex buffer");
            return false;
        }
        const UINT frequency = frequencyCount(stream.frequency);
        const bool perInstance = (stream.frequency & D3DSTREAMSOURCE_INSTANCEDATA) != 0;
        const uint64_t lastRecord = stream.stride == 0 ? 0
                                    : perInstance       ? (instances - 1) / frequency
                                                        : uint64_t(last);
        const uint64_t needed = stream.offset + lastRecord * stream.stride + element->Offset +
                                declTypeSize(element->Type);
        if (needed > buffer->storage().length()) {
            reportOnce("d3d9: a draw refused: it would read past the end of a vertex buffer");
            return false;
        }
        buffer->sendPendingWrites();
        StreamSlot& slot = slots[element->Stream];
        slot.buffer = buffer->storage().glBuffer();
        slot.offset = GLintptr(stream.offset);
        slot.stride = GLsizei(stream.stride);
        slot.divisor = stream.stride == 0 ? kRepeatFirstElement : perInstance ? frequency : 0;
        streamEnds[element->Stream] = std::max(streamEnds[element->Stream], needed);
    }
    readPackedStreamsFromCopies(declaration, streamEnds, slots);
    return true;
}

// The streams that hold UDEC3 or DEC3N elements are read from a copy of
// their bytes up to `ends` (from the buffer's own copy), given w = 1 there.
void Device::readPackedStreamsFromCopies(const VertexDeclaration& declaration, const uint64_t (&ends)[RecordedState::kStreams],
                                         StreamSlots& slots) {
    std::vector<BYTE> copies;
    bool copied[RecordedState::kStreams] = {};
    for (UINT s = 0; s < RecordedState::kStreams; ++s) {
        if (ends[s] == 0 || !hasPackedElements(declaration.terminated(), s)) {
            continue;
        }
        const StreamSource& stream = state.streams[s];
        const BYTE* source = vertexBufferOf(stream.buffer.get())->storage().data() + stream.offset;
        const size_t size = size_t(ends[s] - stream.offset);
        const size_t start = (copies.size() + 15) & ~size_t(15);
        copies.resize(start + size);
        std::memcpy(copies.data() + start, source, size);
        givePackedElementsW(declaration.terminated(), s, copies.data() + start, size, stream.stride);
        slots[s].offset = GLintptr(start);
        copied[s] = true;
    }
    if (copies.empty()) {
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, packedStreamBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(copies.size()), copies.data(), GL_STREAM_DRAW);
    for (UINT s = 0; s < RecordedState::kStreams; ++s) {
        if (copied[s]) {
            slots[s].buffer = packedStreamBuffer;
        }
    }
}

// Everything a buffer draw needs before GL draws: the gathered draws out,
// the state applied, the streams checked and bound.
bool Device::prepareBufferDraw(int64_t first, int64_t last, UINT instances) {
    flush();
    if (!makeCurrent() || declarationOf(state.declaration.get()) == nullptr || !applyState()) {
        return false;
    }
    StreamSlots slots{};
    if (!placeStreams(first, last, instances, slots)) {
        return false;
    }
    attributes.bind(*vertexHalf, *declarationOf(state.declaration.get()), slots);
    return true;
}

// Cylindrical wrapping (WRAP0..7) reshapes triangles on the CPU as they are
// gathered, so a triangle draw from buffers with wrapping on is gathered like
// a user-pointer draw, from the buffer's own copy of its bytes. That takes one
// stream and no instancing; the vertex `first` of stream 0, when vertices
// [first, first + count) lie wholly inside its buffer, else null (the draw
// then goes to GL as it is, unwrapped).
const BYTE* Device::wrappedStreamVertex(GLenum mode, int64_t first, UINT count) const {
    const VertexDeclaration* declaration = declarationOf(state.declaration.get());
    if (!wrapFlagsOf(state).any() || mode != GL_TRIANGLES || declaration == nullptr || instanceCount() != 1 || first < 0) {
        return nullptr;
    }
    for (UINT i = 0; i < declaration->count(); ++i) {
        if (declaration->terminated()[i].Stream != 0) {
            return nullptr;
        }
    }
    const StreamSource& stream = state.streams[0];
    const VertexBuffer* buffer = vertexBufferOf(stream.buffer.get());
    if (buffer == nullptr || stream.stride == 0 || (stream.frequency & D3DSTREAMSOURCE_INSTANCEDATA) != 0 ||
        stream.offset + (uint64_t(first) + count) * stream.stride > buffer->storage().length()) {
        return nullptr;
    }
    return buffer->storage().data() + stream.offset + uint64_t(first) * stream.stride;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
    GLenum mode = 0;
    if (!nativeMode(type, mode) || primitiveCount == 0 || primitiveCount > kMaxPrimitives) {
        return D3DERR_INVALIDCALL;
    }
    const UINT count = DrawBatch::vertexCount(type, primitiveCount);
    GLenum listMode = 0;
    DrawBatch::listMode(type, listMode);
    if (const BYTE* vertices = wrappedStreamVertex(listMode, startVertex, count)) {
        gather(*declarationOf(state.declaration.get()), state.streams[0].stride, listMode);
        batch.addPrimitives(type, primitiveCount, vertices, count);
        return D3D_OK;
    }
    if (!prepareBufferDraw(startVertex, int64_t(startVertex) + count - 1, 1)) {
        return D3DERR_INVALIDCALL;
    }
    glDrawArrays(mode, GLint(startVertex), GLsizei(count));
    targets.drawn();
    return D3D_OK;
}

// The instances a stream set up with D3DSTREAMSOURCE_INDEXEDDATA asks for; 1 without.
UINT Device::instanceCount() const {
    for (const StreamSource& stream : state.streams) {
        if (stream.frequency & D3DSTREAMSOURCE_INDEXEDDATA) {
            return frequencyCount(stream.frequency);
        }
    }
    return 1;
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex,
                                     UINT numVertices, UINT startIndex, UINT primitiveCount) {
    GLenum mode = 0;
    IndexBuffer* indices = indexBufferOf(state.indices.get());
    if (!nativeMode(type, mode) || primitiveCount == 0 || primitiveCount > kMaxPrimitives || numVertices == 0) {
        return D3DERR_INVALIDCALL;
    }
    if (indices == nullptr) {
        return refuse("d3d9: DrawIndexedPrimitive refused: no index buffer is set");
    }
    const UINT count = DrawBatch::vertexCount(type, primitiveCount);
    indices->sendPendingWrites();
    uint32_t smallest = 0, largest = 0;
    if (!indices->indexRange(startIndex, count, smallest, largest)) {
        return refuse("d3d9: DrawIndexedPrimitive refused: its indices reach past the end of the index buffer");
    }
    if (smallest < minVertexIndex || uint64_t(largest) >= uint64_t(minVertexIndex) + numVertices) {
        return refuse("d3d9: DrawIndexedPrimitive refused: an index lies outside MinVertexIndex + NumVertices");
    }
    const int64_t first = int64_t(baseVertexIndex) + minVertexIndex;
    GLenum listMode = 0;
    DrawBatch::listMode(type, listMode);
    if (const BYTE* vertices = wrappedStreamVertex(listMode, first, numVertices)) {
        // Indices counted from the first vertex the draw may reach.
        std::vector<uint32_t> relative(count);
        const BYTE* source = indices->storage().data() + uint64_t(startIndex) * indices->indexSize();
        for (UINT i = 0; i < count; ++i) {
            uint32_t index = 0;
            std::memcpy(&index, source + uint64_t(i) * indices->indexSize(), indices->indexSize());
            relative[i] = index - minVertexIndex;
        }
        gather(*declarationOf(state.declaration.get()), state.streams[0].stride, listMode);
        batch.addIndexed(type, primitiveCount, relative.data(), vertices, 0, numVertices);
        return D3D_OK;
    }
    const UINT instances = instanceCount();
    if (!prepareBufferDraw(first, first + numVertices - 1, instances)) {
        return D3DERR_INVALIDCALL;
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices->storage().glBuffer());
    const GLenum indexType = indices->format() == D3DFMT_INDEX32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    const auto* offset = reinterpret_cast<const void*>(uintptr_t(startIndex) * indices->indexSize());
    glDrawElementsInstancedBaseVertex(mode, GLsizei(count), indexType, offset, GLsizei(instances),
                                      GLint(baseVertexIndex));
    targets.drawn();
    return D3D_OK;
}

// ---- Not offered ----

HRESULT Device::DrawRectPatch(UINT, const float*, const D3DRECTPATCH_INFO*) {
    return notImplemented("IDirect3DDevice9::DrawRectPatch");
}

HRESULT Device::DrawTriPatch(UINT, const float*, const D3DTRIPATCH_INFO*) {
    return notImplemented("IDirect3DDevice9::DrawTriPatch");
}

HRESULT Device::DeletePatch(UINT) { return notImplemented("IDirect3DDevice9::DeletePatch"); }

}  // namespace platform::d3d9
