// ID3DXMesh on a real device: meshes made and locked, .x files of our own
// loaded with their materials, subsets and adjacency, optimised, cloned and
// given normals; every stock shape drawn lit and checked by its pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "AssetFixtures.h"
#include "d3d9/DeviceFixture.h"
#include "d3dx9.h"

namespace {

using d3d9test::DeviceTest;
using d3d9test::Image;

// Adds mesh helpers to the device fixture, whose device and back buffer the tests below use.
class D3dxMeshes : public DeviceTest {
protected:
    ID3DXMesh* loadCube() {
        const std::vector<uint8_t> file = d3dx9test::bytesOf(d3dx9test::kTextCube);
        ID3DXMesh* mesh = nullptr;
        EXPECT_EQ(D3DXLoadMeshFromXInMemory(file.data(), DWORD(file.size()), D3DXMESH_MANAGED, device, nullptr,
                                            nullptr, nullptr, nullptr, &mesh),
                  D3D_OK);
        return mesh;
    }
    // Copies the indices out, widened to DWORD, so that meshes with 16-bit and 32-bit indices can
    // be compared directly and the result outlives the lock.
    std::vector<DWORD> indicesOf(ID3DXMesh* mesh) {
        std::vector<DWORD> out(mesh->GetNumFaces() * 3);
        void* data = nullptr;
        EXPECT_EQ(mesh->LockIndexBuffer(D3DLOCK_READONLY, &data), D3D_OK);
        for (size_t i = 0; i < out.size(); ++i) {
            // The element size follows the mesh's own option. Reading a 16-bit buffer as DWORD
            // would join pairs of indices and run past its end.
            out[i] = mesh->GetOptions() & D3DXMESH_32BIT ? static_cast<DWORD*>(data)[i] : static_cast<WORD*>(data)[i];
        }
        mesh->UnlockIndexBuffer();
        return out;
    }
};

TEST_F(D3dxMeshes, MadeMeshesHoldWhatIsWrittenToThem) {
    ID3DXMesh* mesh = nullptr;
    ASSERT_EQ(D3DXCreateMeshFVF(1, 3, D3DXMESH_MANAGED, D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2, device, &mesh),
              D3D_OK);
    EXPECT_EQ(mesh->GetFVF(), DWORD(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2));
    // Position takes 12 bytes, the diffuse colour 4, and two texture coordinate sets of two floats
    // 16: 32 in all.
    EXPECT_EQ(mesh->GetNumBytesPerVertex(), 12u + 4 + 16);
    D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
    ASSERT_EQ(mesh->GetDeclaration(declaration), D3D_OK);
    // The elements come in FVF order: position, colour, texture set 0, texture set 1. That puts
    // the second set, with usage index 1, at entry 3.
    EXPECT_EQ(declaration[1].Usage, D3DDECLUSAGE_COLOR);
    EXPECT_EQ(declaration[3].UsageIndex, 1);
    // Entry 4 is the end marker, recognised by stream 0xff. D3DXGetDeclLength leaves it out, hence
    // 4 and not 5.
    EXPECT_EQ(declaration[4].Stream, 0xff);
    EXPECT_EQ(D3DXGetDeclLength(declaration), 4u);
    void* data = nullptr;
    ASSERT_EQ(mesh->LockVertexBuffer(0, &data), D3D_OK);
    std::memset(data, 0x42, 3 * mesh->GetNumBytesPerVertex());
    ASSERT_EQ(mesh->UnlockVertexBuffer(), D3D_OK);
    ASSERT_EQ(mesh->LockVertexBuffer(D3DLOCK_READONLY, &data), D3D_OK);
    // The last of the 96 bytes written is read back through a second lock, which shows that the
    // buffer reaches to the end of vertex 2 and keeps its content after unlocking.
    EXPECT_EQ(static_cast<BYTE*>(data)[3 * mesh->GetNumBytesPerVertex() - 1], 0x42);
    mesh->UnlockVertexBuffer();
    DWORD* attributes = nullptr;
    ASSERT_EQ(mesh->LockAttributeBuffer(0, &attributes), D3D_OK);
    // The attribute buffer has one DWORD per face, and this mesh has a single face, so index 0 is
    // the whole of it.
    attributes[0] = 7;
    mesh->UnlockAttributeBuffer();
    mesh->Release();
    // 16-bit indices cannot reach a 70 000th vertex.
    EXPECT_EQ(D3DXCreateMeshFVF(10, 70000, D3DXMESH_MANAGED, D3DFVF_XYZ, device, &mesh), D3DERR_INVALIDCALL);
    // The variable still held the address of the mesh released above, so null here means that the
    // failing call cleared it.
    EXPECT_EQ(mesh, nullptr);
    EXPECT_EQ(D3DXCreateMeshFVF(10, 70000, D3DXMESH_MANAGED | D3DXMESH_32BIT, D3DFVF_XYZ, device, &mesh), D3D_OK);
    mesh->Release();
    // The transformed position takes 16 bytes, the specular colour 4 and one texture set widened
    // to three floats 12, which makes 32.
    EXPECT_EQ(D3DXGetFVFVertexSize(D3DFVF_XYZRHW | D3DFVF_SPECULAR | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0)), 32u);
}

