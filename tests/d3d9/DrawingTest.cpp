// Drawing with transforms, primitive types, culling, texture stage operations,
// alpha test and dynamic textures, checked against a reference rasteriser or
// values worked out by hand from Direct3D 9's rules.
#include <gtest/gtest.h>

#include <cstdio>

#include "DeviceFixture.h"
#include "ReferenceRasteriser.h"
#include "d3dx9.h"

namespace d3d9test {

namespace {

// Returns a plain bool so that callers can add position or state to the failure message. A
// difference equal to the tolerance still passes.
bool channelsNear(uint32_t a, uint32_t b, int tolerance) {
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

}  // namespace

using D3d9Drawing = DeviceTest;

// A perspective triangle lands where Direct3D 9 puts it, with its colours
// interpolated perspective-correctly: compared pixel by pixel with the
// reference, ties on edges excepted.
TEST_F(D3d9Drawing, TransformedTriangleMatchesTheReference) {
    D3DXMATRIX world, view, projection, rotation, translation;
    D3DXMatrixRotationY(&rotation, 0.6f);
    D3DXMatrixTranslation(&translation, 0.3f, -0.2f, 0.5f);
    // Direct3D multiplies row vectors from the left, so the leftmost matrix applies first: the
    // triangle is rotated about its own origin and then moved.
    world = rotation * translation;
    D3DXVECTOR3 eye(0.0f, 0.5f, -4.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    // The aspect ratio is that of the 64 x 48 back buffer, while the viewport set below is 56 x
    // 44. The slight stretch does no harm, because the reference is given the same matrix and
    // viewport.
    D3DXMatrixPerspectiveFovLH(&projection, D3DXToRadian(50.0f), float(kWidth) / kHeight, 0.5f, 20.0f);
    device->SetTransform(D3DTS_WORLD, &world);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    // Cleared before the viewport is narrowed, so the border outside it is zero as well. The loop
    // below covers the whole back buffer and thus also catches drawing outside the viewport.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    D3DVIEWPORT9 viewport{4, 2, 56, 44, 0.0f, 1.0f};
    device->SetViewport(&viewport);

    ModelVertex triangle[3] = {{-1.3f, -1.0f, 0.0f, 0xffff0000}, {0.1f, 1.4f, 0.7f, 0xff00ff00},
                               {1.5f, -0.8f, -0.4f, 0xff0000ff}};
    device->SetFVF(kModelFvf);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(ModelVertex)), D3D_OK);
    Image image = backBuffer();

    // The same order as the device applies its three transforms, folded into one matrix for the
    // reference.
    D3DXMATRIX all = world * view * projection;
    ReferenceVertex reference[3];
    for (int i = 0; i < 3; ++i) {
        reference[i] = project(all, viewport, triangle[i].x, triangle[i].y, triangle[i].z, triangle[i].color);
    }
    int covered = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            ReferencePixel expected = shade(reference, x, y);
            uint32_t actual = image.at(x, y);
            // On an edge, tiny rounding differences decide whether a pixel is covered, so neither
            // result would be wrong. Such pixels are left out of the comparison and of the count.
            if (expected.nearEdge) {
                continue;
            }
            covered += expected.covered;
            if (expected.covered) {
                ASSERT_TRUE(channelsNear(actual, expected.color, 3))
                    << x << "," << y << ": " << hex(actual) << " against " << hex(expected.color);
            } else {
                // The vertices have full alpha, so a pixel the triangle touched cannot be 0; an
                // exact comparison is enough here.
                ASSERT_EQ(actual, 0u) << x << "," << y;
            }
        }
    }
    EXPECT_GT(covered, 200);  // the triangle is on screen, not a sliver
}

