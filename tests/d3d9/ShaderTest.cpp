// Vertex and pixel shaders from bytecode: every model from 1.1 to 3.0 drawn
// and read back, each stage with the fixed-function pipeline on the other,
// float, integer and boolean constants steering loops and branches, textures
// sampled in both stages, positions landing on the fixed-function path's
// pixels, the compiled-GLSL container, and malformed bytecode refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ShaderFixture.h"
#include "d3d9/shaders/CompiledContainer.h"
#include "d3d9/shaders/TokenStream.h"

namespace d3d9test {

// Every model, vertex and pixel, drawn as a pair: the texture times the
// vertex colour times a constant reaches the pixel.
TEST_F(D3d9Shaders, EveryModelDrawsTextureTimesDiffuse) {
    struct Case {
        const char* vertex;
        const char* pixel;
    };
    // The pairs follow Direct3D's rule that a ps_3_0 shader needs a vs_3_0 one. Models 1.1 to 1.3
    // load the texture with tex into t0, 1.4 with texld into r0, and from 2.0 on the sampler and
    // inputs are declared and the result goes to oC0.
    const Case cases[] = {
        {kPassVs11, "ps_1_1\ntex t0\nmul r0, t0, v0\nmul r0, r0, c0\n"},
        {kPassVs11, "ps_1_2\ntex t0\nmul r0, t0, v0\nmul r0, r0, c0\n"},
        {kPassVs11, "ps_1_3\ntex t0\nmul r0, t0, v0\nmul r0, r0, c0\n"},
        {kPassVs20, "ps_1_4\ntexld r0, t0\nmul r0, r0, v0\nmul r0, r0, c0\n"},
        {kPassVs20, "ps_2_0\ndcl t0.xy\ndcl v0\ndcl_2d s0\ntexld r0, t0, s0\nmul r0, r0, v0\nmul r0, r0, c0\nmov oC0, r0\n"},
        {kPassVs30, "ps_2_0\ndcl t0.xy\ndcl v0\ndcl_2d s0\ntexld r0, t0, s0\nmul r0, r0, v0\nmul r0, r0, c0\nmov oC0, r0\n"},
        {kPassVs30,
         "ps_3_0\ndcl_color0 v0\ndcl_texcoord0 v1.xy\ndcl_2d s0\ntexld r0, v1, s0\nmul r0, r0, v0\nmul r0, r0, c0\n"
         "mov oC0, r0\n"},
    };
    // Each channel has a factor of its own, so swapped channels show up. Texel 40 c0 80 times the
    // vertex colour 80 80 80 (about one half) gives 20 60 40; times 1, 0.5 and 0.25 that is 20 30
    // 10, the value expected below.
    const float filter[4] = {1.0f, 0.5f, 0.25f, 1.0f};
    IDirect3DTexture9* image = texture(2, 2, std::vector<uint32_t>(4, 0xff40c080));
    for (const Case& c : cases) {
        // The first six characters of each source are its version, so a failure names the pair,
        // such as vs_1_1 + ps_1_4.
        SCOPED_TRACE(std::string(c.vertex).substr(0, 6) + " + " + std::string(c.pixel).substr(0, 6));
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
        ASSERT_EQ(device->SetVertexShader(vertexShader(c.vertex)), D3D_OK);
        ASSERT_EQ(device->SetPixelShader(pixelShader(c.pixel)), D3D_OK);
        device->SetPixelShaderConstantF(0, filter, 1);
        device->SetTexture(0, image);
        drawClipQuad(0xff808080);
        const uint32_t actual = centre();
        EXPECT_TRUE(channelsNear(actual, 0xff203010, 2)) << hex(actual);
    }
}

// A 2 x 2 texture sampled at the quarters of the screen keeps its texels
// where they belong (no flip, no offset) through a pixel shader, which
// inverts their colours.
TEST_F(D3d9Shaders, PixelShaderSamplesTheTextureTheRightWayUp) {
    // Four different texels, row by row from the top: red and green, then blue and white. A flip
    // or a swap in either direction therefore changes at least one of the four pixels read back.
    IDirect3DTexture9* image = texture(2, 2, {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffffff});
    // Point sampling returns a texel unmixed, which is what allows the exact comparisons below.
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->SetVertexShader(vertexShader(kPassVs20));
    device->SetPixelShader(
        pixelShader("ps_2_0\ndcl t0.xy\ndcl_2d s0\ntexld r0, t0, s0\nsub r0.rgb, c0, r0\nmov oC0, r0\n"));
    // The shader computes c0 - r0 for rgb only, so red ff0000 turns into cyan 00ffff while alpha
    // keeps the texture's ff.
    const float one[4] = {1, 1, 1, 1};
    device->SetPixelShaderConstantF(0, one, 1);
    device->SetTexture(0, image);
    drawClipQuad(0xffffffff);
    Image result = backBuffer();
    // The pixel a quarter of the way in lies inside the top left texel's area, away from the
    // borders between texels.
    EXPECT_EQ(result.at(kWidth / 4, kHeight / 4), 0xff00ffffu);
    EXPECT_EQ(result.at(3 * kWidth / 4, kHeight / 4), 0xffff00ffu);
    EXPECT_EQ(result.at(kWidth / 4, 3 * kHeight / 4), 0xffffff00u);
    EXPECT_EQ(result.at(3 * kWidth / 4, 3 * kHeight / 4), 0xff000000u);
}

// Screen positions computed in a vertex shader cover exactly the pixels the
// fixed-function path covers for the same pretransformed quad.
TEST_F(D3d9Shaders, VertexShaderCoversTheFixedFunctionPixels) {
    // The rectangle touches no edge of the target symmetrically, so a mirrored or shifted result
    // cannot land on the same pixels. It is 32 wide and 26 high, 832 pixels in all.
    const float x0 = 5, y0 = 3, x1 = 37, y1 = 29;
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
    drawQuad(x0, y0, x1, y1, 0xffffffff);
    Image fixedFunction = backBuffer();

    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
    // Pixel coordinates to clip space: x * 2 / W - 1, 1 - y * 2 / H.
    device->SetVertexShader(vertexShader(
        "vs_1_1\ndcl_position v0\ndcl_color v1\nmov r0, v0\nmad r0.xy, v0, c0, c1\nmov oPos, r0\nmov oD0, v1\n"));
    // The mad gives v0 * c0 + c1 for x and y. Pixel x = 0 becomes -1 and x = W becomes 1; y = 0
    // becomes 1 and y = H becomes -1, the negative scale turning the axis over. z and w keep the
    // values of the mov before it.
    const float scale[4] = {2.0f / kWidth, -2.0f / kHeight, 0, 0}, offset[4] = {-1, 1, 0, 0};
    device->SetVertexShaderConstantF(0, scale, 1);
    device->SetVertexShaderConstantF(1, offset, 1);
    // Direct3D 9 puts pixel centres at whole coordinates, so the edges go half a pixel up and to
    // the left. From 4.5 to 36.5 the quad holds the centres 5 to 36, which are 32 columns.
    ClipVertex quad[4] = {{x0 - 0.5f, y0 - 0.5f, 0.5f, 0xffffffff, 0, 0}, {x1 - 0.5f, y0 - 0.5f, 0.5f, 0xffffffff, 1, 0},
                          {x0 - 0.5f, y1 - 0.5f, 0.5f, 0xffffffff, 0, 1}, {x1 - 0.5f, y1 - 0.5f, 0.5f, 0xffffffff, 1, 1}};
    device->SetFVF(kClipFvf);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ClipVertex)), D3D_OK);
    Image shaded = backBuffer();

    int differing = 0, covered = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Each comparison adds 0 or 1 to its count.
            differing += shaded.at(x, y) != fixedFunction.at(x, y);
            covered += shaded.at(x, y) == 0xffffffffu;
        }
    }
    EXPECT_EQ(differing, 0);
    // Needed beside the comparison, because two empty images would also differ in no pixel.
    EXPECT_EQ(covered, int((x1 - x0) * (y1 - y0)));
}