TEST_F(D3dxMeshes, XFilesLoadWithMaterialsSubsetsAndAdjacency) {
    const std::vector<uint8_t> file = d3dx9test::bytesOf(d3dx9test::kTextCube);
    ID3DXBuffer *adjacency = nullptr, *materials = nullptr, *effects = nullptr;
    DWORD count = 0;
    ID3DXMesh* mesh = nullptr;
    ASSERT_EQ(D3DXLoadMeshFromXInMemory(file.data(), DWORD(file.size()), D3DXMESH_SYSTEMMEM, device, &adjacency,
                                        &materials, &effects, &count, &mesh),
              D3D_OK);
    EXPECT_EQ(mesh->GetFVF(), DWORD(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1));
    EXPECT_EQ(mesh->GetNumFaces(), 12u);
    EXPECT_EQ(mesh->GetNumVertices(), 24u);
    // Stops the test on a wrong count, since records[1] is read below.
    ASSERT_EQ(count, 2u);
    const auto* records = static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer());
    EXPECT_EQ(records[0].MatD3D.Diffuse.r, 1.0f);
    EXPECT_EQ(records[0].pTextureFilename, nullptr);
    ASSERT_NE(records[1].pTextureFilename, nullptr);
    EXPECT_STREQ(records[1].pTextureFilename, "checker.png");
    // One effect instance is returned for each material, so the two materials give two.
    EXPECT_EQ(effects->GetBufferSize(), 2 * sizeof(D3DXEFFECTINSTANCE));
    DWORD entries = 0;
    // With a null table the call reports just the number of ranges. It has to be 2 before the
    // second call fills the fixed array of two.
    ASSERT_EQ(mesh->GetAttributeTable(nullptr, &entries), D3D_OK);
    ASSERT_EQ(entries, 2u);
    D3DXATTRIBUTERANGE table[2];
    mesh->GetAttributeTable(table, &entries);
    // The subsets lie back to back: faces 0 to 3 belong to the first and faces 4 to 11 to the
    // second, together the 12 of the cube.
    EXPECT_EQ(table[0].FaceCount, 4u);
    EXPECT_EQ(table[1].FaceStart, 4u);
    EXPECT_EQ(table[1].FaceCount, 8u);
    // A closed cube: every edge of every face has a neighbour.
    ASSERT_EQ(adjacency->GetBufferSize(), 12 * 3 * sizeof(DWORD));
    const auto* neighbours = static_cast<const DWORD*>(adjacency->GetBufferPointer());
    for (int i = 0; i < 36; ++i) {
        // An edge without a neighbour is stored as 0xffffffff, which fails this bound just as a
        // face number past the last one would.
        EXPECT_LT(neighbours[i], 12u) << i;
    }
    // The caller owns a reference to each of these four. They go last because records and
    // neighbours point into the buffers' memory.
    for (IUnknown* object : {static_cast<IUnknown*>(adjacency), static_cast<IUnknown*>(materials),
                             static_cast<IUnknown*>(effects), static_cast<IUnknown*>(mesh)}) {
        object->Release();
    }
    // Damaged or missing files fail with the output null.
    std::vector<uint8_t> cut(file.begin(), file.begin() + long(file.size() / 2));
    // A non-null dummy value, never dereferenced, makes the null check below prove that the failed
    // load wrote to the output.
    mesh = reinterpret_cast<ID3DXMesh*>(1);
    EXPECT_EQ(D3DXLoadMeshFromXInMemory(cut.data(), DWORD(cut.size()), 0, device, nullptr, nullptr, nullptr, nullptr,
                                        &mesh),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(mesh, nullptr);
    EXPECT_EQ(D3DXLoadMeshFromXA("/no/such/mesh.x", 0, device, nullptr, nullptr, nullptr, nullptr, &mesh),
              D3DERR_NOTFOUND);
}

