// The kernel's texture and scene operations over its own window and device.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "DataFolder.h"
#include "d3d9.h"
#include "window/DeviceWindow.h"

namespace {

// Runs the kernel with a window and device it creates itself, and checks that its texture and
// scene calls reach that device. SetUp passes a 64 × 48 DisplaySettings to createDevice, and
// TearDown closes the kernel before the base class destroys it. One test packs a scene file with
// words, low byte first, loads it and reads the textures back with levelBytes; the other calls the
// kernel through KernelInterface, whose texture calls take no device.
std::string words(std::initializer_list<uint32_t> values) {
    std::string bytes;
    for (uint32_t value : values) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<char>(value >> (8 * i)));
        }
    }
    return bytes;
}

// Every byte of level 0 of a 32-bit texture.
std::string levelBytes(IDirect3DTexture9* texture) {
    D3DSURFACE_DESC description{};
    texture->GetLevelDesc(0, &description);
    D3DLOCKED_RECT locked{};
    if (texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY) != D3D_OK) {
        ADD_FAILURE() << "LockRect failed";
        return {};
    }
    std::string bytes;
    for (UINT y = 0; y < description.Height; ++y) {
        // Rows are copied one at a time because Pitch, the distance between row starts, may be
        // larger than the row itself. A 2 × 2 level gives 16 bytes whatever its pitch.
        bytes.append(static_cast<const char*>(locked.pBits) + y * locked.Pitch, description.Width * 4);
    }
    texture->UnlockRect(0);
    return bytes;
}

}  // namespace

class ResourcesKernelDevice : public tarvine::test::DataFolder {
protected:
    void SetUp() override {
        DataFolder::SetUp();
        DisplaySettings settings{};
        // One window class per title and process: each test gets a title of its own.
        std::snprintf(settings.title, sizeof settings.title, "resources %s",
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        settings.width = 64;
        settings.height = 48;
        beginConsole();   // the device prints its shader lines
        int32_t created = kernel->createDevice(&settings);
        endConsole();
        // Checked after endConsole, so a failed creation doesn't leave the output capture open
        // when the assertion leaves SetUp.
        ASSERT_EQ(created, 1);
        ASSERT_NE(::getDevice(), nullptr);
    }

    // As a run ends: closing releases the device and the window, then the
    // teardown destroys the textures.
    void TearDown() override {
        if (kernel) {
            kernel->onClose();
        }
        DataFolder::TearDown();
    }
};

TEST_F(ResourcesKernelDevice, SceneTexturesAreMadeBlankAtTheirSizes) {
    // The fifth header word asks for two textures. Each entry is width, height and one byte per
    // pixel, so 2 × 2 and 4 × 1 both carry four bytes.
    std::string file = words({0, 0, 0, 0, 2, 0, 0, 0, 0}) + words({2, 2}) + "\x11\x22\x33\x44" + words({4, 1}) +
                       "\x55\x66\x77\x88";
    writeFile("data/scenes/two.zen", file);
    Scene* scene = nullptr;
    beginConsole();
    ASSERT_EQ(kernel->loadScene("two.zen", 0, &scene), 0);
    endConsole();
    const std::pair<UINT, UINT> sizes[] = {{2, 2}, {4, 1}};
    for (uint32_t i = 0; i < 2; ++i) {
        IDirect3DTexture9* texture = scene->textures[i]->texture;
        ASSERT_NE(texture, nullptr);
        D3DSURFACE_DESC description{};
        texture->GetLevelDesc(0, &description);
        EXPECT_EQ(description.Width, sizes[i].first);
        EXPECT_EQ(description.Height, sizes[i].second);
        EXPECT_EQ(description.Usage, static_cast<DWORD>(D3DUSAGE_DYNAMIC));
        // Both textures hold 2 × 2 × 4 = 4 × 1 × 4 = 16 bytes, all zero: the pixel bytes in the
        // file are passed over, not copied.
        EXPECT_EQ(levelBytes(texture), std::string(sizes[i].first * sizes[i].second * 4, '\0'));   // not filled
    }
}

TEST_F(ResourcesKernelDevice, InterfaceTexturesUseTheKernelsDevice) {
    KernelInterface* modules = kernel.get();
    Texture* target = modules->createTexture(32, 16, 8, true, "target");
    ASSERT_NE(target->texture, nullptr);
    EXPECT_EQ(target->texture->GetLevelCount(), 1u);
    // The name is matched without regard to case, and the created target comes back instead of a
    // file being loaded.
    EXPECT_EQ(modules->loadTexture("TARGET"), target);
    Texture* missing = modules->loadTexture("data/textures/none.png");
    EXPECT_EQ(missing->texture, nullptr);
    EXPECT_EQ(modules->loadTexture(nullptr), nullptr);
}
