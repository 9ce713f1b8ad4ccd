// Sampler states on every stage: the address modes (mirror once mirrors one
// copy and then clamps; border gives the border colour), the highest mip
// level and the LOD bias, and sRGB reads and writes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "DeviceFixture.h"

namespace d3d9test {

namespace {

DWORD bits(float value) {
    DWORD out;
    std::memcpy(&out, &value, sizeof out);
    return out;
}

class D3d9Samplers : public DeviceTest {
protected:
    // Eight pixels in a row with u running from -2 to 2, sampled on `stage`
    // (the stages before it pass their colour on); the red channel of each.
    std::vector<int> row(DWORD stage = 0) {
        struct Vertex {
            float x, y, z, rhw;
            D3DCOLOR diffuse;
            float u, v;
        } quad[4] = {{-0.5f, -0.5f, 0.5f, 1, 0xffffffff, -2.0f, 0.5f},
                     {7.5f, -0.5f, 0.5f, 1, 0xffffffff, 2.0f, 0.5f},
                     {-0.5f, 0.5f, 0.5f, 1, 0xffffffff, -2.0f, 0.5f},
                     {7.5f, 0.5f, 0.5f, 1, 0xffffffff, 2.0f, 0.5f}};
        for (DWORD s = 0; s <= stage; ++s) {
            device->SetTextureStageState(s, D3DTSS_COLOROP, s == stage ? D3DTOP_SELECTARG1 : D3DTOP_SELECTARG2);
            device->SetTextureStageState(s, D3DTSS_COLORARG1, D3DTA_TEXTURE);
            device->SetTextureStageState(s, D3DTSS_COLORARG2, D3DTA_CURRENT);
            device->SetTextureStageState(s, D3DTSS_TEXCOORDINDEX, 0);
        }
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof quad[0]), D3D_OK);
        Image image = backBuffer();
        std::vector<int> red;
        for (int x = 0; x < 8; ++x) {
            red.push_back(int((image.at(x, 0) >> 16) & 0xff));
        }
        return red;
    }
};

// 2 x 1: black, white; u = -1.75 .. 1.75 in steps of 0.5.
TEST_F(D3d9Samplers, AddressModesOnEveryStage) {
    IDirect3DTexture9* texture = makeTexture(2, 1, {0xff000000, 0xffffffff});
    ASSERT_NE(texture, nullptr);
    struct Case {
        DWORD mode;
        std::vector<int> expected;
    } cases[] = {
        {D3DTADDRESS_WRAP, {0, 255, 0, 255, 0, 255, 0, 255}},
        {D3DTADDRESS_MIRROR, {0, 255, 255, 0, 0, 255, 255, 0}},
        // |u| up to 1, then the edge texel: no second mirrored copy.
        {D3DTADDRESS_MIRRORONCE, {255, 255, 255, 0, 0, 255, 255, 255}},
        {D3DTADDRESS_CLAMP, {0, 0, 0, 0, 0, 255, 255, 255}},
        {D3DTADDRESS_BORDER, {128, 128, 128, 128, 0, 255, 128, 128}},
    };
    for (DWORD stage : {0u, 3u}) {
        device->SetTexture(stage, texture);
        device->SetSamplerState(stage, D3DSAMP_BORDERCOLOR, 0xff800000);
        for (const Case& c : cases) {
            device->SetSamplerState(stage, D3DSAMP_ADDRESSU, c.mode);
            EXPECT_EQ(row(stage), c.expected) << "mode " << c.mode << " on stage " << stage;
        }
        device->SetTexture(stage, nullptr);
    }
    texture->Release();
}

// Level 0 red, level 1 green, drawn 1:1 with mip mapping: level 0 unless the
// highest level or a bias says otherwise.
TEST_F(D3d9Samplers, MaximumMipLevelAndLodBias) {
    IDirect3DTexture9* texture = makeTexture(8, 8, std::vector<uint32_t>(64, 0xffff0000), 2);
    ASSERT_NE(texture, nullptr);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(1, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            reinterpret_cast<uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] = 0xff00ff00;
        }
    }
    texture->UnlockRect(1);
    device->SetTexture(0, texture);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
    auto centre = [&] {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        drawQuad(0, 0, 8, 8, 0xffffffff);
        return backBuffer().at(4, 4);
    };
    EXPECT_EQ(centre(), 0xffff0000u);
    device->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, 1);
    EXPECT_EQ(centre(), 0xff00ff00u);
    device->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, 0);
    device->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, bits(1.0f));
    EXPECT_EQ(centre(), 0xff00ff00u);
    device->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, bits(0.0f));
    EXPECT_EQ(centre(), 0xffff0000u);
    device->SetTexture(0, nullptr);
    texture->Release();
}

// 0x80 is 0.2158 in linear light; written back through sRGB it is 0x80 again.
TEST_F(D3d9Samplers, SrgbReadsAndWrites) {
    IDirect3DTexture9* texture = makeTexture(1, 1, {0xff808080});
    ASSERT_NE(texture, nullptr);
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    auto centre = [&] {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        drawQuad(0, 0, 4, 4, 0xffffffff);
        return backBuffer().at(1, 1) & 0xff;
    };
    EXPECT_EQ(centre(), 0x80u);
    device->SetSamplerState(0, D3DSAMP_SRGBTEXTURE, TRUE);
    EXPECT_NEAR(int(centre()), 55, 2);
    device->SetRenderState(D3DRS_SRGBWRITEENABLE, TRUE);
    EXPECT_NEAR(int(centre()), 0x80, 2);
    device->SetSamplerState(0, D3DSAMP_SRGBTEXTURE, FALSE);
    EXPECT_NEAR(int(centre()), 188, 2);  // 0.502 encoded
    device->SetTexture(0, nullptr);
    texture->Release();
}

}  // namespace

}  // namespace d3d9test
