// Textures, loaders, cameras and scenes: the interface operations over the
// resource store, the registered loaders and the scene list.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kernel/Kernel.h"
#include "resources/MemoryStream.h"
#include "resources/ResourceStore.h"
#include "resources/SceneFile.h"

// The loader's verdict on a data file: a loaded resource, or null. A loader
// that throws from any of its calls (or from its resource's load) is left
// out from then on.
Resource* Kernel::loadWith(ResourceLoader* loader, const char* extension, const char* fileName) {
    char object[64];
    std::snprintf(object, sizeof object, "the loader of .%.16s files", extension);
    auto call = [&](const char* operation, auto&& body) {
        if (moduleGuard.guard({ModuleGuard::tableOf(loader), operation, object, nullptr,
                               "the loader is left out from now on"},
                              body)) {
            return true;
        }
        moduleGuard.markFaulty(loader);
        return false;
    };
    MemoryStream stream(fileName);
    int32_t accepted = 0;
    if (stream.size() == 0 || !call("canLoad", [&] { accepted = loader->canLoad(&stream); }) || accepted == 0) {
        return nullptr;
    }
    Resource* resource = nullptr;
    if (!call("createResource", [&] { resource = loader->createResource(); }) || resource == nullptr) {
        return nullptr;
    }
    int32_t failed = -1;
    if (call("load", [&] { failed = resource->load(&stream); }) && failed == 0) {
        return resource;
    }
    delete resource;
    return nullptr;
}

// Every loader of the name's last extension, in registration order, until
// one loads it. Each try reads the file anew.
Resource* Kernel::loadResource(const char* fileName) {
    const char* dot = fileName != nullptr ? std::strrchr(fileName, '.') : nullptr;
    if (dot == nullptr) {
        return nullptr;
    }
    const char* extension = dot + 1;
    for (size_t i = 0; i < loaders.size(); ++i) {
        ResourceLoader* loader = loaders[i];
        const char* handled = nullptr;
        if (isFaulty(loader) ||
            !moduleGuard.guard({ModuleGuard::tableOf(loader), "getExtension", "a resource loader", nullptr,
                                "the loader is left out from now on"},
                               [&] { handled = loader->getExtension(); })) {
            moduleGuard.markFaulty(loader);
            continue;
        }
        if (handled == nullptr || strcasecmp(handled, extension) != 0) {
            continue;
        }
        if (Resource* resource = loadWith(loader, extension, fileName)) {
            return resource;
        }
    }
    return nullptr;
}

Texture* Kernel::loadTexture(const char* name) { return resourceStore->loadTexture(name, ::getDevice()); }

Texture* Kernel::createTexture(int32_t width, int32_t height, int32_t, bool renderTarget, const char* name) {
    return resourceStore->createTexture(width, height, renderTarget, name, ::getDevice());
}

Camera* Kernel::createCamera(const char* name) { return resourceStore->createCamera(name); }

Camera* Kernel::getCamera(const char* name) { return resourceStore->getCamera(name); }

uint32_t Kernel::getLoaderCount() { return static_cast<uint32_t>(loaders.size()); }

// Each loader once; a null loader is refused.
int32_t Kernel::registerLoader(ResourceLoader* loader) {
    if (loader == nullptr) {
        return -1;
    }
    if (std::find(loaders.begin(), loaders.end(), loader) == loaders.end()) {
        loaders.push_back(loader);
    }
    return 0;
}

int32_t Kernel::loadScene(const char* name, uintptr_t, Scene** out) {
    if (out == nullptr) {
        return -1;
    }
    *out = nullptr;
    if (name == nullptr) {
        return -1;
    }
    auto* scene = new Scene{};
    if (loadSceneFile(*scene, name, *this) != 0) {
        destroyScene(scene);
        return -1;
    }
    scenes.push_back(scene);
    *out = scene;
    return 0;
}

// The entry stays in the list as null, so a second release finds nothing.
int32_t Kernel::releaseScene(Scene* scene) {
    auto entry = std::find(scenes.begin(), scenes.end(), scene);
    if (entry != scenes.end()) {
        destroyScene(*entry);
        *entry = nullptr;
    }
    return 0;
}
