// Corners of the pipeline outside the everyday paths: depth clipping of
// pretransformed and untransformed vertices, Clear against the scissor and
// targets of their own sizes, targets a shader leaves alone, homogeneous
// world matrices, fog with equal start and end, the varyings a vertex
// shader does or does not write, point sizes from shaders, draws from
// buffers still locked, and indices at the 16-bit limit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "AssembledShader.h"
#include "DeviceFixture.h"

namespace d3d9test {

namespace {

constexpr uint32_t kBlack = 0xff000000, kRed = 0xffff0000, kGreen = 0xff00ff00, kBlue = 0xff0000ff;

// An untransformed vertex with a colour: D3DFVF_XYZ | D3DFVF_DIFFUSE.
struct ColorVertex {
    float x, y, z;
    D3DCOLOR color;
};

class D3d9PipelineCorners : public DeviceTest {
protected:
    void TearDown() override {
        if (device != nullptr) {
            device->SetVertexShader(nullptr);
            device->SetPixelShader(nullptr);
            device->SetStreamSource(0, nullptr, 0, 0);
            device->SetIndices(nullptr);
            for (DWORD i = 1; i < 4; ++i) {
                device->SetRenderTarget(i, nullptr);
            }
            device->SetDepthStencilSurface(autoDepth);
        }
        for (IUnknown* object : owned) {
            object->Release();
        }
        if (autoDepth != nullptr) {
            autoDepth->Release();
        }
        DeviceTest::TearDown();
    }
    void SetUp() override {
        DeviceTest::SetUp();
        device->GetDepthStencilSurface(&autoDepth);
    }

    template <typename T>
    T* own(T* object) {
        if (object != nullptr) {
            owned.push_back(object);
        }
        return object;
    }

    void useVertexShader(const std::string& source) {
        std::vector<DWORD> tokens = assembledShader(source);
        IDirect3DVertexShader9* shader = nullptr;
        ASSERT_EQ(device->CreateVertexShader(tokens.data(), &shader), D3D_OK) << source;
        device->SetVertexShader(own(shader));
    }
    void usePixelShader(const std::string& source) {
        std::vector<DWORD> tokens = assembledShader(source);
        IDirect3DPixelShader9* shader = nullptr;
        ASSERT_EQ(device->CreatePixelShader(tokens.data(), &shader), D3D_OK) << source;
        device->SetPixelShader(own(shader));
    }

    // A quad over the whole target at depth z (identity transforms).
    void modelQuad(float z, D3DCOLOR color) {
        const ColorVertex quad[4] = {{-1, 1, z, color}, {1, 1, z, color}, {-1, -1, z, color}, {1, -1, z, color}};
        device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ColorVertex)), D3D_OK);
    }

    // A render-target texture's surface of the size, set as target index.
    IDirect3DSurface9* target(DWORD index, UINT width, UINT height) {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                        &texture, nullptr),
                  D3D_OK);
        IDirect3DSurface9* surface = nullptr;
        own(texture)->GetSurfaceLevel(0, &surface);
        device->SetRenderTarget(index, own(surface));
        return surface;
    }

    IDirect3DSurface9* autoDepth = nullptr;
    std::vector<IUnknown*> owned;
};

// Pretransformed vertices are never clipped in depth (the device claims no
// CLIPTLVERTS), whatever the depth test and CLIPPING say; untransformed
// vertices beyond the near and far planes always are.
TEST_F(D3d9PipelineCorners, DepthClippingOfPretransformedAndUntransformedVertices) {
    const D3DVIEWPORT9 upperHalf{0, 0, kWidth, kHeight, 0.5f, 1.0f};
    device->SetViewport(&upperHalf);
    for (BOOL clipping : {TRUE, FALSE}) {
        for (DWORD depthTest : {DWORD(D3DZB_TRUE), DWORD(D3DZB_FALSE)}) {
            device->SetRenderState(D3DRS_CLIPPING, clipping);
            device->SetRenderState(D3DRS_ZENABLE, depthTest);
            device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
            for (float z : {0.3f, -0.5f, 1.5f}) {
                device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0);
                drawQuad(0, 0, 8, 8, kRed, z);
                EXPECT_EQ(backBuffer().at(4, 4), kRed)
                    << "pretransformed at z " << z << ", clipping " << clipping << ", depth test " << depthTest;
            }
            for (float z : {-0.5f, 1.5f}) {
                device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0);
                modelQuad(z, kRed);
                EXPECT_EQ(backBuffer().at(4, 4), kBlack)
                    << "untransformed at z " << z << ", clipping " << clipping << ", depth test " << depthTest;
            }
        }
    }
}

