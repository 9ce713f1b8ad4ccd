// The texture stage cascade: every operation and argument on one stage,
// results carried through several stages and the temporary register, the
// coordinate set a stage samples, bump mapping, texture transforms and
// generated coordinates, all read back as pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include "DeviceFixture.h"

namespace d3d9test {

namespace {

// Screen-space vertex with both colours and two coordinate sets.
struct StageVertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse, specular;
    float u0, v0, u1, v1;
};
constexpr DWORD kStageFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2;

struct Color {
    float a, r, g, b;
};

Color unpack(uint32_t argb) {
    return {float(argb >> 24) / 255.0f, float((argb >> 16) & 0xff) / 255.0f, float((argb >> 8) & 0xff) / 255.0f,
            float(argb & 0xff) / 255.0f};
}

std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

bool near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > tolerance) {
            return false;
        }
    }
    return true;
}

uint32_t pack(float a, float r, float g, float b) {
    auto byte = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

constexpr uint32_t kDiffuse = 0xc0204080;
constexpr uint32_t kSpecular = 0x80406020;
constexpr uint32_t kTexel = 0x80604020;
constexpr uint32_t kFactor = 0x40102030;
constexpr uint32_t kConstant = 0x20c0a080;

class D3d9TextureStages : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        texture = makeTexture(1, 1, {kTexel});
        device->SetTexture(0, texture);
        device->SetRenderState(D3DRS_TEXTUREFACTOR, kFactor);
        device->SetTextureStageState(0, D3DTSS_CONSTANT, kConstant);
    }
    void TearDown() override {
        for (DWORD stage = 0; stage < 8; ++stage) {
            device->SetTexture(stage, nullptr);
        }
        if (texture != nullptr) {
            texture->Release();
        }
        DeviceTest::TearDown();
    }
    // A 4 x 4 quad at the origin; coordinate set 0 at u = 0.25 and set 1 at
    // u = 0.75 everywhere, so a 2 x 1 texture tells the sets apart.
    uint32_t drawAndRead() {
        StageVertex quad[4];
        const float corners[4][2] = {{-0.5f, -0.5f}, {3.5f, -0.5f}, {-0.5f, 3.5f}, {3.5f, 3.5f}};
        for (int i = 0; i < 4; ++i) {
            quad[i] = {corners[i][0], corners[i][1], 0.5f, 1.0f, kDiffuse, kSpecular, 0.25f, 0.5f, 0.75f, 0.5f};
        }
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device->SetFVF(kStageFvf);
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(StageVertex)), D3D_OK);
        return backBuffer().at(1, 1);
    }
    // The same coordinates on an untransformed quad over the whole target
    // (identity transforms, lighting off), for what applies to those only.
    uint32_t drawModelAndRead() {
        struct Vertex {
            float x, y, z;
            D3DCOLOR diffuse, specular;
            float u0, v0, u1, v1;
        } quad[4];
        const float corners[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
        for (int i = 0; i < 4; ++i) {
            quad[i] = {corners[i][0], corners[i][1], 0.5f, kDiffuse, kSpecular, 0.25f, 0.5f, 0.75f, 0.5f};
        }
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2);
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3D_OK);
        return backBuffer().at(1, 1);
    }
    void stage(DWORD s, DWORD op, DWORD arg1, DWORD arg2, DWORD arg0 = D3DTA_CURRENT) {
        device->SetTextureStageState(s, D3DTSS_COLOROP, op);
        device->SetTextureStageState(s, D3DTSS_COLORARG1, arg1);
        device->SetTextureStageState(s, D3DTSS_COLORARG2, arg2);
        device->SetTextureStageState(s, D3DTSS_COLORARG0, arg0);
        device->SetTextureStageState(s, D3DTSS_ALPHAOP, op);
        device->SetTextureStageState(s, D3DTSS_ALPHAARG1, arg1);
        device->SetTextureStageState(s, D3DTSS_ALPHAARG2, arg2);
        device->SetTextureStageState(s, D3DTSS_ALPHAARG0, arg0);
    }
    IDirect3DTexture9* texture = nullptr;
};

