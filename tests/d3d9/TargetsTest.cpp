// Targets and copies on real pixels: depth-stencil surfaces of every depth
// format, surfaces of their own and the copies between them, four targets
// at once, cube faces as targets, destination alpha of targets without
// alpha, and the front buffer.
#include <gtest/gtest.h>

#include <cstring>

#include "DeviceFixture.h"

namespace d3d9test {

namespace {

constexpr D3DCOLOR kRed = 0xffff0000;
constexpr D3DCOLOR kGreen = 0xff00ff00;
constexpr D3DCOLOR kBlue = 0xff0000ff;
constexpr D3DCOLOR kBlack = 0xff000000;

// Reads any 32-bit render target through a system-memory copy.
Image readTarget(IDirect3DDevice9* device, IDirect3DSurface9* target) {
    D3DSURFACE_DESC desc{};
    target->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    EXPECT_EQ(
        device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr),
        D3D_OK);
    EXPECT_EQ(device->GetRenderTargetData(target, copy), D3D_OK);
    Image image = readSurface(copy);
    copy->Release();
    return image;
}

IDirect3DSurface9* makeTarget(IDirect3DDevice9* device, UINT width, UINT height, D3DFORMAT format = D3DFMT_A8R8G8B8) {
    IDirect3DSurface9* surface = nullptr;
    EXPECT_EQ(device->CreateRenderTarget(width, height, format, D3DMULTISAMPLE_NONE, 0, FALSE, &surface, nullptr),
              D3D_OK);
    return surface;
}

}  // namespace

using D3d9Targets = DeviceTest;

