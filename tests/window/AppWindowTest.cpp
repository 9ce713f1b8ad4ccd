// AppWindow over the real window system (offscreen): the creation flags,
// placement, the window procedure's delivered rule, dragging, closing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/testing.h"
#include "window/AppWindow.h"

namespace {

// Records the event operations; the mouse ones keep the base's dragging.
class RecordingWindow : public AppWindow {
public:
    bool onFrame() override {
        events.push_back("frame");
        return false;
    }
    void onResize(int32_t newWidth, int32_t newHeight) override {
        events.push_back("resize " + std::to_string(newWidth) + " " + std::to_string(newHeight));
        // The overrides that forward record first and call the base second, so an event the base
        // sets off in turn would be listed after its cause.
        AppWindow::onResize(newWidth, newHeight);
    }
    void onPaint() override { events.push_back("paint"); }
    void onKey(int32_t key, int32_t down) override {
        events.push_back("key " + std::to_string(key) + " " + std::to_string(down));
    }
    void onMouseMove(int32_t screenX, int32_t screenY) override {
        events.push_back("move " + std::to_string(screenX) + " " + std::to_string(screenY));
        AppWindow::onMouseMove(screenX, screenY);
    }
    void onButtonUp(int32_t button) override {
        events.push_back("up " + std::to_string(button));
        AppWindow::onButtonUp(button);
    }
    void onButtonDown(int32_t button) override {
        events.push_back("down " + std::to_string(button));
        AppWindow::onButtonDown(button);
    }
    void onWheel(int32_t delta) override { events.push_back("wheel " + std::to_string(delta)); }
    void onClose() override {
        events.push_back("close");
        AppWindow::onClose();
    }

    std::vector<std::string> events;
};

class AppWindowTest : public testing::Test {
protected:
    void SetUp() override {
        platform::testing::recordMessageBoxes(true);
        // Drops boxes left from before, so a test that counts them sees just its own.
        platform::testing::takeMessageBoxes();
    }
    void TearDown() override {
        platform::testing::recordMessageBoxes(false);
        // A failure armed with failNext but not used up would otherwise hit a call in a later
        // test.
        platform::testing::clearFailures();
    }

    // A title no other test uses, so each window registers its own class.
    static std::string freshTitle() {
        // The counter runs on through the whole process, because a class stays registered after
        // its window is destroyed and the same title would then fail.
        static int counter = 0;
        return "AppWindow test " + std::to_string(++counter);
    }

    // Empties the queue without dispatching, so the messages taken here reach no window procedure.
    // The null window lets through messages for any window of this thread, and WM_QUIT, which
    // belongs to none.
    static std::vector<MSG> takeMessages() {
        std::vector<MSG> taken;
        MSG message{};
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            taken.push_back(message);
        }
        return taken;
    }

    // The frame loop's pump: take everything, then translate and dispatch.
    static bool pumpTookQuit() {
        bool quit = false;
        // The batch is complete before the first dispatch. A message posted while dispatching
        // therefore waits for the next call, which the closing test below depends on.
        for (const MSG& message : takeMessages()) {
            quit = quit || message.message == WM_QUIT;
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        return quit;
    }

    static RECT outerOf(HWND window) {
        RECT rect{};
        GetWindowRect(window, &rect);
        return rect;
    }
};

}  // namespace

