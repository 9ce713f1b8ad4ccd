// The pixel formats of the device: for each Direct3D format, the bytes of its
// lock layout, how GL stores and samples it, and what it can be used for here
// (platform-internal).
//
// Every format is stored in GL so that a locked rectangle's bytes go to GL and
// come back unchanged, with no conversion on the CPU: the GL client format and
// type of each entry describe exactly Direct3D's bytes (A8R8G8B8 is GL_BGRA
// with GL_UNSIGNED_INT_8_8_8_8_REV, R5G6B5 is GL_RGB with
// GL_UNSIGNED_SHORT_5_6_5, DXT blocks go to GL's S3TC formats as they are).
// What a sampler reads of a format with fewer channels (L8, A8, R16F...) is
// made by GL's texture swizzle, as Direct3D 9 defines it.
#pragma once

#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>

#include "d3d9.h"

namespace platform::d3d9 {

enum class FormatKind : uint8_t {
    Color,       // one pixel per unit
    Compressed,  // one 4 x 4 block per unit
    Depth,       // depth (and maybe stencil): render buffers only
};

// What a format can be used for on this device.
enum FormatUse : uint16_t {
    kUseTexture = 1 << 0,       // 2D, cube and volume textures, off-screen plain surfaces
    kUseRenderTarget = 1 << 1,  // render-target surfaces and textures
    kUseDepthStencil = 1 << 2,
    kUseFilter = 1 << 3,      // linear filtering when sampled
    kUseBlend = 1 << 4,       // blending when it is the render target
    kUseAutoMipmap = 1 << 5,  // AUTOGENMIPMAP
    kUseLockable = 1 << 6,    // a depth format whose surface can be locked
    kUseVolume = 1 << 7,      // volume textures (not for block-compressed formats here)
};

struct FormatInfo {
    D3DFORMAT format;
    const char* name;  // Direct3D's name without the prefix, for messages
    FormatKind kind;
    uint8_t unitBytes;  // bytes per pixel, or per 4 x 4 block when compressed
    // GL storage of textures that are sampled and uploaded, and of render
    // targets. They differ for the formats without alpha: a render target
    // has none, so destination alpha reads 1 however the target is written;
    // a texture keeps the layout of its alpha sibling (fast uploads) and
    // samples alpha as 1.
    GLenum textureStorage;
    GLenum targetStorage;  // 0 when it cannot be a render target
    // The GL client format and type whose bytes are Direct3D's lock layout
    // (for compressed formats, format is 0 and the blocks go as they are).
    GLenum clientFormat;
    GLenum clientType;
    // What a sampler reads for red, green, blue and alpha.
    GLint swizzle[4];
    uint16_t uses;  // FormatUse bits
    bool stencil;   // depth formats with a stencil part

    bool compressed() const { return kind == FormatKind::Compressed; }
    bool depth() const { return kind == FormatKind::Depth; }
    bool can(FormatUse use) const { return (uses & use) != 0; }
    // True when the sampler reads the channels as GL stores them.
    bool plainSwizzle() const;
    GLenum storage(bool renderTarget) const { return renderTarget ? targetStorage : textureStorage; }
};

// The entry for a format, or null for one the device does not know.
const FormatInfo* findFormat(D3DFORMAT format);

// The size of level `level` of a side of `size` pixels (at least 1).
inline UINT levelSize(UINT size, UINT level) {
    UINT smaller = level < 32 ? size >> level : 0;
    return smaller > 0 ? smaller : 1;
}

// CheckDeviceFormat's answer for a resource of that type and usage:
// D3D_OK, D3DOK_NOAUTOGEN when all but AUTOGENMIPMAP is possible, or
// D3DERR_NOTAVAILABLE.
HRESULT checkFormatSupport(D3DFORMAT format, DWORD usage, D3DRESOURCETYPE type);

// Number of levels of a full chain down to 1 x 1 (x 1).
UINT fullChainLength(UINT width, UINT height, UINT depth = 1);

// Where one level of a resource lies in its CPU copy, in Direct3D's layout:
// rows of pixels (or of 4 x 4 blocks) rowPitch bytes apart, slices of a
// volume slicePitch bytes apart, nothing between them.
struct LevelLayout {
    size_t offset = 0;  // from the start of the whole resource's copy
    UINT width = 0;
    UINT height = 0;
    UINT depth = 1;
    UINT rowPitch = 0;
    UINT rows = 0;  // rows of pixels, or of blocks
    UINT slicePitch = 0;
    size_t bytes() const { return size_t(slicePitch) * depth; }
};

// The layout of one level of the given size.
LevelLayout describeLevel(const FormatInfo& format, UINT width, UINT height, UINT depth = 1);
// Whether a level of that size has a lock layout at all: its pitches and its
// bytes fit the 32-bit signed fields Direct3D hands them out in.
bool layoutFits(const FormatInfo& format, UINT width, UINT height, UINT depth = 1);

// A rectangle (with a depth range for volumes) inside a level, in pixels.
struct Box {
    UINT left = 0;
    UINT top = 0;
    UINT right = 0;
    UINT bottom = 0;
    UINT front = 0;
    UINT back = 1;
    UINT width() const { return right - left; }
    UINT height() const { return bottom - top; }
    UINT depth() const { return back - front; }
};

// Whether the box lies inside the level and is not empty; for a compressed
// format its edges must also fall on block edges (or on the level's edge).
bool boxFits(const FormatInfo& format, const LevelLayout& level, const Box& box);

// Byte offset of the box's first pixel (or block) inside its level.
size_t boxOffset(const FormatInfo& format, const LevelLayout& level, const Box& box);

}  // namespace platform::d3d9
