// The script reader: what a good script yields, and what each kind of bad
// script reports (message, line and column).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "RunSwitches.h"
#include "ScriptReader.h"
#include "Tracks.h"

using demoxml::readScript;
using demoxml::ReadResult;
using demoxml::TimelineEntry;
using namespace demoxml;

namespace {

// Gives an empty string when there are no errors, so it can be streamed into an assertion about a
// good script, where front() on an empty vector would be undefined.
std::string firstError(const ReadResult& result) {
    return result.errors.empty() ? std::string() : result.errors.front().message;
}

}  // namespace

TEST(DriverScriptReader, ReadsEverySection) {
    ReadResult result = readScript(R"(<?xml version="1.0"?>
<demo>
  <display title="Intro" width="800" height="600" x="10" y="-20" fullscreen="off" vsync="yes"
           flags="keepposition | draggable"/>
  <options fixedframerate="50" mouseseek="on" showfps="0" keylog="true" hidecursor="1"/>
  <module file="fx/flash.dll"/>
  <music file="tune.xm" volume="0.5"/>
  <texture file="data/textures/logo.png"/>
  <texture name="rt" width="256" height="128" rendertarget="on"/>
  <camera name="main" fov="60" loop="pingpong" ease="100" position="1 2 3">
    <key time="0" position="0 0 0" values="1 2 3 4"/>
    <key time="100" position="0, 0, 10" fov="40"/>
  </camera>
  <scene file="city.3ds"/>
  <resource file="mesh.obj"/>
  <effect class="loadingbar" name="bar" loading="on"/>
  <effect class="flash" name="flash" bank="2" active="off">
    <param name="colour" value="0.5"/>
  </effect>
  <capture file="out.mkv" rate="30" quality="High"/>
  <timeline end="12.5">
    <on time="1" effect="flash"/>
    <leave time="2" effect="FLASH"/>
	<event time="3.4" bank="1" trigger="x"/>
    <event time="3.5" bank="0" trigger="&amp;"/>
    <event time="3.6" bank="0" trigger="&#233;"/>
  </timeline>
</demo>)");
    // Fatal on purpose: the checks below index into vectors and dereference the music, capture and
    // end time without testing that they are there.
    ASSERT_TRUE(result.ok()) << firstError(result);
    const demoxml::Script& s = result.script;
    EXPECT_STREQ(s.display.title, "Intro");
    EXPECT_EQ(s.display.width, 800);
    EXPECT_EQ(s.display.y, -20);
    // The switches in this script are written on, off, yes, true, 0 and 1, and each must come out
    // as plain 1 or 0.
    EXPECT_EQ(s.display.verticalSync, 1);
    // The two names joined by a bar in the attribute become one bit set. The braces give the
    // expected value the unsigned type of the field, so the comparison does not mix signs.
    EXPECT_EQ(s.display.flags, uint32_t{WINDOW_KEEP_POSITION | WINDOW_DRAGGABLE});
    EXPECT_EQ(s.options.fixedFrameRate, 50);
    EXPECT_EQ(s.options.mouseSeek, 1);
    EXPECT_EQ(s.options.showFps, 0);
    EXPECT_EQ(s.options.keyLog, 1);
    EXPECT_EQ(s.options.hideCursor, 1);
    ASSERT_EQ(s.modules.size(), 1u);
    EXPECT_FLOAT_EQ(s.music->volume, 0.5f);
    ASSERT_EQ(s.textures.size(), 2u);
    EXPECT_TRUE(s.textures[1].renderTarget);
    EXPECT_EQ(s.textures[1].width, 256);
    ASSERT_EQ(s.cameras.size(), 1u);
    // The reader turns the word pingpong into the loop mode number 2.
    EXPECT_EQ(s.cameras[0].loopMode, 2);
    ASSERT_EQ(s.cameras[0].keys.size(), 2u);
    EXPECT_FLOAT_EQ(s.cameras[0].keys[0].values[3], 4.0f);
    EXPECT_FLOAT_EQ(s.cameras[0].keys[0].fov, 60.0f);   // the camera's lens by default
    // The first key separates its coordinates with spaces and this one with commas; both spellings
    // must read as three numbers.
    EXPECT_FLOAT_EQ(s.cameras[0].keys[1].position.z, 10.0f);
    EXPECT_FLOAT_EQ(s.cameras[0].keys[1].fov, 40.0f);
    // Two, not three: the capture is kept apart in s.capture and is no entry of this list,
    // although it does count towards the kernel's limit of 128 effects.
    ASSERT_EQ(s.effects.size(), 2u);
    EXPECT_TRUE(s.effects[0].loading);
    EXPECT_EQ(s.effects[1].bank, 2);
    EXPECT_FALSE(s.effects[1].active);
    ASSERT_EQ(s.effects[1].parameters.size(), 1u);
    EXPECT_EQ(s.effects[1].parameters[0].value, "0.5");
    EXPECT_EQ(s.capture->rate, 30);
    EXPECT_EQ(s.capture->quality, "High");
    EXPECT_FLOAT_EQ(*s.endTime, 12.5f);
    ASSERT_EQ(s.timeline.size(), 5u);
    EXPECT_EQ(s.timeline[1].kind, TimelineEntry::Kind::Leave);
    // A timeline entry holds the index of its effect in s.effects, not its name. Here 1 is the
    // second effect, flash, found although the script writes FLASH.
    EXPECT_EQ(s.timeline[1].effect, 1u);   // names are matched regardless of case
    // The leave entry names no bank, and -1 marks that; 0 would be a real bank.
    EXPECT_EQ(s.timeline[1].bank, -1);
    EXPECT_EQ(s.timeline[2].trigger, 'x');
    EXPECT_EQ(s.timeline[2].bank, 1);
    EXPECT_EQ(s.timeline[2].at.line, 24u);
    EXPECT_EQ(s.timeline[3].trigger, '&');
    // The reference &#233; arrives as the single Latin-1 byte 0xE9. The field has to be unsigned:
    // in a signed char the byte would be -23 and never equal 233.
    EXPECT_EQ(s.timeline[4].trigger, 0xE9);
}

