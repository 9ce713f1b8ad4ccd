// What the shader tests share: a device with shaders made from assembly or
// tokens and released with the test, a quad over the whole target in clip
// space, and colour comparisons.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "DeviceFixture.h"
#include "d3d9/shaders/Assembly.h"

namespace d3d9test {

// Clip-space vertices for shaders that pass positions through.
struct ClipVertex {
    float x, y, z;
    D3DCOLOR color;
    float u, v;
};
// The flags must describe ClipVertex field by field in this order: 12 bytes of position, 4 of
// colour, 8 of coordinates, so 24 bytes a vertex, which is also the stride drawClipQuad passes.
constexpr DWORD kClipFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// A failed assembly is recorded with its message and source but doesn't stop the test: the caller
// still gets whatever tokens were produced.
inline std::vector<DWORD> assemble(const std::string& source) {
    std::vector<uint32_t> tokens;
    std::string error;
    EXPECT_TRUE(platform::d3d9::shaders::assembleShader(source, tokens, error)) << error << "\n" << source;
    return {tokens.begin(), tokens.end()};
}

// Compares byte by byte, alpha included, so callers that want only RGB mask both values first.
// With tolerance 2, 0x404040 matches 0x42403e but not 0x434040.
inline bool channelsNear(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        // The casts to int keep a negative difference from wrapping around as unsigned.
        if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > tolerance) {
            return false;
        }
    }
    return true;
}

inline std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

inline const char* kPassVs11 = "vs_1_1\ndcl_position v0\ndcl_color v1\ndcl_texcoord0 v2\nmov oPos, v0\nmov oD0, v1\nmov oT0, v2\n";
inline const char* kPassVs20 = "vs_2_0\ndcl_position v0\ndcl_color v1\ndcl_texcoord0 v2\nmov oPos, v0\nmov oD0, v1\nmov oT0, v2\n";
// Model 3 outputs have no fixed meaning, so o0 to o2 are tied to position, colour and coordinates
// by their own dcl lines.
inline const char* kPassVs30 =
    "vs_3_0\ndcl_position v0\ndcl_color v1\ndcl_texcoord0 v2\ndcl_position o0\ndcl_color o1\ndcl_texcoord0 o2\n"
    "mov o0, v0\nmov o1, v1\nmov o2, v2\n";

class D3d9Shaders : public DeviceTest {
protected:
    void TearDown() override {
        if (device != nullptr) {
            // Shaders and textures are unbound before their references are dropped, and the base
            // class tears down last because the owned objects came from its device.
            device->SetVertexShader(nullptr);
            device->SetPixelShader(nullptr);
            for (DWORD stage = 0; stage < 8; ++stage) {
                device->SetTexture(stage, nullptr);
            }
        }
        for (IUnknown* object : owned) {
            object->Release();
        }
        DeviceTest::TearDown();
    }

    IDirect3DVertexShader9* vertexShader(const std::vector<DWORD>& tokens) {
        IDirect3DVertexShader9* shader = nullptr;
        EXPECT_EQ(device->CreateVertexShader(tokens.data(), &shader), D3D_OK);
        // The fixture keeps the only reference it was given, so tests must not release the result;
        // a failed creation returns null and is not stored.
        if (shader != nullptr) owned.push_back(shader);
        return shader;
    }
    IDirect3DVertexShader9* vertexShader(const std::string& source) { return vertexShader(assemble(source)); }

    IDirect3DPixelShader9* pixelShader(const std::vector<DWORD>& tokens) {
        IDirect3DPixelShader9* shader = nullptr;
        EXPECT_EQ(device->CreatePixelShader(tokens.data(), &shader), D3D_OK);
        if (shader != nullptr) owned.push_back(shader);
        return shader;
    }
    IDirect3DPixelShader9* pixelShader(const std::string& source) { return pixelShader(assemble(source)); }

    IDirect3DTexture9* texture(UINT width, UINT height, const std::vector<uint32_t>& argb) {
        IDirect3DTexture9* made = makeTexture(width, height, argb);
        if (made != nullptr) owned.push_back(made);
        return made;
    }

    // The whole target in clip space, texture coordinates 0..1 top-down.
    void drawClipQuad(D3DCOLOR color, float z = 0.5f) {
        // Clip space has y pointing up, so y = 1 goes with v = 0. The strip runs top left, top
        // right, bottom left, bottom right.
        ClipVertex quad[4] = {{-1, 1, z, color, 0, 0}, {1, 1, z, color, 1, 0}, {-1, -1, z, color, 0, 1},
                              {1, -1, z, color, 1, 1}};
        device->SetFVF(kClipFvf);
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ClipVertex)), D3D_OK);
    }

    uint32_t centre() { return backBuffer().at(kWidth / 2, kHeight / 2); }

    std::vector<IUnknown*> owned;
};

}  // namespace d3d9test
