// Fog: vertex and per-pixel (table) fog in each mode, range-based fog, and
// the fog factor pretransformed vertices bring in their specular alpha.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "DeviceFixture.h"
#include "d3dx9.h"

namespace d3d9test {

namespace {

DWORD bits(float value) {
    DWORD out;
    std::memcpy(&out, &value, sizeof out);
    return out;
}

// Red blended towards blue by the fog factor f (1: no fog).
uint32_t fogged(float f) {
    auto byte = [](float v) { return uint32_t(std::lround(v * 255.0f)); };
    return 0xff000000u | byte(f) << 16 | byte(1.0f - f);
}

bool near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > tolerance) {
            return false;
        }
    }
    return true;
}

std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

// A red quad 5 in front of the camera filling the view (90 degrees high).
class D3d9Fog : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        D3DXMATRIX projection;
        D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 2, float(kWidth) / kHeight, 1.0f, 100.0f);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        device->SetRenderState(D3DRS_FOGENABLE, TRUE);
        device->SetRenderState(D3DRS_FOGCOLOR, 0xff0000ff);
        device->SetRenderState(D3DRS_FOGSTART, bits(0.0f));
        device->SetRenderState(D3DRS_FOGEND, bits(10.0f));
        device->SetRenderState(D3DRS_FOGDENSITY, bits(0.1f));
    }
    uint32_t centre() {
        const float w = 5.0f * kWidth / kHeight, h = 5.0f;
        ModelVertex quad[4] = {{-w, h, 5, 0xffff0000}, {w, h, 5, 0xffff0000}, {-w, -h, 5, 0xffff0000},
                               {w, -h, 5, 0xffff0000}};
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        device->SetFVF(kModelFvf);
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ModelVertex)), D3D_OK);
        return backBuffer().at(kWidth / 2, kHeight / 2);
    }
};

TEST_F(D3d9Fog, VertexAndTableModesFollowTheirFormulas) {
    struct Case {
        const char* name;
        DWORD vertexMode, tableMode;
        float factor;
    } cases[] = {
        {"vertex linear", D3DFOG_LINEAR, D3DFOG_NONE, 0.5f},
        {"vertex exp", D3DFOG_EXP, D3DFOG_NONE, std::exp(-0.5f)},
        {"vertex exp2", D3DFOG_EXP2, D3DFOG_NONE, std::exp(-0.25f)},
        {"table linear", D3DFOG_NONE, D3DFOG_LINEAR, 0.5f},
        {"table exp", D3DFOG_NONE, D3DFOG_EXP, std::exp(-0.5f)},
        {"table exp2", D3DFOG_NONE, D3DFOG_EXP2, std::exp(-0.25f)},
        {"table wins over vertex", D3DFOG_EXP, D3DFOG_LINEAR, 0.5f},
    };
    for (const Case& c : cases) {
        device->SetRenderState(D3DRS_FOGVERTEXMODE, c.vertexMode);
        device->SetRenderState(D3DRS_FOGTABLEMODE, c.tableMode);
        uint32_t actual = centre();
        EXPECT_TRUE(near(actual, fogged(c.factor), 3)) << c.name << ": " << hex(actual) << " against "
                                                       << hex(fogged(c.factor));
    }
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    EXPECT_EQ(centre(), 0xffff0000u);
}

// Range fog measures from the eye to each vertex: the quad's corners lie
// about 9.7 away, so the whole quad is nearly fog, where depth says 5.
TEST_F(D3d9Fog, RangeFogUsesTheDistanceToTheEye) {
    device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    device->SetRenderState(D3DRS_RANGEFOGENABLE, TRUE);
    uint32_t actual = centre();
    EXPECT_LT((actual >> 16) & 0xff, 20u) << hex(actual);
    EXPECT_GT(actual & 0xff, 235u) << hex(actual);
}

// Pretransformed vertices carry their fog factor in the specular alpha.
TEST_F(D3d9Fog, PretransformedVerticesBringTheirFactor) {
    struct Vertex {
        float x, y, z, rhw;
        D3DCOLOR diffuse, specular;
    };
    Vertex quad[4] = {{-0.5f, -0.5f, 0.5f, 1, 0xffff0000, 0x40000000},
                      {7.5f, -0.5f, 0.5f, 1, 0xffff0000, 0x40000000},
                      {-0.5f, 7.5f, 0.5f, 1, 0xffff0000, 0x40000000},
                      {7.5f, 7.5f, 0.5f, 1, 0xffff0000, 0x40000000}};
    device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3D_OK);
    uint32_t actual = backBuffer().at(3, 3);
    EXPECT_TRUE(near(actual, fogged(0x40 / 255.0f), 2)) << hex(actual);
}

}  // namespace

}  // namespace d3d9test
