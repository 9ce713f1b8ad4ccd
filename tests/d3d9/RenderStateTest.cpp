// Render states read back as pixels: stencil operations (one- and two-sided),
// scissor, colour write masks, every blend factor and operation, separate
// alpha blending, depth bias, user clip planes, fill modes, flat shading,
// depth clamping of pretransformed vertices, point size, sprites and scaling.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "DeviceFixture.h"

namespace d3d9test {

namespace {

// SetRenderState takes only DWORDs, so float states such as depth bias and point size are passed
// as their bit pattern, not as a converted number: bits(1.0f) gives 0x3f800000, while a plain cast
// would give 1. Copying the bytes avoids reading a float through a pointer of another type.
DWORD bits(float value) {
    DWORD out;
    std::memcpy(&out, &value, sizeof out);
    return out;
}

// Pads to eight digits, so each channel stays in its own pair in failure messages: 0x80 prints as
// 00000080. Eight digits and the terminator fit the buffer.
std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

// Compares two packed colours channel by channel, so a difference cannot carry from one channel
// into the next: 0x00ff and 0x0100 are one apart as integers, but 255 apart in the lowest channel
// and therefore not near. The tolerance is inclusive and applies to alpha too.
bool near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > tolerance) {
            return false;
        }
    }
    return true;
}

// Counts the pixels with some red, green or blue. Alpha is masked out, so opaque black counts as
// empty; callers clear the target to 0 and draw in a visible colour.
int coverage(const Image& image) {
    int count = 0;
    for (uint32_t pixel : image.pixels) {
        count += (pixel & 0xffffff) != 0;
    }
    return count;
}

// Learns the stencil value by drawing against it and looking at a pixel, instead of reading the
// depth-stencil surface. The tests share the device's render states with this probe, so what it
// sets stays set when it returns.
class D3d9RenderStates : public DeviceTest {
protected:
    // Whether the stencil value under the pixels [0, 4) x [0, 4) is `value`:
    // a quad drawn only where it is equal says so.
    bool stencilIs(DWORD value) {
        // The caller must have stencil testing enabled already. The probe leaves EQUAL, its own
        // reference and KEEP operations behind, which is why the tests set their function,
        // reference and operations again before each draw that follows a probe.
        device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
        device->SetRenderState(D3DRS_STENCILREF, value);
        device->SetRenderState(D3DRS_STENCILMASK, 0xff);
        // KEEP on all three outcomes stops the probe from changing the value it is measuring.
        device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
        device->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
        device->SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
        // With two-sided mode off, the probe quad obeys the states set above whatever its winding.
        // ALWAYS for depth leaves the stencil test to decide whether the quad appears.
        device->SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, FALSE);
        device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
        // Clears only the colour: clearing the stencil here would destroy the value under test.
        // After this a nonzero pixel can only come from the quad.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        drawQuad(0, 0, 4, 4, 0xffffffff);
        return backBuffer().at(1, 1) != 0;
    }
};