// An empty demo is a valid script, and these are the values a script gets for what it leaves out.
// The end time stays unset rather than 0, so a show without an end can be told from one that ends
// at once.
TEST(DriverScriptReader, DefaultsForAnEmptyDemo) {
    ReadResult result = readScript("<demo/>");
    ASSERT_TRUE(result.ok());
    EXPECT_STREQ(result.script.display.title, "Tarvine");
    EXPECT_EQ(result.script.display.width, 640);
    EXPECT_EQ(result.script.options.fixedFrameRate, 0);
    EXPECT_FALSE(result.script.endTime.has_value());
}

// A Latin-1 script (as a pasted key log holds raw bytes) is read when it says so.
TEST(DriverScriptReader, DeclaredLatin1Encoding) {
    // The byte E4 followed by a quote is not valid UTF-8, which XML assumes when nothing is
    // declared, so this text can only be read if the encoding declaration is honoured. In the C++
    // literal the escaped quote also ends the hex escape, which would otherwise swallow any hex
    // digits after it.
    std::string text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><demo><timeline>"
                       "<event time=\"1.0\" bank=\"0\" trigger=\"\xE4\"/></timeline></demo>";
    ReadResult result = readScript(text);
    ASSERT_TRUE(result.ok()) << firstError(result);
    EXPECT_EQ(result.script.timeline[0].trigger, 0xE4);
}

