// What the device records without drawing: the Get* calls answer what the
// Set* calls stored, indexes outside the record are refused, and calls the
// device does not offer say so once and answer an error.
#include <gtest/gtest.h>

#include <cstring>

#include "DeviceFixture.h"

namespace d3d9test {

using D3d9StateRecord = DeviceTest;

TEST_F(D3d9StateRecord, MaterialLightsClipPlanesAndScissorReadBack) {
    // Zeroed first, so the memcmp below compares the fields not set here as well as Diffuse and
    // Power.
    D3DMATERIAL9 material{};
    material.Diffuse = {0.5f, 0.25f, 1.0f, 1.0f};
    material.Power = 12.0f;
    ASSERT_EQ(device->SetMaterial(&material), D3D_OK);
    D3DMATERIAL9 readMaterial{};
    ASSERT_EQ(device->GetMaterial(&readMaterial), D3D_OK);
    EXPECT_EQ(std::memcmp(&material, &readMaterial, sizeof material), 0);

    // A light never set cannot be read; enabling it gives it the default light.
    D3DLIGHT9 light{};
    EXPECT_EQ(device->GetLight(5, &light), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->LightEnable(5, TRUE), D3D_OK);
    ASSERT_EQ(device->GetLight(5, &light), D3D_OK);
    // The default light is directional, white and shines along +z. It must replace the zeroes in
    // light, which would fail each of these three checks.
    EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_EQ(light.Diffuse.r, 1.0f);
    EXPECT_EQ(light.Direction.z, 1.0f);
    BOOL enabled = FALSE;
    ASSERT_EQ(device->GetLightEnable(5, &enabled), D3D_OK);
    EXPECT_NE(enabled, FALSE);
    D3DLIGHT9 spot{};
    spot.Type = D3DLIGHT_SPOT;
    spot.Range = 10.0f;
    // The reverse of light 5: setting a light stores it but does not enable it, as the FALSE below
    // shows. Index 1000 also shows that lights need not be numbered closely.
    ASSERT_EQ(device->SetLight(1000, &spot), D3D_OK);  // any index
    ASSERT_EQ(device->GetLight(1000, &light), D3D_OK);
    EXPECT_EQ(light.Range, 10.0f);
    ASSERT_EQ(device->GetLightEnable(1000, &enabled), D3D_OK);
    EXPECT_EQ(enabled, FALSE);
    // Light types start at 1 (point), so 0 is no type and the whole light is refused.
    spot.Type = D3DLIGHTTYPE(0);
    EXPECT_EQ(device->SetLight(1, &spot), D3DERR_INVALIDCALL);

    const float plane[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    float readPlane[4] = {};
    // There are six user clip planes, so 5 is the last index and 6, tried below, is the first one
    // refused.
    ASSERT_EQ(device->SetClipPlane(5, plane), D3D_OK);
    ASSERT_EQ(device->GetClipPlane(5, readPlane), D3D_OK);
    EXPECT_EQ(readPlane[3], 4.0f);
    EXPECT_EQ(device->SetClipPlane(6, plane), D3DERR_INVALIDCALL);

    RECT scissor{};
    ASSERT_EQ(device->GetScissorRect(&scissor), D3D_OK);  // the whole back buffer at first
    EXPECT_EQ(scissor.right, kWidth);
    EXPECT_EQ(scissor.bottom, kHeight);
    // The order is left, top, right, bottom, so bottom reads back as 30, not as a height added to
    // top.
    RECT area{4, 5, 20, 30};
    ASSERT_EQ(device->SetScissorRect(&area), D3D_OK);
    ASSERT_EQ(device->GetScissorRect(&scissor), D3D_OK);
    EXPECT_EQ(scissor.left, 4);
    EXPECT_EQ(scissor.bottom, 30);
}

// The matrix is multiplied by itself, giving 2 * 2 = 4 and 4 * 4 = 16 on the diagonal. The product
// is the same in either order, so this test does not pin down the order in which MultiplyTransform
// multiplies.
TEST_F(D3d9StateRecord, EveryTransformSlotAndMultiplyTransform) {
    D3DMATRIX scale{};
    scale._11 = 2.0f;
    scale._22 = 3.0f;
    scale._33 = 4.0f;
    scale._44 = 1.0f;
    // The slots are the ends of each range: view and projection, textures 0 to 7 (values 16 to
    // 23), and world matrices 0 to 255 (values 256 to 511).
    for (D3DTRANSFORMSTATETYPE slot : {D3DTS_VIEW, D3DTS_PROJECTION, D3DTS_TEXTURE0, D3DTS_TEXTURE7, D3DTS_WORLD,
                                       D3DTS_WORLDMATRIX(255)}) {
        SCOPED_TRACE(int(slot));
        ASSERT_EQ(device->SetTransform(slot, &scale), D3D_OK);
        ASSERT_EQ(device->MultiplyTransform(slot, &scale), D3D_OK);
        D3DMATRIX read{};
        ASSERT_EQ(device->GetTransform(slot, &read), D3D_OK);
        EXPECT_EQ(read._11, 4.0f);
        EXPECT_EQ(read._33, 16.0f);
    }
    D3DMATRIX read{};
    // World matrix 256 would be value 512, one past the last slot. The 24 below falls in the gap
    // between the texture and world slots.
    EXPECT_EQ(device->GetTransform(D3DTS_WORLDMATRIX(256), &read), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetTransform(D3DTRANSFORMSTATETYPE(24), &scale), D3DERR_INVALIDCALL);
}

TEST_F(D3d9StateRecord, ShaderConstantsKeepTheirRangesPerStage) {
    float four[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    float read[8] = {};
    // A count is in registers of four floats, so the two registers fill 254 with 1 to 4 and 255
    // with 5 to 8. Reading 255 alone must therefore start at 5.
    ASSERT_EQ(device->SetVertexShaderConstantF(254, four, 2), D3D_OK);
    ASSERT_EQ(device->GetVertexShaderConstantF(255, read, 1), D3D_OK);
    EXPECT_EQ(read[0], 5.0f);
    EXPECT_EQ(device->SetVertexShaderConstantF(255, four, 2), D3DERR_INVALIDCALL);  // reaches register 256
    // The pixel stage has 224 float registers against the vertex stage's 256, so 223 is its last.
    EXPECT_EQ(device->SetPixelShaderConstantF(223, four, 1), D3D_OK);
    EXPECT_EQ(device->SetPixelShaderConstantF(224, four, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetVertexShaderConstantF(0, nullptr, 1), D3DERR_INVALIDCALL);

    const int ints[4] = {-1, 2, -3, 4};
    int readInts[4] = {};
    // Integer registers run from 0 to 15 in both stages.
    ASSERT_EQ(device->SetPixelShaderConstantI(15, ints, 1), D3D_OK);
    ASSERT_EQ(device->GetPixelShaderConstantI(15, readInts, 1), D3D_OK);
    EXPECT_EQ(readInts[2], -3);
    EXPECT_EQ(device->SetPixelShaderConstantI(16, ints, 1), D3DERR_INVALIDCALL);
    // The stages are separate.
    ASSERT_EQ(device->GetVertexShaderConstantI(15, readInts, 1), D3D_OK);
    // readInts still held -3 from the pixel stage, so a 0 here shows that the call wrote the
    // vertex stage's own untouched register.
    EXPECT_EQ(readInts[2], 0);

    const BOOL bools[3] = {TRUE, FALSE, TRUE};
    BOOL readBools[3] = {};
    // Boolean registers are counted singly, not in fours: 13 + 3 = 16 just fits, while 14 + 3 = 17
    // runs past the end.
    ASSERT_EQ(device->SetVertexShaderConstantB(13, bools, 3), D3D_OK);
    ASSERT_EQ(device->GetVertexShaderConstantB(13, readBools, 3), D3D_OK);
    EXPECT_EQ(readBools[2], TRUE);
    EXPECT_EQ(device->SetVertexShaderConstantB(14, bools, 3), D3DERR_INVALIDCALL);
}

// The cases run in order on one device, so a later one can replace an earlier setting, as the
// third does on stream 1.
TEST_F(D3d9StateRecord, StreamFrequenciesAndSamplerNumbers) {
    struct Case {
        UINT stream;
        UINT setting;
        HRESULT expected;
    } cases[] = {
        {0, D3DSTREAMSOURCE_INDEXEDDATA | 10, D3D_OK},
        {1, D3DSTREAMSOURCE_INSTANCEDATA | 1, D3D_OK},
        {1, 1, D3D_OK},
        {0, D3DSTREAMSOURCE_INSTANCEDATA | 1, D3DERR_INVALIDCALL},  // instance data on stream 0
        {1, D3DSTREAMSOURCE_INDEXEDDATA | D3DSTREAMSOURCE_INSTANCEDATA | 1, D3DERR_INVALIDCALL},
        {2, D3DSTREAMSOURCE_INDEXEDDATA | 0, D3D_OK},  // a kind with no count is kept
        {3, D3DSTREAMSOURCE_INSTANCEDATA | 0, D3D_OK},
        {4, 0, D3DERR_INVALIDCALL},  // neither kind nor count
        {16, 1, D3DERR_INVALIDCALL},
    };
    for (const Case& c : cases) {
        // Hex keeps the kind flags in the high bits apart from the count in the low bits when a
        // case fails.
        SCOPED_TRACE(testing::Message() << c.stream << " " << std::hex << c.setting);
        EXPECT_EQ(device->SetStreamSourceFreq(c.stream, c.setting), c.expected);
        UINT readBack = 0;
        // Just the accepted settings are read back, and they must return whole, with flags and
        // count together.
        if (c.expected == D3D_OK) {
            ASSERT_EQ(device->GetStreamSourceFreq(c.stream, &readBack), D3D_OK);
            EXPECT_EQ(readBack, c.setting);
        }
    }
    UINT setting = 0;
    ASSERT_EQ(device->GetStreamSourceFreq(0, &setting), D3D_OK);
    // Stream 0 was set by the first case and refused by the fourth, so the first value must have
    // survived the refusal.
    EXPECT_EQ(setting, D3DSTREAMSOURCE_INDEXEDDATA | 10);

    // Vertex texture samplers have their own numbers; 16..256 are no samplers.
    ASSERT_EQ(device->SetSamplerState(D3DVERTEXTEXTURESAMPLER3, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP), D3D_OK);
    DWORD value = 0;
    ASSERT_EQ(device->GetSamplerState(D3DVERTEXTEXTURESAMPLER3, D3DSAMP_ADDRESSU, &value), D3D_OK);
    EXPECT_EQ(value, DWORD(D3DTADDRESS_CLAMP));
    // Sampler 15, the last pixel sampler, still has the default WRAP, so the CLAMP given to the
    // vertex sampler did not land there.
    ASSERT_EQ(device->GetSamplerState(15, D3DSAMP_ADDRESSU, &value), D3D_OK);
    EXPECT_EQ(value, DWORD(D3DTADDRESS_WRAP));
    EXPECT_EQ(device->SetSamplerState(16, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP), D3DERR_INVALIDCALL);
    // The vertex stage has four samplers, 0 to 3, so this number is one past the last. It is
    // refused even though the texture is null.
    EXPECT_EQ(device->SetTexture(D3DVERTEXTEXTURESAMPLER0 + 4, nullptr), D3DERR_INVALIDCALL);
}

TEST_F(D3d9StateRecord, CallsNotOfferedAnswerAnErrorAndSaySoOnce) {
    // The capture has to start before the first call, since that is the one expected to print.
    testing::internal::CaptureStderr();
    EXPECT_EQ(device->DrawTriPatch(1, nullptr, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawTriPatch(1, nullptr, nullptr), D3DERR_INVALIDCALL);
    std::string log = testing::internal::GetCapturedStderr();
    // The whole captured text is compared: two calls must leave one line, and anything else
    // written to stderr in between would fail the test too.
    EXPECT_EQ(log, "d3d9: IDirect3DDevice9::DrawTriPatch is not implemented\n");
}

}  // namespace d3d9test