// Clear keeps to the scissor rectangle when the test is on, and fills every
// colour target and the depth surface over its own size.
TEST_F(D3d9PipelineCorners, ClearHonoursTheScissorAndEachSurfacesOwnSize) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    const RECT scissor{4, 4, 12, 12};
    device->SetScissorRect(&scissor);
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1.0f, 0);
    Image scissored = backBuffer();
    EXPECT_EQ(scissored.at(4, 4), kRed);
    EXPECT_EQ(scissored.at(11, 11), kRed);
    EXPECT_EQ(scissored.at(12, 12), kBlack);
    EXPECT_EQ(scissored.at(3, 8), kBlack);
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);

    // Target 1 twice as large as the back buffer, cleared whole.
    IDirect3DSurface9* wide = target(1, kWidth * 2, kHeight * 2);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1.0f, 0);
    Image wideImage = targetImage(wide);
    EXPECT_EQ(wideImage.at(kWidth * 2 - 1, kHeight * 2 - 1), kGreen);
    EXPECT_EQ(backBuffer().at(kWidth - 1, kHeight - 1), kGreen);
    device->SetRenderTarget(1, nullptr);

    // A depth surface larger than the back buffer is cleared whole: a large
    // target drawn with it afterwards passes the depth test everywhere.
    IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(device->CreateDepthStencilSurface(kWidth * 2, kHeight * 2, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, FALSE,
                                                &depth, nullptr),
              D3D_OK);
    device->SetDepthStencilSurface(own(depth));
    device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.0f, 0);  // nothing passes LESS
    device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);  // everything does
    IDirect3DSurface9* large = target(0, kWidth * 2, kHeight * 2);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    drawQuad(0, 0, kWidth * 2, kHeight * 2, kRed, 0.5f);
    Image largeImage = targetImage(large);
    EXPECT_EQ(largeImage.at(kWidth * 2 - 2, kHeight * 2 - 2), kRed);
    EXPECT_EQ(largeImage.at(1, 1), kRed);
}

// Targets the pixel shader (or the fixed-function pipeline, which writes
// target 0 only) does not write keep their pixels.
TEST_F(D3d9PipelineCorners, TargetsThePixelStageDoesNotWriteKeepTheirPixels) {
    IDirect3DSurface9* second = target(1, kWidth, kHeight);
    IDirect3DSurface9* third = target(2, kWidth, kHeight);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0);
    usePixelShader("ps_2_0\ndef c0, 1, 0, 0, 1\ndef c1, 0, 1, 0, 1\nmov oC0, c0\nmov oC2, c1\n");
    drawQuad(0, 0, 8, 8, kBlack);
    EXPECT_EQ(backBuffer().at(4, 4), kRed);
    EXPECT_EQ(targetImage(second).at(4, 4), kBlue);
    EXPECT_EQ(targetImage(third).at(4, 4), kGreen);

    device->SetPixelShader(nullptr);
    drawQuad(8, 0, 16, 8, kRed);
    EXPECT_EQ(backBuffer().at(12, 4), kRed);
    EXPECT_EQ(targetImage(second).at(12, 4), kBlue);
    EXPECT_EQ(targetImage(third).at(12, 4), kBlue);
}

// A world matrix scaled in w as in x, y and z leaves the points where they
// were: lighting sees the same camera-space positions.
TEST_F(D3d9PipelineCorners, LightingDividesByTheWorldMatrixW) {
    struct LitVertex {
        float x, y, z, nx, ny, nz;
    } quad[4] = {{-1, 1, 0.5f, 0, 0, -1}, {1, 1, 0.5f, 0, 0, -1}, {-1, -1, 0.5f, 0, 0, -1}, {1, -1, 0.5f, 0, 0, -1}};
    D3DMATERIAL9 material{};
    material.Diffuse = {1, 1, 1, 1};
    device->SetMaterial(&material);
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_POINT;
    light.Diffuse = {1, 1, 1, 1};
    light.Position = {0, 0, -1};
    light.Range = 100;
    light.Attenuation1 = 1;
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    auto litWith = [&](float scale) {
        D3DMATRIX world{};
        world._11 = world._22 = world._33 = world._44 = scale;
        device->SetTransform(D3DTS_WORLD, &world);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(LitVertex));
        return backBuffer().at(kWidth / 2, kHeight / 2);
    };
    const uint32_t plain = litWith(1.0f);
    EXPECT_NE(plain & 0xffffff, 0u);
    for (float scale : {2.0f, 0.5f}) {
        EXPECT_TRUE(argbNear(litWith(scale), plain, 1)) << "w scaled by " << scale << ": " << hexText(litWith(scale));
    }
}

