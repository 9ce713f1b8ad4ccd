// Whole runs of the real tarvine with the real driver (fx/demoxml.dll) on
// small scripts, observed through the probe test module and the log.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "DriverRun.h"
#include "support/RunFolder.h"
#include "support/SoundFiles.h"

using tarvine::test::RunFolder;
using tarvine::test::RunResult;
using tarvine::test::silentWav;

using tarvine::test::DriverRun;
using tarvine::test::Render;
using tarvine::test::probeModule;

// The script is run with no switches, so run() passes no arguments at all and tarvine has to find
// script.txt in the run folder by itself. The script sets each kind of value once (display,
// options, parameters), and the checks read them back from the probe's lines.
TEST_F(DriverRun, SettingsAndParametersReachTheKernel) {
    RunResult result = run(std::string("<demo>\n<display title=\"Probe\" width=\"320\" height=\"200\"/>\n"
                                       "<options fixedframerate=\"50\" showfps=\"on\"/>\n") +
                           probeModule +
                           "<effect class=\"probe\" name=\"p\" bank=\"0\">\n"
                           "  <param name=\"value\" value=\"2.5\"/><param name=\"on\" value=\"on\"/>"
                           "<param name=\"label\" value=\"hello\"/>\n</effect>\n"
                           "<timeline end=\"0.5\"/>\n</demo>\n");
    EXPECT_EQ(result.exitStatus, 0);
    // One log line carries both the effect's own parameters and the display size. There is no
    // music element in this script, and the probe then logs a volume of -1 rather than a level
    // from 0 up.
    EXPECT_TRUE(logHas("probe init p value=2.5 on=1 label=hello width=320 height=200 volume=-1")) << log;
    std::vector<Render> seen = renders();
    ASSERT_FALSE(seen.empty()) << log;
    // The ASSERT before this loop matters twice: with no renders the loop would check nothing and
    // pass, and back() on an empty vector further down would be undefined.
    for (const Render& r : seen) {
        EXPECT_FLOAT_EQ(r.step, 2.0f);   // 50 frames a second: 2 hundredths per frame
        EXPECT_LE(r.time, 0.5f + 0.021f);
    }
    // One frame at 50 a second is 0.02 s, and the extra 0.001 absorbs rounding. The last render
    // may therefore lie anywhere from 0.479 to 0.521 s, one frame to either side of the end.
    EXPECT_NEAR(seen.back().time, 0.5f, 0.021f);   // the end time closes the run
    EXPECT_NE(result.out.find("fps "), std::string::npos);
}

// The timeline lists "off" at 1.0 before "on" at 0.8, so it also shows that entries need not be in
// time order. Effect a runs from the start to 1.0, b from 0.5 to the end in the bank its enter
// gives it, and c, switched off at first, from 0.8 to 1.2. All three overlap between 0.8 and 1.0.
TEST_F(DriverRun, EffectsAreBankedAndSwitchedAtTheirTimes) {
    RunResult result = run(std::string("<demo><options fixedframerate=\"50\"/>") + probeModule +
                           "<effect class=\"probe\" name=\"a\" bank=\"0\"/>\n"
                           "<effect class=\"probe\" name=\"b\"/>\n"
                           "<effect class=\"probe\" name=\"c\" bank=\"2\" active=\"off\"/>\n"
                           "<timeline end=\"1.5\">\n"
                           "  <enter time=\"0.5\" effect=\"b\" bank=\"1\"/>\n"
                           "  <off time=\"1.0\" effect=\"a\"/>\n"
                           "  <on time=\"0.8\" effect=\"c\"/>\n"
                           "  <leave time=\"1.2\" effect=\"c\"/>\n"
                           "</timeline></demo>\n");
    EXPECT_EQ(result.exitStatus, 0);
    std::map<std::string, std::pair<float, float>> spans;   // first and last render time
    std::string order;
    float frameTime = -1.0f;
    for (const Render& r : renders()) {
        // emplace leaves an existing entry alone, so the first time stays as it was set on the
        // effect's first render, while the line below moves the last time on with each further
        // render.
        auto [it, fresh] = spans.emplace(r.effect, std::make_pair(r.time, r.time));
        it->second.second = r.time;
        // Renders of one frame share its time, so a changed time means a new frame. The bar put in
        // front of each frame turns the renders into text such as "|a|a|ab|abc".
        if (r.time != frameTime) {
            order += "|";
            frameTime = r.time;
        }
        order += r.effect;
    }
    // The first frame drawn is at one step, 0.02 s, not at 0. An effect that enters at 0.5 is
    // likewise looked for around 0.52, with a frame's leeway to either side.
    const float step = 0.02f;
    ASSERT_EQ(spans.size(), 3u) << log;
    EXPECT_NEAR(spans["a"].first, step, 0.001f);
    EXPECT_NEAR(spans["a"].second, 1.0f, step + 0.001f);
    EXPECT_NEAR(spans["b"].first, 0.5f + step, step + 0.001f);
    EXPECT_NEAR(spans["b"].second, 1.5f, step + 0.001f);
    EXPECT_NEAR(spans["c"].first, 0.8f + step, step + 0.001f);
    EXPECT_NEAR(spans["c"].second, 1.2f, step + 0.001f);
    // The bars on both sides make this match only a frame that drew exactly these three effects in
    // this order, as the frames between 0.8 and 1.0 should.
    EXPECT_NE(order.find("|abc|"), std::string::npos) << "banks are drawn in order";
}

