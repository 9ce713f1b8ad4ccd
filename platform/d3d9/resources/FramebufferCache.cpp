/*
 * Looks up a framebuffer object by its exact set of attachments and builds it on a miss. Finished
 * objects sit in one list that owns their GL names. Because keys hold texture names, forget must
 * run before a texture is deleted, or a reused name could match a stale entry.
 */
#include "d3d9/resources/FramebufferCache.h"

#include <algorithm>

namespace platform::d3d9 {

namespace {

void attach(GLuint framebuffer, GLenum point, const FramebufferCache::Attachment& image) {
    // A cube face is attached as a single layer; attaching the whole texture would make a layered
    // attachment of all six.
    if (image.face >= 0) {
        glNamedFramebufferTextureLayer(framebuffer, point, image.texture, image.level, image.face);
    } else {
        glNamedFramebufferTexture(framebuffer, point, image.texture, image.level);
    }
}

bool uses(const FramebufferCache::Key& key, GLuint texture) {
    return key.depth.texture == texture ||
           std::any_of(key.colors.begin(), key.colors.end(), [&](auto& color) { return color.texture == texture; });
}

}  // namespace

GLuint FramebufferCache::framebuffer(const Key& key) {
    for (const Entry& entry : entries) {
        if (entry.key == key) {
            return entry.name;
        }
    }
    GLuint name = 0;
    glCreateFramebuffers(1, &name);
    std::array<GLenum, kColors> buffers{};
    for (size_t i = 0; i < kColors; ++i) {
        // Output i stays on slot i, so gaps remain: slots 0 and 2 in use give attachment 0, none,
        // attachment 2, none.
        buffers[i] = GL_NONE;
        if (key.colors[i].texture != 0) {
            attach(name, GLenum(GL_COLOR_ATTACHMENT0 + i), key.colors[i]);
            buffers[i] = GLenum(GL_COLOR_ATTACHMENT0 + i);
        }
    }
    glNamedFramebufferDrawBuffers(name, GLsizei(kColors), buffers.data());
    glNamedFramebufferReadBuffer(name, key.colors[0].texture != 0 ? GL_COLOR_ATTACHMENT0 : GL_NONE);
    if (key.depth.texture != 0) {
        attach(name, key.stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT, key.depth);
    }
    // A refused combination is not stored, so asking again repeats the attempt.
    if (glCheckNamedFramebufferStatus(name, GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        glDeleteFramebuffers(1, &name);
        return 0;
    }
    entries.push_back(Entry{key, name});
    return name;
}

void FramebufferCache::forget(GLuint texture) {
    auto gone = std::remove_if(entries.begin(), entries.end(), [&](const Entry& entry) {
        if (!uses(entry.key, texture)) {
            return false;
        }
        // remove_if tests each entry once, so each name is deleted once.
        glDeleteFramebuffers(1, &entry.name);
        return true;
    });
    entries.erase(gone, entries.end());
}

void FramebufferCache::clear() {
    for (const Entry& entry : entries) {
        glDeleteFramebuffers(1, &entry.name);
    }
    entries.clear();
}

}  // namespace platform::d3d9
