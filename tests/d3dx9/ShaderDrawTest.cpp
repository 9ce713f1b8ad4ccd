// HLSL compiled here and drawn by the device: pixels read back from the
// target, for both models, with constants set through the constant table and
// a texture through the sampler register it names.
#include <gtest/gtest.h>

#include <string>

#include "d3d9/DeviceFixture.h"
#include "d3dx9.h"

namespace {

// Member order is the FVF order (position, diffuse, one texture coordinate pair), since the device
// reads the fields by offset. A member added or moved here needs kVertexFvf changed with it.
struct Vertex {
    float x, y, z;
    D3DCOLOR colour;
    float u, v;
};
constexpr DWORD kVertexFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Shift is added after the matrix product, so it moves the quad in clip space and is not scaled by
// WorldViewProj.
const char* const kVertexShader = R"(
float4x4 WorldViewProj;
float4 Shift;
struct Out { float4 position : POSITION; float4 colour : COLOR0; float2 uv : TEXCOORD0; };
Out main(float3 p : POSITION, float4 c : COLOR0, float2 uv : TEXCOORD0) {
    Out o;
    o.position = mul(float4(p, 1), WorldViewProj) + Shift;
    o.colour = c;
    o.uv = uv;
    return o;
}
)";

// The sampler asks for s1 rather than the first register, so a compiler or table that ignored the
// register would read a stage with no texture set by the test.
const char* const kPixelShader = R"(
sampler2D Image : register(s1);
float4 Tint;
float4 main(float4 c : COLOR0, float2 uv : TEXCOORD0) : COLOR {
    return tex2D(Image, uv) * c * Tint;
}
)";

class ShaderDrawTest : public d3d9test::DeviceTest {
protected:
    // Compiles main from source and creates the shader object the template argument names. Returns
    // null when there is no code or creation fails; the caller releases the shader and, where it
    // passed a non-null table, the constant table. The checks are EXPECT because ASSERT cannot be
    // used in a function that returns a value.
    template <typename Shader>
    Shader* make(const char* source, const char* profile, ID3DXConstantTable** table) {
        ID3DXBuffer *code = nullptr, *errors = nullptr;
        HRESULT result = D3DXCompileShader(source, UINT(strlen(source)), nullptr, nullptr, "main", profile, 0, &code,
                                           &errors, table);
        EXPECT_EQ(result, D3D_OK) << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
        Shader* shader = nullptr;
        if (code) {
            const DWORD* tokens = static_cast<const DWORD*>(code->GetBufferPointer());
            // Only the branch for this Shader type is instantiated; with a plain if, the other
            // call would get the wrong pointer type and not compile.
            if constexpr (std::is_same_v<Shader, IDirect3DVertexShader9>) {
                EXPECT_EQ(device->CreateVertexShader(tokens, &shader), D3D_OK);
            } else {
                EXPECT_EQ(device->CreatePixelShader(tokens, &shader), D3D_OK);
            }
            // tokens points into this buffer, so it is released only after the create call has
            // read it.
            code->Release();
        }
        if (errors) {
            errors->Release();
        }
        return shader;
    }
};

}  // namespace