// The depth a vertex shader writes (Direct3D's 0..1, here half the vertices'
// 0.8) meets the depth buffer as fixed-function depths do: a quad at 0.4
// hides one at 0.45, not one at 0.35.
TEST_F(D3d9Shaders, VertexShaderDepthMeetsFixedFunctionDepth) {
    // Depth is cleared to 1, the farthest value, so the first quad passes the LESS test wherever
    // it is drawn.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    device->SetVertexShader(vertexShader(
        "vs_1_1\ndcl_position v0\ndcl_color v1\nmov r0, v0\nmul r0.z, v0.z, c0.x\nmov oPos, r0\nmov oD0, v1\n"));
    // 0.8 * 0.5 = 0.4, and with w = 1 the divide leaves it alone. If that were taken for an OpenGL
    // depth from -1 to 1 it would be stored as 0.7, and the quad at 0.45 would wrongly show.
    const float half[4] = {0.5f, 0, 0, 0};
    device->SetVertexShaderConstantF(0, half, 1);
    ClipVertex quad[4] = {{-1, 1, 0.8f, 0xff0000ff, 0, 0}, {1, 1, 0.8f, 0xff0000ff, 1, 0}, {-1, -1, 0.8f, 0xff0000ff, 0, 1},
                          {1, -1, 0.8f, 0xff0000ff, 1, 1}};
    device->SetFVF(kClipFvf);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ClipVertex)), D3D_OK);
    // Returns to the fixed-function path, so the next two quads bring their depths from there and
    // are tested against what the shader wrote.
    device->SetVertexShader(nullptr);
    drawQuad(0, 0, kWidth / 2, kHeight, 0xffff0000, 0.45f);
    drawQuad(kWidth / 2, 0, kWidth, kHeight, 0xff00ff00, 0.35f);
    Image result = backBuffer();
    // On the left 0.45 is not less than 0.4, so the shader's blue stays; on the right 0.35 is
    // less, and green replaces it.
    EXPECT_EQ(result.at(kWidth / 4, kHeight / 2), 0xff0000ffu);
    EXPECT_EQ(result.at(3 * kWidth / 4, kHeight / 2), 0xff00ff00u);
}

