// The device's objects and how it holds them: bindings that take no
// reference the module sees, stream frequencies, swap chains with several
// back buffers, dirty regions of system-memory and managed textures, the
// copies StretchRect refuses and takes, devices on other windows and with
// software vertex processing, and ProcessVertices.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "DeviceFixture.h"

namespace d3d9test {

namespace {

constexpr D3DCOLOR kRed = 0xffff0000;
constexpr D3DCOLOR kGreen = 0xff00ff00;
constexpr D3DCOLOR kBlue = 0xff0000ff;

struct ColoredVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
};

class D3d9Objects : public DeviceTest {
protected:
    // A quad over [x0, x1) x [y0, y1) as a triangle list in a new vertex buffer.
    IDirect3DVertexBuffer9* quadBuffer(float x0, float y0, float x1, float y1, D3DCOLOR color) {
        const ColoredVertex vertices[6] = {{x0, y0, 0.5f, 1, color}, {x1, y0, 0.5f, 1, color},
                                           {x0, y1, 0.5f, 1, color}, {x0, y1, 0.5f, 1, color},
                                           {x1, y0, 0.5f, 1, color}, {x1, y1, 0.5f, 1, color}};
        IDirect3DVertexBuffer9* buffer = nullptr;
        EXPECT_EQ(device->CreateVertexBuffer(sizeof vertices, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
        void* bits = nullptr;
        EXPECT_EQ(buffer->Lock(0, 0, &bits, 0), D3D_OK);
        std::memcpy(bits, vertices, sizeof vertices);
        buffer->Unlock();
        return buffer;
    }
    IDirect3DVertexDeclaration9* colorDeclaration() {
        const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0},
                                              {0, 16, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                              D3DDECL_END()};
        IDirect3DVertexDeclaration9* declaration = nullptr;
        EXPECT_EQ(device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
        return declaration;
    }
};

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

uint32_t pixelOf(IDirect3DSurface9* surface) { return readSurface(surface).at(1, 1); }

}  // namespace

// Binding takes no reference the module sees: Release of a bound buffer,
// declaration or back buffer answers the module's own count, 0, and the
// object keeps serving its binding until it is replaced.
TEST_F(D3d9Objects, BindingsKeepTheirObjectsWithoutAModuleReference) {
    IDirect3DVertexBuffer9* vertices = quadBuffer(0, 0, 32, 48, kGreen);
    IDirect3DVertexDeclaration9* declaration = colorDeclaration();
    IDirect3DIndexBuffer9* indices = nullptr;
    ASSERT_EQ(device->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr), D3D_OK);
    void* bits = nullptr;
    ASSERT_EQ(indices->Lock(0, 0, &bits, 0), D3D_OK);
    const WORD list[6] = {0, 1, 2, 3, 4, 5};
    std::memcpy(bits, list, sizeof list);
    indices->Unlock();
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);

    ASSERT_EQ(device->SetStreamSource(0, vertices, 0, sizeof(ColoredVertex)), D3D_OK);
    ASSERT_EQ(device->SetVertexDeclaration(declaration), D3D_OK);
    ASSERT_EQ(device->SetIndices(indices), D3D_OK);
    ASSERT_EQ(device->SetRenderTarget(0, back), D3D_OK);
    EXPECT_EQ(vertices->Release(), 0u);
    EXPECT_EQ(declaration->Release(), 0u);
    EXPECT_EQ(indices->Release(), 0u);
    EXPECT_EQ(back->Release(), 0u);

    device->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1.0f, 0);
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 6, 0, 2), D3D_OK);
    Image image = backBuffer();
    EXPECT_EQ(image.at(10, 20), kGreen) << "drawn through the released objects";
    EXPECT_EQ(image.at(50, 20), kRed);

    // Get* hands out a reference of the module's own again.
    IDirect3DVertexBuffer9* bound = nullptr;
    UINT offset = 1, stride = 0;
    ASSERT_EQ(device->GetStreamSource(0, &bound, &offset, &stride), D3D_OK);
    EXPECT_EQ(bound, vertices);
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
    ASSERT_EQ(device->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | 0), D3D_OK);
    ASSERT_EQ(device->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | 0), D3D_OK);
    UINT setting = 7;
    ASSERT_EQ(device->GetStreamSourceFreq(0, &setting), D3D_OK);
    EXPECT_EQ(setting, D3DSTREAMSOURCE_INDEXEDDATA);
    ASSERT_EQ(device->GetStreamSourceFreq(1, &setting), D3D_OK);
    EXPECT_EQ(setting, D3DSTREAMSOURCE_INSTANCEDATA);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1.0f, 0);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    EXPECT_EQ(backBuffer().at(8, 8), kGreen);
    device->SetStreamSourceFreq(0, 1);
    device->SetStreamSourceFreq(1, 1);
    vertices->Release();
    declaration->Release();
}