// Each round clears the stencil to a known value, draws once with the operation under test and
// probes the result. REPLACE writes the reference, 7. The SAT operations stop at 0 and 255 where
// the plain ones wrap, so 255 stays 255 under INCRSAT but becomes 0 under INCR. INVERT flips all
// eight bits: 5 becomes 250.
TEST_F(D3d9RenderStates, StencilOperationsWriteTheirValues) {
    struct Case {
        DWORD clear, op, expected;
    } cases[] = {
        {5, D3DSTENCILOP_KEEP, 5},      {5, D3DSTENCILOP_ZERO, 0},       {5, D3DSTENCILOP_REPLACE, 7},
        {5, D3DSTENCILOP_INCRSAT, 6},   {255, D3DSTENCILOP_INCRSAT, 255}, {0, D3DSTENCILOP_DECRSAT, 0},
        {5, D3DSTENCILOP_DECRSAT, 4},   {5, D3DSTENCILOP_INVERT, 250},   {255, D3DSTENCILOP_INCR, 0},
        {0, D3DSTENCILOP_DECR, 255},    {5, D3DSTENCILOP_INCR, 6},       {5, D3DSTENCILOP_DECR, 4},
    };
    device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    for (const Case& c : cases) {
        device->Clear(0, nullptr, D3DCLEAR_STENCIL | D3DCLEAR_ZBUFFER, 0, 1.0f, c.clear);
        device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
        device->SetRenderState(D3DRS_STENCILREF, 7);
        device->SetRenderState(D3DRS_STENCILPASS, c.op);
        drawQuad(0, 0, 4, 4, 0xffffffff);
        EXPECT_TRUE(stencilIs(c.expected)) << "op " << c.op << " on " << c.clear;
    }
    // The fail operation runs when the stencil test fails, the z-fail one when depth does.
    device->Clear(0, nullptr, D3DCLEAR_STENCIL | D3DCLEAR_ZBUFFER, 0, 1.0f, 5);
    // The preceding probe left the pass operation at KEEP, so a change from 5 to 0 can only come
    // from the fail operation.
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_NEVER);
    device->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_ZERO);
    drawQuad(0, 0, 4, 4, 0xffffffff);
    EXPECT_TRUE(stencilIs(0));
    // The depth is cleared to 0.2 and the quad lies at 0.5, so LESS rejects it after the stencil
    // test has passed, and INCRSAT takes 5 to 6. ZFUNC has to be set again because the probe
    // leaves it at ALWAYS.
    device->Clear(0, nullptr, D3DCLEAR_STENCIL | D3DCLEAR_ZBUFFER, 0, 0.2f, 5);
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    device->SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_INCRSAT);
    drawQuad(0, 0, 4, 4, 0xffffffff, 0.5f);
    EXPECT_TRUE(stencilIs(6));
    // The write mask keeps the other bits.
    device->Clear(0, nullptr, D3DCLEAR_STENCIL | D3DCLEAR_ZBUFFER, 0, 1.0f, 0xf0);
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    device->SetRenderState(D3DRS_STENCILREF, 0xff);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    device->SetRenderState(D3DRS_STENCILWRITEMASK, 0x0f);
    drawQuad(0, 0, 4, 4, 0xffffffff);
    device->SetRenderState(D3DRS_STENCILWRITEMASK, 0xff);
    EXPECT_TRUE(stencilIs(0xff));
}

// Two-sided: clockwise triangles take the normal operations, counter-clockwise
// ones the CCW_ operations; one-sided, both take the normal ones.
TEST_F(D3d9RenderStates, TwoSidedStencilTreatsEachWindingapart) {
    // With y pointing downwards, top left, top right, bottom left runs clockwise; swapping the
    // last two vertices reverses it. Pixel (1, 1), which the probe reads, is well inside the long
    // edge x + y = 8. Both windings must survive culling, since a culled triangle would leave the
    // stencil at 0.
    ScreenVertex clockwise[3] = {{-0.5f, -0.5f, 0.5f, 1, 0xffffffff, 0, 0},
                                 {8.5f, -0.5f, 0.5f, 1, 0xffffffff, 0, 0},
                                 {-0.5f, 8.5f, 0.5f, 1, 0xffffffff, 0, 0}};
    ScreenVertex counter[3] = {clockwise[0], clockwise[2], clockwise[1]};
    device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    for (BOOL twoSided : {TRUE, FALSE}) {
        for (ScreenVertex* triangle : {clockwise, counter}) {
            device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0);
            // Set in every round because the probe switches two-sided mode off.
            device->SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, twoSided);
            device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
            device->SetRenderState(D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS);
            // The two operations give different results from a cleared stencil: INCRSAT makes 1
            // and REPLACE makes 3, so the value tells which set of states the triangle used. Only
            // the counter-clockwise triangle in two-sided mode should give 3.
            device->SetRenderState(D3DRS_STENCILREF, 3);
            device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCRSAT);
            device->SetRenderState(D3DRS_CCW_STENCILPASS, D3DSTENCILOP_REPLACE);
            device->SetFVF(kScreenFvf);
            device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(ScreenVertex));
            bool ccw = triangle == counter;
            EXPECT_TRUE(stencilIs(twoSided && ccw ? 3 : 1)) << "two-sided " << twoSided << ", ccw " << ccw;
        }
    }
}