// The front face is clockwise on screen; culling removes the other side.
TEST_F(D3d9Drawing, CullModesRemoveTheRightWinding) {
    // With y pointing down, going from (2, 2) right to (12, 2) and then to (2, 12) is clockwise.
    // Swapping the last two vertices gives the same triangle with the opposite winding.
    ScreenVertex clockwise[3] = {{2, 2, 0.5f, 1, 0xffffffff, 0, 0},
                                 {12, 2, 0.5f, 1, 0xffffffff, 0, 0},
                                 {2, 12, 0.5f, 1, 0xffffffff, 0, 0}};
    ScreenVertex counter[3] = {clockwise[0], clockwise[2], clockwise[1]};
    // The cull mode names the winding that is removed: D3DCULL_CCW drops counter-clockwise
    // triangles and keeps the clockwise one.
    struct Case {
        DWORD cull;
        bool clockwiseDrawn, counterDrawn;
    } cases[] = {{D3DCULL_CCW, true, false}, {D3DCULL_CW, false, true}, {D3DCULL_NONE, true, true}};
    device->SetFVF(kScreenFvf);
    for (const Case& c : cases) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device->SetRenderState(D3DRS_CULLMODE, c.cull);
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, clockwise, sizeof(ScreenVertex));
        // Shifted 20 pixels to the right so that both windings show in one image: pixel (4, 4)
        // belongs to the first triangle and (24, 4) to the second.
        ScreenVertex moved[3];
        for (int i = 0; i < 3; ++i) {
            moved[i] = counter[i];
            moved[i].x += 20;
        }
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, moved, sizeof(ScreenVertex));
        Image image = backBuffer();
        EXPECT_EQ(image.at(4, 4) != 0, c.clockwiseDrawn) << "cull " << c.cull;
        EXPECT_EQ(image.at(24, 4) != 0, c.counterDrawn) << "cull " << c.cull;
    }
}

// Strips, fans, lists and indexed draws of the same square give the same pixels.
TEST_F(D3d9Drawing, PrimitiveTypesDrawTheSameSquare) {
    const D3DCOLOR c = 0xff8040c0;
    // The corners already include the half-pixel offset, so 3.5 to 11.5 covers pixels 4 to 11 in
    // both directions. They run clockwise, the order a fan needs.
    ScreenVertex corner[4] = {{3.5f, 3.5f, 0.5f, 1, c, 0, 0},
                              {11.5f, 3.5f, 0.5f, 1, c, 0, 0},
                              {11.5f, 11.5f, 0.5f, 1, c, 0, 0},
                              {3.5f, 11.5f, 0.5f, 1, c, 0, 0}};
    // A strip zigzags, so the last two corners change places: its triangles are 0, 1, 3 and 1, 3,
    // 2. In fan order the second triangle would not complete the square.
    ScreenVertex strip[4] = {corner[0], corner[1], corner[3], corner[2]};
    ScreenVertex list[6] = {corner[0], corner[1], corner[2], corner[0], corner[2], corner[3]};
    uint16_t indices16[6] = {0, 1, 2, 0, 2, 3};
    uint32_t indices32[6] = {5, 6, 7, 5, 7, 8};  // the same corners behind five unused vertices
    ScreenVertex offset[9] = {{}, {}, {}, {}, {}, corner[0], corner[1], corner[2], corner[3]};
    device->SetFVF(kScreenFvf);
    // Clears, runs one draw and checks the whole image, so no draw can pass on pixels left by the
    // one before.
    auto square = [&](auto draw) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        EXPECT_EQ(draw(), D3D_OK);
        Image image = backBuffer();
        int inside = 0, outside = 0;
        // Despite their names, the counters sort pixels by result: inside counts those with the
        // expected value, wherever they lie, and outside counts the mismatches. One wrong pixel,
        // in the square or around it, makes outside nonzero.
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                bool in = x >= 4 && x < 12 && y >= 4 && y < 12;
                (image.at(x, y) == (in ? c : 0u) ? inside : outside)++;
            }
        }
        EXPECT_EQ(outside, 0);
    };
    square([&] { return device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(ScreenVertex)); });
    square([&] { return device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, corner, sizeof(ScreenVertex)); });
    square([&] { return device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, list, sizeof(ScreenVertex)); });
    square([&] {
        return device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices16, D3DFMT_INDEX16, corner,
                                              sizeof(ScreenVertex));
    });
    square([&] {
        // Minimum index 5 and four vertices allow the indices 5 to 8. Indices count from the start
        // of the array passed in, not from the minimum, so 5 reaches corner[0].
        return device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 5, 4, 2, indices32, D3DFMT_INDEX32, offset,
                                              sizeof(ScreenVertex));
    });
}

TEST_F(D3d9Drawing, PointsAndLinesLightTheirPixels) {
    ScreenVertex points[2] = {{5, 6, 0.5f, 1, 0xffff0000, 0, 0}, {20, 30, 0.5f, 1, 0xff00ff00, 0, 0}};
    // Three points make two segments: along row 40 from x = 2 to 30, then down column 30 from y =
    // 40 to 44.
    ScreenVertex line[3] = {{2, 40, 0.5f, 1, 0xff0000ff, 0, 0},
                            {30, 40, 0.5f, 1, 0xff0000ff, 0, 0},
                            {30, 44, 0.5f, 1, 0xff0000ff, 0, 0}};
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->SetFVF(kScreenFvf);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_POINTLIST, 2, points, sizeof(ScreenVertex)), D3D_OK);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_LINESTRIP, 2, line, sizeof(ScreenVertex)), D3D_OK);
    Image image = backBuffer();
    EXPECT_EQ(image.at(5, 6), 0xffff0000u);
    EXPECT_EQ(image.at(20, 30), 0xff00ff00u);
    // The neighbours of a point and of a line must stay empty, which holds both to a width of one
    // pixel. The line probes sit in the middle of their segments, away from the end points, where
    // rasterisation rules decide about the last pixel.
    EXPECT_EQ(image.at(4, 6), 0u);
    EXPECT_EQ(image.at(15, 40), 0xff0000ffu);
    EXPECT_EQ(image.at(30, 42), 0xff0000ffu);
    EXPECT_EQ(image.at(15, 41), 0u);
}

