// Live reload in whole runs of the real tarvine: the script saved while the
// show runs, with a changed parameter, a new effect and then an error; a
// module rebuilt under the show, and a build that does not load.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>

#include "DriverRun.h"

using tarvine::test::DriverRun;
using tarvine::test::probeModule;
using tarvine::test::RunResult;

namespace {

// The probe closes the show at frame 400; until then the test edits.
std::string probeScript(const std::string& value, const std::string& more = "") {
    return "<demo><options fixedframerate=\"50\"/>\n" + std::string(probeModule) +
           "<effect class=\"probe\" name=\"p\" bank=\"0\"><param name=\"value\" value=\"" + value +
           "\"/><param name=\"press\" value=\"400:27\"/></effect>\n" + more + "<timeline end=\"60\"/></demo>\n";
}

class LiveReload : public DriverRun {
protected:
    // Waits (at most ten seconds) until the log holds the text after the
    // place where the text waited for last was found (the log of a long run
    // is not read again from its start every time).
    bool waitFor(const std::string& text) {
        for (int i = 0; i < 1000; ++i) {
            std::ifstream file(folder.file("log.txt"), std::ios::binary);
            file.seekg(static_cast<std::streamoff>(found));
            std::string rest((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            if (size_t at = rest.find(text); at != std::string::npos) {
                found += at;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // The colour (RRGGBB) of the next middle pixel the probe "p" logs after
    // the last text waited for; empty when none comes.
    std::string nextPixel() {
        if (!waitFor("probe pixel p ")) return {};
        std::string rest = folder.readFile("log.txt").substr(found);
        size_t end = rest.find_first_of("\r\n");
        if (end == std::string::npos) return {};
        size_t colour = rest.rfind(' ', end);
        found += end;
        return rest.substr(colour + 1, end - colour - 1);
    }
    size_t found = 0;
    // Saves a file as editors and linkers do: a new file renamed over the old.
    void save(const std::string& relative, const std::string& contents) {
        folder.writeFile(relative + ".new", contents);
        std::filesystem::rename(folder.file(relative + ".new"), folder.file(relative));
    }
};

}  // namespace

TEST_F(LiveReload, ASavedScriptAppliesAtOnceAndOneWithErrorsLeavesTheShow) {
    std::future<RunResult> show = std::async(std::launch::async, [&] { return run(probeScript("2")); });
    ASSERT_TRUE(waitFor("probe render p"));
    save("script.txt", probeScript("5", "<effect class=\"probe\" name=\"q\" bank=\"1\"/>\n"));
    ASSERT_TRUE(waitFor("reload: script.txt read again")) << folder.readFile("log.txt");
    ASSERT_TRUE(waitFor("probe render q"));
    save("script.txt", probeScript("7", "<efect/>\n"));
    ASSERT_TRUE(waitFor("has errors; the show goes on as it was"));
    RunResult result = show.get();
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(logHas("1 effects kept, 1 made, 0 released")) << log;
    EXPECT_TRUE(logHas("ERROR script.txt:4:1: unknown element <efect>")) << log;
    // p kept its state (one init) and took the new value; q was made and initialised.
    size_t inits = 0;
    for (size_t at = log.find("probe init p"); at != std::string::npos; at = log.find("probe init p", at + 1)) ++inits;
    EXPECT_EQ(inits, 1u);
    EXPECT_TRUE(logHas("probe init q")) << log;
    bool sawFive = false, sawSeven = false;
    for (const tarvine::test::Render& r : renders()) {
        sawFive = sawFive || (r.effect == "p" && r.value == 5.0f);
        sawSeven = sawSeven || (r.effect == "p" && r.value == 7.0f);
    }
    EXPECT_TRUE(sawFive);
    EXPECT_FALSE(sawSeven) << "a script with errors changes nothing";
}

TEST_F(LiveReload, ARebuiltModuleIsLoadedAgainAndABrokenBuildLeavesTheOldOne) {
    std::future<RunResult> show = std::async(std::launch::async, [&] { return run(probeScript("3")); });
    ASSERT_TRUE(waitFor("probe render p"));
    save("fx/probe.dll", folder.readFile("fx/probe.dll"));   // the same build, saved again
    ASSERT_TRUE(waitFor("reload: fx/probe.dll rebuilt, 1 effects made anew")) << folder.readFile("log.txt");
    save("fx/probe.dll", "not a shared library");
    ASSERT_TRUE(waitFor("WARNING reload: the rebuilt fx/probe.dll did not load"));
    RunResult result = show.get();
    EXPECT_EQ(result.exitStatus, 0);
    size_t inits = 0;
    for (size_t at = log.find("probe init p"); at != std::string::npos; at = log.find("probe init p", at + 1)) ++inits;
    EXPECT_EQ(inits, 2u) << "made anew once, from the new build\n" << log;
    std::vector<tarvine::test::Render> seen = renders();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().value, 3.0f) << "with the script's parameters";
    EXPECT_GT(seen.back().time, 1.0f);
}

// A build copied over the module's own file (cp truncates it and writes it
// anew) while its code runs: the running code is a private copy, so the
// show goes on and takes the new build; no copy is left behind.
TEST_F(LiveReload, AModuleFileOverwrittenInPlaceIsARebuild) {
    folder.writeFile("temporary/keep", "");
    folder.writeFile("script.txt", probeScript("4"));
    std::future<RunResult> show = std::async(std::launch::async, [&] {
        return folder.run({}, {{"TMPDIR", folder.file("temporary")}}, 30);
    });
    ASSERT_TRUE(waitFor("probe render p"));
    std::string build = folder.readFile("fx/probe.dll");
    folder.writeFile("fx/probe.dll", build);
    ASSERT_TRUE(waitFor("reload: fx/probe.dll rebuilt, 1 effects made anew")) << folder.readFile("log.txt");
    folder.writeFile("fx/demoxml.dll", folder.readFile("fx/demoxml.dll"));   // the driver too
    RunResult result = show.get();
    log = folder.readFile("log.txt");
    EXPECT_EQ(result.exitStatus, 0) << log;
    EXPECT_GT(renders().back().time, 1.0f) << log;
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.file("temporary"))) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"keep"});
}

