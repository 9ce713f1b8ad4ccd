// The device: creation, clearing, reading back, targets, textures and the
// fixed-function drawing of the offered subset, checked on real pixels.
#include <gtest/gtest.h>

#include <cstdio>

#include "DeviceFixture.h"
#include "common/testing.h"

namespace d3d9test {

namespace {

constexpr D3DCOLOR kRed = 0xffff0000;
constexpr D3DCOLOR kGreen = 0xff00ff00;
constexpr D3DCOLOR kBlue = 0xff0000ff;
constexpr D3DCOLOR kBlack = 0xff000000;

// Channels within a small tolerance, for blended and filtered results.
::testing::AssertionResult near(uint32_t actual, uint32_t expected, int tolerance = 2) {
    // Compares the four 8-bit channels one by one, so a borrow cannot spill into a neighbour:
    // 0xbf80007f and 0xbf7f007f differ by 1 in a single channel.
    for (int shift = 0; shift < 32; shift += 8) {
        int a = int((actual >> shift) & 0xff), e = int((expected >> shift) & 0xff);
        if (std::abs(a - e) > tolerance) {
            char text[64];
            std::snprintf(text, sizeof text, "%08x is not near %08x", actual, expected);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

using D3d9Device = DeviceTest;

TEST_F(D3d9Device, ReportsShaderModelThree) {
    D3DCAPS9 caps{};
    ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
    EXPECT_EQ(caps.VertexShaderVersion, DWORD(D3DVS_VERSION(3, 0)));
    EXPECT_EQ(caps.PixelShaderVersion, DWORD(D3DPS_VERSION(3, 0)));
    EXPECT_GE(caps.MaxTextureWidth, 2048u);
}

TEST_F(D3d9Device, ClearFillsTheTargetAndOnlyTheRectanglesInsideTheViewport) {
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kRed, 1.0f, 0), D3D_OK);
    Image whole = backBuffer();
    ASSERT_EQ(whole.width, UINT(kWidth));
    ASSERT_EQ(whole.height, UINT(kHeight));
    for (uint32_t pixel : whole.pixels) {
        ASSERT_EQ(pixel, kRed);
    }

    D3DVIEWPORT9 viewport{8, 4, 40, 30, 0.0f, 1.0f};
    ASSERT_EQ(device->SetViewport(&viewport), D3D_OK);
    D3DRECT rects[2] = {{0, 0, 16, 16}, {40, 30, 60, 40}};  // both cut by the viewport
    ASSERT_EQ(device->Clear(2, rects, D3DCLEAR_TARGET, kBlue, 1.0f, 0), D3D_OK);
    Image cut = backBuffer();
    for (UINT y = 0; y < cut.height; ++y) {
        for (UINT x = 0; x < cut.width; ++x) {
            bool first = x >= 8 && x < 16 && y >= 4 && y < 16;
            bool second = x >= 40 && x < 48 && y >= 30 && y < 34;
            ASSERT_EQ(cut.at(x, y), first || second ? kBlue : kRed) << x << "," << y;
        }
    }
    // Rectangles with a count of 0 clear nothing; a count without rectangles clears the viewport.
    ASSERT_EQ(device->Clear(0, rects, D3DCLEAR_TARGET, kGreen, 1.0f, 0), D3D_OK);
    EXPECT_EQ(backBuffer().at(10, 10), kBlue);
    ASSERT_EQ(device->Clear(1, nullptr, D3DCLEAR_TARGET, kGreen, 1.0f, 0), D3D_OK);
    EXPECT_EQ(backBuffer().at(20, 20), kGreen);
    EXPECT_EQ(backBuffer().at(1, 1), kRed);
}

TEST_F(D3d9Device, ScreenSpaceQuadCoversExactlyItsPixels) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0);
    device->BeginScene();
    // The quad's edges lie at 2.5 and 10.5 across and 4.5 and 8.5 down, so pixels 3 to 10 and 5 to
    // 8 are covered: 8 x 4 pixels.
    drawQuad(3, 5, 11, 9, kGreen);
    device->EndScene();
    Image image = backBuffer();
    for (UINT y = 0; y < image.height; ++y) {
        for (UINT x = 0; x < image.width; ++x) {
            bool inside = x >= 3 && x < 11 && y >= 5 && y < 9;
            ASSERT_EQ(image.at(x, y), inside ? kGreen : kBlack) << x << "," << y;
        }
    }
}

TEST_F(D3d9Device, TextureOriginIsTopLeftAndTexelsMapOneToOne) {
    // 4 x 2 texture, each texel its own colour; drawn 1:1 at (10, 20).
    std::vector<uint32_t> texels = {0xff000010, 0xff000020, 0xff000030, 0xff000040,
                                    0xff001000, 0xff002000, 0xff003000, 0xff004000};
    IDirect3DTexture9* texture = makeTexture(4, 2, texels);
    ASSERT_NE(texture, nullptr);
    device->SetTexture(0, texture);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    // The quad is as large as the texture, so pixel 10 samples u = 0.5 / 4 = 0.125, the centre of
    // the first texel. White vertices leave the texel colour unchanged under the default modulate.
    drawQuad(10, 20, 14, 22, 0xffffffff);
    Image image = backBuffer();
    for (UINT y = 0; y < 2; ++y) {
        for (UINT x = 0; x < 4; ++x) {
            EXPECT_EQ(image.at(10 + x, 20 + y), texels[y * 4 + x]) << x << "," << y;
        }
    }
    EXPECT_EQ(image.at(9, 20), kBlack);
    EXPECT_EQ(image.at(14, 21), kBlack);
    // The device keeps a reference to a bound texture, so it has to be unbound before Release can
    // report zero.
    device->SetTexture(0, nullptr);
    EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(D3d9Device, AlphaBlendingMixesWithWhatIsThere) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff0000ff, 1.0f, 0);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Source alpha is 128 / 255, about 0.502. Red becomes 255 * 0.502 = 0x80, blue keeps 255 *
    // 0.498 = 0x7f, and alpha is 128 * 0.502 + 255 * 0.498 = 0xbf.
    drawQuad(0, 0, 8, 8, 0x80ff0000);  // half red over blue
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    drawQuad(8, 0, 16, 8, 0xff00ff00);  // added green
    // Reverse subtract takes the source from the destination, and both factors are still ONE: blue
    // is 0xff - 0x80 = 0x7f, and alpha is 0xff - 0xff = 0, which is why the expected pixel has no
    // alpha.
    device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_REVSUBTRACT);
    drawQuad(16, 0, 24, 8, 0xff000080);  // blue minus half blue
    Image image = backBuffer();
    EXPECT_TRUE(near(image.at(4, 4), 0xbf80007f));  // alpha blends with the same factors
    EXPECT_TRUE(near(image.at(12, 4), 0xff00ffff));
    EXPECT_TRUE(near(image.at(20, 4), 0x0000007f));
}