TEST_F(AppWindowTest, FlagsChooseStyleExtendedStyleAndPlacement) {
    RECT desktop{};
    ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &desktop));
    // The styles show what single flags take away. 0x0001 alone gives 0x00CF0000, the overlapped
    // window, and adding 0x0100 gives 0x00CB0000, which lacks 0x00040000, the sizing frame. The
    // same bit goes from the popup: 0x0004 gives 0x800C0000, and with 0x0100 it is 0x80080000. The
    // extended style 0x88 is topmost, 0x08, plus tool window, 0x80.
    struct Case {
        uint32_t flags;
        DWORD style;
        DWORD exStyle;
        bool atOrigin;       // placed at (0, 0) whatever the arguments
        bool keepsPosition;  // placed at the arguments, else centred
    } cases[] = {
        {0x0000, 0x00CF0000, 0x00, false, false},
        {0x0201, 0x80080000, 0x00, true, false},
        {0x0200, 0x80080000, 0x00, true, false},
        {0x0004 | 0x0100, 0x80080000, 0x00, false, false},
        {0x0402, 0x00CF0000, 0x88, false, false},
        {0x0001, 0x00CF0000, 0x00, false, true},
        {0x0004, 0x800C0000, 0x00, false, false},
        {0x0008 | 0x0010 | 0x0020, 0x00C40000, 0x00, false, false},
        {0x0080, 0x004F0000, 0x00, false, false},
        {0x0100 | 0x0001, 0x00CB0000, 0x00, false, true},
        {0x0040 | 0x2000 | 0x0001, 0x00CF0000, 0x00, false, true},  // bits without effect
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << entry.flags);
        RecordingWindow window;
        ASSERT_EQ(window.createWindow(freshTitle().c_str(), 40, 30, 320, 200, entry.flags), 0);
        HWND handle = window.getHandle();
        // WS_VISIBLE is masked out here and checked by itself below, so the table can list the
        // styles without it.
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(handle, GWL_STYLE)) & ~static_cast<DWORD>(WS_VISIBLE),
                  entry.style);
        EXPECT_NE(GetWindowLongA(handle, GWL_STYLE) & WS_VISIBLE, 0) << "shown";
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(handle, GWL_EXSTYLE)), entry.exStyle);

        RECT outer = outerOf(handle);
        // The rectangle's far corner is the size less one, so the adjusted size gets one added
        // back. A style without a frame gives 319 - 0 + 1 = 320, and a frame adds its own width on
        // top.
        RECT adjusted{0, 0, 319, 199};
        AdjustWindowRect(&adjusted, entry.style, FALSE);
        if (entry.exStyle & WS_EX_TOPMOST) {
            // Made topmost after creation with the client size as its outer size.
            EXPECT_EQ(outer.right - outer.left, 320);
            EXPECT_EQ(outer.bottom - outer.top, 200);
        } else {
            EXPECT_EQ(outer.right - outer.left, adjusted.right - adjusted.left + 1);
            EXPECT_EQ(outer.bottom - outer.top, adjusted.bottom - adjusted.top + 1);
        }
        POINT corner{outer.left, outer.top};
        if (entry.atOrigin) {
            EXPECT_EQ(corner.x, 0);
            EXPECT_EQ(corner.y, 0);
        } else if (entry.keepsPosition) {
            EXPECT_EQ(corner.x, 40);
            EXPECT_EQ(corner.y, 30);
        } else {
            // The frame plays no part in centring: on a desktop 1024 wide the corner would be at
            // (1024 - 320) / 2 = 352 with or without one.
            EXPECT_EQ(corner.x, (desktop.right - 320) / 2) << "centred by the client size";
            EXPECT_EQ(corner.y, (desktop.bottom - 200) / 2);
        }
        POINT origin{0, 0};
        // Turns the client area's corner into screen coordinates, which is what x and y hold once
        // the window is up. With a frame this differs from the outer corner checked above.
        ClientToScreen(handle, &origin);
        EXPECT_EQ(window.x, origin.x) << "x is the client origin";
        EXPECT_EQ(window.y, origin.y);
        EXPECT_FALSE(window.closed);
        EXPECT_TRUE(window.active);
        window.destroyWindow();
    }
    EXPECT_TRUE(platform::testing::takeMessageBoxes().empty());
}

TEST_F(AppWindowTest, FlagsZeroGiveAnOverlappedWindowWithTheClientAtItsOrigin) {
    RecordingWindow window;
    ASSERT_EQ(window.createWindow(freshTitle().c_str(), 0, 0, 640, 480, 0), 0);
    RECT outer = outerOf(window.getHandle());
    RECT frame{0, 0, 0, 0};
    // Adjusting an empty rectangle leaves the bare frame, with left and top at or below zero. With
    // a left of -4, subtracting it puts the client 4 to the right of the outer edge.
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    EXPECT_EQ(window.x, outer.left - frame.left);
    EXPECT_EQ(window.y, outer.top - frame.top);
    EXPECT_NE(window.x, outer.left) << "the client corner, not the window's";
    EXPECT_EQ(window.width, 640);
    EXPECT_EQ(window.height, 480);
    RECT client{};
    GetClientRect(window.getHandle(), &client);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
    // The window carries its object's address in its user data. Tests below set this to 0 to see
    // what the procedure does with no object.
    EXPECT_EQ(reinterpret_cast<AppWindow*>(GetWindowLongPtrA(window.getHandle(), GWL_USERDATA)), &window);
}