TEST_F(D3d9Targets, DepthStencilSurfacesOfEveryDepthFormatTestDepth) {
    for (D3DFORMAT format : {D3DFMT_D16, D3DFMT_D16_LOCKABLE, D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D32}) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        IDirect3DSurface9* depth = nullptr;
        ASSERT_EQ(
            device->CreateDepthStencilSurface(kWidth, kHeight, format, D3DMULTISAMPLE_NONE, 0, TRUE, &depth, nullptr),
            D3D_OK);
        ASSERT_EQ(device->SetDepthStencilSurface(depth), D3D_OK);
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 0.5f, 0), D3D_OK);
        drawQuad(0, 0, 8, 8, kRed, 0.7f);     // behind the cleared depth
        drawQuad(8, 0, 16, 8, kGreen, 0.3f);  // in front of it
        Image image = backBuffer();
        EXPECT_EQ(image.at(4, 4), kBlack);
        EXPECT_EQ(image.at(12, 4), kGreen);
        IDirect3DSurface9* current = nullptr;
        ASSERT_EQ(device->GetDepthStencilSurface(&current), D3D_OK);
        EXPECT_EQ(current, depth);
        current->Release();
        D3DSURFACE_DESC desc{};
        depth->GetDesc(&desc);
        EXPECT_EQ(desc.Format, format);
        EXPECT_EQ(desc.Usage, DWORD(D3DUSAGE_DEPTHSTENCIL));
        D3DLOCKED_RECT locked{};
        if (format == D3DFMT_D16_LOCKABLE) {
            ASSERT_EQ(depth->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
            EXPECT_EQ(locked.Pitch, kWidth * 2);
            EXPECT_NEAR(*static_cast<uint16_t*>(locked.pBits), 0x8000, 1);     // depth 0.5
            EXPECT_NEAR(static_cast<uint16_t*>(locked.pBits)[12], 0x4ccc, 2);  // where the near quad drew 0.3
            depth->UnlockRect();
        } else {
            EXPECT_EQ(depth->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3DERR_INVALIDCALL);
        }
        depth->Release();
    }
    // Without a depth-stencil surface there is no depth to clear.
    ASSERT_EQ(device->SetDepthStencilSurface(nullptr), D3D_OK);
    IDirect3DSurface9* none = nullptr;
    EXPECT_EQ(device->GetDepthStencilSurface(&none), D3DERR_NOTFOUND);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    IDirect3DSurface9* wrong = nullptr;
    EXPECT_EQ(device->CreateDepthStencilSurface(8, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE, &wrong, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreateDepthStencilSurface(8, 8, D3DFMT_D24S8, D3DMULTISAMPLE_4_SAMPLES, 0, TRUE, &wrong, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(wrong, nullptr);
}

TEST_F(D3d9Targets, TheAutomaticDepthStencilSurfaceIsASurface) {
    IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(device->GetDepthStencilSurface(&depth), D3D_OK);
    D3DSURFACE_DESC desc{};
    depth->GetDesc(&desc);
    EXPECT_EQ(desc.Format, D3DFMT_D24S8);
    EXPECT_EQ(desc.Width, UINT(kWidth));
    EXPECT_EQ(desc.Height, UINT(kHeight));
    // Taken away and given back, it still tests depth.
    device->SetDepthStencilSurface(nullptr);
    ASSERT_EQ(device->SetDepthStencilSurface(depth), D3D_OK);
    depth->Release();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 0.5f, 0);
    drawQuad(0, 0, 8, 8, kRed, 0.7f);
    EXPECT_EQ(backBuffer().at(4, 4), kBlack);
}

// Plain surfaces, render targets and textures: ColorFill, UpdateSurface at a
// point, StretchRect scaling into a target, GetRenderTargetData; and what
// each refuses.
TEST_F(D3d9Targets, CopiesBetweenSurfacesMoveTheRightPixels) {
    IDirect3DSurface9* target = makeTarget(device, 16, 16);
    ASSERT_EQ(device->ColorFill(target, nullptr, kBlue), D3D_OK);
    RECT corner{0, 0, 4, 4};
    ASSERT_EQ(device->ColorFill(target, &corner, kRed), D3D_OK);
    Image filled = readTarget(device, target);
    EXPECT_EQ(filled.at(3, 3), kRed);
    EXPECT_EQ(filled.at(4, 3), kBlue);

    IDirect3DSurface9* source = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(4, 2, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &source, nullptr), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(source->LockRect(&locked, nullptr, 0), D3D_OK);
    for (int i = 0; i < 8; ++i) {
        reinterpret_cast<uint32_t*>(static_cast<BYTE*>(locked.pBits) + (i / 4) * locked.Pitch)[i % 4] = kGreen;
    }
    source->UnlockRect();
    RECT two{1, 0, 3, 2};  // 2 x 2 of the source
    POINT at{10, 12};
    ASSERT_EQ(device->UpdateSurface(source, &two, target, &at), D3D_OK);
    Image updated = readTarget(device, target);
    EXPECT_EQ(updated.at(10, 12), kGreen);
    EXPECT_EQ(updated.at(11, 13), kGreen);
    EXPECT_EQ(updated.at(12, 12), kBlue);
    EXPECT_EQ(updated.at(9, 12), kBlue);

    // 4 x 4 red corner doubled into the back buffer.
    IDirect3DSurface9* back = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    RECT big{0, 0, 8, 8};
    ASSERT_EQ(device->StretchRect(target, &corner, back, &big, D3DTEXF_POINT), D3D_OK);
    Image stretched = backBuffer();
    EXPECT_EQ(stretched.at(7, 7), kRed);
    EXPECT_EQ(stretched.at(8, 8), kBlack);

    POINT outside{15, 15};
    EXPECT_EQ(device->UpdateSurface(source, &two, target, &outside), D3DERR_INVALIDCALL);    // runs past the target
    EXPECT_EQ(device->UpdateSurface(target, nullptr, source, nullptr), D3DERR_INVALIDCALL);  // wrong pools
    EXPECT_EQ(device->GetRenderTargetData(target, back), D3DERR_INVALIDCALL);                // not system memory
    EXPECT_EQ(device->GetRenderTargetData(back, source), D3DERR_INVALIDCALL);                // sizes differ
    RECT inverted{4, 4, 2, 2};
    EXPECT_EQ(device->ColorFill(target, &inverted, kRed), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->ColorFill(source, nullptr, kRed), D3DERR_INVALIDCALL);  // system memory
    EXPECT_EQ(device->StretchRect(source, nullptr, target, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL);
    back->Release();
    source->Release();
    target->Release();
}

// GetRenderTargetData only starts the read: a ring of system-memory copies
// taken frame after frame, each locked frames later (after more drawing into
// the back buffer), holds the frame of its own call. A copy used by another
// call first (UpdateSurface reads it, a LockRect of a part of it, a write
// into it), one read twice before it is locked, and one whose device went
// away before it was locked hold it too.
TEST_F(D3d9Targets, ReadBacksHoldTheFrameOfTheirCallWhileDrawingGoesOn) {
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    auto frameColour = [](int frame) { return D3DCOLOR(0xff000000u | (uint32_t(frame) * 0x302010u + 0x0a0b0cu)); };
    auto drawFrame = [&](int frame) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, frameColour(frame), 1.0f, 0);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        drawQuad(4, 4, 12, 10, frameColour(frame + 1));
        ASSERT_EQ(device->EndScene(), D3D_OK);
    };
    auto holdsFrame = [&](IDirect3DSurface9* copy, int frame) {
        Image image = readSurface(copy);
        EXPECT_EQ(image.at(0, 0), frameColour(frame)) << "frame " << frame;
        EXPECT_EQ(image.at(kWidth - 1, kHeight - 1), frameColour(frame)) << "frame " << frame;
        EXPECT_EQ(image.at(5, 5), frameColour(frame + 1)) << "frame " << frame;
    };
    IDirect3DSurface9* ring[3] = {};
    for (IDirect3DSurface9*& copy : ring) {
        ASSERT_EQ(device->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr),
                  D3D_OK);
    }
    for (int frame = 0; frame < 8; ++frame) {
        drawFrame(frame);
        ASSERT_EQ(device->GetRenderTargetData(back, ring[frame % 3]), D3D_OK);
        ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        if (frame >= 2) holdsFrame(ring[(frame - 2) % 3], frame - 2);
    }
    holdsFrame(ring[(8 - 2) % 3], 6);
    holdsFrame(ring[(8 - 1) % 3], 7);
    holdsFrame(ring[(8 - 1) % 3], 7);  // read where it lies once more

    // Read by UpdateSurface while its read-back is under way.
    IDirect3DSurface9* target = makeTarget(device, kWidth, kHeight);
    ASSERT_EQ(device->GetRenderTargetData(back, ring[0]), D3D_OK);
    drawFrame(20);
    ASSERT_EQ(device->UpdateSurface(ring[0], nullptr, target, nullptr), D3D_OK);
    Image updated = readTarget(device, target);
    EXPECT_EQ(updated.at(0, 0), frameColour(7));
    EXPECT_EQ(updated.at(5, 5), frameColour(8));
    // A lock of a part of it, and a write into it, while it is under way.
    ASSERT_EQ(device->GetRenderTargetData(back, ring[1]), D3D_OK);
    drawFrame(30);
    RECT part{4, 4, 6, 6};
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(ring[1]->LockRect(&locked, &part, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(*static_cast<const uint32_t*>(locked.pBits), frameColour(21));
    ring[1]->UnlockRect();
    ASSERT_EQ(device->GetRenderTargetData(back, ring[2]), D3D_OK);
    ASSERT_EQ(ring[2]->LockRect(&locked, &part, 0), D3D_OK);
    *static_cast<uint32_t*>(locked.pBits) = kRed;
    ring[2]->UnlockRect();
    EXPECT_EQ(readSurface(ring[2]).at(4, 4), kRed);
    holdsFrame(ring[2], 30);

    // A second read into a copy whose first was never looked at replaces it.
    drawFrame(50);
    ASSERT_EQ(device->GetRenderTargetData(back, ring[1]), D3D_OK);
    drawFrame(51);
    ASSERT_EQ(device->GetRenderTargetData(back, ring[1]), D3D_OK);
    holdsFrame(ring[1], 51);

    // The device goes while a read-back is under way: the copy keeps the frame.
    drawFrame(40);
    ASSERT_EQ(device->GetRenderTargetData(back, ring[0]), D3D_OK);
    back->Release();
    target->Release();
    EXPECT_EQ(device->Release(), 0u);
    device = nullptr;
    holdsFrame(ring[0], 40);
    for (IDirect3DSurface9* copy : ring) copy->Release();
}

// Up to four targets at once: Clear fills each; the others keep their place
// when target 0 changes, and the slots are checked.
TEST_F(D3d9Targets, FourTargetsAtOnce) {
    D3DCAPS9 caps{};
    device->GetDeviceCaps(&caps);
    EXPECT_EQ(caps.NumSimultaneousRTs, 4u);
    IDirect3DSurface9* targets[3] = {makeTarget(device, kWidth, kHeight), makeTarget(device, kWidth, kHeight),
                                     makeTarget(device, kWidth, kHeight)};
    for (DWORD i = 0; i < 3; ++i) {
        ASSERT_EQ(device->SetRenderTarget(i + 1, targets[i]), D3D_OK);
    }
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1.0f, 0), D3D_OK);
    EXPECT_EQ(backBuffer().at(5, 5), kGreen);
    for (IDirect3DSurface9* target : targets) {
        EXPECT_EQ(readTarget(device, target).at(5, 5), kGreen);
    }
    IDirect3DSurface9* got = nullptr;
    ASSERT_EQ(device->GetRenderTarget(2, &got), D3D_OK);
    EXPECT_EQ(got, targets[1]);
    got->Release();
    ASSERT_EQ(device->SetRenderTarget(2, nullptr), D3D_OK);
    EXPECT_EQ(device->GetRenderTarget(2, &got), D3DERR_NOTFOUND);
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(device->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetRenderTarget(4, targets[0]), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->GetRenderTarget(4, &got), D3DERR_INVALIDCALL);
    IDirect3DSurface9* plain = nullptr;
    device->CreateOffscreenPlainSurface(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &plain, nullptr);
    EXPECT_EQ(device->SetRenderTarget(1, plain), D3DERR_INVALIDCALL);
    plain->Release();
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0), D3D_OK);
    EXPECT_EQ(readTarget(device, targets[0]).at(5, 5), kBlue);
    EXPECT_EQ(readTarget(device, targets[1]).at(5, 5), kGreen);  // no longer a target
    device->SetRenderTarget(1, nullptr);
    device->SetRenderTarget(3, nullptr);
    for (IDirect3DSurface9* target : targets) {
        EXPECT_EQ(target->Release(), 0u);
    }
}