TEST_F(D3d9Drawing, RejectsDrawsThatWouldReadOutsideTheirData) {
    ScreenVertex vertices[4] = {};
    // Minimum 0 with four vertices allows the indices 0 to 3, so 4 is one past the end.
    uint16_t outOfRange[3] = {0, 1, 4};  // only four vertices passed
    // Drawn with minimum 1 and three vertices, which allows 1 to 3. Index 0 lies inside the array
    // but below the declared range, and must be refused all the same.
    uint16_t belowMinimum[3] = {0, 1, 2};
    device->SetFVF(kScreenFvf);
    EXPECT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 1, outOfRange, D3DFMT_INDEX16, vertices,
                                             sizeof(ScreenVertex)),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 1, 3, 1, belowMinimum, D3DFMT_INDEX16, vertices,
                                             sizeof(ScreenVertex)),
              D3DERR_INVALIDCALL);
    // A ScreenVertex takes 28 bytes: four floats, a colour and two floats. A stride of 8 cannot
    // hold what kScreenFvf describes.
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, 8), D3DERR_INVALIDCALL);  // stride too small
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, nullptr, sizeof(ScreenVertex)), D3DERR_INVALIDCALL);
    // The primitive types run from 1 to 6, so 9 names none of them.
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPRIMITIVETYPE(9), 1, vertices, sizeof(ScreenVertex)), D3DERR_INVALIDCALL);
    // Comes last because the format stays set; the earlier calls need a valid one so that each
    // fails for its own reason.
    device->SetFVF(D3DFVF_DIFFUSE);  // no position
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, sizeof(ScreenVertex)), D3DERR_INVALIDCALL);
}

// Stage 0's colour and alpha operations on a texture colour and a vertex colour.
TEST_F(D3d9Drawing, TextureStageOperationsCombineTextureAndDiffuse) {
    const uint32_t texel = 0x80604020;
    const D3DCOLOR diffuse = 0xc0204080;
    IDirect3DTexture9* texture = makeTexture(1, 1, {texel});
    ASSERT_NE(texture, nullptr);
    device->SetTexture(0, texture);
    // Read only by the case whose arguments are D3DTA_TFACTOR, which must return it unchanged.
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x40102030);
    // Expected values follow from the texel and diffuse above. Modulate gives red 0x60 * 0x20 /
    // 255 = 0x0c; add gives alpha 0x80 + 0xc0, which saturates to 0xff; the complement of red 0x60
    // is 0x9f. In stage 0, D3DTA_CURRENT is the diffuse colour.
    struct Case {
        DWORD colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
        uint32_t expected;
    } cases[] = {
        // The defaults: colour = texture * diffuse, alpha = texture.
        {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, 0x800c1010},
        {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xc0604020},
        {D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0x60204080},
        {D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xff8080a0},
        {D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_DIFFUSE, 0x40102030},
        {D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
         D3DTA_DIFFUSE, 0x809fbfdf},
        {D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_DIFFUSE, diffuse},
    };
    // Sets all six states every time, so no case depends on what the previous one left behind.
    for (const Case& c : cases) {
        device->SetTextureStageState(0, D3DTSS_COLOROP, c.colorOp);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, c.colorArg1);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, c.colorArg2);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, c.alphaOp);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, c.alphaArg1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, c.alphaArg2);
        // Only colour is cleared between cases. The quads share depth 0.5, and the default
        // less-or-equal comparison lets each new one replace the last.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        drawQuad(0, 0, 4, 4, diffuse);
        uint32_t actual = backBuffer().at(1, 1);
        EXPECT_TRUE(channelsNear(actual, c.expected, 1))
            << "op " << c.colorOp << "/" << c.alphaOp << ": " << hex(actual) << " against " << hex(c.expected);
    }
    // Without a texture the defaults show the vertex colour and alpha.
    device->SetTexture(0, nullptr);
    // The last case disabled the stage, so the operations are switched on again. The alpha
    // operation selects the texture, yet with none bound the expected alpha is the vertex's 0xc0,
    // not 0xff.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    drawQuad(0, 0, 4, 4, diffuse);
    EXPECT_EQ(backBuffer().at(1, 1), diffuse);
    texture->Release();
}

