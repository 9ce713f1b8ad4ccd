// ID3DXRenderToSurface on the device: scenes drawn into render-target
// textures (with the object's depth buffer and the smaller levels filtered)
// and into surfaces that are no render target, the device's targets and
// viewport put back, the refusals, and a Reset between lost and reset.
#include <gtest/gtest.h>

#include "d3d9/DeviceFixture.h"
#include "d3dx9.h"

namespace {

using d3d9test::Image;
using d3d9test::readSurface;

constexpr D3DCOLOR kRed = 0xffff0000;
constexpr D3DCOLOR kGreen = 0xff00ff00;
constexpr D3DCOLOR kBlue = 0xff0000ff;

class D3dxRenderToSurface : public d3d9test::DeviceTest {
protected:
    // The pixels of a default-pool render-target level, through a system-memory copy.
    Image targetPixels(IDirect3DSurface9* surface) {
        D3DSURFACE_DESC desc{};
        surface->GetDesc(&desc);
        IDirect3DSurface9* copy = nullptr;
        EXPECT_EQ(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                      nullptr),
                  D3D_OK);
        EXPECT_EQ(device->GetRenderTargetData(surface, copy), D3D_OK);
        Image image = readSurface(copy);
        copy->Release();
        return image;
    }
};

}  // namespace

// A scene into level 0 of a render-target texture: the object's depth
// buffer works (a farther quad stays hidden), EndScene filters the smaller
// levels, and the back buffer, depth buffer and viewport come back.
TEST_F(D3dxRenderToSurface, ScenesGoIntoTheSurfaceAndTheDeviceComesBack) {
    ID3DXRenderToSurface* render = nullptr;
    ASSERT_EQ(D3DXCreateRenderToSurface(device, 16, 16, D3DFMT_A8R8G8B8, TRUE, D3DFMT_D24S8, &render), D3D_OK);
    D3DXRTS_DESC desc{};
    ASSERT_EQ(render->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Width, 16u);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    EXPECT_TRUE(desc.DepthStencil);
    IDirect3DDevice9* owner = nullptr;
    ASSERT_EQ(render->GetDevice(&owner), D3D_OK);
    EXPECT_EQ(owner, device);
    owner->Release();

    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(16, 16, 3, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture,
                                    nullptr),
              D3D_OK);
    IDirect3DSurface9* level = nullptr;
    texture->GetSurfaceLevel(0, &level);
    const D3DVIEWPORT9 kept{2, 3, 20, 10, 0.0f, 1.0f};
    device->SetViewport(&kept);
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* autoDepth = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    device->GetDepthStencilSurface(&autoDepth);

    ASSERT_EQ(render->BeginScene(level, nullptr), D3D_OK);
    EXPECT_EQ(render->BeginScene(level, nullptr), D3DERR_INVALIDCALL) << "one scene at a time";
    D3DVIEWPORT9 viewport{};
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 16u) << "null: the whole surface";
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kGreen, 1.0f, 0);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    drawQuad(0, 0, 16, 8, kBlue, 0.2f);
    drawQuad(0, 0, 16, 16, kRed, 0.6f);  // behind the blue half
    ASSERT_EQ(render->EndScene(D3DX_FILTER_BOX), D3D_OK);
    EXPECT_EQ(render->EndScene(D3DX_FILTER_NONE), D3DERR_INVALIDCALL);

    Image image = targetPixels(level);
    EXPECT_EQ(image.at(4, 2), kBlue);
    EXPECT_EQ(image.at(4, 12), kRed);
    IDirect3DSurface9* smallest = nullptr;
    texture->GetSurfaceLevel(2, &smallest);
    EXPECT_EQ(targetPixels(smallest).at(0, 0), kBlue) << "the smaller levels follow level 0";
    EXPECT_EQ(targetPixels(smallest).at(0, 3), kRed);
    smallest->Release();

    IDirect3DSurface9* target = nullptr;
    IDirect3DSurface9* depth = nullptr;
    device->GetRenderTarget(0, &target);
    device->GetDepthStencilSurface(&depth);
    EXPECT_EQ(target, back);
    EXPECT_EQ(depth, autoDepth);
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.X, kept.X);
    EXPECT_EQ(viewport.Width, kept.Width);
    for (IDirect3DSurface9* surface : {target, depth, back, autoDepth, level}) {
        surface->Release();
    }
    texture->Release();
    EXPECT_EQ(render->Release(), 0u);
}

