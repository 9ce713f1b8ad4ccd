// Instructions and registers whose Direct3D 9 meaning the translation has to
// keep: relative addressing over the whole constant file, loop counters,
// model 1 texture instructions (texcoord, cnd, texbem, texbeml, projected
// tex, texreg2*, texdp3*, texm3x3, bem, texdepth, texm3x2depth) and
// arithmetic corners (nrm, sgn, non-finite literals, model 1 constant
// clamping, texkill). Each table row is a small scene and the colour its
// centre pixel must have.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "ShaderFixture.h"

namespace d3d9test {

namespace {

// Parameter tokens for the streams MojoShader's assembler cannot write.
constexpr DWORD registerBits(DWORD type) { return 0x80000000u | (type & 7) << 28 | (type & 0x18) << 8; }
constexpr DWORD dest(DWORD type, DWORD number, DWORD mask = 0xF) { return registerBits(type) | mask << 16 | number; }
constexpr DWORD source(DWORD type, DWORD number, DWORD swizzle = 0xE4) {
    return registerBits(type) | swizzle << 16 | number;
}
constexpr DWORD kTemp = 0, kInput = 1, kConst = 2, kAddress = 3, kTexture = 3, kRasterOut = 4, kColourOut = 5,
                kOutput = 6;
constexpr DWORD kRelative = 1u << 13;
constexpr DWORD kEnd = 0x0000FFFF;

using Float4 = std::array<float, 4>;
using Int4 = std::array<int, 4>;

struct StageState {
    DWORD stage;
    D3DTEXTURESTAGESTATETYPE type;
    float value;  // written as float bits for the bump values, as a number otherwise
};

struct Scene {
    const char* what;
    std::vector<DWORD> vertex;
    std::vector<DWORD> pixel;  // empty: the fixed-function stage shows the diffuse colour
    std::vector<std::pair<UINT, Float4>> vertexFloats = {};
    std::vector<std::pair<UINT, Float4>> pixelFloats = {};
    std::vector<std::pair<UINT, Int4>> vertexInts = {};
    std::vector<StageState> states = {};
    D3DCOLOR diffuse = 0xffffffff;
    uint32_t expected = 0;  // RGB at the centre
};

bool isBumpValue(D3DTEXTURESTAGESTATETYPE type) {
    return (type >= D3DTSS_BUMPENVMAT00 && type <= D3DTSS_BUMPENVMAT11) || type == D3DTSS_BUMPENVLSCALE ||
           type == D3DTSS_BUMPENVLOFFSET;
}

// A def's placeholder literal replaced by the bits the assembler cannot write.
void replaceLiteral(std::vector<DWORD>& tokens, float placeholder, float value) {
    for (DWORD& token : tokens) {
        if (token == floatBits(placeholder)) {
            token = floatBits(value);
        }
    }
}

// The stream with the first operand of `type` after its loop instruction
// indexed by aL (its relative bit set and the address token after it), which
// MojoShader's assembler does not write.
std::vector<DWORD> withLoopIndex(std::vector<DWORD> tokens, DWORD type) {
    constexpr DWORD kLoopCounter = 0xF0E40800u;  // aL, as relative addresses name it
    size_t at = 1;
    while (at < tokens.size() && (tokens[at] & 0xFFFF) != 0x1B) {
        at += (tokens[at] & 0xFFFF) == 0xFFFE ? 1 + (tokens[at] >> 16) : 1 + ((tokens[at] >> 24) & 0xF);
    }
    const size_t instruction = at + 3;  // past loop aL, iN
    for (size_t p = instruction + 1; p <= instruction + ((tokens[instruction] >> 24) & 0xF); ++p) {
        if ((((tokens[p] >> 28) & 7) | ((tokens[p] >> 8) & 0x18)) == type) {
            tokens[p] |= kRelative;
            tokens.insert(tokens.begin() + ptrdiff_t(p) + 1, kLoopCounter);
            tokens[instruction] += 1u << 24;
            break;
        }
    }
    return tokens;
}

// Passes positions and the diffuse colour on; coordinate sets 0..3 come from c0..c3.
const char* kConstantCoordinates =
    "vs_1_1\ndcl_position v0\ndcl_color v1\nmov oPos, v0\nmov oD0, v1\nmov oT0, c0\nmov oT1, c1\nmov oT2, c2\n"
    "mov oT3, c3\n";

}  // namespace

class D3d9ShaderInstructions : public D3d9Shaders {
protected:
    void run(const std::vector<Scene>& scenes) {
        for (const Scene& scene : scenes) {
            SCOPED_TRACE(scene.what);
            device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff0000ff, 1.0f, 0);
            ASSERT_EQ(device->SetVertexShader(vertexShader(scene.vertex)), D3D_OK);
            ASSERT_EQ(device->SetPixelShader(scene.pixel.empty() ? nullptr : pixelShader(scene.pixel)), D3D_OK);
            for (const auto& [reg, value] : scene.vertexFloats) device->SetVertexShaderConstantF(reg, value.data(), 1);
            for (const auto& [reg, value] : scene.pixelFloats) device->SetPixelShaderConstantF(reg, value.data(), 1);
            for (const auto& [reg, value] : scene.vertexInts) device->SetVertexShaderConstantI(reg, value.data(), 1);
            for (const StageState& s : scene.states) {
                device->SetTextureStageState(s.stage, s.type, isBumpValue(s.type) ? floatBits(s.value) : DWORD(s.value));
            }
            drawClipQuad(scene.diffuse);
            for (const StageState& s : scene.states) {
                device->SetTextureStageState(s.stage, s.type, 0);
            }
            const uint32_t actual = centre() & 0xffffff;
            EXPECT_TRUE(channelsNear(actual, scene.expected, 2)) << hex(actual) << ", expected " << hex(scene.expected);
        }
    }
};