TEST_F(D3d9Drawing, AlphaTestComparesWithTheReference) {
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    // The quads below have alpha 0x7f, 0x80 and 0x81, one step under the reference, equal to it
    // and one step over, so an off-by-one in the comparison shows.
    device->SetRenderState(D3DRS_ALPHAREF, 0x80);
    struct Case {
        DWORD func;
        bool below, equal, above;
    } cases[] = {{D3DCMP_GREATER, false, false, true},      {D3DCMP_GREATEREQUAL, false, true, true},
                 {D3DCMP_LESS, true, false, false},         {D3DCMP_EQUAL, false, true, false},
                 {D3DCMP_NOTEQUAL, true, false, true},      {D3DCMP_NEVER, false, false, false},
                 {D3DCMP_ALWAYS, true, true, true}};
    for (const Case& c : cases) {
        device->SetRenderState(D3DRS_ALPHAFUNC, c.func);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        drawQuad(0, 0, 2, 2, 0x7fffffff);
        drawQuad(2, 0, 4, 2, 0x80ffffff);
        drawQuad(4, 0, 6, 2, 0x81ffffff);
        Image image = backBuffer();
        // The target is cleared to 0 and the quads are white, so a nonzero pixel means that its
        // quad passed the test.
        EXPECT_EQ(image.at(0, 0) != 0, c.below) << "func " << c.func;
        EXPECT_EQ(image.at(2, 0) != 0, c.equal) << "func " << c.func;
        EXPECT_EQ(image.at(4, 0) != 0, c.above) << "func " << c.func;
    }
}

// A dynamic texture with a full chain: LockRect fills level 0 and the
// smaller levels follow on UnlockRect; a rectangle lock changes only its part.
TEST_F(D3d9Drawing, DynamicTextureFillsThroughLockRectAndRegeneratesMipLevels) {
    IDirect3DTexture9* texture = nullptr;
    // Zero levels asks for the full chain, halving down to one texel: 8 x 4, 4 x 2, 2 x 1 and 1 x
    // 1. That makes four levels, numbered 0 to 3, so level 4 is refused below.
    ASSERT_EQ(device->CreateTexture(8, 4, 0, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr),
              D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), 4u);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(2, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 2u);
    EXPECT_EQ(desc.Height, 1u);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(texture->GetLevelDesc(4, &desc), D3DERR_INVALIDCALL);

    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD), D3D_OK);
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);  // already locked
    // The refused second lock was given the same record, and this loop writes through it, so a
    // failed LockRect has to leave pBits and Pitch as the first lock set them.
    for (int y = 0; y < 4; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
        for (int x = 0; x < 8; ++x) {
            row[x] = (x + y) % 2 ? 0xffffffff : 0xff000000;  // checkerboard: every mip is grey
        }
    }
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    // Each unlock needs a lock of its own; a second one in a row is an error.
    EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);

    IDirect3DSurface9* level1 = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(1, &level1), D3D_OK);
    Image small = readSurface(level1);
    ASSERT_EQ(small.width, 4u);
    ASSERT_EQ(small.height, 2u);
    // Every 2 x 2 block of the checkerboard holds two white and two black texels, so the average
    // is 127.5. The tolerance accepts either rounding.
    for (uint32_t pixel : small.pixels) {
        EXPECT_TRUE(channelsNear(pixel, 0xff7f7f7f, 2)) << hex(pixel);
    }
    level1->Release();

    // Covers columns 2 and 3 of rows 1 and 2. pBits then points at texel (2, 1), so row[0] is
    // column 2, while Pitch is still the distance between rows.
    RECT part{2, 1, 4, 3};
    // Locked without D3DLOCK_DISCARD, because the texels outside the rectangle must keep their
    // values.
    ASSERT_EQ(texture->LockRect(0, &locked, &part, 0), D3D_OK);
    for (int y = 0; y < 2; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
        row[0] = row[1] = 0xff0000ff;
    }
    texture->UnlockRect(0);
    IDirect3DSurface9* level0 = nullptr;
    texture->GetSurfaceLevel(0, &level0);
    Image full = readSurface(level0);
    EXPECT_EQ(full.at(2, 1), 0xff0000ffu);
    EXPECT_EQ(full.at(3, 2), 0xff0000ffu);
    // Texels just left and right of the rectangle still follow the checkerboard: 1 + 2 is odd, so
    // white, and 4 + 2 is even, so black.
    EXPECT_EQ(full.at(1, 2), 0xffffffffu);
    EXPECT_EQ(full.at(4, 2), 0xff000000u);
    level0->Release();

    // The right edge, 9, passes the level's width of 8.
    RECT outside{6, 0, 9, 2};
    EXPECT_EQ(texture->LockRect(0, &locked, &outside, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture->Release(), 0u);
}