// Each face of a cube render target is drawn on its own and sampled back.
TEST_F(D3d9Targets, CubeFacesAreTargetsOfTheirOwn) {
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(device->CreateCubeTexture(8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &cube, nullptr),
              D3D_OK);
    const D3DCOLOR colors[6] = {kRed, kGreen, kBlue, 0xffffff00, 0xff00ffff, 0xffff00ff};
    for (int face = 0; face < 6; ++face) {
        IDirect3DSurface9* surface = nullptr;
        ASSERT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACES(face), 0, &surface), D3D_OK);
        ASSERT_EQ(device->SetRenderTarget(0, surface), D3D_OK);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
        drawQuad(0, 0, 8, 8, colors[face]);
        surface->Release();
    }
    for (int face = 0; face < 6; ++face) {
        IDirect3DSurface9* surface = nullptr;
        cube->GetCubeMapSurface(D3DCUBEMAP_FACES(face), 0, &surface);
        EXPECT_EQ(readTarget(device, surface).at(4, 4), colors[face]) << "face " << face;
        surface->Release();
    }
    IDirect3DSurface9* none = nullptr;
    EXPECT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACES(6), 0, &none), D3DERR_INVALIDCALL);
    EXPECT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACE_POSITIVE_X, 1, &none), D3DERR_INVALIDCALL);
    IDirect3DSurface9* back = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    device->SetRenderTarget(0, back);
    back->Release();
    EXPECT_EQ(cube->Release(), 0u);
}

