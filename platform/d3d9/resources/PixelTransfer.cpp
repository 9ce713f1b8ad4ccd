/*
 * Moves pixels between CPU memory and GL textures or framebuffers, and makes the textures that
 * hold them. A PixelStore object in each transfer tells GL the pitches of the CPU rows, and its
 * destructor restores the defaults when the function returns. Uploads and level downloads name the
 * texture directly, while texture creation and framebuffer reads borrow a bind point and put the
 * earlier binding back. Compressed formats take their own GL calls throughout, counted in blocks
 * instead of pixels.
 */
#include "d3d9/resources/PixelTransfer.h"

#include <algorithm>

namespace platform::d3d9 {

namespace {

// glGetIntegerv asks for a binding by a different enum than glBindTexture takes, so the kind is
// translated before createGlTexture saves the old binding.
GLenum bindingOf(GLenum kind) {
    switch (kind) {
        case GL_TEXTURE_CUBE_MAP: return GL_TEXTURE_BINDING_CUBE_MAP;
        case GL_TEXTURE_3D: return GL_TEXTURE_BINDING_3D;
        default: return GL_TEXTURE_BINDING_2D;
    }
}

// Rows in CPU memory lie rowPitch bytes apart with no padding; GL is told so
// for the one transfer, and the device's defaults are put back afterwards.
class PixelStore {
public:
    // Turns byte pitches into the pixel counts GL wants, so rowPitch must not be 0 and should be a
    // whole number of units. With 4-byte pixels, a rowPitch of 64 and a slicePitch of 512 give a
    // row length of 16 and an image height of 8.
    PixelStore(bool unpack, const FormatInfo& format, UINT rowPitch, UINT slicePitch) : unpack(unpack) {
        const UINT rows = slicePitch / rowPitch;
        const UINT units = rowPitch / format.unitBytes;
        set(GL_UNPACK_ALIGNMENT, GL_PACK_ALIGNMENT, 1);
        // For compressed formats a unit is a 4 x 4 block and a row is a row of blocks, but GL
        // still counts in pixels, hence the factor of 4. With 8-byte blocks, a rowPitch of 32 and
        // a slicePitch of 64 give 4 blocks by 2 rows, so a row length of 16 and an image height of
        // 8.
        if (format.compressed()) {
            set(GL_UNPACK_ROW_LENGTH, GL_PACK_ROW_LENGTH, GLint(units * 4));
            set(GL_UNPACK_IMAGE_HEIGHT, GL_PACK_IMAGE_HEIGHT, GLint(rows * 4));
            set(GL_UNPACK_COMPRESSED_BLOCK_WIDTH, GL_PACK_COMPRESSED_BLOCK_WIDTH, 4);
            set(GL_UNPACK_COMPRESSED_BLOCK_HEIGHT, GL_PACK_COMPRESSED_BLOCK_HEIGHT, 4);
            set(GL_UNPACK_COMPRESSED_BLOCK_DEPTH, GL_PACK_COMPRESSED_BLOCK_DEPTH, 1);
            set(GL_UNPACK_COMPRESSED_BLOCK_SIZE, GL_PACK_COMPRESSED_BLOCK_SIZE, GLint(format.unitBytes));
            // Remembered so that the destructor resets the block parameters only if they were
            // changed.
            blocks = true;
        } else {
            set(GL_UNPACK_ROW_LENGTH, GL_PACK_ROW_LENGTH, GLint(units));
            set(GL_UNPACK_IMAGE_HEIGHT, GL_PACK_IMAGE_HEIGHT, GLint(rows));
        }
    }
    // Runs after the transfer because the object is a local of the calling function. Pixel store
    // state belongs to the context, so values left behind would skew the next transfer that relies
    // on the defaults.
    ~PixelStore() {
        set(GL_UNPACK_ALIGNMENT, GL_PACK_ALIGNMENT, 4);
        set(GL_UNPACK_ROW_LENGTH, GL_PACK_ROW_LENGTH, 0);
        set(GL_UNPACK_IMAGE_HEIGHT, GL_PACK_IMAGE_HEIGHT, 0);
        if (blocks) {
            set(GL_UNPACK_COMPRESSED_BLOCK_WIDTH, GL_PACK_COMPRESSED_BLOCK_WIDTH, 0);
            set(GL_UNPACK_COMPRESSED_BLOCK_HEIGHT, GL_PACK_COMPRESSED_BLOCK_HEIGHT, 0);
            set(GL_UNPACK_COMPRESSED_BLOCK_DEPTH, GL_PACK_COMPRESSED_BLOCK_DEPTH, 0);
            set(GL_UNPACK_COMPRESSED_BLOCK_SIZE, GL_PACK_COMPRESSED_BLOCK_SIZE, 0);
        }
    }
    PixelStore(const PixelStore&) = delete;
    PixelStore& operator=(const PixelStore&) = delete;

private:
    // Pack and unpack state are separate in GL; the flag picks the side, so an upload leaves the
    // download settings alone and the reverse.
    void set(GLenum unpackName, GLenum packName, GLint value) { glPixelStorei(unpack ? unpackName : packName, value); }