// c[a0.x + n] after vs_1_1's mov (toward minus infinity) and vs_2_0's mova
// (to nearest), c[aL + n] with a loop's own start and step, nested loops with
// their own counters; no constant table, and registers far past the ones the
// shader names directly are reached.
TEST_F(D3d9ShaderInstructions, RelativeAddressingReachesTheWholeConstantFile) {
    const std::vector<DWORD> vs11 = {0xFFFE0101u,
                                     0x0000001Fu, 0x80000000u, dest(kInput, 0),           // dcl_position v0
                                     0x00000001u, dest(kAddress, 0, 1), source(kConst, 0, 0),  // mov a0.x, c0.x
                                     0x00000001u, dest(kRasterOut, 0), source(kInput, 0),       // mov oPos, v0
                                     0x00000001u, dest(kColourOut, 0), source(kConst, 2) | kRelative,  // mov oD0, c[a0.x + 2]
                                     kEnd};
    const std::vector<DWORD> mova =
        assemble("vs_2_0\ndcl_position v0\nmova a0.x, c0.x\nmov oPos, v0\nmov oD0, c[a0.x + 2]\n");
    const std::vector<DWORD> loop = assemble(
        "vs_2_0\ndcl_position v0\nmov r0, c0\nloop aL, i0\nadd r0, r0, c[aL + 1]\nendloop\nmov oPos, v0\nmov oD0, r0\n");
    const std::vector<DWORD> nested = assemble(
        "vs_3_0\ndcl_position v0\ndcl_position o0\ndcl_color o1\nmov r0, c0\nloop aL, i0\nloop aL, i1\n"
        "add r0, r0, c[aL + 0]\nendloop\nadd r0, r0, c[aL + 20]\nendloop\nmov o0, v0\nmov o1, r0\n");
    const std::vector<DWORD> pixelLoop = assemble(
        "ps_3_0\ndefi i0, 2, 100, 1, 0\nmov r0, c0\nloop aL, i0\nadd r0, r0, c[aL + 0]\nendloop\nmov oC0, r0\n");
    const Float4 red = {1, 0, 0, 1}, green = {0, 1, 0, 1}, black = {0, 0, 0, 1};
    const std::vector<Scene> scenes = {
        {"vs_1_1 a0 from 1.7 is 1", vs11, {}, {{0, {1.7f, 0, 0, 0}}, {3, green}, {4, red}}, {}, {}, {}, 0, 0x00ff00},
        {"vs_1_1 a0 from -0.5 is -1", vs11, {}, {{0, {-0.5f, 0, 0, 0}}, {1, green}, {2, red}}, {}, {}, {}, 0, 0x00ff00},
        {"mova from 1.6 is 2", mova, {}, {{0, {1.6f, 0, 0, 0}}, {3, red}, {4, green}}, {}, {}, {}, 0, 0x00ff00},
        {"mova reaches c250", mova, {}, {{0, {247.8f, 0, 0, 0}}, {250, green}}, {}, {}, {}, 0, 0x00ff00},
        // Three turns from 5 in steps of 2 read c6, c8 and c10, not c12.
        {"loop start and step", loop, {},
         {{0, black}, {6, {0.25f, 0, 0, 0}}, {8, {0, 0.25f, 0, 0}}, {10, {0, 0, 0.25f, 0}}, {12, {1, 1, 1, 0}}},
         {}, {{0, {3, 5, 2, 0}}}, {}, 0, 0x404040},
        // Twice c10 + c11 from the inner loop, then c20 and c21 from the outer one's own counter.
        {"nested loops", nested, {},
         {{0, black}, {10, {0.125f, 0, 0, 0}}, {11, {0, 0.125f, 0, 0}}, {20, {0, 0, 0.25f, 0}}, {21, {0, 0, 0.25f, 0}}},
         {}, {{0, {2, 0, 1, 0}}, {1, {2, 10, 1, 0}}}, {}, 0, 0x404080},
        {"ps_3_0 c[aL] from 100", assemble(kPassVs30), pixelLoop, {},
         {{0, black}, {100, {0.25f, 0, 0, 0}}, {101, {0, 0.5f, 0, 0}}}, {}, {}, 0, 0x408000},
    };
    run(scenes);
}