// Integer constants count loops and boolean constants choose branches, in
// both stages; float constants carry the colours. The pixel's red counts the
// loop's turns (a quarter each), its green the branch.
TEST_F(D3d9Shaders, IntegerAndBooleanConstantsSteerLoopsAndBranches) {
    // r0 starts as c0 and gains c1 on each turn of the loop, then c2 if b0 is set. The pixel
    // version below does the same sum, so one table of expected colours serves both stages.
    const char* vertexLoop =
        "vs_2_0\ndcl_position v0\nmov oPos, v0\nmov r0, c0\nloop aL, i0\nadd r0, r0, c1\nendloop\n"
        "if b0\nadd r0, r0, c2\nendif\nmov oD0, r0\n";
    const char* pixelLoop =
        "ps_3_0\ndcl_color0 v0\nmov r0, c0\nloop aL, i0\nadd r0, r0, c1\nendloop\nif b0\nadd r0, r0, c2\nendif\n"
        "mov oC0, r0\n";
    struct Case {
        int turns;
        BOOL branch;
        uint32_t expected;
    };
    // Three turns give 0.75, or bf in red; two give 0.5, or 80; four give a full ff. The branch
    // adds 0.5 to green. Zero turns must skip the body altogether and leave the base colour, black
    // with full alpha.
    const Case cases[] = {{0, FALSE, 0xff000000}, {3, FALSE, 0xffbf0000}, {2, TRUE, 0xff808000}, {4, TRUE, 0xffff8000}};
    const float base[4] = {0, 0, 0, 1}, step[4] = {0.25f, 0, 0, 0}, branch[4] = {0, 0.5f, 0, 0};
    // The shaders are made once and reused for all cases, so a change of constants alone has to
    // change the loop count and the branch.
    IDirect3DVertexShader9* vertexSide = vertexShader(vertexLoop);
    IDirect3DVertexShader9* passThrough = vertexShader(kPassVs30);
    IDirect3DPixelShader9* pixelSide = pixelShader(pixelLoop);
    for (bool inPixelShader : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(inPixelShader ? "ps_3_0" : "vs_2_0") + " turns " + std::to_string(c.turns) +
                         (c.branch ? " branch" : ""));
            // A loop constant holds the number of turns in x, the start of aL in y and its step in
            // z.
            const int counter[4] = {c.turns, 0, 1, 0};
            // Cleared to blue, which no expected colour contains, so a draw that leaves the target
            // untouched cannot pass for a right answer.
            device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff0000ff, 1.0f, 0);
            if (inPixelShader) {
                // The ps_3_0 shader needs a vertex shader of model 3.0 beside it. Its constants
                // are set through the pixel calls, as each stage has registers of its own.
                device->SetVertexShader(passThrough);
                device->SetPixelShader(pixelSide);
                device->SetPixelShaderConstantF(0, base, 1);
                device->SetPixelShaderConstantF(1, step, 1);
                device->SetPixelShaderConstantF(2, branch, 1);
                device->SetPixelShaderConstantI(0, counter, 1);
                device->SetPixelShaderConstantB(0, &c.branch, 1);
            } else {
                device->SetVertexShader(vertexSide);
                device->SetPixelShader(nullptr);  // the fixed-function stage shows the diffuse colour
                device->SetVertexShaderConstantF(0, base, 1);
                device->SetVertexShaderConstantF(1, step, 1);
                device->SetVertexShaderConstantF(2, branch, 1);
                device->SetVertexShaderConstantI(0, counter, 1);
                device->SetVertexShaderConstantB(0, &c.branch, 1);
            }
            drawClipQuad(0xffffffff);
            const uint32_t actual = centre();
            EXPECT_TRUE(channelsNear(actual, c.expected, 2)) << hex(actual);
        }
    }
}

