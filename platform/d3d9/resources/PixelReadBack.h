// PixelReadBack: one image read from GL into CPU memory without waiting for
// it. The read goes into a pixel buffer with a fence behind it, so the call
// returns while the renderer is still finishing the image; the bytes are
// copied out when they are wanted, most often long there by then
// (platform-internal). The calls need the device's context current; the
// pixel-pack binding is left at 0, as the device keeps it.
#pragma once

#include <epoxy/gl.h>

#include "d3d9/resources/Format.h"
#include "d3d9/resources/PixelTransfer.h"

namespace platform::d3d9 {

class PixelReadBack {
public:
    PixelReadBack() = default;
    PixelReadBack(const PixelReadBack&) = delete;
    PixelReadBack& operator=(const PixelReadBack&) = delete;

    // Starts reading the colour of `framebuffer` (an image of the size of
    // `layout`) in its lock layout; false when GL gives no buffer for it
    // (nothing is then under way). A read of a framebuffer into a buffer is
    // one the renderer can queue behind the drawing (Mesa's llvmpipe does);
    // a texture read it does there and then.
    bool start(GLuint framebuffer, const FormatInfo& format, const LevelLayout& layout);
    // A read's bytes are in the buffer (or on their way), not yet copied out.
    bool holds() const { return holding; }
    // Waits for the read and copies its bytes (the level's, as laid out at
    // the start) to `to`; the buffer then holds nothing.
    void finish(BYTE* to);
    // Waits for the read and maps the buffer for reading: its bytes where
    // they are, until unmap (null when GL refuses). Nothing is copied.
    const BYTE* map();
    void unmap();
    // Deletes the GL objects; with `current` false (the context has gone)
    // only forgets them.
    void release(bool current);

private:
    GLuint buffer = 0;
    GLsizeiptr bufferBytes = 0;
    GLsizeiptr readBytes = 0;
    GLsync fence = nullptr;
    const BYTE* mapped = nullptr;
    bool holding = false;

    void wait();
};

}  // namespace platform::d3d9