// Destination alpha of a target without alpha reads 1, whatever Clear was
// given: the square blended with the destination's alpha shows in full.
TEST_F(D3d9Targets, TargetsWithoutAlphaReadDestinationAlphaAsOne) {
    for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8}) {
        IDirect3DSurface9* target = makeTarget(device, 16, 16, format);
        device->SetRenderTarget(0, target);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);  // alpha 0
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
        drawQuad(0, 0, 8, 8, 0xffffffff);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        const uint32_t seen = readTarget(device, target).at(4, 4) & 0xffffff;
        EXPECT_EQ(seen, format == D3DFMT_X8R8G8B8 ? 0xffffffu : 0u) << "format " << format;
        target->Release();
    }
}

// The same for an X8R8G8B8 back buffer.
TEST_F(D3d9Targets, AnX8BackBufferReadsDestinationAlphaAsOne) {
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = kWidth;
    parameters.BackBufferHeight = kHeight;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.Windowed = TRUE;
    ASSERT_EQ(device->Reset(&parameters), D3D_OK);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    drawQuad(0, 0, 8, 8, 0xffffffff);
    EXPECT_EQ(backBuffer().at(4, 4) & 0xffffff, 0xffffffu);
}

// GetFrontBufferData gives the frame last presented, not what is drawn since.
TEST_F(D3d9Targets, TheFrontBufferIsTheFramePresented) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1.0f, 0);
    device->Present(nullptr, nullptr, nullptr, nullptr);
    IDirect3DSurface9* copy = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr),
              D3D_OK);
    ASSERT_EQ(device->GetFrontBufferData(0, copy), D3D_OK);
    EXPECT_EQ(readSurface(copy).at(3, 3), kRed);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1.0f, 0);
    device->Present(nullptr, nullptr, nullptr, nullptr);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0);  // drawn, not shown
    ASSERT_EQ(device->GetFrontBufferData(0, copy), D3D_OK);
    EXPECT_EQ(readSurface(copy).at(3, 3), kGreen);
    IDirect3DSurface9* small = nullptr;
    device->CreateOffscreenPlainSurface(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &small, nullptr);
    EXPECT_EQ(device->GetFrontBufferData(0, small), D3DERR_INVALIDCALL);
    small->Release();
    copy->Release();
}

}  // namespace d3d9test
