// Construction and teardown of the kernel.
#include "kernel/Kernel.h"

#include <algorithm>

#include "bass.h"
#include "kernel/Control.h"
#include "kernel/Module.h"
#include "resources/ResourceStore.h"
#include "resources/SceneFile.h"

namespace {

// Gives a list's storage back (clear alone keeps it).
template <typename T>
void freeStorage(std::vector<T>& list) {
    std::vector<T>().swap(list);
}

}  // namespace

Kernel::Kernel()
    : frameStartTime(0.0f),
      currentBank(0),
      frameFlag(false),
      effectCount(0),
      effects(new Effect*[maximumEffects]()),
      banks{},
      bankCounts{},
      resourceStore(nullptr),
      loadingEffect(nullptr),
      moduleCount(0),
      modules{},
      renderDelegate(nullptr),
      delegateItem(0),
      frameTimer(new FrameTimer()),
      speed(1.0f),
      time(0.0f),
      mouse{},
      previousMouse{},
      buttons(0),
      mouseSeek(false),
      showFps(false),
      cursorVisible(true),
      keyLog(false),
      reservedOption(0),
      fixedFrameRate(0),
      modulesLoading(0) {
    resourceStore = new ResourceStore();
}

Kernel::~Kernel() {
    releaseEffectTable();      // 1-3: effects while their modules are still loaded
    unloadModules();           // 4: in table order, the driver last
    resourceStore->clear();    // 5: textures, then cameras
    delete resourceStore;
    resourceStore = nullptr;
    stopSound();               // 6: even when it never started
    delete frameTimer;         // 7
    frameTimer = nullptr;
    destroyScenes();           // 8: scenes still held, then the lists' storage
    freeStorage(objects);
    freeStorage(scenes);
    freeStorage(keyListeners);
    freeStorage(effectClasses);
    freeStorage(loaders);
    delete control;
    // 9-10: the DeviceWindow and AppWindow destructors release the device
    // and clear the window fields.
}

void Kernel::releaseEffectTable() {
    for (uint32_t i = 0; i < effectCount; ++i) {
        if (effects[i] != nullptr) {
            deinitEffect(effects[i]);
        }
        if (effects[i] != nullptr) {
            delete effects[i];
        }
        effects[i] = nullptr;
    }
    delete[] effects;
    effects = nullptr;
    loadingEffect = nullptr;   // a module's unloadModule may still call loadEffects
    for (uint32_t bank = 0; bank < bankCount; ++bank) {
        bankCounts[bank] = 0;
        std::fill(std::begin(banks[bank]), std::end(banks[bank]), nullptr);
    }
    effectCount = 0;
}

void Kernel::stopSound() {
    BASS_Stop();
    BASS_Free();
}

void Kernel::destroyScenes() {
    for (Scene*& scene : scenes) {
        if (scene != nullptr) {
            destroyScene(scene);
            scene = nullptr;
        }
    }
}