// Each operation on stage 0, colour and alpha alike, against its formula
// worked channel by channel on the arguments' values.
TEST_F(D3d9TextureStages, EveryOperationFollowsItsFormula) {
    const Color d = unpack(kDiffuse), t = unpack(kTexel), f = unpack(kFactor), c = unpack(kConstant);
    using Formula = std::function<float(float a0, float a1, float a2)>;
    struct Case {
        const char* name;
        DWORD op, arg1, arg2, arg0;
        Formula formula;
    } cases[] = {
        {"selectarg1", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0, [](float, float a, float) { return a; }},
        {"selectarg2", D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0, [](float, float, float b) { return b; }},
        {"modulate", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0, [](float, float a, float b) { return a * b; }},
        {"modulate2x", D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0,
         [](float, float a, float b) { return 2 * a * b; }},
        {"modulate4x", D3DTOP_MODULATE4X, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0,
         [](float, float a, float b) { return 4 * a * b; }},
        {"add", D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0, [](float, float a, float b) { return a + b; }},
        {"addsigned", D3DTOP_ADDSIGNED, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0,
         [](float, float a, float b) { return a + b - 0.5f; }},
        {"addsigned2x", D3DTOP_ADDSIGNED2X, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0,
         [](float, float a, float b) { return 2 * (a + b - 0.5f); }},
        {"subtract", D3DTOP_SUBTRACT, D3DTA_DIFFUSE, D3DTA_TEXTURE, 0, [](float, float a, float b) { return a - b; }},
        {"addsmooth", D3DTOP_ADDSMOOTH, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0,
         [](float, float a, float b) { return a + b - a * b; }},
        {"blenddiffusealpha", D3DTOP_BLENDDIFFUSEALPHA, D3DTA_TEXTURE, D3DTA_TFACTOR, 0,
         [d](float, float a, float b) { return a * d.a + b * (1 - d.a); }},
        {"blendtexturealpha", D3DTOP_BLENDTEXTUREALPHA, D3DTA_DIFFUSE, D3DTA_TFACTOR, 0,
         [t](float, float a, float b) { return a * t.a + b * (1 - t.a); }},
        {"blendfactoralpha", D3DTOP_BLENDFACTORALPHA, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0,
         [f](float, float a, float b) { return a * f.a + b * (1 - f.a); }},
        {"blendtexturealphapm", D3DTOP_BLENDTEXTUREALPHAPM, D3DTA_TFACTOR, D3DTA_DIFFUSE, 0,
         [t](float, float a, float b) { return a + b * (1 - t.a); }},
        {"blendcurrentalpha", D3DTOP_BLENDCURRENTALPHA, D3DTA_TEXTURE, D3DTA_TFACTOR, 0,
         [d](float, float a, float b) { return a * d.a + b * (1 - d.a); }},  // current is diffuse on stage 0
        {"multiplyadd", D3DTOP_MULTIPLYADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_TFACTOR,
         [](float a0, float a, float b) { return a0 + a * b; }},
        {"lerp", D3DTOP_LERP, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_TFACTOR,
         [](float a0, float a, float b) { return a0 * a + (1 - a0) * b; }},
        {"constant", D3DTOP_SELECTARG1, D3DTA_CONSTANT, D3DTA_DIFFUSE, 0, [](float, float a, float) { return a; }},
        {"specular", D3DTOP_SELECTARG1, D3DTA_SPECULAR, D3DTA_DIFFUSE, 0, [](float, float a, float) { return a; }},
        {"complement", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_DIFFUSE, 0,
         [](float, float a, float) { return a; }},
    };
    auto value = [&](DWORD arg, int channel) {
        Color v{};
        switch (arg & D3DTA_SELECTMASK) {
            case D3DTA_DIFFUSE:
            case D3DTA_CURRENT: v = d; break;
            case D3DTA_TEXTURE: v = t; break;
            case D3DTA_TFACTOR: v = f; break;
            case D3DTA_SPECULAR: v = unpack(kSpecular); break;
            case D3DTA_CONSTANT: v = c; break;
        }
        float channels[4] = {v.a, v.r, v.g, v.b};
        float x = (arg & D3DTA_ALPHAREPLICATE) ? v.a : channels[channel];
        return (arg & D3DTA_COMPLEMENT) ? 1 - x : x;
    };
    for (const Case& k : cases) {
        stage(0, k.op, k.arg1, k.arg2, k.arg0);
        float out[4];
        for (int channel = 0; channel < 4; ++channel) {
            out[channel] = std::clamp(k.formula(value(k.arg0, channel), value(k.arg1, channel), value(k.arg2, channel)),
                                      0.0f, 1.0f);
        }
        uint32_t expected = pack(out[0], out[1], out[2], out[3]);
        uint32_t actual = drawAndRead();
        EXPECT_TRUE(near(actual, expected, 2)) << k.name << ": " << hex(actual) << " against " << hex(expected);
    }
}

