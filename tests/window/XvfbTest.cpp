// On a real X server (Xvfb): a window created with flags 0 is mapped with
// the client size and title asked for, and a key pressed on the server
// arrives as WM_KEYDOWN with its virtual-key code.
//
// Win32Xvfb.* starts this same binary under xvfb-run, which runs only
// Win32XvfbOnServer.* there; xvfb-run stops its server when that ends, and
// `timeout` bounds the inner run so the server is never left behind.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/testing.h"
#include "window/AppWindow.h"

namespace {

constexpr const char* title = "Tarvine Xvfb window";

std::string run(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    char buffer[512];
    size_t count = 0;
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output.append(buffer, count);
    }
    pclose(pipe);
    return output;
}

bool onPath(const char* program) {
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// The value after "label" on its line of xwininfo's report.
std::string field(const std::string& report, const std::string& label) {
    size_t at = report.find(label);
    if (at == std::string::npos) {
        return "";
    }
    size_t start = at + label.size();
    size_t end = report.find('\n', start);
    std::string value = report.substr(start, end - start);
    value.erase(0, value.find_first_not_of(' '));
    return value;
}

class KeyWindow : public AppWindow {
public:
    void onKey(int32_t key, int32_t down) override { keys.push_back({key, down}); }
    std::vector<std::pair<int32_t, int32_t>> keys;
};

// Records the messages that reach the window, then hands them on.
std::vector<MSG> seen;
LRESULT CALLBACK watchingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    seen.push_back({window, message, wParam, lParam, 0, {0, 0}});
    return AppWindow::windowProcedure(window, message, wParam, lParam);
}

void pumpFor(int milliseconds) {
    DWORD start = GetTickCount();
    while (GetTickCount() - start < static_cast<DWORD>(milliseconds)) {
        MSG message{};
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        usleep(5000);
    }
}

}  // namespace

TEST(Win32Xvfb, WindowIsMappedAndKeysArrive) {
    for (const char* program : {"xvfb-run", "xauth", "xwininfo", "xdotool"}) {
        if (!onPath(program)) {
            GTEST_SKIP() << program << " is not installed";
        }
    }
    // The X libraries keep some allocations until exit: the inner run gets
    // the tree's leak suppressions unless it is handed others.
    std::string command = std::string("env -u SDL_VIDEODRIVER TARVINE_ON_XVFB=1 ") +
                          "LSAN_OPTIONS=\"${LSAN_OPTIONS:-suppressions=" TARVINE_SOURCE_DIR "/tests/lsan.supp}\" " +
                          "xvfb-run -a -s '-screen 0 1024x768x24' " +
                          "timeout -k 2 20 '" TARVINE_WINDOW_TESTS "' --gtest_filter='Win32XvfbOnServer.*' 2>&1";
    std::string output = run(command + "; echo \"exit $?\"");
    EXPECT_NE(output.find("\nexit 0\n"), std::string::npos) << output;
    EXPECT_NE(output.find("[  PASSED  ] 2 tests"), std::string::npos) << output;

    // xvfb-run stops its server as it ends: the server's lock goes with it.
    std::string display = field(output, "on display ");
    ASSERT_FALSE(display.empty()) << output;
    std::string lock = "/tmp/.X" + display.substr(1) + "-lock";
    for (int i = 0; i < 100 && access(lock.c_str(), F_OK) == 0; ++i) {
        usleep(50000);
    }
    EXPECT_NE(access(lock.c_str(), F_OK), 0) << "the X server of " << display << " is still running";
}

TEST(Win32XvfbOnServer, MappedWindowAndKey) {
    if (std::getenv("TARVINE_ON_XVFB") == nullptr) {
        GTEST_SKIP() << "runs only under Win32Xvfb's X server";
    }
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    std::printf("on display %s\n", std::getenv("DISPLAY"));
    platform::testing::recordMessageBoxes(true);
    KeyWindow window;
    ASSERT_EQ(window.createWindow(title, 0, 0, 640, 480, 0), 0);
    SetWindowLongPtrA(window.getHandle(), GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&watchingProcedure));
    pumpFor(300);

    std::string report = run(std::string("xwininfo -name '") + title + "'");
    EXPECT_EQ(field(report, "Width:"), "640") << report;
    EXPECT_EQ(field(report, "Height:"), "480") << report;
    EXPECT_EQ(field(report, "Map State:"), "IsViewable") << report;
    EXPECT_NE(report.find(std::string("\"") + title + "\""), std::string::npos) << report;

    std::string id = run(std::string("xdotool search --name '^") + title + "$' | head -n 1");
    ASSERT_FALSE(id.empty());
    id.erase(id.find_last_not_of("\n") + 1);
    run("xdotool windowfocus --sync " + id + " 2>&1");
    pumpFor(200);
    run("xdotool key --delay 20 F5 b");
    for (int i = 0; i < 40 && window.keys.size() < 4; ++i) {
        pumpFor(50);
    }
    std::vector<std::pair<int32_t, int32_t>> expected{{VK_F5, 1}, {VK_F5, 0}, {'B', 1}, {'B', 0}};
    EXPECT_EQ(window.keys, expected);
    bool keyDown = false;
    for (const MSG& message : seen) {
        keyDown = keyDown || (message.message == WM_KEYDOWN && message.wParam == VK_F5);
    }
    EXPECT_TRUE(keyDown) << "WM_KEYDOWN with VK_F5";

    // The pointer on the server is the cursor in screen coordinates.
    POINT origin{0, 0};
    ClientToScreen(window.getHandle(), &origin);
    run("xdotool mousemove " + std::to_string(origin.x + 100) + " " + std::to_string(origin.y + 75));
    const MSG* move = nullptr;
    for (int i = 0; i < 40 && move == nullptr; ++i) {
        pumpFor(50);
        for (const MSG& message : seen) {
            move = message.message == WM_MOUSEMOVE ? &message : move;
        }
    }
    ASSERT_NE(move, nullptr) << "no WM_MOUSEMOVE";
    EXPECT_EQ(move->lParam, MAKELPARAM(100, 75));
    POINT cursor{};
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, origin.x + 100);
    EXPECT_EQ(cursor.y, origin.y + 75);
    window.destroyWindow();
}

TEST(Win32XvfbOnServer, DraggingFollowsThePointer) {
    if (std::getenv("TARVINE_ON_XVFB") == nullptr) {
        GTEST_SKIP() << "runs only under Win32Xvfb's X server";
    }
    platform::testing::recordMessageBoxes(true);
    AppWindow window;
    // Borderless and kept where asked, so the window follows the pointer exactly.
    ASSERT_EQ(window.createWindow("Tarvine Xvfb drag", 100, 100, 200, 150, 0x1000 | 0x0004 | 0x0100 | 0x0001), 0);
    pumpFor(300);
    run("xdotool mousemove 150 150");
    pumpFor(100);
    run("xdotool mousedown 1");
    pumpFor(100);
    for (int step = 1; step <= 5; ++step) {
        run("xdotool mousemove " + std::to_string(150 + 8 * step) + " " + std::to_string(150 - 4 * step));
        pumpFor(30);
    }
    run("xdotool mouseup 1");
    pumpFor(200);
    RECT outer{};
    GetWindowRect(window.getHandle(), &outer);
    EXPECT_EQ(outer.left, 140);
    EXPECT_EQ(outer.top, 80);
    std::string report = run("xwininfo -name 'Tarvine Xvfb drag'");
    EXPECT_EQ(field(report, "Absolute upper-left X:"), "140") << report;
    EXPECT_EQ(field(report, "Absolute upper-left Y:"), "80") << report;
    window.destroyWindow();
}
