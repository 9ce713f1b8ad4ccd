/*
 * Owns textures and cameras through raw pointers in two vectors and hands those same pointers to
 * callers. Lookups scan in creation order, so the oldest match wins and a later object of the same
 * name is not found by it. clear deletes everything, which ends the life of every pointer handed
 * out before.
 */
#include "resources/ResourceStore.h"

#include "resources/PathCamera.h"
#include "resources/StoredTexture.h"

ResourceStore::ResourceStore() {
    // Starting capacities, not limits: the vectors still grow beyond them.
    cameras.reserve(reservedCameras);
    textures.reserve(reservedTextures);
}

ResourceStore::~ResourceStore() { clear(); }

Texture* ResourceStore::loadTexture(const char* name, IDirect3DDevice9* device) {
    if (name == nullptr) {
        return nullptr;
    }
    for (StoredTexture* texture : textures) {
        if (texture->matches(name)) {
            return texture;
        }
    }
    auto* texture = new StoredTexture(name);
    // Stored before loading, so a failed load is found by name next time and not tried again.
    textures.push_back(texture);
    texture->loadFromFile(device, name);
    return texture;
}

Texture* ResourceStore::createTexture(int32_t width, int32_t height, bool renderTarget, const char* name,
                                      IDirect3DDevice9* device) {
    // No lookup here: a repeated name makes another texture.
    auto* texture = new StoredTexture(name);
    textures.push_back(texture);
    texture->createBlank(device, width, height, renderTarget);
    return texture;
}

Camera* ResourceStore::createCamera(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    auto* camera = new PathCamera(name);
    cameras.push_back(camera);
    return camera;
}

Camera* ResourceStore::getCamera(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    for (PathCamera* camera : cameras) {
        if (camera->matches(name)) {
            return camera;
        }
    }
    return createCamera(name);
}

void ResourceStore::updateCameras(float step) {
    for (PathCamera* camera : cameras) {
        camera->updatePath(step);
    }
}

void ResourceStore::clear() {
    for (StoredTexture*& texture : textures) {
        delete static_cast<TextureHolder*>(texture);   // through its TextureHolder, which releases the texture
        texture = nullptr;
    }
    // Emptying the lists lets the destructor run clear again without deleting twice.
    textures = {};
    for (PathCamera*& camera : cameras) {
        delete static_cast<CameraBase*>(camera);
        camera = nullptr;
    }
    cameras = {};
}
