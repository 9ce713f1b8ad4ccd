// Golden frames: the bundled demo played headless at a fixed frame rate, a
// few chosen frames compared with stored reference pictures.
//
// The capture writes PNG frames when ffmpeg cannot be found (PATH is emptied
// for the run), so the frames compared are exactly what the device drew.
// When the demo changes on purpose, regenerate the references with
//     TARVINE_UPDATE_GOLDEN=1 ctest --test-dir build -R DemoGolden
// which writes tests/demo/golden/*.png from this run; commit them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdio>

#include "DemoRun.h"

namespace tarvine::test {
namespace {

// One frame of each part of the demo, at 10 frames a second.
const uint32_t chosenFrames[] = {45, 120, 200, 275, 350, 425};

std::string framePath(const RunFolder& folder, uint32_t frame) {
    char name[48];
    std::snprintf(name, sizeof name, "demo-frames/frame%06u.png", frame);
    return folder.file(name);
}

struct Difference {
    double mean = 0;        // mean absolute difference per channel
    double farShare = 0;    // share of channels more than 48 apart
};

Difference compare(const Image& a, const Image& b) {
    Difference d;
    size_t far = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i) {
        int delta = std::abs(static_cast<int>(a.rgb[i]) - static_cast<int>(b.rgb[i]));
        d.mean += delta;
        far += delta > 48;
    }
    d.mean /= static_cast<double>(a.rgb.size());
    d.farShare = static_cast<double>(far) / static_cast<double>(a.rgb.size());
    return d;
}

TEST(DemoGolden, ChosenFramesMatchTheReferences) {
    DemoSettings settings;
    settings.environment["PATH"] = "/nonexistent";
    bool update = std::getenv("TARVINE_UPDATE_GOLDEN") != nullptr;
    std::vector<Image> frames(std::size(chosenFrames));
    std::vector<bool> read(std::size(chosenFrames), false);
    RunResult run = runDemo(settings, [&](const RunFolder& folder) {
        for (size_t i = 0; i < frames.size(); ++i) read[i] = readPng(framePath(folder, chosenFrames[i]), frames[i]);
    });
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(chosenFrames[i]));
        ASSERT_TRUE(read[i]) << run.out;
        std::string reference = std::string(TARVINE_GOLDEN_DIR) + "/frame" + std::to_string(chosenFrames[i]) + ".png";
        if (update) {
            ASSERT_TRUE(writePng(reference, frames[i]));
            continue;
        }
        Image expected;
        ASSERT_TRUE(readPng(reference, expected)) << "no reference " << reference;
        ASSERT_EQ(expected.width, frames[i].width);
        ASSERT_EQ(expected.height, frames[i].height);
        Difference d = compare(frames[i], expected);
        EXPECT_LT(d.mean, 2.0);
        EXPECT_LT(d.farShare, 0.01);
    }
}

}  // namespace
}  // namespace tarvine::test