TEST_F(D3d9Device, DepthTestKeepsTheNearerSurface) {
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0);
    drawQuad(0, 0, 16, 16, kRed, 0.25f);
    drawQuad(8, 8, 24, 24, kGreen, 0.75f);  // behind the red one where they overlap
    // With writes off, the blue quad at 0.1 leaves the stored depth at 1.0. Had it written 0.1,
    // the red quad at 0.9 would be rejected and pixel (2, 22) would stay blue.
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    drawQuad(0, 20, 4, 24, kBlue, 0.1f);  // passes, writes no depth
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    drawQuad(0, 20, 4, 24, kRed, 0.9f);   // still passes against the cleared 1.0
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATER);
    drawQuad(30, 0, 34, 4, kBlue, 0.5f);  // fails against 1.0
    Image image = backBuffer();
    EXPECT_EQ(image.at(4, 4), kRed);
    EXPECT_EQ(image.at(12, 12), kRed);
    EXPECT_EQ(image.at(20, 20), kGreen);
    EXPECT_EQ(image.at(2, 22), kRed);
    EXPECT_EQ(image.at(32, 2), kBlack);
}

TEST_F(D3d9Device, DrawsIntoARenderTargetAndSamplesIt) {
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device->CreateTexture(16, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
              D3D_OK);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &surface), D3D_OK);
    // Keeps the back buffer's surface so that it can be made the target again further down; the
    // call adds a reference, which is released at the end.
    IDirect3DSurface9* backSurface = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &backSurface), D3D_OK);

    ASSERT_EQ(device->SetRenderTarget(0, surface), D3D_OK);
    // Setting a render target resets the viewport to the whole target, here from 64 x 48 to 16 x
    // 8.
    D3DVIEWPORT9 viewport{};
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 16u);
    EXPECT_EQ(viewport.Height, 8u);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlue, 1.0f, 0);
    drawQuad(0, 0, 8, 4, kRed);  // top-left quarter red
    Image drawn = readSurface(surface);
    EXPECT_EQ(drawn.at(0, 0), kRed);
    EXPECT_EQ(drawn.at(7, 3), kRed);
    EXPECT_EQ(drawn.at(8, 3), kBlue);
    EXPECT_EQ(drawn.at(7, 4), kBlue);

    // The texture must stop being the render target before it is sampled.
    ASSERT_EQ(device->SetRenderTarget(0, backSurface), D3D_OK);
    // Depth is not cleared here. The red quad was drawn at the same default depth of 0.5, and the
    // default less-or-equal comparison lets an equal depth pass.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    device->SetTexture(0, target);
    drawQuad(0, 0, 16, 8, 0xffffffff);
    Image image = backBuffer();
    // Red must still be at the top left: a rendered texture that came out upside down when sampled
    // would put it in rows 4 to 7.
    EXPECT_EQ(image.at(0, 0), kRed);
    EXPECT_EQ(image.at(7, 3), kRed);
    EXPECT_EQ(image.at(8, 0), kBlue);
    EXPECT_EQ(image.at(0, 4), kBlue);
    EXPECT_EQ(image.at(16, 0), kBlack);

    // Target slot 0 cannot be emptied, so null is an error here.
    EXPECT_EQ(device->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL);
    // The binding and the level surface both keep the texture alive; they go first so that the
    // last Release can return zero.
    device->SetTexture(0, nullptr);
    surface->Release();
    backSurface->Release();
    EXPECT_EQ(target->Release(), 0u);
}