// texcoord saturates its coordinates and sets w to 1; cnd of ps_1_1 tests
// r0.a against 0.5, of ps_1_4 each component.
TEST_F(D3d9ShaderInstructions, ModelOneCoordinatesAndConditions) {
    const std::vector<DWORD> vertex = assemble(kConstantCoordinates);
    auto texcoord = [](DWORD swizzle) {
        return std::vector<DWORD>{0xFFFF0101u, 0x00000040u, dest(kTexture, 0),                // texcoord t0
                                  0x00000001u, dest(kTemp, 0), source(kTexture, 0, swizzle),  // mov r0, t0
                                  kEnd};
    };
    const std::vector<DWORD> cnd11 = assemble("ps_1_1\ndef c0, 1, 0, 0, 1\ndef c1, 0, 1, 0, 1\nmov r0, v0\ncnd r0, r0.a, c0, c1\n");
    const std::vector<DWORD> cnd14 = assemble("ps_1_4\ndef c0, 1, 1, 1, 1\ndef c1, 0, 0, 0, 0\ncnd r0, v0, c0, c1\n");
    const Float4 coordinates = {1.5f, -0.5f, 0.25f, 0.5f};
    const std::vector<Scene> scenes = {
        {"texcoord saturates", vertex, texcoord(0xE4), {{0, coordinates}}, {}, {}, {}, 0xffffffff, 0xff0040},
        {"texcoord w is 1", vertex, texcoord(0xFF), {{0, coordinates}}, {}, {}, {}, 0xffffffff, 0xffffff},
        {"ps_1_1 cnd, r0.a above 0.5", vertex, cnd11, {}, {}, {}, {}, 0x99ffffff, 0xff0000},
        {"ps_1_1 cnd, r0.a below 0.5", vertex, cnd11, {}, {}, {}, {}, 0x66ffffff, 0x00ff00},
        {"ps_1_4 cnd per component", vertex, cnd14, {}, {}, {}, {}, 0xff996699, 0xff00ff},
    };
    run(scenes);
}

