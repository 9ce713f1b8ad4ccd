// ResourceStore: textures, render targets and cameras, handed out by
// pointer, found again by name and destroyed together at the kernel's
// teardown. Nothing is removed before that.
#pragma once

#include <cstdint>
#include <vector>

#include "KernelInterface.h"

class PathCamera;
class StoredTexture;

class ResourceStore {
public:
    static constexpr uint32_t reservedCameras = 32;
    static constexpr uint32_t reservedTextures = 128;

    ResourceStore();
    ~ResourceStore();
    ResourceStore(const ResourceStore&) = delete;
    ResourceStore& operator=(const ResourceStore&) = delete;

    // The texture of that name (without regard to case), or a new one loaded
    // from the file of that path on `device`. Even a file that does not load
    // gives a stored texture (without a Direct3D texture). Null for a null name.
    Texture* loadTexture(const char* name, IDirect3DDevice9* device);
    // A new blank texture (see StoredTexture::createBlank); `name` may be
    // null, and a texture without a name is never found by one.
    Texture* createTexture(int32_t width, int32_t height, bool renderTarget, const char* name,
                           IDirect3DDevice9* device);

    // A new camera with the defaults; null for a null name.
    Camera* createCamera(const char* name);
    // The first camera of that name without regard to case, else a new one.
    Camera* getCamera(const char* name);
    // Advances every camera path by the scaled frame step, in creation order.
    void updateCameras(float step);

    // Destroys every texture, then every camera.
    void clear();

    const std::vector<StoredTexture*>& textureList() const { return textures; }
    const std::vector<PathCamera*>& cameraList() const { return cameras; }

private:
    std::vector<StoredTexture*> textures;
    std::vector<PathCamera*> cameras;
};