TEST_F(AppWindowTest, ExtremeSizesAndPositionsCreateAWindowInRange) {
    // Sizes at both ends of the int range, zero and far positions must still give a window. Its
    // outer width has to lie between 0 and 16384, even when INT32_MAX or INT32_MIN was asked for.
    struct Case {
        int32_t x, y, width, height;
        uint32_t flags;
    } cases[] = {
        {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX, 0x0001},
        {0, 0, INT32_MIN, INT32_MIN, 0},
        {0, 0, 0, 0, 0x0201},
        {-100000, 5, 1, 1, 0x0001},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(testing::Message() << entry.x << " " << entry.y << " " << entry.width << " " << entry.height);
        RecordingWindow window;
        ASSERT_EQ(window.createWindow(freshTitle().c_str(), entry.x, entry.y, entry.width, entry.height, entry.flags),
                  0);
        RECT outer = outerOf(window.getHandle());
        EXPECT_GE(outer.right - outer.left, 0);
        EXPECT_LE(outer.right - outer.left, 16384);
        window.destroyWindow();
    }
}

TEST_F(AppWindowTest, ASecondWindowWithTheSameTitleFailsToRegister) {
    std::string title = freshTitle();
    RecordingWindow first;
    ASSERT_EQ(first.createWindow(title.c_str(), 0, 0, 200, 100, 0x0800), 0);
    // Destroying the window doesn't free the title, because its class stays registered. The flag
    // 0x0800 keeps the call from posting a quit message.
    first.destroyWindow();

    RecordingWindow second;
    // The position and size passed here aren't 0, so a value stored before the registration failed
    // would show in the checks of x and width.
    EXPECT_EQ(second.createWindow(title.c_str(), 5, 6, 200, 100, 0x0800), -1);
    auto boxes = platform::testing::takeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "RegisterClassEx() Failed.");
    EXPECT_EQ(boxes[0].caption, "ERROR");
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONWARNING));
    // Nothing else changed.
    EXPECT_EQ(second.windowHandle, nullptr);
    EXPECT_EQ(second.x, 0);
    EXPECT_EQ(second.width, 0);
    EXPECT_TRUE(second.quitOnDestroy);
    EXPECT_TRUE(second.closed);
}

TEST_F(AppWindowTest, FailedCreationKeepsThePlacementAndShowsItsBox) {
    // Makes the next CreateWindowExA call fail, so registration succeeds and creation goes wrong
    // one step later than in the test above.
    platform::testing::failNext("CreateWindowExA");
    RecordingWindow window;
    EXPECT_EQ(window.createWindow(freshTitle().c_str(), 7, 8, 300, 200, 0x0201), -1);
    auto boxes = platform::testing::takeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Window Creation Error.");
    EXPECT_EQ(boxes[0].caption, "ERROR");
    EXPECT_EQ(window.windowHandle, nullptr);
    // Flags 0x0201 place the window at the origin whatever the arguments, so 7 and 8 give way to
    // 0. The size of 300 by 200 is stored even though no window came up, while a failed
    // registration leaves it at 0.
    EXPECT_EQ(window.x, 0);
    EXPECT_EQ(window.y, 0);
    EXPECT_EQ(window.width, 300);
    EXPECT_EQ(window.height, 200);
    EXPECT_FALSE(window.active);
}

