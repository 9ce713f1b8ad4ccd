// What the device draws into: up to four colour surfaces and one
// depth-stencil surface, the framebuffer that joins them, and the device's
// implicit back buffer and automatic depth-stencil surface
// (platform-internal).
//
// The targets are held with internal references (see Surface::hold); the
// implicit surfaces belong to the device itself.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "d3d9/resources/FramebufferCache.h"
#include "d3d9/resources/Surface.h"

namespace platform::d3d9 {

class RenderTargets {
public:
    static constexpr DWORD kColors = FramebufferCache::kColors;

    RenderTargets() = default;
    RenderTargets(const RenderTargets&) = delete;
    RenderTargets& operator=(const RenderTargets&) = delete;
    ~RenderTargets();

    // The implicit surfaces (depth may be null) become the targets: back
    // buffer 0 is target 0.
    void adoptImplicit(std::vector<Surface*> backBuffers, Surface* autoDepth);
    // Drops every target and destroys the implicit surfaces; their GL
    // objects go too when glAlive.
    void releaseAll(bool glAlive);

    // Back buffer 0 is the one Present shows; null past the last.
    Surface* backBuffer(UINT index = 0) const { return index < backBuffers.size() ? backBuffers[index] : nullptr; }
    UINT backBufferCount() const { return UINT(backBuffers.size()); }
    // After Present: each back buffer takes the pixels of the next, the last
    // those of the one just shown. The surfaces (and the targets naming
    // them) stay; their contents move, as in a flipping swap chain.
    void rotateBackBuffers();
    Surface* autoDepth() const { return implicitDepth; }
    Surface* color(DWORD index) const { return index < kColors ? colors[index] : nullptr; }
    Surface* depth() const { return depthStencil; }
    // Target 0 (never null while the device lives).
    Surface* main() const { return colors[0]; }

    // Sets a colour target (index 0 may not be null); the one it replaces
    // brings its made mipmaps up to date.
    void setColor(DWORD index, Surface* surface);
    void setDepth(Surface* surface);

    // The framebuffer that draws into the current targets, 0 when GL cannot
    // draw into them. A depth-stencil surface smaller than target 0 is
    // replaced by one of the target's size, so depth still works.
    GLuint drawFramebuffer(Device* device);
    bool hasDepth() const { return depthStencil != nullptr; }
    bool hasStencil() const { return depthStencil != nullptr && depthStencil->format().stencil; }
    // Drawing changed every current target.
    void drawn();

    // A framebuffer holding one surface, for copies (0 when GL cannot).
    GLuint framebufferOf(const Surface& surface);
    FramebufferCache& framebuffers() { return cache; }

private:
    void hold(Surface* surface);
    void drop(Surface* surface);

    std::array<Surface*, kColors> colors{};
    Surface* depthStencil = nullptr;
    std::vector<Surface*> backBuffers;
    Surface* implicitDepth = nullptr;
    // The depth-stencil surface used in place of one too small for target 0.
    Surface* spareDepth = nullptr;
    FramebufferCache cache;
};

}  // namespace platform::d3d9