// The three events stand out of time order and in three different banks, so a replay that took
// them in file order or dropped the bank would fail the checks below.
TEST_F(DriverRun, PastedKeyLogLineReplaysThroughTheLivePath) {
    RunResult result = run(std::string("<demo><options fixedframerate=\"50\" keylog=\"on\"/>") + probeModule +
                           "<effect class=\"probe\" name=\"p\" bank=\"0\"/>\n"
                           "<timeline end=\"1.0\">\n"
                           "\t<event time=\"0.6\" bank=\"2\" trigger=\"k\"/>\n"
                           "\t<event time=\"0.3\" bank=\"1\" trigger=\"7\"/>\n"
                           "\t<event time=\"0.8\" bank=\"3\" trigger=\"K\"/>\n"
                           "</timeline></demo>\n");
    EXPECT_EQ(result.exitStatus, 0);
    // -1 lies outside the show's times and banks, so a trigger that never arrives fails the
    // comparisons at the end instead of passing by chance.
    float seven = -1, k = -1, capital = -1;
    int bankSeven = -1, bankK = -1;
    for (const std::string& line : tarvine::test::splitLines(log)) {
        char c;
        int bank;
        float time;
        if (std::sscanf(line.c_str(), "probe trigger %c bank %d time %f", &c, &bank, &time) == 3) {
            // The capital is taken out first because the lines below tell just 'k' from everything
            // else: a 'K' let through would overwrite the time and bank stored for '7'.
            if (c == 'K') {
                capital = time;   // a shifted character: replayed with Shift held
                continue;
            }
            (c == 'k' ? k : seven) = time;
            (c == 'k' ? bankK : bankSeven) = bank;
        }
    }
    EXPECT_NEAR(capital, 0.8f, 0.001f) << log;
    // Each reaches the listener before the first frame that starts at its time.
    EXPECT_NEAR(seven, 0.3f, 0.001f) << log;
    EXPECT_NEAR(k, 0.6f, 0.001f) << log;
    EXPECT_EQ(bankSeven, 1);
    EXPECT_EQ(bankK, 2);
    // The replayed keys are in the script already: the key log does not get them again.
    EXPECT_EQ(folder.readFile("keylog.txt"), "");
}

// Triggers that XML reserves are logged as references, so the logged lines
// paste back into a timeline and replay as the same characters.
TEST_F(DriverRun, KeyLogLinesOfReservedCharactersPasteBack) {
    // Both runs are built from the same text, so they differ only in where the characters come
    // from: the probe's "type" parameter, as frame:character pairs, or events in the timeline.
    auto script = [](const std::string& typed, const std::string& events) {
        return std::string("<demo><options fixedframerate=\"50\" keylog=\"on\"/>") + probeModule +
               "<effect class=\"probe\" name=\"p\" bank=\"0\"><param name=\"type\" value=\"" + typed +
               "\"/></effect>\n<timeline end=\"0.6\">\n" + events + "</timeline></demo>\n";
    };
    // This reads the fixture's log, which run() replaces each time, so it gives the triggers of
    // the latest run and has to be called after it. The characters come back in the order they
    // were logged.
    auto triggers = [this]() {
        std::string seen;
        for (const std::string& line : tarvine::test::splitLines(log)) {
            char c;
            if (std::sscanf(line.c_str(), "probe trigger %c", &c) == 1) seen += c;
        }
        return seen;
    };
    // Typed live in frames 4, 9, 14 and 19 (at 0.1 to 0.4 s), in bank 0.
    ASSERT_EQ(run(script("4:&quot; 9:&amp; 14:&lt; 19:&gt;", "")).exitStatus, 0);
    // The script text holds references, but the probe has to see the plain characters. An ASSERT
    // is used because the key log checked next is worthless if the typing itself went wrong.
    ASSERT_EQ(triggers(), "\"&<>") << log;
    std::string keylog = folder.readFile("keylog.txt");
    // The times follow from the frame numbers at 0.02 s each: frame 4 gives 0.1, frame 9 gives
    // 0.2. The quote, ampersand and less-than sign would break the attribute or the document if
    // written plain; a greater-than sign is allowed there and stays as it is.
    EXPECT_EQ(keylog, "\t<event time=\"0.1\" bank=\"0\" trigger=\"&quot;\"/>\n"
                      "\t<event time=\"0.2\" bank=\"0\" trigger=\"&amp;\"/>\n"
                      "\t<event time=\"0.3\" bank=\"0\" trigger=\"&lt;\"/>\n"
                      "\t<event time=\"0.4\" bank=\"0\" trigger=\">\"/>\n");
    // The logged lines, pasted as they are, replay the same characters.
    std::remove(folder.file("keylog.txt").c_str());
    // The first run's key log goes in unchanged as the timeline's events, so any character logged
    // in a form the parser rejects shows up here as a failed exit status.
    ASSERT_EQ(run(script("", keylog)).exitStatus, 0);
    EXPECT_EQ(triggers(), "\"&<>") << log;
}