// Linear fog with FOGSTART equal to FOGEND fogs everything fully: per pixel
// and per vertex, and per pixel after a vs_1_1 that writes no oFog.
TEST_F(D3d9PipelineCorners, LinearFogWithEqualStartAndEndFogsFully) {
    device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    device->SetRenderState(D3DRS_FOGCOLOR, kGreen);
    device->SetRenderState(D3DRS_FOGSTART, floatBits(0.5f));
    device->SetRenderState(D3DRS_FOGEND, floatBits(0.5f));
    struct Case {
        const char* name;
        DWORD table, vertex;
        bool shader;
        float z;
    } cases[] = {
        {"pixel fog in front of start", D3DFOG_LINEAR, D3DFOG_NONE, false, 0.25f},
        {"pixel fog beyond end", D3DFOG_LINEAR, D3DFOG_NONE, false, 0.75f},
        {"vertex fog in front of start", D3DFOG_NONE, D3DFOG_LINEAR, false, 0.25f},
        {"pixel fog after a vs_1_1 without oFog", D3DFOG_LINEAR, D3DFOG_NONE, true, 0.25f},
    };
    for (const Case& c : cases) {
        device->SetRenderState(D3DRS_FOGTABLEMODE, c.table);
        device->SetRenderState(D3DRS_FOGVERTEXMODE, c.vertex);
        if (c.shader) {
            useVertexShader("vs_1_1\ndcl_position v0\ndcl_color v1\nmov oPos, v0\nmov oD0, v1\n");
        }
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0);
        modelQuad(c.z, kRed);
        EXPECT_EQ(backBuffer().at(8, 8), kGreen) << c.name;
        device->SetVertexShader(nullptr);
    }
}

// What a vertex shader does and does not write: unwritten colours are
// opaque white, inputs the declaration lacks read 0, model 3 colours reach
// the pixel shader unclamped while model 2 ones are clamped, and projected
// fixed-function lookups divide by the shader's w.
TEST_F(D3d9PipelineCorners, VertexShaderVaryings) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    useVertexShader("vs_1_1\ndcl_position v0\nmov oPos, v0\n");
    device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    modelQuad(0.5f, kRed);
    EXPECT_EQ(backBuffer().at(8, 8), 0xffffffffu) << "unwritten colours";
    device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);

    const D3DVERTEXELEMENT9 positionOnly[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(device->CreateVertexDeclaration(positionOnly, &declaration), D3D_OK);
    useVertexShader("vs_1_1\ndcl_position v0\ndcl_color v1\ndcl_normal v2\nmov oPos, v0\nadd oD0, v1, v2\n");
    device->SetVertexDeclaration(own(declaration));
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0);
    const float positions[4][3] = {{-1, 1, 0.5f}, {1, 1, 0.5f}, {-1, -1, 0.5f}, {1, -1, 0.5f}};
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, positions, sizeof positions[0]);
    EXPECT_EQ(backBuffer().at(8, 8), kBlue) << "missing inputs read (0, 0, 0, 0)";
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);

    struct Model {
        const char* vs;
        const char* ps;
        uint32_t expected;
    } models[] = {
        {"vs_3_0\ndcl_position v0\ndcl_position o0\ndcl_color o1\ndef c0, 2, 1, 0.5, 1\nmov o0, v0\nmov o1, c0\n",
         "ps_3_0\ndcl_color v0\ndef c0, 0.5, 0.5, 0.5, 1\nmul oC0, v0, c0\n", 0xffff8040},
        {"vs_2_0\ndcl_position v0\ndef c0, 2, 1, 0.5, 1\nmov oPos, v0\nmov oD0, c0\n",
         "ps_2_0\ndcl v0\ndef c0, 0.5, 0.5, 0.5, 1\nmul r0, v0, c0\nmov oC0, r0\n", 0xff808040},
    };
    for (const Model& m : models) {
        useVertexShader(m.vs);
        usePixelShader(m.ps);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
        modelQuad(0.5f, kRed);
        EXPECT_TRUE(argbNear(backBuffer().at(8, 8), m.expected, 1)) << hexText(backBuffer().at(8, 8)) << " after " << m.vs;
    }
    device->SetPixelShader(nullptr);

    // oT0 = (0.75, 0.5, 0, 2): divided by its w the lookup lands on the black half.
    IDirect3DTexture9* halves = own(makeTexture(2, 1, {kBlack, 0xffffffff}));
    device->SetTexture(0, halves);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    useVertexShader("vs_1_1\ndcl_position v0\ndef c0, 0.75, 0.5, 0, 2\nmov oPos, v0\nmov oT0, c0\n");
    for (DWORD flags : {DWORD(D3DTTFF_PROJECTED), DWORD(D3DTTFF_PROJECTED | D3DTTFF_COUNT3), DWORD(0)}) {
        device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, flags);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0);
        modelQuad(0.5f, kRed);
        EXPECT_EQ(backBuffer().at(8, 8), flags != 0 ? kBlack : 0xffffffffu) << "transform flags " << flags;
    }
    device->SetTexture(0, nullptr);
}

