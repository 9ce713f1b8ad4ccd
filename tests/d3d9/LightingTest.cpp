// Vertex lighting: each light type with its attenuation, range and cone,
// ambient, emissive and specular terms, the material's colour sources, and
// normals as given or normalised, read back from a quad facing the camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "DeviceFixture.h"

namespace d3d9test {

namespace {

struct LitVertex {
    float x, y, z;
    float nx, ny, nz;
    D3DCOLOR diffuse;
};
constexpr DWORD kLitFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;

D3DCOLORVALUE rgb(float r, float g, float b, float a = 1.0f) { return {r, g, b, a}; }

uint32_t pack(float r, float g, float b, float a = 1.0f) {
    auto byte = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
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

D3DLIGHT9 directional(float x, float y, float z) {
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = rgb(1.0f, 0.5f, 0.25f);
    light.Direction = {x, y, z};
    return light;
}

D3DLIGHT9 point(float x, float y, float z) {
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_POINT;
    light.Diffuse = rgb(1.0f, 0.5f, 0.25f);
    light.Position = {x, y, z};
    light.Range = 100.0f;
    light.Attenuation0 = 1.0f;
    return light;
}

// World, view and projection are identity: the quad at z = 0.5 fills the
// viewport, its normal towards the camera; view-space x runs -1..1 across,
// pixel x at x / 32 - 1.
class D3d9Lighting : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        device->SetRenderState(D3DRS_LIGHTING, TRUE);
        material.Diffuse = rgb(0.5f, 0.5f, 0.5f);
        material.Ambient = rgb(0.2f, 0.2f, 0.2f);
        material.Specular = rgb(0.25f, 0.25f, 0.25f);
        material.Power = 8.0f;
        device->SetMaterial(&material);
        // Colour sources from the material unless a case says otherwise.
        device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
    }
    // A 16 x 16 grid over the viewport: lighting is per vertex, and the
    // centre pixel sits on a vertex, so it shows the equations unblurred.
    Image draw(float normalLength = 1.0f, D3DCOLOR diffuse = 0xff00ff00) {
        std::vector<LitVertex> grid;
        const int cells = 16;
        auto at = [&](int i, int j) {
            return LitVertex{-1.0f + 2.0f * i / cells, -1.0f + 2.0f * j / cells, 0.5f, 0, 0, -normalLength, diffuse};
        };
        for (int i = 0; i < cells; ++i) {
            for (int j = 0; j < cells; ++j) {
                grid.insert(grid.end(), {at(i, j), at(i + 1, j), at(i, j + 1), at(i, j + 1), at(i + 1, j), at(i + 1, j + 1)});
            }
        }
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        device->SetFVF(kLitFvf);
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(grid.size() / 3), grid.data(), sizeof(LitVertex)),
                  D3D_OK);
        return backBuffer();
    }
    void only(const D3DLIGHT9& light) {
        device->SetLight(0, &light);
        device->LightEnable(0, TRUE);
    }
    uint32_t centre() { return draw().at(kWidth / 2, kHeight / 2); }
    D3DMATERIAL9 material{};
};

TEST_F(D3d9Lighting, LightTypesAttenuationAndRange) {
    const float cos60 = 0.5f, sin60 = std::sqrt(3.0f) / 2.0f;
    D3DLIGHT9 far = point(0, 0, -1.5f);  // 2 from the quad
    far.Attenuation0 = 0.0f;
    far.Attenuation2 = 1.0f;
    D3DLIGHT9 outOfRange = point(0, 0, -0.5f);
    outOfRange.Range = 0.9f;
    struct Case {
        const char* name;
        D3DLIGHT9 light;
        uint32_t expected;
    } cases[] = {
        {"directional, head on", directional(0, 0, 1), pack(0.5f, 0.25f, 0.125f)},
        {"directional, at 60 degrees", directional(sin60, 0, cos60), pack(0.25f, 0.125f, 0.0625f)},
        {"directional, from behind", directional(0, 0, -1), pack(0, 0, 0)},
        {"point, constant attenuation", point(0, 0, -0.5f), pack(0.5f, 0.25f, 0.125f)},
        {"point, quadratic attenuation at 2", far, pack(0.125f, 0.0625f, 0.03125f)},
        {"point, out of range", outOfRange, pack(0, 0, 0)},
    };
    for (const Case& c : cases) {
        only(c.light);
        uint32_t actual = centre();
        EXPECT_TRUE(near(actual, c.expected, 2)) << c.name << ": " << hex(actual) << " against " << hex(c.expected);
    }
}

// Inside theta full light, outside phi none, the falloff between; the
// gradient falls from the axis outwards.
TEST_F(D3d9Lighting, SpotLightConeAndFalloff) {
    D3DLIGHT9 spot = point(0, 0, -0.5f);  // 1 from the quad's centre
    spot.Type = D3DLIGHT_SPOT;
    spot.Direction = {0, 0, 1};
    spot.Theta = 0.2f;  // full light within 0.1 rad of the axis
    spot.Phi = 0.4f;    // none beyond 0.2 rad
    spot.Falloff = 1.0f;
    only(spot);
    Image image = draw();
    const int y = kHeight / 2;
    auto red = [&](int x) { return int((image.at(x, y) >> 16) & 0xff); };
    // Pixel x sits at atan(x / 32 - 1) from the axis.
    EXPECT_NEAR(red(32), 127, 3);   // on it
    EXPECT_EQ(red(40), 0);          // 0.24 rad
    int between = red(36);          // 0.12 rad
    EXPECT_GT(between, 10);
    EXPECT_LT(between, 120);
    EXPECT_GE(red(35), red(36));
    EXPECT_GE(red(36), red(37));
}

