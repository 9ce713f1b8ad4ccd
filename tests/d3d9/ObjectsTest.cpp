// The device's objects and how it holds them: bindings that take no
// reference the module sees, stream frequencies, swap chains with several
// back buffers and on windows of their own, dirty regions of system-memory and managed textures, the
// copies StretchRect refuses and takes, devices on other windows and with
// software vertex processing, and ProcessVertices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <SDL.h>
#include <epoxy/gl.h>

#include "DeviceFixture.h"
#include "d3dx9shader.h"
#include "platform/win32/WindowBridge.h"

namespace d3d9test {

namespace {

// D3DCOLOR packs alpha, red, green and blue from the top byte down. All three have full alpha, so
// a read-back ARGB pixel can be compared with them as a whole word.
constexpr D3DCOLOR kRed = 0xffff0000;
constexpr D3DCOLOR kGreen = 0xff00ff00;
constexpr D3DCOLOR kBlue = 0xff0000ff;

// Already in screen space: the four floats take 16 bytes and the colour follows at offset 16, 20
// bytes in all. colorDeclaration, D3DFVF_XYZRHW | D3DFVF_DIFFUSE and the strides passed to
// SetStreamSource all rely on this layout, so a new field here must be followed in each of them.
struct ColoredVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
};

// The helpers create through the fixture's device and return objects holding one reference that
// belongs to the test. Each test releases them itself, some while they are still bound, because
// the count that Release answers is part of what is tested.
class D3d9Objects : public DeviceTest {
protected:
    // A quad over [x0, x1) x [y0, y1) as a triangle list in a new vertex buffer.
    IDirect3DVertexBuffer9* quadBuffer(float x0, float y0, float x1, float y1, D3DCOLOR color) {
        // Both triangles run clockwise on a screen whose y points down, the winding that
        // Direct3D's default cull mode keeps. Swapping two corners of one of them would make half
        // the quad vanish under that mode.
        const ColoredVertex vertices[6] = {{x0, y0, 0.5f, 1, color}, {x1, y0, 0.5f, 1, color},
                                           {x0, y1, 0.5f, 1, color}, {x0, y1, 0.5f, 1, color},
                                           {x1, y0, 0.5f, 1, color}, {x1, y1, 0.5f, 1, color}};
        // The FVF is 0, so the buffer says nothing about its layout. A draw from it needs
        // colorDeclaration, or a matching SetFVF, set on the device.
        return filledBuffer(vertices, sizeof vertices, 0);
    }
    // A managed vertex buffer of the FVF holding the bytes.
    IDirect3DVertexBuffer9* filledBuffer(const void* bytes, UINT size, DWORD fvf) {
        // Failures are reported with EXPECT because gtest's ASSERT macros return from the function
        // without a value and so do not compile in one that returns a pointer. The caller may
        // therefore get null, and tests that could not go on with that assert on the result.
        IDirect3DVertexBuffer9* buffer = nullptr;
        EXPECT_EQ(device->CreateVertexBuffer(size, 0, fvf, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
        void* bits = nullptr;
        // An offset and size of 0 lock the whole buffer. The bytes go in only when both the
        // creation and the lock succeeded; a failed lock is not reported here and would show up in
        // what is drawn.
        if (buffer != nullptr && buffer->Lock(0, 0, &bits, 0) == D3D_OK) {
            std::memcpy(bits, bytes, size);
            buffer->Unlock();
        }
        return buffer;
    }
    IDirect3DVertexDeclaration9* colorDeclaration() {
        // The colour's offset of 16 is the size of the FLOAT4 before it. POSITIONT marks the
        // position as already transformed, so the draw bypasses the vertex transforms and uses x
        // and y as pixels.
        const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0},
                                              {0, 16, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                              D3DDECL_END()};
        IDirect3DVertexDeclaration9* declaration = nullptr;
        EXPECT_EQ(device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
        return declaration;
    }
};

// The flip effect is what permits more than one back buffer; the copy effect takes a single one.
// No depth buffer is asked for, so clears on these devices name the target only. The device window
// stays null, which leaves the choice to the focus window, and the immediate interval keeps
// Present from waiting for the display.
D3DPRESENT_PARAMETERS windowedParameters(UINT backBuffers) {
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = 16;
    parameters.BackBufferHeight = 8;
    parameters.BackBufferFormat = D3DFMT_A8R8G8B8;
    parameters.BackBufferCount = backBuffers;
    parameters.SwapEffect = D3DSWAPEFFECT_FLIP;
    parameters.Windowed = TRUE;
    parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    return parameters;
}

::testing::AssertionResult near(uint32_t actual, uint32_t expected, int tolerance = 3) {
    // Channels are compared one at a time, alpha included, because the difference of whole words
    // would mix them: 0x00010000 and 0x0000ffff are one apart as numbers but far apart in green
    // and blue. With the default tolerance 0xff3fbfff and 0xff40bfff match, as only red differs,
    // by 1.
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = int((actual >> shift) & 0xff), e = int((expected >> shift) & 0xff);
        if (std::abs(a - e) > tolerance) {
            return ::testing::AssertionFailure() << std::hex << actual << " is not near " << expected;
        }
    }
    return ::testing::AssertionSuccess();
}

// The whole surface is read back for one pixel at (1, 1), so it must be at least 2 x 2. The tests
// clear these surfaces to one colour, which makes any pixel inside stand for all of them.
uint32_t pixelOf(IDirect3DSurface9* surface) { return readSurface(surface).at(1, 1); }

// Writes one colour over a rectangle of a texture level through LockRect.
HRESULT paint(IDirect3DTexture9* texture, UINT level, const RECT& rect, D3DCOLOR color, DWORD flags = 0) {
    // pBits points at the rectangle's own top left corner, not the level's, so the loops below
    // count from 0. The texels are written as D3DCOLOR, so the format must have four bytes in ARGB
    // order. The flags reach LockRect unchanged, and they decide whether the write also marks the
    // rectangle dirty.
    D3DLOCKED_RECT locked{};
    const HRESULT result = texture->LockRect(level, &locked, &rect, flags);
    if (FAILED(result)) {
        return result;
    }
    for (LONG y = 0; y < rect.bottom - rect.top; ++y) {
        // Pitch counts bytes and may exceed the width of the rectangle, so the row is stepped to
        // as bytes and only then treated as colours.
        auto* row = reinterpret_cast<D3DCOLOR*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
        for (LONG x = 0; x < rect.right - rect.left; ++x) {
            row[x] = color;
        }
    }
    return texture->UnlockRect(level);
}

uint32_t texel(IDirect3DTexture9* texture, UINT level, UINT x, UINT y) {
    IDirect3DSurface9* surface = nullptr;
    // GetSurfaceLevel adds a reference, which is given back once the pixels have been read.
    // Leaving it out would hold the level, and so the texture, past the test's own Release.
    texture->GetSurfaceLevel(level, &surface);
    const uint32_t value = readSurface(surface).at(x, y);
    surface->Release();
    return value;
}

}  // namespace

// Binding takes no reference the module sees: Release of a bound buffer,
// declaration or back buffer answers the module's own count, 0, and the
// object keeps serving its binding until it is replaced.
TEST_F(D3d9Objects, BindingsKeepTheirObjectsWithoutAModuleReference) {
    // The quad covers the left half of the 64 x 48 target, so of the two pixels checked later (10,
    // 20) lies inside it and (50, 20) keeps the clear colour.
    IDirect3DVertexBuffer9* vertices = quadBuffer(0, 0, 32, 48, kGreen);
    IDirect3DVertexDeclaration9* declaration = colorDeclaration();
    IDirect3DIndexBuffer9* indices = nullptr;
    // Twelve bytes hold the six 16-bit indices of two triangles.
    ASSERT_EQ(device->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr), D3D_OK);
    void* bits = nullptr;
    ASSERT_EQ(indices->Lock(0, 0, &bits, 0), D3D_OK);
    const WORD list[6] = {0, 1, 2, 3, 4, 5};
    std::memcpy(bits, list, sizeof list);
    indices->Unlock();
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);

    // Everything is bound before anything is released. The bindings are the only hold left after
    // the four Release calls, so the other order would destroy the objects before the draw.
    ASSERT_EQ(device->SetStreamSource(0, vertices, 0, sizeof(ColoredVertex)), D3D_OK);
    ASSERT_EQ(device->SetVertexDeclaration(declaration), D3D_OK);
    ASSERT_EQ(device->SetIndices(indices), D3D_OK);
    ASSERT_EQ(device->SetRenderTarget(0, back), D3D_OK);
    EXPECT_EQ(vertices->Release(), 0u);
    EXPECT_EQ(declaration->Release(), 0u);
    EXPECT_EQ(indices->Release(), 0u);
    EXPECT_EQ(back->Release(), 0u);

    device->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1.0f, 0);
    // Two triangles read indices 0 to 5 and through them the six vertices, so this one call needs
    // the vertex buffer, the declaration, the index buffer and the render target to be alive
    // still.
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 6, 0, 2), D3D_OK);
    Image image = backBuffer();
    EXPECT_EQ(image.at(10, 20), kGreen) << "drawn through the released objects";
    EXPECT_EQ(image.at(50, 20), kRed);

    // Get* hands out a reference of the module's own again.
    IDirect3DVertexBuffer9* bound = nullptr;
    UINT offset = 1, stride = 0;
    ASSERT_EQ(device->GetStreamSource(0, &bound, &offset, &stride), D3D_OK);
    EXPECT_EQ(bound, vertices);
    // The count starts again from the reference GetStreamSource has just given: AddRef makes it 2,
    // and the two releases answer 1 and 0. At 0 the stream binding still holds the buffer, which
    // is why it can be unbound afterwards.
    EXPECT_EQ(bound->AddRef(), 2u);
    EXPECT_EQ(bound->Release(), 1u);
    EXPECT_EQ(bound->Release(), 0u);

    // Unbinding lets them go (the sanitizer build sees any later use).
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    device->SetVertexDeclaration(nullptr);
}