// A slow frame under a fixed frame rate lets the music run ahead of the clock;
// the driver moves it back to the clock.
TEST_F(DriverRun, MusicFollowsTheClockAfterAStall) {
    // The music file has to be in place before the run, under data/music, since the script names
    // it by its bare file name.
    folder.writeFile("data/music/quiet.wav", silentWav(3));
    RunResult result = run(std::string("<demo><options fixedframerate=\"50\"/>") + probeModule +
                           "<music file=\"quiet.wav\"/>\n"
                           "<effect class=\"probe\" name=\"p\" bank=\"0\"><param name=\"stall\" value=\"0.6\"/></effect>\n"
                           "<timeline end=\"1.4\"/></demo>\n");
    EXPECT_EQ(result.exitStatus, 0);
    std::vector<Render> seen = renders();
    ASSERT_FALSE(seen.empty()) << log;
    float worstAfter = 0.0f;
    bool sawStall = false;
    for (const Render& r : seen) {
        ASSERT_GE(r.music, 0.0f) << "the probe got the music channel";
        // Until the stall has been seen, frames past 0.6 s all take this branch and none is
        // measured below. A run without a stall would leave worstAfter at 0 and look perfect,
        // which is why sawStall is checked as well.
        if (r.time > 0.6f && !sawStall) {
            sawStall = std::fabs(r.music - r.time) > 0.2f;   // the frame drawn right after the stall
        } else if (r.time > 0.7f) {
            // Frames from 0.6 to 0.7 s that follow the stall are passed over, which leaves the
            // driver time to bring the music back. From then on the largest distance in either
            // direction counts.
            worstAfter = std::max(worstAfter, std::fabs(r.music - r.time));
        }
    }
    // The stall must have pushed music and clock more than 0.2 s apart, or the limit below proves
    // nothing about moving the music back.
    EXPECT_TRUE(sawStall) << log;
    // Re-synced before every frame within 20 ms; a frame's own step and pacing come on top.
    EXPECT_LT(worstAfter, 0.08f) << log;
}

// Holding the left button with mouse seeking on runs the clock at 100 times
// speed; the music jumps with it.
TEST_F(DriverRun, MusicFollowsAMouseSeek) {
    folder.writeFile("data/music/quiet.wav", silentWav(12));
    RunResult result = run(std::string("<demo><options fixedframerate=\"50\" mouseseek=\"on\"/>") + probeModule +
                           "<music file=\"quiet.wav\"/>\n"
                           "<effect class=\"probe\" name=\"p\" bank=\"0\"><param name=\"seek\" value=\"0.5\"/></effect>\n"
                           "<timeline end=\"6\"/></demo>\n");
    EXPECT_EQ(result.exitStatus, 0);
    std::vector<Render> seen = renders();
    ASSERT_FALSE(seen.empty()) << log;
    float before = 0.0f;
    bool jumped = false;
    float worstAfter = 0.0f;
    for (const Render& r : seen) {
        // A normal frame moves the time on by 0.02 s and one at 100 times speed by 2 s, so a gap
        // of more than 1 s tells the two apart with room on both sides.
        if (r.time - before > 1.0f) {
            jumped = true;   // a frame at speed 100: 2 s of demo time
        } else if (jumped && r.step < 3.0f) {
            // Steps are in hundredths of a second, 2 for a normal frame at this rate, so the limit
            // of 3 leaves out frames still running at speed. The music is compared once the clock
            // is back to normal.
            worstAfter = std::max(worstAfter, std::fabs(r.music - r.time));
        }
        // This runs for each render, whichever branch was taken, so the next gap is measured from
        // the frame just before it and not from the last normal one.
        before = r.time;
    }
    EXPECT_TRUE(jumped) << log;
    // A run that jumped once but then stopped early would pass the check above; this one makes
    // sure that the show went on towards its end at 6 s.
    EXPECT_GT(seen.back().time, 4.0f) << log;
    EXPECT_LT(worstAfter, 0.08f) << log;
}

