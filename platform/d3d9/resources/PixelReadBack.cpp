#include "d3d9/resources/PixelReadBack.h"

#include <cstring>

namespace platform::d3d9 {

bool PixelReadBack::start(GLuint framebuffer, const FormatInfo& format, const LevelLayout& layout) {
    const GLsizeiptr bytes = GLsizeiptr(layout.bytes());
    if (mapped != nullptr) {
        return false;  // the bytes of the last read are still being read where they are
    }
    if (buffer == 0) {
        glCreateBuffers(1, &buffer);
    }
    if (bufferBytes != bytes) {
        while (glGetError() != GL_NO_ERROR) {
        }
        glNamedBufferData(buffer, bytes, nullptr, GL_STREAM_READ);
        bufferBytes = glGetError() == GL_NO_ERROR ? bytes : 0;
        if (bufferBytes == 0) {
            return false;
        }
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
    readFramebuffer(framebuffer, format, layout, nullptr);  // into the buffer, from its start
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    readBytes = bytes;
    holding = true;
    if (fence != nullptr) {
        glDeleteSync(fence);  // the last read's bytes are replaced; GL keeps the two in order
    }
    fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // The renderer starts on what was drawn and on the read now, not at the
    // next flush.
    glFlush();
    return true;
}

void PixelReadBack::wait() {
    if (fence == nullptr) {
        return;
    }
    while (glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000) == GL_TIMEOUT_EXPIRED) {
    }
    glDeleteSync(fence);
    fence = nullptr;
}

void PixelReadBack::finish(BYTE* to) {
    if (!holding) {
        return;
    }
    wait();
    if (mapped != nullptr) {
        std::memcpy(to, mapped, size_t(readBytes));
    } else {
        glGetNamedBufferSubData(buffer, 0, readBytes, to);
    }
    holding = false;
}

const BYTE* PixelReadBack::map() {
    if (!holding) {
        return nullptr;
    }
    wait();
    if (mapped == nullptr) {
        mapped = static_cast<const BYTE*>(glMapNamedBufferRange(buffer, 0, readBytes, GL_MAP_READ_BIT));
    }
    return mapped;
}

void PixelReadBack::unmap() {
    if (mapped != nullptr) {
        glUnmapNamedBuffer(buffer);
        mapped = nullptr;
    }
}

void PixelReadBack::release(bool current) {
    if (current) {
        unmap();
        if (fence != nullptr) {
            glDeleteSync(fence);
        }
        if (buffer != 0) {
            glDeleteBuffers(1, &buffer);
        }
    }
    fence = nullptr;
    mapped = nullptr;
    holding = false;
    buffer = 0;
    bufferBytes = 0;
}

}  // namespace platform::d3d9
