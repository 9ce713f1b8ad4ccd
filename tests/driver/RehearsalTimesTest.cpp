// The demo times the driver draws before the show: each moment the timeline
// changes what is shown, a little later and then at the moment itself,
// latest first; events are no moments, the end time cuts, and a long
// timeline is thinned to the limit with the start kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Rehearsal.h"
#include "ScriptReader.h"

namespace {

std::vector<float> timesOf(const std::string& timeline) {
    demoxml::ReadResult result = demoxml::readScript(
        "<demo><effect class=\"k\" name=\"a\" bank=\"0\"/><effect class=\"k\" name=\"b\"/>" + timeline + "</demo>");
    EXPECT_TRUE(result.ok()) << (result.errors.empty() ? "" : result.errors[0].message);
    return demoxml::rehearsalTimes(result.script);
}

TEST(RehearsalTimes, EachMomentLaterFirstThenItself) {
    struct Case {
        const char* what;
        std::string timeline;
        std::vector<float> times;
    };
    const Case cases[] = {
        {"no timeline: the start", "", {1.0f, 0.0f}},
        {"events are no moments; the last moment looks a second on",
         "<timeline><enter time=\"1\" effect=\"b\" bank=\"1\"/><event time=\"0.5\" bank=\"0\" trigger=\"f\"/></timeline>",
         {2.0f, 1.0f, 0.5f, 0.0f}},
        {"halfway to the next moment or the end; nothing past the end",
         "<timeline end=\"1.5\"><off time=\"1\" effect=\"a\"/><on time=\"1\" effect=\"b\"/>"
         "<enter time=\"2\" effect=\"b\" bank=\"2\"/></timeline>",
         {1.25f, 1.0f, 0.5f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(timesOf(c.timeline), c.times);
    }
}

TEST(RehearsalTimes, ALongTimelineIsThinnedWithTheStartKept) {
    std::string entries;
    for (int i = 1; i <= 100; ++i) {
        entries += "<on time=\"" + std::to_string(i) + "\" effect=\"b\"/>";
    }
    std::vector<float> times = timesOf("<timeline>" + entries + "</timeline>");
    ASSERT_EQ(times.size(), 2 * demoxml::maximumRehearsedMoments);
    EXPECT_EQ(times.back(), 0.0f);
    EXPECT_TRUE(std::is_sorted(times.rbegin(), times.rend()));
}

}  // namespace
