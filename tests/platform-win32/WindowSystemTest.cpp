// The window system over SDL (offscreen): classes, windows, geometry,
// window values, the cursor and message boxes.
#include <gtest/gtest.h>

#include "common/testing.h"
#include "platform-win32/WindowRecorder.h"
#include "win32/WindowBridge.h"

using namespace win32test;

namespace {

// The window procedure for classes a test registers only to try the registry. It hands every
// message to the default handling and records nothing, so windows of these classes leave the list
// behind received() as it was.
LRESULT CALLBACK quietProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// Fills only the size, the procedure and the name and leaves the rest zero, which is enough for a
// registration to succeed. Tests then spoil one field at a time, so a refusal can be traced to
// that field. The name pointer goes in unread, which lets callers pass null or an atom in its
// place.
WNDCLASSEXA classNamed(const char* name) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = quietProcedure;
    windowClass.lpszClassName = name;
    return windowClass;
}

// Uses EXPECT and not ASSERT because a fatal assertion can't leave a function that returns a
// value. If the call fails, the test is marked as failed and goes on with whatever the rectangle
// holds.
RECT outerOf(HWND window) {
    RECT rect{};
    EXPECT_TRUE(GetWindowRect(window, &rect));
    return rect;
}

}  // namespace

// Class names are taken for the whole process, and this test leaves "Tarvine Class" and "other"
// registered. Another test that registers either name in the same process would be refused.
TEST(Win32Classes, ANameRegistersOnceWithoutRegardToCase) {
    WNDCLASSEXA first = classNamed("Tarvine Class");
    EXPECT_NE(RegisterClassExA(&first), 0);
    WNDCLASSEXA again = classNamed("TARVINE class");
    EXPECT_EQ(RegisterClassExA(&again), 0);

    // Each record below has one fault. All of them use the name "other", which has to stay free
    // through the refusals: the last registration of this test succeeds only if none of the
    // earlier attempts claimed it.
    WNDCLASSEXA badSize = classNamed("other");
    badSize.cbSize = 12;
    EXPECT_EQ(RegisterClassExA(&badSize), 0);
    WNDCLASSEXA noProcedure = classNamed("other");
    noProcedure.lpfnWndProc = nullptr;
    EXPECT_EQ(RegisterClassExA(&noProcedure), 0);
    EXPECT_EQ(RegisterClassExA(nullptr), 0);
    // Three values that can't name a new class: null, an integer in place of a pointer, and an
    // empty string. The integer 0xC000 must be recognised by its small value, since reading it as
    // an address would crash.
    for (LPCSTR name : {static_cast<LPCSTR>(nullptr), static_cast<LPCSTR>(MAKEINTRESOURCEA(0xC000)), ""}) {
        WNDCLASSEXA unnamed = classNamed(name);
        EXPECT_EQ(RegisterClassExA(&unnamed), 0);
    }

    // Arms one failure for the named function. Registering the same unchanged record twice shows
    // that the first refusal came from the switch and not from the record.
    platform::testing::failNext("RegisterClassExA");
    WNDCLASSEXA forced = classNamed("other");
    EXPECT_EQ(RegisterClassExA(&forced), 0);
    EXPECT_NE(RegisterClassExA(&forced), 0) << "the forced failure is used up";

    EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
    EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(7)), nullptr);
}

