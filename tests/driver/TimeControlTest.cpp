// The driver's time controls through the kernel's control interface, in
// whole runs of the real tarvine: the command-line switches, the keys, the
// clamps at 0 and at the end time, and replayed events kept out of the key log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "DriverRun.h"
#include "support/SoundFiles.h"

using tarvine::test::DriverRun;
using tarvine::test::probeModule;
using tarvine::test::Render;
using tarvine::test::RunResult;

namespace {

// A 50 frames-a-second script with the probe in bank 0, pressing these keys
// (frame:virtual key, 27 closes), ending at `end` seconds.
std::string probeScript(const std::string& presses, const std::string& end, const std::string& extra = "") {
    return std::string("<demo><options fixedframerate=\"50\" keylog=\"on\"/>") + probeModule + extra +
           "<effect class=\"probe\" name=\"p\" bank=\"0\"><param name=\"press\" value=\"" + presses +
           "\"/></effect>\n<timeline end=\"" + end + "\"/></demo>\n";
}

std::vector<float> times(const std::vector<Render>& renders) {
    std::vector<float> found;
    for (const Render& r : renders) found.push_back(r.time);
    return found;
}

}  // namespace

TEST_F(DriverRun, StartBeginsAtItsTimeWithTheMusicInStep) {
    folder.writeFile("data/music/tune.wav", tarvine::test::silentWav(4));
    RunResult result = run(probeScript("", "2.3", "<music file=\"tune.wav\"/>"), {"--start", "2"});
    EXPECT_EQ(result.exitStatus, 0);
    std::vector<Render> seen = renders();
    ASSERT_GE(seen.size(), 10u) << log;
    EXPECT_NEAR(seen.front().time, 2.0f, 0.021f) << log;
    EXPECT_NEAR(seen.back().music, seen.back().time, 0.1f) << log;
}

TEST_F(DriverRun, LoopRepeatsItsRangeUntilTheShowIsClosed) {
    RunResult result = run(probeScript("60:27", "10"), {"--loop", "1", "1.3"});
    EXPECT_EQ(result.exitStatus, 0);
    std::vector<float> t = times(renders());
    ASSERT_GE(t.size(), 50u) << log;
    int wraps = 0;
    for (size_t i = 1; i < t.size(); ++i) wraps += t[i] < t[i - 1] ? 1 : 0;
    EXPECT_GE(wraps, 3) << log;
    EXPECT_GE(*std::min_element(t.begin(), t.end()), 1.0f - 1e-4f);
    EXPECT_LE(*std::max_element(t.begin(), t.end()), 1.3f + 0.021f);
}

TEST_F(DriverRun, KeysPauseJumpAndStopAtZero) {
    // Each key is tapped (pressed and let go) within one frame and acts in the next:
    // F5 at frame 3 and again at 9, Right (1 s on) twice at 12, Down (10 s back) at 16, Escape at 22.
    RunResult result = run(probeScript("3:0x74 9:0x74 12:0x27 12:0x27 16:0x28 22:27", "30"));
    EXPECT_EQ(result.exitStatus, 0);
    std::vector<float> t = times(renders());
    ASSERT_GE(t.size(), 22u) << log;
    for (size_t i = 5; i <= 10; ++i) EXPECT_FLOAT_EQ(t[i], t[4]) << "paused at frame " << i << "\n" << log;
    EXPECT_NEAR(t[14] - t[13], 2.02f, 0.005f) << "both taps of one frame count\n" << log;
    EXPECT_NEAR(t[18], 0.02f, 0.005f) << "the jump back stops at 0, then plays on\n" << log;
}

