// Effect classes, effects and banks. Placeholder: an empty kernel's answers.
#include "kernel/Kernel.h"

int32_t Kernel::addEffectClass(EffectClass*) { return 0; }
uint32_t Kernel::getEffectClassCount() { return 0; }
EffectClass* Kernel::getEffectClass(uint32_t) { return nullptr; }
Effect* Kernel::createEffect(const char* className, const char*) {
    log("could not find effect: %s", className ? className : "");
    return nullptr;
}
void Kernel::releaseEffects() {}
uint32_t Kernel::getEffectCount() { return effectCount; }
Effect* Kernel::getEffect(uint32_t) { return nullptr; }
Effect* Kernel::findEffect(const char*) { return nullptr; }
int32_t Kernel::setLoadingEffect(Effect* effect) {
    loadingEffect = effect;
    return 0;
}
void Kernel::loadEffects() {}
int32_t Kernel::addToBank(Effect*, uint32_t) { return -1; }
void Kernel::clearBank(uint32_t) {}
int32_t Kernel::setCurrentBank(int32_t) { return 0; }
int32_t Kernel::getCurrentBank() { return currentBank; }