// A state block holds what it recorded the same way: the module's buffer
// goes on serving the block after the module has released it.
TEST_F(D3d9Objects, StateBlocksHoldBuffersInternally) {
    IDirect3DVertexBuffer9* vertices = quadBuffer(32, 0, 64, 48, kBlue);
    IDirect3DVertexDeclaration9* declaration = colorDeclaration();
    // From here to EndStateBlock the Set calls are recorded into the block and leave the device's
    // own state as it was. The draw below therefore works only through Apply, and the two releases
    // in between leave the block as the holder of both objects.
    ASSERT_EQ(device->BeginStateBlock(), D3D_OK);
    device->SetStreamSource(0, vertices, 0, sizeof(ColoredVertex));
    device->SetVertexDeclaration(declaration);
    IDirect3DStateBlock9* block = nullptr;
    ASSERT_EQ(device->EndStateBlock(&block), D3D_OK);
    EXPECT_EQ(vertices->Release(), 0u);
    EXPECT_EQ(declaration->Release(), 0u);

    ASSERT_EQ(block->Apply(), D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1.0f, 0);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    EXPECT_EQ(backBuffer().at(40, 10), kBlue);
    // Apply has bound the buffer and the declaration to the device as well. They are unbound first
    // so that the block really is their last holder when it is released.
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetVertexDeclaration(nullptr);
    EXPECT_EQ(block->Release(), 0u);  // the last holder: the buffer goes with it
}

// INDEXEDDATA | 0 and INSTANCEDATA | 0 are kept, read back, and draw as a
// count of 1.
TEST_F(D3d9Objects, StreamFrequenciesWithACountOfZeroDrawOnce) {
    IDirect3DVertexBuffer9* vertices = quadBuffer(0, 0, 16, 16, kGreen);
    IDirect3DVertexDeclaration9* declaration = colorDeclaration();
    device->SetStreamSource(0, vertices, 0, sizeof(ColoredVertex));
    device->SetVertexDeclaration(declaration);
    // Stream 1 gets a frequency but no buffer, and the declaration reads stream 0 only, so the
    // green pixel shows that the zero count on stream 0 still draws the geometry once instead of
    // not at all.
    ASSERT_EQ(device->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | 0), D3D_OK);
    ASSERT_EQ(device->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | 0), D3D_OK);
    // A start value that neither call should give back: a getter that answered D3D_OK without
    // writing would fail the comparison.
    UINT setting = 7;
    ASSERT_EQ(device->GetStreamSourceFreq(0, &setting), D3D_OK);
    EXPECT_EQ(setting, D3DSTREAMSOURCE_INDEXEDDATA);
    ASSERT_EQ(device->GetStreamSourceFreq(1, &setting), D3D_OK);
    EXPECT_EQ(setting, D3DSTREAMSOURCE_INSTANCEDATA);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1.0f, 0);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    EXPECT_EQ(backBuffer().at(8, 8), kGreen);
    // 1 is the default frequency; both streams are put back so that the settings do not outlive
    // the case.
    device->SetStreamSourceFreq(0, 1);
    device->SetStreamSourceFreq(1, 1);
    vertices->Release();
    declaration->Release();
}