// A script that becomes a link to a named pipe is no version to read: the
// show goes on without waiting for a writer. A pipe as the script at the
// start is refused at once.
TEST_F(LiveReload, AScriptReplacedByANamedPipeDoesNotHoldTheShow) {
    ASSERT_EQ(mkfifo(folder.file("pipe").c_str(), 0600), 0);
    std::future<RunResult> show = std::async(std::launch::async, [&] { return run(probeScript("2")); });
    ASSERT_TRUE(waitFor("probe render p"));
    std::filesystem::remove(folder.file("script.txt"));
    std::filesystem::create_symlink("pipe", folder.file("script.txt"));
    RunResult result = show.get();   // killed after 30 s if it waited on the pipe
    EXPECT_NE(result.exitStatus, -1) << log;
    EXPECT_GT(renders().size(), 300u) << log;

    result = folder.run({}, {}, 30);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_NE(folder.readFile("log.txt").find("ERROR script script.txt: the file cannot be read"), std::string::npos)
        << folder.readFile("log.txt");
}

// One effect renamed on every save: each save releases one effect and makes
// one, for far more saves than the kernel's 128 effect places. A save that
// asks for more effects than the table holds says how many it could not make.
TEST_F(LiveReload, RenamingAnEffectOnEverySaveNeverRunsOutOfPlaces) {
    auto script = [](const std::string& effects) {
        return "<demo><options fixedframerate=\"50\"/>\n" + std::string(probeModule) +
               "<effect class=\"probe\" name=\"p\" bank=\"0\"/>\n" + effects + "<timeline end=\"600\"/></demo>\n";
    };
    auto renamed = [](int n) { return "<effect class=\"probe\" name=\"r" + std::to_string(n) + "\" bank=\"1\"/>\n"; };
    folder.writeFile("script.txt", script(renamed(0)));
    std::future<RunResult> show = std::async(std::launch::async, [&] { return folder.run({}, {}, 110); });
    ASSERT_TRUE(waitFor("probe render r0"));
    for (int n = 1; n <= 200; ++n) {
        save("script.txt", script(renamed(n)));
        ASSERT_TRUE(waitFor("probe render r" + std::to_string(n) + " ")) << folder.readFile("log.txt");
    }
    std::string many;
    // With p, as many as a script may name; the driver's own effects (its overlay
    // layer and loading marks) hold the last places.
    for (int n = 0; n < 127; ++n) many += "<effect class=\"probe\" name=\"m" + std::to_string(n) + "\"/>\n";
    save("script.txt", script(many));
    ASSERT_TRUE(waitFor("could not be made (see the errors above)")) << folder.readFile("log.txt");
    save("script.txt", script("<effect class=\"probe\" name=\"closer\" bank=\"1\"><param name=\"press\" value=\"2:27\"/></effect>\n"));
    RunResult result = show.get();
    log = folder.readFile("log.txt");
    size_t renames = 0;
    for (size_t at = log.find("1 effects kept, 1 made, 1 released\r\n"); at != std::string::npos;
         at = log.find("1 effects kept, 1 made, 1 released\r\n", at + 1)) {
        ++renames;
    }
    EXPECT_EQ(renames, 200u) << log;
    EXPECT_TRUE(logHas("could not create effect probe: all 128 effect places are taken")) << log;
    size_t full = log.find("could not be made (see the errors above)");
    ASSERT_NE(full, std::string::npos);
    std::string line = log.substr(log.rfind("reload: ", full), full - log.rfind("reload: ", full));
    EXPECT_NE(line.find(": 1 effects kept, "), std::string::npos) << line;   // the place-less ones are not counted kept
    EXPECT_TRUE(logHas("probe render closer")) << log;
    EXPECT_EQ(result.exitStatus, 0);
}