// The colour-only operations, the dot product (to all four channels) and
// alpha replication, each with its expected pixel.
TEST_F(D3d9TextureStages, ColourOperationsAndModifiers) {
    const Color d = unpack(kDiffuse), t = unpack(kTexel);
    struct Case {
        const char* name;
        DWORD op, arg1, arg2;
        uint32_t expected;  // alpha from the alpha operation: SELECTARG1 of the texture
    } cases[] = {
        {"modulatealpha_addcolor", D3DTOP_MODULATEALPHA_ADDCOLOR, D3DTA_TEXTURE, D3DTA_DIFFUSE,
         pack(t.a, t.r + t.a * d.r, t.g + t.a * d.g, t.b + t.a * d.b)},
        {"modulatecolor_addalpha", D3DTOP_MODULATECOLOR_ADDALPHA, D3DTA_TEXTURE, D3DTA_DIFFUSE,
         pack(t.a, t.r * d.r + t.a, t.g * d.g + t.a, t.b * d.b + t.a)},
        {"modulateinvalpha_addcolor", D3DTOP_MODULATEINVALPHA_ADDCOLOR, D3DTA_TEXTURE, D3DTA_DIFFUSE,
         pack(t.a, t.r + (1 - t.a) * d.r, t.g + (1 - t.a) * d.g, t.b + (1 - t.a) * d.b)},
        {"modulateinvcolor_addalpha", D3DTOP_MODULATEINVCOLOR_ADDALPHA, D3DTA_TEXTURE, D3DTA_DIFFUSE,
         pack(t.a, (1 - t.r) * d.r + t.a, (1 - t.g) * d.g + t.a, (1 - t.b) * d.b + t.a)},
        {"alphareplicate", D3DTOP_SELECTARG1, D3DTA_DIFFUSE | D3DTA_ALPHAREPLICATE, D3DTA_TEXTURE,
         pack(t.a, d.a, d.a, d.a)},
    };
    for (const Case& k : cases) {
        device->SetTextureStageState(0, D3DTSS_COLOROP, k.op);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, k.arg1);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, k.arg2);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        uint32_t actual = drawAndRead();
        EXPECT_TRUE(near(actual, k.expected, 2)) << k.name << ": " << hex(actual) << " against " << hex(k.expected);
    }
    // 4 * ((t - 0.5) . (d - 0.5)) in every channel, alpha included.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DOTPRODUCT3);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR | D3DTA_COMPLEMENT);
    const Color f = unpack(kFactor);
    float dot = 4 * ((t.r - 0.5f) * (0.5f - f.r) + (t.g - 0.5f) * (0.5f - f.g) + (t.b - 0.5f) * (0.5f - f.b));
    uint32_t expected = pack(dot, dot, dot, dot);
    uint32_t actual = drawAndRead();
    EXPECT_TRUE(near(actual, expected, 2)) << "dotproduct3: " << hex(actual) << " against " << hex(expected);
}

