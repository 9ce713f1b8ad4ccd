// Moves pixels in Direct3D's lock layout between a CPU copy and one image of
// a GL texture (a level of a 2D or volume texture, a face of a cube level).
// The calls name the texture directly and bind nothing, so the device's
// record of bound textures stays true (platform-internal).
#pragma once

#include <epoxy/gl.h>

#include "d3d9/resources/Format.h"

namespace platform::d3d9 {

struct GlImage {
    GLenum kind = GL_TEXTURE_2D;  // GL_TEXTURE_2D, GL_TEXTURE_CUBE_MAP or GL_TEXTURE_3D
    GLuint texture = 0;
    GLint level = 0;
    GLint layer = 0;  // the cube face (0..5), else 0
    bool layered() const { return kind != GL_TEXTURE_2D; }
};

// Makes a GL texture of the given kind (GL_TEXTURE_2D, GL_TEXTURE_CUBE_MAP,
// GL_TEXTURE_3D) with the levels' storage in the format, sampler swizzle set;
// 0 when GL refuses it.
GLuint createGlTexture(GLenum kind, const FormatInfo& format, bool renderTarget, UINT width, UINT height, UINT depth,
                       UINT levels);

// Rows of pixels (or blocks) in CPU memory: the first byte of the box's
// first pixel, and how many bytes lie between rows and between slices.
struct HostRows {
    const BYTE* first = nullptr;
    UINT rowPitch = 0;
    UINT slicePitch = 0;
};

// The rows of the box of a level inside the level's CPU copy.
HostRows rowsOf(const FormatInfo& format, const LevelLayout& layout, const Box& box, const BYTE* levelBytes);

// Writes the pixels of `rows` into the box of the image (for compressed
// formats the box lies on block edges).
void uploadBox(const GlImage& image, const FormatInfo& format, const Box& box, const HostRows& rows);

// Reads a whole level (one face of a cube level, every slice of a volume
// level) into its CPU copy.
void downloadLevel(const GlImage& image, const FormatInfo& format, const LevelLayout& layout, BYTE* levelBytes);

// Reads the colour of a framebuffer (its first attachment, the size of
// `layout`) into CPU memory, or into the bound pixel-pack buffer when
// `bytes` is its offset; the read-framebuffer binding is put back.
void readFramebuffer(GLuint framebuffer, const FormatInfo& format, const LevelLayout& layout, BYTE* bytes);

}  // namespace platform::d3d9
