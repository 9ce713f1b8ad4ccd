// Fuzz target: every input is read as a scene file and, as text, as a data
// file name. Neither may fault, hang, leak or read past the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kernel/Kernel.h"
#include "resources/DataPath.h"
#include "resources/MemoryStream.h"
#include "resources/ResourceStore.h"
#include "resources/SceneFile.h"

namespace {

Kernel& fuzzKernel() {
    static Kernel* kernel = new Kernel();   // no window, no device: textures stay empty
    return *kernel;
}

void checkScene(const uint8_t* data, size_t size) {
    MemoryStream stream(data, static_cast<uint32_t>(size));
    Scene scene{};
    if (readScene(scene, stream, fuzzKernel()) == 0) {
        // Every entry the counts promise is there (the sanitizers check the bounds).
        for (uint32_t i = 0; i < scene.textureCount; ++i) {
            if (scene.textures[i] == nullptr) {
                std::abort();
            }
        }
        volatile uint32_t sum = 0;
        for (uint32_t j = 0; j < scene.recordCount; ++j) {
            for (uint32_t word : scene.records[j].words) {
                sum = sum + word;
            }
        }
    }
    destroySceneArrays(scene);
    fuzzKernel().resourceStore->clear();
}

bool isDataFolder(const std::string& folder) {
    for (const char* known : {"", "palettes/", "textures/", "music/", "scenes/", "videos/", "fonts/"}) {
        if (folder == known) {
            return true;
        }
    }
    return false;
}

// The path is "data/", at most one known folder, then the name unchanged.
void checkDataPath(const uint8_t* data, size_t size) {
    std::string name(reinterpret_cast<const char*>(data), size);
    name = name.c_str();   // up to the first zero, as the host sees a name
    std::string path = dataPathOf(name.c_str());
    if (path.size() < name.size() + 5 || path.compare(0, 5, "data/") != 0 ||
        path.compare(path.size() - name.size(), name.size(), name) != 0 ||
        !isDataFolder(path.substr(5, path.size() - name.size() - 5))) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > UINT32_MAX) {
        return 0;
    }
    checkScene(data, size);
    checkDataPath(data, size);
    return 0;
}