// Results flow from stage to stage; TEMP keeps a value aside; the first
// disabled stage ends the cascade; a stage without a texture that reads one
// passes the current value on.
TEST_F(D3d9TextureStages, StagesCascadeThroughCurrentAndTemp) {
    const Color t = unpack(kTexel), f = unpack(kFactor);
    // Stage 0 puts the texture into TEMP, stage 1 selects the factor, stage 2 multiplies them.
    stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_RESULTARG, D3DTA_TEMP);
    stage(1, D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_CURRENT);
    stage(2, D3DTOP_MODULATE, D3DTA_TEMP, D3DTA_CURRENT);
    uint32_t expected = pack(t.a * f.a, t.r * f.r, t.g * f.g, t.b * f.b);
    EXPECT_TRUE(near(drawAndRead(), expected, 2)) << hex(drawAndRead()) << " against " << hex(expected);

    // Disabling stage 1 ends the cascade there: what stage 0 left in current is the diffuse colour.
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    EXPECT_TRUE(near(drawAndRead(), kDiffuse, 1)) << hex(drawAndRead());

    // Stage 0 back to current; stage 1 modulates with the specular colour, stage 2 off.
    device->SetTextureStageState(0, D3DTSS_RESULTARG, D3DTA_CURRENT);
    stage(1, D3DTOP_MODULATE, D3DTA_SPECULAR, D3DTA_CURRENT);
    device->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
    const Color s = unpack(kSpecular);
    expected = pack(t.a * s.a, t.r * s.r, t.g * s.g, t.b * s.b);
    EXPECT_TRUE(near(drawAndRead(), expected, 2)) << hex(drawAndRead()) << " against " << hex(expected);

    // Stage 1 reads a texture it does not have: stage 0's result goes on.
    stage(1, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
    EXPECT_TRUE(near(drawAndRead(), kTexel, 1)) << hex(drawAndRead());
}

// TEXCOORDINDEX picks the set; a texture transform moves it (2D coordinates
// take the translation from the third row); PROJECTED divides by the last
// counted component.
TEST_F(D3d9TextureStages, CoordinateSetsTransformsAndProjection) {
    IDirect3DTexture9* halves = makeTexture(2, 1, {0xff000000, 0xffffffff});
    ASSERT_NE(halves, nullptr);
    device->SetTexture(0, halves);
    stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    EXPECT_EQ(drawAndRead() & 0xffffff, 0x000000u);  // set 0: u = 0.25
    device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 1);
    EXPECT_EQ(drawAndRead() & 0xffffff, 0xffffffu);  // set 1: u = 0.75

    device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    D3DMATRIX shift{};
    shift._11 = shift._22 = shift._33 = shift._44 = 1.0f;
    shift._31 = 0.5f;  // u + 0.5
    device->SetTransform(D3DTS_TEXTURE0, &shift);
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    EXPECT_EQ(drawModelAndRead() & 0xffffff, 0xffffffu);
    EXPECT_EQ(drawAndRead() & 0xffffff, 0x000000u);  // never on pretransformed coordinates
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    EXPECT_EQ(drawModelAndRead() & 0xffffff, 0x000000u);

    // (u, v, 1) with the third component scaled to 1/3: u / q = 0.75.
    D3DMATRIX project{};
    project._11 = project._22 = project._44 = 1.0f;
    project._33 = 1.0f / 3.0f;
    device->SetTransform(D3DTS_TEXTURE0, &project);
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED);
    EXPECT_EQ(drawModelAndRead() & 0xffffff, 0xffffffu);
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3);
    EXPECT_EQ(drawModelAndRead() & 0xffffff, 0x000000u);
    device->SetTexture(0, texture);
    halves->Release();
}