// Only the four ordinary effects count towards the fraction, not the bar itself. With the two
// rehearsal pictures that makes six steps, so the fraction grows by a sixth each time.
TEST_F(DriverRun, LoadingEffectIsShownWithProgressWhileEffectsLoad) {
    RunResult result = run(std::string("<demo><options fixedframerate=\"50\"/>") + probeModule +
                           "<effect class=\"probe\" name=\"bar\" loading=\"on\"/>\n"
                           "<effect class=\"probe\" name=\"a\"/><effect class=\"probe\" name=\"b\"/>"
                           "<effect class=\"probe\" name=\"c\"/><effect class=\"probe\" name=\"d\"/>\n"
                           "<timeline end=\"0.1\"/></demo>\n");
    EXPECT_EQ(result.exitStatus, 0);
    // The bar is drawn after each effect's init, with the fraction loaded so
    // far, and after each of the two pictures of the rehearsal (the start
    // and a moment later).
    std::string expected;
    std::string seen;
    for (const char* name : {"a", "b", "c", "d"}) {
        expected += std::string("init ") + name + "|";
    }
    for (const std::string& line : tarvine::test::splitLines(log)) {
        char name[32];
        float fraction;
        // The bar's own init is logged too and has to be left out here. Its line then reaches the
        // two patterns below, which do not match it, and so adds nothing.
        if (std::sscanf(line.c_str(), "probe init %31s", name) == 1 && std::string(name) != "bar") {
            seen += std::string("init ") + name + "|";
        } else if (std::sscanf(line.c_str(), "probe progress bar %f", &fraction) == 1) {
            char text[32];
            // Two decimals keep the comparison below exact: 1/6 becomes 0.17 and 5/6 becomes 0.83,
            // whatever further digits the log holds.
            std::snprintf(text, sizeof text, "%.2f|", static_cast<double>(fraction));
            seen += text;
        } else if (line.rfind("probe render bar", 0) == 0) {
            seen += "drawn|";
        }
    }
    // Comparing one long string checks the order as well as the values: each init is followed by
    // its progress and then by a drawing of the bar. The last two pairs, 0.83 and 1.00, have no
    // init before them, as they belong to the rehearsal pictures.
    EXPECT_EQ(seen, "init a|0.17|drawn|init b|0.33|drawn|init c|0.50|drawn|init d|0.67|drawn|0.83|drawn|1.00|drawn|")
        << log;
}

// While it loads, the driver draws each moment of the timeline once, paused
// (a step of 0), latest first: an effect entering at 0.5 s is drawn then,
// before the show. The show itself starts at 0 and shows it at its time.
TEST_F(DriverRun, TheShowsMomentsAreDrawnWhileItLoads) {
    // The enter at 0.5 splits the second into two stretches, and the four pictures fall on the
    // start and the middle of each: 0, 0.25, 0.5 and 0.75.
    RunResult result = run(std::string("<demo><options fixedframerate=\"50\"/>") + probeModule +
                           "<effect class=\"probe\" name=\"a\" bank=\"0\"/>\n"
                           "<effect class=\"probe\" name=\"late\"/>\n"
                           "<timeline end=\"1\"><enter time=\"0.5\" effect=\"late\" bank=\"1\"/></timeline></demo>\n");
    EXPECT_EQ(result.exitStatus, 0);
    size_t rehearsed = log.find("rehearsal: 4 pictures");
    // If the marker were missing, the position would be npos and substr would return the whole
    // log, so the show's own renders would be mixed in with the loading ones.
    ASSERT_NE(rehearsed, std::string::npos) << log;
    std::string loading;
    // This takes the part of the log before the marker, the very part that renders() leaves out.
    // The two together let the test look at loading and show separately.
    for (const std::string& line : tarvine::test::splitLines(log.substr(0, rehearsed))) {
        char name[32];
        float time = 0, step = -1;
        if (std::sscanf(line.c_str(), "probe render %31s %f step %f", name, &time, &step) == 3) {
            char text[48];
            std::snprintf(text, sizeof text, "%s %.2f step %.2f|", name, static_cast<double>(time), static_cast<double>(step));
            loading += text;
        }
    }
    // "late" is drawn at 0.75 and 0.50 but not at the two earlier moments, so each picture has the
    // effects that belong to its time even though time runs backwards. Within a picture bank 0
    // still comes before bank 1.
    EXPECT_EQ(loading, "a 0.75 step 0.00|late 0.75 step 0.00|a 0.50 step 0.00|late 0.50 step 0.00|a 0.25 step 0.00|"
                       "a 0.00 step 0.00|");
    std::vector<Render> show = renders();
    ASSERT_FALSE(show.empty());
    // The rehearsal must leave nothing behind: the show begins with "a" alone at its first frame,
    // not with "late", which had already been drawn while loading.
    EXPECT_EQ(show.front().effect, "a");
    EXPECT_NEAR(show.front().time, 0.02f, 0.001f);
    auto firstLate = std::find_if(show.begin(), show.end(), [](const Render& r) { return r.effect == "late"; });
    ASSERT_NE(firstLate, show.end());
    EXPECT_NEAR(firstLate->time, 0.5f + 0.02f, 0.021f);
}

