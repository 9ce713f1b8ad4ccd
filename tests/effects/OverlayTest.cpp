// The driver's overlay on a read-back frame: the real tarvine with the real
// driver, --overlay and --shot, and the PNG read back as text by matching the
// 5 x 7 glyph designs on the overlay's grid (cells of 12 x 18 pixels from
// 8, 6; two pixels a dot).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "GlyphDesigns.h"
#include "effects/EffectRun.h"

namespace tarvine::test {
namespace {

int redAt(const Picture& picture, uint32_t x, uint32_t y) { return red(picture.at(x, y)); }

// The characters of one cell: its design's character, or '\1' for none.
char readCell(const Picture& shot, uint32_t left, uint32_t top) {
    uint8_t rows[7] = {};
    for (uint32_t y = 0; y < 7; ++y) {
        for (uint32_t x = 0; x < 5; ++x) {
            if (redAt(shot, left + 2 * x + 1, top + 2 * y + 1) > 128) rows[y] |= static_cast<uint8_t>(0x10 >> x);
        }
    }
    for (const fx::Design& design : fx::designs) {
        if (std::equal(rows, rows + 7, design.rows)) return design.character;
    }
    return '\1';
}

// Every row of the overlay as text, blanks and unreadable cells at its ends dropped.
std::string readOverlay(const Picture& shot) {
    std::string text;
    for (uint32_t top = 6; top + 14 <= shot.height; top += 18) {
        std::string row;
        for (uint32_t left = 8; left + 10 <= shot.width; left += 12) row += readCell(shot, left, top);
        size_t first = row.find_first_not_of(" \1"), last = row.find_last_not_of(" \1");
        if (first != std::string::npos) text += (text.empty() ? "" : " ") + row.substr(first, last - first + 1);
    }
    return text;
}

// A missing texture makes a warning longer than a row of the window, with
// every punctuation mark in it; it is the overlay's last problem.
TEST(Overlay, ALongMessageWrapsWholeOnAnOpaquePanelWithEveryCharacterDrawn) {
    RunFolder folder;
    folder.installModule(std::string(TARVINE_BUILD_DIR) + "/fx/demoxml.dll");
    for (const char* module : {"background.dll", "image.dll"}) {
        folder.installModule(std::string(TARVINE_BUILD_DIR) + "/fx/" + module, module);
    }
    const std::string name = R"(;&$@[]\^`{|}~#%*+=_!?"()<>.png)";
    std::string escaped = name;
    for (auto [from, to] : {std::pair<std::string, std::string>{"&", "&amp;"}, {"<", "&lt;"}, {">", "&gt;"}, {"\"", "&quot;"}}) {
        for (size_t at = escaped.find(from); at != std::string::npos; at = escaped.find(from, at + to.size())) {
            escaped.replace(at, from.size(), to);
        }
    }
    folder.writeFile("script.txt",
                     "<demo><display width=\"480\" height=\"480\"/>\n"
                     "<module file=\"fx/background.dll\"/><module file=\"fx/image.dll\"/>\n"
                     "<effect class=\"background\" name=\"bg\" bank=\"0\"><param name=\"top\" value=\"#FFFFFF\"/>"
                     "<param name=\"gradient\" value=\"off\"/></effect>\n"
                     "<effect class=\"image\" name=\"picture\" bank=\"1\"><param name=\"texture\" value=\"" + escaped +
                     "\"/></effect>\n<timeline end=\"5\"/></demo>\n");
    RunResult run = folder.run({"script.txt", "--shot", "1", "shot.png", "--overlay"});
    std::string log = folder.readFile("log.txt");
    ASSERT_NE(log.find("WARNING script.txt:4:"), std::string::npos) << log;
    Picture shot = readPngPicture(folder.file("shot.png"));
    ASSERT_EQ(shot.width, 480u) << log;