TEST_F(D3d9RenderStates, ScissorAndColourWriteMasks) {
    // The right and bottom edges are exclusive: columns 8 to 15 and rows 4 to 11 are drawn, 64
    // pixels in all. The checks take the first and last pixel inside and the one just past the
    // right edge.
    RECT scissor{8, 4, 16, 12};
    device->SetScissorRect(&scissor);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    drawQuad(0, 0, kWidth, kHeight, 0xffffffff);
    Image image = backBuffer();
    EXPECT_EQ(coverage(image), 8 * 8);
    EXPECT_NE(image.at(8, 4), 0u);
    EXPECT_NE(image.at(15, 11), 0u);
    EXPECT_EQ(image.at(16, 11), 0u);
    RECT scissorOut{};
    device->GetScissorRect(&scissorOut);
    EXPECT_EQ(scissorOut.right, 16);
    // The next quads are read at (1, 1), which lies outside the rectangle and would never be drawn
    // with the scissor still on.
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);

    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x40404040, 1.0f, 0);
    // White over 0x40404040 reaches only alpha and red, giving 0xffff4040. The second quad is
    // black, so any colour channel it wrote with an empty mask would show.
    device->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_ALPHA);
    drawQuad(0, 0, 4, 4, 0xffffffff);
    EXPECT_EQ(backBuffer().at(1, 1), 0xffff4040u);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    drawQuad(0, 0, 4, 4, 0xff000000);
    EXPECT_EQ(backBuffer().at(1, 1), 0xffff4040u);
}

// Source 0xc0ff4000 over a cleared 0x40204080, with each pair of factors and
// each operation; expected values worked out by hand.
TEST_F(D3d9RenderStates, BlendFactorsAndOperations) {
    // Channels are a, r, g, b. For srcalpha/invsrcalpha the source alpha is 192/255 = 0.753, so
    // red is 255 * 0.753 + 32 * 0.247 = 200 = 0xc8. Sums and differences clamp to 0..255: one/one
    // alpha is 192 + 64, held at 0xff, and subtract leaves blue at 0. SRCALPHASAT scales colour by
    // min(0.753, 1 - 0.251) = 0.749 but alpha by 1, so red is 191 + 32 = 0xdf.
    const D3DCOLOR source = 0xc0ff4000, destination = 0x40204080;
    struct Case {
        const char* name;
        DWORD src, dst, op;
        uint32_t expected;
    } cases[] = {
        {"srcalpha/invsrcalpha", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD, 0xa0c84020},
        // Both factors come from the source setting, whatever DESTBLEND says.
        {"bothsrcalpha", D3DBLEND_BOTHSRCALPHA, D3DBLEND_ONE, D3DBLENDOP_ADD, 0xa0c84020},
        {"bothinvsrcalpha", D3DBLEND_BOTHINVSRCALPHA, D3DBLEND_ONE, D3DBLENDOP_ADD, 0x60574060},
        {"one/one", D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_ADD, 0xffff8080},
        {"subtract", D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_SUBTRACT, 0x80df0000},
        {"revsubtract", D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT, 0x00000080},
        {"min", D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_MIN, 0x40204000},
        {"max", D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_MAX, 0xc0ff4080},
        {"destcolor/zero", D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0x30201000},
        {"destalpha/invdestalpha", D3DBLEND_DESTALPHA, D3DBLEND_INVDESTALPHA, D3DBLENDOP_ADD, 0x60584060},
        {"srccolor/invsrccolor", D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR, D3DBLENDOP_ADD, 0xa0ff4080},
        {"srcalphasat/one", D3DBLEND_SRCALPHASAT, D3DBLEND_ONE, D3DBLENDOP_ADD, 0xffdf7080},
        {"blendfactor/invblendfactor", D3DBLEND_BLENDFACTOR, D3DBLEND_INVBLENDFACTOR, D3DBLENDOP_ADD, 0x80584078},
    };
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // Read only by the blendfactor case, with a separate factor for each channel: red uses 0x40,
    // or 0.251, giving 255 * 0.251 + 32 * 0.749 = 88 = 0x58.
    device->SetRenderState(D3DRS_BLENDFACTOR, 0x80402010);
    for (const Case& c : cases) {
        device->SetRenderState(D3DRS_SRCBLEND, c.src);
        device->SetRenderState(D3DRS_DESTBLEND, c.dst);
        device->SetRenderState(D3DRS_BLENDOP, c.op);
        // The target is cleared again for each case because blending reads what is already there;
        // otherwise one result would feed the next.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, destination, 1.0f, 0);
        drawQuad(0, 0, 4, 4, source);
        uint32_t actual = backBuffer().at(1, 1);
        // Two steps of slack per channel leave room for rounding in the blender.
        EXPECT_TRUE(near(actual, c.expected, 2)) << c.name << ": " << hex(actual) << " against " << hex(c.expected);
    }
    // Alpha blended with factors and an operation of its own.
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    // Colour keeps ONE/ZERO while alpha takes ZERO/ONE. If the alpha factors were ignored, the
    // result would carry the source's 0xc0 instead of the target's 0x40.
    device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLENDALPHA, D3DBLEND_ZERO);
    device->SetRenderState(D3DRS_DESTBLENDALPHA, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, destination, 1.0f, 0);
    drawQuad(0, 0, 4, 4, source);
    EXPECT_EQ(backBuffer().at(1, 1), 0x40ff4000u);  // colour of the source, alpha of the target
}

