// Every family of the library under the demo maker's working loop: a
// parameter set between two frames shows in the next picture, and a frame
// looks the same reached by playing or by a jump of the clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EffectRun.h"

namespace tarvine::test {
namespace {

const char* const modules = libraryModules;

Picture frameOf(const std::string& config, uint32_t frame) {
    EffectRunResult r = runEffects(config + "frames " + std::to_string(frame + 1) + "\n", {frame});
    EXPECT_EQ(r.driverReport, "") << config;
    return r.dumps.empty() ? Picture() : r.dumps[0];
}

size_t differingPixels(const Picture& a, const Picture& b, int tolerance) {
    if (a.empty() || a.pixels.size() != b.pixels.size()) return SIZE_MAX;
    size_t count = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) count += colourDistance(a.pixels[i], b.pixels[i]) > tolerance;
    return count;
}

struct Family {
    const char* name;
    std::string config;
    const char* change;   // "set FRAME EFFECT PARAM VALUE"
};

const std::vector<Family>& families() {
    static const std::vector<Family> all = {
        {"background", std::string(modules) + "effect background bg 0\nparam top #4080C0\n", "set 3 bg brightness 0.3"},
        {"image", onBlack("effect image i 1\nparam texture emblem.png\nparam scale 0.3\nparam spin 40\n"), "set 3 i x 0.2"},
        {"plasma", std::string(modules) + "effect plasma p 0\nparam resolution 64\n", "set 3 p hue 0.5"},
        {"particles", onBlack("effect particles f 1\nparam rate 300\n"), "set 3 f x 0.2"},
        {"object", onBlack("effect object o 1\n"), "set 3 o size 0.5"},
        {"text", onBlack("effect text t 1\nparam text TARVINE\nparam size 0.2\nparam reveal 10\nparam since 0\n"),
         "set 3 t y 0.2"},
        {"spectrum", onBlack("effect spectrum s 1\nparam music demo.mod\nparam gain 20\n"), "set 3 s height 0.8"},
        {"template", onBlack("effect template sq 1\n"), "set 3 sq size 0.8"},
        {"feedback", onBlack("effect template sq 1\neffect feedback fb 2\nparam amount 0.9\n"), "set 3 fb zoom 1.3"},
        {"flash", onBlack("effect flash fl 3\nparam decay 0.5\nkey 1 x\n"), "set 3 fl green 0"},
        {"loadingbar", std::string(modules) + "effect loadingbar lb 0\n", "set 3 lb progress 0.8"},
    };
    return all;
}

TEST(EffectsLoop, EveryFamilyShowsAParameterSetBetweenFrames) {
    for (const Family& family : families()) {
        SCOPED_TRACE(family.name);
        Picture unchanged = frameOf(family.config, 5);
        Picture changed = frameOf(family.config + family.change + "\n", 5);
        ASSERT_FALSE(unchanged.empty() || changed.empty());
        EXPECT_GT(differingPixels(unchanged, changed, 8), 50u);
    }
}

// Feedback draws the previous frame again, the flash fades from a key press
// and the spectrum's bars sink from their last peaks (for at most 1 / fall
// seconds): they carry their past by their nature. Every other family is a
// function of the demo time.
TEST(EffectsLoop, EveryTimedFamilyDrawsTheSameFrameReachedByPlayingOrByAJump) {
    for (const Family& family : families()) {
        std::string name = family.name;
        if (name == "feedback" || name == "flash" || name == "spectrum") continue;
        SCOPED_TRACE(family.name);
        Picture played = frameOf(family.config, 30);                    // at 25 frames a second: 1.24 s
        Picture jumped = frameOf(family.config + "seek 0 1.2\n", 0);    // the first frame from 1.2 s
        Picture back = frameOf(family.config + "seek 20 1.2\n", 20);    // 0.84 s back from 2.04 s
        ASSERT_FALSE(played.empty() || jumped.empty() || back.empty());
        EXPECT_LT(differingPixels(played, jumped, 8), played.pixels.size() / 200);
        EXPECT_LT(differingPixels(played, back, 8), played.pixels.size() / 200);
    }
}

// A reload or a rebuilt module makes effects again and again while the show
// runs: the textures an effect makes for itself (the plasma's dynamic
// texture, a text's font atlas, the feedback's render target) go with it.
// Direct3D refuses Reset while any default-pool texture lives, so a Reset
// after the release shows that none was left behind.
TEST(EffectsLoop, AReleasedEffectGivesBackTheTexturesItMade) {
    std::string effects = onBlack("effect plasma p 0\neffect text t 1\nparam text TARVINE\neffect feedback fb 2\n");
    EffectRunResult kept = runEffects(effects + "frames 4\nreset 3\n", {});
    EXPECT_NE(kept.driverReport.find("reset refused"), std::string::npos) << "the live effects' textures hold the Reset";
    EffectRunResult released = runEffects(effects + "frames 4\nrelease 2\nreset 3\n", {});
    EXPECT_EQ(released.driverReport, "") << released.run.out;
}

}  // namespace
}  // namespace tarvine::test