// A vertex shader feeding the fixed-function texture stage, and the
// fixed-function vertex path feeding a pixel shader.
TEST_F(D3d9Shaders, EachStageWorksWithFixedFunctionOnTheOther) {
    // All four texels are equal, so the sampled colour does not depend on the texture coordinates
    // or the filter.
    IDirect3DTexture9* image = texture(2, 2, std::vector<uint32_t>(4, 0xff40c080));
    device->SetTexture(0, image);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);

    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
    // oD0 from a constant, oT0 passed on: the stage multiplies them.
    device->SetVertexShader(vertexShader(
        "vs_1_1\ndcl_position v0\ndcl_texcoord0 v2\nmov oPos, v0\nmov oD0, c3\nmov oT0, v2\n"));
    // 40 c0 80 times one half is 20 60 40. The quad itself is drawn black, so a stage that took
    // the vertex colour instead of oD0 would give black.
    const float half[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    device->SetVertexShaderConstantF(3, half, 1);
    drawClipQuad(0xff000000);
    EXPECT_TRUE(channelsNear(centre(), 0xff206040, 2)) << hex(centre());

    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
    device->SetVertexShader(nullptr);
    // Pretransformed vertices, their colour and texture times a constant.
    device->SetPixelShader(pixelShader(
        "ps_2_0\ndcl v0\ndcl t0.xy\ndcl_2d s0\ntexld r0, t0, s0\nmul r0, r0, v0\nmul r0, r0, c2\nmov oC0, r0\n"));
    // Texture times diffuse is again 20 60 40; the quarter then takes green from 60 to 18 and
    // leaves red and blue alone.
    const float quarterGreen[4] = {1.0f, 0.25f, 1.0f, 1.0f};
    device->SetPixelShaderConstantF(2, quarterGreen, 1);
    drawQuad(0, 0, kWidth, kHeight, 0xff808080);
    EXPECT_TRUE(channelsNear(centre(), 0xff201840, 2)) << hex(centre());
}

// What Direct3D still does after a pixel shader: the alpha test, fog blended
// after models below 3.0 (not after 3.0, which fogs itself), the sRGB write.
TEST_F(D3d9Shaders, AlphaTestFogAndSrgbWriteFollowThePixelShader) {
    // Each case names one render state, which is on for its own draw only.
    struct Case {
        const char* what;
        float colour[4];  // the pixel shader's output
        bool model3;
        DWORD state, value;
        uint32_t expected;
    };
    // Alpha 0.25 is about 40, not greater than the reference 80, so the pixel is dropped and the
    // blue clear colour stays; 0.75 passes and is written as bf. Fog keeps a quarter of white and
    // adds three quarters of red: ff 40 40. An output of 0.5 encodes to about 188, bc, through the
    // sRGB write.
    const Case cases[] = {
        {"alpha below the reference", {1, 1, 1, 0.25f}, false, D3DRS_ALPHATESTENABLE, TRUE, 0xff0000ff},
        {"alpha above the reference", {1, 1, 1, 0.75f}, false, D3DRS_ALPHATESTENABLE, TRUE, 0xbfffffff},
        {"vertex fog after ps_2_0", {1, 1, 1, 1}, false, D3DRS_FOGENABLE, TRUE, 0xffff4040},
        {"no fog after ps_3_0", {1, 1, 1, 1}, true, D3DRS_FOGENABLE, TRUE, 0xffffffff},
        {"sRGB write", {0.5f, 0.5f, 0.5f, 1}, false, D3DRS_SRGBWRITEENABLE, TRUE, 0xffbcbcbc},
    };
    // Supplies the fog factor from c1.x through oFog. The colour it writes is not read, since both
    // pixel shaders put out their own c0.
    IDirect3DVertexShader9* vertex20 = vertexShader(
        "vs_2_0\ndcl_position v0\nmov oPos, v0\nmov oD0, c0\nmov oFog, c1.x\n");
    IDirect3DVertexShader9* vertex30 = vertexShader(
        "vs_3_0\ndcl_position v0\ndcl_position o0\ndcl_color o1\nmov o0, v0\nmov o1, c0\n");
    IDirect3DPixelShader9* pixel20 = pixelShader("ps_2_0\nmov oC0, c0\n");
    IDirect3DPixelShader9* pixel30 = pixelShader("ps_3_0\nmov oC0, c0\n");
    // The factor is the share of the shader's colour that remains: 1 would mean no fog, 0 only the
    // fog colour.
    const float fogFactor[4] = {0.25f, 0, 0, 0};
    device->SetVertexShaderConstantF(1, fogFactor, 1);
    device->SetRenderState(D3DRS_ALPHAREF, 0x80);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    device->SetRenderState(D3DRS_FOGCOLOR, 0xffff0000);
    device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Blue marks a pixel that was not written, which is the expected outcome of the failing
        // alpha test.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff0000ff, 1.0f, 0);
        device->SetVertexShader(c.model3 ? vertex30 : vertex20);
        device->SetPixelShader(c.model3 ? pixel30 : pixel20);
        device->SetPixelShaderConstantF(0, c.colour, 1);
        device->SetRenderState(D3DRENDERSTATETYPE(c.state), c.value);
        drawClipQuad(0xffffffff);
        // Switched off again before the next case, or the fog or alpha test of one would alter the
        // colours of those after it.
        device->SetRenderState(D3DRENDERSTATETYPE(c.state), FALSE);
        const uint32_t actual = centre();
        EXPECT_TRUE(channelsNear(actual, c.expected, 2)) << hex(actual);
    }
}