// Coordinates made from camera-space positions, normals and reflections,
// and the sphere map, on a quad facing the camera (world, view and
// projection identity: pixel x at view x = x / 32 - 1). The texture's four
// texels (red, green, blue, white) tell u in quarters, clamped.
TEST_F(D3d9TextureStages, GeneratedCoordinates) {
    IDirect3DTexture9* quarters = makeTexture(4, 1, {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffffff});
    ASSERT_NE(quarters, nullptr);
    device->SetTexture(0, quarters);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    struct Vertex {
        float x, y, z, nx, ny, nz;
    } quad[4] = {{-1, 1, 0.5f, 0, 0, -1}, {1, 1, 0.5f, 0, 0, -1}, {-1, -1, 0.5f, 0, 0, -1}, {1, -1, 0.5f, 0, 0, -1}};
    D3DMATRIX fromZ{};  // u = -0.625 z
    fromZ._31 = -0.625f;
    fromZ._44 = 1.0f;
    D3DMATRIX shift{};  // u + 0.125
    shift._11 = shift._22 = shift._33 = shift._44 = 1.0f;
    shift._41 = 0.125f;
    const uint32_t R = 0xffff0000, G = 0xff00ff00, B = 0xff0000ff;
    struct Case {
        const char* name;
        DWORD generation;
        BOOL localViewer;
        const D3DMATRIX* transform;
        int x;
        uint32_t expected;
    } cases[] = {
        {"position at 0.375", D3DTSS_TCI_CAMERASPACEPOSITION, FALSE, nullptr, 44, G},
        {"position at 0.625", D3DTSS_TCI_CAMERASPACEPOSITION, FALSE, nullptr, 52, B},
        {"position at -0.375", D3DTSS_TCI_CAMERASPACEPOSITION, FALSE, nullptr, 20, R},
        {"normal", D3DTSS_TCI_CAMERASPACENORMAL, FALSE, nullptr, 52, R},
        {"normal, z to u", D3DTSS_TCI_CAMERASPACENORMAL, FALSE, &fromZ, 52, B},
        // Made per vertex from the eye ray to each corner: reflected x of
        // 2/3 at the corners, interpolated, whatever LOCALVIEWER says.
        {"reflection at 0.5", D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR, TRUE, nullptr, 48, G},
        {"reflection at 0.875", D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR, TRUE, nullptr, 60, B},
        {"reflection at 0.875, distant viewer", D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR, FALSE, nullptr, 60, B},
        // u = 0.5 + x / m with m = 2 sqrt(x^2 + y^2 + (z + 1)^2): 0.5 + 0.29 at the corners.
        {"sphere map at -0.75", D3DTSS_TCI_SPHEREMAP, FALSE, nullptr, 8, G},
        {"sphere map at -0.375, moved", D3DTSS_TCI_SPHEREMAP, FALSE, &shift, 20, B},
    };
    for (const Case& c : cases) {
        device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, c.generation);
        device->SetRenderState(D3DRS_LOCALVIEWER, c.localViewer);
        if (c.transform != nullptr) {
            device->SetTransform(D3DTS_TEXTURE0, c.transform);
        }
        device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, c.transform != nullptr ? DWORD(D3DTTFF_COUNT2) : DWORD(0));
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
        uint32_t actual = backBuffer().at(c.x, kHeight / 2);
        EXPECT_EQ(actual, c.expected) << c.name << ": " << hex(actual);
    }
    device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, 0);
    device->SetTexture(0, texture);
    quarters->Release();
}

// Values outside Direct3D's ranges draw as the nearest sense: an unknown
// operation modulates, a coordinate index beyond the sets reads set 0, an
// unknown alpha function tests nothing.
TEST_F(D3d9TextureStages, OutOfRangeValuesDrawSensibly) {
    const Color d = unpack(kDiffuse), t = unpack(kTexel);
    stage(0, 99, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 12);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAFUNC, 0);
    uint32_t expected = pack(t.a * d.a, t.r * d.r, t.g * d.g, t.b * d.b);
    uint32_t actual = drawAndRead();
    EXPECT_TRUE(near(actual, expected, 2)) << hex(actual) << " against " << hex(expected);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
}