// Two and three back buffers: distinct surfaces, target 0 starts as back
// buffer 0, and Present (the device's or swap chain 0's) moves the contents
// along while every pointer stays.
TEST_F(D3d9Objects, SwapChainsRotateTheirBackBuffersContents) {
    for (UINT count : {2u, 3u}) {
        SCOPED_TRACE(count);
        D3DPRESENT_PARAMETERS parameters = windowedParameters(count);
        IDirect3DDevice9* chain = nullptr;
        ASSERT_EQ(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                         D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &chain),
                  D3D_OK);
        // The vector holds one reference for each back buffer over the whole iteration. The
        // pointers are compared again after Present, and they are released before the device is.
        std::vector<IDirect3DSurface9*> backs(count);
        const D3DCOLOR colors[3] = {kRed, kGreen, kBlue};
        for (UINT i = 0; i < count; ++i) {
            ASSERT_EQ(chain->GetBackBuffer(0, i, D3DBACKBUFFER_TYPE_MONO, &backs[i]), D3D_OK);
            for (UINT j = 0; j < i; ++j) {
                EXPECT_NE(backs[i], backs[j]);
            }
            // Clear works on render target 0, so each back buffer has to be bound in turn to
            // receive its own colour: red, green and, with three of them, blue.
            ASSERT_EQ(chain->SetRenderTarget(0, backs[i]), D3D_OK);
            chain->Clear(0, nullptr, D3DCLEAR_TARGET, colors[i], 1.0f, 0);
        }
        IDirect3DSurface9* none = nullptr;
        // Valid indices run from 0 to count - 1, so count is the first one refused, and the out
        // pointer must stay null.
        EXPECT_EQ(chain->GetBackBuffer(0, count, D3DBACKBUFFER_TYPE_MONO, &none), D3DERR_INVALIDCALL);
        EXPECT_EQ(none, nullptr);
        ASSERT_EQ(chain->SetRenderTarget(0, backs[0]), D3D_OK);

        ASSERT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        for (UINT i = 0; i < count; ++i) {
            IDirect3DSurface9* again = nullptr;
            ASSERT_EQ(chain->GetBackBuffer(0, i, D3DBACKBUFFER_TYPE_MONO, &again), D3D_OK);
            EXPECT_EQ(again, backs[i]) << "the pointers stay";
            again->Release();
            // With two buffers, red and green become green and red; with three, red, green and
            // blue become green, blue and red. The modulo gives the last buffer the contents the
            // first one had.
            EXPECT_EQ(pixelOf(backs[i]), colors[(i + 1) % count]) << "back buffer " << i << " took the next one's";
        }

        IDirect3DSwapChain9* swapChain = nullptr;
        ASSERT_EQ(chain->GetSwapChain(0, &swapChain), D3D_OK);
        IDirect3DSwapChain9* additional = nullptr;
        // A new device has chain 0 alone; chain 1 exists only after CreateAdditionalSwapChain.
        EXPECT_EQ(chain->GetSwapChain(1, &additional), D3DERR_INVALIDCALL);
        EXPECT_EQ(additional, nullptr);
        D3DPRESENT_PARAMETERS presented{};
        ASSERT_EQ(swapChain->GetPresentParameters(&presented), D3D_OK);
        EXPECT_EQ(presented.BackBufferCount, count);
        IDirect3DSurface9* last = nullptr;
        ASSERT_EQ(swapChain->GetBackBuffer(count - 1, D3DBACKBUFFER_TYPE_MONO, &last), D3D_OK);
        EXPECT_EQ(last, backs[count - 1]);
        last->Release();
        ASSERT_EQ(swapChain->Present(nullptr, nullptr, nullptr, nullptr, 0), D3D_OK);
        // After two presents the contents have moved by two places. Buffer 0 then shows red again
        // when there are two (2 % 2 = 0) and blue when there are three (2 % 3 = 2).
        EXPECT_EQ(pixelOf(backs[0]), colors[2 % count]) << "swap chain 0 presents as the device does";
        // The answer is 0 although the device goes on using its chain: like the bindings, the
        // device's own hold does not show in the count.
        EXPECT_EQ(swapChain->Release(), 0u);
        for (IDirect3DSurface9* back : backs) {
            back->Release();
        }
        EXPECT_EQ(chain->Release(), 0u);
    }

    // A fresh device is needed for this check, since the loop above has set render target 0 by
    // hand. Nothing calls SetRenderTarget between creation and GetRenderTarget here.
    IDirect3DDevice9* chain = nullptr;
    D3DPRESENT_PARAMETERS parameters = windowedParameters(1);
    ASSERT_EQ(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                     &parameters, &chain),
              D3D_OK);
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* target = nullptr;
    chain->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    chain->GetRenderTarget(0, &target);
    EXPECT_EQ(target, back) << "render target 0 starts as back buffer 0";
    target->Release();
    back->Release();
    EXPECT_EQ(chain->Release(), 0u);

    // The structure is built anew because CreateDevice takes it by pointer and may correct it.
    // That is checked here too: the call is refused, yet the count of 4 comes back as 3.
    parameters = windowedParameters(4);
    EXPECT_EQ(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                     &parameters, &chain),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(parameters.BackBufferCount, 3u) << "corrected to the most there may be";
}

// The colour at the centre of a window's drawable, as the window shows it.
uint32_t shownIn(HWND window) {
    // A GL context must already be current, so call this only while a device is in use. The same
    // context is moved to the asked window for the read and then back, which leaves the device's
    // own window current as before.
    SDL_Window* sdl = platform::win32::sdlWindowOf(window);
    SDL_GLContext context = SDL_GL_GetCurrentContext();
    SDL_Window* before = SDL_GL_GetCurrentWindow();
    SDL_GL_MakeCurrent(sdl, context);
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(sdl, &width, &height);
    // The read framebuffer binding belongs to the context, not to the window. It is saved,
    // switched to 0 (the window's own framebuffer) and restored, because the device shares this
    // context and would otherwise read from the wrong framebuffer afterwards.
    GLint framebuffer = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &framebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    BYTE rgba[4] = {};
    // GL counts rows from the bottom and Direct3D from the top, but the centre of a window filled
    // with one colour reads the same either way.
    glReadPixels(width / 2, height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(framebuffer));
    SDL_GL_MakeCurrent(before, context);
    // The bytes arrive in the order red, green, blue, alpha and are packed as ARGB: 0, 255, 0
    // becomes 0xff00ff00. Alpha is forced to opaque, so what the window holds there cannot affect
    // a comparison.
    return 0xff000000u | uint32_t(rgba[0]) << 16 | uint32_t(rgba[1]) << 8 | rgba[2];
}

// A second swap chain on a window of its own: back buffers of the window's
// size, reached through the device and the chain alike, presented into that
// window (the device's window keeps its frame), rotated as swap chain 0's;
// Reset waits for it to go, and fullscreen ones are refused.
TEST_F(D3d9Objects, AdditionalSwapChainsPresentIntoTheirOwnWindows) {
    HWND second = makeWindow(32, 24);
    ASSERT_NE(second, nullptr);
    D3DPRESENT_PARAMETERS parameters = windowedParameters(2);
    // A size of 0 asks for the size of the window. The call writes the size it chose back into the
    // structure, which the two checks after it read as 32 x 24.
    parameters.BackBufferWidth = parameters.BackBufferHeight = 0;
    parameters.hDeviceWindow = second;
    IDirect3DSwapChain9* chain = nullptr;
    ASSERT_EQ(device->CreateAdditionalSwapChain(&parameters, &chain), D3D_OK);
    EXPECT_EQ(parameters.BackBufferWidth, 32u);
    EXPECT_EQ(parameters.BackBufferHeight, 24u);
    // The device's own chain counts as chain 0, so the additional one is the second and answers to
    // index 1.
    EXPECT_EQ(device->GetNumberOfSwapChains(), 2u);
    IDirect3DSwapChain9* found = nullptr;
    ASSERT_EQ(device->GetSwapChain(1, &found), D3D_OK);
    EXPECT_EQ(found, chain);
    found->Release();

    IDirect3DSurface9* backs[2] = {};
    for (UINT i = 0; i < 2; ++i) {
        ASSERT_EQ(chain->GetBackBuffer(i, D3DBACKBUFFER_TYPE_MONO, &backs[i]), D3D_OK);
        IDirect3DSurface9* viaDevice = nullptr;
        ASSERT_EQ(device->GetBackBuffer(1, i, D3DBACKBUFFER_TYPE_MONO, &viaDevice), D3D_OK);
        EXPECT_EQ(viaDevice, backs[i]);
        viaDevice->Release();
    }
    D3DSURFACE_DESC desc{};
    backs[0]->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 32u);
    EXPECT_EQ(desc.Usage, DWORD(D3DUSAGE_RENDERTARGET));

    // The device's own back buffer is kept so that it can become the target again after the
    // chain's buffers were cleared. It must be released before the Reset that is expected to
    // succeed.
    IDirect3DSurface9* own = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &own);
    // Red goes into the device's window before the second chain is touched. If the chain presented
    // into the wrong window, or the device's frame were drawn over, the later read of that window
    // would show it.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1.0f, 0);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    device->SetRenderTarget(0, backs[0]);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1.0f, 0);
    device->SetRenderTarget(0, backs[1]);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0);
    device->SetRenderTarget(0, own);
    // Buffer 0, which is green, goes to the second window, and the two buffers then exchange their
    // contents. That leaves blue in buffer 0 and green in buffer 1, as the pixel checks expect.
    ASSERT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr, 0), D3D_OK);
    EXPECT_TRUE(near(shownIn(second), kGreen));
    EXPECT_TRUE(near(shownIn(window), kRed)) << "the device's window keeps its own frame";
    EXPECT_EQ(pixelOf(backs[0]), kBlue) << "back buffer 0 took the next one's pixels";
    EXPECT_EQ(pixelOf(backs[1]), kGreen);

    D3DPRESENT_PARAMETERS reset = presentParameters();
    reset.hDeviceWindow = window;
    EXPECT_EQ(device->Reset(&reset), D3DERR_INVALIDCALL) << "its back buffers are default-pool surfaces";
    // Both the buffers and the chain have to go. Once they have, the number of chains drops to 1,
    // index 1 is refused, and the Reset that failed a moment ago succeeds with the same structure,
    // so it was the chain that stood in its way.
    for (IDirect3DSurface9* back : backs) {
        back->Release();
    }
    own->Release();
    EXPECT_EQ(chain->Release(), 0u);
    EXPECT_EQ(device->GetNumberOfSwapChains(), 1u);
    EXPECT_EQ(device->GetSwapChain(1, &found), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->Reset(&reset), D3D_OK);

    parameters = windowedParameters(1);
    parameters.Windowed = FALSE;
    parameters.hDeviceWindow = second;
    EXPECT_EQ(device->CreateAdditionalSwapChain(&parameters, &chain), D3DERR_INVALIDCALL);
    // The window is destroyed last, after the chain that presented into it has been released.
    DestroyWindow(second);
}

