// The Direct3D 9 device over an OpenGL 3.3 compatibility context on the
// window's SDL window (platform-internal). Its methods live in one file per
// concern, named beside each group below.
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
#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "d3d9.h"
#include "d3d9/device/AttributeBinder.h"
#include "d3d9/device/DeviceCaps.h"
#include "d3d9/device/DeviceLink.h"
#include "d3d9/device/DrawBatch.h"
#include "d3d9/device/RecordedState.h"
#include "d3d9/pipeline/FixedStages.h"
#include "d3d9/pipeline/ProgramLinker.h"
#include "d3d9/pipeline/RasterState.h"
#include "d3d9/pipeline/SamplerCache.h"
#include "d3d9/resources/RenderTargets.h"
#include "d3d9/resources/Surface.h"
#include "d3d9/resources/TextureStorage.h"
#include "d3d9/shaders/ShaderCode.h"

namespace platform::d3d9 {

class AdditionalSwapChain;
class ImplicitSwapChain;
class Query;
class StateBlock;
namespace shaders {
class LiveShader;
}

class Device final : public IDirect3DDevice9 {
public:
    // A device on the window (the device window, else the focus window), or
    // a failure code with *device null.
    static HRESULT create(IDirect3D9* direct3d, HWND focusWindow, DWORD behaviorFlags,
                          D3DPRESENT_PARAMETERS& parameters, Device** device);

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // ---- The device, its adapter and its windows (Device.cpp) ----
    HRESULT TestCooperativeLevel() override;
    UINT GetAvailableTextureMem() override;
    HRESULT EvictManagedResources() override;
    HRESULT GetDirect3D(IDirect3D9** direct3d) override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) override;
    HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) override;
    HRESULT SetCursorProperties(UINT xHotSpot, UINT yHotSpot, IDirect3DSurface9* cursorBitmap) override;
    void SetCursorPosition(int x, int y, DWORD flags) override;
    BOOL ShowCursor(BOOL show) override;

    // ---- Swap chains and presentation (Device.cpp) ----
    HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* presentationParameters,
                                      IDirect3DSwapChain9** swapChain) override;
    HRESULT GetSwapChain(UINT swapChain, IDirect3DSwapChain9** result) override;
    UINT GetNumberOfSwapChains() override { return UINT(1 + additionalChains.size()); }
    // What swap chain 0 answers to GetPresentParameters.
    const D3DPRESENT_PARAMETERS& presentationParameters() const { return presentation; }
    HRESULT Reset(D3DPRESENT_PARAMETERS* presentationParameters) override;
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                    const RGNDATA* dirtyRegion) override;
    HRESULT GetBackBuffer(UINT swapChain, UINT backBuffer, D3DBACKBUFFER_TYPE type,
                          IDirect3DSurface9** backBufferSurface) override;
    HRESULT GetRasterStatus(UINT swapChain, D3DRASTER_STATUS* rasterStatus) override;
    HRESULT SetDialogBoxMode(BOOL enableDialogs) override;
    void SetGammaRamp(UINT swapChain, DWORD flags, const D3DGAMMARAMP* ramp) override;
    void GetGammaRamp(UINT swapChain, D3DGAMMARAMP* ramp) override;

    // ---- Resources and targets (DeviceResources.cpp) ----
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, HANDLE* sharedHandle) override;
    HRESULT CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage, D3DFORMAT format,
                                D3DPOOL pool, IDirect3DVolumeTexture9** volumeTexture, HANDLE* sharedHandle) override;
    HRESULT CreateCubeTexture(UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DCubeTexture9** cubeTexture, HANDLE* sharedHandle) override;
    HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                               DWORD multisampleQuality, BOOL lockable, IDirect3DSurface9** surface,
                               HANDLE* sharedHandle) override;
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                      DWORD multisampleQuality, BOOL discard, IDirect3DSurface9** surface,
                                      HANDLE* sharedHandle) override;
    HRESULT UpdateSurface(IDirect3DSurface9* sourceSurface, const RECT* sourceRect,
                          IDirect3DSurface9* destinationSurface, const POINT* destPoint) override;
    HRESULT UpdateTexture(IDirect3DBaseTexture9* sourceTexture, IDirect3DBaseTexture9* destinationTexture) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destSurface) override;
    HRESULT GetFrontBufferData(UINT swapChain, IDirect3DSurface9* destSurface) override;
    HRESULT StretchRect(IDirect3DSurface9* sourceSurface, const RECT* sourceRect, IDirect3DSurface9* destSurface,
                        const RECT* destRect, D3DTEXTUREFILTERTYPE filter) override;
    HRESULT ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color) override;
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** surface, HANDLE* sharedHandle) override;
    HRESULT SetRenderTarget(DWORD renderTargetIndex, IDirect3DSurface9* renderTarget) override;
    HRESULT GetRenderTarget(DWORD renderTargetIndex, IDirect3DSurface9** renderTarget) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* newZStencil) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** zStencilSurface) override;

    // ---- Frames (Device.cpp) ----
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;

    // ---- Recorded state (DeviceState.cpp) ----
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
    HRESULT SetMaterial(const D3DMATERIAL9* material) override;
    HRESULT GetMaterial(D3DMATERIAL9* material) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override;
    HRESULT GetLight(DWORD index, D3DLIGHT9* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
    HRESULT SetClipPlane(DWORD index, const float* plane) override;
    HRESULT GetClipPlane(DWORD index, float* plane) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetClipStatus(const D3DCLIPSTATUS9* clipStatus) override;
    HRESULT GetClipStatus(D3DCLIPSTATUS9* clipStatus) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT ValidateDevice(DWORD* numPasses) override;
    HRESULT SetPaletteEntries(UINT paletteNumber, const PALETTEENTRY* entries) override;
    HRESULT GetPaletteEntries(UINT paletteNumber, PALETTEENTRY* entries) override;
    HRESULT SetCurrentTexturePalette(UINT paletteNumber) override;
    HRESULT GetCurrentTexturePalette(UINT* paletteNumber) override;
    HRESULT SetScissorRect(const RECT* rect) override;
    HRESULT GetScissorRect(RECT* rect) override;
    HRESULT SetSoftwareVertexProcessing(BOOL software) override;
    BOOL GetSoftwareVertexProcessing() override;
    HRESULT SetNPatchMode(float segments) override;
    float GetNPatchMode() override;

    // ---- State blocks (DeviceStateBlocks.cpp) and queries (DeviceQueries.cpp) ----
    HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9** stateBlock) override;
    HRESULT BeginStateBlock() override;
    HRESULT EndStateBlock(IDirect3DStateBlock9** stateBlock) override;
    HRESULT CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query) override;

    // ---- Drawing (DeviceDraw.cpp) ----
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE primitiveType, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE primitiveType, INT baseVertexIndex, UINT minVertexIndex,
                                 UINT numVertices, UINT startIndex, UINT primitiveCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE primitiveType, UINT primitiveCount, const void* vertexStreamZeroData,
                            UINT vertexStreamZeroStride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE primitiveType, UINT minVertexIndex, UINT numVertices,
                                   UINT primitiveCount, const void* indexData, D3DFORMAT indexDataFormat,
                                   const void* vertexStreamZeroData, UINT vertexStreamZeroStride) override;
    HRESULT ProcessVertices(UINT srcStartIndex, UINT destIndex, UINT vertexCount, IDirect3DVertexBuffer9* destBuffer,
                            IDirect3DVertexDeclaration9* vertexDecl, DWORD flags) override;
    HRESULT DrawRectPatch(UINT handle, const float* numSegs, const D3DRECTPATCH_INFO* rectPatchInfo) override;
    HRESULT DrawTriPatch(UINT handle, const float* numSegs, const D3DTRIPATCH_INFO* triPatchInfo) override;
    HRESULT DeletePatch(UINT handle) override;

    // ---- Vertex input: buffers, declarations, streams (DeviceVertexInput.cpp) ----
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer9** vertexBuffer, HANDLE* sharedHandle) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer9** indexBuffer, HANDLE* sharedHandle) override;
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* vertexElements,
                                    IDirect3DVertexDeclaration9** decl) override;
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* decl) override;
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** decl) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT GetFVF(DWORD* fvf) override;
    HRESULT SetStreamSource(UINT streamNumber, IDirect3DVertexBuffer9* streamData, UINT offsetInBytes,
                            UINT stride) override;
    HRESULT GetStreamSource(UINT streamNumber, IDirect3DVertexBuffer9** streamData, UINT* offsetInBytes,
                            UINT* stride) override;
    HRESULT SetStreamSourceFreq(UINT streamNumber, UINT setting) override;
    HRESULT GetStreamSourceFreq(UINT streamNumber, UINT* setting) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* indexData) override;
    HRESULT GetIndices(IDirect3DIndexBuffer9** indexData) override;

    // ---- Shaders and their constants (DeviceShaders.cpp) ----
    HRESULT CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
    HRESULT GetVertexShader(IDirect3DVertexShader9** shader) override;
    HRESULT SetVertexShaderConstantF(UINT startRegister, const float* constantData, UINT vector4fCount) override;
    HRESULT GetVertexShaderConstantF(UINT startRegister, float* constantData, UINT vector4fCount) override;
    HRESULT SetVertexShaderConstantI(UINT startRegister, const int* constantData, UINT vector4iCount) override;
    HRESULT GetVertexShaderConstantI(UINT startRegister, int* constantData, UINT vector4iCount) override;
    HRESULT SetVertexShaderConstantB(UINT startRegister, const BOOL* constantData, UINT boolCount) override;
    HRESULT GetVertexShaderConstantB(UINT startRegister, BOOL* constantData, UINT boolCount) override;
    HRESULT CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
    HRESULT GetPixelShader(IDirect3DPixelShader9** shader) override;
    HRESULT SetPixelShaderConstantF(UINT startRegister, const float* constantData, UINT vector4fCount) override;
    HRESULT GetPixelShaderConstantF(UINT startRegister, float* constantData, UINT vector4fCount) override;
    HRESULT SetPixelShaderConstantI(UINT startRegister, const int* constantData, UINT vector4iCount) override;
    HRESULT GetPixelShaderConstantI(UINT startRegister, int* constantData, UINT vector4iCount) override;
    HRESULT SetPixelShaderConstantB(UINT startRegister, const BOOL* constantData, UINT boolCount) override;
    HRESULT GetPixelShaderConstantB(UINT startRegister, BOOL* constantData, UINT boolCount) override;

    // Everything the device records between draws.
    const RecordedState& recorded() const { return state; }
    // A vertex buffer's GL name is going: bind every attribute afresh at the next draw.
    void forgetVertexAttributes() { attributes.forget(); }
    // The declaration SetFVF sets for an FVF code, made once; null for a code without a position.
    IDirect3DVertexDeclaration9* declarationForFvf(DWORD fvf);

    // ---- For textures and surfaces ----
    // Makes the device's context current; false when its window has gone.
    bool makeCurrent();
    // Draws what is gathered; called before anything reads or changes pixels.
    void flush();
    // Shaders tell the device they live and die, to be orphaned if it goes first.
    void adopt(shaders::LiveShader* shader) { liveShaders.insert(shader); }
    // A shader that goes takes its programs along (DeviceShaders.cpp).
    void forget(shaders::LiveShader* shader);
    // The live shaders' codes by bytecode, for creates of bytecode the device has.
    shaders::ShaderCodeCache& shaderCodes() { return codes; }

    // ---- For resources, state blocks and queries (DeviceResources.cpp) ----
    // Every live storage, state block and query: orphaned when the device
    // goes; Reset counts the default-pool storages.
    void adopt(TextureStorage* storage) { storages.insert(storage); }
    void forget(TextureStorage* storage) { storages.erase(storage); }
    void adopt(StateBlock* block) { stateBlocks.insert(block); }
    void forget(StateBlock* block) { stateBlocks.erase(block); }
    void adopt(Query* query) { queries.insert(query); }
    void forget(Query* query) { queries.erase(query); }
    // A GL texture is about to go: framebuffers holding it go first.
    void releasingTexture(GLuint texture);
    // One occlusion query is open at a time: opening one closes another.
    void occlusionOpening(Query* query);
    void occlusionClosed(Query* query);
    bool recordingStateBlock() const { return recording != nullptr; }

    // ---- For swap chains (Device.cpp) ----
    // Additional swap chains, in the order made: swap chains 1 and up.
    void adopt(AdditionalSwapChain* chain) { additionalChains.push_back(chain); }
    void forget(AdditionalSwapChain* chain);
    // Shows a back buffer in a window (the device's or another swap chain's).
    HRESULT presentInto(SDL_Window* target, IDirect3DSurface9* shown, const RECT* sourceRect, const RECT* destRect);
    // After Present each back buffer takes the next one's pixels.
    void rotateContents(const std::vector<IDirect3DSurface9*>& backBuffers);

