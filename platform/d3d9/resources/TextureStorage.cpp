/*
 * Keeps pixels in a CPU copy and, for the default and managed pools, in a GL texture, and moves
 * them between the two. Each image's copyCurrent says whether its copy can be used: drawing may
 * clear it, lock and readImage download the image when it is unset, and unlock uploads what was
 * written. System memory storage records dirty regions instead and can take a framebuffer read,
 * which waits in a pixel buffer until settleReadBack brings it into the copy. Transfers with the
 * GL texture come after ready(), which makes the context current and flushes gathered draws.
 */
#include "d3d9/resources/TextureStorage.h"

#include <algorithm>
#include <cstring>

#include "d3d9/device/Device.h"
#include "d3d9/resources/MipChain.h"

namespace platform::d3d9 {

namespace {

bool needsGl(D3DPOOL pool) { return pool == D3DPOOL_DEFAULT || pool == D3DPOOL_MANAGED; }

// Copies the rows of a box (whole rows of blocks for compressed formats).
void copyRows(const FormatInfo& format, const Box& box, const HostRows& from, BYTE* to, UINT toRowPitch,
              UINT toSlicePitch) {
    // The box is described as if it were a level of its own, so rows counts the rows to copy and
    // rowPitch the bytes of each. The offsets are worked out in size_t, where a UINT product could
    // wrap.
    const LevelLayout shape = describeLevel(format, box.width(), box.height());
    for (UINT slice = 0; slice < box.depth(); ++slice) {
        for (UINT row = 0; row < shape.rows; ++row) {
            std::memcpy(to + size_t(slice) * toSlicePitch + size_t(row) * toRowPitch,
                        from.first + size_t(slice) * from.slicePitch + size_t(row) * from.rowPitch, shape.rowPitch);
        }
    }
}

}  // namespace

std::unique_ptr<TextureStorage> TextureStorage::create(Device* device, const FormatInfo& format, const Shape& shape,
                                                       DWORD usage, D3DPOOL pool, HRESULT* result) {
    if (!layoutFits(format, shape.width, shape.height, shape.depth)) {
        *result = D3DERR_OUTOFVIDEOMEMORY;  // more bytes than a lock can hand out
        return nullptr;
    }
    std::unique_ptr<TextureStorage> made(new TextureStorage(device, format, shape, usage, pool));
    *result = D3D_OK;
    // Adopted before the steps that can fail: an early return destroys the storage, and its
    // destructor calls forget, so the two calls stay paired.
    if (device != nullptr) {
        device->adopt(made.get());
    }
    if (needsGl(pool)) {
        if (device == nullptr || !device->makeCurrent()) {
            *result = D3DERR_DEVICELOST;
            return nullptr;
        }
        made->glName = createGlTexture(shape.kind, format, (usage & D3DUSAGE_RENDERTARGET) != 0, shape.width,
                                       shape.height, shape.depth, shape.levels);
        if (made->glName == 0) {
            *result = D3DERR_OUTOFVIDEOMEMORY;
            return nullptr;
        }
    }
    return made;
}

TextureStorage::TextureStorage(Device* owner, const FormatInfo& format, const Shape& shape, DWORD usage, D3DPOOL pool)
    : device(owner),
      info(format),
      size(shape),
      usageFlags(usage),
      memoryPool(pool),
      memory(format, shape.width, shape.height, shape.depth, shape.levels, shape.kind == GL_TEXTURE_CUBE_MAP ? 6 : 1),
      images(size_t(memory.faces()) * shape.levels) {
    // While this is set, unlocking level 0 rebuilds the smaller levels. The first lock of a
    // smaller level for writing clears it.
    smallerLevelsFollow = (usage & D3DUSAGE_DYNAMIC) != 0 && (usage & D3DUSAGE_AUTOGENMIPMAP) == 0 && shape.levels > 1;
    if (copyIsTruth()) {
        for (ImageState& image : images) {
            image.copyCurrent = true;  // zeroed until written
        }
    }
    dirty.resize(memory.faces());
    // System memory starts dirty as a whole on each face. The regions are kept in level 0 pixels,
    // whichever level was written.
    if (pool == D3DPOOL_SYSTEMMEM) {
        for (std::vector<Box>& regions : dirty) {
            regions.push_back(wholeImage(0));
        }
    }
}

Box TextureStorage::onLevelZero(const Box& box, UINT level) const {
    const Box whole = wholeImage(0);
    const bool volume = size.kind == GL_TEXTURE_3D;
    // Columns 10 to 20 of level 2 become 40 to 80 of level 0. The limit matters where a side has
    // already shrunk to 1: in a 256x1 texture, bottom 1 of level 3 would give 8 and is cut to 1.
    // Shifting a UINT by 32 or more is undefined, hence the level test.
    const auto up = [level](UINT value, UINT limit) { return std::min(level < 32 ? value << level : limit, limit); };
    return Box{up(box.left, whole.right),  up(box.top, whole.bottom), up(box.right, whole.right),
               up(box.bottom, whole.bottom), volume ? up(box.front, whole.back) : 0,
               volume ? up(box.back, whole.back) : 1};
}

Box TextureStorage::onLevel(const Box& box, UINT level) const {
    const Box whole = wholeImage(level);
    const UINT block = info.compressed() ? 4 : 1;
    // One axis: [first, last) of level 0 covers these pixels of the level.
    const auto axis = [level, block](UINT first, UINT last, UINT limit, UINT& outFirst, UINT& outLast) {
        // 64 bits keep the rounding sum below from wrapping.
        const uint64_t scale = level < 32 ? uint64_t(1) << level : uint64_t(1) << 32;
        // The end is rounded up and the start down, so pixels touched in part are included. At
        // level 1, [5, 9) becomes [2, 5), and with blocks of 4 it widens to [0, 8).
        const uint64_t reached = (uint64_t(last) + scale - 1) / scale;
        outLast = UINT(std::min<uint64_t>((reached + block - 1) / block * block, limit));
        // Keeps at least one pixel when the level's size was rounded down. A width of 5 has a
        // level 1 of width 2: [4, 5) gives a start and an end of 2, and the start is pulled back
        // to 1.
        outFirst = std::min(UINT(first / scale), outLast - 1) / block * block;
    };
    Box out = whole;
    axis(box.left, box.right, whole.right, out.left, out.right);
    axis(box.top, box.bottom, whole.bottom, out.top, out.bottom);
    if (size.kind == GL_TEXTURE_3D) {
        axis(box.front, box.back, whole.back, out.front, out.back);
    }
    return out;
}

void TextureStorage::markDirty(UINT face, const Box& box) {
    // A managed texture records nothing: the region is uploaded at once, on each level of the
    // face.
    if (memoryPool == D3DPOOL_MANAGED) {
        if (ready()) {
            for (UINT level = 0; level < size.levels; ++level) {
                uploadFromCopy(face, level, onLevel(box, level));
            }
        }
        return;
    }
    if (memoryPool != D3DPOOL_SYSTEMMEM) {
        return;
    }
    constexpr size_t kMostRegions = 8;
    std::vector<Box>& regions = dirty[face];
    regions.push_back(box);
    // The ninth region folds the list into one box around them all. [0, 4) and [100, 104) would
    // give [0, 104), so clean pixels may be included, but no dirty one is lost.
    if (regions.size() > kMostRegions) {
        Box merged = regions.front();
        for (const Box& region : regions) {
            merged = Box{std::min(merged.left, region.left),   std::min(merged.top, region.top),
                         std::max(merged.right, region.right), std::max(merged.bottom, region.bottom),
                         std::min(merged.front, region.front), std::max(merged.back, region.back)};
        }
        regions.assign(1, merged);
    }
}

HRESULT TextureStorage::addDirtyRegion(UINT face, const Box* box) {
    const Box whole = wholeImage(0);
    // The box is in level 0 pixels with its end excluded: on a width of 64, right may be 64 but
    // not 65. Empty and inverted boxes are refused, and so is a face out of range, since markDirty
    // indexes by it unchecked.
    if (face >= faces() ||
        (box != nullptr && (box->left >= box->right || box->top >= box->bottom || box->front >= box->back ||
                            box->right > whole.right || box->bottom > whole.bottom || box->back > whole.back))) {
        return D3DERR_INVALIDCALL;
    }
    markDirty(face, box != nullptr ? *box : whole);
    return D3D_OK;
}

void TextureStorage::markClean() {
    for (std::vector<Box>& regions : dirty) {
        regions.clear();
    }
}

TextureStorage::~TextureStorage() {
    // An orphaned storage has no device and skips both blocks. Without a current context, release
    // only forgets its GL objects.
    if (device != nullptr) {
        device->forget(this);
        readBack.release(device->makeCurrent());
    }
    if (device != nullptr && glName != 0 && device->makeCurrent()) {
        // The device hears of it before the delete, because GL may give the same name to a later
        // texture.
        device->releasingTexture(glName);
        glDeleteTextures(1, &glName);
    }
}

void TextureStorage::orphan() {
    // The context is still there: a read-back under way is finished first.
    settleReadBack();
    readBack.release(device != nullptr && device->makeCurrent());
    // Cleared after the read-back is settled, which needs the device. From here ready() fails, so
    // transfers no longer reach GL.
    device = nullptr;
    glName = 0;
}

Box TextureStorage::wholeImage(UINT level) const {
    const LevelLayout& level0 = layout(level);
    return Box{0, 0, level0.width, level0.height, 0, level0.depth};
}

bool TextureStorage::coversImage(const Box& box, UINT level) const {
    const Box whole = wholeImage(level);
    return box.left == 0 && box.top == 0 && box.front == 0 && box.right == whole.right &&
           box.bottom == whole.bottom && box.back == whole.back;
}

bool TextureStorage::ready() {
    // Also false for pools without a GL texture, so callers can skip an upload without testing the
    // pool.
    if (device == nullptr || glName == 0 || !device->makeCurrent()) {
        return false;
    }
    device->flush();  // draws gathered earlier still read or write these pixels
    return true;
}

void TextureStorage::uploadFromCopy(UINT face, UINT level, const Box& box) {
    if (const BYTE* bytes = memory.bytes(face, level)) {
        uploadBox(image(face, level), info, box, rowsOf(info, layout(level), box, bytes));
    }
}

HRESULT TextureStorage::lock(UINT face, UINT level, const Box* area, DWORD flags, BYTE** bits) {
    if (bits == nullptr || face >= faces() || level >= size.levels) {
        return D3DERR_INVALIDCALL;
    }
    // A read-only lock of an image whose read-back is in its pixel buffer
    // reads the buffer itself (until the unlock; the device must outlive
    // the lock), with nothing copied.
    const bool fromBuffer =
        (flags & D3DLOCK_READONLY) != 0 && readBack.holds() && face == readBackFace && level == readBackLevel;
    // Other locks work on the CPU copy, so a waiting read has to land there before they hand it
    // out.
    if (!fromBuffer) {
        settleReadBack();
    }
    *bits = nullptr;
    ImageState& image = state(face, level);
    const Box box = area != nullptr ? *area : wholeImage(level);
    // A GL-backed resource whose device has gone has nothing to lock.
    const bool orphaned = device == nullptr && needsGl(memoryPool);
    if (orphaned || image.locked || (info.depth() && !info.can(kUseLockable)) || !boxFits(info, layout(level), box)) {
        return D3DERR_INVALIDCALL;
    }
    // A discard gives up the old pixels, so the download below is skipped. Together with
    // D3DLOCK_READONLY the flag counts for nothing.
    const bool discard = (flags & D3DLOCK_DISCARD) != 0 && (flags & D3DLOCK_READONLY) == 0;
    if (device != nullptr) {
        device->flush();  // gathered draws may still change these pixels
    }
    if (!image.copyCurrent && !discard) {
        if (readImage(face, level) == nullptr) {
            return D3DERR_DEVICELOST;
        }
    }
    if (level > 0 && (flags & D3DLOCK_READONLY) == 0) {
        smallerLevelsFollow = false;  // the module writes its own smaller levels
    }
    BYTE* levelBytes = fromBuffer ? mapReadBack() : nullptr;
    // When the buffer cannot be mapped, its bytes are copied out after all and the lock goes on
    // with the CPU copy.
    if (levelBytes == nullptr) {
        settleReadBack();
        levelBytes = memory.bytes(face, level);
    }
    if (levelBytes == nullptr) {
        return E_OUTOFMEMORY;
    }
    // unlock is given neither the flags nor the box, so both are kept here.
    image.locked = true;
    image.flags = flags;
    image.box = box;
    *bits = levelBytes + boxOffset(info, layout(level), box);
    return D3D_OK;
}

HRESULT TextureStorage::unlock(UINT face, UINT level) {
    if (face >= faces() || level >= size.levels || !state(face, level).locked) {
        return D3DERR_INVALIDCALL;
    }
    ImageState& image = state(face, level);
    image.locked = false;
    // Unmapping leaves the read held, so a later read-only lock can map the same bytes again.
    if (face == readBackFace && level == readBackLevel && device != nullptr && device->makeCurrent()) {
        readBack.unmap();
    }
    if ((image.flags & D3DLOCK_READONLY) != 0) {
        return D3D_OK;
    }
    // Writing the whole image makes the copy complete. Writing a part leaves the state as it was:
    // after a partial discard of a stale copy, only the box is uploaded and the next lock
    // downloads the image.
    image.copyCurrent = image.copyCurrent || coversImage(image.box, level);
    if ((image.flags & D3DLOCK_NO_DIRTY_UPDATE) == 0 && memoryPool == D3DPOOL_SYSTEMMEM) {
        markDirty(face, onLevelZero(image.box, level));
    }
    // A managed resource locked without dirty update keeps GL as it was
    // until the region is marked dirty.
    const bool keepGl = memoryPool == D3DPOOL_MANAGED && (image.flags & D3DLOCK_NO_DIRTY_UPDATE) != 0;
    if (!keepGl && ready()) {
        uploadFromCopy(face, level, image.box);
        // As with Direct3D's managed textures, a change of level 0 stands for
        // the whole chain: code may have written every level through level
        // 0's pointer. A level still locked for writing goes at its own unlock.
        if (copyIsTruth() && level == 0 && !autoMipmaps()) {
            for (UINT smaller = 1; smaller < size.levels; ++smaller) {
                const ImageState& below = state(face, smaller);
                const bool goesLater =
                    below.locked && (below.flags & D3DLOCK_READONLY) == 0 && coversImage(below.box, smaller);
                // A stale copy is not uploaded, as it would put old pixels over GL's.
                if (below.copyCurrent && !goesLater) {
                    uploadFromCopy(face, smaller, wholeImage(smaller));
                }
            }
        }
    }
    // Comes after the upload of level 0, because GL may build the smaller levels from its own
    // texture.
    if (level == 0 && (autoMipmaps() || smallerLevelsFollow)) {
        rebuildSmallerLevels(face);
    }
    return D3D_OK;
}

// Gives the CPU copy, downloading it only if it is stale; null when GL cannot be reached or the
// copy has no memory.
const BYTE* TextureStorage::readImage(UINT face, UINT level) {
    if (device != nullptr) {
        device->flush();
    }
    settleReadBack();
    ImageState& image = state(face, level);
    if (!image.copyCurrent) {
        if (!ready()) {
            return nullptr;
        }
        BYTE* bytes = memory.bytes(face, level);
        if (bytes == nullptr) {
            return nullptr;
        }
        downloadLevel(this->image(face, level), info, layout(level), bytes);
        image.copyCurrent = true;
    }
    return memory.bytes(face, level);
}

void TextureStorage::writeBox(UINT face, UINT level, const Box& box, const HostRows& rows) {
    settleReadBack();
    ImageState& image = state(face, level);
    // The copy is written only if the rest of it is valid. Otherwise it stays marked stale and the
    // next reader downloads the whole image.
    BYTE* copy = copyIsTruth() || image.copyCurrent ? memory.bytes(face, level) : nullptr;
    if (copy != nullptr) {
        const LevelLayout& target = layout(level);
        copyRows(info, box, rows, copy + boxOffset(info, target, box), target.rowPitch, target.slicePitch);
    } else {
        image.copyCurrent = false;
    }
    if (ready()) {
        uploadBox(this->image(face, level), info, box, rows);
    }
    if (level == 0 && autoMipmaps()) {
        rebuildSmallerLevels(face);
    }
}

bool TextureStorage::startReadBack(GLuint source, UINT face, UINT level) {
    // A read of the same image still in the buffer is replaced whole; one
    // of another image goes to the CPU copy first.
    if (face != readBackFace || level != readBackLevel) {
        settleReadBack();
    }
    // Only an unlocked, uncompressed system memory image can take a read; false tells the caller
    // that none was started.
    if (memoryPool != D3DPOOL_SYSTEMMEM || device == nullptr || info.compressed() || face >= faces() ||
        level >= size.levels || state(face, level).locked || source == 0 || !device->makeCurrent()) {
        return false;
    }
    device->flush();  // the draws gathered so far are part of the image
    if (!readBack.start(source, info, layout(level))) {
        return false;
    }
    // Set only after the start has succeeded, as they name the image whose bytes the buffer holds.
    // Until the read is settled the CPU copy is behind the buffer, so lock, readImage and writeBox
    // settle or map it first.
    readBackFace = face;
    readBackLevel = level;
    return true;
}

BYTE* TextureStorage::mapReadBack() {
    // The cast only fits lock's pointer type: the mapping is for reading, and lock asks for it
    // only with D3DLOCK_READONLY.
    return device != nullptr && device->makeCurrent() ? const_cast<BYTE*>(readBack.map()) : nullptr;
}

void TextureStorage::settleReadBack() {
    if (!readBack.holds()) {
        return;
    }
    BYTE* bytes = memory.bytes(readBackFace, readBackLevel);
    if (bytes != nullptr && device != nullptr && device->makeCurrent()) {
        // Waits for the renderer if the read is not done. If a lock still has the buffer mapped,
        // the bytes are copied from that mapping, which stays in place until the unlock.
        readBack.finish(bytes);
    } else {
        readBack.release(false);  // the context has gone, and with it the pixels
    }
}

void TextureStorage::drawn(UINT face, UINT level) {
    if (!copyIsTruth()) {
        state(face, level).copyCurrent = false;
    }
    // Only noted here, so many draws into level 0 cost one rebuild, made in drawingDone.
    if (level == 0 && autoMipmaps()) {
        mipmapsStale = true;
    }
}

void TextureStorage::drawingDone() {
    if (mipmapsStale) {
        generateMipmaps();
    }
}

void TextureStorage::generateMipmaps() {
    for (UINT face = 0; face < faces(); ++face) {
        rebuildSmallerLevels(face);
    }
    mipmapsStale = false;
}

void TextureStorage::rebuildSmallerLevels(UINT face) {
    if (size.levels < 2 || !ready()) {
        return;
    }
    const bool bgra = info.format == D3DFMT_A8R8G8B8 || info.format == D3DFMT_X8R8G8B8;
    // Needs a current copy of level 0. After drawing into a default pool texture the copy is
    // stale, and GL makes the levels instead.
    if (bgra && size.kind != GL_TEXTURE_3D && state(face, 0).copyCurrent && memory.bytes(face, 0) != nullptr) {
        // The box filter on the CPU copy: cheaper than GL drawing the levels
        // on a software rasteriser, and the copies stay current.
        PixelBytes smaller;
        for (UINT level = 1; level < size.levels; ++level) {
            const LevelLayout& above = layout(level - 1);
            // Each level is halved from the one just made, 8x8 to 4x4 to 2x2 to 1x1, so the loop
            // has to run upwards.
            halveLevel(memory.bytes(face, level - 1), above.width, above.height, smaller);
            std::memcpy(memory.bytes(face, level), smaller.data(), layout(level).bytes());
            uploadFromCopy(face, level, wholeImage(level));
            state(face, level).copyCurrent = true;
        }
        return;
    }
    glGenerateTextureMipmap(glName);
    // GL rebuilds the smaller levels of the whole texture, so the copies of every face become
    // stale, not just those of the face asked for.
    for (UINT side = 0; side < faces(); ++side) {
        for (UINT level = 1; level < size.levels; ++level) {
            state(side, level).copyCurrent = false;
        }
    }
}

}  // namespace platform::d3d9