// Draws that share state reach GL together; state changes between them must
// still apply in order, including a texture filled between two draws.
TEST_F(D3d9Drawing, StateChangesBetweenBatchedDrawsApplyInOrder) {
    IDirect3DTexture9* texture = makeTexture(1, 1, {0xffff0000});
    ASSERT_NE(texture, nullptr);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->SetTexture(0, texture);
    drawQuad(0, 0, 4, 4, 0xffffffff);
    D3DLOCKED_RECT locked{};
    // The first quad may still be waiting in a batch. It must come out red although the texture
    // turns green before anything is read back, so the fill may not overtake the draw.
    texture->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD);
    *static_cast<uint32_t*>(locked.pBits) = 0xff00ff00;
    texture->UnlockRect(0);
    drawQuad(4, 0, 8, 4, 0xffffffff);
    device->SetTexture(0, nullptr);
    drawQuad(8, 0, 12, 4, 0xff0000ff);
    // Green and blue are masked off, so the white quad leaves 0 in them and writes red and alpha:
    // 0xffff0000.
    device->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_ALPHA);
    drawQuad(12, 0, 16, 4, 0xffffffff);
    // Restores all four channels straight after the draw; the masked quad must keep the mask that
    // was set when it was issued.
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xf);
    Image image = backBuffer();
    EXPECT_EQ(image.at(1, 1), 0xffff0000u);
    EXPECT_EQ(image.at(5, 1), 0xff00ff00u);
    EXPECT_EQ(image.at(9, 1), 0xff0000ffu);
    EXPECT_EQ(image.at(13, 1), 0xffff0000u);
    texture->Release();
}

TEST_F(D3d9Drawing, SamplerStatesFilterAndAddress) {
    // 2 x 1: black, white. Drawn over 8 pixels with u from -0.5 to 1.5.
    IDirect3DTexture9* texture = makeTexture(2, 1, {0xff000000, 0xffffffff});
    ASSERT_NE(texture, nullptr);
    device->SetTexture(0, texture);
    auto row = [&] {
        // One pixel high and eight wide. The width of 8 pixels spans 2 units of u, and v stays at
        // 0.5, the middle of the single texel row. Each call covers the same eight pixels, so no
        // clear is needed in between.
        ScreenVertex quad[4] = {{-0.5f, -0.5f, 0.5f, 1, 0xffffffff, -0.5f, 0.5f},
                                {7.5f, -0.5f, 0.5f, 1, 0xffffffff, 1.5f, 0.5f},
                                {-0.5f, 0.5f, 0.5f, 1, 0xffffffff, -0.5f, 0.5f},
                                {7.5f, 0.5f, 0.5f, 1, 0xffffffff, 1.5f, 0.5f}};
        device->SetFVF(kScreenFvf);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
        Image image = backBuffer();
        std::vector<int> grey;
        for (int x = 0; x < 8; ++x) {
            grey.push_back(int(image.at(x, 0) & 0xff));
        }
        return grey;
    };
    // Point sampling, wrapping: u = -0.375 .. 1.375 in steps of 0.25.
    EXPECT_EQ(row(), (std::vector<int>{255, 255, 0, 0, 255, 255, 0, 0}));
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    // Clamping holds u below 0 at the black texel and u above 1 at the white one, leaving a single
    // step in the middle.
    EXPECT_EQ(row(), (std::vector<int>{0, 0, 0, 0, 255, 255, 255, 255}));
    // Two texels spread over four pixels is magnification, so the magnification filter is the one
    // that applies.
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    std::vector<int> linear = row();
    EXPECT_EQ(linear[0], 0);
    // The texel centres are at 0.25 and 0.75, so the weight of white is (0.375 - 0.25) / 0.5 =
    // 0.25, and 255 * 0.25 is about 64.
    EXPECT_NEAR(linear[3], 64, 2);  // u = 0.375: a quarter of the way between the texel centres
    EXPECT_EQ(linear[7], 255);
    // The texture is still bound, so this gives up the test's reference only and the count is not
    // checked.
    texture->Release();
}

}  // namespace d3d9test