TEST_F(D3dxMeshes, OptimizeSortsSubsetsAndReordersForTheCache) {
    ID3DXMesh* sphere = nullptr;
    ASSERT_EQ(D3DXCreateSphere(device, 1.0f, 24, 16, &sphere, nullptr), D3D_OK);
    // Subsets striped across the faces, so sorting has work to do.
    DWORD* attributes = nullptr;
    sphere->LockAttributeBuffer(0, &attributes);
    for (DWORD f = 0; f < sphere->GetNumFaces(); ++f) {
        // Gives 0, 1, 2, 0, 1, 2 and so on, so neighbouring faces are in different subsets until
        // the sort gathers them.
        attributes[f] = f % 3;
    }
    sphere->UnlockAttributeBuffer();
    // The old indices must be copied before OptimizeInplace, which overwrites them in the same
    // mesh.
    std::vector<DWORD> before = indicesOf(sphere);
    // The face remap is written into the caller's storage and needs room for every face, while the
    // vertex remap arrives as a buffer that the test must release.
    std::vector<DWORD> faceRemap(sphere->GetNumFaces());
    ID3DXBuffer* vertexRemap = nullptr;
    ASSERT_EQ(sphere->OptimizeInplace(D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE | D3DXMESHOPT_COMPACT, nullptr,
                                      nullptr, faceRemap.data(), &vertexRemap),
              D3D_OK);
    DWORD entries = 0;
    sphere->GetAttributeTable(nullptr, &entries);
    EXPECT_EQ(entries, 3u);
    // Locked afresh because the earlier pointer ended with its unlock.
    sphere->LockAttributeBuffer(0, &attributes);
    EXPECT_TRUE(std::is_sorted(attributes, attributes + sphere->GetNumFaces()));
    sphere->UnlockAttributeBuffer();
    // New face f is old face faceRemap[f], its corners renumbered through the vertex remap.
    const std::vector<DWORD> after = indicesOf(sphere);
    const DWORD* oldOf = static_cast<const DWORD*>(vertexRemap->GetBufferPointer());
    for (DWORD f = 0; f < sphere->GetNumFaces(); ++f) {
        for (int k = 0; k < 3; ++k) {
            // Corner k is compared with corner k, without sorting, so this also shows that each
            // face keeps its winding and its first corner.
            ASSERT_EQ(oldOf[after[f * 3 + k]], before[faceRemap[f] * 3 + k]) << f;
        }
    }
    vertexRemap->Release();
    sphere->Release();
}