// A vertex shader's point size output sizes points.
TEST_F(D3d9Shaders, VertexShaderPointSizeSizesPoints) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
    device->SetVertexShader(vertexShader(
        "vs_1_1\ndcl_position v0\ndcl_color v1\nmov oPos, v0\nmov oD0, v1\nmov oPts, c0.x\n"));
    // A size of 6 ideally covers 6 x 6 = 36 pixels. The limits below, 5 x 5 and 7 x 7, leave one
    // pixel of rounding on each side length.
    const float size[4] = {6, 0, 0, 0};
    device->SetVertexShaderConstantF(0, size, 1);
    // The origin of clip space is the middle of the target, so the point is not cut off at an
    // edge.
    ClipVertex point{0, 0, 0.5f, 0xffffffff, 0, 0};
    device->SetFVF(kClipFvf);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof point), D3D_OK);
    Image result = backBuffer();
    int covered = 0;
    for (uint32_t pixel : result.pixels) covered += pixel == 0xffffffffu;
    EXPECT_GE(covered, 25);
    EXPECT_LE(covered, 49);
}

// A vertex shader of model 3.0 reads a texture bound to the first vertex
// sampler (D3DVERTEXTEXTURESAMPLER0).
TEST_F(D3d9Shaders, VertexShaderReadsAVertexTexture) {
    IDirect3DTexture9* image = texture(1, 1, {0xff20a0e0});
    ASSERT_EQ(device->SetTexture(D3DVERTEXTEXTURESAMPLER0, image), D3D_OK);
    device->SetSamplerState(D3DVERTEXTEXTURESAMPLER0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetVertexShader(vertexShader(
        "vs_3_0\ndcl_position v0\ndcl_texcoord0 v2\ndcl_position o0\ndcl_color o1\ndcl_2d s0\n"
        "mov r0, v2\nmov r0.zw, c0.x\ntexldl r1, r0, s0\nmov o0, v0\nmov o1, r1\n"));
    const float zero[4] = {0, 0, 0, 0};
    device->SetVertexShaderConstantF(0, zero, 1);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
    drawClipQuad(0xff000000);
    EXPECT_TRUE(channelsNear(centre(), 0xff20a0e0, 1)) << hex(centre());
    // Its sampler's SRGBTEXTURE decodes the texel: 0x20, 0xa0, 0xe0 in linear light.
    device->SetSamplerState(D3DVERTEXTEXTURESAMPLER0, D3DSAMP_SRGBTEXTURE, TRUE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
    drawClipQuad(0xff000000);
    EXPECT_TRUE(channelsNear(centre(), 0xff045abe, 2)) << hex(centre());
    device->SetSamplerState(D3DVERTEXTEXTURESAMPLER0, D3DSAMP_SRGBTEXTURE, FALSE);
    device->SetTexture(D3DVERTEXTEXTURESAMPLER0, nullptr);
}

// GLSL compiled from HLSL arrives in a TVGL record; its constants are read by
// register number.
TEST_F(D3d9Shaders, CompiledGlslRecordIsUsedAsItStands) {
    using namespace platform::d3d9::shaders;
    // The source reads element 2 of its constant array, so register c2 must arrive at that index.
    // The input entry ties the position usage of the vertex format to the attribute name used in
    // the source.
    CompiledShader compiled;
    compiled.source =
        "#version 120\nuniform vec4 vs_uniforms_vec4[3];\nattribute vec4 position;\n"
        "void main() { gl_Position = position; gl_FrontColor = vs_uniforms_vec4[2]; }\n";
    CompiledInput input{};
    input.usage = D3DDECLUSAGE_POSITION;
    std::strcpy(input.name, "position");
    compiled.inputs.push_back(input);
    std::vector<uint32_t> payload = compiledPayload(compiled);
    ASSERT_FALSE(payload.empty());
    // The stream is a vs_2_0 version token, a comment token, the record as the comment's body, and
    // the end token. The comment's length in dwords starts at bit 16 and counts the payload alone,
    // without the comment token itself.
    std::vector<DWORD> tokens = {0xFFFE0200u, kCommentOpcode | DWORD(payload.size() << 16)};
    tokens.insert(tokens.end(), payload.begin(), payload.end());
    tokens.push_back(kEndToken);

    IDirect3DVertexShader9* shader = nullptr;
    ASSERT_EQ(device->CreateVertexShader(tokens.data(), &shader), D3D_OK);
    owned.push_back(shader);
    device->SetVertexShader(shader);
    // The quad below is drawn red, so green in the middle shows that the colour came from register
    // 2 and not from the vertices.
    const float green[4] = {0, 1, 0, 1};
    device->SetVertexShaderConstantF(2, green, 1);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
    drawClipQuad(0xffff0000);
    EXPECT_EQ(centre(), 0xff00ff00u);

    // GetFunction hands back the whole stream, record and all.
    UINT size = 0;
    // Called without a buffer, GetFunction only reports the size, in bytes; the second call then
    // fills a buffer of that size.
    ASSERT_EQ(shader->GetFunction(nullptr, &size), D3D_OK);
    ASSERT_EQ(size, tokens.size() * sizeof(DWORD));
    std::vector<DWORD> copy(tokens.size());
    ASSERT_EQ(shader->GetFunction(copy.data(), &size), D3D_OK);
    EXPECT_EQ(copy, tokens);
}

// Constants read back as set; ranges past a stage's registers are refused and
// change nothing; shaders read back with a reference.
TEST_F(D3d9Shaders, ConstantsAndShadersReadBack) {
    const float floats[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const int ints[4] = {7, -2, 1, 0};
    const BOOL bools[3] = {TRUE, FALSE, TRUE};
    // Each range ends exactly on the last register: 254 + 2 = 256 vertex floats, 222 + 2 = 224
    // pixel floats, 15 + 1 = 16 integers, 13 + 3 = 16 booleans. Counts are in registers, and a
    // float or integer register takes four values.
    ASSERT_EQ(device->SetVertexShaderConstantF(254, floats, 2), D3D_OK);
    ASSERT_EQ(device->SetPixelShaderConstantF(222, floats, 2), D3D_OK);
    ASSERT_EQ(device->SetVertexShaderConstantI(15, ints, 1), D3D_OK);
    ASSERT_EQ(device->SetPixelShaderConstantB(13, bools, 3), D3D_OK);
    float readFloats[8] = {};
    int readInts[4] = {};
    BOOL readBools[3] = {};
    ASSERT_EQ(device->GetVertexShaderConstantF(254, readFloats, 2), D3D_OK);
    EXPECT_EQ(std::memcmp(readFloats, floats, sizeof floats), 0);
    ASSERT_EQ(device->GetPixelShaderConstantF(222, readFloats, 2), D3D_OK);
    EXPECT_EQ(std::memcmp(readFloats, floats, sizeof floats), 0);
    ASSERT_EQ(device->GetVertexShaderConstantI(15, readInts, 1), D3D_OK);
    EXPECT_EQ(std::memcmp(readInts, ints, sizeof ints), 0);
    ASSERT_EQ(device->GetPixelShaderConstantB(13, readBools, 3), D3D_OK);
    EXPECT_EQ(std::memcmp(readBools, bools, sizeof bools), 0);

    // The same calls moved up by one register, so only the last register of each range is out of
    // bounds (255 + 2 = 257). That must refuse the whole call, not shorten it.
    EXPECT_EQ(device->SetVertexShaderConstantF(255, floats, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetPixelShaderConstantF(223, floats, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetVertexShaderConstantI(16, ints, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetPixelShaderConstantB(14, bools, 3), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetVertexShaderConstantF(0, nullptr, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->GetPixelShaderConstantI(0, nullptr, 1), D3DERR_INVALIDCALL);
    // Register 255 still has to hold 5 to 8. Had the refused call written the part that fits, it
    // would now hold 1 to 4.
    ASSERT_EQ(device->GetVertexShaderConstantF(254, readFloats, 2), D3D_OK);
    EXPECT_EQ(std::memcmp(readFloats, floats, sizeof floats), 0);

    IDirect3DVertexShader9* shader = vertexShader(kPassVs11);
    ASSERT_EQ(device->SetVertexShader(shader), D3D_OK);
    IDirect3DVertexShader9* current = nullptr;
    ASSERT_EQ(device->GetVertexShader(&current), D3D_OK);
    EXPECT_EQ(current, shader);
    // The getter added a reference for its caller; without this release the shader would outlive
    // the test. The same goes for the device below.
    current->Release();
    IDirect3DDevice9* owner = nullptr;
    ASSERT_EQ(shader->GetDevice(&owner), D3D_OK);
    EXPECT_EQ(owner, device);
    owner->Release();
    device->SetVertexShader(nullptr);
    // current still holds the old pointer here, so reading null shows that the getter wrote it.
    ASSERT_EQ(device->GetVertexShader(&current), D3D_OK);
    EXPECT_EQ(current, nullptr);
    // A non-null marker that is never dereferenced; it shows that the getter stores null and does
    // not leave the variable alone.
    IDirect3DPixelShader9* noPixelShader = reinterpret_cast<IDirect3DPixelShader9*>(1);
    ASSERT_EQ(device->GetPixelShader(&noPixelShader), D3D_OK);
    EXPECT_EQ(noPixelShader, nullptr);
}

// Shaders released between draws take their programs along, and the shaders
// made next draw with their own colours.
TEST_F(D3d9Shaders, ShadersReleasedAndMadeAgainDrawTheirOwnColours) {
    const D3DCOLOR colours[] = {0xffff0000, 0xff00ff00, 0xff0000ff};
    for (D3DCOLOR colour : colours) {
        SCOPED_TRACE(hex(colour));
        // The sources are the same in each round, so new shader objects may well look like the
        // ones just released; only the constant tells the rounds apart.
        std::vector<DWORD> vs = assemble(kPassVs20), ps = assemble("ps_2_0\nmov oC0, c0\n");
        // Kept out of the owned list, because the test releases both itself to check their
        // reference counts.
        IDirect3DVertexShader9* vertex = nullptr;
        IDirect3DPixelShader9* pixel = nullptr;
        ASSERT_EQ(device->CreateVertexShader(vs.data(), &vertex), D3D_OK);
        ASSERT_EQ(device->CreatePixelShader(ps.data(), &pixel), D3D_OK);
        // Turns each byte into 0..1, so ff becomes exactly 1 and the pixel can be compared without
        // a tolerance.
        const float rgba[4] = {float((colour >> 16) & 0xff) / 255, float((colour >> 8) & 0xff) / 255,
                               float(colour & 0xff) / 255, 1};
        device->SetVertexShader(vertex);
        device->SetPixelShader(pixel);
        device->SetPixelShaderConstantF(0, rgba, 1);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
        drawClipQuad(0xffffffff);
        EXPECT_EQ(centre(), colour);
        // Unbound before the release, so that no binding keeps a shader alive and the count can
        // reach 0.
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
        EXPECT_EQ(vertex->Release(), 0u);
        EXPECT_EQ(pixel->Release(), 0u);
    }
}

// Shaders of the same bytecode share its translation, its GL shader and its
// programs: each still draws when the other has gone, with an alpha-test
// variant made through either, and hands back the bytecode.
TEST_F(D3d9Shaders, ShadersOfOneBytecodeOutliveEachOther) {
    std::vector<DWORD> vs = assemble(kPassVs20), ps = assemble("ps_2_0\nmov oC0, c0\n");
    IDirect3DVertexShader9* vertex[2] = {};
    IDirect3DPixelShader9* pixel[2] = {};
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(device->CreateVertexShader(vs.data(), &vertex[i]), D3D_OK);
        ASSERT_EQ(device->CreatePixelShader(ps.data(), &pixel[i]), D3D_OK);
    }
    EXPECT_NE(pixel[0], pixel[1]);
    const float green[4] = {0, 1, 0, 1};
    device->SetPixelShaderConstantF(0, green, 1);
    auto draw = [&](int i, bool alphaTest) {
        device->SetVertexShader(vertex[i]);
        device->SetPixelShader(pixel[i]);
        device->SetRenderState(D3DRS_ALPHATESTENABLE, alphaTest);
        device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
        device->SetRenderState(D3DRS_ALPHAREF, 0x80);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
        drawClipQuad(0xffffffff);
        return centre();
    };
    EXPECT_EQ(draw(0, false), 0xff00ff00u);
    EXPECT_EQ(draw(0, true), 0xff00ff00u);
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    EXPECT_EQ(vertex[0]->Release(), 0u);
    EXPECT_EQ(pixel[0]->Release(), 0u);
    EXPECT_EQ(draw(1, true), 0xff00ff00u);
    EXPECT_EQ(draw(1, false), 0xff00ff00u);
    UINT bytes = 0;
    ASSERT_EQ(pixel[1]->GetFunction(nullptr, &bytes), D3D_OK);
    std::vector<DWORD> back(bytes / sizeof(DWORD));
    ASSERT_EQ(pixel[1]->GetFunction(back.data(), &bytes), D3D_OK);
    EXPECT_EQ(back, ps);
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    EXPECT_EQ(vertex[1]->Release(), 0u);
    EXPECT_EQ(pixel[1]->Release(), 0u);
    // Made again after both went: translated afresh, and it draws.
    ASSERT_EQ(device->CreateVertexShader(vs.data(), &vertex[0]), D3D_OK);
    ASSERT_EQ(device->CreatePixelShader(ps.data(), &pixel[0]), D3D_OK);
    EXPECT_EQ(draw(0, false), 0xff00ff00u);
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    vertex[0]->Release();
    pixel[0]->Release();
}

// Malformed bytecode is refused with D3DERR_INVALIDCALL and no shader, and
// nothing reads past the stream's end.
TEST_F(D3d9Shaders, MalformedBytecodeIsRefused) {
    struct Case {
        const char* what;
        std::vector<DWORD> tokens;
        bool vertex;
    };
    std::vector<DWORD> endless(platform::d3d9::shaders::kMaxTokenStreamDwords + 2, 0);  // nop after nop
    endless[0] = 0xFFFE0200u;
    const Case cases[] = {
        {"no version", {0x12345678u, 0x0000FFFFu}, true},
        {"model 4", {0xFFFE0400u, 0x0000FFFFu}, true},
        {"ps_1_0", {0xFFFF0100u, 0x0000FFFFu}, false},
        {"pixel stream as vertex shader", {0xFFFF0200u, 0x0000FFFFu}, true},
        {"vertex stream as pixel shader", {0xFFFE0200u, 0x0000FFFFu}, false},
        {"add cut short by the end", {0xFFFE0200u, 0x03000002u, 0x800F0000u, 0x0000FFFFu}, true},
        {"unknown opcode", {0xFFFF0200u, 0x01000777u, 0x800F0000u, 0x0000FFFFu}, false},
        // A translator assertion (the loop counter must be aL0) ends the call, not the process.
        {"loop over aL100", {0xFFFE0200u, 0x0200001Bu, 0xF0E40864u, 0xF0E40000u, 0x0000001Du, 0x0000FFFFu}, true},
        {"no end within the bound", endless, true},
        // vPos carries the position: Direct3D refuses the declaration.
        {"ps_3_0 input declared POSITION0",
         {0xFFFF0300u, 0x0200001Fu, 0x80000000u, 0x900F0000u, 0x02000001u, 0x800F0800u, 0x90E40000u, 0x0000FFFFu}, false},
        {"damaged GLSL record", {0xFFFE0200u, 0x0002FFFEu, platform::d3d9::shaders::kCompiledFourCC, 1u, 0x0000FFFFu}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.vertex) {
            IDirect3DVertexShader9* shader = reinterpret_cast<IDirect3DVertexShader9*>(1);
            EXPECT_EQ(device->CreateVertexShader(c.tokens.data(), &shader), D3DERR_INVALIDCALL);
            EXPECT_EQ(shader, nullptr);
        } else {
            IDirect3DPixelShader9* shader = reinterpret_cast<IDirect3DPixelShader9*>(1);
            EXPECT_EQ(device->CreatePixelShader(c.tokens.data(), &shader), D3DERR_INVALIDCALL);
            EXPECT_EQ(shader, nullptr);
        }
    }
    IDirect3DVertexShader9* shader = nullptr;
    EXPECT_EQ(device->CreateVertexShader(nullptr, &shader), D3DERR_INVALIDCALL);
    std::vector<DWORD> valid = assemble(kPassVs11);
    EXPECT_EQ(device->CreateVertexShader(valid.data(), nullptr), D3DERR_INVALIDCALL);
}

// The capabilities of model 3.0 come with its register counts.
TEST_F(D3d9Shaders, CapsCarryModelThreeRegisters) {
    D3DCAPS9 caps{};
    ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
    // The 256 agrees with the float registers c0 to c255 that the read-back test uses. The checks
    // are lower bounds, so a device that offers more also passes.
    EXPECT_GE(caps.MaxVertexShaderConst, 256u);
    EXPECT_GE(caps.VS20Caps.StaticFlowControlDepth, 1);
    EXPECT_GE(caps.PS20Caps.NumTemps, 12);
}

}  // namespace d3d9test