TEST_F(D3d9Device, CreationFailsCleanlyWithoutAWindowOrUnderAForcedFailure) {
    D3DPRESENT_PARAMETERS parameters{};
    parameters.Windowed = TRUE;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    // Starts as a non-null value, so the null checks prove that a failed CreateDevice overwrites
    // the output pointer.
    IDirect3DDevice9* other = reinterpret_cast<IDirect3DDevice9*>(1);
    // Both the focus window and the zeroed hDeviceWindow are null. The test accepts any failure
    // code, since failed HRESULTs are negative.
    EXPECT_LT(direct3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters,
                                     &other),
              0);
    EXPECT_EQ(other, nullptr);

    // This time the window is valid, so the failure can come only from the forced one.
    platform::testing::failNext("CreateDevice:HAL");
    EXPECT_LT(direct3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters,
                                     &other),
              0);
    EXPECT_EQ(other, nullptr);
    platform::testing::failNext("Direct3DCreate9");
    EXPECT_EQ(Direct3DCreate9(D3D_SDK_VERSION), nullptr);
    EXPECT_EQ(Direct3DCreate9(31), nullptr);
    platform::testing::clearFailures();
}

// The host releases the device on close and its textures only later, at
// teardown: they must go quietly, and their surfaces refuse to lock.
TEST_F(D3d9Device, TexturesOutliveTheirDeviceSafely) {
    IDirect3DTexture9* texture = makeTexture(2, 2, {1, 2, 3, 4});
    ASSERT_NE(texture, nullptr);
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
              D3D_OK);
    IDirect3DSurface9* surface = nullptr;
    target->GetSurfaceLevel(0, &surface);
    device->SetRenderTarget(0, surface);
    device->SetTexture(0, texture);
    drawQuad(0, 0, 4, 4, 0xffffffff);  // left pending in a batch
    // The count must reach zero while the texture, the render target and its surface still exist,
    // so none of them may hold a counted reference to the device.
    EXPECT_EQ(device->Release(), 0u);  // the device lets go of what it held
    // Keeps TearDown from releasing the device a second time.
    device = nullptr;

    D3DLOCKED_RECT locked{};
    EXPECT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    // The description is still available without a device; only access to the pixels is refused.
    D3DSURFACE_DESC desc{};
    EXPECT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 2u);
    surface->Release();
    // Both textures were bound when the device went away. Their counts reach zero only if the
    // device dropped its own references at that point.
    EXPECT_EQ(target->Release(), 0u);
    EXPECT_EQ(texture->Release(), 0u);
}