TEST_F(D3dxMeshes, ClonesKeepTheirVerticesAndNormalsAreComputed) {
    ID3DXMesh* torus = nullptr;
    ASSERT_EQ(D3DXCreateTorus(device, 0.25f, 1.0f, 12, 16, &torus, nullptr), D3D_OK);
    ID3DXMesh* clone = nullptr;
    ASSERT_EQ(torus->CloneMeshFVF(D3DXMESH_MANAGED | D3DXMESH_32BIT, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, device,
                                  &clone),
              D3D_OK);
    // The clone adds 8 bytes of texture coordinates to the torus's 24 of position and normal.
    // Hence the strides of 32 and 24 in the loops below.
    EXPECT_EQ(clone->GetNumBytesPerVertex(), 32u);
    void *from = nullptr, *to = nullptr;
    torus->LockVertexBuffer(D3DLOCK_READONLY, &from);
    clone->LockVertexBuffer(0, &to);
    for (DWORD v = 0; v < torus->GetNumVertices(); ++v) {
        // Position and normal lead both layouts, so the first 24 bytes can be compared as they
        // are. The clone's texture coordinates at bytes 24 to 31 are left out.
        ASSERT_EQ(std::memcmp(static_cast<BYTE*>(from) + v * 24, static_cast<BYTE*>(to) + v * 32, 24), 0) << v;
        // The normal starts after the 12 bytes of position. Zeroed, it would give a dot product of
        // 0 further down, so passing there depends on D3DXComputeNormals having written it.
        std::memset(static_cast<BYTE*>(to) + v * 32 + 12, 0, 12);  // forget the normal
    }
    torus->UnlockVertexBuffer();
    clone->UnlockVertexBuffer();
    // The clone was asked for 32-bit indices, and indicesOf widens both sides so that the numbers
    // compare whatever the storage.
    EXPECT_EQ(indicesOf(clone), indicesOf(torus));
    ASSERT_EQ(D3DXComputeNormals(clone, nullptr), D3D_OK);
    torus->LockVertexBuffer(D3DLOCK_READONLY, &from);
    clone->LockVertexBuffer(D3DLOCK_READONLY, &to);
    for (DWORD v = 0; v < torus->GetNumVertices(); ++v) {
        const float* a = reinterpret_cast<const float*>(static_cast<BYTE*>(from) + v * 24 + 12);
        const float* b = reinterpret_cast<const float*>(static_cast<BYTE*>(to) + v * 32 + 12);
        // For unit normals 0.98 allows about 11 degrees, because normals averaged from flat faces
        // differ a little from those of the true curve.
        EXPECT_GT(a[0] * b[0] + a[1] * b[1] + a[2] * b[2], 0.98f) << v;
    }
    torus->UnlockVertexBuffer();
    clone->UnlockVertexBuffer();
    clone->Release();
    torus->Release();
    ID3DXMesh* points = nullptr;
    EXPECT_EQ(D3DXCreateMeshFVF(1, 3, D3DXMESH_MANAGED, D3DFVF_XYZ, device, &points), D3D_OK);
    // The vertices here have a position but no normal, so there is nowhere to store the result and
    // the call has to fail.
    EXPECT_EQ(D3DXComputeNormals(points, nullptr), D3DERR_INVALIDCALL);
    points->Release();
}