TEST_F(AppWindowTest, MessagesDuringCreationReachNoEvent) {
    RecordingWindow window;
    ASSERT_EQ(window.createWindow(freshTitle().c_str(), 0, 0, 320, 200, 0x0002), 0);
    // The streamed text is evaluated only when the check fails, so front() isn't called on an
    // empty list.
    EXPECT_TRUE(window.events.empty()) << window.events.front();
    EXPECT_EQ(window.width, 320) << "the topmost resize reached no event";

    // While the object is not active, WM_SIZE answers 0 and reaches nothing.
    window.active = false;
    EXPECT_EQ(SendMessageA(window.getHandle(), WM_SIZE, 0, MAKELPARAM(10, 10)), 0);
    SendMessageA(window.getHandle(), WM_KEYDOWN, 'A', 0);
    SendMessageA(window.getHandle(), WM_MOUSEMOVE, 0, 0);
    // With the object inactive, onClose isn't called. The message falls through to the default
    // handling, which destroys the window by itself.
    SendMessageA(window.getHandle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(window.events.empty());
    EXPECT_FALSE(IsWindow(window.getHandle())) << "the default handling of WM_CLOSE went on";
}

TEST_F(AppWindowTest, TheProcedureTurnsMessagesIntoEvents) {
    RecordingWindow window;
    ASSERT_EQ(window.createWindow(freshTitle().c_str(), 0, 0, 320, 200, 0x0800), 0);
    HWND handle = window.getHandle();
    // Set apart from the (300, 300) that the WM_MOUSEMOVE case passes in lParam, so the expected
    // event tells which of the two was used.
    SetCursorPos(11, 22);
    // Each case gives a message, the answer it must return and the events it must cause, in order.
    // Sizes are unsigned words, so 0xFFFF arrives as 65535. Keys use just the low word: 0x10041 is
    // cut to 0x41, which is 65. The wheel's high word is signed and gives -120. A button message
    // reports the cursor's position before the button, so a drag starts from where the press
    // happened.
    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT answer;
        std::vector<std::string> events;
    } cases[] = {
        {WM_SIZE, 0, MAKELPARAM(800, 600), 0, {"resize 800 600", "frame"}},
        {WM_SIZE, 0, MAKELPARAM(0xFFFF, 2), 0, {"resize 65535 2", "frame"}},
        {WM_PAINT, 0, 0, 0, {"paint"}},
        {WM_ERASEBKGND, 0, 0, 1, {}},
        {WM_KEYDOWN, 0x10041, 0, 0, {"key 65 1"}},
        {WM_SYSKEYDOWN, VK_MENU, 0, 0, {"key 18 1"}},
        {WM_KEYUP, VK_F1, 0, 0, {"key 112 0"}},
        {WM_SYSKEYUP, VK_F10, 0, 0, {"key 121 0"}},
        {WM_MOUSEMOVE, 0, MAKELPARAM(300, 300), 0, {"move 11 22"}},  // the cursor, not lParam
        {WM_LBUTTONDOWN, 0, 0, 0, {"move 11 22", "down 0"}},
        {WM_MBUTTONDOWN, 0, 0, 0, {"move 11 22", "down 1"}},
        {WM_RBUTTONUP, 0, 0, 0, {"move 11 22", "up 2"}},
        {WM_LBUTTONUP, 0, 0, 0, {"move 11 22", "up 0"}},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0, 0, {"wheel -120"}},
        {WM_SYSCOMMAND, SC_SCREENSAVE, 0, 0, {}},
        {WM_USER, 0, 0, 0, {}},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(testing::Message() << "message 0x" << std::hex << entry.message);
        window.events.clear();
        // SendMessageA returns after the procedure has run, so the events can be compared without
        // pumping.
        EXPECT_EQ(SendMessageA(handle, entry.message, entry.wParam, entry.lParam), entry.answer);
        EXPECT_EQ(window.events, entry.events);
    }
    // These are the values of the second WM_SIZE case, the last one to change the size.
    EXPECT_EQ(window.width, 65535);
    EXPECT_EQ(window.height, 2);

    // WM_MOVE sets the position as signed words.
    SendMessageA(handle, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(-5), 70));
    // The low word is 0xFFFB. Read as signed it is -5, while WM_SIZE would read it as 65531.
    // Windows can lie left of or above the screen's origin, so positions need the sign.
    EXPECT_EQ(window.x, -5);
    EXPECT_EQ(window.y, 70);

    window.events.clear();
    SendMessageA(handle, WM_CLOSE, 0, 0);
    std::vector<std::string> closed{"close"};
    EXPECT_EQ(window.events, closed);
    EXPECT_FALSE(IsWindow(handle));
}

