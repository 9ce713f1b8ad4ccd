// Viewports as Direct3D 9 takes them: larger than the target or reaching
// past it, drawing clipped to the target; a depth range whose MaxZ is not
// above MinZ never maps depth below MinZ.
#include <gtest/gtest.h>

#include "DeviceFixture.h"

namespace d3d9test {

namespace {

constexpr D3DCOLOR kBlack = 0xff000000;

// A rectangle in clip space (identity transforms), at depth z.
void drawClipRectangle(IDirect3DDevice9* device, float x0, float y0, float x1, float y1, float z, D3DCOLOR color) {
    ModelVertex v[4] = {{x0, y1, z, color}, {x1, y1, z, color}, {x0, y0, z, color}, {x1, y0, z, color}};
    ASSERT_EQ(device->SetFVF(kModelFvf), D3D_OK);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ModelVertex)), D3D_OK);
}

}  // namespace

using D3d9Viewport = DeviceTest;

TEST_F(D3d9Viewport, LargerOrReachingPastTheTargetIsClippedToIt) {
    struct Case {
        D3DVIEWPORT9 viewport;
        UINT insideX, insideY;    // a pixel the whole-viewport rectangle covers
        UINT outsideX, outsideY;  // one it leaves alone
    } cases[] = {
        // Twice the target: the left-top quarter of clip space is the whole target.
        {{0, 0, 2 * kWidth, 2 * kHeight, 0.0f, 1.0f}, kWidth - 1, kHeight - 1, 0, 0},
        // From the middle on, past the right and bottom edges.
        {{kWidth / 2, kHeight / 2, kWidth, kHeight, 0.0f, 1.0f}, kWidth - 1, kHeight - 1, kWidth / 2 - 1, kHeight / 2 - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.viewport.X << "," << c.viewport.Y << " " << c.viewport.Width << "x"
                                        << c.viewport.Height);
        D3DVIEWPORT9 whole{0, 0, kWidth, kHeight, 0.0f, 1.0f};
        ASSERT_EQ(device->SetViewport(&whole), D3D_OK);
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device->SetViewport(&c.viewport), D3D_OK);
        D3DVIEWPORT9 read{};
        ASSERT_EQ(device->GetViewport(&read), D3D_OK);
        EXPECT_EQ(read.Width, c.viewport.Width);
        const bool twice = c.viewport.Width == 2 * kWidth;
        drawClipRectangle(device, -1, twice ? 0.0f : -1.0f, twice ? 0.0f : 1.0f, 1, 0.5f, 0xffff0000);
        // Clear of the viewport: only the part inside the target, no fault.
        D3DRECT corner{LONG(c.viewport.X), LONG(c.viewport.Y), LONG(c.viewport.X + 2), LONG(c.viewport.Y + 2)};
        ASSERT_EQ(device->Clear(1, &corner, D3DCLEAR_TARGET, 0xff0000ff, 1.0f, 0), D3D_OK);
        Image image = backBuffer();
        EXPECT_EQ(image.at(c.insideX, c.insideY), 0xffff0000u);
        EXPECT_EQ(image.at(c.viewport.X + 1, c.viewport.Y + 1), 0xff0000ffu);
        EXPECT_EQ(image.at(c.outsideX, c.outsideY), twice ? 0xff0000ffu : kBlack);
    }
    D3DVIEWPORT9 empty{0, 0, 0, 10, 0.0f, 1.0f};
    EXPECT_EQ(device->SetViewport(&empty), D3DERR_INVALIDCALL);
}

TEST_F(D3d9Viewport, MaxZNotAboveMinZKeepsDepthAtMinZ) {
    ASSERT_EQ(device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS), D3D_OK);
    for (float maxZ : {0.6f, 0.2f}) {
        SCOPED_TRACE(maxZ);
        D3DVIEWPORT9 whole{0, 0, kWidth, kHeight, 0.0f, 1.0f};
        ASSERT_EQ(device->SetViewport(&whole), D3D_OK);
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0), D3D_OK);
        // Whatever z the vertices have, the depth lands at MinZ (0.6) or just above.
        D3DVIEWPORT9 flat{0, 0, kWidth, kHeight, 0.6f, maxZ};
        ASSERT_EQ(device->SetViewport(&flat), D3D_OK);
        drawClipRectangle(device, -1, -1, 1, 1, 1.0f, 0xffff0000);
        ASSERT_EQ(device->SetViewport(&whole), D3D_OK);
        drawClipRectangle(device, -1, -1, 0, 1, 0.59f, 0xff00ff00);  // in front of 0.6: drawn
        drawClipRectangle(device, 0, -1, 1, 1, 0.62f, 0xff0000ff);   // behind it: hidden
        Image image = backBuffer();
        EXPECT_EQ(image.at(kWidth / 4, kHeight / 2), 0xff00ff00u);
        EXPECT_EQ(image.at(3 * kWidth / 4, kHeight / 2), 0xffff0000u);
    }
}

}  // namespace d3d9test
