// d3dx9mesh.h: meshes. ID3DXMesh keeps a vertex buffer, an index buffer and
// an attribute (subset) number per face, and draws one subset at a time;
// D3DXLoadMeshFromX reads text and binary .x files with their materials and
// texture names. Implemented by the platform library (platform/d3dx9/mesh).
#pragma once

#include "d3dx9.h"

#define D3DXERR_CANNOTMODIFYINDEXBUFFER MAKE_D3DHRESULT(2900)
#define D3DXERR_INVALIDMESH MAKE_D3DHRESULT(2901)
#define D3DXERR_CANNOTATTRSORT MAKE_D3DHRESULT(2902)
#define D3DXERR_SKINNINGNOTSUPPORTED MAKE_D3DHRESULT(2903)
#define D3DXERR_TOOMANYINFLUENCES MAKE_D3DHRESULT(2904)
#define D3DXERR_LOADEDMESHASNODATA MAKE_D3DHRESULT(2906)

// ---- Creation options ----
#define D3DXMESH_32BIT 0x001
#define D3DXMESH_DONOTCLIP 0x002
#define D3DXMESH_POINTS 0x004
#define D3DXMESH_RTPATCHES 0x008
#define D3DXMESH_NPATCHES 0x4000
#define D3DXMESH_VB_SYSTEMMEM 0x010
#define D3DXMESH_VB_MANAGED 0x020
#define D3DXMESH_VB_WRITEONLY 0x040
#define D3DXMESH_VB_DYNAMIC 0x080
#define D3DXMESH_VB_SOFTWAREPROCESSING 0x8000
#define D3DXMESH_IB_SYSTEMMEM 0x100
#define D3DXMESH_IB_MANAGED 0x200
#define D3DXMESH_IB_WRITEONLY 0x400
#define D3DXMESH_IB_DYNAMIC 0x800
#define D3DXMESH_IB_SOFTWAREPROCESSING 0x10000
#define D3DXMESH_VB_SHARE 0x1000
#define D3DXMESH_USEHWONLY 0x2000
#define D3DXMESH_SYSTEMMEM 0x110
#define D3DXMESH_MANAGED 0x220
#define D3DXMESH_WRITEONLY 0x440
#define D3DXMESH_DYNAMIC 0x880
#define D3DXMESH_SOFTWAREPROCESSING 0x18000

// ---- Optimisation ----
#define D3DXMESHOPT_COMPACT 0x01000000
#define D3DXMESHOPT_ATTRSORT 0x02000000
#define D3DXMESHOPT_VERTEXCACHE 0x04000000
#define D3DXMESHOPT_STRIPREORDER 0x08000000
#define D3DXMESHOPT_IGNOREVERTS 0x10000000
#define D3DXMESHOPT_DONOTSPLIT 0x20000000
#define D3DXMESHOPT_DEVICEINDEPENDENT 0x00400000

#define MAX_FVF_DECL_SIZE (MAXD3DDECLLENGTH + 1)

// One subset: its faces and the range of vertices they use.
struct D3DXATTRIBUTERANGE {
    DWORD AttribId;
    DWORD FaceStart;
    DWORD FaceCount;
    DWORD VertexStart;
    DWORD VertexCount;
};
typedef D3DXATTRIBUTERANGE* LPD3DXATTRIBUTERANGE;

// A material of a loaded mesh; the texture name points into the same buffer (null for none).
struct D3DXMATERIAL {
    D3DMATERIAL9 MatD3D;
    LPSTR pTextureFilename;
};
typedef D3DXMATERIAL* LPD3DXMATERIAL;

enum D3DXEFFECTDEFAULTTYPE : DWORD {
    D3DXEDT_STRING = 1,
    D3DXEDT_FLOATS = 2,
    D3DXEDT_DWORD = 3,
    D3DXEDT_FORCEDWORD = 0x7fffffff
};
struct D3DXEFFECTDEFAULT {
    LPSTR pParamName;
    D3DXEFFECTDEFAULTTYPE Type;
    DWORD NumBytes;
    LPVOID pValue;
};
typedef D3DXEFFECTDEFAULT* LPD3DXEFFECTDEFAULT;
// .x files name no effects here: every instance has none.
struct D3DXEFFECTINSTANCE {
    LPSTR pEffectFilename;
    DWORD NumDefaults;
    LPD3DXEFFECTDEFAULT pDefaults;
};
typedef D3DXEFFECTINSTANCE* LPD3DXEFFECTINSTANCE;

