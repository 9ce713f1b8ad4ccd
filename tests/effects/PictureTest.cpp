// Each effect module drawn offscreen in a real tarvine, its picture read back
// from the device before it is presented, and checked for what must be true.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "EffectRun.h"

namespace fs = std::filesystem;

namespace tarvine::test {
namespace {

// Goes in front of the configurations that bring their own effect numbered 0; the others are
// wrapped by onBlack().
const char* const modules = libraryModules;

// Runs a configuration that must succeed: exit status 0, nothing in the driver's report and a
// picture for each frame asked for. A test that expects a refusal calls runEffects() itself,
// because the report is then not empty. The checks are EXPECT because the ASSERT macros cannot be
// used in a function that returns a value, so callers still ask allDumped() before they read
// pixels.
EffectRunResult run(const std::string& config, const std::vector<uint32_t>& dumps) {
    EffectRunResult result = runEffects(config, dumps);
    EXPECT_EQ(result.run.exitStatus, 0) << result.run.out << result.run.err;
    EXPECT_EQ(result.driverReport, "");
    for (const Picture& p : result.dumps) EXPECT_FALSE(p.empty()) << "a frame was not dumped\n" << result.run.out;
    return result;
}

// An empty list counts as a failure too, so dumps[0] can be read once this has returned true.
bool allDumped(const EffectRunResult& r) {
    for (const Picture& p : r.dumps) {
        if (p.empty()) return false;
    }
    return !r.dumps.empty();
}

TEST(EffectsPicture, BackgroundGradientHasItsColoursAtTheCorners) {
    struct Case {
        const char* params;
        uint32_t top, middle, bottom;
    };
    // The middle of red and blue is half of each, 0x800080. With the gradient off, the top colour
    // fills the screen and the bottom one is ignored. Brightness 0.5 halves each channel: 0x40 to
    // 0x20, 0xFF to 0x80 and 0x80 to 0x40.
    const Case cases[] = {
        {"param top #FF0000\nparam bottom #0000FF\n", 0xFF0000, 0x800080, 0x0000FF},
        {"param top #FF0000\nparam bottom #0000FF\nparam gradient 0\n", 0xFF0000, 0xFF0000, 0xFF0000},
        {"param top #40FF80\nparam bottom #40FF80\nparam brightness 0.5\n", 0x208040, 0x208040, 0x208040},
    };
    for (const Case& c : cases) {
        // A param line belongs to the effect line above it, so the case's text goes straight after
        // the effect and must end with a line break. Frames count from 0: with "frames 2", frame 1
        // is the last.
        EffectRunResult r = run(std::string(modules) + "effect background bg 0\n" + c.params + "frames 2\n", {1});
        ASSERT_TRUE(allDumped(r));
        const Picture& p = r.dumps[0];
        SCOPED_TRACE(c.params);
        EXPECT_LE(colourDistance(p.at(0, 0), c.top), 6);
        EXPECT_LE(colourDistance(p.at(p.width - 1, 0), c.top), 6);
        EXPECT_LE(colourDistance(p.at(p.width / 2, p.height / 2), c.middle), 8);
        EXPECT_LE(colourDistance(p.at(0, p.height - 1), c.bottom), 6);
        EXPECT_LE(colourDistance(p.at(p.width - 1, p.height - 1), c.bottom), 6);
    }
}

TEST(EffectsPicture, ImageLayerIsPlacedScaledFadedAndBlended) {
    // The emblem is 256 pixels wide: at scale 1 on a 120-line screen it covers 64 pixels round its centre.
    const std::string emblem = "effect image logo 1\nparam texture emblem.png\n";
    // x is a fraction of the screen's width: 0.25 of 160 puts the centre at column 40, so the
    // emblem covers columns 8 to 72 and column 120 is well outside.
    EffectRunResult r = run(onBlack(emblem + "param x 0.25\nframes 2\n"), {1});
    ASSERT_TRUE(allDumped(r));
    const Picture& left = r.dumps[0];
    EXPECT_GT(left.at(40, 60) & 0xFFFFFF, 0x101010u) << "the emblem's rim is left of the centre";
    EXPECT_EQ(left.at(120, 60) & 0xFFFFFF, 0u) << "nothing right of it";

    // At alpha 0 the layer must leave no trace, so the threshold is 0 and even a pixel just above
    // black would count.
    EffectRunResult faded = run(onBlack(emblem + "param alpha 0\nframes 2\n"), {1});
    ASSERT_TRUE(allDumped(faded));
    EXPECT_EQ(faded.dumps[0].litPixels(0), 0u);

    // Added onto grey, the layer only ever brightens.
    EffectRunResult added = run(std::string(modules) + "effect background grey 0\nparam top #404040\nparam gradient 0\n" +
                                    emblem + "param blend add\nframes 2\n",
                                {1});
    ASSERT_TRUE(allDumped(added));
    const Picture& p = added.dumps[0];
    // Every 37th pixel is enough, and as 37 shares no factor with the width of 160 the samples
    // move through the columns instead of staying in a few. The limit of 0x3E leaves 2 below the
    // grey 0x40 for rounding.
    for (uint32_t i = 0; i < p.pixels.size(); i += 37) {
        EXPECT_GE(red(p.pixels[i]), 0x3E);
        EXPECT_GE(blue(p.pixels[i]), 0x3E);
    }
    // The loop above would also pass if the emblem were not drawn at all, so the centre must be
    // clearly brighter than the grey.
    EXPECT_GT(std::max({red(p.at(80, 60)), green(p.at(80, 60)), blue(p.at(80, 60))}), 0x60);
}

TEST(EffectsPicture, PlasmaFillsTheScreenAndMoves) {
    EffectRunResult r = run(std::string(modules) + "effect plasma p 0\nparam resolution 64\nframes 12\n", {1, 11});
    ASSERT_TRUE(allDumped(r));
    const Picture& first = r.dumps[0];
    const Picture& later = r.dumps[1];
    EXPECT_EQ(first.litPixels(0), first.pixels.size()) << "every pixel is drawn";
    // The set keeps each packed colour once, so its size is the number of different colours in the
    // frame.
    std::set<uint32_t> colours(first.pixels.begin(), first.pixels.end());
    EXPECT_GT(colours.size(), 200u) << "a pattern, not a flat fill";
    size_t changed = 0;
    // Each comparison adds 0 or 1. Differences of 8 or less are not counted, so slight shifts in
    // shade do not pass for movement.
    for (size_t i = 0; i < first.pixels.size(); ++i) changed += colourDistance(first.pixels[i], later.pixels[i]) > 8;
    EXPECT_GT(changed, first.pixels.size() / 2) << "the plasma moves with the clock";
}

TEST(EffectsPicture, ParticlesAppearAndATriggerBurstsThemOut) {
    EffectRunResult flowing = run(onBlack("effect particles fountain 1\nparam rate 400\nframes 20\n"), {0, 19});
    ASSERT_TRUE(allDumped(flowing));
    // The first frame's step emits a handful at the emitter; twenty frames on, a fountain.
    EXPECT_LT(flowing.dumps[0].litPixels() * 4, flowing.dumps[1].litPixels());
    EXPECT_GT(flowing.dumps[1].litPixels(), 100u);

    // No steady flow: only the key 'b' pressed before frame 5 brings particles.
    EffectRunResult burst =
        run(onBlack("effect particles burst 1\nparam rate 0\nparam trigger b\nparam burst 300\nkey 5 b\nframes 10\n"),
            {4, 9});
    ASSERT_TRUE(allDumped(burst));
    // Frame 4 is the last one before the key. At rate 0 a lit pixel here would mean particles that
    // nothing triggered.
    EXPECT_EQ(burst.dumps[0].litPixels(), 0u);
    EXPECT_GT(burst.dumps[1].litPixels(), 100u);
}

TEST(EffectsPicture, ObjectIsDrawnInTheMiddleAndTurns) {
    EffectRunResult r = run(onBlack("effect object knot 1\nparam spin 90\nframes 12\n"), {1, 11});
    ASSERT_TRUE(allDumped(r));
    const Picture& first = r.dumps[0];
    // A twentieth of 160 x 120 is 960 pixels, counted only where they are brighter than 8.
    EXPECT_GT(first.litPixels(8), first.pixels.size() / 20) << "the knot covers part of the screen";
    EXPECT_EQ(first.at(0, 0) & 0xFFFFFF, 0u) << "and leaves the corners";
    EXPECT_EQ(first.at(first.width - 1, first.height - 1) & 0xFFFFFF, 0u);
    size_t changed = 0;
    // Compares frame 1 with frame 11 pixel by pixel, since a turning object may light about the
    // same number of pixels in both.
    for (size_t i = 0; i < first.pixels.size(); ++i) changed += colourDistance(first.pixels[i], r.dumps[1].pixels[i]) > 16;
    EXPECT_GT(changed, 200u) << "it spins";
}

TEST(EffectsPicture, FeedbackKeepsAPictureAfterItsSourceStops) {
    // The square is switched off at frame 4; with feedback its trail is still there at frame 8.
    const std::string scene = "effect template square 1\nparam pulse 0\noff 4 square\n";
    EffectRunResult trail = run(onBlack(scene + "effect feedback fb 2\nparam amount 0.9\nframes 9\n"), {8});
    // The same scene without feedback is the control. It shows that the square really is gone by
    // frame 8, so what is lit in the other run comes from the feedback alone.
    EffectRunResult plain = run(onBlack(scene + "frames 9\n"), {8});
    ASSERT_TRUE(allDumped(trail) && allDumped(plain));
    EXPECT_EQ(plain.dumps[0].litPixels(), 0u);
    EXPECT_GT(trail.dumps[0].litPixels(), 400u) << "the render target carried the picture on";
}

TEST(EffectsPicture, TextWritesItsLettersWhereAligned) {
    // Counts the pixels whose brightest channel is over 64, over the full height and from column
    // x0 up to but not including x1. Neighbouring ranges therefore share no column, and x1 may be
    // at most the picture's width.
    auto lit = [](const Picture& p, uint32_t x0, uint32_t x1) {
        size_t n = 0;
        for (uint32_t y = 0; y < p.height; ++y)
            for (uint32_t x = x0; x < x1; ++x) n += std::max({red(p.at(x, y)), green(p.at(x, y)), blue(p.at(x, y))}) > 64;
        return n;
    };
    // Five letters of 8 pixels are 40 wide. Centred on 160 columns they span 60 to 100, which puts
    // letters on both sides of column 80; aligned right at x 1 they span 120 to 160.
    const std::string text = "effect text t 1\nparam text HELLO\nparam y 0.4\nparam size 0.1\nparam shadow 0\n";
    EffectRunResult centred = run(onBlack(text + "frames 2\n"), {1});
    EffectRunResult right = run(onBlack(text + "param align right\nparam x 1\nframes 2\n"), {1});
    // A text of nothing but the bar must leave the screen black.
    EffectRunResult empty = run(onBlack("effect text t 1\nparam text |\nframes 2\n"), {1});
    ASSERT_TRUE(allDumped(centred) && allDumped(right) && allDumped(empty));
    const Picture& c = centred.dumps[0];
    EXPECT_GT(lit(c, 40, 80), 20u);
    EXPECT_GT(lit(c, 80, 120), 20u);
    EXPECT_EQ(lit(c, 0, 40) + lit(c, 120, 160), 0u) << "five letters of 8 pixels stay within the middle";
    EXPECT_EQ(lit(right.dumps[0], 0, 100), 0u);
    EXPECT_GT(lit(right.dumps[0], 110, 160), 40u);
    EXPECT_EQ(empty.dumps[0].litPixels(), 0u);
}

TEST(EffectsPicture, SpectrumBarsRiseWithTheMusicAndStayDownWithout) {
    // Two seconds into the music the drums and bass are playing.
    const std::string bars = "effect spectrum s 1\nparam y 1\nparam height 1\n";
    // The run has to step through all 60 frames to get two seconds into the music, which makes 30
    // frames a second.
    EffectRunResult music = run(onBlack(bars + "param music demo.mod\nframes 60\n"), {59});
    // The same bars without music: they must be fully down, which shows that the lit pixels of the
    // other run come from the sound and not from a resting height.
    EffectRunResult silent = run(onBlack(bars + "frames 5\n"), {4});
    ASSERT_TRUE(allDumped(music) && allDumped(silent));
    EXPECT_GT(music.dumps[0].litPixels(), 200u);
    EXPECT_EQ(silent.dumps[0].litPixels(), 0u);
}

TEST(EffectsPicture, TemplateDrawsItsSquare) {
    EffectRunResult r = run(onBlack("effect template sq 1\nparam pulse 0\nparam colour #00FF00\nframes 2\n"), {1});
    ASSERT_TRUE(allDumped(r));
    const Picture& p = r.dumps[0];
    EXPECT_LE(colourDistance(p.at(80, 60), 0x00FF00), 2);
    EXPECT_EQ(p.at(10, 10) & 0xFFFFFF, 0u);
    // 0.3 of 120 pixels: a 36-pixel square.
    EXPECT_NEAR(static_cast<double>(p.litPixels()), 36.0 * 36.0, 80.0);
}

TEST(EffectsPicture, BadSettingsAreRefusedAndDrawNothingWrong) {
    // A value out of range, a texture and a font that do not exist: the run goes on and ends cleanly.
    EffectRunResult r = runEffects(onBlack("effect image i 1\nparam texture none.png\nparam alpha 7\n"
                                           "effect text t 1\nparam font none.font\nparam text HI\nframes 3\n"),
                                   {2});
    EXPECT_EQ(r.run.exitStatus, 0) << r.run.out << r.run.err;
    // The report must hold this one line and no more: the missing texture and font do not appear
    // in it, and they do not change the exit status either.
    EXPECT_EQ(r.driverReport, "refused alpha=7\n");
    ASSERT_TRUE(allDumped(r));
    EXPECT_EQ(r.dumps[0].litPixels(0), 0u);
}

TEST(EffectsPicture, ImageFilesCutShortOrDeclaringHugeSidesAreRefusedAndTheShowGoesOn) {
    // A few hundred bytes declaring 15083 x 4351, and a file cut inside its pixels.
    const std::string corpus = std::string(TARVINE_SOURCE_DIR) + "/tests/d3d9/fuzz-corpus/";
    // The last argument is a function that gets the run's folder and puts the two files where the
    // texture names are looked up. At 4 bytes a pixel the declared picture would take about 262
    // million bytes.
    EffectRunResult r = runEffects(
        onBlack("effect image big 1\nparam texture declared.jpg\neffect image cut 1\nparam texture cut.png\nframes 3\n"),
        {2}, {}, {},
        [&](RunFolder& f) {
            // The folder has to be made first, because copy_file does not create missing
            // directories.
            fs::create_directories(f.file("data/textures"));
            fs::copy_file(corpus + "declared-15083x4351.jpg", f.file("data/textures/declared.jpg"));
            fs::copy_file(corpus + "noise-cut.png", f.file("data/textures/cut.png"));
        });
    EXPECT_EQ(r.run.exitStatus, 0) << r.run.out << r.run.err;
    for (const char* name : {"declared.jpg", "cut.png"}) {
        // Each file must be named with its own message, so one that cannot be read does not keep
        // the other from being tried.
        EXPECT_NE(r.run.err.find(std::string("data/textures/") + name + ": its data end before its image does"),
                  std::string::npos)
            << r.run.err;
    }
    ASSERT_TRUE(allDumped(r));
    // Neither image may draw anything, not even the part of the cut file that was still there.
    EXPECT_EQ(r.dumps[0].litPixels(0), 0u);
}

}  // namespace
}  // namespace tarvine::test
