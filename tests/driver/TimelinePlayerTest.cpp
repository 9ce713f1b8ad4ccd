// The timeline: bank and active state at any time, forward and backward,
// and key events replayed once each time the clock passes them forward.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KeyMapping.h"
#include "ScriptReader.h"
#include "TimelinePlayer.h"

namespace {

// Records what the player asks of the kernel, as the kernel's banks would hold it.
struct RecordingTarget : demoxml::TimelineTarget {
    // The list last told for each of the banks 0 to 3.
    std::vector<uint32_t> banks[4];
    // Eight slots for scripts of three effects: the spare ones keep their first value and show
    // that nothing was told about them.
    std::vector<bool> active = std::vector<bool>(8, false);
    // Each trigger adds its character and then its bank, so x0y1 means x in bank 0, then y in bank
    // 1.
    std::string triggers;
    int bankCalls = 0;

    void bankChanged(uint32_t bank, const std::vector<uint32_t>& effects) override {
        banks[bank] = effects;
        ++bankCalls;
    }
    void activeChanged(uint32_t effect, bool on) override { active[effect] = on; }
    void trigger(uint32_t bank, uint8_t character) override {
        triggers += static_cast<char>(character);
        triggers += std::to_string(bank);
    }
    void shownSince(uint32_t effect, float time) override { since[effect] = time; }
    // -1 marks an effect whose showing time was never told.
    std::vector<float> since = std::vector<float>(8, -1.0f);
};

// Wraps timeline entries in a script with three effects, numbered in order: a is 0, in bank 0 and
// on; b is 1, in no bank and off; c is 2, in bank 0 and on. EXPECT is used because ASSERT does not
// compile in a function that returns a value.
demoxml::Script script(const std::string& timeline) {
    demoxml::ReadResult result = demoxml::readScript(
        "<demo><effect class=\"k\" name=\"a\" bank=\"0\"/><effect class=\"k\" name=\"b\" active=\"off\"/>"
        "<effect class=\"k\" name=\"c\" bank=\"0\"/><timeline>" +
        timeline + "</timeline></demo>");
    EXPECT_TRUE(result.ok()) << (result.errors.empty() ? "" : result.errors[0].message);
    return result.script;
}

}  // namespace

TEST(DriverTimeline, StartStateThenChangesAtTheirTimes) {
    demoxml::Script s = script(R"(<enter time="1" effect="b" bank="0"/><on time="1" effect="b"/>
        <leave time="2" effect="a"/><enter time="2" effect="a" bank="3"/><off time="3" effect="c"/>)");
    RecordingTarget target;
    demoxml::TimelinePlayer player(s, target);
    player.start();
    EXPECT_EQ(target.banks[0], (std::vector<uint32_t>{0, 2}));
    EXPECT_EQ(target.active, (std::vector<bool>{true, false, true, false, false, false, false, false}));
    // start() tells all four banks, the empty ones included, so the target begins from a known
    // state.
    EXPECT_EQ(target.bankCalls, 4);

    player.advance(0.99f);
    EXPECT_EQ(target.bankCalls, 4);   // nothing due, nothing told
    player.advance(1.0f);             // an entry applies at exactly its time
    // An effect that enters goes to the end of its bank: b comes after c although its number is
    // lower.
    EXPECT_EQ(target.banks[0], (std::vector<uint32_t>{0, 2, 1}));
    EXPECT_TRUE(target.active[1]);
    // Both entries at 2 s apply in this one call, moving a from bank 0 to bank 3.
    player.advance(2.5f);
    EXPECT_EQ(target.banks[0], (std::vector<uint32_t>{2, 1}));
    EXPECT_EQ(target.banks[3], (std::vector<uint32_t>{0}));
    player.advance(10.0f);
    EXPECT_FALSE(target.active[2]);

    // Backward (mouse seeking): the state at 1.5 is rebuilt from the start.
    player.advance(1.5f);
    EXPECT_EQ(target.banks[0], (std::vector<uint32_t>{0, 2, 1}));
    // Going back must also tell about banks that become empty, or the target would keep a in bank
    // 3.
    EXPECT_TRUE(target.banks[3].empty());
    EXPECT_TRUE(target.active[2]);
    player.advance(-5.0f);
    EXPECT_EQ(target.banks[0], (std::vector<uint32_t>{0, 2}));
    EXPECT_FALSE(target.active[1]);
}