// Two effects share bank 3, the highest in use, and one of them enters later, at 0.2 s. The
// capture still has to come after both, or it would record an unfinished picture.
TEST_F(DriverRun, CaptureRunsLastAtItsOwnRateWithSilentMusic) {
    folder.writeFile("data/music/quiet.wav", silentWav(2));
    RunResult result = run(std::string("<demo><options fixedframerate=\"50\"/>") + probeModule +
                           "<music file=\"quiet.wav\"/>\n"
                           "<effect class=\"probe\" name=\"late\"/>\n"
                           "<effect class=\"probe\" name=\"top\" bank=\"3\"/>\n"
                           "<capture file=\"out.mkv\" rate=\"25\"/>\n"
                           "<timeline end=\"0.6\"><enter time=\"0.2\" effect=\"late\" bank=\"3\"/></timeline></demo>\n");
    EXPECT_EQ(result.exitStatus, 0);
    // The bare music name arrives as a path under data/music, and the duration is the timeline's
    // end, so the capture learns all it needs at its init.
    EXPECT_TRUE(logHas("capture init file=out.mkv music=data/music/quiet.wav rate=25 duration=0.6")) << log;
    EXPECT_TRUE(logHas("probe init late value=1 on=0 label= width=")) << log;
    EXPECT_FALSE(logHas("loadlibrary: fx/capture.dll")) << "the class was registered already";
    std::vector<Render> seen = renders();
    ASSERT_FALSE(seen.empty()) << log;
    for (size_t i = 0; i < seen.size(); ++i) {
        // 25 frames a second make 4 hundredths per frame; the options' rate of 50 would give 2.
        EXPECT_FLOAT_EQ(seen[i].step, 4.0f) << "the capture's rate, not the options'";
        // A render is the last of its frame if nothing follows or the next has another time. The
        // comparison below works both ways: no other effect may close a frame, and the capture may
        // not appear earlier in one, so it is drawn exactly once per frame.
        bool lastOfFrame = i + 1 == seen.size() || seen[i + 1].time != seen[i].time;
        EXPECT_EQ(seen[i].effect == "capture", lastOfFrame) << "frame at " << seen[i].time << ":\n" << log;
    }
}

// A script may not name a capture over a file an effect parameter names, nor
// one outside its run folder (a downloaded demo could overwrite any file of
// the user); the user's own --capture switch may name any path.
TEST_F(DriverRun, AScriptsCaptureStaysInsideTheRunFolderAndOffItsFiles) {
    const std::string emblem = "not really a picture";
    folder.writeFile("data/textures/emblem.png", emblem);
    // This name starts with the run folder's own path but lies beside the folder, not in it. A
    // test that merely compared the beginnings of the two strings would take it for a file inside.
    std::string outside = folder.path() + "-outside.mkv";
    // The link's name is inside the folder while its target is not, so the fourth case can be
    // refused only by following the link, not by reading the path as text.
    std::filesystem::create_directory_symlink("/tmp", folder.file("elsewhere"));
    // The file member merely points at its text. For the third case that is the buffer of
    // "outside", which must stay unchanged while the loop runs.
    struct Case {
        const char* file;
        std::string message;
    };
    for (const Case& c : {
             Case{"data/textures/emblem.png", "is one of the script's own files; choose another name"},
             Case{"../outside.mkv", "is outside the run folder; a script writes only inside it"},
             Case{outside.c_str(), "is outside the run folder; a script writes only inside it"},
             Case{"elsewhere/out.mkv", "is outside the run folder; a script writes only inside it"},
         }) {
        SCOPED_TRACE(c.file);
        RunResult result = run(std::string("<demo>") + probeModule +
                               "<effect class=\"probe\" name=\"p\"><param name=\"label\" value=\"emblem.png\"/></effect>\n"
                               "<capture file=\"" + c.file + "\" rate=\"25\"/><timeline end=\"0.1\"/></demo>");
        EXPECT_EQ(result.exitStatus, 2) << result.err;
        EXPECT_TRUE(logHas("ERROR script.txt:3:1: the capture file '" + std::string(c.file) + "' " + c.message)) << log;
        EXPECT_FALSE(logHas("capture init")) << log;
    }
    // Being refused is not enough: a file opened for writing before the check would already be
    // emptied. The emblem must still hold its text.
    EXPECT_EQ(folder.readFile("data/textures/emblem.png"), emblem);
    // This has to come before the run below, which passes the same path on the command line.
    EXPECT_FALSE(std::filesystem::exists(outside));

    // The same path from the command line is the user's choice.
    folder.writeFile("script.txt", std::string("<demo>") + probeModule +
                                       "<effect class=\"probe\" name=\"p\"/><timeline end=\"0.1\"/></demo>");
    folder.run({"script.txt", "--capture", outside, "--rate", "10"}, {}, 30);
    // folder.run() does not touch the fixture's log, so it is read again here; otherwise the check
    // below would search the log of the last refused case.
    log = folder.readFile("log.txt");
    EXPECT_TRUE(logHas("capture init file=" + outside + " music= rate=10 duration=0.1")) << log;
}