// A surface that is no render target (a managed texture's level, a
// system-memory surface) is drawn through the object's own target and
// copied at EndScene; a surface of another size or format is refused.
TEST_F(D3dxRenderToSurface, SurfacesThatAreNoRenderTargetGetTheSceneCopied) {
    ID3DXRenderToSurface* render = nullptr;
    EXPECT_EQ(D3DXCreateRenderToSurface(nullptr, 8, 8, D3DFMT_A8R8G8B8, FALSE, D3DFMT_UNKNOWN, &render),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(render, nullptr);
    ASSERT_EQ(D3DXCreateRenderToSurface(device, 8, 8, D3DFMT_A8R8G8B8, FALSE, D3DFMT_UNKNOWN, &render), D3D_OK);
    IDirect3DTexture9* managed = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed, nullptr), D3D_OK);
    IDirect3DSurface9* level = nullptr;
    managed->GetSurfaceLevel(0, &level);
    IDirect3DSurface9* plain = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &plain, nullptr), D3D_OK);
    for (IDirect3DSurface9* surface : {level, plain}) {
        ASSERT_EQ(render->BeginScene(surface, nullptr), D3D_OK);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1.0f, 0);
        drawQuad(0, 0, 4, 8, kRed);
        ASSERT_EQ(render->EndScene(D3DX_FILTER_NONE), D3D_OK);
        const Image image = readSurface(surface);
        EXPECT_EQ(image.at(1, 1), kRed);
        EXPECT_EQ(image.at(6, 6), kGreen);
    }

    IDirect3DSurface9* larger = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(16, 8, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &larger, nullptr), D3D_OK);
    IDirect3DSurface9* otherFormat = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(8, 8, D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM, &otherFormat, nullptr),
              D3D_OK);
    EXPECT_EQ(render->BeginScene(larger, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(render->BeginScene(otherFormat, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(render->BeginScene(nullptr, nullptr), D3DERR_INVALIDCALL);
    for (IDirect3DSurface9* surface : {larger, otherFormat, plain, level}) {
        surface->Release();
    }
    managed->Release();
    render->Release();
}

// OnLostDevice leaves a scene under way (the device's scene stays open, as
// D3DX leaves it) and lets go of the default-pool surfaces, so that Reset
// goes through; after OnResetDevice scenes work again.
TEST_F(D3dxRenderToSurface, LostAndResetAroundAReset) {
    ID3DXRenderToSurface* render = nullptr;
    ASSERT_EQ(D3DXCreateRenderToSurface(device, 8, 8, D3DFMT_A8R8G8B8, TRUE, D3DFMT_D24S8, &render), D3D_OK);
    IDirect3DSurface9* plain = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &plain, nullptr), D3D_OK);
    ASSERT_EQ(render->BeginScene(plain, nullptr), D3D_OK);
    ASSERT_EQ(render->OnLostDevice(), D3D_OK);
    EXPECT_EQ(device->EndScene(), D3D_OK) << "the device's scene stays open";
    IDirect3DSurface9* target = nullptr;
    device->GetRenderTarget(0, &target);
    IDirect3DSurface9* back = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    EXPECT_EQ(target, back) << "the device's target came back";
    target->Release();
    back->Release();

    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = kWidth;
    parameters.BackBufferHeight = kHeight;
    parameters.BackBufferFormat = D3DFMT_A8R8G8B8;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.Windowed = TRUE;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    ASSERT_EQ(device->Reset(&parameters), D3D_OK);
    ASSERT_EQ(render->OnResetDevice(), D3D_OK);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    ASSERT_EQ(render->BeginScene(plain, nullptr), D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlue, 1.0f, 0);
    ASSERT_EQ(render->EndScene(D3DX_FILTER_NONE), D3D_OK);
    EXPECT_EQ(readSurface(plain).at(3, 3), kBlue);
    plain->Release();
    render->Release();
}