// The W forms: a class registered by its wide name is the class of its
// UTF-8 name; a window made with CreateWindowExW gets CREATESTRUCTW; a class
// goes with UnregisterClass once it has no window; a wide message box's
// text is UTF-8.
TEST(Win32Classes, WideFormsShareTheRegistryAndCarryWideText) {
    // Static so that the lambda can reach it without a capture; only a lambda that captures
    // nothing converts to a plain WNDPROC.
    static const WCHAR* createdName = nullptr;
    const auto procedure = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_CREATE) {
            // Keeps the pointer and not a copy of the text, so the later check can compare
            // addresses. The title it points to outlives the creation call.
            createdName = reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpszName;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    };
    WNDCLASSEXW wide{};
    wide.cbSize = sizeof wide;
    wide.lpfnWndProc = procedure;
    wide.lpszClassName = L"Wide \u00c9t\u00e9";
    const ATOM atom = RegisterClassExW(&wide);
    ASSERT_NE(atom, 0);
    // Only the first letter differs in case: \xc3\x89 is U+00C9 and \xc3\xa9 is U+00E9, the same
    // letters as in the wide name. The test therefore says nothing about folding the case of
    // accented letters.
    WNDCLASSEXA sameName = classNamed("wide \xc3\x89t\xc3\xa9");  // the same name in UTF-8, in another case
    EXPECT_EQ(RegisterClassExA(&sameName), 0);
    wide.cbSize = sizeof(WNDCLASSEXA);
    EXPECT_EQ(RegisterClassExW(&wide), 0) << "the W record's own size";

    const WCHAR* title = L"Caf\u00e9";
    HWND window = CreateWindowExW(0, L"WIDE \u00c9t\u00e9", title, WS_POPUP, 0, 0, 32, 32, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // EXPECT_EQ on two character pointers compares the addresses, so an equal copy of the title
    // would fail here.
    EXPECT_EQ(createdName, title) << "CREATESTRUCTW carries the caller's own string";
    EXPECT_STREQ(SDL_GetWindowTitle(platform::win32::sdlWindowOf(window)), "Caf\xc3\xa9");
    // The atom returned by the registration stands in for the name, giving the class a second
    // window.
    HWND byAtom = CreateWindowExW(0, reinterpret_cast<LPCWSTR>(MAKEINTRESOURCEW(atom)), L"", WS_POPUP, 0, 0, 8, 8,
                                  nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(byAtom, nullptr);
    EXPECT_FALSE(UnregisterClassW(L"Wide \u00c9t\u00e9", nullptr)) << "its windows still exist";
    // Both windows go before the next attempt, because the class was refused while they existed.
    DestroyWindow(window);
    DestroyWindow(byAtom);
    EXPECT_TRUE(UnregisterClassW(L"Wide \u00c9t\u00e9", nullptr));
    EXPECT_FALSE(UnregisterClassA("wide \xc3\x89t\xc3\xa9", nullptr)) << "already gone";
    // Puts back the size changed earlier, so that this registration depends on the name alone.
    wide.cbSize = sizeof wide;
    EXPECT_NE(RegisterClassExW(&wide), 0) << "the name is free again";
    EXPECT_TRUE(UnregisterClassW(L"Wide \u00c9t\u00e9", nullptr));
    EXPECT_NE(LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)), nullptr);

    platform::testing::recordMessageBoxes(true);
    EXPECT_EQ(MessageBoxW(nullptr, L"d\u00e9j\u00e0 vu", L"\u2603", MB_OK), IDOK);
    auto boxes = platform::testing::takeMessageBoxes();
    // Switched off before the fatal size check: if that check ended the test first, recording
    // would stay on for the tests that follow.
    platform::testing::recordMessageBoxes(false);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "d\xc3\xa9j\xc3\xa0 vu");
    // U+2603 takes three bytes in UTF-8, e2 98 83.
    EXPECT_EQ(boxes[0].caption, "\xe2\x98\x83");
}