// A device on the desktop window, and one on a null device window that
// draws on its focus window (which the creation parameters name).
TEST_F(D3d9Objects, DevicesOnTheDesktopAndOnTheFocusWindow) {
    D3DPRESENT_PARAMETERS parameters = windowedParameters(1);
    IDirect3DDevice9* other = nullptr;
    ASSERT_EQ(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, GetDesktopWindow(),
                                     D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &other),
              D3D_OK);
    // No target is set: a new device already has its back buffer as render target 0, so Clear and
    // Present are enough to drive it.
    other->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1.0f, 0);
    EXPECT_EQ(other->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(other->Release(), 0u);

    parameters = windowedParameters(1);
    parameters.hDeviceWindow = nullptr;
    ASSERT_EQ(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                     &parameters, &other),
              D3D_OK);
    D3DDEVICE_CREATION_PARAMETERS creation{};
    ASSERT_EQ(other->GetCreationParameters(&creation), D3D_OK);
    EXPECT_EQ(creation.hFocusWindow, window);
    EXPECT_EQ(creation.BehaviorFlags, DWORD(D3DCREATE_HARDWARE_VERTEXPROCESSING));
    other->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0);
    // The pixel is read before Present, while the clear colour is still in the buffer.
    IDirect3DSurface9* back = nullptr;
    other->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    EXPECT_EQ(pixelOf(back), kBlue);
    back->Release();
    EXPECT_EQ(other->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(other->Release(), 0u);

    parameters = windowedParameters(1);
    // windowedParameters leaves the device window null, and here the focus window is null too, so
    // there is no window left to draw on.
    EXPECT_EQ(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                     D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &other),
              D3DERR_INVALIDCALL)
        << "neither a device window nor a focus window";
}

// The ways of processing vertices: exactly one flag; what each allows of
// SetSoftwareVertexProcessing; the 8192 float constants of software
// vertex processing (and the 256 of hardware).
TEST_F(D3d9Objects, SoftwareAndMixedVertexProcessing) {
    // setSoftware and setHardware are the expected answers of SetSoftwareVertexProcessing to TRUE
    // and to FALSE. The last two rows break the rule of exactly one flag, one with two of them and
    // one with none; no device comes of those, so their last three fields are never read.
    struct Case {
        DWORD flags;
        HRESULT created;
        BOOL startsSoftware;
        HRESULT setSoftware, setHardware;
    } cases[] = {
        {D3DCREATE_HARDWARE_VERTEXPROCESSING, D3D_OK, FALSE, D3DERR_INVALIDCALL, D3D_OK},
        {D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3D_OK, TRUE, D3D_OK, D3DERR_INVALIDCALL},
        {D3DCREATE_MIXED_VERTEXPROCESSING, D3D_OK, FALSE, D3D_OK, D3D_OK},
        {D3DCREATE_MIXED_VERTEXPROCESSING | D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3DERR_INVALIDCALL, FALSE, 0, 0},
        {D3DCREATE_FPU_PRESERVE, D3DERR_INVALIDCALL, FALSE, 0, 0},
    };
    const float value[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags);
        D3DPRESENT_PARAMETERS parameters = windowedParameters(1);
        IDirect3DDevice9* other = nullptr;
        ASSERT_EQ(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, c.flags, &parameters, &other),
                  c.created);
        // The assertion above accepts the expected refusals as well, and those leave the pointer
        // null. There is no device to examine or release then.
        if (other == nullptr) {
            continue;
        }
        EXPECT_EQ(other->GetSoftwareVertexProcessing(), c.startsSoftware);
        EXPECT_EQ(other->SetSoftwareVertexProcessing(TRUE), c.setSoftware);
        // The order matters for a mixed device: switched to software and back, it is in hardware
        // mode when the 256 register limit is tested next. A device made for software alone
        // refuses this call, stays in software mode and skips that test.
        EXPECT_EQ(other->SetSoftwareVertexProcessing(FALSE), c.setHardware);
        if (!other->GetSoftwareVertexProcessing()) {
            // The registers are 0 to 255, so 256 is the first one beyond them.
            EXPECT_EQ(other->SetVertexShaderConstantF(256, value, 1), D3DERR_INVALIDCALL)
                << "hardware processing has 256 registers";
        }
        // This succeeds on the software and the mixed device; the hardware one refuses and skips
        // the block. The mixed device is thereby tested under both limits.
        if (SUCCEEDED(other->SetSoftwareVertexProcessing(TRUE))) {
            float back[8] = {};
            EXPECT_EQ(other->SetVertexShaderConstantF(8191, value, 1), D3D_OK);
            // Two registers from 255 on are 255 and 256, the last one hardware has and the first
            // one only software has. Both must be stored by the one call.
            EXPECT_EQ(other->SetVertexShaderConstantF(255, value, 2), D3D_OK) << "across the hardware's end";
            // The start is valid but the range is not: 8191 + 2 = 8193, one more than the 8192
            // registers.
            EXPECT_EQ(other->SetVertexShaderConstantF(8191, value, 2), D3DERR_INVALIDCALL);
            ASSERT_EQ(other->GetVertexShaderConstantF(255, back, 2), D3D_OK);
            // Register 255 took values 1 to 4 and register 256 took 5 to 8. The first and the last
            // float read back therefore check one register on each side of the limit.
            EXPECT_EQ(back[0], 1.0f);
            EXPECT_EQ(back[7], 8.0f);
            ASSERT_EQ(other->GetVertexShaderConstantF(8191, back, 1), D3D_OK);
            EXPECT_EQ(back[3], 4.0f);
        }
        EXPECT_EQ(other->Release(), 0u);
    }
}