// POINTSIZE_MIN and POINTSIZE_MAX clamp a vertex shader's oPts as they do
// the fixed-function sizes.
TEST_F(D3d9PipelineCorners, PointSizeRangeClampsShaderSizes) {
    useVertexShader("vs_1_1\ndcl_position v0\ndcl_psize v1\nmov oPos, v0\nmov oPts, v1.x\n");
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_FLOAT1, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_PSIZE, 0},
        D3DDECL_END()};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    device->SetVertexDeclaration(own(declaration));
    // The pixel at (32, 24) is the target's centre: clip-space x and y of
    // 1/64 and -1/48 put the point's centre on it.
    struct Case {
        float size, minimum, maximum;
        UINT covered;  // the point's width in pixels
    } cases[] = {{20, 1, 4, 4}, {2, 8, 64, 8}, {6, 1, 64, 6}};
    for (const Case& c : cases) {
        device->SetRenderState(D3DRS_POINTSIZE_MIN, floatBits(c.minimum));
        device->SetRenderState(D3DRS_POINTSIZE_MAX, floatBits(c.maximum));
        const float point[4] = {1.0f / 64, -1.0f / 48, 0.5f, c.size};
        device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
        device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, point, sizeof point);
        Image image = backBuffer();
        UINT width = 0;
        for (UINT x = 0; x < image.width; ++x) {
            width += image.at(x, 24) != kBlack ? 1 : 0;
        }
        EXPECT_EQ(width, c.covered) << "oPts " << c.size << " within " << c.minimum << ".." << c.maximum;
    }
}

// Draws from buffers still locked read what was written through the
// pointer so far: default dynamic, managed and system-memory vertex
// buffers, an index buffer never unlocked, and a dynamic buffer kept
// locked across two draws.
TEST_F(D3d9PipelineCorners, DrawsFromLockedBuffersReadWhatWasWritten) {
    struct Kind {
        const char* name;
        DWORD usage;
        D3DPOOL pool;
    } kinds[] = {{"default dynamic", D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT},
                 {"managed", 0, D3DPOOL_MANAGED},
                 {"system memory", 0, D3DPOOL_SYSTEMMEM}};
    auto writeQuad = [](ScreenVertex* v, float x0, D3DCOLOR color) {
        for (int i = 0; i < 4; ++i) {
            v[i] = {x0 + float(i & 1) * 8 - 0.5f, float(i >> 1) * 8 - 0.5f, 0.5f, 1, color, 0, 0};
        }
    };
    for (const Kind& kind : kinds) {
        IDirect3DVertexBuffer9* buffer = nullptr;
        ASSERT_EQ(device->CreateVertexBuffer(8 * sizeof(ScreenVertex), kind.usage, kScreenFvf, kind.pool, &buffer,
                                             nullptr),
                  D3D_OK);
        own(buffer);
        ScreenVertex* v = nullptr;
        ASSERT_EQ(buffer->Lock(0, 0, reinterpret_cast<void**>(&v), kind.usage ? D3DLOCK_DISCARD : 0), D3D_OK);
        device->SetFVF(kScreenFvf);
        device->SetStreamSource(0, buffer, 0, sizeof(ScreenVertex));
        device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
        writeQuad(v, 0, kRed);
        EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
        writeQuad(v + 4, 8, kGreen);  // still locked: written after the first draw
        EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4, 2), D3D_OK);
        Image image = backBuffer();
        EXPECT_EQ(image.at(4, 4), kRed) << kind.name;
        EXPECT_EQ(image.at(12, 4), kGreen) << kind.name;
        buffer->Unlock();
    }

    IDirect3DIndexBuffer9* indices = nullptr;
    ASSERT_EQ(device->CreateIndexBuffer(6 * sizeof(WORD), 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr),
              D3D_OK);
    own(indices);
    WORD* list = nullptr;
    ASSERT_EQ(indices->Lock(0, 0, reinterpret_cast<void**>(&list), 0), D3D_OK);
    const WORD order[6] = {4, 5, 6, 6, 5, 7};
    std::memcpy(list, order, sizeof order);
    device->SetIndices(indices);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 4, 0, 2), D3D_OK);
    EXPECT_EQ(backBuffer().at(12, 4), kGreen) << "index buffer never unlocked";
}