TEST_F(D3d9Lighting, AmbientEmissiveAndSpecularTerms) {
    // Global ambient alone: material ambient * global ambient.
    device->SetRenderState(D3DRS_AMBIENT, 0xff666666);  // 0.4
    EXPECT_TRUE(near(centre(), pack(0.08f, 0.08f, 0.08f), 2)) << hex(centre());

    // A light's ambient adds to the global one; emissive adds on top.
    D3DLIGHT9 light = directional(0, 0, 1);
    light.Ambient = rgb(0.5f, 0.5f, 0.5f);
    only(light);
    material.Emissive = rgb(0.1f, 0.2f, 0.3f);
    device->SetMaterial(&material);
    EXPECT_TRUE(near(centre(), pack(0.1f + 0.18f + 0.5f, 0.2f + 0.18f + 0.25f, 0.3f + 0.18f + 0.125f), 2))
        << hex(centre());

    // Specular adds only when enabled: light and viewer in line give N.H = 1.
    device->SetRenderState(D3DRS_AMBIENT, 0);
    material.Emissive = rgb(0, 0, 0);
    material.Ambient = rgb(0, 0, 0);
    device->SetMaterial(&material);
    light.Specular = rgb(1.0f, 1.0f, 1.0f);
    only(light);
    EXPECT_TRUE(near(centre(), pack(0.5f, 0.25f, 0.125f), 2)) << hex(centre());
    device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    EXPECT_TRUE(near(centre(), pack(0.75f, 0.5f, 0.375f), 2)) << hex(centre());

    // Without a local viewer the highlight of a directional light is the same
    // everywhere; with one it peaks where the eye ray meets the quad head on.
    material.Diffuse = rgb(0, 0, 0);
    material.Specular = rgb(1, 1, 1);
    material.Power = 50.0f;
    device->SetMaterial(&material);
    device->SetRenderState(D3DRS_LOCALVIEWER, FALSE);
    Image flat = draw();
    EXPECT_EQ(flat.at(32, 24), flat.at(4, 24));
    device->SetRenderState(D3DRS_LOCALVIEWER, TRUE);
    Image local = draw();
    EXPECT_GT(local.at(32, 24) & 0xff, (local.at(4, 24) & 0xff) + 50);

    // A power of 0 is a highlight everywhere the light reaches, not undefined.
    material.Power = 0.0f;
    device->SetMaterial(&material);
    EXPECT_EQ(draw().at(4, 24), 0xffffffffu);
}

TEST_F(D3d9Lighting, MaterialSourcesAndNormals) {
    only(directional(0, 0, 1));
    // The vertex colour (green) as the diffuse material, unless COLORVERTEX is off.
    device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    EXPECT_TRUE(near(centre(), pack(0, 0.5f, 0), 2)) << hex(centre());
    device->SetRenderState(D3DRS_COLORVERTEX, FALSE);
    EXPECT_TRUE(near(centre(), pack(0.5f, 0.25f, 0.125f), 2)) << hex(centre());
    device->SetRenderState(D3DRS_COLORVERTEX, TRUE);
    // A source the vertex lacks (no specular colour here) falls back to the material.
    device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR2);
    EXPECT_TRUE(near(centre(), pack(0.5f, 0.25f, 0.125f), 2)) << hex(centre());
    device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);

    // Normals of length 2 at 60 degrees: N.L = 1 as given, 0.5 when normalised.
    only(directional(std::sqrt(3.0f) / 2.0f, 0, 0.5f));
    EXPECT_TRUE(near(draw(2.0f).at(32, 24), pack(0.5f, 0.25f, 0.125f), 2)) << hex(draw(2.0f).at(32, 24));
    device->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
    EXPECT_TRUE(near(draw(2.0f).at(32, 24), pack(0.25f, 0.125f, 0.0625f), 2)) << hex(draw(2.0f).at(32, 24));
}

// Eight lights add up; turning lighting off shows the vertex colour.
TEST_F(D3d9Lighting, EightLightsAddUpAndLightingOffShowsTheVertexColour) {
    material.Diffuse = rgb(1, 1, 1);
    device->SetMaterial(&material);
    for (DWORD i = 0; i < 8; ++i) {
        D3DLIGHT9 light = directional(0, 0, 1);
        light.Diffuse = rgb(0.125f, 0.0f, 0.0f);
        device->SetLight(i, &light);
        device->LightEnable(i, TRUE);
    }
    EXPECT_TRUE(near(centre(), pack(1.0f, 0, 0), 2)) << hex(centre());
    device->LightEnable(3, FALSE);
    EXPECT_TRUE(near(centre(), pack(0.875f, 0, 0), 2)) << hex(centre());
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    EXPECT_EQ(centre(), 0xff00ff00u);
}

}  // namespace

}  // namespace d3d9test
