// Reset with Direct3D 9's default-pool rule, and what the Direct3D object
// tells about its adapter, its modes and its formats.
#include <gtest/gtest.h>

#include <cstring>

#include "DeviceFixture.h"

namespace d3d9test {

using D3d9Reset = DeviceTest;

// Two default-pool resources and one managed texture are alive when Reset is first called. Reset
// is then tried after each default-pool release, so it fails twice and succeeds the third time.
// The rest checks what the successful call rebuilt: back buffer, depth surface, render states and
// viewport, and finally a drawn pixel.
TEST_F(D3d9Reset, WaitsForDefaultPoolResourcesThenRemakesTheBackBuffer) {
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    IDirect3DTexture9* kept = nullptr;     // managed: survives Reset
    IDirect3DTexture9* blocker = nullptr;  // default pool: must go first
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &kept, nullptr), D3D_OK);
    ASSERT_EQ(
        device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &blocker, nullptr),
        D3D_OK);
    // Direct3D's default is D3DCULL_CCW, so this value makes the restored default visible after
    // Reset.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = 32;
    parameters.BackBufferHeight = 24;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.Windowed = TRUE;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D16;
    // A second blocker of another resource type shows that releasing the texture alone is not
    // enough.
    IDirect3DVertexBuffer9* buffer = nullptr;  // default pool as well
    ASSERT_EQ(device->CreateVertexBuffer(64, 0, 0, D3DPOOL_DEFAULT, &buffer, nullptr), D3D_OK);
    EXPECT_EQ(device->Reset(&parameters), D3DERR_INVALIDCALL);
    // A count of zero also shows that the refused Reset left no extra reference on the texture.
    EXPECT_EQ(blocker->Release(), 0u);
    EXPECT_EQ(device->Reset(&parameters), D3DERR_INVALIDCALL);
    EXPECT_EQ(buffer->Release(), 0u);
    ASSERT_EQ(device->Reset(&parameters), D3D_OK);

    IDirect3DSurface9* back = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    D3DSURFACE_DESC desc{};
    back->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 32u);
    EXPECT_EQ(desc.Height, 24u);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
    back->Release();
    IDirect3DSurface9* depth = nullptr;
    // The test never creates this surface; it exists because EnableAutoDepthStencil was set in the
    // parameters.
    ASSERT_EQ(device->GetDepthStencilSurface(&depth), D3D_OK);
    depth->GetDesc(&desc);
    EXPECT_EQ(desc.Format, D3DFMT_D16);
    depth->Release();
    // Zero is no valid D3DCULL value, so a GetRenderState that wrote nothing could not pass the
    // check.
    DWORD cull = 0;
    device->GetRenderState(D3DRS_CULLMODE, &cull);
    EXPECT_EQ(cull, DWORD(D3DCULL_CCW));  // states back to their defaults
    D3DVIEWPORT9 viewport{};
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 32u);

    // The device draws at the new size, with the managed texture still alive.
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    // Clearing with D3DCLEAR_ZBUFFER needs a bound depth surface, so this also exercises the
    // automatic one.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0), D3D_OK);
    // The quad fills the bottom-right corner of the 32 x 24 target, and the pixel read at (30, 22)
    // lies inside it. A viewport left smaller than the new size would clip it away.
    drawQuad(28, 20, 32, 24, 0xff00ff00);
    Image image = backBuffer();
    EXPECT_EQ(image.width, 32u);
    EXPECT_EQ(image.at(30, 22), 0xff00ff00u);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(kept->LockRect(0, &locked, nullptr, 0), D3D_OK);
    kept->UnlockRect(0);
    kept->Release();
    // The test has released all its resources by now, so the refusal comes from the null
    // parameters and not from a default-pool blocker.
    EXPECT_EQ(device->Reset(nullptr), D3DERR_INVALIDCALL);
}

using D3d9Adapter = DeviceTest;

// Everything here is asked of the Direct3D object, without drawing. Identity and modes are checked
// directly, and the capability queries go through a table of answers and expected results.
TEST_F(D3d9Adapter, TellsItsIdentityModesAndFormatsTruthfully) {
    D3DADAPTER_IDENTIFIER9 identifier{};
    ASSERT_EQ(direct3d->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &identifier), D3D_OK);
    EXPECT_GT(std::strlen(identifier.Description), 0u);
    // Ordinals start at 0, so this expects exactly one adapter.
    EXPECT_EQ(direct3d->GetAdapterIdentifier(1, 0, &identifier), D3DERR_INVALIDCALL);

    const UINT modes = direct3d->GetAdapterModeCount(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8);
    ASSERT_GE(modes, 1u);
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(direct3d->EnumAdapterModes(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8, 0, &mode), D3D_OK);
    EXPECT_GT(mode.Width, 0u);
    EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
    // Valid indices run from 0 to modes - 1, so the count itself is the first one refused.
    EXPECT_EQ(direct3d->EnumAdapterModes(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8, modes, &mode), D3DERR_INVALIDCALL);
    // A8R8G8B8 can be a back buffer format but not a display format, hence no modes.
    EXPECT_EQ(direct3d->GetAdapterModeCount(D3DADAPTER_DEFAULT, D3DFMT_A8R8G8B8), 0u);

    struct Case {
        HRESULT answer;
        HRESULT expected;
    };
    // The starting 7 is a marker: the refused four-sample query in the table must overwrite it
    // with 0.
    DWORD quality = 7;
    // The calls run in order while the array is initialised, so quality already holds its result
    // before the loop starts. Unsupported combinations expect D3DERR_NOTAVAILABLE, while a format
    // that cannot be an adapter format expects D3DERR_INVALIDCALL.
    const Case cases[] = {
        {direct3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, TRUE), D3D_OK},
        {direct3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_UNKNOWN, TRUE), D3D_OK},
        {direct3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_A16B16G16R16F, FALSE),
         D3DERR_NOTAVAILABLE},
        {direct3d->CheckDeviceType(0, D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE), D3DERR_NOTAVAILABLE},
        {direct3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE,
                                     D3DFMT_A16B16G16R16F),
         D3D_OK},
        {direct3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT5), D3D_OK},
        {direct3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                     D3DFMT_D24S8),
         D3D_OK},
        {direct3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_P8),
         D3DERR_NOTAVAILABLE},
        {direct3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_A16B16G16R16F, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8),
         D3DERR_INVALIDCALL},
        {direct3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_D16), D3D_OK},
        {direct3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8),
         D3DERR_NOTAVAILABLE},
        {direct3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, TRUE, D3DMULTISAMPLE_4_SAMPLES,
                                              &quality),
         D3DERR_NOTAVAILABLE},
        {direct3d->CheckDeviceFormatConversion(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_A8R8G8B8), D3D_OK},
        {direct3d->CheckDeviceFormatConversion(0, D3DDEVTYPE_HAL, D3DFMT_DXT1, D3DFMT_A8R8G8B8), D3DERR_NOTAVAILABLE},
    };
    // The index in the message counts table rows from 0; case 3, for example, is the
    // D3DDEVTYPE_REF query.
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].answer, cases[i].expected) << "case " << i;
    }
    EXPECT_EQ(quality, 0u);
    // Quality is 0 from the refused query, so reading 1 afterwards proves that this call wrote it.
    ASSERT_EQ(
        direct3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, TRUE, D3DMULTISAMPLE_NONE, &quality),
        D3D_OK);
    EXPECT_EQ(quality, 1u);
}

}  // namespace d3d9test