// The two runs differ in the capture. The first must turn the script's 0.7 into 0, and the second,
// without one, must keep its 0.5, which shows that the silence comes from capturing.
TEST_F(DriverRun, MusicIsSilentWhileCapturing) {
    folder.writeFile("data/music/quiet.wav", silentWav(2));
    run(std::string("<demo>") + probeModule +
        "<music file=\"quiet.wav\" volume=\"0.7\"/><effect class=\"probe\" name=\"p\"/>"
        "<capture file=\"out.mkv\" rate=\"25\"/><timeline end=\"0.1\"/></demo>");
    EXPECT_TRUE(logHas("probe init p value=1 on=0 label= width=")) << log;
    // The carriage return that ends the log line is part of the search: without it "volume=0"
    // would also be found in "volume=0.7".
    EXPECT_TRUE(logHas("volume=0\r")) << log;
    run(std::string("<demo>") + probeModule +
        "<music file=\"quiet.wav\" volume=\"0.5\"/><effect class=\"probe\" name=\"p\"/><timeline end=\"0.1\"/></demo>");
    EXPECT_TRUE(logHas("volume=0.5\r")) << log;
}

namespace {

// The colours the pixel probes logged, by probe name, in time order.
std::map<std::string, std::vector<std::pair<float, unsigned>>> pixels(const std::string& log) {
    // Unlike renders(), this reads the log from its beginning and makes no cut at the rehearsal
    // line. The time is kept with each colour so that a test can pick the moments it cares about.
    std::map<std::string, std::vector<std::pair<float, unsigned>>> found;
    for (const std::string& line : tarvine::test::splitLines(log)) {
        char name[32];
        float time;
        unsigned colour;
        // The colour is logged in hexadecimal, red in the highest of three bytes. Lines that lack
        // one of the three fields are skipped.
        if (std::sscanf(line.c_str(), "pixel %31s %f %x", name, &time, &colour) == 3) {
            found[name].push_back({time, colour});
        }
    }
    return found;
}

}  // namespace

// With progress at 0.5 the bar should reach the middle, so the probe at 0.3 sees white and the one
// at 0.7 black. The third, at a height of 0.2, lies off the bar. They are listed after it in the
// same bank because they can see only what is already drawn.
TEST_F(DriverRun, LoadingBarFillsToItsProgress) {
    folder.installModule(std::string(TARVINE_BUILD_DIR) + "/fx/loadingbar.dll", "loadingbar.dll");
    run(std::string("<demo><options fixedframerate=\"50\"/><module file=\"fx/loadingbar.dll\"/>") + probeModule +
        "<effect class=\"loadingbar\" name=\"bar\" bank=\"0\"><param name=\"progress\" value=\"0.5\"/></effect>"
        "<effect class=\"pixel\" name=\"filled\" bank=\"0\"><param name=\"x\" value=\"0.3\"/></effect>"
        "<effect class=\"pixel\" name=\"empty\" bank=\"0\"><param name=\"x\" value=\"0.7\"/></effect>"
        "<effect class=\"pixel\" name=\"above\" bank=\"0\"><param name=\"y\" value=\"0.2\"/></effect>"
        "<timeline end=\"0.1\"/></demo>");
    auto seen = pixels(log);
    ASSERT_FALSE(seen["filled"].empty()) << log;
    EXPECT_EQ(seen["filled"].back().second, 0xFFFFFFu);
    EXPECT_EQ(seen["empty"].back().second, 0x000000u);
    EXPECT_EQ(seen["above"].back().second, 0x000000u);
}

// The flash set to pure red, by parts or as #RRGGBB, lights up on its trigger only and fades.
class DriverFlash : public DriverRun, public ::testing::WithParamInterface<const char*> {};

// The event 'q' at 0.2 s must leave the screen black and 'x' at 0.3 s must light it. A decay of 5
// fades the flash in a fifth of a second, by about 0.52 s, well before the end at 0.8.
TEST_P(DriverFlash, LightsUpOnItsTriggerAndFades) {
    folder.installModule(std::string(TARVINE_BUILD_DIR) + "/fx/loadingbar.dll", "loadingbar.dll");
    folder.installModule(std::string(TARVINE_BUILD_DIR) + "/fx/flash.dll", "flash.dll");
    run(std::string("<demo><options fixedframerate=\"50\"/><module file=\"fx/loadingbar.dll\"/>"
                    "<module file=\"fx/flash.dll\"/>") +
        probeModule +
        "<effect class=\"loadingbar\" name=\"black\" bank=\"0\"/>"   // clears the screen to black
        "<effect class=\"flash\" name=\"flash\" bank=\"0\"><param name=\"trigger\" value=\"x\"/>"
        "<param name=\"decay\" value=\"5\"/>" + GetParam() + "</effect>"
        "<effect class=\"pixel\" name=\"top\" bank=\"0\"><param name=\"y\" value=\"0.1\"/></effect>"
        "<timeline end=\"0.8\"><event time=\"0.2\" bank=\"0\" trigger=\"q\"/>"
        "<event time=\"0.3\" bank=\"0\" trigger=\"x\"/></timeline></demo>");
    auto seen = pixels(log)["top"];
    ASSERT_FALSE(seen.empty()) << log;
    unsigned brightest = 0;
    float brightestAt = -1.0f;
    for (auto [time, colour] : seen) {
        if (time < 0.3f) {
            EXPECT_EQ(colour, 0u) << "before its trigger, at " << time;   // 'q' is not its trigger
        }
        // Shifting by 16 leaves the red byte, 0xFF for 0xFF0000. The strict comparison keeps the
        // first of equally bright frames, so brightestAt is the moment the flash reached its peak.
        if ((colour >> 16) > brightest) {
            brightest = colour >> 16;
            brightestAt = time;
        }
        // The lower 16 bits are green and blue. They must stay 0 during the fade too, so the flash
        // may darken but not change its hue.
        EXPECT_EQ(colour & 0xFFFF, 0u) << "red only";
    }
    EXPECT_EQ(brightest, 0xFFu) << "shown whole in the first frame after the trigger\n" << log;
    EXPECT_NEAR(brightestAt, 0.3f + 0.02f, 0.001f) << "the frame after the one the event came before";
    EXPECT_EQ(seen.back().second, 0u) << "faded out after 0.2 s";
}