TEST(DriverTimeline, EnterTwiceKeepsOneEntry) {
    demoxml::Script s = script(R"(<enter time="1" effect="a" bank="0"/><enter time="1" effect="b" bank="1"/>
        <enter time="2" effect="b" bank="1"/>)");
    RecordingTarget target;
    demoxml::TimelinePlayer player(s, target);
    player.start();
    player.advance(3.0f);
    // Entering a bank it is already in leaves an effect in its place: a stays ahead of c.
    EXPECT_EQ(target.banks[0], (std::vector<uint32_t>{0, 2}));
    EXPECT_EQ(target.banks[1], (std::vector<uint32_t>{1}));
}

TEST(DriverTimeline, EventsFireOnceInTimeOrderAndAgainAfterSeekingBack) {
    // Out of order in the script, equal times keep script order.
    demoxml::Script s = script(R"(<event time="2.0" bank="1" trigger="y"/><event time="1.0" bank="0" trigger="x"/>
        <event time="2.0" bank="2" trigger="z"/>)");
    RecordingTarget target;
    demoxml::TimelinePlayer player(s, target);
    player.start();
    player.advance(0.5f);
    EXPECT_EQ(target.triggers, "");
    player.advance(1.0f);
    EXPECT_EQ(target.triggers, "x0");
    player.advance(1.2f);
    player.advance(5.0f);   // a jump (100x speed) passes both at once
    EXPECT_EQ(target.triggers, "x0y1z2");
    player.advance(1.5f);   // backward: nothing replays
    EXPECT_EQ(target.triggers, "x0y1z2");
    // Replay starts from the clock's last position, 1.5, so y and z come again and x at 1.0 does
    // not.
    player.advance(2.0f);   // forward again past 2.0
    EXPECT_EQ(target.triggers, "x0y1z2y1z2");
}

TEST(DriverTimeline, SeekPassesOverEventsAndKeepsWhenEachEffectAppeared) {
    demoxml::Script s = script(R"(<enter time="1" effect="b" bank="0"/><on time="1.5" effect="b"/>
        <off time="2" effect="a"/><on time="3" effect="a"/><event time="2.5" bank="0" trigger="x"/>)");
    RecordingTarget target;
    demoxml::TimelinePlayer player(s, target);
    player.start();
    // start() reports 0 even for b, which is off and in no bank.
    EXPECT_EQ(target.since, (std::vector<float>{0, 0, 0, -1, -1, -1, -1, -1}));
    player.seek(4.0f);
    EXPECT_EQ(target.triggers, "") << "a jump passes over the event";
    EXPECT_FLOAT_EQ(target.since[1], 1.5f);   // visible once both in a bank and on
    EXPECT_FLOAT_EQ(target.since[0], 3.0f);   // switched on again
    // At 1.2 s the off and on entries of a lie ahead, so it counts as shown from the start again.
    player.seek(1.2f);
    EXPECT_FLOAT_EQ(target.since[0], 0.0f);
    player.advance(2.6f);                     // played forward from the jump: the event replays
    EXPECT_EQ(target.triggers, "x0");
    EXPECT_FLOAT_EQ(target.since[1], 1.5f);
}

TEST(DriverKeyMapping, CharactersToKeys) {
    struct Case {
        char character;
        int32_t key;
        bool shift;
    };
    // Codes are virtual keys, where a letter has the code of its capital and shift tells the two
    // cases apart. The characters * and + map to the number pad's keys and so need no shift.
    for (Case c : {Case{'a', 'A', false}, Case{'z', 'Z', false}, Case{'Q', 'Q', true}, Case{'7', '7', false},
                   Case{'!', '1', true}, Case{')', '0', true}, Case{';', 0xBA, false}, Case{'"', 0xDE, true},
                   Case{'?', 0xBF, true}, Case{'*', 0x6A, false}, Case{'+', 0x6B, false}, Case{'~', 0xC0, true}}) {
        std::optional<demoxml::KeyStroke> stroke = demoxml::keyForCharacter(static_cast<uint8_t>(c.character));
        ASSERT_TRUE(stroke.has_value()) << c.character;
        EXPECT_EQ(stroke->virtualKey, c.key) << c.character;
        EXPECT_EQ(stroke->shift, c.shift) << c.character;
    }
    EXPECT_FALSE(demoxml::keyForCharacter(0xE9).has_value());
    EXPECT_FALSE(demoxml::keyForCharacter(' ').has_value());
}