struct ID3DXMesh;

// Adjacency: three DWORDs per face, the faces across its edges (0xffffffff for none).
struct ID3DXBaseMesh : IUnknown {
    // Draws the faces of one subset with the mesh's own buffers and vertex format.
    virtual HRESULT DrawSubset(DWORD attribId) = 0;
    virtual DWORD GetNumFaces() = 0;
    virtual DWORD GetNumVertices() = 0;
    virtual DWORD GetFVF() = 0;  // 0 where the declaration has no FVF
    virtual HRESULT GetDeclaration(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) = 0;
    virtual DWORD GetNumBytesPerVertex() = 0;
    virtual DWORD GetOptions() = 0;
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    virtual HRESULT CloneMeshFVF(DWORD options, DWORD fvf, IDirect3DDevice9* device, ID3DXMesh** cloneMesh) = 0;
    virtual HRESULT CloneMesh(DWORD options, const D3DVERTEXELEMENT9* declaration, IDirect3DDevice9* device,
                              ID3DXMesh** cloneMesh) = 0;
    virtual HRESULT GetVertexBuffer(IDirect3DVertexBuffer9** vertexBuffer) = 0;
    virtual HRESULT GetIndexBuffer(IDirect3DIndexBuffer9** indexBuffer) = 0;
    virtual HRESULT LockVertexBuffer(DWORD flags, LPVOID* data) = 0;
    virtual HRESULT UnlockVertexBuffer() = 0;
    virtual HRESULT LockIndexBuffer(DWORD flags, LPVOID* data) = 0;
    virtual HRESULT UnlockIndexBuffer() = 0;
    // attribTable null: *attribTableSize answers the number of entries.
    virtual HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* attribTable, DWORD* attribTableSize) = 0;
    virtual HRESULT ConvertPointRepsToAdjacency(const DWORD* pointReps, DWORD* adjacency) = 0;
    virtual HRESULT ConvertAdjacencyToPointReps(const DWORD* adjacency, DWORD* pointReps) = 0;
    // Faces share an edge where their corners lie within epsilon of each other.
    virtual HRESULT GenerateAdjacency(FLOAT epsilon, DWORD* adjacency) = 0;
    virtual HRESULT UpdateSemantics(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) = 0;

protected:
    ~ID3DXBaseMesh() = default;
};
typedef ID3DXBaseMesh* LPD3DXBASEMESH;

struct ID3DXMesh : ID3DXBaseMesh {
    virtual HRESULT LockAttributeBuffer(DWORD flags, DWORD** data) = 0;
    virtual HRESULT UnlockAttributeBuffer() = 0;
    // A copy, optimised; flags: D3DXMESHOPT_ with the copy's D3DXMESH_ options.
    virtual HRESULT Optimize(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* faceRemap,
                             ID3DXBuffer** vertexRemap, ID3DXMesh** optMesh) = 0;
    // ATTRSORT groups faces by subset and builds the attribute table;
    // VERTEXCACHE (and STRIPREORDER) also orders each subset's faces for the
    // post-transform cache; COMPACT drops unused vertices; vertices follow the
    // faces' order unless IGNOREVERTS. faceRemap: the old face of each new
    // one; vertexRemap: the old vertex of each new one.
    virtual HRESULT OptimizeInplace(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* faceRemap,
                                    ID3DXBuffer** vertexRemap) = 0;
    virtual HRESULT SetAttributeTable(const D3DXATTRIBUTERANGE* attribTable, DWORD attribTableSize) = 0;

protected:
    ~ID3DXMesh() = default;
};
typedef ID3DXMesh* LPD3DXMESH;