// Each shape drawn white, lit by one directional light from the camera: it
// covers the middle of the target, lit brightest where it faces the light.
TEST_F(D3dxMeshes, EveryStockShapeDrawsLit) {
    // One row per shape. make creates the mesh through the fixture's device, distance is how far
    // the eye stands along z, and probeX shifts the tested pixel sideways.
    struct Case {
        const char* name;
        std::function<HRESULT(ID3DXMesh**)> make;
        float distance;
        int probeX;  // from the middle: the torus has its hole there
    };
    const Case cases[] = {
        {"box", [&](ID3DXMesh** m) { return D3DXCreateBox(device, 1, 1, 1, m, nullptr); }, 3, 0},
        {"sphere", [&](ID3DXMesh** m) { return D3DXCreateSphere(device, 0.8f, 16, 12, m, nullptr); }, 3, 0},
        {"cylinder", [&](ID3DXMesh** m) { return D3DXCreateCylinder(device, 0.6f, 0.6f, 1.2f, 16, 2, m, nullptr); }, 3, 0},
        {"torus", [&](ID3DXMesh** m) { return D3DXCreateTorus(device, 0.2f, 0.6f, 12, 16, m, nullptr); }, 3, 8},
        {"teapot", [&](ID3DXMesh** m) { return D3DXCreateTeapot(device, m, nullptr); }, 4, 0},
        {"polygon", [&](ID3DXMesh** m) { return D3DXCreatePolygon(device, 0.8f, 6, m, nullptr); }, 3, 0},
    };
    D3DXMATRIX view, projection, world;
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 3, float(kWidth) / kHeight, 0.1f, 100.0f);
    D3DXMatrixIdentity(&world);
    // Ambient stays zero, so a surface turned away from the light comes out as black as the
    // cleared target and doesn't count as lit.
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = D3DCOLORVALUE{1, 1, 1, 1};
    D3DMATERIAL9 material{};
    material.Diffuse = D3DCOLORVALUE{1, 1, 1, 1};
    device->SetMaterial(&material);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    // Culls counter-clockwise triangles as seen by the camera. A shape wound the wrong way would
    // lose its near side and fail the pixel checks.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    // Depth testing lets nearer parts win where a shape overlaps itself, as the teapot can,
    // whatever the order of its faces.
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ID3DXMesh* mesh = nullptr;
        ASSERT_EQ(c.make(&mesh), D3D_OK);
        // The polygon faces +z: looked at from there; the rest from -z, a little above.
        const bool front = std::string(c.name) == "polygon";
        // The box is seen from (0, 0.5, -3) and the polygon from (0, 0, 3).
        const D3DXVECTOR3 eye(0, front ? 0 : 0.5f, front ? c.distance : -c.distance), at(0, 0, 0), up(0, 1, 0);
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        device->SetTransform(D3DTS_VIEW, &view);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        device->SetTransform(D3DTS_WORLD, &world);
        // A directional light's direction is the way its light travels, so it runs from the eye to
        // the origin and surfaces facing the camera are the brightest.
        D3DXVECTOR3 direction = at - eye;
        D3DXVec3Normalize(&direction, &direction);
        light.Direction = direction;
        // Set again for each shape, after Direction has changed, because the polygon is lit from
        // the opposite side and the teapot from further away.
        device->SetLight(0, &light);
        device->LightEnable(0, TRUE);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
        device->BeginScene();
        // The result is kept and asserted after EndScene and Release, so a failed draw leaves
        // neither an open scene nor a leaked mesh. Each shape is drawn as subset 0 alone.
        const HRESULT drawn = mesh->DrawSubset(0);
        device->EndScene();
        mesh->Release();
        ASSERT_EQ(drawn, D3D_OK);
        const Image frame = backBuffer();
        size_t lit = 0;
        for (uint32_t p : frame.pixels) {
            // The low byte is blue. Light and material are white, so one channel is enough to tell
            // the shape from the black background.
            lit += (p & 0xff) > 40 ? 1 : 0;
        }
        // At least a twentieth of the target must be lit, and the next check wants some background
        // left, which rules out both an empty and a flooded frame.
        EXPECT_GT(lit, frame.pixels.size() / 20) << "too little of the shape drawn";
        EXPECT_LT(lit, frame.pixels.size()) << "the shape fills everything";
        // For the torus the probe moves 8 pixels to the right, off the hole and onto the ring.
        EXPECT_GT(frame.at(UINT(kWidth / 2 + c.probeX), kHeight / 2) & 0xff, 150u) << "the middle faces the light";
    }
}

}  // namespace