// o[aL + n] in vs_3_0 and v[aL + n] in ps_3_0 (and vs_3_0) reach the
// register the loop counter picks: a vs_3_0 loop writes texture
// coordinates 0 and 1 from c1 and c2, a ps_3_0 loop adds its inputs up.
TEST_F(D3d9ShaderInstructions, LoopIndexedInputsAndOutputs) {
    const std::string declarations = "dcl_position v0\ndcl_position o0\ndcl_texcoord0 o1\ndcl_texcoord1 o2\n";
    const std::vector<DWORD> writesBoth = withLoopIndex(
        assemble("vs_3_0\n" + declarations + "defi i0, 2, 1, 1, 0\nmov o0, v0\nloop aL, i0\n"
                 "mov o0, c[aL + 0]\nendloop\n"),
        kOutput);
    const std::vector<DWORD> writesXy = withLoopIndex(
        assemble("vs_3_0\n" + declarations + "defi i0, 2, 1, 1, 0\nmov o0, v0\nmov o1, c0\nmov o2, c0\n"
                 "loop aL, i0\nmov o0.xy, c[aL + 0]\nendloop\n"),
        kOutput);
    const std::vector<DWORD> readsVertexInput = withLoopIndex(
        assemble("vs_3_0\n" + declarations + "dcl_color v1\ndefi i0, 1, 1, 1, 0\nmov o0, v0\nmov o2, c0\n"
                 "loop aL, i0\nmov o1, v0\nendloop\n"),
        kInput);
    const std::vector<DWORD> fixedWrites = assemble("vs_3_0\n" + declarations + "mov o0, v0\nmov o1, c1\nmov o2, c2\n");
    const std::vector<DWORD> readsInputs = withLoopIndex(
        assemble("ps_3_0\ndcl_texcoord0 v0\ndcl_texcoord1 v1\ndefi i0, 2, 0, 1, 0\nmov r0, c0\nloop aL, i0\n"
                 "add r0, r0, v0\nendloop\nmov oC0, r0\n"),
        kInput);
    const std::vector<DWORD> readsOne = withLoopIndex(
        assemble("ps_3_0\ndcl_texcoord0 v0\ndcl_texcoord1 v1\ndefi i0, 1, 1, 1, 0\nmov r0, c0\nloop aL, i0\n"
                 "mul r0, v0.yxzw, c1.x\nendloop\nmov oC0, r0\n"),
        kInput);
    const std::vector<DWORD> sums =
        assemble("ps_3_0\ndcl_texcoord0 v0\ndcl_texcoord1 v1\nadd r0, v0, v1\nmov r0.w, c0.w\nmov oC0, r0\n");
    const std::vector<std::pair<UINT, Float4>> coordinates = {
        {0, {0, 0, 0, 1}}, {1, {0.25f, 0, 0.5f, 0}}, {2, {0, 0.5f, 0.25f, 0}}};
    const std::vector<std::pair<UINT, Float4>> pixelConstants = {{0, {0, 0, 0, 1}}, {1, {2, 0, 0, 0}}};
    const std::vector<Scene> scenes = {
        {"o[aL + 0] written", writesBoth, sums, coordinates, pixelConstants, {}, {}, 0xffffffff, 0x4080bf},
        {"o[aL + 0].xy written, zw kept", writesXy, sums, coordinates, pixelConstants, {}, {}, 0xffffffff, 0x408000},
        {"vs_3_0 v[aL + 0] read", readsVertexInput, sums, coordinates, pixelConstants, {}, {}, 0xff4080bf,
         0x4080bf},
        {"v[aL + 0] read", fixedWrites, readsInputs, coordinates, pixelConstants, {}, {}, 0xffffffff, 0x4080bf},
        {"v[aL + 0] with a swizzle, aL from 1", fixedWrites, readsOne, coordinates, pixelConstants, {}, {},
         0xffffffff, 0xff0080},
    };
    run(scenes);
}