// ---- Creation and loading ----
TARVINE_PLATFORM_API HRESULT D3DXCreateMeshFVF(DWORD numFaces, DWORD numVertices, DWORD options, DWORD fvf,
                                              IDirect3DDevice9* device, ID3DXMesh** mesh);
TARVINE_PLATFORM_API HRESULT D3DXCreateMesh(DWORD numFaces, DWORD numVertices, DWORD options,
                                           const D3DVERTEXELEMENT9* declaration, IDirect3DDevice9* device,
                                           ID3DXMesh** mesh);
// Every mesh of the file (frames' transforms applied) in one mesh: positions,
// normals and texture coordinates as the file has them (D3DFVF_XYZ, with
// D3DFVF_NORMAL and D3DFVF_TEX1 where given), one subset per material, faces
// sorted by subset. materials: numMaterials D3DXMATERIAL records (ambient as
// diffuse); adjacency: three DWORDs per face; effectInstances: one empty
// D3DXEFFECTINSTANCE per material. Every output may be null.
TARVINE_PLATFORM_API HRESULT D3DXLoadMeshFromXA(LPCSTR filename, DWORD options, IDirect3DDevice9* device,
                                               ID3DXBuffer** adjacency, ID3DXBuffer** materials,
                                               ID3DXBuffer** effectInstances, DWORD* numMaterials,
                                               ID3DXMesh** mesh);
TARVINE_PLATFORM_API HRESULT D3DXLoadMeshFromXW(LPCWSTR filename, DWORD options, IDirect3DDevice9* device,
                                               ID3DXBuffer** adjacency, ID3DXBuffer** materials,
                                               ID3DXBuffer** effectInstances, DWORD* numMaterials,
                                               ID3DXMesh** mesh);
TARVINE_PLATFORM_API HRESULT D3DXLoadMeshFromXInMemory(LPCVOID memory, DWORD sizeOfMemory, DWORD options,
                                                      IDirect3DDevice9* device, ID3DXBuffer** adjacency,
                                                      ID3DXBuffer** materials, ID3DXBuffer** effectInstances,
                                                      DWORD* numMaterials, ID3DXMesh** mesh);

// ---- Vertex layouts and mesh helpers ----
// Normals of every vertex from the faces around it, each weighted by its angle there.
TARVINE_PLATFORM_API HRESULT D3DXComputeNormals(ID3DXBaseMesh* mesh, const DWORD* adjacency);
TARVINE_PLATFORM_API HRESULT D3DXDeclaratorFromFVF(DWORD fvf, D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]);
TARVINE_PLATFORM_API HRESULT D3DXFVFFromDeclarator(const D3DVERTEXELEMENT9* declaration, DWORD* fvf);
TARVINE_PLATFORM_API UINT D3DXGetFVFVertexSize(DWORD fvf);
TARVINE_PLATFORM_API UINT D3DXGetDeclVertexSize(const D3DVERTEXELEMENT9* declaration, DWORD stream);
TARVINE_PLATFORM_API UINT D3DXGetDeclLength(const D3DVERTEXELEMENT9* declaration);
TARVINE_PLATFORM_API HRESULT D3DXComputeBoundingSphere(const D3DXVECTOR3* firstPosition, DWORD numVertices,
                                                      DWORD stride, D3DXVECTOR3* center, FLOAT* radius);
TARVINE_PLATFORM_API HRESULT D3DXComputeBoundingBox(const D3DXVECTOR3* firstPosition, DWORD numVertices,
                                                   DWORD stride, D3DXVECTOR3* min, D3DXVECTOR3* max);

// ---- Not offered: these answer E_NOTIMPL and log their name once ----
TARVINE_PLATFORM_API HRESULT D3DXComputeTangentFrame(ID3DXMesh* mesh, DWORD options);
TARVINE_PLATFORM_API HRESULT D3DXCleanMesh(DWORD cleanType, ID3DXMesh* meshIn, const DWORD* adjacencyIn,
                                          ID3DXMesh** meshOut, DWORD* adjacencyOut, ID3DXBuffer** errorsAndWarnings);

#define D3DXLoadMeshFromX TARVINE_GENERIC(D3DXLoadMeshFromX)