// One row of the table of bad scripts: the text to read and what the first reported error must say
// and point at.
struct BadScript {
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits and underscores only.
    const char* name;
    const char* text;
    uint32_t line;
    // Counted from 1 like the line; 0 means the column is not checked for this row.
    uint32_t column;
    const char* message;   // a part the message must hold
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// BadScript. Without it a failure would print the raw bytes of the struct, which are mostly
// pointers.
void PrintTo(const BadScript& bad, std::ostream* out) { *out << bad.name; }

class DriverBadScript : public ::testing::TestWithParam<BadScript> {};

// Looks only at the first error, so a row may cause further ones. When a script breaks two rules,
// the row therefore also fixes which of them is reported first.
TEST_P(DriverBadScript, NamesTheProblemAndWhere) {
    const BadScript& bad = GetParam();
    ReadResult result = readScript(bad.text);
    // Has to stop the test here, because front() below needs at least one error.
    ASSERT_FALSE(result.ok());
    EXPECT_NE(firstError(result).find(bad.message), std::string::npos) << firstError(result);
    EXPECT_EQ(result.errors.front().at.line, bad.line) << firstError(result);
    if (bad.column != 0) {
        EXPECT_EQ(result.errors.front().at.column, bad.column) << firstError(result);
    }
}

// Errors in an attribute point at the '<' of its element: after <demo>, six characters, that is
// column 7, and after <demo><timeline> it is column 17. A mismatched end tag points at its name,
// behind the "</", hence column 3. Equal key times count as not ascending (TrackKeysDescend has 2
// twice). In TwoTracksOfOneParameter both tracks are also empty, yet the duplicate must come
// first, so a missing key may not be reported before it. The lambda at the end names each test
// after its row.
INSTANTIATE_TEST_SUITE_P(
    Cases, DriverBadScript,
    ::testing::Values(
        BadScript{"Empty", "", 1, 0, "no element found; expected <demo>"},
        BadScript{"NotXml", "this is not a script", 1, 1, "syntax error"},
        BadScript{"Truncated", "<demo>\n  <effect class=\"flash\">\n", 3, 0, "ends inside an element; expected </effect>"},
        BadScript{"TruncatedInTag", "<demo>\n<effect class=\"fl", 2, 0, "expected </demo>"},
        BadScript{"Mismatched", "<demo>\n<camera name=\"c\">\n</demo>", 3, 3, "mismatched tag; expected </camera>"},
        BadScript{"WrongRoot", "<show/>", 1, 1, "the root element is <show>; expected <demo>"},
        BadScript{"UnknownElement", "<demo>\n\n  <efect class=\"x\"/>\n</demo>", 3, 3,
                  "unknown element <efect> in <demo>; expected display, options, module"},
        BadScript{"MisplacedElement", "<demo><key time=\"0\"/></demo>", 1, 7, "element <key> is not allowed in <demo>"},
        BadScript{"UnknownAttribute", "<demo>\n<effect class=\"flash\" colour=\"red\"/></demo>", 2, 1,
                  "unknown attribute 'colour' on <effect>; expected one of: class, name, bank"},
        BadScript{"MissingAttribute", "<demo><effect name=\"x\"/></demo>", 1, 7, "<effect> needs the attribute 'class'"},
        BadScript{"BankOutOfRange", "<demo><effect class=\"a\" bank=\"4\"/></demo>", 1, 7,
                  "attribute 'bank' of <effect> is '4'; expected a whole number from 0 to 3"},
        BadScript{"NotANumber", "<demo><display width=\"wide\"/></demo>", 1, 7, "attribute 'width' of <display> is 'wide'"},
        BadScript{"TrailingGarbage", "<demo><timeline><on time=\"1.5s\" effect=\"a\"/></timeline><effect class=\"c\" name=\"a\"/></demo>",
                  1, 17, "attribute 'time' of <on> is '1.5s'"},
        BadScript{"BadSwitch", "<demo><options keylog=\"maybe\"/></demo>", 1, 7, "expected on or off"},
        BadScript{"BadFlag", "<demo><display flags=\"topmost wobbly\"/></demo>", 1, 7, "expected keepposition"},
        BadScript{"LongTitle", "<demo><display title=\"0123456789012345678901234567890123456789012345678901234567890123\"/></demo>",
                  1, 7, "at most 63 characters"},
        BadScript{"LongClass", "<demo><effect class=\"averyveryverylongname\"/></demo>", 1, 7, "at most 15 characters"},
        BadScript{"UnknownTimelineEffect", "<demo><timeline>\n<on time=\"1\" effect=\"ghost\"/></timeline></demo>", 2, 1,
                  "the effect 'ghost', which the script does not create"},
        BadScript{"DuplicateName", "<demo><effect class=\"a\" name=\"x\"/>\n<effect class=\"b\" name=\"X\"/></demo>", 2, 1,
                  "'X' is already used on line 1"},
        BadScript{"TwoLoading", "<demo><effect class=\"a\" loading=\"on\"/><effect class=\"a\" loading=\"on\"/></demo>", 1, 0,
                  "a second loading effect"},
        BadScript{"TwoDisplays", "<demo><display/><display/></demo>", 1, 17, "a second <display>"},
        BadScript{"Text", "<demo>hello</demo>", 1, 7, "unexpected text inside <demo>"},
        BadScript{"Doctype", "<!DOCTYPE demo [<!ENTITY a \"b\">]><demo/>", 1, 0, "document type declarations are not allowed"},
        BadScript{"TriggerSpace", "<demo><timeline><event time=\"1\" bank=\"0\" trigger=\" \"/></timeline></demo>", 1, 17,
                  "expected one printable character"},
        BadScript{"TriggerTwoCharacters", "<demo><timeline><event time=\"1\" bank=\"0\" trigger=\"ab\"/></timeline></demo>", 1, 17,
                  "expected one printable character"},
        BadScript{"TriggerBeyondLatin1", "<demo><timeline><event time=\"1\" bank=\"0\" trigger=\"\xE2\x82\xAC\"/></timeline></demo>",
                  1, 17, "expected one printable character"},
        BadScript{"EventBank", "<demo><timeline><event time=\"1\" bank=\"11\" trigger=\"a\"/></timeline></demo>", 1, 17,
                  "a whole number from 0 to 10"},
        BadScript{"UnquotedTrigger", "<demo><timeline><event time=\"1\" bank=\"0\" trigger=\"<\"/></timeline></demo>", 1, 0,
                  "not well-formed"},
        BadScript{"KeysDescend", "<demo><camera name=\"c\"><key time=\"5\"/>\n<key time=\"1\"/></camera></demo>", 2, 1,
                  "camera key times must ascend"},
        BadScript{"CaptureWithoutEnd", "<demo><capture file=\"a.mkv\" rate=\"25\"/></demo>", 1, 7,
                  "<capture> needs an end time"},
        BadScript{"CaptureRate", "<demo><capture file=\"a.mkv\" rate=\"0\"/></demo>", 1, 7, "a whole number from 1 to 240"},
        BadScript{"CaptureQuality", "<demo><capture file=\"a.mkv\" rate=\"25\" quality=\"best\"/><timeline end=\"1\"/></demo>", 1, 7,
                  "attribute 'quality' of <capture> is 'best'; expected draft, normal or high"},
        BadScript{"TextureBoth", "<demo><texture file=\"a.png\" width=\"4\"/></demo>", 1, 7, "either loads a file"},
        BadScript{"TrackOfNoEffect", "<demo>\n<track effect=\"ghost\" param=\"x\"><key time=\"0\" value=\"1\"/></track></demo>", 2,
                  1, "the track names the effect 'ghost'"},
        BadScript{"TrackKeysDescend", "<demo><effect class=\"a\" name=\"e\"/><track effect=\"e\" param=\"x\">\n"
                  "<key time=\"2\" value=\"1\"/>\n<key time=\"2\" value=\"3\"/></track></demo>", 3, 1,
                  "track key times must ascend"},
        BadScript{"RowsWithoutTempo", "<demo><effect class=\"a\" name=\"e\"/><track effect=\"e\" param=\"x\">\n"
                  "<key row=\"8\" value=\"1\"/></track></demo>", 2, 1, "keys given in rows need the tempo"},
        BadScript{"KeyTimeAndRow", "<demo><effect class=\"a\" name=\"e\"/><tempo bpm=\"120\"/><track effect=\"e\" param=\"x\">"
                  "<key time=\"1\" row=\"8\" value=\"1\"/></track></demo>", 1, 0, "either 'time' (seconds) or 'row'"},
        BadScript{"BadInterpolation", "<demo><effect class=\"a\" name=\"e\"/><track effect=\"e\" param=\"x\">"
                  "<key time=\"1\" value=\"1\" interpolation=\"cubic\"/></track></demo>", 1, 0,
                  "expected step, linear, smooth or ramp"},
        BadScript{"KernelTrack", "<demo><track effect=\"kernel\" param=\"time\"><key time=\"1\" value=\"1\"/></track></demo>", 1,
                  7, "the kernel's only track is 'speed'"},
        BadScript{"EmptyTrack", "<demo><effect class=\"a\" name=\"e\"/><track effect=\"e\" param=\"x\"/></demo>", 1, 0,
                  "has no <key>"},
        BadScript{"TwoTracksOfOneParameter", "<demo><effect class=\"a\" name=\"e\"/><track effect=\"e\" param=\"x\"/>"
                  "<track effect=\"E\" param=\"X\"/></demo>", 1, 0, "a second track of 'E:X'"}),
    [](const ::testing::TestParamInfo<BadScript>& info) { return std::string(info.param.name); });

// The tempo stands after the tracks that use it, so rows can only be turned into seconds once the
// whole script has been read. At 120 beats a minute and 4 rows a beat there are 120 / 60 * 4 = 8
// rows a second.
TEST(DriverScriptReader, TracksInSecondsAndRowsWithTheirTempo) {
    ReadResult result = readScript(
        "<demo><effect class=\"a\" name=\"e\"/><sync editor=\"localhost:1338\"/>"
        "<track effect=\"e\" param=\"x\"><key row=\"0\" value=\"1\" interpolation=\"linear\"/>"
        "<key row=\"32\" value=\"3\" interpolation=\"Smooth\"/></track>"
        "<track effect=\"kernel\" param=\"speed\"><key time=\"1.5\" value=\"0.5\"/></track>"
        "<tempo bpm=\"120\" rowsperbeat=\"4\"/></demo>");
    ASSERT_TRUE(result.ok()) << firstError(result);
    const Script& s = result.script;
    ASSERT_EQ(s.tracks.size(), 2u);
    EXPECT_FLOAT_EQ(s.tracks[0].keys[1].time, 4.0f);   // 32 rows at 8 rows a second
    EXPECT_EQ(s.tracks[0].keys[1].interpolation, Interpolation::Smooth);
    // The name kernel needs no <effect> in the script; such a track is marked by this flag
    // instead.
    EXPECT_TRUE(s.tracks[1].kernelSpeed);
    EXPECT_EQ(s.sync->editor, "localhost:1338");
    EXPECT_FLOAT_EQ(s.rows().rowsPerSecond(), 8.0f);
    // A script without a tempo still has a row rate, 125 beats a minute at 8 rows a beat, about
    // 16.7 rows a second, even though the reader refuses keys given in rows unless a tempo is
    // written.
    EXPECT_FLOAT_EQ(Script().rows().rowsPerSecond(), 125.0f / 60.0f * 8.0f);
}

// Sets only these three fields and leaves the rest of the key at its defaults. Step is the kind
// when none is given, which the merge test below relies on.
TrackKey key(float time, float value, Interpolation kind = Interpolation::Step) {
    TrackKey k;
    k.time = time;
    k.value = value;
    k.interpolation = kind;
    return k;
}

TEST(DriverTracks, ValuesBetweenKeysFollowTheEarlierKeysInterpolation) {
    // Two keys, value 2 at 1 s and 6 at 3 s. Only the first one's kind can matter, since nothing
    // follows the second.
    auto keys = [](Interpolation kind) { return std::vector<TrackKey>{key(1.0f, 2.0f, kind), key(3.0f, 6.0f)}; };
    struct Case {
        Interpolation kind;
        float at, value;
    };
    // With t the fraction of the way between the keys, 1.5 s gives t = 0.25. Linear is 2 + 4 *
    // 0.25 = 3; Smooth fits t * t * (3 - 2t) = 0.15625, so 2.625; Ramp at 2 s fits t * t = 0.25,
    // so 3. Step holds 2 until the next key. Before the first key and after the last the nearest
    // value holds, and exactly at 3 s the second key already counts.
    for (Case c : {Case{Interpolation::Step, 2.0f, 2.0f}, Case{Interpolation::Linear, 1.5f, 3.0f},
                   Case{Interpolation::Smooth, 1.5f, 2.625f}, Case{Interpolation::Ramp, 2.0f, 3.0f},
                   Case{Interpolation::Linear, 0.0f, 2.0f}, Case{Interpolation::Linear, 9.0f, 6.0f},
                   Case{Interpolation::Linear, 3.0f, 6.0f}}) {
        EXPECT_FLOAT_EQ(valueAt(keys(c.kind), c.at), c.value) << static_cast<int>(c.kind) << " at " << c.at;
    }
    LiveTrack track;
    track.keys = keys(Interpolation::Linear);
    track.minimum = 0.0f;
    track.maximum = 5.0f;
    // The keys alone would give 6 here; the maximum of 5 cuts it.
    EXPECT_FLOAT_EQ(track.at(3.0f), 5.0f) << "kept inside the descriptor's range";
}

// The editor's edits wait by time and are merged in one pass: a later edit
// of the same time wins, a delete takes exactly its key, and the count
// seen before the merge is the count after it.
TEST(DriverTracks, EditorEditsMergeInArrivalOrderAndADeleteTakesOnlyItsKey) {
    // Traced through: the key at 1 is untouched, 2 is set twice and keeps the value 1, 3 is
    // deleted and set anew to 9, 5 is deleted, and 0.5 is set and deleted before it ever reached
    // the merged keys. That leaves 1, 2 and 3.
    LiveTrack track;
    track.keys = {key(1.0f, 2.0f), key(3.0f, 6.0f, Interpolation::Linear), key(5.0f, 1.0f)};
    EXPECT_FALSE(track.deleteKey(2.0f)) << "no key there";
    track.setKey(key(2.0f, 0.0f));
    track.setKey(key(2.0f, 1.0f));   // replaces the waiting one
    EXPECT_TRUE(track.deleteKey(3.0f));
    track.setKey(key(3.0f, 9.0f));   // comes back after its delete
    EXPECT_TRUE(track.deleteKey(5.0f));
    track.setKey(key(0.5f, 4.0f));
    EXPECT_TRUE(track.deleteKey(0.5f));   // a waiting key deleted again
    // The first delete is still waiting to be merged, yet the key must already count as gone; the
    // same holds for hasKey and keyCount below, which answer with the waiting edits included.
    EXPECT_FALSE(track.deleteKey(5.0f));
    EXPECT_TRUE(track.hasKey(2.0f));
    EXPECT_FALSE(track.hasKey(5.0f));
    EXPECT_EQ(track.keyCount(), 3u);
    track.settle();
    ASSERT_EQ(track.keys.size(), 3u);
    EXPECT_EQ(track.keyCount(), 3u);
    const float times[] = {1.0f, 2.0f, 3.0f}, values[] = {2.0f, 1.0f, 9.0f};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(track.keys[i].time, times[i]);
        EXPECT_EQ(track.keys[i].value, values[i]);
    }
    // The deleted key at 3 was Linear. Step shows that the new key replaced it whole rather than
    // only changing its value.
    EXPECT_EQ(track.keys[2].interpolation, Interpolation::Step) << "the new key's own interpolation";