// Coplanar surfaces: the bias (constant or by slope) brings the second one forward.
TEST_F(D3d9RenderStates, DepthBiasAndSlopeScaledBias) {
    // Draws a red quad without bias, then the same quad in green with the given bias, and tells
    // whether green won. Under LESS equal depths fail, so green shows only if the bias brings it
    // nearer, which takes a negative value.
    auto secondWins = [&](float bias, float slope) {
        device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
        // Cleared first because the previous call leaves its bias set, and the red quad must be
        // drawn without one. Zero needs no bits() as 0.0f is all zero bits.
        device->SetRenderState(D3DRS_DEPTHBIAS, 0);
        device->SetRenderState(D3DRS_SLOPESCALEDEPTHBIAS, 0);
        // No stencil flag here, so the same lambda also works with the D16 surface below, which
        // has no stencil.
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        // A quad whose depth runs from 0.2 to 0.8 across it.
        ScreenVertex quad[4] = {{-0.5f, -0.5f, 0.2f, 1, 0xffff0000, 0, 0}, {15.5f, -0.5f, 0.8f, 1, 0xffff0000, 0, 0},
                                {-0.5f, 7.5f, 0.2f, 1, 0xffff0000, 0, 0}, {15.5f, 7.5f, 0.8f, 1, 0xffff0000, 0, 0}};
        device->SetFVF(kScreenFvf);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
        device->SetRenderState(D3DRS_DEPTHBIAS, bits(bias));
        device->SetRenderState(D3DRS_SLOPESCALEDEPTHBIAS, bits(slope));
        for (auto& v : quad) {
            v.color = 0xff00ff00;
        }
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
        return backBuffer().at(8, 4) == 0xff00ff00u;
    };
    EXPECT_FALSE(secondWins(0.0f, 0.0f));
    EXPECT_TRUE(secondWins(-0.001f, 0.0f));
    EXPECT_FALSE(secondWins(0.001f, 0.0f));
    // Depth rises by 0.6 over 16 pixels, 0.0375 per pixel, so a slope scale of -1 pulls the green
    // quad forward by about that much. On a quad of constant depth the slope term would be zero.
    EXPECT_TRUE(secondWins(0.0f, -1.0f));
    EXPECT_TRUE(secondWins(-1e-6f, 0.0f));  // 17 steps of a 24-bit buffer

    // The bias is in depth units whatever the buffer's precision: in a 16-bit
    // buffer 1e-6 is a fifteenth of a step and moves nothing.
    IDirect3DSurface9* depth16 = nullptr;
    ASSERT_EQ(device->CreateDepthStencilSurface(kWidth, kHeight, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, TRUE, &depth16,
                                                nullptr),
              D3D_OK);
    device->SetDepthStencilSurface(depth16);
    EXPECT_FALSE(secondWins(0.0f, 0.0f));
    // 0.001 is about 65 steps of a 16-bit buffer, so this bias still decides the winner in either
    // direction.
    EXPECT_TRUE(secondWins(-0.001f, 0.0f));
    EXPECT_FALSE(secondWins(0.001f, 0.0f));
    EXPECT_FALSE(secondWins(-1e-6f, 0.0f));
    // Unbound before the Release, so that the device no longer holds the surface when the test
    // gives up its own reference.
    device->SetDepthStencilSurface(nullptr);
    depth16->Release();
}