namespace {

// A scene file of no textures and `records` records, whose value0 is
// `value`; `cut` bytes short of whole.
std::string sceneFile(uint32_t value, uint32_t records, size_t cut = 0) {
    std::string file(36 + 36 * records, '\0');
    auto put = [&](size_t at, uint32_t word) {
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<char>(word >> (8 * i));
    };
    put(20, records);
    put(24, value);
    return file.substr(0, file.size() - cut);
}

}  // namespace

// A scene file saved while the show runs reaches the module that loaded it,
// which loads it again; a truncated or emptied save is an error on the log
// and the module keeps the last good scene; saved whole again, it loads.
TEST_F(LiveReload, ASavedSceneFileIsLoadedAgainAndATruncatedOneKeepsTheLastGoodOne) {
    folder.writeFile("data/scenes/s.zen", sceneFile(7, 1));
    std::string script = probeScript("1");
    script.insert(script.find("</effect>"), "<param name=\"scene\" value=\"s.zen\"/>");
    folder.writeFile("script.txt", script);
    std::future<RunResult> show = std::async(std::launch::async, [&] { return folder.run({}, {}, 60); });
    ASSERT_TRUE(waitFor("probe scene p value0 7 records 1")) << folder.readFile("log.txt");

    save("data/scenes/s.zen", sceneFile(8, 2, 1));
    ASSERT_TRUE(waitFor("ERROR data/scenes/s.zen:1:1: the scene file ends before its layout says (107 bytes)"))
        << folder.readFile("log.txt");
    EXPECT_TRUE(waitFor("probe scene p kept 7")) << folder.readFile("log.txt");
    ASSERT_TRUE(waitFor("reload: data/scenes/s.zen saved at")) << folder.readFile("log.txt");

    save("data/scenes/s.zen", "");
    EXPECT_TRUE(waitFor("ERROR data/scenes/s.zen:1:1: the scene file ends before its layout says (0 bytes)"))
        << folder.readFile("log.txt");
    EXPECT_TRUE(waitFor("probe scene p kept 7")) << folder.readFile("log.txt");

    save("data/scenes/s.zen", sceneFile(9, 2));
    EXPECT_TRUE(waitFor("probe scene p value0 9 records 2")) << folder.readFile("log.txt");
    RunResult result = show.get();
    EXPECT_EQ(result.exitStatus, 0);
}

namespace {

// A shader effect (over data/effects/black.fx, which clears the frame)
// under a probe that logs the middle pixel of each frame.
std::string shaderScript(const std::string& effectClass, const std::string& more = "", const std::string& params = "") {
    return "<demo><options fixedframerate=\"50\"/>\n<module file=\"fx/fx.dll\"/>\n" + std::string(probeModule) +
           "<effect class=\"fx.black\" name=\"clear\" bank=\"0\"/>\n<effect class=\"" + effectClass + "\" name=\"s\" bank=\"0\">" + params + "</effect>\n"
           "<effect class=\"probe\" name=\"p\" bank=\"1\"><param name=\"pixel\" value=\"1\"/></effect>\n" + more +
           "<timeline end=\"100\"/></demo>\n";
}

// The colour of a parameter plus a tint from an #include file.
std::string colourFx(const std::string& colour) {
    return "#include \"tint.fxh\"\nfloat4 Colour = {" + colour + "};\n"
           "float4 F() : COLOR { return Colour + Tint(); }\n"
           "technique T { pass P { PixelShader = compile ps_2_0 F(); } }\n";
}

std::string tint(const std::string& colour) { return "float4 Tint() { return float4(" + colour + "); }\n"; }

// A solid 2 x 2 picture, an uncompressed TGA.
std::string solidTga(uint8_t r, uint8_t g, uint8_t b) {
    std::string tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0x20};
    for (int i = 0; i < 4; ++i) tga += {static_cast<char>(b), static_cast<char>(g), static_cast<char>(r)};
    return tga;
}