    bool unpack;
    bool blocks = false;
};

// Reserves one image without filling it: the data pointer is null, which GL reads as "no data"
// only while no pixel-unpack buffer is bound. The texture must already be bound; for a cube map
// the target is the face, not the cube.
void allocateLevel(GLenum target, const FormatInfo& format, GLenum storage, GLint level, const LevelLayout& size) {
    const GLsizei w = GLsizei(size.width), h = GLsizei(size.height);
    if (format.compressed()) {
        // GL refuses a compressed image whose byte count differs from what the size and format
        // imply, so the layout's total has to match exactly.
        glCompressedTexImage2D(target, level, storage, w, h, 0, GLsizei(size.bytes()), nullptr);
    } else if (target == GL_TEXTURE_3D) {
        glTexImage3D(target, level, GLint(storage), w, h, GLsizei(size.depth), 0, format.clientFormat,
                     format.clientType, nullptr);
    } else {
        glTexImage2D(target, level, GLint(storage), w, h, 0, format.clientFormat, format.clientType, nullptr);
    }
}

}  // namespace

GLuint createGlTexture(GLenum kind, const FormatInfo& format, bool renderTarget, UINT width, UINT height, UINT depth,
                       UINT levels) {
    const GLenum storage = format.storage(renderTarget);
    // A level count of 0 would also wrap in levels - 1 below, giving a maximum level of -1.
    if (storage == 0 || levels == 0) {
        return 0;
    }
    // GL keeps errors until they are read. Older ones are drained here so that the check at the
    // end answers for this texture alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    // Storage is made through the bind point (GL picks the unsized
    // GL_RGBA's layout from the client format given here), and the binding
    // the device knows of is put back.
    GLint previous = 0;
    glGetIntegerv(bindingOf(kind), &previous);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(kind, name);
    for (UINT i = 0; i < levels; ++i) {
        // Only a volume texture loses depth from level to level; the other kinds describe each
        // image as one slice.
        LevelLayout size = describeLevel(format, levelSize(width, i), levelSize(height, i),
                                         kind == GL_TEXTURE_3D ? levelSize(depth, i) : 1);
        if (kind == GL_TEXTURE_CUBE_MAP) {
            // The six face targets are consecutive enums, so face 0 is +X and face 5 is -Z, the
            // same numbering as GlImage::layer.
            for (GLenum face = 0; face < 6; ++face) {
                allocateLevel(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, format, storage, GLint(i), size);
            }
        } else {
            allocateLevel(kind, format, storage, GLint(i), size);
        }
    }
    glTexParameteri(kind, GL_TEXTURE_BASE_LEVEL, 0);
    // GL's default maximum level is 1000. Without this limit a texture with a shorter chain would
    // count as incomplete under a mipmapping filter.
    glTexParameteri(kind, GL_TEXTURE_MAX_LEVEL, GLint(levels - 1));
    if (!format.plainSwizzle()) {
        glTexParameteriv(kind, GL_TEXTURE_SWIZZLE_RGBA, format.swizzle);
    }
    // Put back before the error check, so success and failure both leave the earlier binding in
    // place.
    glBindTexture(kind, GLuint(previous));
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &name);
        return 0;
    }
    return name;
}

