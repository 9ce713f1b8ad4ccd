// The message queue: posted messages in order, SDL input translated, the
// quit request last, sending at once, filters.
#include <gtest/gtest.h>

#include <csignal>

#include "common/testing.h"
#include "platform-win32/WindowRecorder.h"
#include "win32/WindowBridge.h"

using namespace win32test;

namespace {

// SDL events name their window by number, not by handle, so an event made by hand reaches the
// right window only with the id of the SDL window behind the HWND.
Uint32 sdlIdOf(HWND window) { return SDL_GetWindowID(platform::win32::sdlWindowOf(window)); }

// Puts a hand-made window event into SDL's own queue. Nothing reaches the window until a later
// PeekMessageA, mostly through pump(), takes it up. SDL_PushEvent answers 1 only when the event
// was queued, not when a filter dropped it or the push failed.
void pushWindowEvent(HWND window, Uint8 kind, int data1 = 0, int data2 = 0) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = sdlIdOf(window);
    event.window.event = kind;
    event.window.data1 = data1;
    event.window.data2 = data2;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
}

// Takes messages without dispatching them, unlike pump(), so the taking itself hands nothing to
// the window procedure. The tests use it both to empty the queue after creation and to look at the
// raw messages.
std::vector<MSG> takeAll() {
    std::vector<MSG> taken;
    MSG message{};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        taken.push_back(message);
    }
    return taken;
}

}  // namespace

