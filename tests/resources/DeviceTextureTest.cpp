// Textures of the resource store over the real device (offscreen window).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "DataFolder.h"
#include "d3d9.h"
#include "resources/ResourceStore.h"
#include "resources/StoredTexture.h"
#include "windows.h"

namespace {

// Puts the resource store's textures on a real Direct3D 9 device that draws to a 32 × 32 popup
// window no test shows. SetUp builds window, then Direct3D, then device, and TearDown undoes them
// in reverse, with the store emptied first because its textures hold references to the device. The
// tests hand the device to createTexture or loadTexture and read the result back through
// levelDescription. Image files come from tga, which builds them in memory for writeFile to place
// under the temporary folder.
LRESULT CALLBACK passOn(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// Expects texture->texture to be non-null, so callers assert that first. A failed GetLevelDesc
// marks the test failed but still returns the zeroed description, since ASSERT_EQ can't be used in
// a function that returns a value.
D3DSURFACE_DESC levelDescription(Texture* texture, UINT level = 0) {
    D3DSURFACE_DESC description{};
    EXPECT_EQ(texture->texture->GetLevelDesc(level, &description), D3D_OK);
    return description;
}

}  // namespace

class ResourcesDeviceTexture : public tarvine::test::DataFolder {
protected:
    void SetUp() override {
        DataFolder::SetUp();
        WNDCLASSEXA description{};
        description.cbSize = sizeof description;
        description.lpfnWndProc = passOn;
        description.lpszClassName = "resources_test_window";
        // The result isn't looked at here: without a usable class the window below comes back
        // null, and the assertion on it stops the test.
        RegisterClassExA(&description);
        window = CreateWindowExA(0, "resources_test_window", "resources", WS_POPUP, 0, 0, 32, 32, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        direct3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(direct3d, nullptr);
        D3DPRESENT_PARAMETERS parameters{};
        parameters.BackBufferWidth = 32;
        parameters.BackBufferHeight = 32;
        parameters.BackBufferFormat = D3DFMT_A8R8G8B8;
        parameters.BackBufferCount = 1;
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        parameters.Windowed = TRUE;
        ASSERT_EQ(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                         D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &device),
                  D3D_OK);
    }

    // gtest runs this even when an assertion in SetUp stopped it halfway, so each handle is tested
    // before it is released. The members start as null for the same reason.
    void TearDown() override {
        store.reset();   // the textures go before the device
        if (device != nullptr) {
            EXPECT_EQ(device->Release(), 0u);   // no texture left holding it
        }
        if (direct3d != nullptr) {
            direct3d->Release();
        }
        if (window != nullptr) {
            DestroyWindow(window);
        }
        // Goes last because it switches back to the previous folder and deletes the temporary one.
        DataFolder::TearDown();
    }