// A plane in world space (x >= 0) cuts a quad moved by the world matrix.
TEST_F(D3d9RenderStates, UserClipPlanesCutInWorldSpace) {
    D3DMATRIX world{};
    world._11 = world._22 = world._33 = world._44 = 1.0f;
    // Row vectors put the translation in the fourth row. The quad then spans world x from -0.5 to
    // 1.5.
    world._41 = 0.5f;
    device->SetTransform(D3DTS_WORLD, &world);
    const float plane[4] = {1, 0, 0, 0};
    // Setting the plane alone cuts nothing; it takes effect once its bit is set in
    // CLIPPLANEENABLE, which is why the first draw still shows the whole quad.
    device->SetClipPlane(0, plane);
    ModelVertex quad[4] = {{-1, 1, 0.5f, 0xffffffff}, {1, 1, 0.5f, 0xffffffff}, {-1, -1, 0.5f, 0xffffffff},
                           {1, -1, 0.5f, 0xffffffff}};
    auto draw = [&] {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device->SetFVF(kModelFvf);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ModelVertex));
        return backBuffer();
    };
    Image whole = draw();
    EXPECT_NE(whole.at(24, 24), 0u);  // view x = -0.23: inside the moved quad
    EXPECT_EQ(whole.at(4, 24), 0u);   // view x = -0.86: left of it
    device->SetRenderState(D3DRS_CLIPPLANEENABLE, D3DCLIPPLANE0);
    Image cut = draw();
    EXPECT_EQ(cut.at(24, 24), 0u);
    // Pixel 40 is at world x = 0.27 but model x = -0.23. It stays visible only if the plane is
    // tested after the world matrix; a plane applied to model positions would remove it.
    EXPECT_NE(cut.at(40, 24), 0u);
    // With clipping off, nothing is cut.
    device->SetRenderState(D3DRS_CLIPPING, FALSE);
    EXPECT_NE(draw().at(24, 24), 0u);
    device->SetRenderState(D3DRS_CLIPPING, TRUE);
    float back[4] = {};
    device->GetClipPlane(0, back);
    EXPECT_EQ(back[0], 1.0f);
}

