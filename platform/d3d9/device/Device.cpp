// The device's life, its adapter and windows, frames and presentation.
// States are in DeviceState.cpp, resources in DeviceResources.cpp, drawing in
// DeviceDraw.cpp, vertex input in DeviceVertexInput.cpp, shaders in
// DeviceShaders.cpp.
#include "d3d9/device/Device.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "common/testing.h"
#include "d3d9/device/AdditionalSwapChain.h"
#include "d3d9/device/Direct3D.h"
#include "d3d9/device/ImplicitSwapChain.h"
#include "d3d9/device/NotImplemented.h"
#include "d3d9/device/Query.h"
#include "d3d9/device/StateBlock.h"
#include "d3d9/resources/Texture.h"
#include "d3d9/shaders/ShaderObject.h"
#include "win32/WindowBridge.h"

namespace platform::d3d9 {

// A D3DCOLOR packs alpha, red, green and blue from the top byte down, while out is in red, green,
// blue, alpha order. 0x80FF0000 gives {1, 0, 0, 0.502}.
void colorToFloats(D3DCOLOR color, float out[4]) {
    out[0] = float((color >> 16) & 0xff) / 255.0f;
    out[1] = float((color >> 8) & 0xff) / 255.0f;
    out[2] = float(color & 0xff) / 255.0f;
    out[3] = float((color >> 24) & 0xff) / 255.0f;
}

void Device::resolvePresentation(SDL_Window* window, D3DPRESENT_PARAMETERS& parameters) {
    // Each dimension is filled on its own: a width of 800 with a height of 0 in a 1024 by 768
    // window gives 800 by 768. The floor of 1 keeps a window without area from producing an empty
    // surface.
    if (parameters.BackBufferWidth == 0 || parameters.BackBufferHeight == 0) {
        int width = 0, height = 0;
        SDL_GL_GetDrawableSize(window, &width, &height);
        parameters.BackBufferWidth = parameters.BackBufferWidth ? parameters.BackBufferWidth : UINT(std::max(width, 1));
        parameters.BackBufferHeight =
            parameters.BackBufferHeight ? parameters.BackBufferHeight : UINT(std::max(height, 1));
    }
    if (parameters.BackBufferFormat == D3DFMT_UNKNOWN) {
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    }
    if (parameters.BackBufferCount == 0) {
        parameters.BackBufferCount = 1;
    }
}

// Direct3D 9 refuses more than three back buffers, and corrects the count.
bool Device::backBufferCountAllowed(D3DPRESENT_PARAMETERS& parameters) {
    // The corrected count is written to the caller's structure even though the call fails, so 5
    // becomes 3 and a second call with the same structure passes. A count of 0 passes here and
    // becomes 1 in resolvePresentation.
    if (parameters.BackBufferCount > D3DPRESENT_BACK_BUFFERS_MAX) {
        parameters.BackBufferCount = D3DPRESENT_BACK_BUFFERS_MAX;
        return false;
    }
    return true;
}

// On success the caller owns the device's single reference, and parameters holds the resolved
// size, format and count. Until the constructor runs, each failure has to undo its own GL work;
// after that the destructor does it.
HRESULT Device::create(IDirect3D9* direct3d, HWND focusWindow, DWORD behaviorFlags,
                       D3DPRESENT_PARAMETERS& parameters, Device** device) {
    *device = nullptr;
    if (!backBufferCountAllowed(parameters)) {
        return D3DERR_INVALIDCALL;
    }
    SDL_Window* window =
        platform::win32::sdlWindowOf(parameters.hDeviceWindow != nullptr ? parameters.hDeviceWindow : focusWindow);
    // SDL can only make a GL context for a window created with the OpenGL flag, so other windows
    // are refused before any GL call.
    if (window == nullptr || (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) == 0) {
        return D3DERR_INVALIDCALL;
    }
    // SDL reads these attributes when the context is created, so they must be set before
    // SDL_GL_CreateContext.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    // Compatibility: translated shaders use the built-in varyings and
    // gl_FragColor, and the fixed-function pipeline flat shading over them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        return D3DERR_NOTAVAILABLE;
    }
    // The order of the tests matters: epoxy asks the current context for its kind and version, so
    // the context must be current first. Version 33 stands for 3.3.
    if (SDL_GL_MakeCurrent(window, context) != 0 || !epoxy_is_desktop_gl() || epoxy_gl_version() < 33) {
        SDL_GL_DeleteContext(context);
        return D3DERR_NOTAVAILABLE;
    }
    resolvePresentation(window, parameters);
    auto* made = new Device(direct3d, window, context, focusWindow, behaviorFlags, parameters);
    // The device owns the context by now. Release drops the only reference, and the destructor
    // deletes the context, so it must not be deleted here as well.
    if (!made->createBackBuffer()) {
        made->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    // Immediate gives 0 (no wait for the vertical blank) and interval two gives 2. Everything
    // else, the default included, gives 1.
    int interval = parameters.PresentationInterval == UINT(D3DPRESENT_INTERVAL_IMMEDIATE) ? 0
                   : parameters.PresentationInterval == D3DPRESENT_INTERVAL_TWO    ? 2
                                                                                   : 1;
    // A driver may refuse an interval of 2; waiting for one blank is then the nearest setting. A
    // refusal of 0 or 1 is ignored.
    if (SDL_GL_SetSwapInterval(interval) != 0 && interval > 1) {
        SDL_GL_SetSwapInterval(1);
    }
    *device = made;
    return D3D_OK;
}

// The context must already be current, since the body reads GL limits and makes GL objects. The
// parameters must have been through resolvePresentation, because createBackBuffer uses the stored
// copy as it is.
Device::Device(IDirect3D9* owner, SDL_Window* sdlWindow, SDL_GLContext glContext, HWND focusWindow,
               DWORD behaviorFlags, const D3DPRESENT_PARAMETERS& parameters)
    : direct3d(owner), window(sdlWindow), windowId(SDL_GetWindowID(sdlWindow)), context(glContext),
      presentation(parameters), link(std::make_shared<DeviceLink>(DeviceLink{this})) {
    // This reference is given back at the very end of the destructor.
    direct3d->AddRef();
    creation = D3DDEVICE_CREATION_PARAMETERS{D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, focusWindow, behaviorFlags};
    // The identity ramp: multiplying by 257 spreads 0 to 255 over the full 16 bits, so 1 becomes
    // 257 and 255 becomes 65535.
    for (UINT i = 0; i < 256; ++i) {
        gammaRamp.red[i] = gammaRamp.green[i] = gammaRamp.blue[i] = WORD(i * 257);
    }
    limits = readGlLimits();
    maxTexture = limits.textureSize;
    glGenVertexArrays(1, &vertexArray);
    // The element array binding belongs to the bound vertex array object, so this must come before
    // the index buffer is bound below.
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &vertexBuffer);
    glGenBuffers(1, &indexBuffer);
    glGenBuffers(1, &packedStreamBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    // Rows in client memory are padded to 4 bytes in both directions: three pixels of 3 bytes take
    // 12 bytes, not 9.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Direct3D's flat shading takes the colour of a primitive's first vertex.
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    glFrontFace(GL_CCW);
    resetStates();
}

// The steps run from what refers to other objects down to what they rest on: recorded state,
// surfaces, objects still held elsewhere, then the context and the IDirect3D9 reference. Moving
// the context's deletion up would leave the earlier steps without GL.
Device::~Device() {
    // This is false when the window has gone; the teardown still runs, and releaseAll is told
    // which case it is.
    bool current = makeCurrent();
    // Gathered primitives are dropped, not drawn, as no one will see the frame.
    batch.clear();
    // While a state block records, the device's own record sits in recording. Moving it back lets
    // go of what the half-recorded state held, and the reset below then lets go of what the
    // device's record holds.
    if (recording != nullptr) {
        state = std::move(*recording);
        recording.reset();
    }
    // What the state holds goes first: textures and buffers tell the device.
    state.reset(presentation);
    fvfDeclarations.clear();
    // Buffers and declarations a module still holds outlive the context.
    link->device = nullptr;
    if (frontCopy != nullptr) {
        // The field is emptied before the surface is destroyed, so nothing reached from there
        // finds a dying surface in it.
        Surface::destroyImplicit(std::exchange(frontCopy, nullptr));
    }
    targets.releaseAll(current);
    // Resources still held by others lose their GL objects with the context.
    for (TextureStorage* storage : storages) {
        // The loop walks the set itself, so orphan must not call back into forget: erasing the
        // current element would invalidate the iterator. The same holds for the three loops below.
        storage->orphan();
    }
    storages.clear();
    for (StateBlock* block : stateBlocks) {
        block->orphan();
    }
    for (Query* query : queries) {
        query->orphan();
    }
    for (shaders::LiveShader* shader : liveShaders) {
        shader->orphan();
    }
    liveShaders.clear();
    // With the window gone the context could not be made current, so the thread is left with no
    // current context before the deletion.
    if (!current) {
        SDL_GL_MakeCurrent(nullptr, nullptr);
    }
    SDL_GL_DeleteContext(context);
    direct3d->Release();
}

// Needs the resolved presentation parameters and the GL limits. A false result leaves cleaning up
// the device to the caller, but surfaces not yet given to targets are destroyed here.
bool Device::createBackBuffer() {
    const UINT width = presentation.BackBufferWidth;
    const UINT height = presentation.BackBufferHeight;
    const FormatInfo* format = findFormat(presentation.BackBufferFormat);
    if (width > maxTexture || height > maxTexture) {
        return false;
    }
    // An unknown format, or one that cannot be a render target, is replaced with A8R8G8B8 instead
    // of failing the device.
    if (format == nullptr || !format->can(kUseRenderTarget)) {
        format = findFormat(D3DFMT_A8R8G8B8);
    }
    HRESULT result = D3D_OK;
    std::vector<Surface*> backs;
    for (UINT i = 0; i < presentation.BackBufferCount; ++i) {
        Surface* back =
            Surface::create(this, *format, width, height, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, true, &result);
        if (back == nullptr) {
            destroyAll(backs);
            return false;
        }
        backs.push_back(back);
    }
    Surface* depth = nullptr;
    if (presentation.EnableAutoDepthStencil) {
        const FormatInfo* depthFormat = findFormat(presentation.AutoDepthStencilFormat);
        // The same leniency for depth: a format that is unknown or not a depth format becomes
        // D24S8.
        if (depthFormat == nullptr || !depthFormat->depth()) {
            depthFormat = findFormat(D3DFMT_D24S8);
        }
        depth = Surface::create(this, *depthFormat, width, height, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, true,
                                &result);
        if (depth == nullptr) {
            destroyAll(backs);
            return false;
        }
    }
    // The surfaces pass to targets here, so the failure return below must not destroy them again.
    targets.adoptImplicit(std::move(backs), depth);
    GLuint framebuffer = targets.drawFramebuffer(this);
    if (framebuffer == 0) {
        return false;
    }
    // Direct3D leaves new buffers undefined; start from opaque black.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // glClear obeys the scissor test and the write masks, so all of them are opened first;
    // otherwise parts of the buffers could keep undefined contents.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xff);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    for (UINT i = 1; i < targets.backBufferCount(); ++i) {
        glClearNamedFramebufferfv(targets.framebufferOf(*targets.backBuffer(i)), GL_COLOR, 0,
                                  std::array<GLfloat, 4>{0, 0, 0, 1}.data());
    }
    // The GL state set above bypassed the recorded state. Marking it dirty makes the next draw set
    // it again.
    changed(kDirtyTarget | kDirtyMasks | kDirtyDepth | kDirtyRaster);
    return true;
}

