// The D3DX mesh functions: creation, .x loading with materials, normals,
// bounds, and the stock shapes as meshes.
#include "AssetFiles.h"
#include <cmath>
#include <cstring>

#include "d3dx9/common/Report.h"
#include "d3dx9/mesh/Mesh.h"
#include "d3dx9/mesh/MeshOptimizer.h"
#include "d3dx9/mesh/Shapes.h"
#include "d3dx9/mesh/XFileReader.h"
#include "d3dx9/texture/ImageSource.h"

using namespace platform::d3dx9;

namespace {

// D3DXMATERIAL records followed by their texture names, in one buffer.
HRESULT materialBuffer(const std::vector<MeshMaterial>& materials, ID3DXBuffer** out) {
    // The buffer is sized in one pass and filled in a second. Two materials, one of them with the
    // texture a.png, need two records and 6 bytes, the closing zero included; a material without a
    // texture adds nothing.
    size_t names = 0;
    for (const MeshMaterial& m : materials) {
        names += m.textureFile.empty() ? 0 : m.textureFile.size() + 1;
    }
    const size_t records = materials.size() * sizeof(D3DXMATERIAL);
    HRESULT result = D3DXCreateBuffer(DWORD(records + names), out);
    if (FAILED(result)) {
        return result;
    }
    auto* base = static_cast<uint8_t*>((*out)->GetBufferPointer());
    auto* record = reinterpret_cast<D3DXMATERIAL*>(base);
    // The names begin right after the last record. The pTextureFilename pointers lead into this
    // same buffer, so they hold as long as it does and must not be freed on their own.
    char* name = reinterpret_cast<char*>(base + records);
    for (const MeshMaterial& m : materials) {
        D3DMATERIAL9& d = record->MatD3D;
        d.Diffuse = D3DCOLORVALUE{m.diffuse[0], m.diffuse[1], m.diffuse[2], m.diffuse[3]};
        d.Ambient = d.Diffuse;  // .x files give no ambient colour
        d.Specular = D3DCOLORVALUE{m.specular[0], m.specular[1], m.specular[2], 1.0f};
        d.Emissive = D3DCOLORVALUE{m.emissive[0], m.emissive[1], m.emissive[2], 1.0f};
        d.Power = m.power;
        // A null name is how a caller recognises a material without a texture.
        record->pTextureFilename = nullptr;
        if (!m.textureFile.empty()) {
            std::memcpy(name, m.textureFile.c_str(), m.textureFile.size() + 1);
            record->pTextureFilename = name;
            name += m.textureFile.size() + 1;
        }
        ++record;
    }
    return D3D_OK;
}

template <typename T>
void clear(T** out) {
    // Accepts a null out pointer, so callers can clear optional outputs before they have checked
    // their arguments.
    if (out != nullptr) {
        *out = nullptr;
    }
}

HRESULT adjacencyBuffer(ID3DXMesh* mesh, ID3DXBuffer** out) {
    // D3DX adjacency has three DWORDs per face, one for each edge. An epsilon of 0 joins corners
    // at equal positions, so faces that have separate vertices along a shared edge still count as
    // neighbours.
    HRESULT result = D3DXCreateBuffer(mesh->GetNumFaces() * 3 * sizeof(DWORD), out);
    if (SUCCEEDED(result)) {
        result = mesh->GenerateAdjacency(0.0f, static_cast<DWORD*>((*out)->GetBufferPointer()));
    }
    return result;
}

// Parses the .x data, makes the mesh, then fills the buffers the caller asked for. The entry
// points must have checked device and out and cleared the optional outputs, since the cleanup
// below relies on that.
HRESULT loadMesh(const char* call, const uint8_t* data, size_t size, DWORD options, IDirect3DDevice9* device,
                 ID3DXBuffer** adjacency, ID3DXBuffer** materials, ID3DXBuffer** effectInstances,
                 DWORD* numMaterials, ID3DXMesh** out) {
    MeshData meshData;
    std::string error;
    // Parsing comes before any device work, so bad data costs no device resources, and the
    // reader's own message goes into the report.
    if (!readXFile(data, size, meshData, error)) {
        return reportFailure(call, D3DXERR_INVALIDDATA, error);
    }
    Mesh* mesh = nullptr;
    HRESULT result = Mesh::fromData(device, meshData, options, &mesh);
    if (FAILED(result)) {
        return reportFailure(call, result, "the device cannot hold the mesh");
    }
    // The buffers are optional and made one after another; once one fails, the later ones are
    // skipped and the result runs down to the cleanup.
    if (materials != nullptr) {
        result = materialBuffer(meshData.materials, materials);
    }
    if (SUCCEEDED(result) && effectInstances != nullptr) {
        result = D3DXCreateBuffer(DWORD(meshData.materials.size() * sizeof(D3DXEFFECTINSTANCE)), effectInstances);
    }
    if (SUCCEEDED(result) && adjacency != nullptr) {
        result = adjacencyBuffer(mesh, adjacency);
    }
    if (FAILED(result)) {
        // The outputs were null on entry, so a pointer that is set here was made by this call.
        // Clearing it after the release keeps the caller from releasing it a second time.
        for (ID3DXBuffer** b : {adjacency, materials, effectInstances}) {
            if (b != nullptr && *b != nullptr) {
                (*b)->Release();
                *b = nullptr;
            }
        }
        mesh->Release();
        return reportFailure(call, result, "out of memory for the mesh's buffers");
    }
    // The count, like the mesh itself, is written when all else has succeeded; a failed call
    // leaves the caller's number as it was.
    if (numMaterials != nullptr) {
        *numMaterials = DWORD(meshData.materials.size());
    }
    *out = mesh;
    return D3D_OK;
}

HRESULT loadMeshFile(const char* call, const char* name, DWORD options, IDirect3DDevice9* device,
                     ID3DXBuffer** adjacency, ID3DXBuffer** materials, ID3DXBuffer** effectInstances,
                     DWORD* numMaterials, ID3DXMesh** out) {
    // Cleared before the checks, so the caller finds null pointers after a refused call as well.
    // loadMesh depends on this in its cleanup.
    clear(adjacency), clear(materials), clear(effectInstances), clear(out);
    if (name == nullptr || device == nullptr || out == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    std::vector<uint8_t> bytes;
    if (!readFileBytes(name, bytes)) {
        return reportFailure(call, D3DERR_NOTFOUND, std::string(name) + ": no such file, or not a plain file");
    }
    // The mesh is copied from the parsed data, so the file's bytes need to last no longer than
    // this call.
    return loadMesh(call, bytes.data(), bytes.size(), options, device, adjacency, materials, effectInstances,
                    numMaterials, out);
}

// A stock shape: checked arguments, then the CPU mesh made into a managed one.
template <typename Make>
HRESULT makeShape(const char* call, IDirect3DDevice9* device, bool valid, Make make, ID3DXMesh** out,
                  ID3DXBuffer** adjacency) {
    // Done first so that a refused call also leaves both outputs null.
    clear(out), clear(adjacency);
    // valid was worked out by the caller, while make runs further down. A generator is therefore
    // never started with sizes that failed the check.
    if (device == nullptr || out == nullptr || !valid) {
        return D3DERR_INVALIDCALL;
    }
    Mesh* mesh = nullptr;
    HRESULT result = Mesh::fromData(device, make(), D3DXMESH_MANAGED, &mesh);
    if (FAILED(result)) {
        return reportFailure(call, result, "the device cannot hold the shape");
    }
    // The assignment inside the test keeps the failure for the return below. Without an adjacency
    // pointer the buffer is not made at all.
    if (adjacency != nullptr && FAILED(result = adjacencyBuffer(mesh, adjacency))) {
        mesh->Release();
        return result;
    }
    *out = mesh;
    return D3D_OK;
}

// isfinite is needed for infinity, which would pass the comparison by itself; NaN fails both
// tests.
bool positive(float v) { return std::isfinite(v) && v > 0.0f; }
bool notNegative(float v) { return std::isfinite(v) && v >= 0.0f; }

}  // namespace

TARVINE_PLATFORM_API HRESULT D3DXCreateMeshFVF(DWORD numFaces, DWORD numVertices, DWORD options, DWORD fvf,
                                              IDirect3DDevice9* device, ID3DXMesh** mesh) {
    clear(mesh);
    Declaration layout;
    if (mesh == nullptr || !declarationFromFvf(fvf, layout)) {
        return D3DERR_INVALIDCALL;
    }
    Mesh* made = nullptr;
    // Mesh::create takes a Mesh pointer, hence the local. It leaves made null on failure, so
    // copying it over without a test gives the caller either a mesh or null. The device and the
    // sizes are checked in there too.
    HRESULT result = Mesh::create(device, numFaces, numVertices, options, layout, &made);
    *mesh = made;
    return result;
}

TARVINE_PLATFORM_API HRESULT D3DXCreateMesh(DWORD numFaces, DWORD numVertices, DWORD options,
                                           const D3DVERTEXELEMENT9* declaration, IDirect3DDevice9* device,
                                           ID3DXMesh** mesh) {
    clear(mesh);
    // An unknown vertex layout is not caught here: create refuses one that has no size or no
    // position element.
    if (mesh == nullptr || declaration == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    Mesh* made = nullptr;
    HRESULT result = Mesh::create(device, numFaces, numVertices, options, readDeclaration(declaration), &made);
    *mesh = made;
    return result;
}

TARVINE_PLATFORM_API HRESULT D3DXLoadMeshFromXA(LPCSTR filename, DWORD options, IDirect3DDevice9* device,
                                               ID3DXBuffer** adjacency, ID3DXBuffer** materials,
                                               ID3DXBuffer** effectInstances, DWORD* numMaterials,
                                               ID3DXMesh** mesh) {
    HRESULT result = loadMeshFile("D3DXLoadMeshFromXA", filename, options, device, adjacency, materials,
                                  effectInstances, numMaterials, mesh);
    // Runs after a successful load, when *mesh holds the new mesh; a failed load is passed on by
    // its result alone.
    if (SUCCEEDED(result) && mesh != nullptr) {
        TarvineFileRead(filename, *mesh);
    }
    return result;
}

TARVINE_PLATFORM_API HRESULT D3DXLoadMeshFromXW(LPCWSTR filename, DWORD options, IDirect3DDevice9* device,
                                               ID3DXBuffer** adjacency, ID3DXBuffer** materials,
                                               ID3DXBuffer** effectInstances, DWORD* numMaterials,
                                               ID3DXMesh** mesh) {
    // The narrow name lives in this local until the load is over. A null filename is handed on as
    // null, so that it is refused as an invalid call and not looked up as a file name.
    const std::string name = narrowName(filename);
    return loadMeshFile("D3DXLoadMeshFromXW", filename ? name.c_str() : nullptr, options, device, adjacency,
                        materials, effectInstances, numMaterials, mesh);
}

TARVINE_PLATFORM_API HRESULT D3DXLoadMeshFromXInMemory(LPCVOID memory, DWORD sizeOfMemory, DWORD options,
                                                      IDirect3DDevice9* device, ID3DXBuffer** adjacency,
                                                      ID3DXBuffer** materials, ID3DXBuffer** effectInstances,
                                                      DWORD* numMaterials, ID3DXMesh** mesh) {
    // Does for data in memory what loadMeshFile does for a file: clears the outputs and checks the
    // arguments, which loadMesh counts on.
    clear(adjacency), clear(materials), clear(effectInstances), clear(mesh);
    if (memory == nullptr || sizeOfMemory == 0 || device == nullptr || mesh == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    return loadMesh("D3DXLoadMeshFromXInMemory", static_cast<const uint8_t*>(memory), sizeOfMemory, options, device,
                    adjacency, materials, effectInstances, numMaterials, mesh);
}

TARVINE_PLATFORM_API HRESULT D3DXComputeNormals(ID3DXBaseMesh* baseMesh, const DWORD*) {
    if (baseMesh == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // Meshes of this library are the only ones there are.
    Mesh* mesh = static_cast<Mesh*>(static_cast<ID3DXMesh*>(baseMesh));
    const D3DVERTEXELEMENT9* position = findElement(mesh->layout(), D3DDECLUSAGE_POSITION);
    const D3DVERTEXELEMENT9* normal = findElement(mesh->layout(), D3DDECLUSAGE_NORMAL);
    // Both elements are copied as 12 raw bytes below, which is right for FLOAT3.
    if (position == nullptr || normal == nullptr || position->Type != D3DDECLTYPE_FLOAT3 ||
        normal->Type != D3DDECLTYPE_FLOAT3) {
        return reportFailure("D3DXComputeNormals", D3DERR_INVALIDCALL, "the mesh has no FLOAT3 position and normal");
    }
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> indices;
    HRESULT result = mesh->readVertices(bytes);
    if (SUCCEEDED(result)) {
        result = mesh->readIndices(indices);
    }
    if (FAILED(result)) {
        return result;
    }
    const DWORD stride = mesh->GetNumBytesPerVertex(), count = mesh->GetNumVertices();
    std::vector<Float3> positions(count);
    for (DWORD v = 0; v < count; ++v) {
        std::memcpy(&positions[v], &bytes[size_t(v) * stride + position->Offset], 12);
    }
    // The normals are worked out from positions and triangles alone; the adjacency argument is not
    // used.
    const std::vector<Float3> normals = computeNormals(positions, indices);
    for (DWORD v = 0; v < count; ++v) {
        // Just the normal within each vertex is replaced. The other elements go back as they were
        // read, which is why whole vertices are fetched and written.
        std::memcpy(&bytes[size_t(v) * stride + normal->Offset], &normals[v], 12);
    }
    return mesh->writeVertices(bytes);
}

TARVINE_PLATFORM_API HRESULT D3DXComputeBoundingSphere(const D3DXVECTOR3* first, DWORD count, DWORD stride,
                                                      D3DXVECTOR3* center, FLOAT* radius) {
    if (first == nullptr || center == nullptr || radius == nullptr || count == 0) {
        return D3DERR_INVALIDCALL;
    }
    // stride is in bytes and may be larger than a vector, so positions can be read straight out of
    // a vertex buffer. With a stride of 32, point 2 is 64 bytes past first.
    auto at = [&](DWORD i) {
        return *reinterpret_cast<const D3DXVECTOR3*>(reinterpret_cast<const uint8_t*>(first) + size_t(i) * stride);
    };
    // The centre is the average of the points and the radius the distance to the farthest one.
    // Points at x = 0, 0 and 3 give centre 1 and radius 2, where the smallest sphere around them
    // has radius 1.5.
    D3DXVECTOR3 sum(0, 0, 0);
    for (DWORD i = 0; i < count; ++i) {
        sum = sum + at(i);
    }
    *center = sum * (1.0f / float(count));
    float largest = 0;
    // Needs a second pass, as distances can be measured only once the centre is final.
    for (DWORD i = 0; i < count; ++i) {
        const D3DXVECTOR3 d = at(i) - *center;
        largest = std::max(largest, D3DXVec3Length(&d));
    }
    *radius = largest;
    return D3D_OK;
}

TARVINE_PLATFORM_API HRESULT D3DXComputeBoundingBox(const D3DXVECTOR3* first, DWORD count, DWORD stride,
                                                   D3DXVECTOR3* min, D3DXVECTOR3* max) {
    if (first == nullptr || min == nullptr || max == nullptr || count == 0) {
        return D3DERR_INVALIDCALL;
    }
    *min = *max = *first;
    // The box starts as the first point, so the loop begins at 1. Starting from zero instead would
    // pull the origin into a box around points that lie away from it.
    for (DWORD i = 1; i < count; ++i) {
        const D3DXVECTOR3& p =
            *reinterpret_cast<const D3DXVECTOR3*>(reinterpret_cast<const uint8_t*>(first) + size_t(i) * stride);
        min->x = std::min(min->x, p.x), min->y = std::min(min->y, p.y), min->z = std::min(min->z, p.z);
        max->x = std::max(max->x, p.x), max->y = std::max(max->y, p.y), max->z = std::max(max->z, p.z);
    }
    return D3D_OK;
}

TARVINE_PLATFORM_API HRESULT D3DXComputeTangentFrame(ID3DXMesh*, DWORD) { return notOffered("D3DXComputeTangentFrame"); }

TARVINE_PLATFORM_API HRESULT D3DXCleanMesh(DWORD, ID3DXMesh*, const DWORD*, ID3DXMesh** meshOut, DWORD*,
                                          ID3DXBuffer** errorsAndWarnings) {
    // The call is refused, yet the outputs are cleared first so that the caller does not take an
    // old pointer for a cleaned mesh.
    clear(meshOut), clear(errorsAndWarnings);
    return notOffered("D3DXCleanMesh");
}

// ---- Shapes ----

TARVINE_PLATFORM_API HRESULT D3DXCreateBox(IDirect3DDevice9* device, FLOAT width, FLOAT height, FLOAT depth,
                                          ID3DXMesh** mesh, ID3DXBuffer** adjacency) {
    // A size of zero is accepted and gives a flat box; negative, infinite and NaN sizes are
    // refused.
    return makeShape("D3DXCreateBox", device, notNegative(width) && notNegative(height) && notNegative(depth),
                     [&] { return makeBox(width, height, depth); }, mesh, adjacency);
}

TARVINE_PLATFORM_API HRESULT D3DXCreateSphere(IDirect3DDevice9* device, FLOAT radius, UINT slices, UINT stacks,
                                             ID3DXMesh** mesh, ID3DXBuffer** adjacency) {
    // The product is taken in 64 bits: 65536 slices by 65536 stacks would wrap to 0 in 32 bits and
    // pass. The limit of 4194304 keeps the generated mesh bounded.
    const bool valid = notNegative(radius) && slices >= 2 && stacks >= 2 && uint64_t(slices) * stacks <= (1u << 22);
    return makeShape("D3DXCreateSphere", device, valid, [&] { return makeSphere(radius, slices, stacks); }, mesh,
                     adjacency);
}

TARVINE_PLATFORM_API HRESULT D3DXCreateCylinder(IDirect3DDevice9* device, FLOAT radius1, FLOAT radius2,
                                               FLOAT length, UINT slices, UINT stacks, ID3DXMesh** mesh,
                                               ID3DXBuffer** adjacency) {
    // Either radius may be zero, which narrows that end to a point and makes a cone. One stack is
    // enough here, where the sphere asks for two.
    const bool valid = notNegative(radius1) && notNegative(radius2) && notNegative(length) && slices >= 2 &&
                       stacks >= 1 && uint64_t(slices) * stacks <= (1u << 22);
    return makeShape("D3DXCreateCylinder", device, valid,
                     [&] { return makeCylinder(radius1, radius2, length, slices, stacks); }, mesh, adjacency);
}

TARVINE_PLATFORM_API HRESULT D3DXCreateTorus(IDirect3DDevice9* device, FLOAT innerRadius, FLOAT outerRadius,
                                            UINT sides, UINT rings, ID3DXMesh** mesh, ID3DXBuffer** adjacency) {
    // Both counts go around closed rings, and three is the fewest corners that enclose an area.
    // The product has the same limit as for the sphere and the cylinder.
    const bool valid = notNegative(innerRadius) && notNegative(outerRadius) && sides >= 3 && rings >= 3 &&
                       uint64_t(sides) * rings <= (1u << 22);
    return makeShape("D3DXCreateTorus", device, valid, [&] { return makeTorus(innerRadius, outerRadius, sides, rings); },
                     mesh, adjacency);
}

TARVINE_PLATFORM_API HRESULT D3DXCreateTeapot(IDirect3DDevice9* device, ID3DXMesh** mesh, ID3DXBuffer** adjacency) {
    // There are no sizes to check, so valid is simply true; device and mesh are still checked in
    // makeShape.
    return makeShape("D3DXCreateTeapot", device, true, [] { return makeTeapot(); }, mesh, adjacency);
}

TARVINE_PLATFORM_API HRESULT D3DXCreatePolygon(IDirect3DDevice9* device, FLOAT length, UINT sides, ID3DXMesh** mesh,
                                              ID3DXBuffer** adjacency) {
    // Unlike the other shapes, a length of zero is refused. The limit applies to sides alone, as
    // there is no second count to multiply by.
    return makeShape("D3DXCreatePolygon", device, positive(length) && sides >= 3 && sides <= (1u << 22),
                     [&] { return makePolygon(length, sides); }, mesh, adjacency);
}

TARVINE_PLATFORM_API HRESULT D3DXCreateTextA(IDirect3DDevice9*, HDC, LPCSTR, FLOAT, FLOAT, ID3DXMesh** mesh,
                                            ID3DXBuffer** adjacency, void*) {
    // Text meshes are refused as well, with both outputs null.
    clear(mesh), clear(adjacency);
    return notOffered("D3DXCreateTextA");
}

TARVINE_PLATFORM_API HRESULT D3DXCreateTextW(IDirect3DDevice9* device, HDC hdc, LPCWSTR, FLOAT deviation,
                                            FLOAT extrusion, ID3DXMesh** mesh, ID3DXBuffer** adjacency,
                                            void* glyphMetrics) {
    // The text is replaced by null because the narrow version does not look at it; both calls then
    // clear the outputs and answer alike.
    return D3DXCreateTextA(device, hdc, nullptr, deviation, extrusion, mesh, adjacency, glyphMetrics);
}