// A system-memory texture's dirty regions: UpdateTexture copies only them
// (every level, scaled), then the source is clean; a lock without dirty
// update marks nothing until AddDirtyRect does; UpdateSurface copies
// whatever it is asked.
TEST_F(D3d9Objects, UpdateTextureCopiesOnlyDirtyRegions) {
    // UpdateTexture copies from system memory into the default pool, which sets the pools of these
    // two textures. Size, format and number of levels match, so each level of the source has its
    // counterpart.
    IDirect3DTexture9* source = nullptr;
    IDirect3DTexture9* dest = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &source, nullptr), D3D_OK);
    ASSERT_EQ(device->CreateTexture(8, 8, 2, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &dest, nullptr),
              D3D_OK);
    ASSERT_EQ(paint(source, 0, {0, 0, 8, 8}, kRed, D3DLOCK_NO_DIRTY_UPDATE), D3D_OK);
    ASSERT_EQ(paint(source, 1, {0, 0, 4, 4}, kRed, D3DLOCK_NO_DIRTY_UPDATE), D3D_OK);
    // This copy also cleans the source. The steps after it depend on that: from now on only what
    // they mark themselves may reach the destination.
    ASSERT_EQ(device->UpdateTexture(source, dest), D3D_OK);
    EXPECT_EQ(texel(dest, 0, 7, 7), kRed) << "a new texture is dirty all over";
    EXPECT_EQ(texel(dest, 1, 3, 3), kRed);

    ASSERT_EQ(paint(source, 0, {0, 0, 2, 2}, kGreen), D3D_OK);
    // Level 1 is written without marking anything. Its texel can only arrive through the mark that
    // the plain lock of level 0 left: {0, 0, 2, 2} halved is {0, 0, 1, 1}, exactly the texel
    // painted here.
    ASSERT_EQ(paint(source, 1, {0, 0, 1, 1}, kGreen, D3DLOCK_NO_DIRTY_UPDATE), D3D_OK);
    // Blue now waits in the source unmarked. The rest of the test turns on this difference between
    // the source and the destination, which still shows red there.
    ASSERT_EQ(paint(source, 0, {4, 4, 8, 8}, kBlue, D3DLOCK_NO_DIRTY_UPDATE), D3D_OK);
    ASSERT_EQ(device->UpdateTexture(source, dest), D3D_OK);
    EXPECT_EQ(texel(dest, 0, 1, 1), kGreen);
    EXPECT_EQ(texel(dest, 1, 0, 0), kGreen) << "level 0's region, halved";
    EXPECT_EQ(texel(dest, 0, 5, 5), kRed) << "written without dirty update: not copied";

    // A quarter of the blue area. Texel (5, 5) lies inside and is copied; (7, 7) is blue in the
    // source but lies outside, so it stays red in the destination.
    const RECT marked{4, 4, 6, 6};
    ASSERT_EQ(source->AddDirtyRect(&marked), D3D_OK);
    ASSERT_EQ(device->UpdateTexture(source, dest), D3D_OK);
    EXPECT_EQ(texel(dest, 0, 5, 5), kBlue);
    EXPECT_EQ(texel(dest, 0, 7, 7), kRed) << "only the rectangle marked";
    // Nothing has been marked since the last copy, so this one must change nothing. A copy of the
    // whole texture would turn (7, 7) blue.
    ASSERT_EQ(device->UpdateTexture(source, dest), D3D_OK);
    EXPECT_EQ(texel(dest, 0, 7, 7), kRed) << "the source is clean after a copy";

    IDirect3DSurface9* from = nullptr;
    IDirect3DSurface9* to = nullptr;
    source->GetSurfaceLevel(0, &from);
    dest->GetSurfaceLevel(0, &to);
    // Null for the rectangle and the point means the whole surface, so the blue that was never
    // marked arrives at last.
    ASSERT_EQ(device->UpdateSurface(from, nullptr, to, nullptr), D3D_OK);
    EXPECT_EQ(texel(dest, 0, 7, 7), kBlue) << "UpdateSurface copies whether dirty or not";
    from->Release();
    to->Release();
    source->Release();
    dest->Release();
}

// AddDirtyRect and AddDirtyBox refuse what is no region of level 0; a
// LockRect outside the surface stays refused.
TEST_F(D3d9Objects, InvalidDirtyRegionsAndLocksAreRefused) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &texture, nullptr), D3D_OK);
    // One expected result serves both AddDirtyRect and LockRect, since both must accept the same
    // rectangles. Right and bottom are exclusive: {0, 0, 8, 8} is the whole level, while {0, 0, 9,
    // 1} reaches one column past it.
    struct Case {
        RECT rect;
        HRESULT expected;
    } cases[] = {
        {{0, 0, 8, 8}, D3D_OK},        {{2, 3, 4, 5}, D3D_OK},
        {{-1, 0, 2, 2}, D3DERR_INVALIDCALL}, {{0, 0, 9, 1}, D3DERR_INVALIDCALL},
        {{3, 3, 2, 4}, D3DERR_INVALIDCALL},  {{2, 2, 2, 4}, D3DERR_INVALIDCALL},  // inverted, empty
    };
    for (const Case& c : cases) {
        // The pointer difference is the index of the case, so a failure message names the row of
        // the table.
        EXPECT_EQ(texture->AddDirtyRect(&c.rect), c.expected) << &c - cases;
        D3DLOCKED_RECT locked{};
        const HRESULT lock = texture->LockRect(0, &locked, &c.rect, 0);
        EXPECT_EQ(lock, c.expected) << &c - cases;
        // Only a lock that succeeded is undone. Without the unlock the next valid rectangle would
        // find the level still locked.
        if (SUCCEEDED(lock)) {
            texture->UnlockRect(0);
        }
    }
    // A null rectangle stands for the whole texture and is valid.
    EXPECT_EQ(texture->AddDirtyRect(nullptr), D3D_OK);
    texture->Release();

    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(device->CreateCubeTexture(4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &cube, nullptr), D3D_OK);
    EXPECT_EQ(cube->AddDirtyRect(D3DCUBEMAP_FACE_NEGATIVE_Z, nullptr), D3D_OK);
    // The faces are numbered 0 to 5, with negative z as the last, so 6 is the first value that
    // names none.
    EXPECT_EQ(cube->AddDirtyRect(D3DCUBEMAP_FACES(6), nullptr), D3DERR_INVALIDCALL);
    cube->Release();
    IDirect3DVolumeTexture9* volume = nullptr;
    ASSERT_EQ(device->CreateVolumeTexture(4, 4, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &volume, nullptr),
              D3D_OK);
    // The last two numbers of a D3DBOX are front and back, with back exclusive. The volume is two
    // slices deep, so 1 to 2 is its second slice and 1 to 3 runs one slice past the end.
    const D3DBOX inside{0, 0, 4, 4, 1, 2}, deeper{0, 0, 4, 4, 1, 3};
    EXPECT_EQ(volume->AddDirtyBox(&inside), D3D_OK);
    EXPECT_EQ(volume->AddDirtyBox(&deeper), D3DERR_INVALIDCALL);
    volume->Release();
}

// A managed texture locked with D3DLOCK_NO_DIRTY_UPDATE draws its old
// pixels until the region is marked dirty.
TEST_F(D3d9Objects, ManagedTexturesUploadWhatIsMarkedDirty) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    ASSERT_EQ(paint(texture, 0, {0, 0, 4, 4}, kRed), D3D_OK);
    device->SetTexture(0, texture);
    // Each call clears and draws again, so the pixel shows what the texture has on the GPU at that
    // moment. White vertices leave the texture's colour unchanged. With the texture stretched once
    // over the 8 x 8 quad, pixel 5 falls in texel 2 of 4, which is inside the part marked later.
    const auto drawn = [&] {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
        drawQuad(0, 0, 8, 8, 0xffffffff);
        return backBuffer().at(5, 5);
    };
    EXPECT_EQ(drawn(), kRed);
    // The texture stays bound during every lock in this test, so a change must be noticed at the
    // next draw without another SetTexture.
    ASSERT_EQ(paint(texture, 0, {0, 0, 4, 4}, kGreen, D3DLOCK_NO_DIRTY_UPDATE), D3D_OK);
    EXPECT_EQ(drawn(), kRed) << "not marked dirty: not uploaded";
    EXPECT_EQ(texel(texture, 0, 2, 2), kGreen) << "the module's copy has it";
    // Only the quarter that the tested pixel samples is marked, and that is enough for the waiting
    // green to show there.
    const RECT marked{2, 2, 4, 4};
    ASSERT_EQ(texture->AddDirtyRect(&marked), D3D_OK);
    EXPECT_EQ(drawn(), kGreen);
    ASSERT_EQ(paint(texture, 0, {0, 0, 4, 4}, kBlue), D3D_OK);
    EXPECT_EQ(drawn(), kBlue) << "a plain lock marks its box";
    // The texture is unbound before its release; otherwise the binding would go on holding it.
    device->SetTexture(0, nullptr);
    texture->Release();
}