TEST(Win32Geometry, AdjustWindowRectAddsTheFrameOfTheStyle) {
    // The expected numbers add up from parts. A thick frame is 8 on each side, a dialog frame with
    // border 3, a border alone 1. A caption adds 23 on top and a menu 20 more, so the full style
    // gives 8 + 23 = 31, and 51 with a menu. The caption needs both the border and the dialog
    // frame bits; without the border the top is just 8.
    struct Case {
        DWORD style;
        BOOL menu;
        RECT expected;  // for the client rectangle (0, 0, 100, 50)
    } cases[] = {
        {WS_OVERLAPPEDWINDOW, FALSE, {-8, -31, 108, 58}},
        {WS_OVERLAPPEDWINDOW, TRUE, {-8, -51, 108, 58}},
        {WS_OVERLAPPEDWINDOW & ~WS_THICKFRAME, FALSE, {-3, -26, 103, 53}},
        {WS_OVERLAPPEDWINDOW & ~WS_BORDER, FALSE, {-8, -8, 108, 58}},  // dialog frame alone: no caption
        {WS_POPUP | WS_SYSMENU | WS_THICKFRAME, FALSE, {-8, -8, 108, 58}},
        {WS_POPUP | WS_SYSMENU, FALSE, {0, 0, 100, 50}},
        {WS_POPUP | WS_BORDER, FALSE, {-1, -1, 101, 51}},
    };
    for (const Case& entry : cases) {
        // A fresh rectangle for each case, as the call grows it in place. The style is printed in
        // hex on failure to tell which case it was.
        RECT rect{0, 0, 100, 50};
        ASSERT_TRUE(AdjustWindowRect(&rect, entry.style, entry.menu));
        EXPECT_EQ(rect.left, entry.expected.left) << std::hex << entry.style;
        EXPECT_EQ(rect.top, entry.expected.top) << std::hex << entry.style;
        EXPECT_EQ(rect.right, entry.expected.right) << std::hex << entry.style;
        EXPECT_EQ(rect.bottom, entry.expected.bottom) << std::hex << entry.style;
    }
    EXPECT_FALSE(AdjustWindowRect(nullptr, 0, FALSE));
}

TEST(Win32Geometry, WindowRectClientRectAndClientToScreenAgree) {
    // The outer size is chosen so that the frame leaves a round client area: 336 - 2 * 8 = 320
    // wide and 279 - 31 - 8 = 240 high. The client origin then lies at 100 + 8 = 108 and 50 + 31 =
    // 81 on the screen.
    HWND window = makeWindow(WS_OVERLAPPEDWINDOW, 100, 50, 336, 279);
    ASSERT_NE(window, nullptr);
    RECT outer = outerOf(window);
    EXPECT_EQ(outer.left, 100);
    EXPECT_EQ(outer.top, 50);
    EXPECT_EQ(outer.right, 436);
    EXPECT_EQ(outer.bottom, 329);
    RECT client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 240);
    POINT origin{0, 0};
    ASSERT_TRUE(ClientToScreen(window, &origin));
    EXPECT_EQ(origin.x, 108);
    EXPECT_EQ(origin.y, 81);
    // The SDL window is the client area.
    SDL_Window* sdl = platform::win32::sdlWindowOf(window);
    ASSERT_NE(sdl, nullptr);
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(sdl, &w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);

    RECT desktop{};
    ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &desktop));
    // The desktop's size depends on the video driver in use, so the test asks only that it isn't
    // empty.
    EXPECT_GT(desktop.right - desktop.left, 0);
    EXPECT_GT(desktop.bottom - desktop.top, 0);
    EXPECT_TRUE(IsWindow(GetDesktopWindow()));
}

TEST(Win32Windows, CreationSendsItsMessagesAndLeavesTheWindowHidden) {
    // The message list is shared by all tests in the process, so it is emptied before the action
    // whose messages are to be compared exactly.
    received().clear();
    HWND window = makeWindow(WS_OVERLAPPEDWINDOW, 100, 50, 336, 279);
    ASSERT_NE(window, nullptr);
    std::vector<UINT> expected{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE};
    EXPECT_EQ(messagesReceived(), expected);
    EXPECT_EQ(received()[2].wParam, static_cast<WPARAM>(SIZE_RESTORED));
    // WM_SIZE packs the client width and height, and WM_MOVE below the client origin, not the
    // outer rectangle: 336 x 279 at (100, 50) is reported as 320 x 240 at (108, 81).
    EXPECT_EQ(received()[2].lParam, MAKELPARAM(320, 240));
    EXPECT_EQ(received()[3].lParam, MAKELPARAM(108, 81));

    SDL_Window* sdl = platform::win32::sdlWindowOf(window);
    ASSERT_NE(sdl, nullptr);
    Uint32 flags = SDL_GetWindowFlags(sdl);
    EXPECT_TRUE(flags & SDL_WINDOW_OPENGL);
    EXPECT_TRUE(flags & SDL_WINDOW_HIDDEN);
    EXPECT_STREQ(SDL_GetWindowTitle(sdl), "win32 test");
    EXPECT_EQ(GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE, 0);

    received().clear();
    // ShowWindow answers whether the window was visible before the call, not whether it worked:
    // FALSE for this first showing, TRUE when it is hidden again. The SDL flag and the WS_VISIBLE
    // style bit have to change together.
    EXPECT_FALSE(ShowWindow(window, SW_SHOW));
    EXPECT_EQ(countReceived(WM_SHOWWINDOW), 1);
    EXPECT_FALSE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_HIDDEN);
    EXPECT_NE(GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE, 0);
    EXPECT_TRUE(ShowWindow(window, SW_HIDE));
    EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_HIDDEN);
}