private:
    Device(IDirect3D9* direct3d, SDL_Window* window, SDL_GLContext context, HWND focusWindow, DWORD behaviorFlags,
           const D3DPRESENT_PARAMETERS& parameters);
    ~Device();
    // Fills what the parameters leave to the device: the window's size, X8R8G8B8, one buffer.
    static void resolvePresentation(SDL_Window* window, D3DPRESENT_PARAMETERS& parameters);
    static bool backBufferCountAllowed(D3DPRESENT_PARAMETERS& parameters);
    // Made with D3DCREATE_SOFTWARE_VERTEXPROCESSING.
    bool softwareOnly() const { return (creation.BehaviorFlags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) != 0; }
    // The back buffers (BackBufferCount of them) and the automatic depth-stencil surface.
    bool createBackBuffer();
    static void destroyAll(std::vector<Surface*>& surfaces);
    void resetStates();
    Surface* surfaceOf(IDirect3DSurface9* surface) const;
    // Target 0, whose size the viewport and clears measure against.
    Surface* target() const { return targets.main(); }
    template <typename Made>
    HRESULT makeTexture(const FormatInfo* format, TextureStorage::Shape shape, DWORD usage, D3DPOOL pool, Made** out);
    HRESULT makeSurface(const char* call, UINT width, UINT height, D3DFORMAT format, DWORD usage, D3DPOOL pool,
                        D3DMULTISAMPLE_TYPE multiSample, IDirect3DSurface9** surface);
    // Present keeps a copy of the frame it shows once GetFrontBufferData was called.
    void keepPresentedFrame();
    // Everything GL was given is out of date (after Reset, after recording).
    void stateReplaced();

    // Turns recorded state into GL state before a batch is drawn.
    bool applyState();
    bool applyTarget();
    void applyViewport();
    void applyTextures();
    bool applyProgram(const VertexDeclaration& declaration);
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
    // Draws what is gathered before a recorded value changes.
    template <typename T>
    void flushBefore(const T& slot, const T& next) {
        if (std::memcmp(&slot, &next, sizeof(T)) != 0) {
            flush();
        }
    }
    // Drawing (DeviceDraw.cpp).
    const VertexDeclaration* userPointerLayout(UINT primitiveCount, const void* vertices, UINT stride) const;
    void gather(const VertexDeclaration& declaration, UINT stride, GLenum mode);
    void unsetUserPointerSources(bool indices);
    bool placeStreams(int64_t first, int64_t last, UINT instances, StreamSlots& slots);
    void readPackedStreamsFromCopies(const VertexDeclaration& declaration, const uint64_t (&ends)[RecordedState::kStreams],
                                     StreamSlots& slots);
    bool prepareBufferDraw(int64_t first, int64_t last, UINT instances);
    const BYTE* wrappedStreamVertex(GLenum mode, int64_t first, UINT count) const;
    UINT instanceCount() const;

    ULONG references = 1;
    IDirect3D9* direct3d;
    SDL_Window* window;
    Uint32 windowId;
    SDL_GLContext context;
    D3DPRESENT_PARAMETERS presentation;
    UINT maxTexture = 2048;
    GlLimits limits;  // of the context, for the caps
    bool inScene = false;

    // The render targets, the depth-stencil surface, the back buffer and the
    // automatic depth-stencil surface; the resources that live on the device.
    RenderTargets targets;
    std::unordered_set<TextureStorage*> storages;
    std::unordered_set<StateBlock*> stateBlocks;
    std::unordered_set<Query*> queries;
    Query* openOcclusion = nullptr;
    // What each texture unit has bound, and at which bind point.
    struct UnitBinding {
        GLenum kind = GL_TEXTURE_2D;
        GLuint texture = 0;
    };
    std::array<UnitBinding, RecordedState::kSamplers> unitBindings{};
    Surface* frontCopy = nullptr;  // the last presented frame, kept for GetFrontBufferData
    std::unique_ptr<ImplicitSwapChain> swapChain;  // GetSwapChain(0), made on first use
    std::vector<AdditionalSwapChain*> additionalChains;
    // While a state block records: the device's record, put aside.
    std::unique_ptr<RecordedState> recording;
    std::unordered_set<shaders::LiveShader*> liveShaders;  // every live shader, likewise
    shaders::ShaderCodeCache codes;

    RecordedState state;
    SharedDeviceLink link;  // cut when the device goes
    std::unordered_map<DWORD, ComRef<IDirect3DVertexDeclaration9>> fvfDeclarations;
    // Vertex shader float registers 256 and up, under software vertex processing.
    static constexpr UINT kSoftwareVertexConstants = 8192;
    std::vector<std::array<float, 4>> softwareConstants;
    D3DDEVICE_CREATION_PARAMETERS creation{};
    D3DGAMMARAMP gammaRamp{};
    BOOL cursorShown = FALSE;

    // GL objects and what was last given to GL.
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLuint packedStreamBuffer = 0;  // streams with UDEC3 or DEC3N elements, given w = 1
    GLuint indexBuffer = 0;
    FixedFunctionPipeline fixedFunction;
    ProgramLinker linker;
    RasterState raster;
    SamplerCache samplers;
    LinkedProgram* program = nullptr;
    const Stage* vertexHalf = nullptr;
    AttributeBinder attributes;
    uint32_t dirty = kDirtyAll;

    DrawBatch batch;
};

// A D3D colour as four floats in GL order.
void colorToFloats(D3DCOLOR color, float out[4]);

}  // namespace platform::d3d9