    // The store is made with the fixture, before any device exists; it gets the device as an
    // argument of each call.
    std::unique_ptr<ResourceStore> store = std::make_unique<ResourceStore>();
    HWND window = nullptr;
    IDirect3D9* direct3d = nullptr;
    IDirect3DDevice9* device = nullptr;
};

TEST_F(ResourcesDeviceTexture, RenderTargetHasOneLevelAndIsFoundByName) {
    Texture* target = store->createTexture(256, 256, true, "rt", device);
    ASSERT_NE(target->texture, nullptr);
    EXPECT_EQ(target->texture->GetLevelCount(), 1u);
    D3DSURFACE_DESC description = levelDescription(target);
    EXPECT_EQ(description.Usage, static_cast<DWORD>(D3DUSAGE_RENDERTARGET));
    EXPECT_EQ(description.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(description.Width, 256u);
    // A created texture reports 0 bits per pixel even though its format has 32; the field is
    // filled for images read from a file.
    EXPECT_EQ(target->bitsPerPixel, 0);
    EXPECT_EQ(store->loadTexture("RT", device), target);
}

TEST_F(ResourcesDeviceTexture, DynamicTextureHasAFullMipChain) {
    Texture* dynamic = store->createTexture(256, 64, false, nullptr, device);
    ASSERT_NE(dynamic->texture, nullptr);
    // A full chain halves the larger side until it is 1: 256, 128, 64, 32, 16, 8, 4, 2, 1 makes
    // nine levels. The 64 side reaches 1 two levels earlier and stays there.
    EXPECT_EQ(dynamic->texture->GetLevelCount(), 9u);   // 256 down to 1
    D3DSURFACE_DESC description = levelDescription(dynamic);
    EXPECT_EQ(description.Usage, static_cast<DWORD>(D3DUSAGE_DYNAMIC));
    EXPECT_EQ(description.Height, 64u);
    EXPECT_STREQ(dynamic->getName(), "");
}

TEST_F(ResourcesDeviceTexture, SizesTheDeviceRefusesGiveAStoredTextureWithoutOne) {
    // The sizes cover zero, a negative side, the smallest int and a square of 2^20 a side. The
    // smallest int is written as a subtraction because 2147483648 doesn't fit an int before the
    // minus is applied.
    for (auto [width, height] : {std::pair{0, 16}, {16, -1}, {-2147483647 - 1, 0}, {1 << 20, 1 << 20}}) {
        Texture* texture = store->createTexture(width, height, false, "odd", device);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->texture, nullptr) << width << " x " << height;
    }
    // All four share the name "odd", yet each has its own entry: createTexture doesn't look for an
    // existing texture of the name.
    EXPECT_EQ(store->textureList().size(), 4u);
}

// As in a normal run, where closing the window releases the device before
// the kernel's teardown clears the store.
TEST_F(ResourcesDeviceTexture, TexturesOutlivingTheDeviceAreReleasedSafely) {
    store->createTexture(16, 16, true, "rt", device);
    store->createTexture(16, 16, false, "dynamic", device);
    // This gives up the test's own reference while two textures still exist. Setting the pointer
    // to null afterwards keeps TearDown from releasing the device a second time.
    device->Release();
    device = nullptr;
    store->clear();
    EXPECT_TRUE(store->textureList().empty());
}

namespace {

// An uncompressed true-colour TGA, rows top-down, every pixel the same.
std::string tga(uint16_t width, uint16_t height, bool alpha) {
    // The header is 18 bytes: the image type at byte 2, then width and height low byte first, the
    // pixel depth and the descriptor. In the descriptor 0x20 means rows from the top, and the low
    // bits count the alpha bits. tga(4, 2, false) gives 18 + 4 × 2 × 3 = 42 bytes.
    std::string bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = static_cast<char>(width & 0xFF);
    bytes[13] = static_cast<char>(width >> 8);
    bytes[14] = static_cast<char>(height & 0xFF);
    bytes[15] = static_cast<char>(height >> 8);
    bytes[16] = alpha ? 32 : 24;
    bytes[17] = static_cast<char>(0x20 | (alpha ? 8 : 0));
    // The cast makes the product unsigned; two uint16_t values would be multiplied as int, which
    // 65535 × 65535 overflows.
    for (uint32_t i = 0; i < uint32_t(width) * height; ++i) {
        bytes += alpha ? std::string("\x10\x20\x30\x80", 4) : std::string("\x10\x20\x30", 3);
    }
    return bytes;
}

}  // namespace

TEST_F(ResourcesDeviceTexture, FileOfANameIsLoadedOnceInAnyLetterCase) {
    writeFile("data/textures/logo.tga", tga(4, 2, false));
    Texture* logo = store->loadTexture("data/textures/logo.tga", device);
    ASSERT_NE(logo->texture, nullptr);
    D3DSURFACE_DESC description = levelDescription(logo);
    EXPECT_EQ(description.Width, 4u);
    EXPECT_EQ(description.Height, 2u);
    EXPECT_EQ(logo->texture->GetLevelCount(), 3u);   // 4 × 2, 2 × 1, 1 × 1
    std::filesystem::remove("data/textures/logo.tga");   // a second load would now fail
    EXPECT_EQ(store->loadTexture("DATA/Textures/LOGO.tga", device), logo);
    EXPECT_EQ(store->textureList().size(), 1u);
}

TEST_F(ResourcesDeviceTexture, BitsPerPixelTellsImagesWithAlpha) {
    writeFile("alpha.tga", tga(2, 2, true));
    writeFile("opaque.tga", tga(2, 2, false));
    Texture* alpha = store->loadTexture("alpha.tga", device);
    Texture* opaque = store->loadTexture("opaque.tga", device);
    ASSERT_NE(alpha->texture, nullptr);
    ASSERT_NE(opaque->texture, nullptr);
    EXPECT_EQ(alpha->bitsPerPixel, 32);
    EXPECT_EQ(opaque->bitsPerPixel, 24);
}

TEST_F(ResourcesDeviceTexture, FileThatDoesNotLoadIsStillStoredAndReturned) {
    // The bytes start with the PNG signature, so the file looks like an image until its contents
    // are read.
    writeFile("broken.png", "\x89PNG\r\n\x1a\n not really");
    for (const char* name : {"broken.png", "missing.jpg"}) {
        Texture* texture = store->loadTexture(name, device);
        ASSERT_NE(texture, nullptr) << name;
        EXPECT_EQ(texture->texture, nullptr) << name;
        EXPECT_EQ(texture->bitsPerPixel, 0) << name;
        EXPECT_STREQ(texture->getName(), name);
        // A second request returns the same record, so a failed load takes up its name just as a
        // good one does.
        EXPECT_EQ(store->loadTexture(name, device), texture) << name;
    }
    EXPECT_EQ(store->textureList().size(), 2u);
}
