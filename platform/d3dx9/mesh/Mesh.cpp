/*
 * Implements ID3DXMesh over a device vertex buffer and index buffer, with the face attributes and
 * the attribute table kept in CPU memory. create checks the sizes and makes the buffers; fromData,
 * the clones and Optimize all start from it. Methods that need the geometry copy it out as bytes
 * and 32-bit indices, work on the copies and, where they change it, write them back. The index
 * buffer, the attributes and the table share one face order, so code that moves faces must renew
 * all three. An empty table makes DrawSubset work out the ranges itself.
 */
#include "d3dx9/mesh/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include "d3dx9/common/Report.h"
#include "d3dx9/mesh/MeshOptimizer.h"

namespace platform::d3dx9 {

namespace {

// The value D3DX adjacency arrays hold for an edge with no neighbouring face.
constexpr DWORD kNoFace = 0xffffffff;

// The vertex and index buffers have their own option bits, so the caller passes the pair for its
// buffer. The system memory bit wins when both are set; with neither the buffer goes to the
// default pool.
D3DPOOL poolOf(DWORD options, DWORD systemBit, DWORD managedBit) {
    return options & systemBit ? D3DPOOL_SYSTEMMEM : options & managedBit ? D3DPOOL_MANAGED : D3DPOOL_DEFAULT;
}

// Write-only, dynamic and software processing have separate bits for each buffer and come in as
// arguments; the other four options apply to both buffers alike.
DWORD usageOf(DWORD options, DWORD writeOnly, DWORD dynamic, DWORD software) {
    DWORD usage = 0;
    usage |= options & writeOnly ? D3DUSAGE_WRITEONLY : 0;
    usage |= options & dynamic ? D3DUSAGE_DYNAMIC : 0;
    usage |= options & software ? D3DUSAGE_SOFTWAREPROCESSING : 0;
    usage |= options & D3DXMESH_DONOTCLIP ? D3DUSAGE_DONOTCLIP : 0;
    usage |= options & D3DXMESH_POINTS ? D3DUSAGE_POINTS : 0;
    usage |= options & D3DXMESH_RTPATCHES ? D3DUSAGE_RTPATCHES : 0;
    usage |= options & D3DXMESH_NPATCHES ? D3DUSAGE_NPATCHES : 0;
    return usage;
}

// The attribute table of faces as they lie: one range per run of one attribute.
std::vector<D3DXATTRIBUTERANGE> tableOf(const std::vector<uint32_t>& indices, const std::vector<uint32_t>& attributes) {
    // One attribute gets several entries when its faces are not together: face attributes 0 0 1 0
    // give three ranges, two of them for attribute 0.
    std::vector<D3DXATTRIBUTERANGE> table;
    for (const AttributeRange& r : attributeRanges(indices, attributes)) {
        table.push_back(D3DXATTRIBUTERANGE{r.attribute, r.faceStart, r.faceCount, r.vertexStart, r.vertexCount});
    }
    return table;
}

}  // namespace

// All faces start in subset 0 and the table starts empty. The mesh holds a reference on the device
// until its destructor, and its own count starts at 1, which belongs to whoever called create.
Mesh::Mesh(IDirect3DDevice9* device, DWORD faces, DWORD vertices, DWORD meshOptions, const Declaration& declaration)
    : device(device), faceCount(faces), vertexCount(vertices), options(meshOptions), elements(declaration),
      fvf(fvfFromDeclaration(declaration)), stride(vertexSize(declaration)), attributes(faces, 0) {
    device->AddRef();
}

Mesh::~Mesh() {
    for (IUnknown* object : {static_cast<IUnknown*>(vertexBuffer), static_cast<IUnknown*>(indexBuffer),
                             static_cast<IUnknown*>(vertexDeclaration)}) {
        // A pointer is null here when makeBuffers stopped early, or when the layout has an FVF and
        // needs no declaration object.
        if (object != nullptr) {
            object->Release();
        }
    }
    // The device goes last, after the objects that were made from it.
    device->Release();
}

HRESULT Mesh::create(IDirect3DDevice9* device, DWORD faces, DWORD vertices, DWORD options,
                     const Declaration& declaration, Mesh** out) {
    *out = nullptr;
    if (device == nullptr || faces == 0 || vertices == 0 || vertexSize(declaration) == 0 ||
        !findElement(declaration, D3DDECLUSAGE_POSITION)) {
        return D3DERR_INVALIDCALL;
    }
    // 16-bit indices reach 0 to 65535, so 65536 vertices still fit and 65537 do not.
    if (!(options & D3DXMESH_32BIT) && vertices > 0x10000) {
        return reportFailure("D3DXCreateMesh", D3DERR_INVALIDCALL,
                             std::to_string(vertices) + " vertices need D3DXMESH_32BIT indices");
    }
    // Worked out in 64 bits and with four bytes per index whatever the index size, so the 32-bit
    // products in makeBuffers cannot wrap. 178956970 faces need 2147483640 bytes and pass; one
    // more face does not.
    if (uint64_t(faces) * 3 * 4 > 0x7fffffff || uint64_t(vertices) * vertexSize(declaration) > 0x7fffffff) {
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    Mesh* mesh = new Mesh(device, faces, vertices, options, declaration);
    HRESULT result = mesh->makeBuffers();
    if (FAILED(result)) {
        // The count falls from 1 to 0, so the destructor also frees a buffer that was made before
        // the failure.
        mesh->Release();
        return result;
    }
    *out = mesh;
    return D3D_OK;
}

// Fills the buffer members from vertexCount, faceCount, stride and options without releasing what
// they held. The caller must have set old pointers aside, and on failure the members may hold some
// of the new objects.
HRESULT Mesh::makeBuffers() {
    HRESULT result = device->CreateVertexBuffer(
        vertexCount * stride,
        usageOf(options, D3DXMESH_VB_WRITEONLY, D3DXMESH_VB_DYNAMIC, D3DXMESH_VB_SOFTWAREPROCESSING), fvf,
        poolOf(options, D3DXMESH_VB_SYSTEMMEM, D3DXMESH_VB_MANAGED), &vertexBuffer, nullptr);
    if (SUCCEEDED(result)) {
        const bool wide = (options & D3DXMESH_32BIT) != 0;
        result = device->CreateIndexBuffer(
            faceCount * 3 * (wide ? 4 : 2),
            usageOf(options, D3DXMESH_IB_WRITEONLY, D3DXMESH_IB_DYNAMIC, D3DXMESH_IB_SOFTWAREPROCESSING),
            wide ? D3DFMT_INDEX32 : D3DFMT_INDEX16, poolOf(options, D3DXMESH_IB_SYSTEMMEM, D3DXMESH_IB_MANAGED),
            &indexBuffer, nullptr);
    }
    // An fvf of 0 means the layout has no FVF equal to it, so DrawSubset will need a declaration
    // object. elements is stored without its end marker, which the device needs, so a copy gets
    // one.
    if (SUCCEEDED(result) && fvf == 0) {
        Declaration ended = elements;
        ended.push_back(D3DVERTEXELEMENT9 D3DDECL_END());
        result = device->CreateVertexDeclaration(ended.data(), &vertexDeclaration);
    }
    return result;
}

HRESULT Mesh::fromData(IDirect3DDevice9* device, const MeshData& data, DWORD options, Mesh** out) {
    *out = nullptr;
    const bool normals = !data.normals.empty(), texcoords = !data.texcoords.empty();
    Declaration layout;
    // An FVF lays out position, then normal, then coordinates. The fixed offsets in the copy loop
    // below depend on that order.
    declarationFromFvf(D3DFVF_XYZ | (normals ? D3DFVF_NORMAL : 0) | (texcoords ? D3DFVF_TEX1 : 0), layout);
    if (data.vertexCount() > 0x10000) {
        options |= D3DXMESH_32BIT;  // the mesh cannot be indexed in 16 bits
    }
    Mesh* mesh = nullptr;
    // create also turns away a CPU mesh without faces or without vertices.
    HRESULT result = create(device, DWORD(data.faceCount()), DWORD(data.vertexCount()), options, layout, &mesh);
    if (FAILED(result)) {
        return result;
    }
    // Faces sorted by attribute so each subset is one range.
    std::vector<uint32_t> indices = data.indices;
    std::vector<uint32_t> faceAttributes = data.attributes;
    OptimizeSteps steps;
    // The loop below writes the vertices in the order data holds them, so the indices must keep
    // their vertex numbers; only faces may move here.
    steps.vertexCache = false;
    steps.compactVertices = false;
    applyFaceOrder(optimiseFaces(indices, faceAttributes, uint32_t(data.vertexCount()), steps), indices,
                   faceAttributes);
    std::vector<uint8_t> bytes(size_t(mesh->stride) * data.vertexCount());
    for (size_t v = 0; v < data.vertexCount(); ++v) {
        uint8_t* at = &bytes[v * mesh->stride];
        std::memcpy(at, &data.positions[v], 12);
        if (normals) {
            std::memcpy(at + 12, &data.normals[v], 12);
        }
        if (texcoords) {
            // The coordinates follow the 12 bytes of position, and another 12 of normal where
            // there is one.
            std::memcpy(at + (normals ? 24 : 12), &data.texcoords[v], 8);
        }
    }
    // Attributes and indices are already in their sorted order here, and the table has to be built
    // from that order for its face ranges to match the index buffer.
    mesh->attributes.assign(faceAttributes.begin(), faceAttributes.end());
    mesh->table = tableOf(indices, mesh->attributes);
    result = mesh->writeVertices(bytes);
    if (SUCCEEDED(result)) {
        result = mesh->writeIndices(indices);
    }
    if (FAILED(result)) {
        mesh->Release();
        return result;
    }
    *out = mesh;
    return D3D_OK;
}

HRESULT Mesh::QueryInterface(REFIID, void** object) {
    if (object != nullptr) {
        *object = nullptr;
    }
    // Every request is refused, whichever interface is asked for, and the caller's pointer is left
    // null.
    return E_NOINTERFACE;
}

ULONG Mesh::Release() {
    // Kept in a local since no member may be read once delete this has run.
    const ULONG left = --references;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT Mesh::readVertices(std::vector<uint8_t>& bytes) {
    void* data = nullptr;
    // Offset 0 and size 0 lock the whole buffer.
    HRESULT result = vertexBuffer->Lock(0, 0, &data, D3DLOCK_READONLY);
    if (FAILED(result)) {
        return result;
    }
    bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size_t(vertexCount) * stride);
    return vertexBuffer->Unlock();
}

HRESULT Mesh::writeVertices(const std::vector<uint8_t>& bytes) {
    void* data = nullptr;
    HRESULT result = vertexBuffer->Lock(0, 0, &data, 0);
    if (FAILED(result)) {
        return result;
    }
    // The smaller size bounds the copy: a longer vector is cut at the end of the buffer, a shorter
    // one leaves the remaining vertices as they were.
    std::memcpy(data, bytes.data(), std::min(bytes.size(), size_t(vertexCount) * stride));
    return vertexBuffer->Unlock();
}

HRESULT Mesh::readIndices(std::vector<uint32_t>& indices) {
    void* data = nullptr;
    HRESULT result = indexBuffer->Lock(0, 0, &data, D3DLOCK_READONLY);
    if (FAILED(result)) {
        return result;
    }
    // Indices are widened to 32 bits whatever the buffer holds, so the other methods need not know
    // the format; writeIndices narrows them again.
    indices.resize(size_t(faceCount) * 3);
    for (size_t i = 0; i < indices.size(); ++i) {
        indices[i] = options & D3DXMESH_32BIT ? static_cast<const uint32_t*>(data)[i]
                                               : static_cast<const uint16_t*>(data)[i];
    }
    return indexBuffer->Unlock();
}

HRESULT Mesh::writeIndices(const std::vector<uint32_t>& indices) {
    void* data = nullptr;
    HRESULT result = indexBuffer->Lock(0, 0, &data, 0);
    if (FAILED(result)) {
        return result;
    }
    for (size_t i = 0; i < std::min(indices.size(), size_t(faceCount) * 3); ++i) {
        if (options & D3DXMESH_32BIT) {
            static_cast<uint32_t*>(data)[i] = indices[i];
        } else {
            // Narrowing loses nothing for an index below vertexCount, since create holds a mesh
            // without D3DXMESH_32BIT to 65536 vertices.
            static_cast<uint16_t*>(data)[i] = uint16_t(indices[i]);
        }
    }
    return indexBuffer->Unlock();
}

HRESULT Mesh::DrawSubset(DWORD attribId) {
    // The vertex format, stream 0 and the indices stay set on the device after the call.
    // vertexDeclaration exists where fvf is 0, which is why fvf picks between the two.
    if (fvf != 0) {
        device->SetFVF(fvf);
    } else {
        device->SetVertexDeclaration(vertexDeclaration);
    }
    device->SetStreamSource(0, vertexBuffer, 0, stride);
    device->SetIndices(indexBuffer);
    // Without a table (attributes changed and not sorted since) every run of the subset is drawn.
    std::vector<D3DXATTRIBUTERANGE> runs;
    // A mesh straight from create has no table either. The ranges are built for this one call and
    // not stored, at the price of reading the index buffer back each time.
    if (table.empty()) {
        std::vector<uint32_t> indices;
        HRESULT result = readIndices(indices);
        if (FAILED(result)) {
            return result;
        }
        runs = tableOf(indices, attributes);
    }
    HRESULT result = D3D_OK;
    for (const D3DXATTRIBUTERANGE& range : table.empty() ? runs : table) {
        // The first failed draw stops the later ones and its result is returned. A subset without
        // faces draws nothing and answers D3D_OK.
        if (range.AttribId == attribId && range.FaceCount != 0 && SUCCEEDED(result)) {
            // Ranges count faces while the device counts indices: FaceStart 10 with FaceCount 4
            // starts at index 30 and draws 12 indices.
            result = device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, range.VertexStart, range.VertexCount,
                                                  range.FaceStart * 3, range.FaceCount);
        }
    }
    return result;
}

HRESULT Mesh::GetDeclaration(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) {
    if (declaration == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // The caller's array needs room for one entry more than elements has, for the end marker.
    std::copy(elements.begin(), elements.end(), declaration);
    declaration[elements.size()] = D3DVERTEXELEMENT9 D3DDECL_END();
    return D3D_OK;
}

HRESULT Mesh::GetDevice(IDirect3DDevice9** out) {
    if (out == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // The caller gets a reference of its own and must release it; the two buffer getters below
    // work the same way.
    device->AddRef();
    *out = device;
    return D3D_OK;
}

HRESULT Mesh::GetVertexBuffer(IDirect3DVertexBuffer9** out) {
    if (out == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // OptimizeInplace may replace both buffers when it compacts. A buffer fetched before that
    // stays alive through the caller's reference but is no longer the one the mesh draws.
    vertexBuffer->AddRef();
    *out = vertexBuffer;
    return D3D_OK;
}

HRESULT Mesh::GetIndexBuffer(IDirect3DIndexBuffer9** out) {
    if (out == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    indexBuffer->AddRef();
    *out = indexBuffer;
    return D3D_OK;
}

HRESULT Mesh::LockVertexBuffer(DWORD flags, LPVOID* data) {
    return data == nullptr ? D3DERR_INVALIDCALL : vertexBuffer->Lock(0, 0, data, flags);
}
HRESULT Mesh::UnlockVertexBuffer() { return vertexBuffer->Unlock(); }
HRESULT Mesh::LockIndexBuffer(DWORD flags, LPVOID* data) {
    // The data is 16 or 32 bits per index, as D3DXMESH_32BIT in GetOptions tells.
    return data == nullptr ? D3DERR_INVALIDCALL : indexBuffer->Lock(0, 0, data, flags);
}
HRESULT Mesh::UnlockIndexBuffer() { return indexBuffer->Unlock(); }

HRESULT Mesh::LockAttributeBuffer(DWORD, DWORD** data) {
    if (data == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // The pointer handed out goes straight into the attributes vector, so both types must have one
    // size. Writes through it take effect at once, which is why the unlock has nothing to do.
    static_assert(sizeof(DWORD) == sizeof(uint32_t));
    *data = reinterpret_cast<DWORD*>(attributes.data());
    return D3D_OK;
}

HRESULT Mesh::GetAttributeTable(D3DXATTRIBUTERANGE* out, DWORD* size) {
    if (size == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    if (out != nullptr) {
        // On entry size is the room in out, on return the full length of the table. With room for
        // 2 and a table of 5, two entries are copied and size becomes 5; a null out just asks for
        // the length.
        std::copy_n(table.begin(), std::min<size_t>(*size, table.size()), out);
    }
    *size = DWORD(table.size());
    return D3D_OK;
}

HRESULT Mesh::SetAttributeTable(const D3DXATTRIBUTERANGE* entries, DWORD size) {
    if (entries == nullptr && size != 0) {
        return D3DERR_INVALIDCALL;
    }
    for (DWORD i = 0; i < size; ++i) {
        const D3DXATTRIBUTERANGE& r = entries[i];
        // The sums are made in 64 bits: a FaceStart of 0xffffffff with 2 faces would wrap to 1 in
        // 32 bits and pass.
        if (uint64_t(r.FaceStart) + r.FaceCount > faceCount || uint64_t(r.VertexStart) + r.VertexCount > vertexCount) {
            return D3DERR_INVALIDCALL;  // a range past the buffers would draw past them
        }
    }
    // Reached once all entries have passed, so a refused call keeps the old table. A size of 0
    // empties it, and DrawSubset goes back to building the ranges.
    table.assign(entries, entries + size);
    return D3D_OK;
}

std::vector<Float3> Mesh::positions() {
    std::vector<Float3> out;
    std::vector<uint8_t> bytes;
    const D3DVERTEXELEMENT9* position = findElement(elements, D3DDECLUSAGE_POSITION);
    // An empty result stands for positions that could not be read, so callers compare their vertex
    // number with its size before using it.
    if (position == nullptr || FAILED(readVertices(bytes))) {
        return out;
    }
    out.resize(vertexCount);
    for (DWORD v = 0; v < vertexCount; ++v) {
        std::memcpy(&out[v], &bytes[size_t(v) * stride + position->Offset], 12);
    }
    return out;
}

HRESULT Mesh::GenerateAdjacency(FLOAT epsilon, DWORD* adjacency) {
    if (adjacency == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    std::vector<uint32_t> indices;
    HRESULT result = readIndices(indices);
    if (FAILED(result)) {
        return result;
    }
    // Corners closer than epsilon are one point: positions snapped to a grid of that size.
    const std::vector<Float3> points = positions();
    // An epsilon of 0 or less turns snapping off, and positions must then be equal to be one
    // point.
    const double cell = epsilon > 0 ? double(epsilon) : 0.0;
    std::map<std::tuple<double, double, double>, DWORD> pointIds;
    std::vector<DWORD> reps(vertexCount);
    for (DWORD v = 0; v < vertexCount && v < points.size(); ++v) {
        // With epsilon 0.1, both 0.06 and 0.14 round to cell 1 and become one coordinate.
        auto snap = [&](float x) { return cell > 0 ? std::round(double(x) / cell) : double(x); };
        // emplace keeps an entry that is already there, so first->second is the shared number for
        // a known point and the next free number for a new one.
        reps[v] = pointIds.emplace(std::make_tuple(snap(points[v].x), snap(points[v].y), snap(points[v].z)),
                                   DWORD(pointIds.size()))
                      .first->second;
    }
    // These numbers are point ids, not vertex indices; that is enough, as the edges below only
    // compare them.
    return ConvertPointRepsToAdjacency(reps.data(), adjacency);
}

HRESULT Mesh::ConvertPointRepsToAdjacency(const DWORD* pointReps, DWORD* adjacency) {
    if (adjacency == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    std::vector<uint32_t> indices;
    HRESULT result = readIndices(indices);
    if (FAILED(result)) {
        return result;
    }
    // Without pointReps each vertex is its own point, so faces are neighbours only where they
    // share vertex indices.
    auto rep = [&](uint32_t v) { return pointReps != nullptr && v < vertexCount ? pointReps[v] : v; };
    // Each edge by its two points, the face that runs it one way; the neighbour runs it the other.
    std::map<std::pair<DWORD, DWORD>, DWORD> edges;
    for (DWORD f = 0; f < faceCount; ++f) {
        for (int k = 0; k < 3; ++k) {
            // Edges keep their direction. Faces (0,1,2) and (2,1,3) record 1 to 2 and 2 to 1 for
            // the side they share. When several faces run an edge the same way, the first one
            // stays in the map.
            edges.emplace(std::make_pair(rep(indices[f * 3 + k]), rep(indices[f * 3 + (k + 1) % 3])), f);
        }
    }
    for (DWORD f = 0; f < faceCount; ++f) {
        for (int k = 0; k < 3; ++k) {
            // Needs the finished map, since the neighbour may come later in the face order. In the
            // example, edge 1 of face 0 looks up 2 to 1 and gets face 1, while its other two edges
            // get kNoFace.
            auto found = edges.find(std::make_pair(rep(indices[f * 3 + (k + 1) % 3]), rep(indices[f * 3 + k])));
            // A face that uses one point twice can run an edge both ways and would find itself,
            // hence the test against f.
            adjacency[f * 3 + k] = found != edges.end() && found->second != f ? found->second : kNoFace;
        }
    }
    return D3D_OK;
}

HRESULT Mesh::ConvertAdjacencyToPointReps(const DWORD*, DWORD* pointReps) {
    if (pointReps == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // Points by position: vertices at one place share the first of them.
    const std::vector<Float3> points = positions();
    std::map<std::tuple<float, float, float>, DWORD> first;
    for (DWORD v = 0; v < vertexCount; ++v) {
        // Vertices are visited in rising order, so the representative is the lowest index at that
        // place: if 0 and 3 coincide, both get 0. If the positions cannot be read, each vertex
        // represents itself.
        pointReps[v] = v < points.size()
                           ? first.emplace(std::make_tuple(points[v].x, points[v].y, points[v].z), v).first->second
                           : v;
    }
    return D3D_OK;
}

HRESULT Mesh::UpdateSemantics(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) {
    const Declaration updated = readDeclaration(declaration);
    if (declaration == nullptr || vertexSize(updated) != stride) {
        return D3DERR_INVALIDCALL;  // the vertices keep their size
    }
    IDirect3DVertexDeclaration9* made = nullptr;
    Declaration ended = updated;
    ended.push_back(D3DVERTEXELEMENT9 D3DDECL_END());
    // made stays null where the new layout has an FVF. The members change after this last step
    // that can fail, so a refused call leaves the mesh as it was.
    if (fvfFromDeclaration(updated) == 0 && FAILED(device->CreateVertexDeclaration(ended.data(), &made))) {
        return D3DERR_INVALIDCALL;
    }
    if (vertexDeclaration != nullptr) {
        vertexDeclaration->Release();
    }
    vertexDeclaration = made;
    elements = updated;
    fvf = fvfFromDeclaration(updated);
    return D3D_OK;
}

HRESULT Mesh::CloneMeshFVF(DWORD cloneOptions, DWORD cloneFvf, IDirect3DDevice9* cloneDevice, ID3DXMesh** out) {
    Declaration layout;
    if (out == nullptr || !declarationFromFvf(cloneFvf, layout)) {
        return D3DERR_INVALIDCALL;
    }
    return cloneInto(cloneOptions, layout, cloneDevice, out);
}

HRESULT Mesh::CloneMesh(DWORD cloneOptions, const D3DVERTEXELEMENT9* declaration, IDirect3DDevice9* cloneDevice,
                        ID3DXMesh** out) {
    if (out == nullptr || declaration == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    return cloneInto(cloneOptions, readDeclaration(declaration), cloneDevice, out);
}

// Each element of the new layout takes the old vertex's element of the same
// usage: as it is where the types agree, float by float between float types,
// zero where the old layout has none.
HRESULT Mesh::cloneInto(DWORD cloneOptions, const Declaration& layout, IDirect3DDevice9* cloneDevice,
                        ID3DXMesh** out) {
    *out = nullptr;
    Mesh* clone = nullptr;
    // The copy takes its options from the caller and not from this mesh, so more than 65536
    // vertices are refused unless cloneOptions has D3DXMESH_32BIT.
    HRESULT result = create(cloneDevice != nullptr ? cloneDevice : device, faceCount, vertexCount, cloneOptions,
                            layout, &clone);
    if (FAILED(result)) {
        return result;
    }
    // Filled with zeros, so whatever the loops below do not copy reads as zero in the new mesh.
    std::vector<uint8_t> from, to(size_t(vertexCount) * clone->stride, 0);
    std::vector<uint32_t> indices;
    result = readVertices(from);
    if (SUCCEEDED(result)) {
        result = readIndices(indices);
    }
    for (const D3DVERTEXELEMENT9& e : layout) {
        // Matched by usage and index, so an element may sit at another offset in the new layout.
        const D3DVERTEXELEMENT9* old = findElement(elements, e.Usage, e.UsageIndex);
        // After a failed read the source bytes may be missing, so nothing is copied and the
        // failure is dealt with below.
        if (old == nullptr || FAILED(result)) {
            continue;
        }
        // FLOAT1 to FLOAT4 are the first four declaration types, so one comparison covers them.
        const auto isFloat = [](BYTE t) { return t <= D3DDECLTYPE_FLOAT4; };
        for (DWORD v = 0; v < vertexCount; ++v) {
            const uint8_t* source = &from[size_t(v) * stride + old->Offset];
            uint8_t* dest = &to[size_t(v) * clone->stride + e.Offset];
            if (old->Type == e.Type) {
                std::memcpy(dest, source, elementSize(e.Type));
            } else if (isFloat(old->Type) && isFloat(e.Type)) {
                // Going from FLOAT3 to FLOAT2 drops the third number; going from FLOAT2 to FLOAT3
                // leaves the third at zero.
                std::memcpy(dest, source, std::min(elementSize(e.Type), elementSize(old->Type)));
            }
        }
    }
    if (SUCCEEDED(result)) {
        result = clone->writeVertices(to);
    }
    if (SUCCEEDED(result)) {
        result = clone->writeIndices(indices);
    }
    if (FAILED(result)) {
        clone->Release();
        return result;
    }
    // Cloning keeps the face order, so attributes and table hold for the copy unchanged.
    clone->attributes = attributes;
    clone->table = table;
    *out = clone;
    return D3D_OK;
}

HRESULT Mesh::OptimizeInplace(DWORD flags, const DWORD*, DWORD* adjacencyOut, DWORD* faceRemap,
                              ID3DXBuffer** vertexRemap) {
    if (vertexRemap != nullptr) {
        *vertexRemap = nullptr;
    }
    std::vector<uint32_t> indices;
    std::vector<uint8_t> vertices;
    HRESULT result = readIndices(indices);
    if (SUCCEEDED(result)) {
        result = readVertices(vertices);
    }
    if (FAILED(result)) {
        return reportFailure("ID3DXMesh::OptimizeInplace", result, "the mesh's buffers cannot be read");
    }
    // The indices are used as vertex numbers from here on, so a bad one has to be caught before
    // the optimiser runs.
    for (uint32_t index : indices) {
        if (index >= vertexCount) {
            return reportFailure("ID3DXMesh::OptimizeInplace", D3DXERR_INVALIDMESH,
                                 "index " + std::to_string(index) + " past the " + std::to_string(vertexCount) +
                                     " vertices");
        }
    }
    OptimizeSteps steps;
    // Strip reordering is treated as a request for vertex cache order, and cache order in turn
    // brings sorting by attribute.
    steps.vertexCache = (flags & (D3DXMESHOPT_VERTEXCACHE | D3DXMESHOPT_STRIPREORDER)) != 0;
    steps.sortByAttribute = steps.vertexCache || (flags & D3DXMESHOPT_ATTRSORT);
    // Vertices follow the faces unless asked not to; dropping unused ones shrinks the buffer.
    const bool moveVertices = !(flags & D3DXMESHOPT_IGNOREVERTS) && (steps.sortByAttribute || (flags & D3DXMESHOPT_COMPACT));
    steps.compactVertices = moveVertices;
    std::vector<uint32_t> faceAttributes(attributes.begin(), attributes.end());
    FaceOrder order = optimiseFaces(indices, faceAttributes, vertexCount, steps);
    if (!moveVertices) {
        // vertexRemap gives the old vertex for each new place. The identity lets the copy loop
        // below serve this case too.
        order.vertexRemap.resize(vertexCount);
        for (DWORD v = 0; v < vertexCount; ++v) {
            order.vertexRemap[v] = v;
        }
    }
    applyFaceOrder(order, indices, faceAttributes);
    if (moveVertices && !(flags & D3DXMESHOPT_COMPACT)) {
        // Unused vertices stay, after the used ones.
        std::vector<bool> used(vertexCount, false);
        for (uint32_t v : order.vertexRemap) {
            used[v] = true;
        }
        for (DWORD v = 0; v < vertexCount; ++v) {
            if (!used[v]) {
                // With 5 vertices and a remap of 3 0 4, vertices 1 and 2 are added to make 3 0 4 1
                // 2. Adding them at the end keeps the new numbers in the indices right, and the
                // full count means the buffers are kept.
                order.vertexRemap.push_back(v);
            }
        }
    }
    std::vector<uint8_t> reordered(order.vertexRemap.size() * stride);
    for (size_t v = 0; v < order.vertexRemap.size(); ++v) {
        std::memcpy(&reordered[v * stride], &vertices[size_t(order.vertexRemap[v]) * stride], stride);
    }
    if (order.vertexRemap.size() != vertexCount) {  // compacted: a smaller vertex buffer
        // makeBuffers makes both buffers and overwrites the members, so the index buffer is set
        // aside too although its size does not change.
        IDirect3DVertexBuffer9* old = vertexBuffer;
        IDirect3DIndexBuffer9* oldIndices = indexBuffer;
        const DWORD oldCount = vertexCount;
        vertexBuffer = nullptr, indexBuffer = nullptr;
        vertexCount = DWORD(std::max<size_t>(1, order.vertexRemap.size()));
        if (IDirect3DVertexDeclaration9* d = vertexDeclaration) {
            // makeBuffers makes a new declaration where fvf is 0; without this release the
            // reference to the present one would be lost.
            d->Release();
            vertexDeclaration = nullptr;
        }
        result = makeBuffers();
        if (FAILED(result)) {
            vertexBuffer = old, indexBuffer = oldIndices, vertexCount = oldCount;
            return reportFailure("ID3DXMesh::OptimizeInplace", result, "the smaller buffers cannot be made");
        }
        old->Release();
        oldIndices->Release();
    }
    result = writeVertices(reordered);
    if (SUCCEEDED(result)) {
        result = writeIndices(indices);
    }
    if (FAILED(result)) {
        return reportFailure("ID3DXMesh::OptimizeInplace", result, "the mesh's buffers cannot be written");
    }
    attributes.assign(faceAttributes.begin(), faceAttributes.end());
    // Without sorting, an older table would no longer be sure to match, so it is emptied and
    // DrawSubset finds the ranges.
    table = steps.sortByAttribute ? tableOf(indices, attributes) : std::vector<D3DXATTRIBUTERANGE>{};
    if (faceRemap != nullptr) {
        std::copy(order.faceRemap.begin(), order.faceRemap.end(), faceRemap);
    }
    // Entry v holds the old number of the vertex now at v, four bytes each; after compaction there
    // are fewer entries than the mesh had vertices before.
    if (vertexRemap != nullptr && SUCCEEDED(D3DXCreateBuffer(DWORD(order.vertexRemap.size() * 4), vertexRemap))) {
        std::copy(order.vertexRemap.begin(), order.vertexRemap.end(),
                  static_cast<DWORD*>((*vertexRemap)->GetBufferPointer()));
    }
    // Built afresh from the new face order, with points joined where their positions are equal;
    // the adjacency passed in is not used.
    return adjacencyOut != nullptr ? GenerateAdjacency(0.0f, adjacencyOut) : D3D_OK;
}

HRESULT Mesh::Optimize(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* faceRemap,
                       ID3DXBuffer** vertexRemap, ID3DXMesh** optMesh) {
    if (optMesh == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // The low bits are the copy's mesh options, the high ones the optimisation.
    HRESULT result = cloneInto(flags & 0x003fffff, elements, device, optMesh);
    if (FAILED(result)) {
        return result;
    }
    result = (*optMesh)->OptimizeInplace(flags & 0xffc00000, adjacencyIn, adjacencyOut, faceRemap, vertexRemap);
    if (FAILED(result)) {
        (*optMesh)->Release();
        *optMesh = nullptr;
    }
    return result;
}

}  // namespace platform::d3dx9