TEST_F(ShaderDrawTest, HlslShadersDrawWithTheirConstantsAndSampler) {
    for (const auto& [vsProfile, psProfile] : {std::pair{"vs_2_0", "ps_2_0"}, std::pair{"vs_3_0", "ps_3_0"}}) {
        ID3DXConstantTable *vsTable = nullptr, *psTable = nullptr;
        IDirect3DVertexShader9* vs = make<IDirect3DVertexShader9>(kVertexShader, vsProfile, &vsTable);
        IDirect3DPixelShader9* ps = make<IDirect3DPixelShader9>(kPixelShader, psProfile, &psTable);
        ASSERT_TRUE(vs && ps && vsTable && psTable) << vsProfile;
        // Left half of the texture green, right half white.
        IDirect3DTexture9* texture = makeTexture(2, 1, {0xff00ff00, 0xffffffff});

        // A half-size quad moved right by an eighth of the target: clip x from -0.25 to 0.75.
        D3DXMATRIX scale;
        D3DXMatrixScaling(&scale, 0.5f, 0.5f, 1.0f);
        // The tint differs from one in green alone: full green 255 becomes about 128 (0x80), while
        // red and blue pass unchanged.
        D3DXVECTOR4 shift(0.25f, 0, 0, 0), tint(1, 0.5f, 1, 1);
        ASSERT_EQ(vsTable->SetMatrix(device, "WorldViewProj", &scale), D3D_OK);
        ASSERT_EQ(vsTable->SetVector(device, "Shift", &shift), D3D_OK);
        ASSERT_EQ(psTable->SetVector(device, "Tint", &tint), D3D_OK);
        ASSERT_EQ(psTable->GetSamplerIndex(psTable->GetConstantByName(nullptr, "Image")), 1u);
        device->SetTexture(1, texture);
        // Point sampling keeps the two texels apart. At pixel 30, u is about 0.19, where linear
        // filtering with wrapping would mix some white into the green.
        device->SetSamplerState(1, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        device->SetSamplerState(1, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        device->SetVertexShader(vs);
        device->SetPixelShader(ps);
        device->SetFVF(kVertexFvf);
        // Strip order: top left, top right, bottom left, bottom right. White vertices leave the
        // product to texel and tint alone.
        Vertex quad[4] = {{-1, 1, 0.5f, 0xffffffff, 0, 0},
                          {1, 1, 0.5f, 0xffffffff, 1, 0},
                          {-1, -1, 0.5f, 0xffffffff, 0, 1},
                          {1, -1, 0.5f, 0xffffffff, 1, 1}};
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
        device->BeginScene();
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3D_OK);
        device->EndScene();
        d3d9test::Image image = backBuffer();
        // Clip x -0.25 to 0.75 is pixels 24 to 56 of 64; y -0.5 to 0.5 rows 12 to 36 of 48.
        EXPECT_EQ(image.at(30, 24) & 0xffffff, 0x008000u) << vsProfile << ": green texel, tint halves green";
        EXPECT_EQ(image.at(50, 24) & 0xffffff, 0xff80ffu) << vsProfile << ": white texel times the tint";
        EXPECT_EQ(image.at(20, 24) & 0xffffff, 0u) << vsProfile << ": left of the moved quad";
        EXPECT_EQ(image.at(30, 6) & 0xffffff, 0u) << vsProfile << ": above it";
        EXPECT_NE(image.at(30, 13) & 0xffffff, 0u) << vsProfile << ": its top row";

        // Unbinding first drops the device's own references, so nothing from this profile stays
        // bound for the next round.
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
        device->SetTexture(1, nullptr);
        texture->Release();
        vs->Release();
        ps->Release();
        vsTable->Release();
        psTable->Release();
    }
}

// An array input takes one register a element from its semantic's index on:
// coords[k] : TEXCOORD0 reads texture coordinate set k (the layout
// post-processing effects use for their sample offsets).
TEST_F(ShaderDrawTest, ArrayInputsReadConsecutiveTextureCoordinates) {
    // Starting at TEXCOORD1 makes the index count: element k must read set 1 + k. Reading from set
    // 0 instead would give 0 in all three channels with the values below.
    const char* const source = R"(
float4 main(float2 coords[3] : TEXCOORD1) : COLOR {
    return float4(coords[0].x, coords[1].y, coords[2].x, 1);
}
)";
    for (const char* profile : {"ps_2_0", "ps_3_0"}) {
        IDirect3DPixelShader9* ps = make<IDirect3DPixelShader9>(source, profile, nullptr);
        ASSERT_NE(ps, nullptr) << profile;
        struct ScreenVertex {
            float x, y, z, rhw;
            float t[4][2];  // sets 0 to 3
        };
        // All four corners carry the same coordinates, so interpolation is constant and any
        // covered pixel will do for the check.
        const ScreenVertex corner{0, 0, 0.5f, 1, {{0, 0}, {0.25f, 0}, {0, 0.5f}, {0.75f, 0}}};
        ScreenVertex quad[4] = {corner, corner, corner, corner};
        quad[1].x = quad[3].x = float(kWidth);
        quad[2].y = quad[3].y = float(kHeight);
        device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX4);
        device->SetPixelShader(ps);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex)), D3D_OK);
        const uint32_t pixel = backBuffer().at(10, 10);
        // 0.25, 0.5 and 0.75 times 255 are 63.75, 127.5 and 191.25; the tolerance of 2 absorbs
        // rounding.
        EXPECT_NEAR(int((pixel >> 16) & 0xff), 64, 2) << profile << ": coords[0] is set 1";
        EXPECT_NEAR(int((pixel >> 8) & 0xff), 128, 2) << profile << ": coords[1] is set 2";
        EXPECT_NEAR(int(pixel & 0xff), 191, 2) << profile << ": coords[2] is set 3";
        device->SetPixelShader(nullptr);
        ps->Release();
    }
}