// 0xffff is an ordinary 16-bit index (no primitive restart), and a draw over
// exactly MinVertexIndex .. MinVertexIndex + NumVertices - 1 is accepted.
TEST_F(D3d9PipelineCorners, IndexFfffIsAnOrdinaryIndex) {
    const UINT vertices = 0x10000;
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(vertices * sizeof(ScreenVertex), 0, kScreenFvf, D3DPOOL_MANAGED, &buffer,
                                         nullptr),
              D3D_OK);
    own(buffer);
    ScreenVertex* v = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, reinterpret_cast<void**>(&v), 0), D3D_OK);
    const ScreenVertex corners[3] = {{-0.5f, -0.5f, 0.5f, 1, kRed, 0, 0},
                                     {15.5f, -0.5f, 0.5f, 1, kRed, 0, 0},
                                     {-0.5f, 15.5f, 0.5f, 1, kRed, 0, 0}};
    std::memcpy(v + 0xfffd, corners, sizeof corners);
    buffer->Unlock();
    IDirect3DIndexBuffer9* indices = nullptr;
    ASSERT_EQ(device->CreateIndexBuffer(3 * sizeof(WORD), 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr),
              D3D_OK);
    own(indices);
    WORD* list = nullptr;
    indices->Lock(0, 0, reinterpret_cast<void**>(&list), 0);
    list[0] = 0xfffd;
    list[1] = 0xfffe;
    list[2] = 0xffff;
    indices->Unlock();
    device->SetFVF(kScreenFvf);
    device->SetStreamSource(0, buffer, 0, sizeof(ScreenVertex));
    device->SetIndices(indices);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0xfffd, 3, 0, 1), D3D_OK);
    EXPECT_EQ(backBuffer().at(4, 4), kRed);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0xfffd, 2, 0, 1), D3DERR_INVALIDCALL);
}

// With POSITIONT the other elements of the declaration reach the ps_3_0
// inputs of the same usage.
TEST_F(D3d9PipelineCorners, PretransformedElementsReachPixelShaderInputs) {
    struct Case {
        BYTE usage;
        BYTE index;
    } cases[] = {{D3DDECLUSAGE_NORMAL, 0},      {D3DDECLUSAGE_TANGENT, 0},      {D3DDECLUSAGE_BINORMAL, 0},
                 {D3DDECLUSAGE_BLENDWEIGHT, 0}, {D3DDECLUSAGE_BLENDINDICES, 0}, {D3DDECLUSAGE_FOG, 0},
                 {D3DDECLUSAGE_DEPTH, 0},       {D3DDECLUSAGE_NORMAL, 1}};
    const char* names[] = {"position", "blendweight", "blendindices", "normal", "psize", "texcoord",
                           "tangent",  "binormal",    "tessfactor",   "positiont", "color", "fog", "depth", "sample"};
    for (const Case& c : cases) {
        const D3DVERTEXELEMENT9 elements[] = {
            {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0},
            {0, 16, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, c.usage, c.index},
            D3DDECL_END()};
        IDirect3DVertexDeclaration9* declaration = nullptr;
        ASSERT_EQ(device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
        device->SetVertexDeclaration(own(declaration));
        const std::string input = std::string("dcl_") + names[c.usage] + std::to_string(c.index) + " v0";
        usePixelShader("ps_3_0\n" + input + "\nmov oC0, v0\n");
        struct Vertex {
            float x, y, z, rhw;
            float value[4];
        } quad[4];
        for (int i = 0; i < 4; ++i) {
            quad[i] = {float(i & 1) * 8 - 0.5f, float(i >> 1) * 8 - 0.5f, 0.5f, 1, {1.0f, 0.5f, 0.25f, 1.0f}};
        }
        device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
        // Fog is a scalar: the shader reads its x (1) in every component.
        const uint32_t expected = c.usage == D3DDECLUSAGE_FOG ? 0xffffffff : 0xffff8040;
        EXPECT_TRUE(argbNear(backBuffer().at(4, 4), expected, 1)) << input << ": " << hexText(backBuffer().at(4, 4));
    }
    device->SetPixelShader(nullptr);
}

}  // namespace

}  // namespace d3d9test