// Signed formats read the same from a volume texture as from a 2D texture:
// each format's texel, negative and positive, drawn through a ps_2_0 that
// shows it as 0.5 + value / 2, gives one colour from both.
TEST_F(D3d9Objects, SignedFormatsSampleAlikeInVolumesAndIn2D) {
    // texel lists the bytes in memory order with U first. For V8U8, 0xc0 is -64, or about -0.504
    // of 127, and 0.5 - 0.252 = 0.248 gives about 0x3f; 0x40 gives about 0xbf in the same way. The
    // 16-bit row stores the low byte first, so 0x00, 0xc0 is 0xc000, again about -0.5.
    struct Case {
        D3DFORMAT format;
        std::vector<BYTE> texel;
        uint32_t shown;  // ARGB of 0.5 + value / 2: U in red, V in green, W in blue, Q in alpha, missing ones 1
    } cases[] = {
        {D3DFMT_V8U8, {0xc0, 0x40}, 0xff3fbfff},  // U = -0.5, V = 0.5
        {D3DFMT_Q8W8V8U8, {0xc0, 0x40, 0x00, 0x7f}, 0xff3fbf7f},
        {D3DFMT_V16U16, {0x00, 0xc0, 0x00, 0x40}, 0xff3fbfff},
    };
    // Three texture coordinates serve both draws: the 2D shader declares only xy and ignores w,
    // and the volume shader reads all three. The 28 bytes match the FVF set below, whose
    // TEXCOORDSIZE3 makes the set three floats wide.
    struct Vertex {
        float x, y, z, rhw;
        float u, v, w;
    };
    IDirect3DPixelShader9* shaders[2] = {};
    // The mad computes r0 * 0.5 + 0.5, which moves -1..1 into 0..1. A negative value written as it
    // is would be clamped to 0 in the back buffer. The two sources differ only in the sampler they
    // declare and the coordinates they read, so any difference in colour comes from the texture.
    const char* sources[2] = {"ps_2_0\ndef c0, 0.5, 0.5, 0.5, 0.5\ndcl t0.xy\ndcl_2d s0\n"
                              "texld r0, t0, s0\nmad r0, r0, c0, c0\nmov oC0, r0\n",
                              "ps_2_0\ndef c0, 0.5, 0.5, 0.5, 0.5\ndcl t0.xyz\ndcl_volume s0\n"
                              "texld r0, t0, s0\nmad r0, r0, c0, c0\nmov oC0, r0\n"};
    for (int i = 0; i < 2; ++i) {
        ID3DXBuffer* code = nullptr;
        ASSERT_EQ(D3DXAssembleShader(sources[i], UINT(std::strlen(sources[i])), nullptr, nullptr, 0, &code, nullptr),
                  D3D_OK);
        ASSERT_EQ(device->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shaders[i]), D3D_OK);
        // The device's shader no longer needs the assembled code, so the buffer can go at once.
        code->Release();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        IDirect3DTexture9* flat = nullptr;
        IDirect3DVolumeTexture9* volume = nullptr;
        ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, c.format, D3DPOOL_MANAGED, &flat, nullptr), D3D_OK);
        ASSERT_EQ(device->CreateVolumeTexture(2, 2, 2, 1, 0, c.format, D3DPOOL_MANAGED, &volume, nullptr), D3D_OK);
        D3DLOCKED_RECT rect{};
        ASSERT_EQ(flat->LockRect(0, &rect, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < 2; ++y) {
            for (UINT x = 0; x < 2; ++x) {
                // The size of the texel is the length of its byte list, 2 or 4 here, while rows
                // are a Pitch apart. All four texels are equal, so neither the filter nor the
                // exact place sampled affects the colour.
                std::memcpy(static_cast<BYTE*>(rect.pBits) + y * rect.Pitch + x * c.texel.size(), c.texel.data(),
                            c.texel.size());
            }
        }
        flat->UnlockRect(0);
        D3DLOCKED_BOX box{};
        ASSERT_EQ(volume->LockBox(0, &box, nullptr, 0), D3D_OK);
        for (UINT z = 0; z < 2; ++z) {
            for (UINT y = 0; y < 2; ++y) {
                for (UINT x = 0; x < 2; ++x) {
                    // A volume has two strides, SlicePitch between slices and RowPitch between
                    // rows, both in bytes and both possibly larger than the packed size.
                    std::memcpy(static_cast<BYTE*>(box.pBits) + z * box.SlicePitch + y * box.RowPitch +
                                    x * c.texel.size(),
                                c.texel.data(), c.texel.size());
                }
            }
        }
        volume->UnlockBox(0);

        // The w of 0.5 lies midway between the two slices. Both hold the same texel, so it makes
        // no difference whether one is chosen or the two are blended.
        const Vertex quad[4] = {{0, 0, 0.5f, 1, 0, 0, 0.5f},
                                {16, 0, 0.5f, 1, 1, 0, 0.5f},
                                {0, 16, 0.5f, 1, 0, 1, 0.5f},
                                {16, 16, 0.5f, 1, 1, 1, 0.5f}};
        device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0));
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
        device->SetTexture(0, flat);
        device->SetPixelShader(shaders[0]);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3D_OK);
        EXPECT_TRUE(near(backBuffer().at(8, 8), c.shown)) << "2D";
        device->SetTexture(0, volume);
        device->SetPixelShader(shaders[1]);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3D_OK);
        EXPECT_TRUE(near(backBuffer().at(8, 8), c.shown)) << "volume";
        // Shader and texture are taken off the device before the textures are released, and the
        // next case starts without them.
        device->SetPixelShader(nullptr);
        device->SetTexture(0, nullptr);
        flat->Release();
        volume->Release();
    }
    for (IDirect3DPixelShader9* shader : shaders) {
        shader->Release();
    }
}