TEST(Win32Windows, CreationFailsForAnUnknownClassOrWhenForced) {
    EXPECT_EQ(CreateWindowExA(0, "no such class", "x", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(CreateWindowExA(0, nullptr, "x", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(CreateWindowExA(0, MAKEINTRESOURCEA(5), "x", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    WNDCLASSEXA byAtom = classNamed("by atom");
    ATOM atom = RegisterClassExA(&byAtom);
    ASSERT_NE(atom, 0);
    EXPECT_NE(CreateWindowExA(0, MAKEINTRESOURCEA(atom), "x", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    // Relies on the next atom belonging to no class, this registration being the latest one in the
    // test.
    EXPECT_EQ(CreateWindowExA(0, MAKEINTRESOURCEA(atom + 1), "x", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    // The failure is armed for the creation function, so it hits the first makeWindow and is spent
    // before the second.
    platform::testing::failNext("CreateWindowExA");
    EXPECT_EQ(makeWindow(), nullptr);
    EXPECT_NE(makeWindow(), nullptr);
}

TEST(Win32Windows, ExtremeCoordinatesAndSizesAreKeptInRange) {
    // Positions are held within 2^20 either way and sizes between 0 and 16384, so INT32_MAX
    // becomes 1048576 as a position but 16384 as a width, and a height of -5 becomes 0.
    // SetWindowPos below keeps the same limits.
    HWND window = makeWindow(WS_OVERLAPPEDWINDOW, INT32_MAX, INT32_MIN, INT32_MAX, -5);
    ASSERT_NE(window, nullptr);
    RECT outer{};
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.left, 1 << 20);
    EXPECT_EQ(outer.top, -(1 << 20));
    EXPECT_EQ(outer.right - outer.left, 16384);
    EXPECT_EQ(outer.bottom, outer.top) << "a negative size is none";
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.bottom, 0);
    ASSERT_TRUE(SetWindowPos(window, nullptr, INT32_MIN, 0, INT32_MAX, INT32_MAX, SWP_NOZORDER));
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.left, -(1 << 20));
    EXPECT_EQ(outer.bottom - outer.top, 16384);

    // Adding a frame to these edges would overflow: INT32_MIN - 8 doesn't fit in an int. The
    // result has to stop at the limit instead of wrapping to the other sign.
    RECT huge{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    ASSERT_TRUE(AdjustWindowRect(&huge, WS_OVERLAPPEDWINDOW, TRUE));
    EXPECT_EQ(huge.left, INT32_MIN);
    EXPECT_EQ(huge.right, INT32_MAX);
}

TEST(Win32Windows, DestroyingSendsDestroyAndForgetsTheWindow) {
    HWND window = makeWindow();
    // The second window shows that destroying the first removes only its own queued messages. The
    // wParam values 1, 2 and 3 tell the posts apart.
    HWND other = makeWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(PostMessageA(window, WM_USER, 1, 0));
    ASSERT_TRUE(PostMessageA(other, WM_USER, 2, 0));
    received().clear();

    // A failed destruction must leave the window whole, so the real one that follows still sends
    // both of its messages.
    platform::testing::failNext("DestroyWindow");
    EXPECT_FALSE(DestroyWindow(window));
    EXPECT_TRUE(IsWindow(window));

    EXPECT_TRUE(DestroyWindow(window));
    std::vector<UINT> expected{WM_DESTROY, WM_NCDESTROY};
    EXPECT_EQ(messagesReceived(), expected);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(platform::win32::sdlWindowOf(window), nullptr);
    EXPECT_EQ(platform::win32::sdlWindowOf(nullptr), nullptr);
    // From here on the handle is stale: destroying, posting and sending must each be refused
    // without reaching the procedure.
    EXPECT_FALSE(DestroyWindow(window));
    EXPECT_FALSE(PostMessageA(window, WM_USER, 3, 0));
    EXPECT_EQ(SendMessageA(window, WM_USER, 0, 0), 0);

    // The destroyed window's queued message went with it.
    std::vector<MSG> taken = pump();
    // Fatal because the next lines read the first entry, which doesn't exist if the queue was
    // empty.
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].hwnd, other);
    EXPECT_EQ(taken[0].wParam, 2u);
}

TEST(Win32Windows, CloseByDefaultDestroysTheWindow) {
    HWND window = makeWindow();
    // The recording procedure passes the command to DefWindowProcA, which closes the window before
    // SendMessageA returns, so no pump is needed.
    SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(window));
}

TEST(Win32Windows, SetWindowPosMovesSizesAndReportsOnlyChanges) {
    // A plain popup has no frame, so outer and client rectangles are the same and the reported
    // positions and sizes equal the ones passed in.
    HWND window = makeWindow(WS_POPUP, 10, 20, 200, 100);
    ASSERT_NE(window, nullptr);
    received().clear();
    // SWP_NOSIZE makes the two zeros after the position meaningless; the width stays 200, which
    // puts the right edge at 30 + 200 = 230.
    ASSERT_TRUE(SetWindowPos(window, nullptr, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
    std::vector<UINT> moveOnly{WM_MOVE};
    EXPECT_EQ(messagesReceived(), moveOnly);
    EXPECT_EQ(received()[0].lParam, MAKELPARAM(30, 40));
    RECT outer = outerOf(window);
    EXPECT_EQ(outer.left, 30);
    EXPECT_EQ(outer.right, 230);

    received().clear();
    ASSERT_TRUE(SetWindowPos(window, nullptr, 0, 0, 300, 150, SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED));
    std::vector<UINT> sizeOnly{WM_SIZE};
    EXPECT_EQ(messagesReceived(), sizeOnly);
    EXPECT_EQ(received()[0].lParam, MAKELPARAM(300, 150));
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(platform::win32::sdlWindowOf(window), &w, &h);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 150);

    received().clear();
    // Repeats the position and size the window already has, so the topmost style bit is the only
    // thing that changes.
    ASSERT_TRUE(SetWindowPos(window, HWND_TOPMOST, 30, 40, 300, 150, 0));
    EXPECT_TRUE(received().empty()) << "nothing moved";
    EXPECT_NE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    ASSERT_TRUE(SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_EQ(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_FALSE(SetWindowPos(nullptr, nullptr, 0, 0, 0, 0, 0));
}

TEST(Win32Windows, UserDataHoldsAPointerAndExtraBytesAreBounded) {
    HWND window = makeWindow();
    int object = 0;
    auto address = reinterpret_cast<LONG_PTR>(&object);
    // Setting a value returns the one it replaces: 0 at first, and the stored address when it is
    // cleared below.
    EXPECT_EQ(SetWindowLongPtrA(window, GWL_USERDATA, address), 0);
    EXPECT_EQ(GetWindowLongPtrA(window, GWL_USERDATA), address);
    // The 32-bit getter returns only the low half of a 64-bit pointer, so a pointer must be read
    // back through the LongPtr form.
    EXPECT_EQ(GetWindowLongA(window, GWL_USERDATA), static_cast<LONG>(address));
    EXPECT_EQ(SetWindowLongPtrA(window, GWL_USERDATA, 0), address);

    // The recording class has 16 extra bytes.
    EXPECT_EQ(SetWindowLongA(window, 12, 77), 0);
    EXPECT_EQ(GetWindowLongA(window, 12), 77);
    // A LONG takes four bytes: at offset 12 it ends at 16, just inside the extra bytes, while at
    // 13 it would end at 17. The refusal is 0, which is also what an unset value gives.
    EXPECT_EQ(SetWindowLongA(window, 13, 5), 0) << "past the extra bytes";
    EXPECT_EQ(GetWindowLongA(window, 13), 0);
    EXPECT_EQ(GetWindowLongPtrA(window, 1000), 0);
    EXPECT_EQ(GetWindowLongPtrA(nullptr, GWL_USERDATA), 0);

    auto procedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWL_WNDPROC));
    EXPECT_EQ(procedure, &recordingProcedure);
}

TEST(Win32Cursor, PositionFollowsSetCursorPosAndShowCursorCounts) {
    ASSERT_TRUE(SetCursorPos(123, 456));
    POINT cursor{};
    ASSERT_TRUE(GetCursorPos(&cursor));
    EXPECT_EQ(cursor.x, 123);
    EXPECT_EQ(cursor.y, 456);
    EXPECT_FALSE(GetCursorPos(nullptr));

    ASSERT_NE(makeWindow(), nullptr);  // video running
    // The cursor is shown while the count is 0 or more. Here it goes 0, -1, -2, -1, 0, so one TRUE
    // after two FALSE isn't enough to bring it back. The test needs the count to start at 0 and
    // returns it there.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST(Win32MessageBox, WithoutADisplayTheBoxIsALineOnStandardError) {
    testing::internal::CaptureStderr();
    // With no display the call doesn't wait for an answer: it prints the caption in brackets, then
    // the text, and returns IDOK.
    EXPECT_EQ(MessageBoxA(nullptr, "Window Creation Error.", "ERROR", MB_ICONWARNING), IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[ERROR] Window Creation Error.\n");

    platform::testing::recordMessageBoxes(true);
    testing::internal::CaptureStderr();
    MessageBoxA(nullptr, "text", "caption", MB_ICONINFORMATION);
    // A recorded box isn't printed as well.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    auto boxes = platform::testing::takeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "text");
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONINFORMATION));
}

TEST(Win32Time, SystemTimeIsUtcAndTickCountMonotonic) {
    SYSTEMTIME now{};
    GetSystemTime(&now);
    time_t seconds = time(nullptr);
    tm utc{};
    gmtime_r(&seconds, &utc);
    EXPECT_EQ(now.wYear, utc.tm_year + 1900);
    EXPECT_EQ(now.wHour, utc.tm_hour);
    EXPECT_LT(now.wMilliseconds, 1000);
    DWORD first = GetTickCount();
    // Unsigned subtraction gives the right distance even if the 32-bit count wraps between the
    // readings: from 0xFFFFFFF0 to 0x10 is 32, not a huge number.
    EXPECT_LE(static_cast<DWORD>(GetTickCount() - first), 1000u);
}

TEST(Win32Time, MultimediaTimerAndPerformanceCounterFollowTheMonotonicClock) {
    // timeGetTime is GetTickCount's clock.
    DWORD tick = GetTickCount();
    EXPECT_LE(static_cast<DWORD>(timeGetTime() - tick), 1000u);
    EXPECT_EQ(timeBeginPeriod(1), MMRESULT(TIMERR_NOERROR));
    EXPECT_EQ(timeEndPeriod(1), MMRESULT(TIMERR_NOERROR));
    // A period of zero is refused, so it needs no matching timeEndPeriod.
    EXPECT_EQ(timeBeginPeriod(0), MMRESULT(TIMERR_NOCANDO));

    LARGE_INTEGER frequency{}, before{}, after{};
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    ASSERT_GT(frequency.QuadPart, 0);
    ASSERT_TRUE(QueryPerformanceCounter(&before));
    DWORD start = timeGetTime();
    // 20 ms is a fiftieth of a second, hence frequency / 50 below: at 10,000,000 ticks a second,
    // at least 200,000 ticks must pass.
    Sleep(20);
    ASSERT_TRUE(QueryPerformanceCounter(&after));
    // Sleep waits at least as long as asked, on both clocks.
    EXPECT_GE(after.QuadPart - before.QuadPart, frequency.QuadPart / 50);
    // Allows one millisecond less than was asked, as this clock counts whole milliseconds; the
    // counter check above gives no such slack.
    EXPECT_GE(static_cast<DWORD>(timeGetTime() - start), 19u);
    EXPECT_FALSE(QueryPerformanceCounter(nullptr));
}