// Two and three back buffers: distinct surfaces, target 0 starts as back
// buffer 0, and Present moves the contents along while every pointer stays.
TEST_F(D3d9Objects, SwapChainsRotateTheirBackBuffersContents) {
    for (UINT count : {2u, 3u}) {
        SCOPED_TRACE(count);
        D3DPRESENT_PARAMETERS parameters = windowedParameters(count);
        IDirect3DDevice9* chain = nullptr;
        ASSERT_EQ(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                         D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &chain),
                  D3D_OK);
        std::vector<IDirect3DSurface9*> backs(count);
        const D3DCOLOR colors[3] = {kRed, kGreen, kBlue};
        for (UINT i = 0; i < count; ++i) {
            ASSERT_EQ(chain->GetBackBuffer(0, i, D3DBACKBUFFER_TYPE_MONO, &backs[i]), D3D_OK);
            for (UINT j = 0; j < i; ++j) {
                EXPECT_NE(backs[i], backs[j]);
            }
            ASSERT_EQ(chain->SetRenderTarget(0, backs[i]), D3D_OK);
            chain->Clear(0, nullptr, D3DCLEAR_TARGET, colors[i], 1.0f, 0);
        }
        IDirect3DSurface9* none = nullptr;
        EXPECT_EQ(chain->GetBackBuffer(0, count, D3DBACKBUFFER_TYPE_MONO, &none), D3DERR_INVALIDCALL);
        EXPECT_EQ(none, nullptr);
        ASSERT_EQ(chain->SetRenderTarget(0, backs[0]), D3D_OK);

        ASSERT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        for (UINT i = 0; i < count; ++i) {
            IDirect3DSurface9* again = nullptr;
            ASSERT_EQ(chain->GetBackBuffer(0, i, D3DBACKBUFFER_TYPE_MONO, &again), D3D_OK);
            EXPECT_EQ(again, backs[i]) << "the pointers stay";
            again->Release();
            EXPECT_EQ(pixelOf(backs[i]), colors[(i + 1) % count]) << "back buffer " << i << " took the next one's";
        }
        for (IDirect3DSurface9* back : backs) {
            back->Release();
        }
        EXPECT_EQ(chain->Release(), 0u);
    }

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

    parameters = windowedParameters(4);
    EXPECT_EQ(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                     &parameters, &chain),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(parameters.BackBufferCount, 3u) << "corrected to the most there may be";
}

// A device on the desktop window, and one on a null device window that
// draws on its focus window (which the creation parameters name).
TEST_F(D3d9Objects, DevicesOnTheDesktopAndOnTheFocusWindow) {
    D3DPRESENT_PARAMETERS parameters = windowedParameters(1);
    IDirect3DDevice9* other = nullptr;
    ASSERT_EQ(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, GetDesktopWindow(),
                                     D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &other),
              D3D_OK);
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
    IDirect3DSurface9* back = nullptr;
    other->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    EXPECT_EQ(pixelOf(back), kBlue);
    back->Release();
    EXPECT_EQ(other->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(other->Release(), 0u);

    parameters = windowedParameters(1);
    EXPECT_EQ(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                     D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &other),
              D3DERR_INVALIDCALL)
        << "neither a device window nor a focus window";
}

// The ways of processing vertices: exactly one flag; what each allows of
// SetSoftwareVertexProcessing; the 8192 float constants of software
// vertex processing (and the 256 of hardware).
TEST_F(D3d9Objects, SoftwareAndMixedVertexProcessing) {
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
        if (other == nullptr) {
            continue;
        }
        EXPECT_EQ(other->GetSoftwareVertexProcessing(), c.startsSoftware);
        EXPECT_EQ(other->SetSoftwareVertexProcessing(TRUE), c.setSoftware);
        EXPECT_EQ(other->SetSoftwareVertexProcessing(FALSE), c.setHardware);
        if (!other->GetSoftwareVertexProcessing()) {
            EXPECT_EQ(other->SetVertexShaderConstantF(256, value, 1), D3DERR_INVALIDCALL)
                << "hardware processing has 256 registers";
        }
        if (SUCCEEDED(other->SetSoftwareVertexProcessing(TRUE))) {
            float back[8] = {};
            EXPECT_EQ(other->SetVertexShaderConstantF(8191, value, 1), D3D_OK);
            EXPECT_EQ(other->SetVertexShaderConstantF(255, value, 2), D3D_OK) << "across the hardware's end";
            EXPECT_EQ(other->SetVertexShaderConstantF(8191, value, 2), D3DERR_INVALIDCALL);
            ASSERT_EQ(other->GetVertexShaderConstantF(255, back, 2), D3D_OK);
            EXPECT_EQ(back[0], 1.0f);
            EXPECT_EQ(back[7], 8.0f);
            ASSERT_EQ(other->GetVertexShaderConstantF(8191, back, 1), D3D_OK);
            EXPECT_EQ(back[3], 4.0f);
        }
        EXPECT_EQ(other->Release(), 0u);
    }
}

}  // namespace d3d9test
