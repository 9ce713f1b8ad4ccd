// The Direct3D 9 device over an OpenGL 3.3 core context on the window's SDL
// window (platform-internal).
//
// Drawing goes into an offscreen framebuffer that is the back buffer, its rows
// top-down so that locked surfaces and render targets agree; Present blits it
// to the window. Positions are flipped in y on the way to GL and moved by half
// a pixel so that Direct3D 9's pixel centres (integer coordinates) land on
// GL's. State changes are recorded and reach GL only when a batch is drawn.
#pragma once

#include <SDL.h>
#include <epoxy/gl.h>

#include <array>
#include <unordered_map>
#include <unordered_set>

#include "d3d9.h"
#include "d3d9/device/DrawBatch.h"
#include "d3d9/pipeline/FixedFunction.h"
#include "d3d9/resources/Surface.h"

namespace platform::d3d9 {

class Texture;

class Device final : public IDirect3DDevice9 {
public:
    // A device on the window, or a failure code with *device null.
    static HRESULT create(IDirect3D9* direct3d, HWND window, D3DPRESENT_PARAMETERS& parameters,
                          Device** device);

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetDirect3D(IDirect3D9** direct3d) override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) override;

    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                    const void* dirtyRegion) override;

    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, HANDLE* sharedHandle) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;

    HRESULT SetRenderTarget(DWORD renderTargetIndex, IDirect3DSurface9* renderTarget) override;
    HRESULT GetRenderTarget(DWORD renderTargetIndex, IDirect3DSurface9** renderTarget) override;
    HRESULT GetBackBuffer(UINT swapChain, UINT backBuffer, D3DBACKBUFFER_TYPE type,
                          IDirect3DSurface9** backBufferSurface) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destSurface) override;
    HRESULT StretchRect(IDirect3DSurface9* sourceSurface, const RECT* sourceRect, IDirect3DSurface9* destSurface,
                        const RECT* destRect, D3DTEXTUREFILTERTYPE filter) override;

    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT GetFVF(DWORD* fvf) override;

    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE primitiveType, UINT primitiveCount, const void* vertexStreamZeroData,
                            UINT vertexStreamZeroStride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE primitiveType, UINT minVertexIndex, UINT numVertices,
                                   UINT primitiveCount, const void* indexData, D3DFORMAT indexDataFormat,
                                   const void* vertexStreamZeroData, UINT vertexStreamZeroStride) override;

    // ---- For textures and surfaces ----
    // Makes the device's context current; false when its window has gone.
    bool makeCurrent();
    // Draws what is gathered; called before anything reads or changes pixels.
    void flush();
    void forget(Texture* texture) { textures.erase(texture); }
    // A scratch framebuffer with the level attached as colour, for reading.
    GLuint readFramebufferFor(const Surface& surface);
    // Something bound another texture on unit 0.
    void textureBindingChanged() { changed(kDirtyTexture); }

private:
    Device(IDirect3D9* direct3d, SDL_Window* window, SDL_GLContext context, const D3DPRESENT_PARAMETERS& parameters);
    ~Device();
    bool createBackBuffer();
    void resetStates();
    Surface* surfaceOf(IDirect3DSurface9* surface) const;
    void setTarget(Surface* target);

    // Turns recorded state into GL state before a batch is drawn.
    bool applyState();
    bool applyTarget();
    void applyDepthAndRaster();
    void applyBlend();
    void applySampler();
    void applyViewport();
    void uploadUniforms(Program& program);
    void recomputeTransform();
    HRESULT startDraw(D3DPRIMITIVETYPE type, UINT primitiveCount, UINT stride, const void* vertices);

    enum Dirty : uint32_t {
        kDirtyDepth = 1 << 0,
        kDirtyRaster = 1 << 1,
        kDirtyBlend = 1 << 2,
        kDirtyProgram = 1 << 3,
        kDirtySampler = 1 << 4,
        kDirtyTexture = 1 << 5,
        kDirtyViewport = 1 << 6,
        kDirtyTarget = 1 << 7,
        kDirtyMasks = 1 << 8,
        kDirtyLayout = 1 << 9,
        kDirtyAll = 0xffffffffu,
    };
    void changed(uint32_t dirtyBits) { dirty |= dirtyBits; }

    ULONG references = 1;
    IDirect3D9* direct3d;
    SDL_Window* window;
    Uint32 windowId;
    SDL_GLContext context;
    D3DPRESENT_PARAMETERS presentation;
    UINT maxTexture = 2048;
    bool inScene = false;

    // The back buffer and the automatic depth-stencil buffer.
    GLuint backBufferTexture = 0;
    GLuint depthStencil = 0;
    Surface* backBuffer = nullptr;
    Surface* target = nullptr;  // holds a reference unless it is the back buffer

    std::unordered_set<Texture*> textures;  // every live texture, to orphan at the end
    std::array<IDirect3DBaseTexture9*, 8> stageTextures{};

    // Recorded Direct3D state.
    std::array<DWORD, 256> renderStates{};
    std::array<std::array<DWORD, 14>, 8> samplerStates{};
    std::array<std::array<DWORD, 33>, 8> stageStates{};
    D3DMATRIX world{}, view{}, projection{};
    D3DVIEWPORT9 viewport{};
    DWORD fvf = 0;

    // GL objects and what was last given to GL.
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLuint readFramebuffer = 0;
    std::unordered_map<uint64_t, GLuint> samplers;
    ProgramCache programs;
    Program* program = nullptr;
    DWORD appliedFvf = 0;
    UINT appliedStride = 0;
    uint32_t dirty = kDirtyAll;
    uint64_t transformVersion = 1;
    uint64_t viewportVersion = 1;
    uint64_t alphaRefVersion = 1;
    uint64_t factorVersion = 1;
    float combined[16] = {};  // world * view * projection * GL fix-up, for the program

    DrawBatch batch;
};

// A D3D colour as four floats in GL order.
void colorToFloats(D3DCOLOR color, float out[4]);

}  // namespace platform::d3d9