    // Latest time first is the order furthest from the sorted one, so the merge has to order the
    // waiting keys itself. The size check shows that none of the 1000 was lost, which the
    // sortedness check alone would not notice.
    LiveTrack descending;
    for (int row = 999; row >= 0; --row) {
        descending.setKey(key(static_cast<float>(row), static_cast<float>(row)));
    }
    descending.settle();
    ASSERT_EQ(descending.keys.size(), 1000u);
    EXPECT_TRUE(std::is_sorted(descending.keys.begin(), descending.keys.end(),
                               [](const TrackKey& a, const TrackKey& b) { return a.time < b.time; }));
}

TEST(DriverSwitches, ReadEverySwitchAndRefuseWhatDoesNotFit) {
    // readSwitches adds to this list and does not empty it, so the counts below depend on what
    // earlier calls left in it.
    std::vector<std::string> errors;
    RunSwitches s = readSwitches({"--start", "12", "--loop", "1", "2.5", "--sync", "host:1", "--shot", "3", "a.PNG"}, errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_FLOAT_EQ(*s.start, 12.0f);
    EXPECT_FLOAT_EQ(s.loop->second, 2.5f);
    EXPECT_EQ(*s.sync, "host:1");
    EXPECT_EQ(s.shot->file, "a.PNG");
    // A loop takes two numbers, and one alone is refused. The list was empty before this call, so
    // the single error is its own.
    readSwitches({"--loop", "1"}, errors);
    EXPECT_EQ(errors.size(), 1u);

    errors.clear();
    s = readSwitches({"--capture", "a.mkv", "--rate", "50", "--quality", "draft"}, errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(*s.quality, "draft");
    // Two different mistakes, one error each: an unknown quality for a real capture, then a good
    // quality with no capture to apply it to. They add up in call order, which the indices below
    // rely on.
    readSwitches({"--capture", "a.mkv", "--quality", "fast"}, errors);
    readSwitches({"--quality", "high"}, errors);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "--quality takes draft, normal or high, not 'fast'");
    EXPECT_EQ(errors[1], "--quality sets the quality of a capture: give --capture FILE with it");
}

TEST(DriverScriptReader, TooManyEffects) {
    // The capture takes the 129th place beside 128 effects, which alone would just fit. The end
    // time is needed because a capture without one is an error of its own and could be reported
    // first.
    std::string text = "<demo><capture file=\"a\" rate=\"25\"/><timeline end=\"1\"/>";
    for (int i = 0; i < 128; ++i) {
        text += "<effect class=\"a\"/>";
    }
    ReadResult result = readScript(text + "</demo>");
    ASSERT_FALSE(result.ok());
    EXPECT_NE(firstError(result).find("creates 129 effects (the capture included); the kernel holds at most 128"),
              std::string::npos)
        << firstError(result);
}

TEST(DriverScriptReader, TooManyCameraKeys) {
    std::string text = "<demo><camera name=\"c\">";
    for (int i = 0; i < 65; ++i) {
        text += "<key time=\"" + std::to_string(i) + "\"/>\n";
    }
    ReadResult result = readScript(text + "</camera></demo>");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.errors.front().at.line, 65u);
    EXPECT_NE(firstError(result).find("at most 64 keys"), std::string::npos);
}

// Many problems: each is reported, up to a bound, and reading stops there.
TEST(DriverScriptReader, ReportsSeveralProblemsUpToABound) {
    std::string text = "<demo>";
    // The count must stay above maximumDiagnostics, or the test would no longer show that reading
    // stops at the bound.
    for (int i = 0; i < 100; ++i) {
        text += "<bogus/>";
    }
    ReadResult result = readScript(text + "</demo>");
    EXPECT_EQ(result.errors.size(), demoxml::maximumDiagnostics);
}

// Entity expansion cannot blow up: document type declarations are refused outright.
TEST(DriverScriptReader, RefusesEntityExpansion) {
    // Each level repeats the one before ten times, so c would grow to 10 * 10 * 10 = 1000
    // characters.
    std::string text = "<?xml version=\"1.0\"?><!DOCTYPE demo [<!ENTITY a \"aaaaaaaaaa\">"
                       "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
                       "<demo><display title=\"&c;\"/></demo>";
    ReadResult result = readScript(text);
    ASSERT_FALSE(result.ok());
    // The message has to be checked, not just the failure: a title of 1000 characters would also
    // be refused for its length, after the expansion had already taken place.
    EXPECT_NE(firstError(result).find("document type"), std::string::npos);
}