TEST_F(DriverRun, JumpsAndScrubsStopAtTheEndWithoutEndingTheShow) {
    // Up (10 s on) at frame 2, F7 (one frame on) at 6, Escape at 12.
    RunResult result = run(probeScript("2:0x26 6:0x76 12:27", "3"));
    EXPECT_EQ(result.exitStatus, 0);
    std::vector<float> t = times(renders());
    ASSERT_GE(t.size(), 12u) << "the show went on at its end\n" << log;
    for (size_t i = 4; i < t.size(); ++i) EXPECT_FLOAT_EQ(t[i], 3.0f) << i << "\n" << log;

    // The left button held from 2.5 s plays at 100 times: it stops at the end, paused. (The
    // press reaches the kernel inside a frame, so that one frame may still overshoot.)
    result = run("<demo><options fixedframerate=\"50\" mouseseek=\"on\"/>" + std::string(probeModule) +
                 "<effect class=\"probe\" name=\"p\" bank=\"0\"><param name=\"seek\" value=\"2.5\"/>"
                 "<param name=\"press\" value=\"160:27\"/></effect><timeline end=\"3\"/></demo>");
    t = times(renders());
    ASSERT_GE(t.size(), 150u) << log;
    size_t overshoot = std::find_if(t.begin(), t.end(), [](float time) { return time > 3.0f; }) - t.begin();
    ASSERT_LT(overshoot + 10, t.size()) << log;
    for (size_t i = overshoot + 1; i < t.size(); ++i) EXPECT_FLOAT_EQ(t[i], 3.0f) << i << "\n" << log;
}

TEST_F(DriverRun, ShotDrawsTheOneFrameAtItsTimeIntoAPng) {
    RunResult result = run(probeScript("", "5"), {"--shot", "1.5", "still.png"});
    EXPECT_EQ(result.exitStatus, 0);
    std::vector<float> t = times(renders());
    ASSERT_EQ(t.size(), 1u) << log;
    EXPECT_FLOAT_EQ(t[0], 1.5f);
    ASSERT_TRUE(folder.exists("still.png")) << log;
    EXPECT_EQ(folder.readFile("still.png").substr(1, 3), "PNG");
    EXPECT_TRUE(logHas("shot: the frame at 1.500 s is in still.png")) << log;
}

TEST_F(DriverRun, BadSwitchesEndTheRunBeforeAWindowWithOneLineEach) {
    const std::vector<std::vector<std::string>> cases = {
        {"--start"}, {"--start", "-1"}, {"--loop", "2", "1"}, {"--shot", "1", "still.bmp"}, {"--bogus"},
        {"--shot", "1", "script.txt.png", "--start", "x"}};
    for (const std::vector<std::string>& switches : cases) {
        RunResult result = run(probeScript("", "1"), switches);
        EXPECT_EQ(result.exitStatus, 2);
        EXPECT_TRUE(logHas("ERROR command line: ")) << switches[0] << "\n" << log;
        EXPECT_TRUE(renders().empty()) << switches[0];
    }
}

TEST_F(DriverRun, ReplayedAndSkippedEventsStayOutOfTheKeyLog) {
    // Replayed at 0.1 s; the one at 5 s is jumped over by Up (10 s on) at frame 10.
    std::string script = probeScript("10:0x26 14:27", "30");
    script.replace(script.find("<timeline end=\"30\"/>"), std::string("<timeline end=\"30\"/>").size(),
                   "<timeline end=\"30\"><event time=\"0.1\" bank=\"2\" trigger=\"k\"/>"
                   "<event time=\"5\" bank=\"0\" trigger=\"x\"/></timeline>");
    RunResult result = run(script);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(logHas("probe trigger k bank 2")) << log;
    EXPECT_FALSE(logHas("probe trigger x")) << "an event jumped over is not replayed\n" << log;
    EXPECT_EQ(folder.readFile("keylog.txt"), "");
}