// The two halves of a co-issued pair (colour and alpha) both read the
// registers as they were before the pair, whichever reads what the other
// writes; r0 starts as (0.25, 0.25, 0.25, 0.75).
TEST_F(D3d9ShaderInstructions, CoIssuedPairsReadTheRegistersAsTheyWereBefore) {
    const std::vector<DWORD> vertex = assemble(kConstantCoordinates);
    auto pair = [](const std::string& model, const std::string& instructions) {
        return assemble(model + "\ndef c0, 0.25, 0.25, 0.25, 0.75\ndef c1, 1, 1, 1, 1\nmov r0, c0\n" + instructions);
    };
    const std::string alphaReadsColour = "mov r0.rgb, c1\n+mov r0.a, r0.b\nmov r0.rgb, r0.a\n";
    const std::string eachReadsTheOther = "mov r0.rgb, r0.a\n+mov r0.a, r0.b\nmul r0.rgb, r0, r0.a\n";
    const std::string colourReadsAlpha = "mov r0.a, c1.a\n+mov r0.rgb, r0.a\nmov r0.a, c1.a\n";
    const std::vector<Scene> scenes = {
        {"ps_1_1 alpha reads the old colour", vertex, pair("ps_1_1", alphaReadsColour), {}, {}, {}, {}, 0xffffffff,
         0x404040},
        {"ps_1_1 each reads the other's old value", vertex, pair("ps_1_1", eachReadsTheOther), {}, {}, {}, {},
         0xffffffff, 0x303030},
        {"ps_1_1 each reads the other's, both temps in use", vertex,
         pair("ps_1_1", "mov r1, r0\nmov r1.rgb, r1.a\n+mov r1.a, r1.b\nmul r0.rgb, r1, r1.a\n"), {}, {}, {}, {},
         0xffffffff, 0x303030},
        {"ps_1_4 alpha reads the old colour", vertex, pair("ps_1_4", alphaReadsColour), {}, {}, {}, {}, 0xffffffff,
         0x404040},
        {"ps_1_4 colour reads the old alpha", vertex, pair("ps_1_4", colourReadsAlpha), {}, {}, {}, {}, 0xffffffff,
         0xbfbfbf},
    };
    run(scenes);
}

// texbem and texbeml offset their stage's coordinates by its BUMPENVMAT
// times the (du, dv) read before, after the divide its transform flags ask
// for, and texbeml scales by BUMPENVLSCALE and BUMPENVLOFFSET; tex divides
// by the component the count names (the coordinate's own size without one).
TEST_F(D3d9ShaderInstructions, ModelOneBumpAndProjectedReads) {
    // Four texels across: red, green, blue, white.
    IDirect3DTexture9* strip = texture(4, 1, {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffffff});
    // du = dv = 0.25, luminance 0.5.
    IDirect3DTexture9* offsets = texture(1, 1, {0xff404080});
    for (DWORD stage = 0; stage < 2; ++stage) {
        device->SetSamplerState(stage, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        device->SetSamplerState(stage, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        device->SetSamplerState(stage, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    }
    const std::vector<DWORD> vertex = assemble(kConstantCoordinates);
    const std::vector<DWORD> texbem = assemble("ps_1_1\ntex t0\ntexbem t1, t0\nmov r0, t1\n");
    const std::vector<DWORD> texbeml = assemble("ps_1_1\ntex t0\ntexbeml t1, t0\nmov r0, t1\n");
    const std::vector<DWORD> tex = assemble("ps_1_1\ntex t0\nmov r0, t0\n");
    const Float4 middle = {0.5f, 0.5f, 0, 1};
    const float projected3 = float(D3DTTFF_COUNT3 | D3DTTFF_PROJECTED), projected4 = float(D3DTTFF_COUNT4 | D3DTTFF_PROJECTED);
    // 0.3 + 0.25 lands on blue; without the matrix 0.3 stays on green.
    const std::vector<Scene> bumpScenes = {
        {"texbem", vertex, texbem, {{0, middle}, {1, {0.3f, 0.5f, 0, 1}}}, {}, {}, {{1, D3DTSS_BUMPENVMAT00, 1.0f}},
         0xffffffff, 0x0000ff},
        {"texbeml", vertex, texbeml, {{0, middle}, {1, {0.3f, 0.5f, 0, 1}}}, {}, {},
         {{1, D3DTSS_BUMPENVMAT00, 1.0f}, {1, D3DTSS_BUMPENVLSCALE, 0.5f}, {1, D3DTSS_BUMPENVLOFFSET, 0.25f}},
         0xffffffff, 0x000080},
        // 0.6 / 2 + 0.25 is blue again; undivided it would be white.
        {"texbem after the divide", vertex, texbem, {{0, middle}, {1, {0.6f, 1, 0, 2}}}, {}, {},
         {{1, D3DTSS_BUMPENVMAT00, 1.0f}, {1, D3DTSS_TEXTURETRANSFORMFLAGS, projected4}}, 0xffffffff, 0x0000ff},
    };
    device->SetTexture(0, offsets);
    device->SetTexture(1, strip);
    run(bumpScenes);

    // 0.7 is blue; by z (2) green, by w (4) red.
    const Float4 coordinate = {0.7f, 0.5f, 2, 4};
    const std::vector<Scene> projectedScenes = {
        {"tex undivided", vertex, tex, {{0, coordinate}}, {}, {}, {}, 0xffffffff, 0x0000ff},
        {"tex COUNT3 by z", vertex, tex, {{0, coordinate}}, {}, {}, {{0, D3DTSS_TEXTURETRANSFORMFLAGS, projected3}},
         0xffffffff, 0x00ff00},
        {"tex COUNT4 by w", vertex, tex, {{0, coordinate}}, {}, {}, {{0, D3DTSS_TEXTURETRANSFORMFLAGS, projected4}},
         0xffffffff, 0xff0000},
        // A vertex shader writes all four components of the set.
        {"tex PROJECTED alone", vertex, tex, {{0, coordinate}}, {}, {},
         {{0, D3DTSS_TEXTURETRANSFORMFLAGS, float(D3DTTFF_PROJECTED)}}, 0xffffffff, 0xff0000},
    };
    device->SetTexture(0, strip);
    device->SetTexture(1, nullptr);
    run(projectedScenes);

    // Without a vertex shader the set's own size is the declaration's: three
    // components, so PROJECTED alone divides by z.
    struct Vertex {
        float x, y, z, rhw;
        float u, v, w;
    };
    const Vertex quad[4] = {{0, 0, 0.5f, 1, 0.7f, 0.5f, 2}, {float(kWidth), 0, 0.5f, 1, 0.7f, 0.5f, 2},
                            {0, float(kHeight), 0.5f, 1, 0.7f, 0.5f, 2}, {float(kWidth), float(kHeight), 0.5f, 1, 0.7f, 0.5f, 2}};
    device->SetVertexShader(nullptr);
    device->SetPixelShader(pixelShader(tex));
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_PROJECTED);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0));
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3D_OK);
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    EXPECT_TRUE(channelsNear(centre() & 0xffffff, 0x00ff00, 2)) << hex(centre());
}

