// The device's resources and targets: textures of the three kinds, surfaces
// of their own, the render and depth-stencil targets, and the copies between
// surfaces.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "common/testing.h"
#include "d3d9/device/AdditionalSwapChain.h"
#include "d3d9/device/Device.h"
#include "d3d9/device/Query.h"
#include "d3d9/resources/CubeTexture.h"
#include "d3d9/resources/Texture.h"
#include "d3d9/resources/VolumeTexture.h"

namespace platform::d3d9 {

namespace {

// One line the first time a call refuses a combination, so that a demo
// maker sees why a resource is missing.
void reportRefusal(const char* call, D3DFORMAT format, DWORD usage, D3DPOOL pool, const char* why) {
    // The set is keyed by the finished line, so the same format refused with another usage, pool
    // or reason is reported once more. The mutex guards the set and keeps the lines whole when
    // several threads create resources.
    static std::mutex guard;
    static std::set<std::string> reported;
    char line[256];
    // The string made by std::to_string lives until the end of this statement, which is long
    // enough for snprintf to read it. A line longer than the buffer is cut, not overrun.
    std::snprintf(line, sizeof line, "d3d9: %s refuses format %s (usage 0x%x, pool %u): %s", call,
                  findFormat(format) != nullptr ? findFormat(format)->name : std::to_string(DWORD(format)).c_str(),
                  unsigned(usage), unsigned(pool), why);
    std::lock_guard<std::mutex> lock(guard);
    if (reported.insert(line).second) {
        std::fprintf(stderr, "%s\n", line);
    }
}

// What every resource creation checks: its format is known and can serve
// the usage, the pool suits the usage.
const FormatInfo* formatFor(const char* call, D3DFORMAT format, DWORD usage, D3DPOOL pool, D3DRESOURCETYPE type) {
    // Returns null for a refusal, after reporting it. The callers pass that null on or turn it
    // into D3DERR_INVALIDCALL themselves.
    const FormatInfo* info = findFormat(format);
    const bool gpuOnly = (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) != 0;
    // The first condition that holds gives the reason, so the order matters: an unknown format is
    // named as such before its support for the usage is asked about, and the rule on pools comes
    // last.
    const char* why = info == nullptr                                   ? "the device has no such format"
                      : pool > D3DPOOL_SCRATCH                          ? "no such pool"
                      : FAILED(checkFormatSupport(format, usage, type)) ? "not for this use (see CheckDeviceFormat)"
                      : gpuOnly && pool != D3DPOOL_DEFAULT              ? "targets live in D3DPOOL_DEFAULT"
                                                                        : nullptr;
    if (why != nullptr) {
        reportRefusal(call, format, usage, pool, why);
        return nullptr;
    }
    return info;
}

// Levels 0 means a full chain; more than a full chain is cut to it.
UINT resolveLevels(UINT levels, DWORD usage, const FormatInfo& format, UINT width, UINT height, UINT depth) {
    // The chain runs down to 1x1x1: 256x64 has 9 levels, so a request for 0 or for 20 gives 9, and
    // a request for 3 gives 3.
    const UINT chain = fullChainLength(width, height, depth);
    // With automatic mipmaps the number asked for is ignored. A format that cannot have them
    // generated gets a single level; the creation does not fail.
    if ((usage & D3DUSAGE_AUTOGENMIPMAP) != 0) {
        return format.can(kUseAutoMipmap) ? chain : 1;
    }
    return levels == 0 ? chain : std::min(levels, chain);
}

}  // namespace

// ---- Storage bookkeeping ----

void Device::releasingTexture(GLuint texture) {
    // Framebuffers kept for this texture must be dropped with it, or a new texture given the same
    // name would be taken for the old attachment.
    targets.framebuffers().forget(texture);
    // GL unbinds a deleted texture from every unit, and may give its name again.
    for (UnitBinding& unit : unitBindings) {
        // The cached binding has to follow, or a later texture with the reused name would look as
        // if it were already bound to this unit and the bind could be skipped.
        if (unit.texture == texture) {
            unit = UnitBinding{};
        }
    }
    changed(kDirtyTarget);
}

// One occlusion query at most is open on the device, as GL has a single active query for each
// target. The assignment follows close(), so the new query is recorded even if closing the old one
// cleared openOcclusion through occlusionClosed.
void Device::occlusionOpening(Query* query) {
    if (openOcclusion != nullptr && openOcclusion != query) {
        openOcclusion->close();
    }
    openOcclusion = query;
}

// A query that is no longer the open one may report its closing late; the comparison keeps that
// from clearing the entry of the query that took its place.
void Device::occlusionClosed(Query* query) {
    if (openOcclusion == query) {
        openOcclusion = nullptr;
    }
}

// Null comes back both for a null surface and for one of another device. Callers that accept null,
// such as SetRenderTarget, must therefore look at the original pointer too to tell the two apart.
Surface* Device::surfaceOf(IDirect3DSurface9* surface) const {
    auto* ours = static_cast<Surface*>(surface);
    return ours != nullptr && ours->owner() == this ? ours : nullptr;
}

// The common path of the three texture kinds. It expects format to be null when formatFor refused,
// and writes out only on success, so the caller's pointer keeps its null on every failure. The new
// object takes over the storage.
template <typename Made>
HRESULT Device::makeTexture(const FormatInfo* format, TextureStorage::Shape shape, DWORD usage, D3DPOOL pool,
                            Made** out) {
    // A zero size is refused here, before the level count is worked out from it. Volumes must meet
    // a limit of their own on all three sides, on top of the one for width and height.
    if (format == nullptr || shape.width == 0 || shape.height == 0 || shape.depth == 0 ||
        std::max({shape.width, shape.height}) > maxTexture || (shape.kind == GL_TEXTURE_3D && std::max({shape.width, shape.height, shape.depth}) > limits.volumeExtent)) {
        return D3DERR_INVALIDCALL;
    }
    // A test can make the next creation fail here. All three kinds answer to the name
    // "CreateTexture", and arguments refused above do not use the failure up.
    if (platform::testing::consumeFailure("CreateTexture")) {
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    // From here on the level count is the real one: storage is never asked for 0 levels or for
    // more than the full chain.
    shape.levels = resolveLevels(shape.levels, usage, *format, shape.width, shape.height, shape.depth);
    HRESULT result = D3D_OK;
    std::unique_ptr<TextureStorage> storage = TextureStorage::create(this, *format, shape, usage, pool, &result);
    if (storage == nullptr) {
        return result;
    }
    *out = new Made(std::move(storage));
    return D3D_OK;
}

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture9** texture, HANDLE*) {
    if (texture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    // makeTexture deduces the class to build from this pointer's type. It stays null on failure,
    // so the application gets null along with the error.
    Texture* made = nullptr;
    HRESULT result = makeTexture(formatFor("CreateTexture", format, usage, pool, D3DRTYPE_TEXTURE),
                                 TextureStorage::Shape{GL_TEXTURE_2D, width, height, 1, levels}, usage, pool, &made);
    *texture = made;
    return result;
}

HRESULT Device::CreateCubeTexture(UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DCubeTexture9** cubeTexture, HANDLE*) {
    if (cubeTexture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *cubeTexture = nullptr;
    // A cube face is square, so the one edge length serves as width and height, and depth is 1 for
    // the size checks and the chain length.
    CubeTexture* made = nullptr;
    HRESULT result =
        makeTexture(formatFor("CreateCubeTexture", format, usage, pool, D3DRTYPE_CUBETEXTURE),
                    TextureStorage::Shape{GL_TEXTURE_CUBE_MAP, edgeLength, edgeLength, 1, levels}, usage, pool, &made);
    *cubeTexture = made;
    return result;
}

HRESULT Device::CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage, D3DFORMAT format,
                                    D3DPOOL pool, IDirect3DVolumeTexture9** volumeTexture, HANDLE*) {
    if (volumeTexture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *volumeTexture = nullptr;
    // Automatic mipmaps are dropped for volumes instead of refused: the flag is masked out of the
    // format check and of the storage alike. The levels argument then counts as usual, so 16x8x4
    // with levels 0 gets 5 levels.
    VolumeTexture* made = nullptr;
    HRESULT result = makeTexture(
        formatFor("CreateVolumeTexture", format, usage & ~D3DUSAGE_AUTOGENMIPMAP, pool, D3DRTYPE_VOLUMETEXTURE),
        TextureStorage::Shape{GL_TEXTURE_3D, width, height, depth, levels}, usage & ~D3DUSAGE_AUTOGENMIPMAP, pool,
        &made);
    *volumeTexture = made;
    return result;
}

// The common path of the three calls that make a surface on its own; call is the name shown in a
// refusal report. The out pointer is cleared before any check, so it is null after every failure
// but the one where it was null itself.
HRESULT Device::makeSurface(const char* call, UINT width, UINT height, D3DFORMAT format, DWORD usage, D3DPOOL pool,
                            D3DMULTISAMPLE_TYPE multiSample, IDirect3DSurface9** surface) {
    if (surface == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *surface = nullptr;
    const FormatInfo* info = formatFor(call, format, usage, pool, D3DRTYPE_SURFACE);
    // Multisampled surfaces are not offered (CheckDeviceMultiSampleType says so).
    if (info == nullptr || width == 0 || height == 0 || width > maxTexture || height > maxTexture ||
        multiSample != D3DMULTISAMPLE_NONE) {
        return D3DERR_INVALIDCALL;
    }
    HRESULT result = D3D_OK;
    *surface = Surface::create(this, *info, width, height, usage, pool, false, &result);
    return result;
}

// The unnamed parameters, multisample quality and lockable, have no effect.
HRESULT Device::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample, DWORD,
                                   BOOL, IDirect3DSurface9** surface, HANDLE*) {
    return makeSurface("CreateRenderTarget", width, height, format, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, multiSample,
                       surface);
}

// Multisample quality and the discard flag are ignored here as well; the usage passed on is what
// makes the format check ask for a depth format.
HRESULT Device::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                          DWORD, BOOL, IDirect3DSurface9** surface, HANDLE*) {
    return makeSurface("CreateDepthStencilSurface", width, height, format, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT,
                       multiSample, surface);
}

HRESULT Device::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DSurface9** surface, HANDLE*) {
    // Plain surfaces are never managed in Direct3D 9.
    if (pool == D3DPOOL_MANAGED) {
        // This refusal comes before makeSurface, which would have cleared the pointer, so it is
        // done here.
        if (surface != nullptr) {
            *surface = nullptr;
        }
        return D3DERR_INVALIDCALL;
    }
    return makeSurface("CreateOffscreenPlainSurface", width, height, format, 0, pool, D3DMULTISAMPLE_NONE, surface);
}

// ---- Targets ----

HRESULT Device::SetRenderTarget(DWORD index, IDirect3DSurface9* renderTarget) {
    Surface* next = surfaceOf(renderTarget);
    // A null surface is allowed for targets 1 and up, where it clears the slot, but target 0 must
    // have one. A surface that is not null but belongs to another device, or was not made as a
    // render target, is refused.
    if (index >= RenderTargets::kColors || (renderTarget != nullptr && (next == nullptr || !next->isRenderTarget())) ||
        (index == 0 && next == nullptr)) {
        return D3DERR_INVALIDCALL;
    }
    if (next == targets.color(index)) {
        return D3D_OK;
    }
    // The flush comes before the switch, so that draws still pending go to the target they were
    // issued for.
    flush();
    targets.setColor(index, next);
    changed(kDirtyTarget | kDirtyDepth);
    if (index != 0) {
        return D3D_OK;
    }
    // Target 0 sets the viewport and the scissor rectangle to the whole target.
    D3DVIEWPORT9 whole{0, 0, next->width(), next->height(), 0.0f, 1.0f};
    RECT all{0, 0, LONG(next->width()), LONG(next->height())};
    SetScissorRect(&all);
    return SetViewport(&whole);
}

HRESULT Device::GetRenderTarget(DWORD index, IDirect3DSurface9** renderTarget) {
    // The caller gets a reference of its own and must release it. An empty slot gives
    // D3DERR_NOTFOUND with the pointer set to null.
    if (index >= RenderTargets::kColors || renderTarget == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *renderTarget = targets.color(index);
    if (*renderTarget == nullptr) {
        return D3DERR_NOTFOUND;
    }
    (*renderTarget)->AddRef();
    return D3D_OK;
}

HRESULT Device::SetDepthStencilSurface(IDirect3DSurface9* surface) {
    Surface* next = surfaceOf(surface);
    // Null is valid and takes the depth-stencil surface away; it is only a surface of another
    // device or of the wrong kind that fails.
    if (surface != nullptr && (next == nullptr || !next->isDepthStencil())) {
        return D3DERR_INVALIDCALL;
    }
    // Setting the same surface again costs nothing. On a change, pending draws are flushed first,
    // as they were made against the old depth buffer.
    if (next != targets.depth()) {
        flush();
        targets.setDepth(next);
        changed(kDirtyTarget | kDirtyDepth);
    }
    return D3D_OK;
}

HRESULT Device::GetDepthStencilSurface(IDirect3DSurface9** surface) {
    if (surface == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *surface = targets.depth();
    if (*surface == nullptr) {
        return D3DERR_NOTFOUND;
    }
    (*surface)->AddRef();
    return D3D_OK;
}

HRESULT Device::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE, IDirect3DSurface9** surface) {
    if (surface == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *surface = nullptr;
    // Additional swap chains are numbered from 1 and stored from 0, so swap chain 2 is
    // additionalChains[1]. Number 0 is the device's own chain and is served from targets; a number
    // past the last chain is refused below.
    if (swapChain > 0 && swapChain <= additionalChains.size()) {
        return additionalChains[swapChain - 1]->GetBackBuffer(index, D3DBACKBUFFER_TYPE_MONO, surface);
    }
    if (swapChain != 0 || index >= targets.backBufferCount()) {
        return D3DERR_INVALIDCALL;
    }
    *surface = targets.backBuffer(index);
    (*surface)->AddRef();
    return D3D_OK;
}

// ---- Copies between surfaces ----

namespace {

// Besides the bounds, this refuses an empty or inverted rectangle, since left must be below right
// and top below bottom. The box is filled in by rectToBox even when the answer is false, so
// callers use it only after true.
bool rectInside(const RECT* rect, const Surface& surface, Box* box) {
    return rectToBox(rect, surface.width(), surface.height(), box) && box->right <= surface.width() &&
           box->bottom <= surface.height() && box->left < box->right && box->top < box->bottom;
}

bool wholeSurface(const Box& box, const Surface& surface) {
    return box.left == 0 && box.top == 0 && box.right == surface.width() && box.bottom == surface.height();
}

// Copies a box of pixels between two images of one format through the CPU
// copy of the source (system memory sources, or read back from GL).
bool copyImage(Surface& source, const Box& from, Surface& dest, const Box& to) {
    // The two boxes must be of the same size and the formats equal, which the callers see to:
    // nothing is scaled or converted. False means the source's pixels could not be had, and the
    // callers report that as D3DERR_DEVICELOST.
    TextureStorage& in = source.storage();
    const BYTE* bytes = in.readImage(source.face(), source.level());
    if (bytes == nullptr) {
        return false;
    }
    const LevelLayout& layout = in.layout(source.level());
    dest.storage().writeBox(dest.face(), dest.level(), to, rowsOf(in.format(), layout, from, bytes));
    return true;
}

}  // namespace

HRESULT Device::UpdateSurface(IDirect3DSurface9* sourceSurface, const RECT* sourceRect,
                              IDirect3DSurface9* destinationSurface, const POINT* destPoint) {
    Surface* source = surfaceOf(sourceSurface);
    Surface* dest = surfaceOf(destinationSurface);
    Box from, to;
    // Formats are compared by address, which works because a FormatInfo comes from the one table
    // behind findFormat. The copy goes one way only, from system memory to the default pool.
    if (source == nullptr || dest == nullptr || source->storage().pool() != D3DPOOL_SYSTEMMEM ||
        dest->storage().pool() != D3DPOOL_DEFAULT || &source->format() != &dest->format() || source->isDepthStencil() ||
        !rectInside(sourceRect, *source, &from)) {
        return D3DERR_INVALIDCALL;
    }
    const LONG x = destPoint != nullptr ? destPoint->x : 0, y = destPoint != nullptr ? destPoint->y : 0;
    // The destination has the source's size and starts at the point, or at the origin without one:
    // a 16x16 source at (8, 4) fills 8 to 24 across and 4 to 20 down.
    to = Box{UINT(x), UINT(y), UINT(x) + from.width(), UINT(y) + from.height(), 0, 1};
    // The sign is tested before boxFits because a negative coordinate has already become a huge
    // unsigned one in the box.
    if (x < 0 || y < 0 || !boxFits(dest->format(), dest->storage().layout(dest->level()), to) ||
        !boxFits(source->format(), source->storage().layout(source->level()), from)) {
        return D3DERR_INVALIDCALL;
    }
    return copyImage(*source, from, *dest, to) ? D3D_OK : D3DERR_DEVICELOST;
}

HRESULT Device::UpdateTexture(IDirect3DBaseTexture9* sourceTexture, IDirect3DBaseTexture9* destinationTexture) {
    TextureStorage* source = storageOf(sourceTexture);
    TextureStorage* dest = storageOf(destinationTexture);
    // The null tests come first in the chain, so the GetType calls further on are reached only
    // with two textures of this device.
    if (source == nullptr || dest == nullptr || source->owner() != this || dest->owner() != this ||
        source->pool() != D3DPOOL_SYSTEMMEM || dest->pool() != D3DPOOL_DEFAULT ||
        sourceTexture->GetType() != destinationTexture->GetType() || &source->format() != &dest->format()) {
        return D3DERR_INVALIDCALL;
    }
    // The destination's levels take the source's levels of the same size.
    const TextureStorage::Shape& in = source->shape();
    const TextureStorage::Shape& out = dest->shape();
    // Source levels larger than the destination are passed over. With a 256x256 source and a 64x64
    // destination, levels 0 and 1 are skipped and first is 2.
    UINT first = 0;
    while (first < in.levels && (source->layout(first).width > out.width || source->layout(first).height > out.height ||
                                 source->layout(first).depth > out.depth)) {
        ++first;
    }
    // A destination with automatic mipmaps takes its top level only, so the source need not have
    // the smaller ones.
    const UINT levels = dest->autoMipmaps() ? 1 : out.levels;
    // The bound on first is tested before the subtraction, which is unsigned, and before
    // layout(first) is asked for. In the example above a source of 9 levels has 7 left, just what
    // a full 64x64 chain needs; a source with fewer is refused.
    if (first >= in.levels || source->layout(first).width != out.width || source->layout(first).height != out.height ||
        source->layout(first).depth != out.depth || in.levels - first < levels) {
        return D3DERR_INVALIDCALL;
    }
    // Only what is dirty in the source goes (all of it the first time), and
    // the source is clean afterwards.
    for (UINT face = 0; face < dest->faces(); ++face) {
        for (UINT level = 0; level < levels; ++level) {
            const BYTE* bytes = source->readImage(face, first + level);
            const LevelLayout& layout = source->layout(first + level);
            // Dirty regions are kept in the coordinates of the source's top level and scaled to
            // each level. Source level first + level has the size of destination level level, so
            // one box serves for reading and writing: with first 2, a region 64 wide is 16 wide on
            // the destination's top level.
            for (const Box& region : source->dirtyRegions(face)) {
                const Box box = source->onLevel(region, first + level);
                dest->writeBox(face, level, box, rowsOf(source->format(), layout, box, bytes));
            }
        }
    }
    // This must wait until all faces and levels are done, because each of them goes through the
    // same dirty regions. A second call with no change in between copies nothing.
    source->markClean();
    return D3D_OK;
}

HRESULT Device::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destSurface) {
    Surface* source = surfaceOf(renderTarget);
    Surface* dest = surfaceOf(destSurface);
    // There is no scaling or conversion on this path, so size and format must match exactly, and
    // the destination must be in system memory.
    if (source == nullptr || dest == nullptr || !source->isRenderTarget() ||
        dest->storage().pool() != D3DPOOL_SYSTEMMEM || &source->format() != &dest->format() ||
        source->width() != dest->width() || source->height() != dest->height()) {
        return D3DERR_INVALIDCALL;
    }
    flush();
    // The copy is under way when this returns; locking the surface waits for it.
    if (makeCurrent() && dest->storage().startReadBack(targets.framebufferOf(*source), dest->face(), dest->level())) {
        return D3D_OK;
    }
    // The slower way, taken when the read-back could not be started: the pixels go through the
    // source's own CPU copy, and the data is there when the call returns.
    const Box whole{0, 0, source->width(), source->height(), 0, 1};
    return copyImage(*source, whole, *dest, whole) ? D3D_OK : D3DERR_DEVICELOST;
}

HRESULT Device::StretchRect(IDirect3DSurface9* sourceSurface, const RECT* sourceRect, IDirect3DSurface9* destSurface,
                            const RECT* destRect, D3DTEXTUREFILTERTYPE filter) {
    Surface* source = surfaceOf(sourceSurface);
    Surface* dest = surfaceOf(destSurface);
    Box from, to;
    // A blit within one surface is refused, even between rectangles that do not overlap. The
    // filter test lets through none, point and linear, the three lowest values.
    if (source == nullptr || dest == nullptr || source == dest || source->storage().pool() != D3DPOOL_DEFAULT ||
        dest->storage().pool() != D3DPOOL_DEFAULT || source->format().compressed() || dest->format().compressed() ||
        !rectInside(sourceRect, *source, &from) || !rectInside(destRect, *dest, &to) || filter > D3DTEXF_LINEAR) {
        return D3DERR_INVALIDCALL;
    }
    // Into a texture only when it is a render target; into an off-screen
    // plain surface only from another, unscaled; depth to depth whole (null
    // or full-surface rectangles), unscaled, unfiltered.
    const bool depth = source->isDepthStencil();
    const auto plain = [](const Surface& s) { return !s.isTextureLevel() && !s.isRenderTarget() && !s.isDepthStencil(); };
    // Only the sizes count: a rectangle that is moved but keeps its width and height is not
    // scaled.
    const bool scaled = from.width() != to.width() || from.height() != to.height();
    if (depth != dest->isDepthStencil() || (dest->isTextureLevel() && !dest->isRenderTarget()) ||
        (plain(*dest) && (!plain(*source) || scaled)) ||
        (depth && (!wholeSurface(from, *source) || !wholeSurface(to, *dest) || source->width() != dest->width() ||
                   source->height() != dest->height() || &source->format() != &dest->format()))) {
        return D3DERR_INVALIDCALL;
    }
    // Draws still pending may write the source or the destination, so they must reach GL before
    // the blit.
    flush();
    if (!makeCurrent()) {
        return D3DERR_DEVICELOST;
    }
    GLuint read = targets.framebufferOf(*source);
    GLuint draw = targets.framebufferOf(*dest);
    // Zero is the name of GL's default framebuffer, so going on with it would blit from or to the
    // window instead of the surface.
    if (read == 0 || draw == 0) {
        return D3DERR_INVALIDCALL;
    }
    // Stencil travels with depth when the format has it, so a depth copy carries the whole
    // contents of the surface.
    const GLbitfield what =
        depth ? (GL_DEPTH_BUFFER_BIT | (source->format().stencil ? GL_STENCIL_BUFFER_BIT : 0)) : GL_COLOR_BUFFER_BIT;
    // Linear filtering is used only when the size changes; a 1:1 copy takes the pixels as they
    // are. Depth never comes here scaled, so it gets GL_NEAREST, the one filter GL accepts for
    // depth and stencil.
    glBlitNamedFramebuffer(read, draw, GLint(from.left), GLint(from.top), GLint(from.right), GLint(from.bottom),
                           GLint(to.left), GLint(to.top), GLint(to.right), GLint(to.bottom), what,
                           scaled && filter == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
    dest->drawn();
    if (dest != targets.main()) {
        dest->storage().drawingDone();
    }
    return D3D_OK;
}

HRESULT Device::ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color) {
    Surface* dest = surfaceOf(surface);
    Box box;
    // A texture level can be filled only if it is a render target, while a plain surface in the
    // default pool can be filled too. Compressed formats are refused, as GL cannot clear them this
    // way.
    if (dest == nullptr || dest->storage().pool() != D3DPOOL_DEFAULT || dest->isDepthStencil() ||
        dest->format().compressed() || (dest->isTextureLevel() && !dest->isRenderTarget()) ||
        !rectInside(rect, *dest, &box)) {
        return D3DERR_INVALIDCALL;
    }
    flush();
    if (!makeCurrent()) {
        return D3DERR_DEVICELOST;
    }
    // The colour's bytes are B, G, R, A: GL converts them to the surface's format.
    const GlImage image = dest->storage().image(dest->face(), dest->level());
    // In memory the colour 0x80FF0000 is the bytes 00 00 FF 80, which GL_BGRA reads as opaque-half
    // red. The layer picks the cube face and the depth of 1 keeps to it. The clear works on the
    // texture itself, so no framebuffer is needed and the scissor rectangle does not cut it.
    glClearTexSubImage(image.texture, image.level, GLint(box.left), GLint(box.top), image.layer, GLsizei(box.width()),
                       GLsizei(box.height()), 1, GL_BGRA, GL_UNSIGNED_BYTE, &color);
    dest->drawn();
    dest->storage().drawingDone();
    return D3D_OK;
}

void Device::keepPresentedFrame() {
    // Until GetFrontBufferData has been called there is no copy to keep, and applications that
    // never call it pay nothing for a blit per frame.
    if (frontCopy == nullptr) {
        return;
    }
    Surface* shown = targets.backBuffer();
    GLuint read = targets.framebufferOf(*shown);
    GLuint draw = targets.framebufferOf(*frontCopy);
    if (read != 0 && draw != 0) {
        // One size serves both sides because frontCopy is made as large as the back buffer, and
        // Reset throws it away before the back buffer can change size.
        const GLint w = GLint(shown->width()), h = GLint(shown->height());
        glBlitNamedFramebuffer(read, draw, 0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        frontCopy->drawn();
    }
}

HRESULT Device::GetFrontBufferData(UINT swapChain, IDirect3DSurface9* destSurface) {
    Surface* dest = surfaceOf(destSurface);
    Surface* shown = targets.backBuffer();
    // The destination may be larger than the back buffer but not smaller, and only the device's
    // own swap chain is served. The format is fixed to A8R8G8B8, which frontCopy shares, so the
    // copy below needs no conversion.
    if (swapChain != 0 || dest == nullptr || dest->storage().pool() != D3DPOOL_SYSTEMMEM ||
        dest->format().format != D3DFMT_A8R8G8B8 || dest->width() < shown->width() ||
        dest->height() < shown->height()) {
        return D3DERR_INVALIDCALL;
    }
    flush();
    if (!makeCurrent()) {
        return D3DERR_DEVICELOST;
    }
    // GL keeps no readable front buffer here: from the first call on, Present
    // keeps a copy of each frame it shows. The first call copies the back
    // buffer, which is the frame just shown when it follows Present.
    if (frontCopy == nullptr) {
        HRESULT result = D3D_OK;
        frontCopy = Surface::create(this, *findFormat(D3DFMT_A8R8G8B8), shown->width(), shown->height(),
                                    D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, true, &result);
        // After a failure frontCopy is still null, so a later call tries again, and Present has
        // nothing to keep until then.
        if (frontCopy == nullptr) {
            return result;
        }
        // This has to follow the creation, since it does nothing without a frontCopy; without it
        // the first call would hand out a surface that nothing had been drawn to.
        keepPresentedFrame();
    }
    // The box is the back buffer's size on both sides, so in a larger destination the frame lands
    // in the top left corner and the pixels beyond it are not written.
    const Box whole{0, 0, shown->width(), shown->height(), 0, 1};
    return copyImage(*frontCopy, whole, *dest, whole) ? D3D_OK : D3DERR_DEVICELOST;
}

}  // namespace platform::d3d9
