// fx/fx.dll: every .fx file of data/effects/ is an effect class of its own,
// drawn by its passes with the script's values for the file's parameters.
#include <gtest/gtest.h>

#include "effects/EffectRun.h"

namespace {

using namespace tarvine::test;

// A flat colour over the whole screen from a parameter, with a switch that
// halves it: enough to see each kind of value arrive.
const char* const kFlatFx = R"(
float4 Colour <string UIName = "the colour"; string UIWidget = "Color";> = {0, 1, 0, 1};
float Gain <string UIName = "how bright"; float UIMin = 0; float UIMax = 1;> = 1;
bool Half = false;
float4 FullScreen(float3 p : POSITION) : POSITION { return float4(p, 1); }
float4 Flat() : COLOR { return Colour * Gain * (Half ? 0.5 : 1.0); }
technique Fill { pass P { ZEnable = FALSE; VertexShader = compile vs_2_0 FullScreen(); PixelShader = compile ps_2_0 Flat(); } }
)";

// White wherever the mesh lands through the matrices the effect fills.
const char* const kShapeFx = R"(
float4x4 Transform : WORLDVIEWPROJECTION;
float4 Place(float3 p : POSITION) : POSITION { return mul(float4(p, 1), Transform); }
float4 White() : COLOR { return 1; }
technique Solid { pass P { ZEnable = FALSE; CullMode = NONE; VertexShader = compile vs_2_0 Place(); PixelShader = compile ps_2_0 White(); } }
)";

// Only a pixel shader: the quad goes through the fixed-function vertex stage.
// Red grows to the right, green downwards.
const char* const kPixelShaderOnlyFx = R"(
float4 Gradient(float2 uv : TEXCOORD0) : COLOR { return float4(uv.x, uv.y, 0.5, 1); }
technique T { pass P { PixelShader = compile ps_2_0 Gradient(); } }
)";

EffectRunResult runFx(const std::string& effects) {
    return runEffects("module fx/fx.dll\nmodule fx/object.dll\n" + effects + "frames 2\ndump 1\n", {1}, {}, {}, [](RunFolder& folder) {
        folder.writeFile("data/effects/flat.fx", kFlatFx);
        folder.writeFile("data/effects/shape.fx", kShapeFx);
        folder.writeFile("data/effects/gradient.fx", kPixelShaderOnlyFx);
        folder.writeFile("data/effects/broken.fx", "technique T { pass P { Nonsense = 1; } }\n");
    });
}

}  // namespace

TEST(FxModule, AnEffectFileIsAClassWithItsParameters) {
    struct Case {
        const char* params;
        uint32_t expected;  // RGB at the centre
    } cases[] = {
        {"", 0x00ff00},                                      // the file's initial values
        {"param Colour #FF0000\n", 0xff0000},                // a colour as text
        {"param Colour 0 0 1 1\nparam Gain 0.5\n", 0x000080},  // numbers, and a float in its range
        {"param Colour #FFFFFF\nparam Half 1\n", 0x808080},  // a switch
    };
    for (const Case& c : cases) {
        EffectRunResult r = runFx(std::string("effect fx.flat flat 0\n") + c.params);
        ASSERT_EQ(r.dumps.size(), 1u) << r.run.out << r.driverReport;
        uint32_t centre = r.dumps[0].at(r.dumps[0].width / 2, r.dumps[0].height / 2) & 0xffffff;
        EXPECT_LE(colourDistance(centre, c.expected), 1) << c.params << std::hex << centre;
        EXPECT_EQ(r.driverReport, "") << c.params;
    }
}

TEST(FxModule, AFileThatDoesNotBuildIsLeftOutWithItsMessages) {
    EffectRunResult r = runFx("effect fx.flat flat 0\n");
    ASSERT_EQ(r.dumps.size(), 1u);
    EXPECT_NE(r.run.out.find("ERROR data/effects/broken.fx:1:24: 'Nonsense' is no state an effect can set"),
              std::string::npos)
        << r.run.out;
    EXPECT_NE(r.run.out.find("fx: 'data/effects/broken.fx' does not build (the errors above): the class 'fx.broken' is left out\r\n"),
              std::string::npos)
        << r.run.out;
}

// The script driver asks for the class of a file that does not build: the
// compiler's messages come first, one a line with no line break written out in
// them, then the fx module's and the driver's lines, each saying what caused it.
TEST(FxModule, TheClassOfAFileThatDoesNotBuildIsReportedAsItsConsequence) {
    RunFolder folder;
    folder.installModule(std::string(TARVINE_BUILD_DIR) + "/fx/demoxml.dll");
    folder.installModule(std::string(TARVINE_BUILD_DIR) + "/fx/fx.dll", "fx.dll");
    folder.writeFile("data/effects/Grad.fx",
                     "float4 Shade(float2 uv : TEXCOORD0) : COLOR { return float4(uv, 0, 1) + undefinedThing; }\n"
                     "technique T { pass P { PixelShader = compile ps_2_0 Shade(); } }\n");
    folder.writeFile("script.txt", "<demo><module file=\"fx/fx.dll\"/>\n<effect class=\"fx.grad\" name=\"g\" bank=\"0\"/>"
                                   "<timeline end=\"1\"/></demo>\n");
    RunResult run = folder.run();
    std::string log = folder.readFile("log.txt");
    EXPECT_EQ(log.find("\\n"), std::string::npos) << log;
    size_t firstError = log.find("ERROR data/effects/Grad.fx:1:");
    size_t leftOut = log.find("fx: 'data/effects/Grad.fx' does not build (the errors above): the class 'fx.Grad' is left out\r\n");
    size_t consequence = log.find("ERROR script.txt:2:1: effect class 'fx.grad' exists (data/effects/Grad.fx) but does not "
                                  "build: see the first ERROR data/effects/Grad.fx line above\r\n");
    ASSERT_NE(firstError, std::string::npos) << log;
    EXPECT_NE(log.find("undefinedThing", firstError), std::string::npos) << log;
    ASSERT_NE(leftOut, std::string::npos) << log;
    ASSERT_NE(consequence, std::string::npos) << log;
    EXPECT_LT(firstError, leftOut);
    EXPECT_LT(leftOut, consequence);
    EXPECT_EQ(log.find("unknown effect class"), std::string::npos) << log;

    // Without fx/fx.dll in the script the class is unknown, as any other.
    folder.writeFile("script.txt", "<demo><effect class=\"fx.grad\" name=\"g\" bank=\"0\"/><timeline end=\"1\"/></demo>\n");
    folder.run();
    EXPECT_NE(folder.readFile("log.txt").find("unknown effect class 'fx.grad'"), std::string::npos) << folder.readFile("log.txt");
}

