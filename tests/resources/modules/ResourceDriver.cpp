// A driver module that uses the resource operations from inside loadModule,
// as a demo's driver would, and logs what it got back through the kernel.
#include <cstring>
#include <string>

#include "KernelInterface.h"

namespace {

class WordResource : public Resource {
public:
    int32_t load(Stream* stream) override {
        // The text gets its full length before the read, which writes straight into it. An empty
        // stream makes load answer 1, any other 0.
        text.assign(stream->size(), '\0');
        stream->read(text.data(), stream->size());
        return text.empty() ? 1 : 0;
    }
    std::string text;
};

// Loads ".word" files that begin with "w".
class WordLoader : public ResourceLoader {
public:
    const char* getExtension() override { return "word"; }
    // The first byte decides. It starts at 0, so an empty stream is declined.
    int32_t canLoad(Stream* stream) override {
        char first = 0;
        stream->read(&first, 1);
        // Undoes the one-byte peek, so that whoever reads this stream next starts at the first
        // byte.
        stream->seek(0, 0);
        return first == 'w';
    }
    Resource* createResource() override { return new WordResource(); }
};

// Lives as long as the module does, since the kernel is handed its address and not a copy.
WordLoader loader;

void useLoader(KernelInterface* kernel) {
    kernel->registerLoader(&loader);
    // Registers the same object again, so the count logged next shows how the kernel treats a
    // repeat.
    kernel->registerLoader(&loader);
    kernel->log("loaders %u", kernel->getLoaderCount());
    Resource* resource = kernel->loadResource("hello.word");
    kernel->log("resource %s", resource ? static_cast<WordResource*>(resource)->text.c_str() : "(none)");
    // Comes after the log line, which prints text owned by the resource. A null pointer is fine
    // for delete.
    delete resource;
    kernel->log("missing %s", kernel->loadResource("none.word") ? "found" : "(none)");
}

void useScenes(KernelInterface* kernel) {
    Scene* scene = nullptr;
    int32_t result = kernel->loadScene("city.zen", 0, &scene);
    // Any result but 0 means there is no scene to look into, so this returns before the record is
    // read.
    if (result != 0) {
        kernel->log("scene failed");
        return;
    }
    std::string words;
    for (uint32_t word : scene->records[0].words) {
        words += std::to_string(word);
    }
    kernel->log("scene %d textures %u records %u words %s", result, scene->textureCount, scene->recordCount,
                words.c_str());
    kernel->log("release %d %d", kernel->releaseScene(scene), kernel->releaseScene(scene));
    Scene* held = nullptr;
    kernel->log("held %d", kernel->loadScene("city.zen", 0, &held));   // left for the teardown
    Scene* bad = nullptr;
    kernel->log("bad %d %s", kernel->loadScene("bad.zen", 0, &bad), bad ? "scene" : "null");
}

void useCamera(KernelInterface* kernel) {
    Camera* camera = kernel->getCamera("Main");
    camera->keys[0] = CameraKey{0.0f, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0, 0}, 40.0f};
    camera->keys[1] = CameraKey{100.0f, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0, 0}, 60.0f};
    camera->keyCount = 2;
    camera->easeLength = 100.0f;
    // Logs 1 when the look-up ignores case and gives back the camera already made as Main, keys
    // included.
    kernel->log("camera same %d projection %.6f", kernel->getCamera("MAIN") == camera, camera->getProjection()[5]);
}

}  // namespace

// C linkage keeps the name unmangled so that it can be looked up by its plain spelling, and the
// visibility attribute exports it even from a build that hides symbols by default.
extern "C" __attribute__((visibility("default"))) void loadModule(KernelInterface* kernel) {
    useLoader(kernel);
    useScenes(kernel);
    useCamera(kernel);
}
