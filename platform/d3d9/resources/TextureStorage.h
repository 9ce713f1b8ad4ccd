// The pixels behind textures, surfaces and volumes: one GL texture (2D, cube
// or volume; none for system-memory resources) with its CPU copy, the lock
// of each image, and when the smaller levels are made from level 0
// (platform-internal).
//
// Which copy is the truth: for managed and system-memory resources the CPU
// copy (GL only ever receives it); for default-pool resources GL, and the
// CPU copy of an image is read back when a lock needs it and is not current.
#pragma once

#include <epoxy/gl.h>

#include <memory>
#include <vector>

#include "d3d9.h"
#include "d3d9/resources/Format.h"
#include "d3d9/resources/ImageMemory.h"
#include "d3d9/resources/PixelReadBack.h"
#include "d3d9/resources/PixelTransfer.h"

namespace platform::d3d9 {

class Device;

class TextureStorage {
public:
    struct Shape {
        GLenum kind = GL_TEXTURE_2D;  // GL_TEXTURE_2D, GL_TEXTURE_CUBE_MAP or GL_TEXTURE_3D
        UINT width = 1;
        UINT height = 1;
        UINT depth = 1;
        UINT levels = 1;  // levels that exist in GL (a full chain for AUTOGENMIPMAP)
    };

    // Storage for a resource, or null with *result saying why
    // (D3DERR_OUTOFVIDEOMEMORY when GL refuses it).
    static std::unique_ptr<TextureStorage> create(Device* device, const FormatInfo& format, const Shape& shape,
                                                  DWORD usage, D3DPOOL pool, HRESULT* result);
    ~TextureStorage();
    TextureStorage(const TextureStorage&) = delete;
    TextureStorage& operator=(const TextureStorage&) = delete;

    const FormatInfo& format() const { return info; }
    const Shape& shape() const { return size; }
    UINT faces() const { return memory.faces(); }
    DWORD usage() const { return usageFlags; }
    D3DPOOL pool() const { return memoryPool; }
    GLuint glTexture() const { return glName; }
    Device* owner() const { return device; }
    bool autoMipmaps() const { return (usageFlags & D3DUSAGE_AUTOGENMIPMAP) != 0; }
    bool renderTarget() const { return (usageFlags & D3DUSAGE_RENDERTARGET) != 0; }
    const LevelLayout& layout(UINT level) const { return memory.layout(0, level); }
    GlImage image(UINT face, UINT level) const { return GlImage{size.kind, glName, GLint(level), GLint(face)}; }

    // Locks a box of an image (null: the whole image) and answers where its
    // first byte lies; the rows and slices lie as layout(level) says.
    HRESULT lock(UINT face, UINT level, const Box* box, DWORD flags, BYTE** bits);
    HRESULT unlock(UINT face, UINT level);
    bool locked(UINT face, UINT level) const { return state(face, level).locked; }

    // The CPU copy of an image, current (read back from GL when it is not);
    // null when the device has gone.
    const BYTE* readImage(UINT face, UINT level);
    // Writes a box of an image from rows in CPU memory: to the CPU copy when
    // it is the truth (and to GL), else to GL only.
    void writeBox(UINT face, UINT level, const Box& box, const HostRows& rows);

    // GetRenderTargetData into an image of a system-memory resource: the
    // read of `source` (a framebuffer of an image of the same size and
    // format) runs on while
    // the device draws on, and the CPU copy gets its bytes when it is next
    // used (locked, read or written). False when it cannot start: copy the
    // pixels the plain way.
    bool startReadBack(GLuint source, UINT face, UINT level);

    // Drawing or a GPU copy changed an image: its CPU copy is stale, and the
    // smaller levels of an AUTOGENMIPMAP texture must be made again.
    void drawn(UINT face, UINT level);
    // An image stopped being drawn into (its render target was replaced):
    // made mipmaps are brought up to date.
    void drawingDone();
    // Makes the smaller levels from level 0 (AUTOGENMIPMAP).
    void generateMipmaps();

    // Dirty regions, in level 0's coordinates. A write lock of a managed or
    // system-memory resource marks its box (scaled up from its level) dirty
    // unless D3DLOCK_NO_DIRTY_UPDATE; AddDirtyRect/AddDirtyBox mark one
    // (null: the whole resource), refusing an empty box or one outside
    // level 0. A managed resource uploads a region as it becomes dirty (so
    // that a lock without dirty update reaches GL only once marked); a
    // system-memory one keeps its regions for UpdateTexture, whole at first.
    HRESULT addDirtyRegion(UINT face, const Box* box);
    const std::vector<Box>& dirtyRegions(UINT face) const { return dirty[face]; }
    void markClean();
    // A box of level 0 on a smaller level: the pixels it touches there,
    // widened to whole blocks for compressed formats.
    Box onLevel(const Box& box, UINT level) const;

    // The device has gone: no GL any more (the CPU copy stays readable).
    void orphan();
    // The storage of one of the device's own surfaces (Reset does not wait for them).
    void markImplicit() { ownedByDevice = true; }
    bool implicit() const { return ownedByDevice; }

private:
    struct ImageState {
        bool copyCurrent = false;  // the CPU copy holds the image's pixels
        bool locked = false;
        DWORD flags = 0;
        Box box;
    };

    TextureStorage(Device* device, const FormatInfo& format, const Shape& shape, DWORD usage, D3DPOOL pool);
    ImageState& state(UINT face, UINT level) { return images[size_t(face) * size.levels + level]; }
    const ImageState& state(UINT face, UINT level) const { return images[size_t(face) * size.levels + level]; }
    bool copyIsTruth() const { return memoryPool != D3DPOOL_DEFAULT; }
    Box wholeImage(UINT level) const;
    bool coversImage(const Box& box, UINT level) const;
    bool ready();
    // A box of a level on level 0.
    Box onLevelZero(const Box& box, UINT level) const;
    void markDirty(UINT face, const Box& box);
    void uploadFromCopy(UINT face, UINT level, const Box& box);
    // Puts the bytes of a read-back under way into the CPU copy.
    void settleReadBack();
    // The bytes of the read-back where they are (null when they cannot be mapped).
    BYTE* mapReadBack();
    // Makes levels 1.. of a face from level 0 (on the CPU for BGRA pixels,
    // whose copy then stays current; by GL otherwise).
    void rebuildSmallerLevels(UINT face);

    Device* device;
    const FormatInfo& info;
    Shape size;
    DWORD usageFlags;
    D3DPOOL memoryPool;
    GLuint glName = 0;
    ImageMemory memory;
    std::vector<ImageState> images;
    // A dynamic texture's smaller levels follow level 0 until the module
    // writes one itself.
    bool smallerLevelsFollow = false;
    bool mipmapsStale = false;
    bool ownedByDevice = false;
    // Per face, the dirty regions of a system-memory resource (a few boxes,
    // merged into one box when there would be more).
    std::vector<std::vector<Box>> dirty;
    PixelReadBack readBack;
    UINT readBackFace = 0;
    UINT readBackLevel = 0;
};

}  // namespace platform::d3d9