// The first value sets only green and blue and so relies on red being full by default; the second
// gives the whole colour at once. The names go by index, so a third value would need a name of its
// own, as test names must differ.
INSTANTIATE_TEST_SUITE_P(ColourByPartsOrAsHex, DriverFlash,
                         ::testing::Values("<param name=\"green\" value=\"0\"/><param name=\"blue\" value=\"0\"/>",
                                           "<param name=\"colour\" value=\"#FF0000\"/>"),
                         [](const auto& info) { return info.index == 0 ? "RedGreenBlue" : "Hex"; });

// A pipe where a texture should be is refused before the window opens; it
// would otherwise hold the run at its open until someone wrote to it.
TEST_F(DriverRun, APipeIsNoTextureFile) {
    // The pipe has no writer, and opening one for reading normally waits for a writer, so the
    // driver has to recognise it without a plain open.
    ASSERT_EQ(mkfifo(folder.file("pipe.png").c_str(), 0644), 0);
    RunResult result = run("<demo><texture file=\"pipe.png\"/>\n<timeline end=\"0.1\"/></demo>");
    EXPECT_EQ(result.exitStatus, 2) << result.err;
    EXPECT_TRUE(logHas("ERROR script.txt:1:7: the texture file 'pipe.png' cannot be read")) << log;
}

// A module file the loader refuses: the script's error repeats the reason.
TEST_F(DriverRun, AModuleThatDoesNotLoadIsReportedWithItsReason) {
    folder.writeFile("fx/notes.dll", "some notes, not a module\n");
    RunResult result = run("<demo>\n<module file=\"fx/notes.dll\"/>\n<timeline end=\"0.1\"/></demo>");
    EXPECT_EQ(result.exitStatus, 1) << result.err;   // a failure while running, not the script's
    // The search includes the line's end, so the reason must be the last thing in the message,
    // with nothing added after it.
    EXPECT_TRUE(logHas("ERROR script.txt:2:1: the module 'fx/notes.dll' did not load: not an ELF shared library\r\n"))
        << log;
}

// One row of the table below. The message is searched for as part of the log, so a row may give
// just the beginning of a longer message.
struct BadRun {
    const char* name;
    const char* script;   // null: no script file at all
    const char* message;
    bool windowOpens;     // the problem can only be found once modules are loaded
    int exitStatus = 2;   // a script error, unless the run could go on
};

// GoogleTest finds this by argument lookup and uses it to show the parameter in its output;
// without it the struct would be printed as raw bytes. It must stay in the same namespace as
// BadRun.
void PrintTo(const BadRun& bad, std::ostream* out) { *out << bad.name; }

class DriverBadRun : public DriverRun, public ::testing::WithParamInterface<BadRun> {};

TEST_P(DriverBadRun, GivesItsMessageAndEndsCleanly) {
    const BadRun& bad = GetParam();
    RunResult result;
    if (bad.script != nullptr) {
        result = run(bad.script);
    } else {
        // run() would write a script.txt, the very file that must be absent here, so the folder is
        // run directly and the log fetched by hand.
        result = folder.run({}, {}, 30);
        log = folder.readFile("log.txt");
    }
    EXPECT_EQ(result.exitStatus, bad.exitStatus) << result.err;
    EXPECT_TRUE(logHas(bad.message)) << log;
    // The sound line marks that the run got past checking the script. Comparing for equality tests
    // both sides: a problem visible in the script must stop the run before this, and one that
    // needs the modules must not be reported too early.
    EXPECT_EQ(logHas("Initialising sound"), bad.windowOpens) << log;
    // This holds for the row that ends with status 0 as well, as its script has no effect to draw.
    EXPECT_FALSE(logHas("probe render")) << log;
}