TEST(Win32Queue, PostedMessagesComeInOrderThenQuitAndNothingBlocks) {
    HWND window = makeWindow();
    ASSERT_NE(window, nullptr);
    // Anything creation left in the queue goes first; the count of four below must hold the posted
    // messages alone.
    takeAll();
    PostMessageA(window, WM_USER, 1, 10);
    // Asked for between the posts, yet expected after all of them: the quit waits until no posted
    // message is left.
    PostQuitMessage(3);
    PostMessageA(nullptr, WM_USER + 1, 2, 20);
    PostMessageA(window, WM_USER + 2, 3, 30);

    MSG peeked{};
    // PM_NOREMOVE leaves the message queued, which is why takeAll() below still finds it as its
    // first entry.
    ASSERT_TRUE(PeekMessageA(&peeked, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(peeked.message, static_cast<UINT>(WM_USER));

    std::vector<MSG> taken = takeAll();
    ASSERT_EQ(taken.size(), 4u);
    EXPECT_EQ(taken[0].message, static_cast<UINT>(WM_USER));
    EXPECT_EQ(taken[0].hwnd, window);
    EXPECT_EQ(taken[0].lParam, 10);
    EXPECT_EQ(taken[1].message, static_cast<UINT>(WM_USER + 1));
    EXPECT_EQ(taken[1].hwnd, nullptr);
    EXPECT_EQ(taken[2].message, static_cast<UINT>(WM_USER + 2));
    EXPECT_EQ(taken[3].message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(taken[3].wParam, 3u);
    // The quit is handed out once. After it the queue is empty, and peeking answers FALSE instead
    // of waiting.
    EXPECT_FALSE(PeekMessageA(&peeked, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PeekMessageA(nullptr, nullptr, 0, 0, PM_REMOVE));
}

TEST(Win32Queue, TheQueueNeverReadsTheTestTickSource) {
    // A virtual clock that moves on every reading must move only for its owner.
    static int readings = 0;
    // The lambda captures nothing and can still count because readings is static. Each reading
    // would move the clock by one, so a single stray reading shows in the final check.
    platform::testing::setTickSource([]() -> DWORD { return static_cast<DWORD>(++readings); });
    HWND window = makeWindow();
    PostMessageA(window, WM_USER, 0, 0);
    PostQuitMessage(0);
    pump();
    // The counter is taken out again so that tests running later in this process do not get their
    // ticks from it.
    platform::testing::setTickSource(nullptr);
    EXPECT_EQ(readings, 0);
}

TEST(Win32Queue, FiltersByWindowAndRange) {
    HWND first = makeWindow();
    HWND second = makeWindow();
    takeAll();
    // The wParam values 1, 2 and 3 tell the posts apart, since three of the four share one message
    // number.
    PostMessageA(first, WM_USER, 1, 0);
    PostMessageA(second, WM_USER, 2, 0);
    PostMessageA(nullptr, WM_USER, 3, 0);
    PostMessageA(first, WM_KEYDOWN, 'A', 0);

    MSG message{};
    // The window filter passes over the older post 1, which belongs to the first window, and takes
    // post 2.
    ASSERT_TRUE(PeekMessageA(&message, second, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.wParam, 2u);
    // The handle -1 selects messages posted to no window, here post 3. A null handle would select
    // everything and give post 1.
    ASSERT_TRUE(PeekMessageA(&message, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
    EXPECT_EQ(message.wParam, 3u);
    // The range filter takes the key message ahead of post 1, which is older but outside the key
    // numbers.
    ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_KEYDOWN));
    // Post 2 was removed above, so nothing is left for the second window although post 1 is still
    // queued for the first.
    EXPECT_FALSE(PeekMessageA(&message, second, 0, 0, PM_REMOVE));
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.wParam, 1u);
}

TEST(Win32Queue, SendCallsTheProcedureAtOnceAndDispatchDelivers) {
    HWND window = makeWindow();
    received().clear();
    // The answer 1 is the return value of the recording procedure, passed on from DefWindowProcA.
    // The message is recorded before the call returns, with no pump in between.
    EXPECT_EQ(SendMessageA(window, WM_ERASEBKGND, 0, 0), 1);
    ASSERT_EQ(received().size(), 1u);
    EXPECT_EQ(received()[0].message, static_cast<UINT>(WM_ERASEBKGND));

    received().clear();
    PostMessageA(window, WM_USER, 5, 6);
    // Posting only queues; the procedure sees the message when pump() dispatches it.
    EXPECT_TRUE(received().empty());
    pump();
    ASSERT_EQ(countReceived(WM_USER), 1);
    // A message without a window has no procedure to go to, so dispatching it answers 0, as does a
    // null message.
    MSG none{nullptr, WM_USER, 0, 0, 0, {0, 0}};
    EXPECT_EQ(DispatchMessageA(&none), 0);
    EXPECT_EQ(DispatchMessageA(nullptr), 0);
}

TEST(Win32Queue, PaintComesOnceForAShownWindow) {
    HWND window = makeWindow();
    ShowWindow(window, SW_SHOW);
    // Showing the window may bring messages of its own. They are taken and forgotten first, so
    // that the count starts at the exposure pushed below.
    pump();
    received().clear();
    pushWindowEvent(window, SDL_WINDOWEVENT_EXPOSED);
    pump();
    EXPECT_EQ(countReceived(WM_PAINT), 1);
    // The record is not cleared before this second pump, so a repeated paint would raise the count
    // to 2.
    pump();
    EXPECT_EQ(countReceived(WM_PAINT), 1) << "a taken paint message is not repeated";
}

TEST(Win32Input, SdlWindowEventsBecomeWindowMessages) {
    // A popup without border has no frame, so the positions and sizes in the SDL events equal
    // those of the outer rectangle.
    HWND window = makeWindow(WS_POPUP, 100, 50, 200, 100);
    ShowWindow(window, SW_SHOW);
    pump();
    received().clear();
    pushWindowEvent(window, SDL_WINDOWEVENT_MOVED, 100, 50);  // where it already is: nothing
    pushWindowEvent(window, SDL_WINDOWEVENT_MOVED, 140, 70);
    pushWindowEvent(window, SDL_WINDOWEVENT_SIZE_CHANGED, 250, 120);
    pushWindowEvent(window, SDL_WINDOWEVENT_LEAVE);
    pushWindowEvent(window, SDL_WINDOWEVENT_CLOSE);
    pump();
    // Five events give six messages: the first move changes nothing, and the close is followed by
    // destruction because the default handling of WM_CLOSE destroys the window.
    std::vector<UINT> expected{WM_MOVE, WM_SIZE, WM_MOUSELEAVE, WM_CLOSE, WM_DESTROY, WM_NCDESTROY};
    EXPECT_EQ(messagesReceived(), expected);
    // WM_MOVE packs x into the low word and y into the high word; WM_SIZE packs width and height
    // the same way.
    EXPECT_EQ(received()[0].lParam, MAKELPARAM(140, 70));
    EXPECT_EQ(received()[1].lParam, MAKELPARAM(250, 120));
    EXPECT_FALSE(IsWindow(window));
}

TEST(Win32Input, RealResizeOfTheSdlWindowArrivesAsSize) {
    HWND window = makeWindow(WS_POPUP, 0, 0, 200, 100);
    pump();
    received().clear();
    // Resizing through SDL goes around SetWindowPos, so the layer learns of the change only from
    // the event SDL reports.
    SDL_SetWindowSize(platform::win32::sdlWindowOf(window), 320, 200);
    pump();
    ASSERT_EQ(countReceived(WM_SIZE), 1);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 200);
}

TEST(Win32Input, LateReportsOfOurOwnMovesAndSizesChangeNothing) {
    HWND window = makeWindow(WS_POPUP, 0, 0, 200, 100);
    pump();
    // Two placements in one frame: SDL reports both sizes afterwards, in
    // order (the offscreen driver itself does); the moves are reported the
    // same way by X11.
    SetWindowPos(window, nullptr, 10, 20, 300, 150, SWP_NOZORDER);
    SetWindowPos(window, nullptr, 30, 40, 400, 200, SWP_NOZORDER);
    // When this report is read the window already stands at (30, 40). Taken for a new move, it
    // would put the window back to (10, 20).
    pushWindowEvent(window, SDL_WINDOWEVENT_MOVED, 10, 20);
    pushWindowEvent(window, SDL_WINDOWEVENT_MOVED, 30, 40);
    // SetWindowPos has already sent its own messages. Clearing after it and before the pump leaves
    // only what the late reports cause, which must be nothing.
    received().clear();
    pump();
    EXPECT_EQ(countReceived(WM_SIZE), 0);
    EXPECT_EQ(countReceived(WM_MOVE), 0);
    RECT outer{};
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.left, 30);
    // The second placement holds: left 30 plus width 400 is 430.
    EXPECT_EQ(outer.right, 430);

    // A size nobody asked for is the window system's own.
    pushWindowEvent(window, SDL_WINDOWEVENT_SIZE_CHANGED, 300, 150);
    pump();
    // The same 300 by 150 was asked for earlier in this test, but that request's report is already
    // used up, so this one counts as a real change and the right edge becomes 30 + 300 = 330.
    EXPECT_EQ(countReceived(WM_SIZE), 1);
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.right, 330);
}

TEST(Win32Input, MouseEventsCarryClientPointsAndMoveTheCursor) {
    HWND window = makeWindow(WS_POPUP, 100, 50, 200, 100);
    pump();
    received().clear();
    Uint32 id = sdlIdOf(window);
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = id;
    event.motion.x = 15;
    event.motion.y = 25;
    SDL_PushEvent(&event);
    struct Button {
        Uint32 type;
        Uint8 button;
    } buttons[] = {{SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT},  {SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT},
                   {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE}, {SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE},
                   {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT},  {SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT},
                   {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1}};
    // The buttons use the point (16, 26), not the (15, 25) of the motion, so a message that
    // carried the previous point would be noticed.
    for (const Button& button : buttons) {
        event = {};
        event.type = button.type;
        event.button.windowID = id;
        event.button.button = button.button;
        event.button.x = 16;
        event.button.y = 26;
        SDL_PushEvent(&event);
    }
    event = {};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = id;
    // SDL counts wheel notches while Windows counts 120 for each, so -2 must arrive as -240.
    event.wheel.y = -2;
    SDL_PushEvent(&event);
    pump();
    std::vector<UINT> expected{WM_MOUSEMOVE,   WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MBUTTONDOWN,
                               WM_MBUTTONUP,   WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MOUSEWHEEL};
    ASSERT_EQ(messagesReceived(), expected) << "the side button has no message";
    EXPECT_EQ(received()[0].lParam, MAKELPARAM(15, 25));
    EXPECT_EQ(received()[1].lParam, MAKELPARAM(16, 26));
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(received()[7].wParam), -240);
    POINT cursor{};
    GetCursorPos(&cursor);
    // Events carry client points but the cursor is kept in screen points: the client origin (100,
    // 50) plus the last button point (16, 26) gives (116, 76).
    EXPECT_EQ(cursor.x, 116);
    EXPECT_EQ(cursor.y, 76);
}

TEST(Win32Input, TerminationSignalClosesEveryWindow) {
    HWND first = makeWindow();
    HWND second = makeWindow();
    pump();
    received().clear();
    // Creating the windows has started SDL's video, and with it SDL's signal handler. Without that
    // handler the default action of SIGTERM would end the test process.
    std::raise(SIGTERM);  // SDL turns it into SDL_QUIT
    pump();
    int closes = 0;
    // Only these two windows are counted, because windows left open by earlier tests in the same
    // process may be closed as well.
    for (const auto& entry : received()) {
        closes += entry.message == WM_CLOSE && (entry.window == first || entry.window == second) ? 1 : 0;
    }
    EXPECT_EQ(closes, 2);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_FALSE(IsWindow(second));
}
