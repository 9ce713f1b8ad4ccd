// The GL framebuffers that draw into (or read from) the device's surfaces:
// one for each combination of colour images and depth image in use, made on
// first use and kept until one of its textures goes (platform-internal).
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <vector>

namespace platform::d3d9 {

class FramebufferCache {
public:
    static constexpr size_t kColors = 4;

    // One image of a texture: a level, and for cube maps the face.
    struct Attachment {
        GLuint texture = 0;
        GLint level = 0;
        GLint face = -1;  // -1 unless the texture is a cube map
        bool operator==(const Attachment&) const = default;
    };
    struct Key {
        std::array<Attachment, kColors> colors{};
        Attachment depth{};
        bool stencil = false;  // the depth image has a stencil part
        bool operator==(const Key&) const = default;
    };

    FramebufferCache() = default;
    FramebufferCache(const FramebufferCache&) = delete;
    FramebufferCache& operator=(const FramebufferCache&) = delete;

    // The framebuffer for those attachments (draw buffers set to the colour
    // slots in use), or 0 when GL cannot draw into that combination.
    GLuint framebuffer(const Key& key);
    // A texture is about to go: the framebuffers that hold it go first.
    void forget(GLuint texture);
    // Deletes every framebuffer (the context is current).
    void clear();
    // The context has gone with the framebuffers in it.
    void abandon() { entries.clear(); }

private:
    struct Entry {
        Key key;
        GLuint name;
    };
    std::vector<Entry> entries;
};

}  // namespace platform::d3d9