// ProcessVertices transforms by world, view and projection, divides by w
// and maps onto the viewport, copying the colours along (unless told not
// to); the processed vertices then draw where the model ones would.
TEST_F(D3d9Objects, ProcessVerticesWritesScreenSpaceVertices) {
    // Off the pixel centres, so that no edge runs through one.
    const ModelVertex model[3] = {{-0.5f, 0.45f, 0.5f, kGreen}, {0.5f, 0.45f, 0.5f, kBlue}, {0.02f, -0.5f, 1.0f, kRed}};
    IDirect3DVertexBuffer9* source = filledBuffer(model, sizeof model, kModelFvf);
    ASSERT_NE(source, nullptr);
    IDirect3DVertexBuffer9* dest = nullptr;
    void* bits = nullptr;
    // There is room for four vertices though only three are processed. They go to slots 1 to 3, so
    // slot 0 shows whether destIndex is respected; that check relies on the new buffer reading as
    // zero there.
    ASSERT_EQ(device->CreateVertexBuffer(4 * sizeof(ColoredVertex), 0, D3DFVF_XYZRHW | D3DFVF_DIFFUSE,
                                         D3DPOOL_MANAGED, &dest, nullptr),
              D3D_OK);
    D3DMATRIX identity{}, projection{};
    for (int i = 0; i < 4; ++i) {
        identity.m[i][i] = projection.m[i][i] = 1.0f;
    }
    // Direct3D multiplies row vectors, so the last column makes w: z * m[2][3] + m[3][3]. The
    // vertices at z = 0.5 get w = 1.5 and the one at z = 1 gets 2, which makes the division by w
    // show in the results.
    projection.m[2][3] = 1.0f;  // w = z + 1
    projection.m[3][3] = 1.0f;
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetTransform(D3DTS_VIEW, &identity);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    // The model vertices have no normals to light. With lighting off, their colours go through
    // unchanged and can be compared exactly.
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetFVF(kModelFvf);
    device->SetStreamSource(0, source, 0, sizeof(ModelVertex));

    // Source vertex 0 goes to slot 1, and three are processed. The input is whatever stream 0 and
    // the FVF describe at the time of the call, so both must be set first.
    ASSERT_EQ(device->ProcessVertices(0, 1, 3, dest, nullptr, 0), D3D_OK);
    ColoredVertex out[4] = {};
    dest->Lock(0, 0, &bits, D3DLOCK_READONLY);
    std::memcpy(out, bits, sizeof out);
    dest->Unlock();
    // (-0.5, 0.45, 0.5) has w = 1.5: x = (1 - 1/3) * 32, y = (1 - 0.3) * 24, z = 0.5 / 1.5.
    EXPECT_NEAR(out[1].x, 64.0f / 3, 1e-4f);
    EXPECT_NEAR(out[1].y, 16.8f, 1e-4f);
    EXPECT_NEAR(out[1].z, 1.0f / 3, 1e-5f);
    // rhw is 1 / w, here 1 / 1.5. A later draw needs it to interpolate the colours in perspective
    // as the model draw does, since the vertices differ in w.
    EXPECT_NEAR(out[1].rhw, 1.0f / 1.5f, 1e-5f);
    EXPECT_EQ(out[1].color, kGreen);
    // Dividing -0.5 by 2 gives -0.25, and y is flipped on the way to the 48 row viewport: (1 +
    // 0.25) * 24 = 30.
    EXPECT_NEAR(out[3].y, (1.0f + 0.25f) * 24, 1e-4f);  // w = 2
    EXPECT_EQ(out[3].color, kRed);
    EXPECT_EQ(out[0].color, 0u) << "before destIndex: untouched";

    // Drawn, the processed triangle covers what the model one covers.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
    device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
    const Image drawnModel = backBuffer();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    device->SetStreamSource(0, dest, 0, sizeof(ColoredVertex));
    // The draw starts at vertex 1, because slot 0 was not written by ProcessVertices.
    device->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 1);
    const Image drawnProcessed = backBuffer();
    // Counts the pixels that differ by more than 8 in some channel. The two draws reach the screen
    // by different arithmetic, so a few pixels along the edges may fall on the other side.
    int differing = 0;
    for (size_t i = 0; i < drawnModel.pixels.size(); ++i) {
        differing += near(drawnModel.pixels[i], drawnProcessed.pixels[i], 8) ? 0 : 1;
    }
    EXPECT_LE(differing, 4) << "at most a few edge pixels";

    // The draw above left the processed layout and buffer bound. The model ones have to return, as
    // ProcessVertices takes its input from them.
    device->SetFVF(kModelFvf);
    device->SetStreamSource(0, source, 0, sizeof(ModelVertex));
    dest->Lock(0, 0, &bits, 0);
    // Slot 0 is the one written next, and zeroing it makes a colour copied by mistake visible. The
    // position must still be written, which the check on x shows.
    std::memset(bits, 0, 4 * sizeof(ColoredVertex));
    dest->Unlock();
    ASSERT_EQ(device->ProcessVertices(0, 0, 1, dest, nullptr, D3DPV_DONOTCOPYDATA), D3D_OK);
    dest->Lock(0, 0, &bits, D3DLOCK_READONLY);
    std::memcpy(out, bits, sizeof out);
    dest->Unlock();
    EXPECT_NEAR(out[0].x, 64.0f / 3, 1e-4f);
    EXPECT_EQ(out[0].color, 0u) << "D3DPV_DONOTCOPYDATA leaves the colour";

    // Slots 2, 3 and 4 would be needed and the last slot is 3. The source has its three vertices,
    // so only the destination can be the reason for the refusal.
    EXPECT_EQ(device->ProcessVertices(0, 2, 3, dest, nullptr, 0), D3DERR_INVALIDCALL) << "past the buffer's end";
    EXPECT_EQ(device->ProcessVertices(0, 0, 1, nullptr, nullptr, 0), D3DERR_INVALIDCALL);
    device->SetStreamSource(0, nullptr, 0, 0);
    source->Release();
    dest->Release();
}

// With LIGHTING on, ProcessVertices lights the vertices as a draw does: a
// directional, a point and a spot light, material colours from the vertex
// and the material, specular with a local viewer. Each processed vertex's
// diffuse plus specular is the colour a draw of the same vertex as a point
// gives on the screen.
TEST_F(D3d9Objects, ProcessVerticesLightsAsDrawsDo) {
    // Position, normal and colour in the order the FVF below prescribes, 28 bytes with no gaps.
    struct LitVertex {
        float x, y, z, nx, ny, nz;
        D3DCOLOR color;
    };
    // Several normals are not of unit length, (0.5, 0.2, -1) for one, so the results depend on
    // D3DRS_NORMALIZENORMALS working alike on both paths. The last normal points upwards, across
    // the direction of view; the directional light comes partly from above and still reaches it.
    const LitVertex model[] = {{-0.6f, 0.5f, 0.5f, 0, 0, -1, 0xffffffff},     {0.55f, 0.4f, 0.4f, 0.5f, 0.2f, -1, 0xff80c0ff},
                               {-0.3f, -0.45f, 0.6f, -0.3f, 0.6f, -0.7f, 0xffff8040}, {0.4f, -0.5f, 0.5f, 0.6f, -0.6f, -0.5f, 0xffffffff},
                               {0.05f, 0.05f, 0.5f, 0, 1, 0, 0xff40ff40}};
    constexpr DWORD kLitFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;
    // Diffuse and specular stay apart here, as ProcessVertices writes them, and are added up only
    // when compared. The order follows the destination's FVF.
    struct ProcessedVertex {
        float x, y, z, rhw;
        D3DCOLOR diffuse, specular;
    };
    constexpr UINT kCount = sizeof model / sizeof model[0];
    IDirect3DVertexBuffer9* source = filledBuffer(model, sizeof model, kLitFvf);
    ASSERT_NE(source, nullptr);
    IDirect3DVertexBuffer9* dest = nullptr;
    void* bits = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(kCount * sizeof(ProcessedVertex), 0,
                                         D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR, D3DPOOL_MANAGED, &dest,
                                         nullptr),
              D3D_OK);

    D3DLIGHT9 lights[3] = {};
    lights[0].Type = D3DLIGHT_DIRECTIONAL;
    lights[0].Diffuse = {0.5f, 0.4f, 0.3f, 1};
    lights[0].Specular = {0.3f, 0.3f, 0.3f, 1};
    lights[0].Ambient = {0.1f, 0.1f, 0.1f, 1};
    lights[0].Direction = {0.3f, -0.5f, 1};
    lights[1].Type = D3DLIGHT_POINT;
    lights[1].Diffuse = {0.2f, 0.5f, 0.2f, 1};
    lights[1].Specular = {0.2f, 0.2f, 0.6f, 1};
    lights[1].Position = {0.2f, 0.3f, -0.5f};
    lights[1].Attenuation0 = 0.5f;
    lights[1].Attenuation1 = 0.5f;
    lights[1].Range = 10;
    lights[2].Type = D3DLIGHT_SPOT;
    lights[2].Diffuse = {0.3f, 0, 0.5f, 1};
    lights[2].Position = {0, 0, -1};
    lights[2].Direction = {0, 0, 1};
    // Both cone angles are measured across the whole cone: full light within 0.25 rad of the axis,
    // none beyond 0.75. The first vertex is 0.78 from the axis at a depth of 1.5 from the light,
    // about 0.48 rad, so it falls between the two and tests the falloff.
    lights[2].Theta = 0.5f;
    lights[2].Phi = 1.5f;
    lights[2].Falloff = 1;
    lights[2].Attenuation0 = 1;
    lights[2].Range = 10;
    for (DWORD i = 0; i < 3; ++i) {
        device->SetLight(i, &lights[i]);
        device->LightEnable(i, TRUE);
    }
    D3DMATERIAL9 material{};
    material.Diffuse = {0.8f, 0.8f, 0.8f, 1};
    material.Ambient = {0.5f, 0.5f, 0.5f, 1};
    material.Specular = {1, 1, 1, 1};
    material.Emissive = {0.05f, 0, 0.1f, 1};
    material.Power = 8;
    device->SetMaterial(&material);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_AMBIENT, 0x00202020);
    device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    device->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
    D3DMATRIX identity{};
    for (int i = 0; i < 4; ++i) {
        identity.m[i][i] = 1.0f;
    }
    // With three identities the model coordinates are clip coordinates already. All vertices lie
    // inside -1..1 with z from 0.4 to 0.6, so none is clipped and each shows a point.
    for (D3DTRANSFORMSTATETYPE t : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION}) {
        device->SetTransform(t, &identity);
    }
    device->SetFVF(kLitFvf);
    device->SetStreamSource(0, source, 0, sizeof(LitVertex));
    ASSERT_EQ(device->ProcessVertices(0, 0, kCount, dest, nullptr, 0), D3D_OK);
    ProcessedVertex out[kCount] = {};
    dest->Lock(0, 0, &bits, D3DLOCK_READONLY);
    std::memcpy(out, bits, sizeof out);
    dest->Unlock();

    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
    // One point per vertex shows the lit colour of that vertex alone, where a triangle would blend
    // it with its neighbours. Material, lights and stream are still those ProcessVertices has
    // used.
    device->DrawPrimitive(D3DPT_POINTLIST, 0, kCount);
    const Image drawn = backBuffer();
    for (UINT i = 0; i < kCount; ++i) {
        SCOPED_TRACE(i);
        uint32_t sum = 0xff000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            // The draw adds the specular colour to the diffuse and saturates, so the sum is formed
            // per channel and stopped at 255: 0xf0 + 0x20 would be 0x110 and becomes 0xff. Without
            // the limit the excess would run into the next channel.
            const uint32_t c = ((out[i].diffuse >> shift) & 0xff) + ((out[i].specular >> shift) & 0xff);
            sum |= std::min(c, 255u) << shift;
        }
        // Guards against agreement by failure: if neither path lit anything, both would be black
        // and the comparison would pass.
        EXPECT_NE(out[i].diffuse & 0xffffff, 0u) << "lit, not black";
        // Pixel centres have whole coordinates in Direct3D 9, so a point lands on the nearest
        // pixel: x = -0.6 becomes (1 - 0.6) * 32 = 12.8, hence column 13. Alpha is made opaque on
        // both sides to leave it out of the comparison.
        const uint32_t shown = drawn.at(UINT(std::lround(out[i].x)), UINT(std::lround(out[i].y))) | 0xff000000u;
        EXPECT_TRUE(near(shown, sum, 3)) << "processed " << std::hex << out[i].diffuse << " + " << out[i].specular;
    }
    // The lights are switched off again so that they do not stay enabled on the device after the
    // case.
    for (DWORD i = 0; i < 3; ++i) {
        device->LightEnable(i, FALSE);
    }
    device->SetStreamSource(0, nullptr, 0, 0);
    source->Release();
    dest->Release();
}

