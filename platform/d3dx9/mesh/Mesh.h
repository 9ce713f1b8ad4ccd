// ID3DXMesh (platform-internal): a vertex buffer, an index buffer (16 or 32
// bits), an attribute per face and an attribute table, all but the
// attributes held by the device; reads go through the buffers' own locks.
#pragma once

#include <vector>

#include "d3dx9.h"
#include "d3dx9/mesh/MeshData.h"
#include "d3dx9/mesh/VertexLayout.h"

namespace platform::d3dx9 {

class Mesh final : public ID3DXMesh {
public:
    // A mesh of that size and layout, its buffers not yet written.
    static HRESULT create(IDirect3DDevice9* device, DWORD faces, DWORD vertices, DWORD options,
                          const Declaration& declaration, Mesh** out);
    // A mesh holding a CPU mesh: XYZ, NORMAL where it has normals, TEX1 where
    // it has coordinates; faces sorted by attribute with the attribute table.
    static HRESULT fromData(IDirect3DDevice9* device, const MeshData& data, DWORD options, Mesh** out);

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return ++references; }
    ULONG Release() override;

    HRESULT DrawSubset(DWORD attribId) override;
    DWORD GetNumFaces() override { return faceCount; }
    DWORD GetNumVertices() override { return vertexCount; }
    DWORD GetFVF() override { return fvf; }
    HRESULT GetDeclaration(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) override;
    DWORD GetNumBytesPerVertex() override { return stride; }
    DWORD GetOptions() override { return options; }
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    HRESULT CloneMeshFVF(DWORD options, DWORD fvf, IDirect3DDevice9* device, ID3DXMesh** cloneMesh) override;
    HRESULT CloneMesh(DWORD options, const D3DVERTEXELEMENT9* declaration, IDirect3DDevice9* device,
                      ID3DXMesh** cloneMesh) override;
    HRESULT GetVertexBuffer(IDirect3DVertexBuffer9** vertexBuffer) override;
    HRESULT GetIndexBuffer(IDirect3DIndexBuffer9** indexBuffer) override;
    HRESULT LockVertexBuffer(DWORD flags, LPVOID* data) override;
    HRESULT UnlockVertexBuffer() override;
    HRESULT LockIndexBuffer(DWORD flags, LPVOID* data) override;
    HRESULT UnlockIndexBuffer() override;
    HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* attribTable, DWORD* attribTableSize) override;
    HRESULT ConvertPointRepsToAdjacency(const DWORD* pointReps, DWORD* adjacency) override;
    HRESULT ConvertAdjacencyToPointReps(const DWORD* adjacency, DWORD* pointReps) override;
    HRESULT GenerateAdjacency(FLOAT epsilon, DWORD* adjacency) override;
    HRESULT UpdateSemantics(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) override;

    HRESULT LockAttributeBuffer(DWORD flags, DWORD** data) override;
    HRESULT UnlockAttributeBuffer() override { return D3D_OK; }
    HRESULT Optimize(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* faceRemap,
                     ID3DXBuffer** vertexRemap, ID3DXMesh** optMesh) override;
    HRESULT OptimizeInplace(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* faceRemap,
                            ID3DXBuffer** vertexRemap) override;
    HRESULT SetAttributeTable(const D3DXATTRIBUTERANGE* attribTable, DWORD attribTableSize) override;

    // What the helpers read and write: all vertices as bytes, all indices as 32 bits.
    HRESULT readVertices(std::vector<uint8_t>& bytes);
    HRESULT writeVertices(const std::vector<uint8_t>& bytes);
    HRESULT readIndices(std::vector<uint32_t>& indices);
    HRESULT writeIndices(const std::vector<uint32_t>& indices);
    const Declaration& layout() const { return elements; }
    std::vector<uint32_t>& faceAttributes() { return attributes; }

private:
    Mesh(IDirect3DDevice9* device, DWORD faces, DWORD vertices, DWORD options, const Declaration& declaration);
    ~Mesh();
    HRESULT makeBuffers();
    HRESULT cloneInto(DWORD options, const Declaration& declaration, IDirect3DDevice9* device, ID3DXMesh** out);
    std::vector<Float3> positions();

    ULONG references = 1;
    IDirect3DDevice9* device;
    DWORD faceCount, vertexCount, options;
    Declaration elements;
    DWORD fvf = 0;
    DWORD stride = 0;
    IDirect3DVertexBuffer9* vertexBuffer = nullptr;
    IDirect3DIndexBuffer9* indexBuffer = nullptr;
    IDirect3DVertexDeclaration9* vertexDeclaration = nullptr;
    // As the optimiser takes them; LockAttributeBuffer hands them out as DWORDs
    // (32 bits on every platform, though unsigned long on Windows).
    std::vector<uint32_t> attributes;
    std::vector<D3DXATTRIBUTERANGE> table;
};

}  // namespace platform::d3dx9
