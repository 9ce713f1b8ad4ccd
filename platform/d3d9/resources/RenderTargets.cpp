/*
 * Keeps the surfaces that drawing goes to and turns them into a framebuffer. Setting a target
 * takes an internal reference on the new surface and gives up the old one's. drawFramebuffer
 * builds a key from the current attachments and asks the cache for the framebuffer that matches
 * it; drawn then tells the bound surfaces that their pixels changed. adoptImplicit has to come
 * before drawing with a depth surface, because the size check reads target 0.
 */
#include "d3d9/resources/RenderTargets.h"

#include "d3d9/device/Device.h"

namespace platform::d3d9 {

RenderTargets::~RenderTargets() { releaseAll(false); }

void RenderTargets::hold(Surface* surface) {
    if (surface != nullptr) {
        surface->hold();
    }
}

void RenderTargets::drop(Surface* surface) {
    if (surface != nullptr) {
        surface->letGo();
    }
}

// No reference is taken, since hold and letGo do nothing for an implicit surface. The list needs
// at least one surface, as front() is read unchecked.
void RenderTargets::adoptImplicit(std::vector<Surface*> backs, Surface* autoDepth) {
    backBuffers = std::move(backs);
    implicitDepth = autoDepth;
    colors[0] = backBuffers.front();
    depthStencil = autoDepth;
}

void RenderTargets::rotateBackBuffers() {
    // Contents A, B, C become B, A, C after the first swap and B, C, A after the second; a single
    // back buffer is left as it is.
    for (size_t i = 0; i + 1 < backBuffers.size(); ++i) {
        Surface::swapPixels(*backBuffers[i], *backBuffers[i + 1]);
    }
}

void RenderTargets::releaseAll(bool glAlive) {
    for (Surface*& surface : colors) {
        drop(std::exchange(surface, nullptr));
    }
    drop(std::exchange(depthStencil, nullptr));
    // The targets are dropped first, because letGo still reads the surface.
    std::vector<Surface*> implicitSurfaces = std::exchange(backBuffers, {});
    implicitSurfaces.push_back(implicitDepth);
    implicitSurfaces.push_back(spareDepth);
    for (Surface* surface : implicitSurfaces) {
        if (surface == nullptr) {
            continue;
        }
        // Its storage leaves the device's list as it goes; without a context
        // it frees no GL object.
        Surface::destroyImplicit(surface);
    }
    implicitDepth = spareDepth = nullptr;
    if (glAlive) {
        cache.clear();
    } else {
        cache.abandon();
    }
}

void RenderTargets::setColor(DWORD index, Surface* surface) {
    if (index >= kColors || colors[index] == surface) {
        return;
    }
    // Held before the old one is dropped: both may be levels of one texture, which could otherwise
    // go in between.
    hold(surface);
    Surface* previous = std::exchange(colors[index], surface);
    if (previous != nullptr) {
        previous->storage().drawingDone();
    }
    drop(previous);
}

void RenderTargets::setDepth(Surface* surface) {
    if (depthStencil == surface) {
        return;
    }
    hold(surface);
    drop(std::exchange(depthStencil, surface));
}

GLuint RenderTargets::drawFramebuffer(Device* device) {
    FramebufferCache::Key key;
    for (DWORD i = 0; i < kColors; ++i) {
        if (colors[i] != nullptr) {
            key.colors[i] = colors[i]->attachment();
        }
    }
    Surface* depth = depthStencil;
    if (depth != nullptr && (depth->width() < main()->width() || depth->height() < main()->height())) {
        // A 256x256 depth surface under an 800x600 target gets an 800x600 spare, which then also
        // serves a 640x480 target.
        if (spareDepth == nullptr || spareDepth->width() < main()->width() || spareDepth->height() < main()->height()) {
            if (spareDepth != nullptr) {
                Surface::destroyImplicit(spareDepth);
            }
            HRESULT result = D3D_OK;
            spareDepth = Surface::create(device, depth->format(), main()->width(), main()->height(),
                                         D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, true, &result);
        }
        depth = spareDepth;
    }
    // When the spare could not be made, depth is null here and the framebuffer has no depth
    // attachment.
    if (depth != nullptr) {
        key.depth = depth->attachment();
        key.stencil = depth->format().stencil;
    }
    return cache.framebuffer(key);
}

void RenderTargets::drawn() {
    for (Surface* surface : colors) {
        if (surface != nullptr) {
            surface->drawn();
        }
    }
    if (depthStencil != nullptr) {
        depthStencil->drawn();
    }
}

GLuint RenderTargets::framebufferOf(const Surface& surface) {
    FramebufferCache::Key key;
    if (surface.isDepthStencil()) {
        key.depth = surface.attachment();
        key.stencil = surface.format().stencil;
    } else {
        key.colors[0] = surface.attachment();
    }
    return cache.framebuffer(key);
}

}  // namespace platform::d3d9
