// Keyboard and mouse input through the real window: messages posted to it
// (and one key pushed into the window system as a keyboard layout would
// make it) reach the kernel through the frame's message pump.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "runtime/WindowedKernel.h"

using namespace runtime_test;

namespace {

// Writes each call as "name character keyDown". Listeners in one test share the same vector, so it
// also shows the order in which they were told.
struct RecordingListener : KeyListener {
    RecordingListener(const char* name, std::vector<std::string>* calls) : name(name), calls(calls) {}
    int32_t onTrigger(int32_t character, int32_t keyDown) override {
        calls->push_back(name + " " + std::to_string(character) + " " + std::to_string(keyDown));
        if (addWhenTold != nullptr) {
            // The pointer is cleared before the call, so a listener registered twice adds the
            // newcomer only once. host must be set whenever addWhenTold is.
            host->addKeyListener(std::exchange(addWhenTold, nullptr));
        }
        return 0;
    }
    std::string name;
    std::vector<std::string>* calls;
    KernelInterface* host = nullptr;
    KeyListener* addWhenTold = nullptr;
};

class RuntimeInput : public WindowedKernel {
protected:
    // Registers the recording listener after start, so it comes first in the order of telling. At
    // one second per frame the expected time stamps are whole numbers.
    void startWith(bool keyLog, bool mouseSeek = false) {
        KernelOptions options = fixedRate(1);   // 1.0 s per frame
        options.keyLog = keyLog ? 1 : 0;
        options.mouseSeek = mouseSeek ? 7 : 0;   // any non-zero byte is on
        start(options);
        modules->addKeyListener(&listener);
    }
    // Only posts the message; nothing reaches the kernel until the next modules->frame() pumps it.
    void key(WPARAM virtualKey, bool down = true) { post(down ? WM_KEYDOWN : WM_KEYUP, virtualKey); }
    void moveCursorTo(int32_t clientX, int32_t clientY) {
        // SetCursorPos takes screen coordinates, so the window's origin is added. The move message
        // itself carries no position: the kernel takes it from the cursor, which must therefore be
        // placed before the message is pumped.
        SetCursorPos(kernel->x + clientX, kernel->y + clientY);
        post(WM_MOUSEMOVE);
        modules->frame();
    }
    bool keyLogExists() const { return std::filesystem::exists(folder / "keylog.txt"); }

    std::vector<std::string> calls;
    RecordingListener listener{"first", &calls};
};

std::string keyLogLine(const char* time, int bank, const std::string& trigger) {
    return std::string("\t<event time=\"") + time + "\" bank=\"" + std::to_string(bank) + "\" trigger=\"" + trigger +
           "\"/>\n";
}

}  // namespace