    std::string text = readOverlay(shot);
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_NE(text.find("LAST: SCRIPT.TXT:4: THE VALUE '" + upper + "' OF PARAMETER 'TEXTURE' NAMES THE TEXTURE"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("WHICH CANNOT BE READ; THE EFFECT GOES WITHOUT IT F1: KEYS"), std::string::npos)
        << "the message's end, on rows of its own\n" << text;

    // The graph's line at the frame budget: one grey row across its 240 bars.
    bool budgetLine = false;
    for (uint32_t y = 0; y < shot.height && !budgetLine; ++y) {
        uint32_t grey = 0;
        for (uint32_t x = 8; x < 248; ++x) grey += std::abs(redAt(shot, x, y) - 0xC0) < 8;
        budgetLine = grey == 240;
    }
    EXPECT_TRUE(budgetLine);

    // Over white, the panel between the letters stays dark.
    for (uint32_t y : {2u, 100u, 200u}) EXPECT_LT(redAt(shot, 3, y), 40) << y;
}

// A live run: the fx module drawing data/effects/c.fx, under the driver's
// overlay, and the probe saving each frame shown as front.png.
class LiveOverlay : public ::testing::Test {
protected:
    LiveOverlay() {
        folder.installModule(std::string(TARVINE_BUILD_DIR) + "/fx/demoxml.dll");
        folder.installModule(std::string(TARVINE_BUILD_DIR) + "/fx/fx.dll", "fx.dll");
        folder.installTestModule("driverprobe.dll", "probe.dll");
    }
    static std::string script(const std::string& more = "") {
        return "<demo><options fixedframerate=\"50\"/>\n<module file=\"fx/fx.dll\"/><module file=\"fx/probe.dll\"/>\n"
               "<effect class=\"fx.c\" name=\"c\" bank=\"0\"/>\n"
               "<effect class=\"probe\" name=\"p\" bank=\"1\"><param name=\"front\" value=\"front.png\"/></effect>\n" +
               more + "<timeline end=\"100\"/></demo>\n";
    }
    static std::string effect(const std::string& body) {
        return "float4 F() : COLOR { return float4(0, 0, 0, 1); }\n" + body +
               "technique T { pass P { PixelShader = compile ps_2_0 F(); } }\n";
    }
    void save(const std::string& relative, const std::string& contents) {
        folder.writeFile(relative + ".new", contents);
        std::filesystem::rename(folder.file(relative + ".new"), folder.file(relative));
    }
    // The overlay of the frames shown, until one holds the text (at most ten seconds).
    std::string waitForOverlay(const std::string& text) {
        std::string seen;
        for (int i = 0; i < 500 && seen.find(text) == std::string::npos; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            Picture shot = readPngPicture(folder.file("front.png"));
            if (!shot.empty()) seen = readOverlay(shot);
        }
        return seen;
    }
    RunFolder folder;
};

// The overlay's file line: the last watched file saved and its state, its
// first error while it does not build, RELOADED once it builds again.
TEST_F(LiveOverlay, TheFileLineShowsTheLastSavedFileWithItsFirstErrorAndThenReloaded) {
    folder.writeFile("data/effects/c.fx", effect(""));
    folder.writeFile("script.txt", script());
    std::future<RunResult> show = std::async(std::launch::async, [&] { return folder.run({"script.txt", "--overlay"}, {}, 60); });
    std::string text = waitForOverlay("F1: KEYS");
    ASSERT_NE(text.find("BANK 0: C"), std::string::npos) << text << "\n" << folder.readFile("log.txt");
    EXPECT_EQ(text.find("FILE:"), std::string::npos) << "no file saved yet\n" << text;

    save("data/effects/c.fx", effect("oops\n"));
    text = waitForOverlay("FILE: DATA/EFFECTS/C.FX: DATA/EFFECTS/C.FX:3:11: EXPECTED ';'");
    EXPECT_NE(text.find("FILE: DATA/EFFECTS/C.FX: DATA/EFFECTS/C.FX:3:11: EXPECTED ';'"), std::string::npos)
        << text << "\n" << folder.readFile("log.txt");

    save("data/effects/c.fx", effect("float4 Unused = 1;\n"));
    text = waitForOverlay("FILE: DATA/EFFECTS/C.FX: RELOADED");
    EXPECT_NE(text.find("FILE: DATA/EFFECTS/C.FX: RELOADED"), std::string::npos) << text << "\n" << folder.readFile("log.txt");

    save("script.txt", script("<effect class=\"probe\" name=\"closer\" bank=\"2\"><param name=\"press\" value=\"2:27\"/></effect>\n"));
    EXPECT_EQ(show.get().exitStatus, 0) << folder.readFile("log.txt");
}

}  // namespace
}  // namespace tarvine::test