// The pitches are those of the whole level, not of the box, so GL steps over the pixels beside the
// box on its way to the next row. The result points into levelBytes, which must stay alive until
// the upload.
HostRows rowsOf(const FormatInfo& format, const LevelLayout& layout, const Box& box, const BYTE* levelBytes) {
    return HostRows{levelBytes + boxOffset(format, layout, box), layout.rowPitch, layout.slicePitch};
}

void uploadBox(const GlImage& image, const FormatInfo& format, const Box& box, const HostRows& rows) {
    PixelStore store(true, format, rows.rowPitch, rows.slicePitch);
    // One z serves both layered kinds: a volume box brings its front slice with layer 0, and a
    // cube box brings front 0 with its face as layer. Face 3 thus gives z = 3.
    const GLint x = GLint(box.left), y = GLint(box.top), z = GLint(box.front) + image.layer;
    const GLsizei w = GLsizei(box.width()), h = GLsizei(box.height()), d = GLsizei(box.depth());
    if (format.compressed()) {
        // The size of the box's blocks packed tight, as GL checks it (the
        // pixel store says where the rows of blocks lie); a larger figure
        // makes GL refuse the upload.
        const size_t blockRows = (box.height() + 3) / 4, blockColumns = (box.width() + 3) / 4;
        // Sides are rounded up to whole blocks: a 10 x 6 box is 3 columns by 2 rows, so 48 bytes
        // with 8-byte blocks. A 2 x 2 level still takes one full block.
        const GLsizei bytes = GLsizei(blockRows * blockColumns * format.unitBytes);
        if (image.layered()) {
            glCompressedTextureSubImage3D(image.texture, image.level, x, y, z, w, h, 1, format.textureStorage, bytes,
                                          rows.first);
        } else {
            glCompressedTextureSubImage2D(image.texture, image.level, x, y, w, h, format.textureStorage, bytes,
                                          rows.first);
        }
    } else if (image.layered()) {
        // The direct-access calls treat a cube map as six layers, so a face goes through the 3D
        // form with a depth of 1.
        glTextureSubImage3D(image.texture, image.level, x, y, z, w, h, d, format.clientFormat, format.clientType,
                            rows.first);
    } else {
        glTextureSubImage2D(image.texture, image.level, x, y, w, h, format.clientFormat, format.clientType, rows.first);
    }
}

// With a pixel-pack buffer bound, GL takes bytes as an offset into it, which is how
// PixelReadBack::start can pass null. Only the read binding is touched, so the draw framebuffer
// stays as it was. The format must be an uncompressed one, as glReadPixels returns pixels, not
// blocks.
void readFramebuffer(GLuint framebuffer, const FormatInfo& format, const LevelLayout& layout, BYTE* bytes) {
    PixelStore store(false, format, layout.rowPitch, layout.slicePitch);
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glReadPixels(0, 0, GLsizei(layout.width), GLsizei(layout.height), format.clientFormat, format.clientType, bytes);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previous));
}

void downloadLevel(const GlImage& image, const FormatInfo& format, const LevelLayout& layout, BYTE* levelBytes) {
    // Passed to GL as the room at levelBytes; GL raises an error instead of writing if the image
    // needs more.
    const GLsizei bytes = GLsizei(layout.bytes());
    const GLsizei w = GLsizei(layout.width), h = GLsizei(layout.height), d = GLsizei(layout.depth);
    PixelStore store(false, format, layout.rowPitch, layout.slicePitch);
    if (format.compressed()) {
        glGetCompressedTextureSubImage(image.texture, image.level, 0, 0, image.layer, w, h, 1, bytes, levelBytes);
        return;
    }
    // The layer is the z offset, so a cube face is read alone with depth 1, while a volume level
    // starts at 0 and takes all its slices.
    glGetTextureSubImage(image.texture, image.level, 0, 0, image.layer, w, h, d, format.clientFormat, format.clientType,
                         bytes, levelBytes);
}

}  // namespace platform::d3d9
