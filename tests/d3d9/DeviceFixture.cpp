/*
 * Sets up a windowed Direct3D 9 hardware device for each test, draws simple quads with it and
 * copies surfaces back to memory so that their pixels can be compared. The window comes first,
 * then the Direct3D object, then the device, and teardown releases them in reverse. Both image
 * readers end in the same row copy, which yields tightly packed 32-bit pixels. Failures are
 * reported through googletest: setup stops at the first one, while the helpers record it and carry
 * on.
 */
#include "DeviceFixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace d3d9test {

namespace {

LRESULT CALLBACK passOn(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

const char* windowClass() {
    static bool registered = false;
    if (!registered) {
        WNDCLASSEXA description{};
        description.cbSize = sizeof description;
        description.lpfnWndProc = passOn;
        description.lpszClassName = "d3d9_test_window";
        // The flag is set only on success, so a failed registration is tried again on the next
        // call.
        registered = RegisterClassExA(&description) != 0;
    }
    return "d3d9_test_window";
}

}  // namespace

HWND makeWindow(int width, int height) {
    return CreateWindowExA(0, windowClass(), "d3d9 test", WS_POPUP, 0, 0, width, height, nullptr, nullptr, nullptr,
                           nullptr);
}

// Assumes four bytes per pixel. On failure the test is marked failed but continues, and the caller
// gets the Image as default-constructed.
Image readSurface(IDirect3DSurface9* surface) {
    Image image;
    D3DSURFACE_DESC desc{};
    if (surface == nullptr || FAILED(surface->GetDesc(&desc))) {
        ADD_FAILURE() << "no surface";
        return image;
    }
    D3DLOCKED_RECT locked{};
    if (FAILED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        ADD_FAILURE() << "LockRect failed";
        return image;
    }
    image.width = desc.Width;
    image.height = desc.Height;
    image.pixels.resize(size_t(desc.Width) * desc.Height);
    for (UINT y = 0; y < desc.Height; ++y) {
        // Rows are copied one at a time because Pitch, in bytes, may exceed width * 4; the copy
        // drops that padding.
        std::memcpy(&image.pixels[size_t(y) * desc.Width], static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch,
                    desc.Width * 4);
    }
    surface->UnlockRect();
    return image;
}

std::string hexText(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

// Copies the bit pattern instead of converting the value: 1.0f gives 0x3f800000, not 1.
DWORD floatBits(float value) {
    DWORD out;
    std::memcpy(&out, &value, sizeof out);
    return out;
}

// Compares the four 8-bit channels separately, so 0xff102030 and 0xff122030 match with tolerance 2
// but not with 1.
bool argbNear(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > tolerance) {
            return false;
        }
    }
    return true;
}

D3DPRESENT_PARAMETERS DeviceTest::presentParameters() {
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = kWidth;
    parameters.BackBufferHeight = kHeight;
    parameters.BackBufferFormat = D3DFMT_A8R8G8B8;
    parameters.BackBufferCount = 1;
    // With this swap effect the back buffer's contents are undefined after Present, so read pixels
    // before presenting.
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.Windowed = TRUE;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    return parameters;
}

void DeviceTest::SetUp() {
    window = makeWindow(kWidth, kHeight);
    ASSERT_NE(window, nullptr);
    direct3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(direct3d, nullptr);
    D3DPRESENT_PARAMETERS parameters = presentParameters();
    ASSERT_EQ(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                     &parameters, &device),
              D3D_OK);
    ASSERT_NE(device, nullptr);
    // Lighting is on by default in Direct3D 9 and would override plain vertex colours.
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
}

void DeviceTest::TearDown() {
    if (device != nullptr) {
        // Resources created from the device keep it referenced, so a test that leaks one fails
        // here with a nonzero count.
        EXPECT_EQ(device->Release(), 0u);
    }
    if (direct3d != nullptr) {
        direct3d->Release();
    }
    if (window != nullptr) {
        DestroyWindow(window);
    }
}

Image DeviceTest::backBuffer() {
    IDirect3DSurface9* surface = nullptr;
    EXPECT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface), D3D_OK);
    Image image = readSurface(surface);
    if (surface != nullptr) {
        surface->Release();
    }
    return image;
}

// The target must not be null. GetRenderTargetData needs a system-memory destination of the same
// size and format, hence the copy's description is taken from the target.
Image DeviceTest::targetImage(IDirect3DSurface9* target) {
    D3DSURFACE_DESC desc{};
    target->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    EXPECT_EQ(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                  nullptr),
              D3D_OK);
    Image image;
    if (copy != nullptr) {
        EXPECT_EQ(device->GetRenderTargetData(target, copy), D3D_OK);
        image = readSurface(copy);
        copy->Release();
    }
    return image;
}

// Fills level 0 only; further levels stay unwritten. argb needs at least width * height entries,
// row by row, and the caller must release the returned texture before teardown.
IDirect3DTexture9* DeviceTest::makeTexture(UINT width, UINT height, const std::vector<uint32_t>& argb, UINT levels) {
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(device->CreateTexture(width, height, levels, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                    &texture, nullptr),
              D3D_OK);
    if (texture == nullptr) {
        return nullptr;
    }
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD), D3D_OK);
    for (UINT y = 0; y < height; ++y) {
        std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, &argb[size_t(y) * width], width * 4);
    }
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
    return texture;
}

// For x0 = 0 and x1 = 4 the edges lie at -0.5 and 3.5, covering pixels 0 to 3. Pixel 0 then gets u
// = 0.125, the centre of the first texel in a four-texel row.
void DeviceTest::drawQuad(float x0, float y0, float x1, float y1, D3DCOLOR color, float z) {
    // Direct3D 9 samples pixels at integer coordinates: edges half a pixel
    // before them cover exactly the pixels [x0, x1).
    ScreenVertex quad[4] = {
        {x0 - 0.5f, y0 - 0.5f, z, 1.0f, color, 0.0f, 0.0f},
        {x1 - 0.5f, y0 - 0.5f, z, 1.0f, color, 1.0f, 0.0f},
        {x0 - 0.5f, y1 - 0.5f, z, 1.0f, color, 0.0f, 1.0f},
        {x1 - 0.5f, y1 - 0.5f, z, 1.0f, color, 1.0f, 1.0f},
    };
    device->SetFVF(kScreenFvf);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex)), D3D_OK);
}

}  // namespace d3d9test