// Where the exact rest does not matter the expected text stops short: "Truncated" leaves the
// column open, and "UnknownParameter" ends after the first parameter of the list. Each name
// becomes part of a test name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, DriverBadRun,
    ::testing::Values(
        BadRun{"NoScript", nullptr, "ERROR script script.txt: the file cannot be read", false},
        BadRun{"NotXml", "just some words\n", "ERROR script.txt:1:1: syntax error", false},
        BadRun{"Truncated", "<demo>\n<effect class=\"probe\"", "ERROR script.txt:2:", false},
        BadRun{"UnknownElement", "<demo>\n<sparkle/>\n</demo>", "ERROR script.txt:2:1: unknown element <sparkle> in <demo>",
               false},
        BadRun{"MissingDataFile", "<demo><module file=\"fx/probe.dll\"/>\n<scene file=\"city.3ds\"/></demo>",
               "ERROR script.txt:2:1: the scene file 'data/scenes/city.3ds' cannot be read", false},
        BadRun{"MissingModule", "<demo>\n<module file=\"fx/nothere.dll\"/></demo>",
               "ERROR script.txt:2:1: the module 'fx/nothere.dll' cannot be read", false},
        BadRun{"CaptureOverItsOwnScript", "<demo><capture file=\"script.txt\" rate=\"10\"/>\n<timeline end=\"1\"/></demo>",
               "ERROR script.txt:1:7: the capture file 'script.txt' is one of the script's own files; choose another name",
               false},
        BadRun{"DriverListedAsAModule", "<demo><module file=\"fx/demoxml.dll\"/>\n<timeline end=\"0.1\"/></demo>",
               "ERROR demoxml: the driver is already running the demo; it is not loaded as a module", true, 0},
        BadRun{"UnknownClass", "<demo><module file=\"fx/probe.dll\"/>\n<effect class=\"sparkle\"/></demo>",
               "ERROR script.txt:2:1: unknown effect class 'sparkle'; registered: probe", true},
        BadRun{"UnknownParameter",
               "<demo><module file=\"fx/probe.dll\"/><effect class=\"probe\">\n<param name=\"size\" value=\"1\"/></effect></demo>",
               "ERROR script.txt:2:1: effect class 'probe' has no parameter 'size'; its parameters: value (float 0 to 10)", true},
        BadRun{"WrongParameterType",
               "<demo><module file=\"fx/probe.dll\"/><effect class=\"probe\">\n<param name=\"on\" value=\"2.5\"/></effect></demo>",
               "ERROR script.txt:2:1: the value '2.5' of parameter 'on' is not a switch", true},
        BadRun{"OutOfRangeValue",
               "<demo><module file=\"fx/probe.dll\"/><effect class=\"probe\">\n<param name=\"value\" value=\"11\"/></effect></demo>",
               "ERROR script.txt:2:1: the value '11' of parameter 'value' is out of range; expected 0 to 10", true}),
    [](const ::testing::TestParamInfo<BadRun>& info) { return std::string(info.param.name); });

// What the driver runs with but a maker hardly means is named by its line,
// and the run goes on: a colour that is none, a texture that is not there,
// and an effect class two modules register.
TEST_F(DriverRun, WarnsOfColoursTexturesAndClassesThatAreNotWhatTheyLookLike) {
    // The same module is installed under two names, the simplest way to have two files register
    // the same effect class.
    folder.installModule(std::string(TARVINE_BUILD_DIR) + "/fx/background.dll", "background.dll");
    folder.installModule(std::string(TARVINE_BUILD_DIR) + "/fx/background.dll", "background2.dll");
    folder.installModule(std::string(TARVINE_BUILD_DIR) + "/fx/image.dll", "image.dll");
    RunResult result = run(
        "<demo>\n<module file=\"fx/background.dll\"/>\n<module file=\"fx/background2.dll\"/>\n"
        "<module file=\"fx/image.dll\"/>\n"
        "<effect class=\"background\" name=\"sky\" bank=\"0\">\n<param name=\"top\" value=\"#C0E0FG\"/>\n"
        "<param name=\"bottom\" value=\"#102030\"/></effect>\n"
        "<effect class=\"image\" name=\"logo\" bank=\"1\"><param name=\"texture\" value=\"missing.png\"/></effect>\n"
        "<timeline end=\"0.1\"/></demo>");
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_TRUE(logHas("WARNING script.txt:3:1: the module 'fx/background2.dll' registers the effect class "
                       "'background', which 'fx/background.dll' registered already; effects of that class come "
                       "from the first"))
        << log;
    EXPECT_TRUE(logHas("WARNING script.txt:6:1: the value '#C0E0FG' of parameter 'top' is no colour; write #RRGGBB "
                       "or #AARRGGBB"))
        << log;
    EXPECT_FALSE(logHas("'bottom'")) << "a good colour passes\n" << log;
    EXPECT_TRUE(logHas("WARNING script.txt:8:"));
    EXPECT_TRUE(logHas("names the texture 'data/textures/missing.png', which cannot be read")) << log;
}
