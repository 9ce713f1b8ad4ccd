#include "d3d9/resources/PixelTransfer.h"

#include <algorithm>

namespace platform::d3d9 {

namespace {

GLenum bindingOf(GLenum kind) {
    switch (kind) {
        case GL_TEXTURE_CUBE_MAP:
            return GL_TEXTURE_BINDING_CUBE_MAP;
        case GL_TEXTURE_3D:
            return GL_TEXTURE_BINDING_3D;
        default:
            return GL_TEXTURE_BINDING_2D;
    }
}

// Rows of a CPU copy are rowPitch bytes apart with no padding; GL is told so
// for the one transfer and set back to the device's defaults afterwards.
class PixelStore {
public:
    PixelStore(GLenum alignment, GLenum rowLength, GLenum imageHeight, GLint rowPixels, GLint slices)
        : alignment(alignment), rowLength(rowLength), imageHeight(imageHeight) {
        glPixelStorei(alignment, 1);
        glPixelStorei(rowLength, rowPixels);
        glPixelStorei(imageHeight, slices);
    }
    ~PixelStore() {
        glPixelStorei(alignment, 4);
        glPixelStorei(rowLength, 0);
        glPixelStorei(imageHeight, 0);
    }
    PixelStore(const PixelStore&) = delete;
    PixelStore& operator=(const PixelStore&) = delete;

private:
    GLenum alignment, rowLength, imageHeight;
};

void allocateLevel(GLenum target, const FormatInfo& format, GLenum storage, GLint level, const LevelLayout& size) {
    const GLsizei w = GLsizei(size.width), h = GLsizei(size.height);
    if (format.compressed()) {
        glCompressedTexImage2D(target, level, storage, w, h, 0, GLsizei(size.bytes()), nullptr);
    } else if (target == GL_TEXTURE_3D) {
        glTexImage3D(target, level, GLint(storage), w, h, GLsizei(size.depth), 0, format.clientFormat,
                     format.clientType, nullptr);
    } else {
        glTexImage2D(target, level, GLint(storage), w, h, 0, format.clientFormat, format.clientType, nullptr);
    }
}

}  // namespace

GLuint createGlTexture(GLenum kind, const FormatInfo& format, bool renderTarget, UINT width, UINT height,
                       UINT depth, UINT levels) {
    const GLenum storage = format.storage(renderTarget);
    if (storage == 0 || format.depth() || levels == 0) {
        return 0;
    }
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
        LevelLayout size = describeLevel(format, levelSize(width, i), levelSize(height, i),
                                         kind == GL_TEXTURE_3D ? levelSize(depth, i) : 1);
        if (kind == GL_TEXTURE_CUBE_MAP) {
            for (GLenum face = 0; face < 6; ++face) {
                allocateLevel(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, format, storage, GLint(i), size);
            }
        } else {
            allocateLevel(kind, format, storage, GLint(i), size);
        }
    }
    glTexParameteri(kind, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(kind, GL_TEXTURE_MAX_LEVEL, GLint(levels - 1));
    if (!format.plainSwizzle()) {
        glTexParameteriv(kind, GL_TEXTURE_SWIZZLE_RGBA, format.swizzle);
    }
    glBindTexture(kind, GLuint(previous));
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &name);
        return 0;
    }
    return name;
}

void uploadBox(const GlImage& image, const FormatInfo& format, const LevelLayout& layout, const Box& box,
               const BYTE* levelBytes) {
    const GLint z = GLint(box.front) + image.layer;
    if (format.compressed()) {
        // Whole rows of blocks: their bytes lie together in the copy.
        const UINT top = box.top, bottom = box.bottom;
        const UINT blockRows = (bottom - top + 3) / 4;
        const BYTE* first = levelBytes + size_t(box.front) * layout.slicePitch + size_t(top / 4) * layout.rowPitch;
        const GLsizei bytes = GLsizei(size_t(blockRows) * layout.rowPitch);
        if (image.layered()) {
            glCompressedTextureSubImage3D(image.texture, image.level, 0, GLint(top), z, GLsizei(layout.width),
                                          GLsizei(bottom - top), 1, format.textureStorage, bytes, first);
        } else {
            glCompressedTextureSubImage2D(image.texture, image.level, 0, GLint(top), GLsizei(layout.width),
                                          GLsizei(bottom - top), format.textureStorage, bytes, first);
        }
        return;
    }
    PixelStore store(GL_UNPACK_ALIGNMENT, GL_UNPACK_ROW_LENGTH, GL_UNPACK_IMAGE_HEIGHT,
                     GLint(layout.rowPitch / format.unitBytes), GLint(layout.rows));
    const BYTE* first = levelBytes + boxOffset(format, layout, box);
    if (image.layered()) {
        glTextureSubImage3D(image.texture, image.level, GLint(box.left), GLint(box.top), z, GLsizei(box.width()),
                            GLsizei(box.height()), GLsizei(box.depth()), format.clientFormat, format.clientType,
                            first);
    } else {
        glTextureSubImage2D(image.texture, image.level, GLint(box.left), GLint(box.top), GLsizei(box.width()),
                            GLsizei(box.height()), format.clientFormat, format.clientType, first);
    }
}

void downloadLevel(const GlImage& image, const FormatInfo& format, const LevelLayout& layout, BYTE* levelBytes) {
    const GLsizei bytes = GLsizei(layout.bytes());
    const GLsizei w = GLsizei(layout.width), h = GLsizei(layout.height), d = GLsizei(layout.depth);
    if (format.compressed()) {
        // Whole levels only: GL's block-aligned size is the level's own.
        glGetCompressedTextureSubImage(image.texture, image.level, 0, 0, image.layer, GLsizei(layout.width),
                                       GLsizei(layout.height), 1, bytes, levelBytes);
        return;
    }
    PixelStore store(GL_PACK_ALIGNMENT, GL_PACK_ROW_LENGTH, GL_PACK_IMAGE_HEIGHT,
                     GLint(layout.rowPitch / format.unitBytes), GLint(layout.rows));
    glGetTextureSubImage(image.texture, image.level, 0, 0, image.layer, w, h, d, format.clientFormat,
                         format.clientType, bytes, levelBytes);
}

}  // namespace platform::d3d9
