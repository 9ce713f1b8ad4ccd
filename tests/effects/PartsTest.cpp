// The pieces of the effect library that need no device: parameter values,
// the font reader, the particle simulation, the capture's still files and
// its encoder command line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "EffectKit.h"
#include "LibraryText.h"
#include "BitmapFont.h"
#include "capture/StillFiles.h"
#include "capture/VideoPipe.h"
#include "effects/EffectRun.h"
#include "particles/ParticleSystem.h"

namespace tarvine::fx {
namespace {

// Parameters are addressed by their place in the list: level is 0, on is 1 and name is 2. set()
// takes an untyped pointer, so what it points at must match the kind of parameter at that index: a
// float, a uint32_t or a C string.
TEST(EffectsParts, ParameterValuesStartAtTheDefaultsAndRefuseWhatDoesNotFit) {
    FloatParameter level("level", "", 0.0f, 1.0f, 0.5f);
    SwitchParameter on("on", "", 1);
    TextParameter name("name", "", "abc", 4);
    const ParameterList list = {&level, &on, &name};
    ParameterValues values(list);
    EXPECT_EQ(values.number(0), 0.5f);
    EXPECT_TRUE(values.flag(1));
    EXPECT_EQ(values.text(2), "abc");

    // NaN needs its own case because it compares false with both bounds, so a check for "below the
    // minimum or above the maximum" alone would let it in.
    float inRange = 1.0f, below = -0.01f, above = 1.01f, notANumber = std::nanf("");
    uint32_t off = 0, two = 2;
    const char* fits = "abcd";
    const char* tooLong = "abcde";
    struct Case {
        uint32_t index;
        const void* value;
        int32_t result;
    };
    // The order matters: each parameter's accepted value comes before its refused ones, so the
    // checks after the loop also show that a refusal leaves the stored value alone. Index 0 takes
    // 1.0, which is the upper bound itself, then refuses -0.01, 1.01, NaN and null. "abcd" just
    // fills the limit of 4 characters, and index 3 is one past the list.
    const Case cases[] = {{0, &inRange, 0}, {0, &below, -1},  {0, &above, -1},    {0, &notANumber, -1},
                          {1, &off, 0},     {1, &two, -1},    {2, fits, 0},      {2, tooLong, -1},
                          {2, nullptr, -1},  {3, &inRange, -1}, {0, nullptr, -1}};
    for (const Case& c : cases) EXPECT_EQ(values.set(c.index, c.value), c.result) << "index " << c.index;
    EXPECT_EQ(values.number(0), 1.0f);
    EXPECT_FALSE(values.flag(1));
    EXPECT_EQ(values.text(2), "abcd");
    EXPECT_EQ(values.changes(0), 1u) << "refused values count no change";
}

// Builds a font file in memory: a 12-byte header with little-endian sizes, the 12-byte records,
// then one coverage byte per atlas pixel, all 255. An 8 x 8 atlas with one record gives 12 + 12 +
// 64 = 88 bytes. The record count is written in one byte, so pass fewer than 256 records.
std::vector<uint8_t> fontFile(uint16_t width, uint16_t height, std::vector<std::array<uint8_t, 12>> records) {
    std::vector<uint8_t> f = {'T', 'V', 'F', '1', static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8),
                              static_cast<uint8_t>(height), static_cast<uint8_t>(height >> 8), 10, 0,
                              static_cast<uint8_t>(records.size()), 0};
    for (const auto& r : records) f.insert(f.end(), r.begin(), r.end());
    // The cast comes before the multiplication because two uint16_t values multiply as int, which
    // large sides would overflow.
    f.resize(f.size() + static_cast<size_t>(width) * height, 255);
    return f;
}

TEST(EffectsParts, FontReaderTakesWhatFitsAndRefusesTheRestWhole) {
    // Byte 1 is how far the character advances, byte 2 begins its x in the atlas. At x 0 and 4
    // wide, this glyph lies inside the 8-pixel atlas.
    const std::array<uint8_t, 12> a = {'A', 6, 0, 0, 0, 0, 4, 4, 0, 1, 0, 0};
    const std::array<uint8_t, 12> outside = {'B', 6, 6, 0, 0, 0, 4, 4, 0, 1, 0, 0};   // x 6 + width 4 > 8
    BitmapFont font;
    std::vector<uint8_t> good = fontFile(8, 8, {a});
    ASSERT_TRUE(font.parse(good.data(), good.size()));
    EXPECT_TRUE(font.glyphs['A'].present);
    // Two glyphs of advance 6 make 12, and the x, which has no record, adds 0.
    EXPECT_EQ(font.measure("AAx"), 12u) << "a character without a glyph advances by nothing";

    // One byte short, 87 of 88: the header and the record are whole and only the last coverage
    // byte is gone.
    std::vector<uint8_t> truncated(good.begin(), good.end() - 1);
    std::vector<uint8_t> badMagic = good;
    badMagic[0] = 'X';
    // The first record is good and the second is not; the whole font must be refused, not just the
    // second glyph.
    std::vector<uint8_t> offAtlas = fontFile(8, 8, {a, outside});
    std::vector<uint8_t> huge = fontFile(8, 8, {a});
    // Only the header's width changes, to 0x1001 with the low byte first. The file still carries
    // 64 coverage bytes where 4097 x 8 = 32776 are declared.
    huge[4] = 0x01;
    huge[5] = 0x10;   // 4097 wide
    // The same font object is used again on purpose: it still holds the good font when the first
    // bad file is parsed, so empty() shows that a failed parse also drops what was loaded before.
    for (const auto* bad : {&truncated, &badMagic, &offAtlas, &huge}) {
        EXPECT_FALSE(font.parse(bad->data(), bad->size()));
        EXPECT_TRUE(font.empty());
    }
    EXPECT_FALSE(font.parse(nullptr, 0));
}

// Reads the font that the build made, so the build's data step must have run. If the file cannot
// be opened, bytes stays empty and the parse assertion ends the test before a glyph is looked at.
TEST(EffectsParts, GeneratedFontHasEveryPrintableCharacter) {
    std::ifstream in(std::string(TARVINE_BUILD_DIR) + "/data/fonts/demo.font", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    BitmapFont font;
    ASSERT_TRUE(font.parse(bytes.data(), bytes.size()));
    for (char c = ' '; c <= '~'; ++c) EXPECT_TRUE(font.glyphs[static_cast<uint8_t>(c)].present) << c;
    const Glyph& g = font.glyphs['H'];
    // A glyph can be marked present and still be blank, so the coverage under the H is counted
    // too. The atlas is stored row by row, with the glyph's top left corner at g.x, g.y.
    size_t inked = 0;
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) inked += font.coverage[(g.y + y) * font.atlasWidth + g.x + x] > 0;
    EXPECT_GT(inked, 50u);
}

// at() takes the settings, the clock and the time the flow starts, and leaves the living particles
// in alive(). The steps below share one system, so each also tests what the earlier ones left
// behind.
TEST(EffectsParts, ParticlesAreAFunctionOfTimeWithinRateTimesLifeAndTheCapacity) {
    EmitterSettings s;
    s.rate = 100.0f;
    s.life = 1.0f;
    s.capacity = 1000;
    ParticleSystem system;
    system.at(s, 4.0f, 0.0f);
    // Lives vary from 0.75 to 1 s: between 75 and 100 alive once it has settled.
    EXPECT_GE(system.alive().size(), 70u);
    EXPECT_LE(system.alive().size(), 101u);
    // This must be a copy, since the following calls to at() change what alive() holds.
    std::vector<Particle> atFour = system.alive();
    // Going ahead to 9 and back to 4 must give the very same particles, compared with exact
    // equality: the state may depend on the time asked for, not on the way there.
    system.at(s, 9.0f, 0.0f);
    system.at(s, 4.0f, 0.0f);
    ASSERT_EQ(system.alive().size(), atFour.size());
    for (size_t i = 0; i < atFour.size(); ++i) {
        EXPECT_EQ(system.alive()[i].x, atFour[i].x) << "the same time gives the same particles";
        EXPECT_EQ(system.alive()[i].y, atFour[i].y);
    }
    system.at(s, 0.5f, 1.0f);
    EXPECT_TRUE(system.alive().empty()) << "nothing before the flow starts";

    s.capacity = 50;
    // At 4.0 the burst is 0.1 s old, less than the shortest life of 0.75 s, so no particle of it
    // has died yet and only the capacity can hold the count at 50.
    system.burst(3.9f, 1000);
    system.at(s, 4.0f, 0.0f);
    EXPECT_EQ(system.alive().size(), 50u) << "a burst never passes the capacity";
    // With the steady flow off, the burst at 3.9 is the only source left, so at 3.8 nothing may be
    // alive.
    s.rate = 0.0f;
    system.at(s, 3.8f, 0.0f);
    EXPECT_TRUE(system.alive().empty()) << "the clock went back before the burst: it is undone";
}

// A library's text becomes log messages of one line each.
TEST(EffectsParts, LibraryTextIsSplitIntoTrimmedLines) {
    // lines is what libraryLines() must give, and line what libraryLine() makes of the same text:
    // the lines joined with "; ", or a fixed phrase when there are none. A lone carriage return
    // ends a line as well, which is why "second" and "third" come apart, and blank lines drop out.
    struct Case {
        const char* text;
        std::vector<std::string> lines;
        std::string line;
    } cases[] = {
        {nullptr, {}, "no reason given"},
        {" \r\n\t\n", {}, "no reason given"},
        {"error X3004: undeclared identifier\n", {"error X3004: undeclared identifier"}, "error X3004: undeclared identifier"},
        {"  first\r\n\r\n\tsecond  \rthird", {"first", "second", "third"}, "first; second; third"},
        {"The specified module could not be found.\r\n", {"The specified module could not be found."},
         "The specified module could not be found."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(libraryLines(c.text), c.lines) << (c.text ? c.text : "null");
        EXPECT_EQ(libraryLine(c.text), c.line) << (c.text ? c.text : "null");
    }
}

TEST(EffectsParts, StillFilesAreValidPngAndWav) {
    // Noise (no filter predicts it), a smooth gradient (Sub, Up, Average and Paeth
    // do), and a flat picture with one odd pixel: every pixel comes back as it was.
    const uint32_t w = 300, h = 250;
    // The process id keeps test processes that run at the same time from writing over each other's
    // file.
    std::string path = std::filesystem::temp_directory_path() / ("tarvine-still-" + std::to_string(getpid()) + ".png");
    // The size limits check the compression, which the pixel comparison cannot see. The raw
    // picture is 300 x 250 x 3 = 225000 bytes: noise may grow by 1000 at most, the gradient must
    // shrink to 11250 and the flat picture to 2000.
    struct Case {
        const char* name;
        uint8_t (*value)(uint32_t x, uint32_t y, uint32_t channel);
        size_t largest;   // bytes the file may take
    } cases[] = {
        {"noise", [](uint32_t x, uint32_t y, uint32_t c) { return static_cast<uint8_t>((x * 7919u + y * 104729u + c * 31u) * 2654435761u >> 24); },
         w * h * 3 + 1000},
        {"gradient", [](uint32_t x, uint32_t y, uint32_t c) { return static_cast<uint8_t>(c == 0 ? x : c == 1 ? y : (x + y) / 2); },
         w * h * 3 / 20},
        {"flat", [](uint32_t x, uint32_t y, uint32_t c) { return static_cast<uint8_t>(x == 17 && y == 200 ? 255 - c : 40); },
         2000},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bgra(static_cast<size_t>(w) * h * 4);
        for (uint32_t y = 0; y < h; ++y) {
            for (uint32_t x = 0; x < w; ++x) {
                // The bytes of a pixel are blue, green, red and a fourth one, which is filled as
                // well but left out of the comparison below.
                for (uint32_t channel = 0; channel < 4; ++channel) bgra[(y * w + x) * 4 + channel] = c.value(x, y, channel);
            }
        }
        ASSERT_TRUE(writePng(path, bgra.data(), w, h));
        EXPECT_LE(std::filesystem::file_size(path), c.largest) << c.name;
        tarvine::test::Picture decoded = tarvine::test::readPngPicture(path);
        ASSERT_EQ(decoded.width, w) << c.name;
        ASSERT_EQ(decoded.height, h) << c.name;
        for (size_t i = 0; i < decoded.pixels.size(); ++i) {
            // Puts the source bytes in the order of a decoded pixel, 0xRRGGBB. The mask on the
            // decoded side drops its top byte.
            uint32_t rgb = static_cast<uint32_t>(bgra[i * 4 + 2]) << 16 | static_cast<uint32_t>(bgra[i * 4 + 1]) << 8 | bgra[i * 4];
            ASSERT_EQ(decoded.pixels[i] & 0xFFFFFFu, rgb) << c.name << " pixel " << i;
        }
    }
    std::remove(path.c_str());

    std::string wavPath = std::filesystem::temp_directory_path() / ("tarvine-still-" + std::to_string(getpid()) + ".wav");
    {
        // Written in two blocks; the sizes in the header are completed at the end.
        WavWriter writer;
        const int16_t first[] = {1, -2}, second[] = {3, -4};
        ASSERT_TRUE(writer.begin(open(wavPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 22050, 2));
        // The count is in 16-bit samples, not in pairs of channels: two calls of 2 samples at 2
        // bytes each make the 8 data bytes checked below.
        ASSERT_TRUE(writer.write(first, 2) && writer.write(second, 2));
        ASSERT_TRUE(writer.finish()) << writer.error();
    }
    std::ifstream in(wavPath, std::ios::binary);
    std::string wav((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(wav.size(), 44u + 8u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    // The length is given because a plain literal would end at its first zero byte. This field
    // counts the file without its first 8 bytes: 52 - 8 = 44, or 0x2c.
    EXPECT_EQ(wav.substr(4, 4), std::string("\x2c\0\0\0", 4)) << "36 + 8 data bytes";
    EXPECT_EQ(wav.substr(36, 4), "data");
    EXPECT_EQ(wav.substr(40, 4), std::string("\x08\0\0\0", 4));
    // Low byte first and in the order written: 1, -2 (0xFFFE), 3, -4 (0xFFFC).
    EXPECT_EQ(wav.substr(44), std::string("\x01\x00\xfe\xff\x03\x00\xfc\xff", 8));
    std::remove(wavPath.c_str());
}

// The "file:" prefix makes ffmpeg take the rest of the argument as a path, whatever it looks like.
// The output must be the last argument.
TEST(EffectsParts, EncoderTakesEveryFileNameAsAFile) {
    VideoSettings s{"/usr/bin/ffmpeg", "-y.mp4", "http://x/a.wav", 640, 480, 25.0f};
    std::vector<std::string> args = encoderArguments(s);
    EXPECT_EQ(args.back(), "file:-y.mp4") << "a leading dash is no option";
    EXPECT_NE(std::find(args.begin(), args.end(), "file:http://x/a.wav"), args.end()) << "nor a URL a protocol";
    EXPECT_NE(std::find(args.begin(), args.end(), "640x480"), args.end());
    s.audio.clear();
    args = encoderArguments(s);
    // Without a sound file its input must go altogether, which leaves one -i.
    EXPECT_EQ(std::count(args.begin(), args.end(), "-i"), 1);
}

// The quality picks x264's preset and rate factor for H.264 files only; the
// names are taken in any case, and nothing else is one.
TEST(EffectsParts, QualityPicksTheEncodersPresetForH264Files) {
    // The upper-case extension is part of the test: MKV must be taken for an H.264 file just as
    // mkv is. findQuality() gives null for an unknown name, so only a known one may be
    // dereferenced here.
    VideoSettings s{"/usr/bin/ffmpeg", "out.MKV", "", 640, 480, 25.0f, *findQuality("HIGH")};
    std::vector<std::string> args = encoderArguments(s);
    auto preset = std::find(args.begin(), args.end(), "-preset");
    ASSERT_NE(preset, args.end());
    // preset is an iterator into args, so preset[1] to preset[3] are the arguments right after it.
    // It is no longer valid once args is assigned again below.
    EXPECT_EQ(preset[1], "slow");
    EXPECT_EQ(preset[2], "-crf");
    // The number comes from the quality itself, so tuning the rate factor does not break this
    // test.
    EXPECT_EQ(preset[3], std::to_string(findQuality("high")->rateFactor));
    EXPECT_EQ(VideoSettings{}.quality.name, std::string("normal")) << "the default";
    s.output = "out.webm";
    args = encoderArguments(s);
    EXPECT_EQ(std::find(args.begin(), args.end(), "-preset"), args.end()) << "ffmpeg's own settings for VP9";
    // "normal2" shows that the whole name must match, not just its start.
    for (const char* name : {"", "best", "normal2", "fast"}) EXPECT_EQ(findQuality(name), nullptr) << name;
}

}  // namespace
}  // namespace tarvine::fx