TEST_F(AppWindowTest, AltF4ClosesThroughTheDefaultHandling) {
    RecordingWindow window;
    ASSERT_EQ(window.createWindow(freshTitle().c_str(), 0, 0, 320, 200, 0), 0);
    HWND handle = window.getHandle();
    // Bit 29 of lParam says that Alt is held. The key event, 115 for F4, comes first, and the
    // default handling then turns the key into a close command, which arrives as the close event.
    SendMessageA(handle, WM_SYSKEYDOWN, VK_F4, 1 << 29);
    std::vector<std::string> expected{"key 115 1", "close"};
    EXPECT_EQ(window.events, expected);
    EXPECT_FALSE(IsWindow(handle));
    // The window was created without 0x0800, so its end posts a quit message.
    EXPECT_TRUE(pumpTookQuit());
}

TEST_F(AppWindowTest, ScreenSaverAndMonitorPowerAreRefusedEvenWithoutAnObject) {
    RecordingWindow window;
    ASSERT_EQ(window.createWindow(freshTitle().c_str(), 0, 0, 320, 200, 0x0800), 0);
    HWND handle = window.getHandle();
    window.active = false;
    // An answer of 0 without the default handling refuses the command. It has to hold for an
    // inactive object here and for no object at all below.
    EXPECT_EQ(SendMessageA(handle, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
    EXPECT_EQ(SendMessageA(handle, WM_SYSCOMMAND, SC_MONITORPOWER, 2), 0);
    // Cuts the link from the window to its object, so the procedure has to decide on the command
    // alone.
    SetWindowLongPtrA(handle, GWL_USERDATA, 0);
    EXPECT_EQ(SendMessageA(handle, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
    EXPECT_TRUE(IsWindow(handle));
    // Any other command goes on to the default handling: SC_CLOSE closes.
    SendMessageA(handle, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(handle));
}

TEST_F(AppWindowTest, DraggingMovesABorderlessWindowWithTheCursor) {
    RecordingWindow window;
    // A popup without sizing frame, kept where asked: client origin = window corner.
    ASSERT_EQ(window.createWindow(freshTitle().c_str(), 50, 60, 200, 100, 0x1000 | 0x0004 | 0x0100 | 0x0001), 0);
    HWND handle = window.getHandle();
    ASSERT_EQ(window.x, 50);
    ASSERT_EQ(window.y, 60);

    SetCursorPos(100, 100);
    // The procedure reports the cursor before the press, so the drag's anchor is (100, 100)
    // although no move was sent first.
    SendMessageA(handle, WM_LBUTTONDOWN, 0, 0);
    SetCursorPos(130, 90);
    SendMessageA(handle, WM_MOUSEMOVE, 0, 0);
    RECT outer = outerOf(handle);
    // The cursor went 30 right and 10 up, so the corner goes from (50, 60) to (80, 50).
    EXPECT_EQ(outer.left, 80);
    EXPECT_EQ(outer.top, 50);
    EXPECT_EQ(outer.right - outer.left, 200) << "the size stays";
    EXPECT_EQ(window.x, 80);
    EXPECT_EQ(window.y, 50);

    // The right button neither ends nor starts a drag.
    SendMessageA(handle, WM_RBUTTONUP, 0, 0);
    SetCursorPos(140, 100);
    SendMessageA(handle, WM_MOUSEMOVE, 0, 0);
    // Ten more to the right takes 80 to 90, which shows that the right button's release left the
    // drag running.
    EXPECT_EQ(outerOf(handle).left, 90);

    SendMessageA(handle, WM_LBUTTONUP, 0, 0);
    // A drag still running would have carried the window 160 further, to 250.
    SetCursorPos(300, 300);
    SendMessageA(handle, WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(outerOf(handle).left, 90) << "the left release ended the drag";
    SendMessageA(handle, WM_RBUTTONDOWN, 0, 0);
    // Had the right press started a drag, this move of 20 would put the left edge at 110.
    SetCursorPos(320, 320);
    SendMessageA(handle, WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(outerOf(handle).left, 90) << "a right press starts none";
    window.destroyWindow();
}

TEST_F(AppWindowTest, WithoutDraggableMovesDoNotEvenUpdateTheAnchor) {
    RecordingWindow window;
    ASSERT_EQ(window.createWindow(freshTitle().c_str(), 50, 60, 200, 100, 0x0004 | 0x0100 | 0x0001), 0);
    // The flags are those of the dragging test without 0x1000, which is therefore the bit that
    // sets draggable. The test then switches the field by hand.
    EXPECT_FALSE(window.draggable);
    window.draggable = true;
    // The handlers are called directly, so the cursor's place doesn't matter and no move is
    // reported ahead of a press.
    window.onMouseMove(10, 10);  // anchor (10, 10)
    window.draggable = false;
    // Must leave the anchor alone. If it moved to (500, 500), the last drag would travel from
    // there and put the left edge at 50 - 480 = -430.
    window.onMouseMove(500, 500);
    // This press starts no drag, so the next move mustn't shift the window.
    window.onButtonDown(0);
    window.onMouseMove(20, 20);
    EXPECT_EQ(outerOf(window.getHandle()).left, 50) << "no drag without draggable";
    window.draggable = true;
    window.onButtonDown(0);
    // From (10, 10) to (20, 25) is 10 across and 15 down, so the corner goes from (50, 60) to (60,
    // 75).
    window.onMouseMove(20, 25);
    EXPECT_EQ(outerOf(window.getHandle()).left, 60) << "travel from the anchor of (10, 10)";
    EXPECT_EQ(outerOf(window.getHandle()).top, 75);
    window.onButtonUp(0);
    window.destroyWindow();
}

TEST_F(AppWindowTest, MouseLeavePrintsItsLineAndEndsADragWithNoObject) {
    RecordingWindow window;
    ASSERT_EQ(window.createWindow(freshTitle().c_str(), 50, 60, 200, 100, 0x1000 | 0x0004 | 0x0100 | 0x0001), 0);
    HWND handle = window.getHandle();
    SetCursorPos(100, 100);
    SendMessageA(handle, WM_LBUTTONDOWN, 0, 0);

    // With the user data cleared the procedure finds no object, and the drag begun above must end
    // all the same.
    SetWindowLongPtrA(handle, GWL_USERDATA, 0);
    testing::internal::CaptureStdout();
    SendMessageA(handle, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "mmoooo outside\n");
    // The object is linked again so that the next move reaches it. Without this the last check
    // would pass even if the drag were still on.
    SetWindowLongPtrA(handle, GWL_USERDATA, reinterpret_cast<LONG_PTR>(&window));

    // A running drag would take the left edge from 50 to 100.
    SetCursorPos(150, 150);
    SendMessageA(handle, WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(outerOf(handle).left, 50) << "the drag ended";
    window.destroyWindow();
}

TEST_F(AppWindowTest, DestroyingPostsQuitUnlessAskedNotTo) {
    for (uint32_t flags : {0x0000u, 0x0800u}) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << flags);
        RecordingWindow window;
        ASSERT_EQ(window.createWindow(freshTitle().c_str(), 0, 0, 200, 100, flags), 0);
        HWND handle = window.getHandle();
        // Clears out what creation posted, so the quit looked for below can come from the
        // destruction alone.
        takeMessages();
        window.destroyWindow();
        EXPECT_FALSE(IsWindow(handle));
        EXPECT_EQ(window.windowHandle, nullptr);
        EXPECT_FALSE(window.active);
        EXPECT_TRUE(window.closed);
        bool quit = false;
        for (const MSG& message : takeMessages()) {
            if (message.message == WM_QUIT) {
                quit = true;
                EXPECT_EQ(message.wParam, 0u);
            }
        }
        // Quit is expected for flags 0, and 0x0800 holds it back.
        EXPECT_EQ(quit, flags == 0);
        window.destroyWindow();  // nothing left to destroy: no second quit
        EXPECT_TRUE(takeMessages().empty());
    }
}

TEST_F(AppWindowTest, AFailedDestroyIsReportedAndForgottenAnyway) {
    RecordingWindow window;
    ASSERT_EQ(window.createWindow(freshTitle().c_str(), 0, 0, 200, 100, 0), 0);
    // Kept apart because destroyWindow clears the object's own handle even when it fails, and the
    // test still needs the window afterwards.
    HWND handle = window.getHandle();
    takeMessages();
    platform::testing::failNext("DestroyWindow");
    window.destroyWindow();
    auto boxes = platform::testing::takeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "DestroyWindow() Failed.");
    EXPECT_EQ(boxes[0].caption, "SHUTDOWN ERROR");
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONINFORMATION));
    EXPECT_EQ(window.windowHandle, nullptr);
    EXPECT_TRUE(window.closed);
    // The native window survives the failed call. Its user data is cleared so that later messages
    // can't lead to an object that may be gone by then.
    EXPECT_EQ(GetWindowLongPtrA(handle, GWL_USERDATA), 0) << "the window reaches no object";
    // Quit is posted although the window wasn't destroyed, so a frame loop waiting for it still
    // ends.
    EXPECT_TRUE(pumpTookQuit());
    // Removes the surviving window. The armed failure was used up by the call above, so this one
    // goes through.
    DestroyWindow(handle);
}

TEST_F(AppWindowTest, ClosingFromThePumpDestroysAndTheSamePumpLaterTakesQuit) {
    RecordingWindow window;
    ASSERT_EQ(window.createWindow(freshTitle().c_str(), 0, 0, 200, 100, 0), 0);
    HWND handle = window.getHandle();
    // Empties the queue first, so the next pump starts with exactly the three messages posted
    // here.
    pumpTookQuit();
    PostMessageA(handle, WM_KEYDOWN, VK_ESCAPE, 0);
    PostMessageA(handle, WM_CLOSE, 0, 0);
    PostMessageA(handle, WM_KEYUP, VK_ESCAPE, 0);  // taken, then meets no window
    // The pump takes all three messages, then dispatches them. WM_CLOSE destroys the window and
    // the quit is posted during that dispatch, too late for this batch. The key release then has
    // no window to go to, so no "key 27 0" is recorded.
    EXPECT_FALSE(pumpTookQuit());
    EXPECT_FALSE(IsWindow(handle));
    std::vector<std::string> expected{"key 27 1", "close"};
    EXPECT_EQ(window.events, expected);
    // The second call finds the quit that the first one left in the queue.
    EXPECT_TRUE(pumpTookQuit());
}

TEST_F(AppWindowTest, ResizingTheWindowRunsAFrame) {
    RecordingWindow window;
    ASSERT_EQ(window.createWindow(freshTitle().c_str(), 0, 0, 200, 100, 0x0800), 0);
    // Dispatches what creation left behind, so that the events recorded after the clear belong to
    // the resize.
    pumpTookQuit();
    window.events.clear();
    // 400 by 300 is the outer size, so the expected event takes its numbers from the client area
    // instead. Nothing is pumped before the check: the resize and its frame must happen within
    // this call.
    SetWindowPos(window.getHandle(), nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
    RECT client{};
    GetClientRect(window.getHandle(), &client);
    std::vector<std::string> expected{"resize " + std::to_string(client.right) + " " + std::to_string(client.bottom),
                                      "frame"};
    EXPECT_EQ(window.events, expected);
    EXPECT_EQ(window.width, client.right);
}

TEST_F(AppWindowTest, TheDestructorDetachesAndDestroysAWindowStillThere) {
    // Declared outside the block so the window can still be asked about after its object is gone.
    HWND handle = nullptr;
    {
        RecordingWindow window;
        ASSERT_EQ(window.createWindow(freshTitle().c_str(), 0, 0, 200, 100, 0), 0);
        handle = window.getHandle();
        // With the queue emptied, a message found at the end could come from the destructor alone.
        // The flags are 0, for which destroyWindow would post a quit, so the last check shows that
        // the destructor doesn't.
        takeMessages();
    }
    EXPECT_FALSE(IsWindow(handle));
    // Messages for it find nothing; no quit was posted by the teardown.
    EXPECT_FALSE(PostMessageA(handle, WM_CLOSE, 0, 0));
    EXPECT_TRUE(takeMessages().empty());
}