// A key is stamped with the start time the kernel last took. The second frame started at 1 and
// left the time at 2; the third pumps the key before taking 2 as its own start, so the log says
// 1.0. The release makes neither a log line nor a call.
TEST_F(RuntimeInput, ALetterIsATriggerStampedWithTheTimeOfTheFrameBefore) {
    startWith(true);
    modules->setCurrentBank(3);
    modules->frame();   // time 0 -> 1
    modules->frame();   // starts at 1, time 2
    key('A');
    key('A', false);
    modules->frame();   // the pump meets the key before this frame takes its start time
    EXPECT_EQ(readFile("keylog.txt"), keyLogLine("1.0", 3, "a"));
    EXPECT_EQ(calls, std::vector<std::string>{"first 97 1"});

    // With Shift held, and auto-repeat: every press is a new trigger.
    key(VK_SHIFT);
    key('B');
    key('B');
    key('B', false);
    key(VK_SHIFT, false);
    modules->frame();
    EXPECT_EQ(readFile("keylog.txt"), keyLogLine("1.0", 3, "a") + keyLogLine("2.0", 3, "B") + keyLogLine("2.0", 3, "B"));
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(RuntimeInput, KeysWithoutAPrintableCharacterAreNoTrigger) {
    startWith(true);
    // Return, tab, backspace and space are in the list too: they have character codes, yet count
    // as no trigger.
    for (WPARAM virtualKey : {VK_F1, VK_SHIFT, VK_RETURN, VK_TAB, VK_BACK, VK_SPACE, VK_LEFT, VK_CONTROL}) {
        key(virtualKey);
        key(virtualKey, false);
    }
    modules->frame();
    // 256 is 0x100, whose low byte is 0, so it reads as key up although the whole number is not
    // zero.
    modules->keyEvent('C', 256);   // only the low 8 bits count: a release
    EXPECT_FALSE(keyLogExists());
    EXPECT_TRUE(calls.empty());

    modules->keyEvent('C', 1);   // exactly like a key from the window
    EXPECT_EQ(readFile("keylog.txt"), keyLogLine("0.0", 0, "c"));
    EXPECT_EQ(calls, std::vector<std::string>{"first 99 1"});
}

TEST_F(RuntimeInput, ALatin1CharacterArrivesNegativeAndIsLoggedAsItsByte) {
    startWith(true);
    // A German layout puts 'ä' (0xE4) where a US keyboard has the apostrophe.
    SDL_Event press{};
    press.type = SDL_KEYDOWN;
    press.key.state = SDL_PRESSED;
    press.key.keysym.scancode = SDL_SCANCODE_APOSTROPHE;
    // As a signed char 0xE4 is 228 - 256 = -28, which is what listeners get. The log holds the
    // single byte 0xE4, not a UTF-8 pair.
    press.key.keysym.sym = 0xE4;
    ASSERT_EQ(SDL_PushEvent(&press), 1);
    modules->frame();
    EXPECT_EQ(calls, std::vector<std::string>{"first -28 1"});
    EXPECT_EQ(readFile("keylog.txt"), keyLogLine("0.0", 0, "\xE4"));
}

TEST_F(RuntimeInput, ListenersAreToldInRegistrationOrderOncePerRegistration) {
    startWith(false);
    RecordingListener second{"second", &calls};
    RecordingListener late{"late", &calls};
    second.host = modules;
    // The list grows while it is being walked, so the walk must survive an insertion and look at
    // the new end. "late" appears once, after both calls of "second".
    second.addWhenTold = &late;   // added during the round: told in it too
    modules->addKeyListener(&second);
    modules->addKeyListener(&second);
    key('Z');
    modules->frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"first 122 1", "second 122 1", "second 122 1", "late 122 1"}));
    EXPECT_FALSE(keyLogExists());
}

TEST_F(RuntimeInput, AKeyLogThatCannotBeOpenedStillLetsTheTriggerThrough) {
    startWith(true);
    // A directory of that name makes opening the file fail, whatever the user's permissions.
    std::filesystem::create_directory(folder / "keylog.txt");
    modules->keyEvent('Q', 1);
    EXPECT_EQ(calls, std::vector<std::string>{"first 113 1"});
}

TEST_F(RuntimeInput, ThePositionIsClampedToTheClientArea) {
    startWith(false);
    JournalEffect* asleep = static_cast<JournalEffect*>(modules->createEffect("fire", "asleep"));
    asleep->active = 0;   // not banked, not active: still told
    struct Case {
        int32_t x, y;
        float expectedX, expectedY;
    };
    // With a client area of 64 by 48, the point (32, 12) gives 0.5 and 0.25. The division is by
    // the full size, so y = 48, one past the last row, gives exactly 1.0.
    std::vector<Case> cases = {{-10, -10, 0.0f, 0.0f},
                               {clientWidth + 50, clientHeight + 50, 1.0f, 1.0f},
                               {clientWidth / 2, clientHeight / 4, 0.5f, 0.25f},
                               {-1, clientHeight, 0.0f, 1.0f}};
    // Each move must hand the old position on to previousMouse, so the state before the move is
    // kept for comparison.
    MouseState before = kernel->mouse;
    for (const Case& c : cases) {
        moveCursorTo(c.x, c.y);
        EXPECT_FLOAT_EQ(kernel->mouse.x, c.expectedX) << c.x;
        EXPECT_FLOAT_EQ(kernel->mouse.y, c.expectedY) << c.y;
        EXPECT_FLOAT_EQ(kernel->previousMouse.x, before.x);
        EXPECT_FLOAT_EQ(kernel->previousMouse.y, before.y);
        before = kernel->mouse;
    }
    ASSERT_EQ(asleep->mouseCalls.size(), cases.size());
    EXPECT_FLOAT_EQ(asleep->mouseCalls.back().current.y, 1.0f);
    // The third case left x at 0.5, and the fourth reports it as the previous position. A plain
    // move changes no button, hence changed is 0.
    EXPECT_FLOAT_EQ(asleep->mouseCalls.back().previous.x, 0.5f);
    EXPECT_EQ(asleep->mouseCalls.back().changed, 0u);
}