// Bytecode written by hand from the header's token names, as some code
// builds its small shaders: the device takes it and draws with it.
TEST_F(D3d9Objects, BytecodeSpelledWithTheHeaderTokensDraws) {
    // Parameter tokens carry the top bit, which tells them from instruction tokens; each operand
    // below includes it.
    const DWORD parameter = 0x80000000;
    // A register type of more than three bits has its top bits in a second place.
    const auto type = [](DWORD registerType) {
        // The low three bits of the type go to one field and the rest to another. D3DSPR_COLOROUT
        // is 8, whose low bits are all 0, so it shows only in the second field. With the first
        // field alone it would read as register type 0.
        return ((registerType << D3DSP_REGTYPE_SHIFT) & D3DSP_REGTYPE_MASK) |
               ((registerType << D3DSP_REGTYPE_SHIFT2) & D3DSP_REGTYPE_MASK2);
    };
    // Shader model 1 instructions carry no length, so their tokens stand bare here, unlike those
    // of the pixel shader below. The comment token announces one DWORD of data, which the reader
    // must step over: taken for an instruction, it would spoil the rest.
    const DWORD vertexCode[] = {
        D3DVS_VERSION(1, 1),
        D3DSIO_DCL, parameter | D3DDECLUSAGE_POSITION, parameter | type(D3DSPR_INPUT) | D3DSP_WRITEMASK_ALL,
        D3DSIO_MOV, parameter | type(D3DSPR_RASTOUT) | D3DSP_WRITEMASK_ALL | D3DSRO_POSITION,
        parameter | type(D3DSPR_INPUT) | D3DVS_NOSWIZZLE,
        D3DSHADER_COMMENT(1), 0x12345678,
        D3DVS_END(),
    };
    // def c0, 0, 1, 0, 1 then mov oC0, c0: green.
    const float green[4] = {0, 1, 0, 1};
    // A def holds its constants as the raw bits of floats, so they are copied bit by bit; a
    // conversion would store the integer 1 in place of 0x3f800000.
    DWORD bits[4];
    std::memcpy(bits, green, sizeof bits);
    // From shader model 2 on, each instruction states how many tokens follow it: 5 for def, the
    // register and four floats, and 2 for mov, destination and source. A wrong length would make a
    // reader start the next instruction at the wrong token.
    const DWORD pixelCode[] = {
        D3DPS_VERSION(2, 0),
        D3DSIO_DEF | (5 << D3DSI_INSTLENGTH_SHIFT), parameter | type(D3DSPR_CONST) | D3DSP_WRITEMASK_ALL,
        bits[0], bits[1], bits[2], bits[3],
        D3DSIO_MOV | (2 << D3DSI_INSTLENGTH_SHIFT),
        parameter | type(D3DSPR_COLOROUT) | D3DSP_WRITEMASK_ALL,
        parameter | type(D3DSPR_CONST) | D3DSP_NOSWIZZLE | D3DSPSM_NONE,
        D3DPS_END(),
    };
    IDirect3DVertexShader9* vertex = nullptr;
    IDirect3DPixelShader9* pixel = nullptr;
    ASSERT_EQ(device->CreateVertexShader(vertexCode, &vertex), D3D_OK);
    ASSERT_EQ(device->CreatePixelShader(pixelCode, &pixel), D3D_OK);
    // The vertex shader passes the position through, so these are clip coordinates that cover the
    // viewport. The buffer gives three floats only, and the input register gets 1 for the w it
    // lacks.
    const float quad[4][3] = {{-1, 1, 0.5f}, {1, 1, 0.5f}, {-1, -1, 0.5f}, {1, -1, 0.5f}};
    device->SetVertexShader(vertex);
    device->SetPixelShader(pixel);
    device->SetFVF(D3DFVF_XYZ);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1.0f, 0);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof quad[0]), D3D_OK);
    EXPECT_EQ(backBuffer().at(20, 20), kGreen);
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    vertex->Release();
    pixel->Release();

    // Each macro expands to four floats separated by commas, which together fill the array of
    // eight. Index 2 is the third float of the first macro and index 5 the second float of the
    // other, so one value is checked from each.
    const float sincos[8] = {D3DSINCOSCONST1, D3DSINCOSCONST2};
    EXPECT_FLOAT_EQ(sincos[2], 0.0026041667f);
    EXPECT_FLOAT_EQ(sincos[5], -0.125f);
}

}  // namespace d3d9test
