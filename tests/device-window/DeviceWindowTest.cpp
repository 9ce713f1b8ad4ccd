// DeviceWindow on the real window system (offscreen): creating the window and
// the device from a DisplaySettings record, the lines it prints, the failure
// paths, the resize that ends creation, and releasing on close.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/testing.h"
#include "window/DeviceWindow.h"

namespace {

// Records the resizes and frames that reach the object through its table.
class RecordingDeviceWindow : public DeviceWindow {
public:
    void onResize(int32_t newWidth, int32_t newHeight) override {
        events.push_back("resize " + std::to_string(newWidth) + " " + std::to_string(newHeight));
        DeviceWindow::onResize(newWidth, newHeight);
    }
    bool onFrame() override {
        events.push_back("frame");
        return DeviceWindow::onFrame();
    }
    std::vector<std::string> events;
};

class DeviceWindowTest : public testing::Test {
protected:
    void SetUp() override {
        platform::testing::recordMessageBoxes(true);
        platform::testing::takeMessageBoxes();
    }
    void TearDown() override {
        platform::testing::clearFailures();
        platform::testing::takeMessageBoxes();
        platform::testing::recordMessageBoxes(false);
    }

    // Settings with a title no other test uses, so each registers its own class.
    static DisplaySettings settings(int width = 96, int height = 64) {
        static int serial = 0;
        DisplaySettings s;
        std::memset(&s, 0, sizeof s);
        std::snprintf(s.title, sizeof s.title, "device window %d", ++serial);
        s.width = width;
        s.height = height;
        s.flags = WINDOW_NO_QUIT_ON_DESTROY;
        return s;
    }

    // Runs createDevice and answers what it printed.
    static std::string create(DeviceWindow& window, DisplaySettings& s, int32_t& result) {
        testing::internal::CaptureStdout();
        result = window.createDevice(&s);
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(DeviceWindowTest, CreatesTheDevicePrintsTheShaderModelAndEndsWithAResize) {
    RecordingDeviceWindow window;
    EXPECT_EQ(getDevice(), nullptr);
    DisplaySettings s = settings(96, 64);
    int32_t result = 0;
    EXPECT_EQ(create(window, s, result), "VS3.0\nPS3.0\n");
    EXPECT_EQ(result, 1);
    ASSERT_NE(getDevice(), nullptr);
    EXPECT_NE(window.direct3d, nullptr);
    EXPECT_FALSE(window.fullScreen);
    EXPECT_EQ(window.width, 96);
    EXPECT_EQ(window.height, 64);
    ASSERT_FALSE(window.events.empty());
    EXPECT_EQ(window.events.back(), "frame");  // the last resize ran a whole frame
    EXPECT_EQ(window.events[window.events.size() - 2], "resize 96 64");

    // The back buffer has the settings' size and was cleared to opaque black.
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(getDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DSURFACE_DESC desc{};
    back->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 96u);
    EXPECT_EQ(desc.Height, 64u);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(*static_cast<uint32_t*>(locked.pBits), 0xff000000u);
    back->UnlockRect();
    back->Release();

    // A windowed record is only read.
    EXPECT_EQ(s.x, 0);
    EXPECT_EQ(s.flags, uint32_t(WINDOW_NO_QUIT_ON_DESTROY));
    window.onClose();
    EXPECT_EQ(getDevice(), nullptr);
}

TEST_F(DeviceWindowTest, FullScreenWritesPositionAndFlagsBackIntoTheRecord) {
    DeviceWindow window;
    DisplaySettings s = settings();
    s.fullScreen = 1;
    s.x = 100;
    s.y = 100;
    s.flags = 0;
    int32_t result = 0;
    create(window, s, result);
    EXPECT_EQ(s.x, 0);
    EXPECT_EQ(s.y, 0);
    EXPECT_EQ(s.flags, 0x0201u);
    EXPECT_TRUE(window.fullScreen);
    EXPECT_EQ(result, 1);
    EXPECT_NE(getDevice(), nullptr);
}

TEST_F(DeviceWindowTest, CloseReleasesBothAndASecondCloseReleasesNothing) {
    DeviceWindow window;
    DisplaySettings s = settings();
    int32_t result = 0;
    create(window, s, result);
    IDirect3DDevice9* device = getDevice();
    ASSERT_NE(device, nullptr);
    device->AddRef();  // a reference of our own, to see what the closes give up
    window.onClose();
    EXPECT_EQ(getDevice(), nullptr);
    EXPECT_EQ(window.direct3d, nullptr);
    EXPECT_EQ(window.getHandle(), nullptr);
    window.onClose();
    EXPECT_EQ(getDevice(), nullptr);
    EXPECT_EQ(device->Release(), 0u);  // only ours was left, after both closes
}

TEST_F(DeviceWindowTest, ForcedFailuresPrintTheirMessagesAndLeaveTheWindowOpen) {
    {
        DeviceWindow window;
        DisplaySettings s = settings();
        platform::testing::failNext("Direct3DCreate9");
        int32_t result = 0;
        EXPECT_EQ(create(window, s, result), "can't init d3d\n");
        EXPECT_EQ(result, -1);
        EXPECT_EQ(window.direct3d, nullptr);
        EXPECT_EQ(getDevice(), nullptr);
        EXPECT_TRUE(IsWindow(window.getHandle()));
    }
    {
        DeviceWindow window;
        DisplaySettings s = settings();
        platform::testing::failNext("CreateDevice", 2);  // both attempts
        int32_t result = 0;
        EXPECT_EQ(create(window, s, result), "can't init d3ddevice\n");
        EXPECT_EQ(result, -1);
        EXPECT_NE(window.direct3d, nullptr);  // kept until close
        EXPECT_EQ(getDevice(), nullptr);
        EXPECT_TRUE(IsWindow(window.getHandle()));
        window.onClose();
        EXPECT_EQ(window.direct3d, nullptr);
    }
    {
        // Without hardware vertex processing the software attempt succeeds quietly.
        DeviceWindow window;
        DisplaySettings s = settings();
        platform::testing::failNext("CreateDevice:HAL");
        int32_t result = 0;
        EXPECT_EQ(create(window, s, result), "VS3.0\nPS3.0\n");
        EXPECT_EQ(result, 1);
        EXPECT_NE(getDevice(), nullptr);
    }
}

TEST_F(DeviceWindowTest, ASecondCreationReplacesTheDeviceOnTheWindowThatExists) {
    DeviceWindow window;
    DisplaySettings s = settings();
    int32_t result = 0;
    create(window, s, result);
    HWND first = window.getHandle();
    ASSERT_NE(getDevice(), nullptr);
    platform::testing::takeMessageBoxes();
    create(window, s, result);  // same title: the class exists already
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(platform::testing::takeMessageBoxes().empty());
    EXPECT_EQ(window.getHandle(), first);
    EXPECT_NE(getDevice(), nullptr);
}

TEST_F(DeviceWindowTest, AnUnterminatedTitleIsReadWithinItsSixtyFourBytes) {
    DeviceWindow window;
    DisplaySettings s = settings();
    std::memset(s.title, 'T', sizeof s.title);
    int32_t result = 0;
    create(window, s, result);
    EXPECT_EQ(result, 1);
    EXPECT_NE(getDevice(), nullptr);
}

TEST_F(DeviceWindowTest, ANullRecordCreatesNothing) {
    DeviceWindow window;
    EXPECT_EQ(window.createDevice(nullptr), -1);
    EXPECT_EQ(getDevice(), nullptr);
    EXPECT_EQ(window.getHandle(), nullptr);
}

}  // namespace
