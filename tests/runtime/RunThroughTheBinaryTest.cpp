// The real tarvine with a driver module of the runtime's own as fx/demoxml.dll.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/RunFolder.h"

using tarvine::test::RunFolder;
using tarvine::test::splitLines;

TEST(RuntimeRun, AHundredFramesAtFiftyTakeTheEffectsToTwoSeconds) {
    RunFolder folder;
    folder.installTestModule("runtime_clock_driver.dll");
    auto result = folder.run();
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    std::vector<std::string> lines;
    for (std::string line : splitLines(folder.readFile("log.txt"))) {
        // The log may end its lines in CR LF; a carriage return left at the end would make the
        // whole-line comparisons below fail.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    // Matches whole lines anywhere in the log, so the order of the lines is not checked.
    auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE(has("Initialising sound...")) << folder.readFile("log.txt");
    EXPECT_TRUE(has("clock: device yes"));
    EXPECT_TRUE(has("Loading effect  0:[Clock_0][clock]"));
    EXPECT_TRUE(has("Loading effect  1:[second][clock]"));
    // 100 frames of 1/50 s add up to 2.0000 seconds, with one update and one render per frame.
    EXPECT_TRUE(has("clock: Clock_0 inits 1 updates 100 renders 100 other steps 0 time 2.0000"));
    EXPECT_TRUE(has("clock: second inits 1 updates 100 renders 100 other steps 0 time 2.0000"));
    EXPECT_TRUE(has("clock: frames 100 time 2.0000"));
    // A frame asked for after close is still answered with 1.
    EXPECT_TRUE(has("clock: after close frame answers 1"));
}