// VERTEXBLEND mixes world matrices 0 and 1 by the vertex's weight: world 1
// moves x by 1 (half the target), so a weight of 0.5 moves the square by a
// quarter of the target.
TEST_F(D3d9RenderStates, VertexBlendingMixesWorldMatrices) {
    D3DMATRIX moved{};
    moved._11 = moved._22 = moved._33 = moved._44 = 1.0f;
    moved._41 = 1.0f;
    device->SetTransform(D3DTS_WORLDMATRIX(1), &moved);
    // The layout must follow the FVF used below: position, one blend weight straight after it,
    // then the diffuse colour.
    struct Vertex {
        float x, y, z, weight;
        D3DCOLOR color;
    };
    // Draws the square with one weight on all four vertices and returns the first lit column in
    // the middle row, or -1 if nothing was drawn.
    auto columnDrawn = [&](float weight, DWORD blend) {
        device->SetRenderState(D3DRS_VERTEXBLEND, blend);
        Vertex quad[4] = {{-1.0f, 0.5f, 0.5f, weight, 0xffffffff},
                          {-0.5f, 0.5f, 0.5f, weight, 0xffffffff},
                          {-1.0f, -0.5f, 0.5f, weight, 0xffffffff},
                          {-0.5f, -0.5f, 0.5f, weight, 0xffffffff}};
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device->SetFVF(D3DFVF_XYZB1 | D3DFVF_DIFFUSE);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
        Image image = backBuffer();
        // The square spans 8 pixels; where do they start?
        for (int x = 0; x < kWidth; ++x) {
            if (image.at(x, kHeight / 2) != 0) {
                return x;
            }
        }
        return -1;
    };
    EXPECT_EQ(columnDrawn(0.5f, D3DVBF_DISABLE), 0);
    EXPECT_EQ(columnDrawn(1.0f, D3DVBF_1WEIGHTS), 0);
    // The weight belongs to matrix 0, and matrix 1 gets the rest, 1 - weight. A weight of 1
    // therefore leaves the square at column 0, 0.5 shifts it by 0.5 units or 16 pixels, and 0 by a
    // full unit or 32. With blending disabled the weight has no effect.
    EXPECT_EQ(columnDrawn(0.5f, D3DVBF_1WEIGHTS), 16);
    EXPECT_EQ(columnDrawn(0.0f, D3DVBF_1WEIGHTS), 32);
    // World matrix 1 and the blend mode are device state, so blending is switched off once the
    // last column is measured.
    device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
}

TEST_F(D3d9RenderStates, FillModesFlatShadingAndDepthClamp) {
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    drawQuad(4, 4, 20, 20, 0xffffffff);
    Image wire = backBuffer();
    // This pixel is inside the quad but away from its sides and from both possible diagonals, so
    // it stays empty whichever way the quad is split into triangles.
    EXPECT_EQ(wire.at(12, 8), 0u);
    // The bounds are loose because line rasterisation may vary by some pixels at corners and along
    // the diagonal. A filled quad would light at least 16 * 16 = 256 pixels, well above the upper
    // one.
    EXPECT_GT(coverage(wire), 30);
    EXPECT_LT(coverage(wire), 120);
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);

    // Flat: the whole triangle takes its first vertex's colour.
    device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    ScreenVertex triangle[3] = {{-0.5f, -0.5f, 0.5f, 1, 0xffff0000, 0, 0},
                                {16.5f, -0.5f, 0.5f, 1, 0xff00ff00, 0, 0},
                                {-0.5f, 16.5f, 0.5f, 1, 0xff0000ff, 0, 0}};
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->SetFVF(kScreenFvf);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(ScreenVertex));
    Image flat = backBuffer();
    // One pixel near each corner. Under Gouraud shading the second would be mostly green and the
    // third mostly blue, so red in all three shows that nothing is interpolated.
    EXPECT_EQ(flat.at(1, 1), 0xffff0000u);
    EXPECT_EQ(flat.at(12, 2), 0xffff0000u);
    EXPECT_EQ(flat.at(2, 12), 0xffff0000u);
    device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);

    // Pretransformed depth outside 0..1 still draws with the depth test off.
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    // One value beyond each end of the range, as a device might cut at the near and the far side
    // separately.
    for (float z : {1.5f, -0.5f}) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        drawQuad(0, 0, 4, 4, 0xffffffff, z);
        EXPECT_EQ(backBuffer().at(1, 1), 0xffffffffu) << "z " << z;
    }
}