TEST_F(RuntimeInput, AnEmptyClientAreaGivesPositionZero) {
    startWith(false);
    moveCursorTo(clientWidth / 2, clientHeight / 2);
    // A minimised window reports a size of 0 by 0. The next move would divide by zero, so the
    // position becomes 0 instead, while previousMouse still holds the 0.5 from before.
    post(WM_SIZE, SIZE_MINIMIZED, pointParameter(0, 0));
    modules->frame();
    ASSERT_EQ(kernel->width, 0);
    moveCursorTo(5, 5);
    EXPECT_EQ(kernel->mouse.x, 0.0f);
    EXPECT_EQ(kernel->mouse.y, 0.0f);
    EXPECT_FLOAT_EQ(kernel->previousMouse.x, 0.5f);
}

// With mouse seek on, a left press sets the speed to 100 and a right press to -100. A release sets
// it to 1 even while another button is held: after the left button goes up, the right one is still
// down (mask 4) but no longer drives the speed.
TEST_F(RuntimeInput, MouseSeekDrivesTheSpeedAndAnyReleaseEndsIt) {
    startWith(false, true);
    JournalEffect* watcher = static_cast<JournalEffect*>(modules->createEffect("fire", "watcher"));
    post(WM_LBUTTONDOWN);
    modules->frame();
    EXPECT_EQ(kernel->speed, 100.0f);
    post(WM_RBUTTONDOWN);
    modules->frame();
    EXPECT_EQ(kernel->speed, -100.0f);
    // Left is bit 1 and right is bit 4, so both held make 5.
    EXPECT_EQ(kernel->buttons, 5u);
    EXPECT_FLOAT_EQ(modules->getTime(), 0.0f);   // one frame of 1 s forward at 100, one back at -100
    post(WM_LBUTTONUP);
    modules->frame();
    EXPECT_EQ(kernel->speed, 1.0f);
    EXPECT_EQ(kernel->buttons, 4u);
    ASSERT_FALSE(watcher->mouseCalls.empty());
    EXPECT_EQ(watcher->mouseCalls.back().buttons, 4u);
    EXPECT_EQ(watcher->mouseCalls.back().changed, 1u);

    kernel->speed = 3.0f;
    post(WM_MBUTTONDOWN);   // the middle button leaves the speed
    modules->frame();
    EXPECT_EQ(kernel->speed, 3.0f);
    post(WM_MBUTTONUP);     // but its release sets 1
    post(WM_RBUTTONUP);
    modules->frame();
    EXPECT_EQ(kernel->speed, 1.0f);
    EXPECT_EQ(kernel->buttons, 0u);
    // Both releases are pumped in one frame but reported one by one, so the last call names only
    // the right button.
    EXPECT_EQ(watcher->mouseCalls.back().changed, 4u);
}

// The same right press that gives -100 with mouse seek on sets the speed to 1 here, overwriting
// the 5 set by the test.
TEST_F(RuntimeInput, WithoutMouseSeekEveryButtonSetsSpeedOne) {
    startWith(false);
    kernel->speed = 5.0f;
    post(WM_RBUTTONDOWN);
    modules->frame();
    EXPECT_EQ(kernel->speed, 1.0f);
    EXPECT_EQ(kernel->buttons, 4u);
}

TEST_F(RuntimeInput, TheWheelAddsUp) {
    startWith(false);
    post(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint32_t>(WHEEL_DELTA) << 16));
    // The wheel delta travels in the high word and has to be read back as signed: -360 is sent as
    // 65176. The sum is 120 - 360 = -240, and previousMouse keeps the 120 from between the two
    // messages although both fall in one frame.
    post(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint32_t>(static_cast<uint16_t>(-3 * WHEEL_DELTA)) << 16));
    modules->frame();
    EXPECT_EQ(kernel->mouse.wheel, -240.0f);
    EXPECT_EQ(kernel->previousMouse.wheel, 120.0f);
}