TEST_F(DriverRun, OverlayIsToggledByF2AndDrawnOverTheLastEffect) {
    // F2 at frames 3 and 13: shown for the ten frames between.
    RunResult result = run(probeScript("3:0x71 13:0x71 20:27", "30"));
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(logHas("overlay: shown in 10 frames")) << log;

    // Over a white background the overlay's shaded box darkens the top-left corner.
    std::string white = "<module file=\"fx/background.dll\"/><effect class=\"background\" name=\"bg\" bank=\"0\">"
                        "<param name=\"top\" value=\"#FFFFFF\"/><param name=\"gradient\" value=\"off\"/></effect>";
    folder.installModule(std::string(TARVINE_BUILD_DIR) + "/fx/background.dll", "background.dll");
    run(probeScript("", "5", white), {"--shot", "1", "plain.png"});
    EXPECT_FALSE(logHas("overlay: shown")) << "a hidden overlay is never drawn";
    run(probeScript("", "5", white), {"--shot", "1", "overlay.png", "--overlay"});
    std::string plain = folder.readFile("plain.png");
    std::string shown = folder.readFile("overlay.png");
    ASSERT_FALSE(plain.empty() || shown.empty()) << log;
    EXPECT_NE(plain, shown);
}

// The exit status says how the run went: 0 for a show that ends as asked, 2
// for a command line the script cannot honour (a time it never reaches among
// them, with the range in the message), 1 for a failure while running.
TEST_F(DriverRun, ExitStatusTellsHowTheRunWent) {
    struct Case {
        std::vector<std::string> switches;
        int status;
        const char* logged;
    };
    const char* range = "is outside the show: its times run from 0 to 2 s (the end time of script.txt)";
    for (const Case& c : {
             Case{{}, 0, "probe render p 1.9"},
             Case{{"--bogus"}, 2, "ERROR command line: unknown switch '--bogus'; the switches are --start T, "},
             Case{{"--shot", "99", "late.png"}, 2, range},
             Case{{"--start", "2.5"}, 2, range},
             Case{{"--loop", "1", "3"}, 2, range},
             Case{{"--shot", "2", "end.png"}, 0, "shot: the frame at 2.000 s is in end.png"},
             Case{{"--shot", "1", "no/such/folder.png"}, 1, "ERROR --shot: the picture could not be written to 'no/such/folder.png'"},
         }) {
        SCOPED_TRACE(c.switches.empty() ? "a normal end" : c.switches[0] + " " + c.switches.back());
        RunResult result = run(probeScript("", "2"), c.switches);
        EXPECT_EQ(result.exitStatus, c.status) << log;
        EXPECT_TRUE(logHas(c.logged)) << log;
    }
    std::filesystem::remove(folder.file("fx/demoxml.dll"));
    EXPECT_EQ(run(probeScript("", "2")).exitStatus, 1) << "no driver, no show";
}

// With a loop set, jumps stay inside it, playing or paused: Up (10 s on)
// from a paused 1.1 s stops at the loop's end, Down at its start.
TEST_F(DriverRun, JumpsStayInsideTheLoop) {
    // F5 at frame 2, Up at 5, Down at 9, Escape at 14.
    RunResult result = run(probeScript("2:0x74 5:0x26 9:0x28 14:27", "30"), {"--loop", "1", "1.5"});
    EXPECT_EQ(result.exitStatus, 0);
    std::vector<float> t = times(renders());
    ASSERT_GE(t.size(), 14u) << log;
    EXPECT_FLOAT_EQ(t[7], 1.5f) << log;
    EXPECT_FLOAT_EQ(t[11], 1.0f) << log;
    EXPECT_GE(*std::min_element(t.begin(), t.end()), 1.0f - 1e-4f);
    EXPECT_LE(*std::max_element(t.begin(), t.end()), 1.5f + 1e-4f);
}

// Tests run without a display: the show says once that no one sees it and
// how to, except where a --shot was asked for.
TEST_F(DriverRun, WithoutADisplayOneLineSaysHowToSeeTheShow) {
    const std::string line = "display: there is none, so script.txt plays in a window no one sees; to see it, draw a "
                             "frame with --shot T FILE.png or record it with --capture FILE\r\n";
    run(probeScript("", "0.5"));
    size_t first = log.find(line);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(line, first + 1), std::string::npos) << "once";
    run(probeScript("", "0.5"), {"--shot", "0.2", "still.png"});
    EXPECT_FALSE(logHas("display: ")) << log;
}