// The other model 1 texture addressing instructions: texreg2ar and
// texreg2gb sample with two channels of an earlier read, texreg2rgb with its
// red and green, texdp3 and texdp3tex use the dot product of their own
// coordinates with it, texm3x3 gives the three rows' dot products, and bem
// of ps_1_4 offsets coordinates by its stage's bump matrix.
TEST_F(D3d9ShaderInstructions, ModelOneTextureAddressing) {
    // Red, green, blue, white across; the first read's texel has a 0.63, r 0.06, g 0.75, b 0.25.
    IDirect3DTexture9* strip = texture(4, 1, {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffffff});
    IDirect3DTexture9* texel = texture(1, 1, {0xa010c040});
    device->SetTexture(0, texel);
    for (DWORD stage = 0; stage < 4; ++stage) {
        device->SetSamplerState(stage, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        device->SetSamplerState(stage, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        device->SetSamplerState(stage, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        if (stage > 0) device->SetTexture(stage, strip);
    }
    const std::vector<DWORD> vertex = assemble(kConstantCoordinates);
    // MojoShader's assembler refuses texm3x3 (it asks for a cube sampler): written as texm3x3tex, then renamed.
    std::vector<DWORD> texm3x3 = assemble("ps_1_2\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3tex t3, t0\nmov r0, t3\n");
    for (DWORD& token : texm3x3) {
        token = token == 0x4Au ? 0x56u : token;
    }
    const Float4 middle = {0.5f, 0.5f, 0, 1};
    const std::vector<Scene> scenes = {
        {"texreg2ar", vertex, assemble("ps_1_1\ntex t0\ntexreg2ar t1, t0\nmov r0, t1\n"), {{0, middle}}, {}, {}, {},
         0xffffffff, 0x0000ff},
        {"texreg2gb", vertex, assemble("ps_1_1\ntex t0\ntexreg2gb t1, t0\nmov r0, t1\n"), {{0, middle}}, {}, {}, {},
         0xffffffff, 0xffffff},
        {"texreg2rgb", vertex, assemble("ps_1_2\ntex t0\ntexreg2rgb t1, t0\nmov r0, t1\n"), {{0, middle}}, {}, {},
         {}, 0xffffffff, 0xff0000},
        // (0.5, 0.5, 0) . (0.06, 0.75, 0.25) = 0.41
        {"texdp3", vertex, assemble("ps_1_2\ntex t0\ntexdp3 t1, t0\nmov r0, t1\n"),
         {{0, middle}, {1, {0.5f, 0.5f, 0, 1}}}, {}, {}, {}, 0xffffffff, 0x686868},
        {"texdp3tex", vertex, assemble("ps_1_2\ntex t0\ntexdp3tex t1, t0\nmov r0, t1\n"),
         {{0, middle}, {1, {0.5f, 0.5f, 0, 1}}}, {}, {}, {}, 0xffffffff, 0x00ff00},
        {"texm3x3", vertex, texm3x3, {{0, middle}, {1, {0, 0, 1, 0}}, {2, {1, 0, 0, 0}}, {3, {0, 1, 0, 0}}}, {}, {}, {},
         0xffffffff, 0x4010c0},
        // 0.3 + 1 * 0.06 stays on green; with BUMPENVMAT00 = 4, 0.3 + 0.25 is blue.
        {"bem", vertex, assemble("ps_1_4\ntexld r0, t0\nbem r1.rg, t1, r0\nphase\ntexld r1, r1\nmov r0, r1\n"),
         {{0, middle}, {1, {0.3f, 0.5f, 0, 1}}}, {}, {}, {{1, D3DTSS_BUMPENVMAT00, 4.0f}}, 0xffffffff, 0x0000ff},
    };
    run(scenes);
}

// texdepth writes r5.x / r5.y, clamped to 0..1 and 1 where y is 0, as the
// depth the depth test sees: a later quad at 0.4 is drawn over depths above
// it. texm3x2depth does the same with the two dot products of its rows.
TEST_F(D3d9ShaderInstructions, TexdepthIsTheDepthTested) {
    IDirect3DVertexShader9* vertex = vertexShader(kConstantCoordinates);
    IDirect3DPixelShader9* texdepth = pixelShader("ps_1_4\ntexcrd r5, t0\nphase\ntexdepth r5\nmov r0, v0\n");
    IDirect3DPixelShader9* texm3x2depth =
        pixelShader("ps_1_3\ntex t0\ntexm3x2pad t1, t0\ntexm3x2depth t2, t0\nmov r0, v0\n");
    IDirect3DTexture9* white = texture(1, 1, {0xffffffff});
    struct Case {
        const char* what;
        IDirect3DPixelShader9* pixel;
        Float4 coordinates[3];
        uint32_t expected;  // blue: the shader's quad stays in front
    };
    const Case cases[] = {
        {"0.9", texdepth, {{1.8f, 2, 0, 1}}, 0x00ff00},
        {"y = 0 is 1", texdepth, {{0.6f, 0, 0, 1}}, 0x00ff00},
        {"0.15", texdepth, {{0.3f, 2, 0, 1}}, 0x0000ff},
        {"below 0 is 0", texdepth, {{-0.6f, 2, 0, 1}}, 0x0000ff},
        // Rows dotted with the white texel (1, 1, 1): z 0.9, w 1; then z 0.3, w 2.
        {"texm3x2depth 0.9", texm3x2depth, {{0.5f, 0.5f, 0, 1}, {0.3f, 0.3f, 0.3f, 1}, {0.5f, 0.5f, 0, 1}}, 0x00ff00},
        {"texm3x2depth 0.15", texm3x2depth, {{0.5f, 0.5f, 0, 1}, {0.1f, 0.1f, 0.1f, 1}, {1, 0.5f, 0.5f, 1}}, 0x0000ff},
    };
    device->SetTexture(0, white);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
        device->SetVertexShader(vertex);
        device->SetPixelShader(c.pixel);
        device->SetVertexShaderConstantF(0, c.coordinates[0].data(), 3);
        drawClipQuad(0xff0000ff, 0.2f);  // its own depth would hide the quad below
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
        device->SetTexture(0, nullptr);
        drawQuad(0, 0, kWidth, kHeight, 0xff00ff00, 0.4f);
        device->SetTexture(0, white);
        const uint32_t actual = centre() & 0xffffff;
        EXPECT_TRUE(channelsNear(actual, c.expected, 2)) << hex(actual);
    }
}

// nrm divides by the length of xyz whatever it writes; sgn's scratch
// registers need no values; infinite and NaN literals compile; model 1
// pixel shaders see constants clamped to -1..1; texkill of ps_2_0 tests w too.
TEST_F(D3d9ShaderInstructions, ArithmeticCorners) {
    const std::vector<DWORD> nrm = assemble("vs_2_0\ndcl_position v0\nnrm r0, c0\nmov oPos, v0\nmov oD0, r0.xwzy\n");
    const std::vector<DWORD> nrmXy =
        assemble("vs_2_0\ndcl_position v0\nnrm r0.xy, c0\nmov r0.zw, c1\nmov oPos, v0\nmov oD0, r0\n");
    const std::vector<DWORD> sgn = {0xFFFE0200u,
                                    0x0200001Fu, 0x80000000u, dest(kInput, 0),  // dcl_position v0
                                    0x04000022u, dest(kTemp, 0), source(kConst, 0), source(kTemp, 1), source(kTemp, 2),
                                    0x02000001u, dest(kRasterOut, 0), source(kInput, 0),
                                    // mad oD0, r0, c1.x, c1.x
                                    0x04000004u, dest(kColourOut, 0), source(kTemp, 0), source(kConst, 1, 0), source(kConst, 1, 0),
                                    kEnd};
    std::vector<DWORD> nonFinite = assemble("ps_2_0\ndef c0, 7, 8, 9, 1\nmin r0, c0, c1\nmov r0.z, c1.z\nmov oC0, r0\n");
    replaceLiteral(nonFinite, 7, std::numeric_limits<float>::infinity());
    replaceLiteral(nonFinite, 8, -std::numeric_limits<float>::infinity());
    replaceLiteral(nonFinite, 9, std::numeric_limits<float>::quiet_NaN());
    const std::vector<DWORD> pass = assemble(kConstantCoordinates);
    const std::vector<DWORD> clamped = assemble("ps_1_1\nadd r0, c0, c1\n");
    const std::vector<DWORD> clampedDef = assemble("ps_1_1\ndef c0, 2, 0, 0.5, 1\nadd r0, c0, c1\n");
    const std::vector<DWORD> texkill = assemble("ps_2_0\ndcl t0\ntexkill t0\nmov oC0, c0\n");
    const Float4 half = {0.5f, 0.5f, 0.5f, 1}, white = {1, 1, 1, 1};
    const std::vector<Scene> scenes = {
        {"nrm", nrm, {}, {{0, {0.3f, 0, 0.4f, 0.25f}}}, {}, {}, {}, 0, 0x9980cc},
        {"nrm .xy", nrmXy, {}, {{0, {0.3f, 0, 0.4f, 0.25f}}, {1, {0, 0, 0, 0}}}, {}, {}, {}, 0, 0x990000},
        {"sgn", sgn, {}, {{0, {-2, 0, 3, 1}}, {1, {0.5f, 0, 0, 0}}}, {}, {}, {}, 0, 0x0080ff},
        {"infinite and NaN literals", pass, nonFinite, {}, {{1, half}}, {}, {}, 0xffffffff, 0x800080},
        {"ps_1_1 constants clamped", pass, clamped, {}, {{0, {2, 0, 0.5f, 1}}, {1, {-0.5f, 0, 0, 0}}}, {}, {},
         0xffffffff, 0x800080},
        {"ps_1_1 literals clamped", pass, clampedDef, {}, {{1, {-0.5f, 0, 0, 0}}}, {}, {}, 0xffffffff, 0x800080},
        {"texkill keeps w = 1", pass, texkill, {{0, white}}, {{0, {1, 1, 0, 1}}}, {}, {}, 0xffffffff, 0xffff00},
        {"texkill on w = -1", pass, texkill, {{0, {1, 1, 1, -1}}}, {{0, {1, 1, 0, 1}}}, {}, {}, 0xffffffff, 0x0000ff},
    };
    run(scenes);
}

}  // namespace d3d9test