// A render target larger than the automatic depth buffer gets depth of its own.
TEST_F(D3d9Device, RenderTargetLargerThanTheBackBufferStillHasDepth) {
    // Twice the back buffer's 64 x 48 in both directions.
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device->CreateTexture(128, 96, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                    nullptr),
              D3D_OK);
    IDirect3DSurface9* surface = nullptr;
    target->GetSurfaceLevel(0, &surface);
    ASSERT_EQ(device->SetRenderTarget(0, surface), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    // Both quads lie beyond column 64 and row 48, where a 64 x 48 depth buffer has no entries.
    // They overlap in [80, 110) x [60, 80), so pixel (100, 70) tests the depth order, while the
    // other two probes hit one quad each.
    drawQuad(80, 60, 120, 90, kRed, 0.2f);
    drawQuad(70, 50, 110, 80, kGreen, 0.6f);  // behind the red one
    Image image = readSurface(surface);
    EXPECT_EQ(image.at(100, 70), kRed);
    EXPECT_EQ(image.at(75, 55), kGreen);
    EXPECT_EQ(image.at(115, 85), kRed);
    surface->Release();
    target->Release();
}

TEST_F(D3d9Device, StretchRectCopiesAndScalesBetweenSurfaces) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0);
    // The red 2 x 2 corner fills a quarter of the 4 x 4 source. Doubled by the stretch it covers
    // [0, 4) x [0, 4), so (3, 3) is the last red pixel and (4, 0) the first blue one in its row.
    drawQuad(0, 0, 2, 2, kRed);
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
              D3D_OK);
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* surface = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    target->GetSurfaceLevel(0, &surface);
    RECT from{0, 0, 4, 4};
    // A null destination rectangle means the whole surface.
    ASSERT_EQ(device->StretchRect(back, &from, surface, nullptr, D3DTEXF_POINT), D3D_OK);  // 4x4 to 8x8
    Image image = readSurface(surface);
    EXPECT_EQ(image.at(0, 0), kRed);
    EXPECT_EQ(image.at(3, 3), kRed);
    EXPECT_EQ(image.at(4, 0), kBlue);
    EXPECT_EQ(image.at(7, 7), kBlue);
    // Right edge 70 and bottom edge 50 pass the 64 x 48 back buffer. The call must fail rather
    // than clip the rectangle.
    RECT outside{60, 40, 70, 50};
    EXPECT_EQ(device->StretchRect(back, &outside, surface, nullptr, D3DTEXF_POINT), D3DERR_INVALIDCALL);
    back->Release();
    surface->Release();
    target->Release();
}

}  // namespace d3d9test
