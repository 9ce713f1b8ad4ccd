#include "kernel/Control.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "kernel/Kernel.h"
#include "resources/ResourceStore.h"
#include "shell/Run.h"

namespace {

// A camera path wraps or bounces at most once per update, so a jump of the
// clock moves the paths in steps no longer than this (hundredths of a second).
constexpr float cameraChunk = 10.0f;
// A jump longer than this many chunks moves the paths in fewer, longer steps.
constexpr float maximumChunks = 100000.0f;

template <typename T>
int32_t eraseAll(std::vector<T*>& list, const void* item) {
    size_t before = list.size();
    // Compares addresses without touching the object, so an already destroyed one can still be
    // taken out, along with duplicates.
    std::erase_if(list, [item](T* entry) { return static_cast<const void*>(entry) == item; });
    return list.size() != before ? 0 : -1;
}

}  // namespace

TARVINE_EXPORT KernelControl* tarvineKernelControl(KernelInterface* kernel, uint32_t version) {
    if (kernel == nullptr || kernel != kernelInterface || version == 0 || version > Control::version) {
        return nullptr;
    }
    return static_cast<Kernel*>(kernel)->getControl();
}

void Control::setTime(float seconds) {
    if (!std::isfinite(seconds)) {
        return;
    }
    float hundredths = (seconds - kernel.time) * 100.0f;
    // Steps stay at 10 hundredths up to a jump of 10,000 seconds, then grow: a fixed 10 taken from
    // a huge float could round away and never end the loop. Going from 1.0 to 1.25 seconds gives
    // 10, 10 and 5.
    float chunk = std::max(cameraChunk, std::fabs(hundredths) / maximumChunks);
    for (float left = hundredths; left != 0.0f;) {
        float step = std::clamp(left, -chunk, chunk);
        kernel.resourceStore->updateCameras(step);
        left = std::fabs(left) <= chunk ? 0.0f : left - step;
    }
    kernel.time = seconds;
}

float Control::getSpeed() { return kernel.speed; }

void Control::setSpeed(float speed) {
    if (std::isfinite(speed)) {
        kernel.speed = speed;
    }
}

void Control::setPaused(bool paused) { kernel.paused = paused; }
bool Control::isPaused() { return kernel.paused; }
void Control::setKeyLog(bool on) { kernel.keyLog = on; }
bool Control::getKeyLog() { return kernel.keyLog; }

uint32_t Control::getArgumentCount() { return scriptArgumentCount > 0 ? static_cast<uint32_t>(scriptArgumentCount) : 0; }

const char* Control::getArgument(uint32_t index) {
    return index < getArgumentCount() ? scriptArguments[index] : nullptr;
}

float Control::getFrameTime() { return kernel.frameTimer != nullptr ? kernel.frameTimer->frameTime() : 0.0f; }

int32_t Control::releaseEffect(Effect* effect) { return kernel.releaseEffect(effect); }

ResourceLoader* Control::getLoader(uint32_t index) {
    return index < kernel.loaders.size() ? kernel.loaders[index] : nullptr;
}

uint32_t Control::getKeyListenerCount() { return static_cast<uint32_t>(kernel.keyListeners.size()); }

KeyListener* Control::getKeyListener(uint32_t index) {
    return index < kernel.keyListeners.size() ? kernel.keyListeners[index] : nullptr;
}

int32_t Control::unregister(const void* registration) {
    if (registration == nullptr) {
        return -1;
    }
    bool found = eraseAll(kernel.effectClasses, registration) == 0;
    found = eraseAll(kernel.loaders, registration) == 0 || found;
    found = eraseAll(kernel.keyListeners, registration) == 0 || found;
    found = eraseAll(kernel.keyWatchers, registration) == 0 || found;
    return found ? 0 : -1;
}

int32_t Control::addKeyWatcher(KeyWatcher* watcher) {
    if (watcher == nullptr) {
        return -1;
    }
    kernel.keyWatchers.push_back(watcher);
    return 0;
}

int32_t Control::setExitStatus(int32_t status) {
    if (status != TARVINE_EXIT_SUCCESS && status != TARVINE_EXIT_RUN_FAILURE && status != TARVINE_EXIT_USAGE_ERROR) {
        return -1;
    }
    kernel.exitStatus = status;
    return 0;
}

// Made on first request; a failed allocation leaves control null, so the next call tries again.
KernelControl* Kernel::getControl() {
    if (control == nullptr) {
        control = new (std::nothrow) Control(*this);
    }
    return control;
}