class LiveShaders : public LiveReload {
protected:
    LiveShaders() {
        folder.installModule(std::string(TARVINE_BUILD_DIR) + "/fx/fx.dll", "fx.dll");
        folder.writeFile("data/effects/black.fx", "float4 F() : COLOR { return float4(0, 0, 0, 1); }\n"
                                                  "technique T { pass P { PixelShader = compile ps_2_0 F(); } }\n");
    }
    // Ends the show: a new probe that presses Escape at its third frame.
    RunResult close(std::future<RunResult>& show, const std::string& effectClass, const std::string& params = "") {
        save("script.txt", shaderScript(effectClass, "<effect class=\"probe\" name=\"closer\" bank=\"2\">"
                                                     "<param name=\"press\" value=\"2:27\"/></effect>\n", params));
        RunResult result = show.get();
        log = folder.readFile("log.txt");
        return result;
    }
};

}  // namespace

// An .fx saved while the show runs draws in the next frames; a typo keeps the
// last good picture with the error in the log and on the overlay's line, the
// fix clears it; an #include file saved counts as the .fx saved; a new .fx
// is a class the next script save can use.
TEST_F(LiveShaders, ASavedEffectFileDrawsAtOnceAndATypoKeepsTheLastGoodOne) {
    folder.writeFile("data/effects/tint.fxh", tint("0, 0, 0, 0"));
    folder.writeFile("data/effects/colour.fx", colourFx("1, 0, 0, 1"));
    folder.writeFile("script.txt", shaderScript("fx.colour"));
    std::future<RunResult> show = std::async(std::launch::async, [&] { return folder.run({"script.txt", "--overlay"}, {}, 60); });
    ASSERT_TRUE(waitFor("probe pixel p"));
    EXPECT_EQ(nextPixel(), "ff0000");

    save("data/effects/colour.fx", colourFx("0, 1, 0, 1"));
    ASSERT_TRUE(waitFor("reload: data/effects/colour.fx built again")) << folder.readFile("log.txt");
    EXPECT_TRUE(waitFor("00ff00\r\n")) << folder.readFile("log.txt");

    save("data/effects/colour.fx", colourFx("0, 0, 1, 1") + "oops\n");
    ASSERT_TRUE(waitFor("fx: 'data/effects/colour.fx' no longer builds")) << folder.readFile("log.txt");
    EXPECT_EQ(nextPixel(), "00ff00") << "the last good build draws";

    save("data/effects/colour.fx", colourFx("0, 0, 1, 1"));
    ASSERT_TRUE(waitFor("reload: data/effects/colour.fx built again")) << folder.readFile("log.txt");
    EXPECT_TRUE(waitFor("0000ff\r\n")) << folder.readFile("log.txt");

    save("data/effects/tint.fxh", tint("1, 0, 0, 0"));
    ASSERT_TRUE(waitFor("reload: data/effects/colour.fx built again")) << folder.readFile("log.txt");
    EXPECT_TRUE(waitFor("ff00ff\r\n")) << folder.readFile("log.txt");

    folder.writeFile("data/effects/fresh.fx", "float4 F() : COLOR { return float4(1, 1, 0, 1); }\n"
                                              "technique T { pass P { PixelShader = compile ps_2_0 F(); } }\n");
    save("script.txt", shaderScript("fx.fresh"));
    ASSERT_TRUE(waitFor("reload: data/effects/fresh.fx is new")) << folder.readFile("log.txt");
    EXPECT_TRUE(waitFor("ffff00\r\n")) << folder.readFile("log.txt");

    RunResult result = close(show, "fx.fresh");
    EXPECT_EQ(result.exitStatus, 0) << log;
    size_t error = log.find("ERROR data/effects/colour.fx:");
    ASSERT_NE(error, std::string::npos) << log;
    EXPECT_LT(error, log.find("fx: 'data/effects/colour.fx' no longer builds")) << log;
}