// Typos that crashed the HLSL compiler, and with it the host, at the load of
// fx/fx.dll: the effect reader stops some, the compiler's crash the others.
TEST(FxModule, ATypoThatCrashesTheShaderCompilerIsAMessageAndTheShowGoesOn) {
    struct Case {
        const char* fx;
        const char* message;
    } cases[] = {
        {"float4 F(float2 [uv : TEXCOORD0) : COLOR { return 1; }\n"
         "technique T { pass P { PixelShader = compile ps_2_0 F(); } }\n",
         "ERROR data/effects/typo.fx:1:1: the HLSL compiler crashed on this source (Segmentation fault)"},
        {"float A;\nfloat4 A;\nfloat4 F() : COLOR { return A; }\n"
         "technique T { pass P { PixelShader = compile ps_2_0 F(); } }\n",
         "ERROR data/effects/typo.fx:2:8: the parameter 'A' is declared twice"},
        {"float4 Colour = {0, 1, 0, 1};\nin \nfloat4 F() : COLOR { return Colour; }\n"
         "technique T { pass P { PixelShader = compile ps_2_0 F(); } }\n",
         "ERROR data/effects/typo.fx:3:8: expected ';' after the declaration, found 'F'"},
    };
    for (const Case& c : cases) {
        EffectRunResult r = runEffects("module fx/fx.dll\neffect fx.flat flat 0\nframes 2\ndump 1\n", {1}, {}, {},
                                       [&](RunFolder& folder) {
                                           folder.writeFile("data/effects/flat.fx", kFlatFx);
                                           folder.writeFile("data/effects/typo.fx", c.fx);
                                       });
        EXPECT_EQ(r.run.exitStatus, 0) << c.fx << r.run.out;
        ASSERT_EQ(r.dumps.size(), 1u) << c.fx << r.run.out;
        EXPECT_LE(colourDistance(r.dumps[0].at(r.dumps[0].width / 2, r.dumps[0].height / 2) & 0xffffff, 0x00ff00), 1)
            << "the other effect draws";
        EXPECT_NE(r.run.out.find(c.message), std::string::npos) << r.run.out;
        EXPECT_NE(r.run.out.find("fx: 'data/effects/typo.fx' does not build"), std::string::npos) << r.run.out;
    }
}

TEST(FxModule, AStockShapeIsDrawnThroughTheMatricesTheEffectFills) {
    EffectRunResult r = runFx("effect fx.shape s 0\nparam mesh sphere\n");
    ASSERT_EQ(r.dumps.size(), 1u) << r.run.out << r.driverReport;
    const Picture& p = r.dumps[0];
    EXPECT_EQ(p.at(p.width / 2, p.height / 2) & 0xffffff, 0xffffffu) << "the sphere in the middle";
    EXPECT_EQ(p.at(2, 2) & 0xffffff, 0u) << "the corners are clear";
    size_t lit = p.litPixels();
    EXPECT_GT(lit, p.pixels.size() / 20);
    EXPECT_LT(lit, p.pixels.size() / 2) << "a sphere, not the whole screen";
}

// The torus of `object` leaves its world, view and projection, culling and
// depth test on the device; a pass that sets only a pixel shader still covers
// the screen with its quad as it does on a clean device (as --shot draws it).
TEST(FxModule, APassWithOnlyAPixelShaderDrawsTheSameAfterAnotherEffect) {
    EffectRunResult alone = runFx("effect fx.gradient g 1\n");
    EffectRunResult after = runFx("effect object knot 0\nparam spin 90\neffect fx.gradient g 1\n");
    ASSERT_EQ(alone.dumps.size(), 1u) << alone.run.out << alone.driverReport;
    ASSERT_EQ(after.dumps.size(), 1u) << after.run.out << after.driverReport;
    const Picture& a = alone.dumps[0];
    const Picture& b = after.dumps[0];
    uint32_t w = a.width - 1, h = a.height - 1;
    EXPECT_LE(colourDistance(a.at(0, 0), 0x000080), 3) << std::hex << a.at(0, 0);
    EXPECT_LE(colourDistance(a.at(w, 0), 0xff0080), 3) << std::hex << a.at(w, 0);
    EXPECT_LE(colourDistance(a.at(w, h), 0xffff80), 3) << std::hex << a.at(w, h);
    ASSERT_EQ(a.pixels.size(), b.pixels.size());
    size_t differing = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) differing += colourDistance(a.pixels[i], b.pixels[i]) > 1;
    EXPECT_EQ(differing, 0u) << "of " << a.pixels.size() << " pixels";
}
