// Textures, loaders, cameras and scenes. Placeholder: an empty store's answers.
#include "kernel/Kernel.h"

Resource* Kernel::loadResource(const char*) { return nullptr; }
Texture* Kernel::loadTexture(const char*) { return nullptr; }
Texture* Kernel::createTexture(int32_t, int32_t, int32_t, bool, const char*) { return nullptr; }
Camera* Kernel::createCamera(const char*) { return nullptr; }
Camera* Kernel::getCamera(const char*) { return nullptr; }
uint32_t Kernel::getLoaderCount() { return static_cast<uint32_t>(loaders.size()); }
int32_t Kernel::registerLoader(ResourceLoader*) { return 0; }
int32_t Kernel::loadScene(const char*, uintptr_t, Scene** out) {
    if (out != nullptr) {
        *out = nullptr;
    }
    return -1;
}
int32_t Kernel::releaseScene(Scene*) { return 0; }