// A texture saved while the show runs is loaded into the texture the effect
// holds; a file that does not decode leaves the picture as it was.
TEST_F(LiveShaders, ASavedTextureIsDrawnInTheNextFramesAndABrokenOneIsNot) {
    folder.writeFile("data/textures/solid.tga", solidTga(255, 0, 0));
    folder.writeFile("data/effects/pic.fx",
                     "texture Picture <string ResourceName = \"data/textures/solid.tga\";>;\n"
                     "sampler At = sampler_state { Texture = <Picture>; };\n"
                     "float4 F(float2 uv : TEXCOORD0) : COLOR { return tex2D(At, uv); }\n"
                     "technique T { pass P { PixelShader = compile ps_2_0 F(); } }\n");
    folder.writeFile("script.txt", shaderScript("fx.pic"));
    std::future<RunResult> show = std::async(std::launch::async, [&] { return folder.run({}, {}, 60); });
    ASSERT_TRUE(waitFor("probe pixel p"));
    EXPECT_EQ(nextPixel(), "ff0000");
    save("data/textures/solid.tga", solidTga(0, 0, 255));
    ASSERT_TRUE(waitFor("reload: the texture data/textures/solid.tga read again")) << folder.readFile("log.txt");
    EXPECT_TRUE(waitFor("0000ff\r\n")) << folder.readFile("log.txt");
    save("data/textures/solid.tga", "not a picture");
    ASSERT_TRUE(waitFor("WARNING reload: data/textures/solid.tga: does not decode")) << folder.readFile("log.txt");
    EXPECT_EQ(nextPixel(), "0000ff");
    RunResult result = close(show, "fx.pic");
    EXPECT_EQ(result.exitStatus, 0) << log;
}

namespace {

// A square of two triangles from (x0, y0) to (x1, y1) at z 0, as an .x text file.
std::string squareX(float x0, float y0, float x1, float y1) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "xof 0302txt 0032\nMesh Square {\n 4;\n %g;%g;0.0;, %g;%g;0.0;, %g;%g;0.0;, %g;%g;0.0;;\n"
                  " 2;\n 3;0,1,2;,\n 3;0,2,3;;\n}\n",
                  x0, y0, x0, y1, x1, y1, x1, y0);
    return text;
}

}  // namespace

// A mesh an effect draws from an .x file, saved while the show runs, is read
// again by the effect; a file that no longer loads leaves the last mesh.
TEST_F(LiveShaders, ASavedMeshIsDrawnInTheNextFramesAndABrokenOneIsNot) {
    folder.writeFile("data/meshes/square.x", squareX(-1, -1, 1, 1));
    folder.writeFile("data/effects/solid.fx",
                     "float4x4 Transform : WORLDVIEWPROJECTION;\n"
                     "float4 Place(float3 p : POSITION) : POSITION { return mul(float4(p, 1), Transform); }\n"
                     "float4 White() : COLOR { return 1; }\n"
                     "technique T { pass P { CullMode = NONE; VertexShader = compile vs_2_0 Place();"
                     " PixelShader = compile ps_2_0 White(); } }\n");
    const std::string params = "<param name=\"mesh\" value=\"data/meshes/square.x\"/><param name=\"spin\" value=\"0\"/>";
    folder.writeFile("script.txt", shaderScript("fx.solid", "", params));
    std::future<RunResult> show = std::async(std::launch::async, [&] { return folder.run({}, {}, 60); });
    ASSERT_TRUE(waitFor("probe pixel p"));
    EXPECT_EQ(nextPixel(), "ffffff") << folder.readFile("log.txt");
    save("data/meshes/square.x", squareX(1.5f, 1.5f, 2, 2));   // away from the middle
    ASSERT_TRUE(waitFor("reload: the mesh data/meshes/square.x of 's' read again")) << folder.readFile("log.txt");
    EXPECT_TRUE(waitFor(" 000000\r\n")) << folder.readFile("log.txt");
    save("data/meshes/square.x", "xof 0302txt 0032\nMesh Square {\n 4;\n");
    ASSERT_TRUE(waitFor("ERROR data/meshes/square.x:1:1: the mesh does not load")) << folder.readFile("log.txt");
    EXPECT_EQ(nextPixel(), "000000");
    RunResult result = close(show, "fx.solid", params);
    EXPECT_EQ(result.exitStatus, 0) << log;
}