void Device::destroyAll(std::vector<Surface*>& surfaces) {
    for (Surface* surface : surfaces) {
        Surface::destroyImplicit(surface);
    }
    surfaces.clear();
}

// Every path that touches GL needs this first, as the application may have made another context
// current since the last call.
bool Device::makeCurrent() {
    // The window is looked up by its id and only the pointers are compared, so a destroyed window
    // is never dereferenced, and a new window at the same address but with another id does not
    // match.
    if (SDL_GetWindowFromID(windowId) != window) {
        return false;  // the window has gone
    }
    if (SDL_GL_GetCurrentContext() != context) {
        return SDL_GL_MakeCurrent(window, context) == 0;
    }
    return true;
}

HRESULT Device::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    if (riid == IID_IUnknown || riid == IID_IDirect3DDevice9) {
        AddRef();
        *object = static_cast<IDirect3DDevice9*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG Device::AddRef() { return ++references; }

ULONG Device::Release() {
    // The count is copied to a local because delete this ends the life of the field, and the value
    // is still returned afterwards.
    ULONG left = --references;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT Device::GetDirect3D(IDirect3D9** result) {
    if (result == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    direct3d->AddRef();
    *result = direct3d;
    return D3D_OK;
}

HRESULT Device::GetDeviceCaps(D3DCAPS9* caps) {
    if (caps == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    describeCaps(*caps, limits);
    return D3D_OK;
}

HRESULT Device::GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) {
    if (swapChain >= GetNumberOfSwapChains() || mode == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    mode->Width = presentation.BackBufferWidth;
    mode->Height = presentation.BackBufferHeight;
    // A rate of 0 means the application left it to the default, and 60 Hz is reported for it.
    mode->RefreshRate = presentation.FullScreen_RefreshRateInHz ? presentation.FullScreen_RefreshRateInHz : 60;
    mode->Format = D3DFMT_X8R8G8B8;
    return D3D_OK;
}

// The device counts as lost only when its window has gone or the context cannot be made current.
HRESULT Device::TestCooperativeLevel() { return makeCurrent() ? D3D_OK : D3DERR_DEVICELOST; }

// 512 shifted left by 20 is 536,870,912 bytes. The answer does not shrink as textures are made.
UINT Device::GetAvailableTextureMem() {
    // GL does not say; a figure in the range of the cards this code was written for.
    return 512u << 20;
}

HRESULT Device::EvictManagedResources() { return D3D_OK; }

HRESULT Device::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) {
    if (parameters == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *parameters = creation;
    return D3D_OK;
}

HRESULT Device::SetCursorProperties(UINT, UINT, IDirect3DSurface9*) {
    return notImplemented("IDirect3DDevice9::SetCursorProperties");
}

void Device::SetCursorPosition(int, int, DWORD) { notImplemented("IDirect3DDevice9::SetCursorPosition"); }

// Returns the previous setting, as Direct3D does: the first ShowCursor(TRUE) answers FALSE.
BOOL Device::ShowCursor(BOOL show) {
    // The device's own cursor image is not drawn; the window system's cursor stays as it is.
    return std::exchange(cursorShown, show);
}

HRESULT Device::GetRasterStatus(UINT swapChain, D3DRASTER_STATUS* rasterStatus) {
    if (swapChain >= GetNumberOfSwapChains() || rasterStatus == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    return notImplemented("IDirect3DDevice9::GetRasterStatus");
}

HRESULT Device::SetDialogBoxMode(BOOL) { return notImplemented("IDirect3DDevice9::SetDialogBoxMode"); }

// The ramp is kept for GetGammaRamp; the window's pixels are not changed by it.
void Device::SetGammaRamp(UINT swapChain, DWORD, const D3DGAMMARAMP* ramp) {
    // Neither ramp call can report an error, so a null pointer or another swap chain is passed
    // over. GetGammaRamp then leaves the caller's ramp untouched.
    if (swapChain == 0 && ramp != nullptr) {
        gammaRamp = *ramp;
    }
}

void Device::GetGammaRamp(UINT swapChain, D3DGAMMARAMP* ramp) {
    if (swapChain == 0 && ramp != nullptr) {
        *ramp = gammaRamp;
    }
}

HRESULT Device::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* parameters, IDirect3DSwapChain9** swapChain) {
    if (swapChain == nullptr || parameters == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *swapChain = nullptr;
    if (!backBufferCountAllowed(*parameters)) {
        return D3DERR_INVALIDCALL;
    }
    if (!parameters->Windowed) {
        std::fprintf(stderr, "d3d9: CreateAdditionalSwapChain refused: only windowed swap chains are made\n");
        return D3DERR_INVALIDCALL;
    }
    SDL_Window* chainWindow = platform::win32::sdlWindowOf(parameters->hDeviceWindow != nullptr
                                                               ? parameters->hDeviceWindow
                                                               : creation.hFocusWindow);
    // The device's one context is later made current on this window to present, so the window must
    // be an OpenGL one too.
    if (chainWindow == nullptr || (SDL_GetWindowFlags(chainWindow) & SDL_WINDOW_OPENGL) == 0 || !makeCurrent()) {
        return D3DERR_INVALIDCALL;
    }
    // The defaults are filled in on a copy, so a failed surface creation below does not leave them
    // in the caller's structure.
    D3DPRESENT_PARAMETERS resolved = *parameters;
    resolvePresentation(chainWindow, resolved);
    std::vector<IDirect3DSurface9*> backBuffers;
    for (UINT i = 0; i < resolved.BackBufferCount; ++i) {
        IDirect3DSurface9* surface = nullptr;
        const HRESULT made = CreateRenderTarget(resolved.BackBufferWidth, resolved.BackBufferHeight,
                                                resolved.BackBufferFormat, D3DMULTISAMPLE_NONE, 0, FALSE, &surface,
                                                nullptr);
        if (FAILED(made)) {
            // All or nothing: the surfaces made before the failing one are released, and the
            // failure code of that one is returned.
            for (IDirect3DSurface9* madeBefore : backBuffers) {
                madeBefore->Release();
            }
            return made;
        }
        backBuffers.push_back(surface);
    }
    *parameters = resolved;
    *swapChain = new AdditionalSwapChain(*this, chainWindow, resolved, std::move(backBuffers));
    return D3D_OK;
}

void Device::forget(AdditionalSwapChain* chain) {
    // The order of the rest is kept, but their numbers move down: once chain 1 of three goes, the
    // former chain 2 answers to index 1. A chain not in the list changes nothing.
    additionalChains.erase(std::remove(additionalChains.begin(), additionalChains.end(), chain),
                           additionalChains.end());
}

HRESULT Device::GetSwapChain(UINT index, IDirect3DSwapChain9** result) {
    if (result == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *result = nullptr;
    // Index 0 is the device's own chain, so an index equal to the size is still valid: with two
    // additional chains 0, 1 and 2 are accepted and 3 is refused.
    if (index > additionalChains.size()) {
        return D3DERR_INVALIDCALL;
    }
    if (index > 0) {
        *result = additionalChains[index - 1];
    } else {
        if (swapChain == nullptr) {
            swapChain = std::make_unique<ImplicitSwapChain>(*this);
        }
        *result = swapChain.get();
    }
    (*result)->AddRef();
    return D3D_OK;
}

// ---- Frames ----

namespace {

// Rectangles that do not meet give an inverted result, not an empty one at zero: 0 to 100 with 150
// to 200 gives left 150 and right 100. Callers must test for right <= left and bottom <= top.
RECT intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

// Encodes linear light as sRGB, as SRGBWRITEENABLE does for draws.
float srgbEncoded(float c) {
    // Near black the curve is a straight line, above it a power curve: 0.5 becomes about 0.735.
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

}  // namespace

// Clear fills the viewport (each surface whole when the viewport covers all
// of target 0), or the parts of the given rectangles inside it, within the
// scissor rectangle when the scissor test is on, on every colour target and
// on the depth-stencil surface, each within its own size. A count without
// rectangles clears as no rectangles do; rectangles with a count of 0 clear
// nothing.
HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
    if ((flags & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) == 0) {
        return D3DERR_INVALIDCALL;
    }
    // Primitives gathered before the clear must reach the targets first, or they would be drawn
    // over it.
    flush();
    if (!makeCurrent()) {
        return D3DERR_DEVICELOST;
    }
    // Asking for depth or stencil without such a surface refuses the whole call, so the colour
    // targets are not cleared either.
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0 && !targets.hasDepth()) {
        return D3DERR_INVALIDCALL;
    }
    // From here on a count of 0 means that there are no rectangles and the whole bounds are
    // cleared.
    if (rects == nullptr) {
        count = 0;
    } else if (count == 0) {
        return D3D_OK;
    }
    float rgba[4];
    colorToFloats(color, rgba);
    // Only red, green and blue are encoded; alpha stays linear.
    if (state.renderStates[D3DRS_SRGBWRITEENABLE] != FALSE) {
        for (int c = 0; c < 3; ++c) {
            rgba[c] = srgbEncoded(rgba[c]);
        }
    }
    glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearDepth(std::clamp(z, 0.0f, 1.0f));
    glDepthMask(GL_TRUE);
    glClearStencil(GLint(stencil & 0xff));
    glStencilMask(0xff);

    const D3DVIEWPORT9& viewport = state.viewport;
    RECT bounds{LONG(viewport.X), LONG(viewport.Y), LONG(viewport.X + viewport.Width),
                LONG(viewport.Y + viewport.Height)};
    const bool wholeView = bounds.left <= 0 && bounds.top <= 0 && bounds.right >= LONG(target()->width()) &&
                           bounds.bottom >= LONG(target()->height());
    // Opening the bounds lets surfaces larger than target 0 be cleared whole. With a 640 by 480
    // target and viewport, a 1024 by 768 depth surface is cleared to its own edges, not just to
    // 640 by 480.
    if (wholeView) {
        bounds = RECT{0, 0, INT_MAX, INT_MAX};
    }
    if (state.renderStates[D3DRS_SCISSORTESTENABLE] != FALSE) {
        bounds = intersect(bounds, state.scissor);
    }
    auto clearSurface = [&](const Surface& surface, GLuint framebuffer, GLbitfield mask) {
        const RECT inside = intersect(bounds, RECT{0, 0, LONG(surface.width()), LONG(surface.height())});
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        for (DWORD i = 0; i < (count == 0 ? 1 : count); ++i) {
            const RECT area = count == 0 ? inside
                                         : intersect(inside, RECT{rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2});
            // Skipping empty areas also keeps negative sizes from glScissor, which rejects them
            // and would leave the previous rectangle in force.
            if (area.right <= area.left || area.bottom <= area.top) {
                continue;
            }
            // A clear of the whole surface goes without scissor: GL's fast path.
            if (area.left == 0 && area.top == 0 && UINT(area.right) == surface.width() &&
                UINT(area.bottom) == surface.height()) {
                glDisable(GL_SCISSOR_TEST);
            } else {
                glEnable(GL_SCISSOR_TEST);
                // The y coordinates go in unflipped, because the offscreen rows run top-down as
                // Direct3D's do.
                glScissor(area.left, area.top, area.right - area.left, area.bottom - area.top);
            }
            glClear(mask);
        }
    };
    if (flags & D3DCLEAR_TARGET) {
        for (DWORD i = 0; i < RenderTargets::kColors; ++i) {
            if (const Surface* surface = targets.color(i)) {
                clearSurface(*surface, targets.framebufferOf(*surface), GL_COLOR_BUFFER_BIT);
            }
        }
    }
    // The stencil bit is dropped when the surface has no stencil. If only stencil was asked for,
    // the mask is 0, nothing is cleared and the call still succeeds.
    const GLbitfield depthMask = ((flags & D3DCLEAR_ZBUFFER) ? GL_DEPTH_BUFFER_BIT : 0) |
                                 ((flags & D3DCLEAR_STENCIL) && targets.hasStencil() ? GL_STENCIL_BUFFER_BIT : 0);
    if (depthMask != 0) {
        // A depth-stencil surface smaller than target 0 draws through one of
        // the target's size: that one is cleared.
        const Surface& depth = *targets.depth();
        const bool spare = depth.width() < target()->width() || depth.height() < target()->height();
        if (spare) {
            clearSurface(*target(), targets.drawFramebuffer(this), depthMask);
        } else {
            clearSurface(depth, targets.framebufferOf(depth), depthMask);
        }
    }
    glDisable(GL_SCISSOR_TEST);
    targets.drawn();
    // The framebuffer binding and the write masks were changed behind the recorded state, so the
    // next draw must set them again.
    changed(kDirtyTarget | kDirtyMasks | kDirtyDepth);
    return D3D_OK;
}

HRESULT Device::BeginScene() {
    if (inScene) {
        return D3DERR_INVALIDCALL;
    }
    inScene = true;
    return D3D_OK;
}

HRESULT Device::EndScene() {
    if (!inScene) {
        return D3DERR_INVALIDCALL;
    }
    inScene = false;
    // Ending the scene draws what is still gathered, so the batch does not wait for Present.
    flush();
    return D3D_OK;
}

HRESULT Device::Present(const RECT* sourceRect, const RECT* destRect, HWND, const RGNDATA*) {
    flush();
    if (!makeCurrent()) {
        return D3DERR_DEVICELOST;
    }
    // The copy must be taken before the rotation below, while back buffer 0 still holds the frame
    // being shown.
    keepPresentedFrame();
    const HRESULT shown = presentInto(window, targets.backBuffer(), sourceRect, destRect);
    // A failed present leaves the buffers in place, so the same frame can be presented again.
    if (SUCCEEDED(shown)) {
        targets.rotateBackBuffers();
    }
    return shown;
}

// The context is made current on another swap chain's window for the copy
// and its swap, then on the device's window again.
HRESULT Device::presentInto(SDL_Window* target, IDirect3DSurface9* shownSurface, const RECT* sourceRect,
                            const RECT* destRect) {
    flush();
    const Surface* shown = surfaceOf(shownSurface);
    if (shown == nullptr || !makeCurrent()) {
        return D3DERR_DEVICELOST;
    }
    // Looked up while the device's window is current. The name stays valid after the switch below,
    // since framebuffer objects belong to the context and not to the window.
    const GLuint read = targets.framebufferOf(*shown);
    if (target != window && SDL_GL_MakeCurrent(target, context) != 0) {
        return D3DERR_DEVICELOST;
    }
    int windowWidth = 0, windowHeight = 0;
    SDL_GL_GetDrawableSize(target, &windowWidth, &windowHeight);
    const RECT source = sourceRect ? *sourceRect : RECT{0, 0, LONG(shown->width()), LONG(shown->height())};
    const RECT dest = destRect ? *destRect : RECT{0, 0, windowWidth, windowHeight};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The back buffer's rows run top-down, the window's bottom-up.
    bool scaled = (source.right - source.left) != (dest.right - dest.left) ||
                  (source.bottom - source.top) != (dest.bottom - dest.top);
    // The destination's y values are given in reverse to turn the picture over: in a window 600
    // high, top 100 and bottom 300 become 500 and 300. Linear filtering is used only when the
    // sizes differ; an unscaled copy stays exact.
    glBlitFramebuffer(source.left, source.top, source.right, source.bottom, dest.left, windowHeight - dest.top,
                      dest.right, windowHeight - dest.bottom, GL_COLOR_BUFFER_BIT, scaled ? GL_LINEAR : GL_NEAREST);
    SDL_GL_SwapWindow(target);
    if (target != window) {
        // makeCurrent compares only the context, not the window it is attached to, so it would not
        // notice that later work was still attached to the other window.
        SDL_GL_MakeCurrent(window, context);
    }
    changed(kDirtyTarget);
    return D3D_OK;
}

void Device::rotateContents(const std::vector<IDirect3DSurface9*>& backBuffers) {
    // Neighbouring swaps carry the first buffer's pixels to the end: A B C becomes B A C, then B C
    // A. The surface objects stay where they are, so pointers to them remain good. Writing i + 1 <
    // size() also copes with an empty list, where size() - 1 would wrap around.
    for (size_t i = 0; i + 1 < backBuffers.size(); ++i) {
        Surface::swapPixels(*surfaceOf(backBuffers[i]), *surfaceOf(backBuffers[i + 1]));
    }
    changed(kDirtyTarget);
}

}  // namespace platform::d3d9