TEST_F(D3d9RenderStates, PointSizeSpritesAndScaling) {
    ScreenVertex dot{10.0f, 10.0f, 0.5f, 1, 0xffffffff, 0, 0};
    // The caller sets the FVF first, and the stride has to match it, since this serves both the
    // pretransformed and the model vertex.
    auto drawPoint = [&](const void* vertex, UINT stride) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, vertex, stride);
        return backBuffer();
    };
    device->SetFVF(kScreenFvf);
    device->SetRenderState(D3DRS_POINTSIZE, bits(4.0f));
    // The point is a square centred on (10, 10): size 4 spans 8 to 12 and covers the pixel centres
    // 8 to 11 each way, 16 pixels.
    EXPECT_EQ(coverage(drawPoint(&dot, sizeof dot)), 16);
    device->SetRenderState(D3DRS_POINTSIZE_MAX, bits(2.0f));
    EXPECT_EQ(coverage(drawPoint(&dot, sizeof dot)), 4);
    // The upper limit is raised before the lower one goes to 6, so the two never cross. The
    // requested size is still 4, so 36 pixels means the minimum lifted it to 6.
    device->SetRenderState(D3DRS_POINTSIZE_MAX, bits(64.0f));
    device->SetRenderState(D3DRS_POINTSIZE_MIN, bits(6.0f));
    EXPECT_EQ(coverage(drawPoint(&dot, sizeof dot)), 36);
    device->SetRenderState(D3DRS_POINTSIZE_MIN, bits(1.0f));

    // A sprite spans the whole texture, top-left texel at its top-left.
    IDirect3DTexture9* texture = makeTexture(2, 2, {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffffff});
    ASSERT_NE(texture, nullptr);
    device->SetTexture(0, texture);
    device->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_POINTSIZE, bits(8.0f));
    // Size 8 covers pixels 6 to 13, four for each texel. Columns and rows 7 and 12 fall inside
    // different texels, and the four distinct colours would expose a flipped or swapped axis.
    Image sprite = drawPoint(&dot, sizeof dot);
    EXPECT_EQ(sprite.at(7, 7), 0xffff0000u);
    EXPECT_EQ(sprite.at(12, 7), 0xff00ff00u);
    EXPECT_EQ(sprite.at(7, 12), 0xff0000ffu);
    EXPECT_EQ(sprite.at(12, 12), 0xffffffffu);
    device->SetRenderState(D3DRS_POINTSPRITEENABLE, FALSE);
    // Unbound so that the scaled point below is drawn untextured, and before the test releases its
    // own reference.
    device->SetTexture(0, nullptr);
    texture->Release();

    // Scaled: viewport height * size * sqrt(1 / (A + B d + C d^2)), d = 0.5:
    // 48 * 0.125 * 2 = 12 pixels across.
    ModelVertex point{0.0f, 0.0f, 0.5f, 0xffffffff};
    // Point scaling applies to vertices the device transforms itself, not to pretransformed ones,
    // so this part switches to the model format. The size is now a fraction of the viewport height
    // instead of a pixel count.
    device->SetFVF(kModelFvf);
    device->SetRenderState(D3DRS_POINTSIZE, bits(0.125f));
    device->SetRenderState(D3DRS_POINTSCALEENABLE, TRUE);
    device->SetRenderState(D3DRS_POINTSCALE_A, bits(0.0f));
    device->SetRenderState(D3DRS_POINTSCALE_B, bits(0.0f));
    device->SetRenderState(D3DRS_POINTSCALE_C, bits(1.0f));
    // The tolerance allows one pixel either way in the side length: 11 * 11 = 121 and 13 * 13 =
    // 169 pass, while 10 * 10 and 14 * 14 fail.
    EXPECT_NEAR(coverage(drawPoint(&point, sizeof point)), 144, 26);
}

}  // namespace

}  // namespace d3d9test
