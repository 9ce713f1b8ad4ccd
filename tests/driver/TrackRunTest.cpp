// Parameter tracks in whole runs of the real tarvine: values reach the
// effect before each frame, the kernel's speed follows its track, and a
// track that does not fit its effect is a script error with its place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DriverRun.h"

using tarvine::test::DriverRun;
using tarvine::test::probeModule;
using tarvine::test::Render;

namespace {

std::string withTracks(const std::string& tracks, const std::string& end = "1") {
    return std::string("<demo><options fixedframerate=\"50\"/>\n") + probeModule +
           "<effect class=\"probe\" name=\"p\" bank=\"0\"/>\n" + tracks + "\n<timeline end=\"" + end + "\"/></demo>\n";
}

}  // namespace

TEST_F(DriverRun, TrackValuesReachTheEffectBeforeEachFrame) {
    tarvine::test::RunResult result = run(withTracks("<track effect=\"p\" param=\"value\"><key time=\"0\" value=\"0\" interpolation=\"linear\"/>"
                             "<key time=\"0.5\" value=\"10\"/></track>"
                             "<tempo bpm=\"120\" rowsperbeat=\"4\"/>"
                             "<track effect=\"p\" param=\"on\"><key row=\"0\" value=\"0\"/><key row=\"4\" value=\"1\"/></track>"));
    ASSERT_EQ(result.exitStatus, 0) << result.out << result.err;
    std::vector<Render> seen = renders();
    // The run lasts about one second at 50 frames a second, so some 50 renders are due. The bound
    // of 40 keeps the loop below from passing on an empty or cut-off log.
    ASSERT_GE(seen.size(), 40u) << log;
    for (const Render& r : seen) {
        float start = r.time - 0.02f;   // the frame's start time, where the tracks were read
        // The linear key rises from 0 to 10 in half a second, which is 20 a second: a start at
        // 0.26 expects 5.2. After the last key its value holds.
        float expected = start >= 0.5f ? 10.0f : start * 20.0f;
        EXPECT_NEAR(r.value, expected, 0.01f) << "at " << r.time;
        // 120 beats a minute at 4 rows a beat make 8 rows a second. The small margin absorbs float
        // rounding when 0.52 less 0.02 lands just under 0.5.
        EXPECT_EQ(r.on, start >= 0.5f - 1e-4f ? 1u : 0u) << "row 4 is 0.5 s at 8 rows a second; at " << r.time;
    }
}

TEST_F(DriverRun, SpeedTrackScalesTheClock) {
    ASSERT_EQ(run(withTracks("<track effect=\"kernel\" param=\"speed\"><key time=\"0\" value=\"0.5\"/>"
                             "<key time=\"0.2\" value=\"2\"/></track>",
                             "0.6"))
                  .exitStatus,
              0);
    std::vector<Render> seen = renders();
    // The last check reads the two final renders, so the count must be known before indexing.
    ASSERT_GE(seen.size(), 10u) << log;
    // A frame lasts 0.02 s, so speed 0.5 advances the demo by 0.01 s and speed 2 by 0.04 s. The
    // first step would already be longer if the speed slid between its keys instead of holding.
    EXPECT_NEAR(seen[1].time - seen[0].time, 0.01f, 1e-4f) << log;
    EXPECT_NEAR(seen.back().time - seen[seen.size() - 2].time, 0.04f, 1e-4f) << log;
}

TEST_F(DriverRun, TracksThatDoNotFitAreScriptErrorsWithTheirPlace) {
    struct Case {
        const char* track;
        const char* message;
    };
    // Each message is looked for as a part of the log. In the first case the place is the key's:
    // the opening track tag fills 32 columns, so the key starts at column 33.
    const Case cases[] = {
        {"<track effect=\"p\" param=\"value\"><key time=\"0\" value=\"11\"/></track>",
         "script.txt:4:33: the key value 11 of track 'p:value' is out of range; expected 0 to 10"},
        {"<track effect=\"p\" param=\"colour\"><key time=\"0\" value=\"1\"/></track>",
         "script.txt:4:1: effect class 'probe' has no parameter 'colour'"},
        {"<track effect=\"p\" param=\"label\"><key time=\"0\" value=\"1\"/></track>",
         "script.txt:4:1: parameter 'label' is of type 'text'; a track animates float and switch parameters"},
        {"<track effect=\"kernel\" param=\"speed\"><key time=\"0\" value=\"-101\"/></track>",
         "is out of range; expected -100 to 100"},
    };
    for (const Case& c : cases) {
        run(withTracks(c.track));
        EXPECT_TRUE(logHas(c.message)) << c.track << "\n" << log;
        // The script must be rejected before any frame is drawn.
        EXPECT_TRUE(renders().empty());
    }
}