// WRAP0 makes u take the short way round between a triangle's corners: from
// 0.75 over 1 to 1.25 instead of back through 0.5 to 0.25; the same whether
// the triangles come from the caller's memory or from vertex and index buffers.
TEST_F(D3d9TextureStages, CylindricalWrappingTakesTheShortWayRound) {
    IDirect3DTexture9* quarters = makeTexture(4, 1, {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffffff});
    ASSERT_NE(quarters, nullptr);
    device->SetTexture(0, quarters);
    stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    const ScreenVertex quad[4] = {{-0.5f, -0.5f, 0.5f, 1, 0xffffffff, 0.75f, 0.5f},
                                  {7.5f, -0.5f, 0.5f, 1, 0xffffffff, 0.25f, 0.5f},
                                  {-0.5f, 1.5f, 0.5f, 1, 0xffffffff, 0.75f, 0.5f},
                                  {7.5f, 1.5f, 0.5f, 1, 0xffffffff, 0.25f, 0.5f}};
    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(sizeof quad + sizeof(ScreenVertex), 0, kScreenFvf, D3DPOOL_MANAGED,
                                         &vertices, nullptr), D3D_OK);
    ASSERT_EQ(device->CreateIndexBuffer(4 * sizeof(WORD), 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr),
              D3D_OK);
    void* bytes = nullptr;
    ASSERT_EQ(vertices->Lock(0, 0, &bytes, 0), D3D_OK);
    std::memcpy(static_cast<BYTE*>(bytes) + sizeof(ScreenVertex), quad, sizeof quad);   // from vertex 1 on
    vertices->Unlock();
    ASSERT_EQ(indices->Lock(0, 0, &bytes, 0), D3D_OK);
    const WORD strip[4] = {1, 2, 3, 4};
    std::memcpy(bytes, strip, sizeof strip);
    indices->Unlock();
    enum class From { Memory, Buffer, IndexedBuffer };
    auto row = [&](From from) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device->SetFVF(kScreenFvf);
        if (from == From::Memory) {
            device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
        } else {
            device->SetStreamSource(0, vertices, 0, sizeof(ScreenVertex));
            device->SetIndices(indices);
            if (from == From::Buffer) {
                EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 1, 2), D3D_OK);
            } else {
                EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 1, 4, 0, 2), D3D_OK);
            }
        }
        Image image = backBuffer();
        return std::make_pair(image.at(1, 0), image.at(6, 0));
    };
    for (From from : {From::Memory, From::Buffer, From::IndexedBuffer}) {
        SCOPED_TRACE(int(from));
        device->SetRenderState(D3DRS_WRAP0, 0);
        EXPECT_EQ(row(from), std::make_pair(0xff0000ffu, 0xff00ff00u));  // u 0.66 and 0.34
        device->SetRenderState(D3DRS_WRAP0, D3DWRAPCOORD_0);
        EXPECT_EQ(row(from), std::make_pair(0xffffffffu, 0xffff0000u));  // u 0.84 and 1.16
    }
    device->SetRenderState(D3DRS_WRAP0, 0);
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    vertices->Release();
    indices->Release();
    device->SetTexture(0, texture);
    quarters->Release();
}

// Stage 0's texture (r, g) moves stage 1's coordinates through the bump
// matrix; the luminance variant scales stage 1's colour by b * scale + offset.
TEST_F(D3d9TextureStages, BumpMappingMovesTheNextStagesCoordinates) {
    IDirect3DTexture9* bump = makeTexture(1, 1, {0xff808040});  // du = dv = 0.5, luminance 0.25
    IDirect3DTexture9* halves = makeTexture(2, 1, {0xff000000, 0xffffffff});
    ASSERT_NE(bump, nullptr);
    ASSERT_NE(halves, nullptr);
    device->SetTexture(0, bump);
    device->SetTexture(1, halves);
    auto put = [&](D3DTEXTURESTAGESTATETYPE type, float value) {
        DWORD bits;
        std::memcpy(&bits, &value, sizeof bits);
        device->SetTextureStageState(0, type, bits);
    };
    stage(0, D3DTOP_BUMPENVMAP, D3DTA_TEXTURE, D3DTA_CURRENT);
    stage(1, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT);
    device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);  // u = 0.25: black without the bump
    put(D3DTSS_BUMPENVMAT00, 0.0f);
    put(D3DTSS_BUMPENVMAT01, 0.0f);
    put(D3DTSS_BUMPENVMAT10, 0.0f);
    put(D3DTSS_BUMPENVMAT11, 0.0f);
    EXPECT_EQ(drawAndRead() & 0xffffff, 0x000000u);
    put(D3DTSS_BUMPENVMAT00, 1.0f);  // u += du
    EXPECT_EQ(drawAndRead() & 0xffffff, 0xffffffu);

    stage(0, D3DTOP_BUMPENVMAPLUMINANCE, D3DTA_TEXTURE, D3DTA_CURRENT);
    put(D3DTSS_BUMPENVLSCALE, 2.0f);
    put(D3DTSS_BUMPENVLOFFSET, 0.25f);  // 0.25 * 2 + 0.25 = 0.75
    EXPECT_TRUE(near(drawAndRead() & 0xffffff, 0xbfbfbf, 2)) << hex(drawAndRead());
    device->SetTexture(1, nullptr);
    device->SetTexture(0, texture);
    bump->Release();
    halves->Release();
}

}  // namespace

}  // namespace d3d9test
