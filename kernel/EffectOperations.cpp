// Effect classes, effects and banks.
//
// releaseEffects empties the positions of the effect table and effects
// created later go after them; only once the table's end is reached does a
// new effect take the first position a released one left (so a driver that
// releases and makes effects for hours never runs out of places). Released
// effects are also taken out of the banks (and off the loading effect), and
// the addresses of the latest are remembered, so no frame, runEffect or
// broadcast touches one.
#include <algorithm>
#include <cstdio>

#include "kernel/Kernel.h"
#include "kernel/Names.h"

namespace {

constexpr size_t classNameSize = sizeof(Effect::className);
constexpr size_t instanceNameSize = sizeof(Effect::instanceName);

}  // namespace

const char* Kernel::nameOf(EffectClass* effectClass) {
    if (isFaulty(effectClass)) {
        return nullptr;
    }
    const char* name = nullptr;
    if (!moduleGuard.guard({ModuleGuard::tableOf(effectClass), "getName", "an effect class", nullptr,
                            "the class is left out from now on"},
                           [&] { name = effectClass->getName(); })) {
        moduleGuard.markFaulty(effectClass);
        return nullptr;
    }
    return name;
}

// The class that made an effect: the first whose name, cut to the field as
// createEffect cut it, is the effect's class-name field.
EffectClass* Kernel::classOf(const Effect* effect) {
    for (EffectClass* candidate : effectClasses) {
        const char* name = nameOf(candidate);
        if (name == nullptr) {
            continue;
        }
        char cut[classNameSize];
        copyName(cut, sizeof cut, name);
        if (fieldHoldsName(effect->className, classNameSize, cut)) {
            return candidate;
        }
    }
    return nullptr;
}

void Kernel::deinitEffect(Effect* effect) {
    moduleGuard.guard({ModuleGuard::tableOf(effect), "deinit", nullptr, effect, "it is released all the same"},
                      [&] { effect->deinit(); });
    moduleGuard.forget(effect);   // the address may be a new effect's later
}

int32_t Kernel::addEffectClass(EffectClass* effectClass) {
    for (EffectClass* known : effectClasses) {
        if (known == effectClass) {
            return 0;
        }
    }
    effectClasses.push_back(effectClass);
    return 0;
}

uint32_t Kernel::getEffectClassCount() { return static_cast<uint32_t>(effectClasses.size()); }

EffectClass* Kernel::getEffectClass(uint32_t index) {
    return index < getEffectClassCount() ? effectClasses[index] : nullptr;
}

Effect* Kernel::createEffect(const char* className, const char* name) {
    if (className == nullptr) {
        log("could not find effect: %s", "(null)");
        return nullptr;
    }
    // The teardown freed the table before the modules' unloadModule calls;
    // the classes of modules already unloaded may be gone too.
    if (effects == nullptr) {
        log("could not create effect %s: the kernel is shutting down", className);
        return nullptr;
    }
    if (freePlace() >= maximumEffects) {
        log("could not create effect %s: all %u effect places are taken", className, maximumEffects);
        return nullptr;
    }
    EffectClass* effectClass = nullptr;
    const char* foundName = nullptr;
    for (EffectClass* candidate : effectClasses) {
        const char* candidateName = nameOf(candidate);
        if (candidateName != nullptr && sameName(candidateName, className)) {
            effectClass = candidate;
            foundName = candidateName;
            break;
        }
    }
    Effect* effect = nullptr;
    if (effectClass != nullptr) {
        char object[48];
        std::snprintf(object, sizeof object, "effect class %.16s", foundName);
        if (!moduleGuard.guard({ModuleGuard::tableOf(effectClass), "create", object, nullptr,
                                "the class is left out from now on"},
                               [&] { effect = effectClass->create(); })) {
            moduleGuard.markFaulty(effectClass);
            effect = nullptr;
        }
    }
    if (effect == nullptr) {
        log("could not find effect: %s", className);
        return nullptr;
    }
    // A class's create may itself have called createEffect: look again.
    uint32_t place = freePlace();
    if (place >= maximumEffects) {
        log("could not create effect %s: all %u effect places are taken", className, maximumEffects);
        releaseTo(effectClass, foundName, effect);
        return nullptr;
    }
    forgetReleased(effect);
    moduleGuard.forget(effect);
    effect->kernel = this;
    if (name != nullptr) {
        copyName(effect->instanceName, instanceNameSize, name);
    } else {
        // "<class name>_<n>" with the first n no effect of the table uses. The
        // class name is cut so that the number always fits: otherwise every n
        // would give the same cut text and the search would never end.
        for (uint32_t n = 0;; ++n) {
            char candidate[instanceNameSize];
            int digits = std::snprintf(nullptr, 0, "_%u", n);
            int room = static_cast<int>(instanceNameSize) - 1 - digits;
            std::snprintf(candidate, sizeof candidate, "%.*s_%u", room, className, n);
            if (findEffect(candidate) == nullptr) {
                copyName(effect->instanceName, instanceNameSize, candidate);
                break;
            }
        }
    }
    copyName(effect->className, classNameSize, foundName);
    effects[place] = effect;
    if (place == effectCount) {
        ++effectCount;
    }
    return effect;
}

uint32_t Kernel::freePlace() const {
    if (effectCount < maximumEffects) {
        return effectCount;
    }
    for (uint32_t i = 0; i < maximumEffects; ++i) {
        if (effects[i] == nullptr) {
            return i;
        }
    }
    return maximumEffects;
}

void Kernel::releaseEffects() {
    ++releaseRounds;
    for (uint32_t i = 0; i < effectCount; ++i) {
        releaseAt(i);
    }
}

int32_t Kernel::releaseEffect(Effect* effect) {
    for (uint32_t i = 0; effect != nullptr && i < effectCount; ++i) {
        if (effects[i] == effect) {
            ++releaseRounds;
            releaseAt(i);
            return 0;
        }
    }
    return -1;
}

void Kernel::releaseAt(uint32_t i) {
    Effect* effect = effects[i];
    if (effect == nullptr) {
        return;
    }
    EffectClass* effectClass = classOf(effect);
    // Forget the effect everywhere first, so nothing that deinit or
    // release calls back into can reach it.
    effects[i] = nullptr;
    removeFromBanks(effect);
    if (loadingEffect == effect) {
        loadingEffect = nullptr;
    }
    rememberReleased(effect);
    deinitEffect(effect);
    if (effectClass != nullptr) {
        releaseTo(effectClass, effect->className, effect);
    } else {
        // No registered class carries its name: the kernel deletes it
        // itself rather than hand it to a class that did not make it.
        log("releaseEffects: no class %.16s for effect %.32s, deleted by the kernel", effect->className,
            effect->instanceName);
        delete effect;
    }
}

void Kernel::releaseTo(EffectClass* effectClass, const char* name, Effect* effect) {
    char object[48];
    std::snprintf(object, sizeof object, "effect class %.16s", name);
    moduleGuard.guard({ModuleGuard::tableOf(effectClass), "release", object, nullptr, "the effect is forgotten"},
                      [&] { effectClass->release(effect); });
}

uint32_t Kernel::getEffectCount() { return effectCount; }

Effect* Kernel::getEffect(uint32_t index) { return index < effectCount ? effects[index] : nullptr; }

Effect* Kernel::findEffect(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    for (uint32_t i = 0; i < effectCount; ++i) {
        if (effects[i] != nullptr && fieldHoldsName(effects[i]->instanceName, instanceNameSize, name)) {
            return effects[i];
        }
    }
    return nullptr;
}

int32_t Kernel::setLoadingEffect(Effect* effect) {
    // A module hands over a live object: the heap may have put it at the
    // address of an effect released earlier.
    forgetReleased(effect);
    loadingEffect = effect;
    return 0;
}

void Kernel::loadEffects() {
    if (loadingEffect != nullptr && !isFaulty(loadingEffect)) {
        callEffect(loadingEffect, "init", [&] { loadingEffect->init(); });
    }
    for (uint32_t i = 0; i < effectCount; ++i) {
        Effect* effect = effects[i];
        if (effect == nullptr || effect == loadingEffect) {
            continue;
        }
        log("Loading effect %2u:[%.32s][%.16s]", i, effect->instanceName, effect->className);
        if (!isFaulty(effect)) {
            callEffect(effect, "init", [&] { effect->init(); });
        }
    }
    frameTimer->reset();
    time = 0.0f;
}

int32_t Kernel::addToBank(Effect* effect, uint32_t bank) {
    if (effect == nullptr || bank >= bankCount) {
        return -1;
    }
    if (bankCounts[bank] >= maximumBankEntries) {
        log("addToBank: bank %u is full (%u effects)", bank, maximumBankEntries);
        return -1;
    }
    forgetReleased(effect);   // a live object, perhaps at a released effect's address
    banks[bank][bankCounts[bank]++] = effect;
    return 0;
}

void Kernel::clearBank(uint32_t bank) {
    if (bank < bankCount) {
        bankCounts[bank] = 0;
    }
}

int32_t Kernel::setCurrentBank(int32_t bank) {
    currentBank = bank > 10 ? 10 : (bank < 0 ? 0 : bank);
    return 0;
}

int32_t Kernel::getCurrentBank() { return currentBank; }

bool Kernel::wasReleased(const Effect* effect) const {
    for (uint32_t i = 0; i < releasedEffectCount; ++i) {
        if (releasedEffects[i] == effect) {
            return true;
        }
    }
    return false;
}

void Kernel::rememberReleased(Effect* effect) {
    if (releasedEffectCount == maximumEffects) {   // the oldest goes
        std::copy(releasedEffects + 1, releasedEffects + maximumEffects, releasedEffects);
        --releasedEffectCount;
    }
    releasedEffects[releasedEffectCount++] = effect;
}

void Kernel::forgetReleased(const Effect* effect) {
    uint32_t kept = 0;
    for (uint32_t i = 0; i < releasedEffectCount; ++i) {
        if (releasedEffects[i] != effect) {
            releasedEffects[kept++] = releasedEffects[i];
        }
    }
    for (uint32_t i = kept; i < releasedEffectCount; ++i) {
        releasedEffects[i] = nullptr;
    }
    releasedEffectCount = kept;
}

void Kernel::removeFromBanks(const Effect* effect) {
    for (uint32_t bank = 0; bank < bankCount; ++bank) {
        for (uint32_t i = 0; i < bankCounts[bank]; ++i) {
            if (banks[bank][i] == effect) {
                banks[bank][i] = nullptr;
            }
        }
    }
    // While a frame walks the banks the emptied places stay, so that the
    // walk visits every effect after them; it closes them up when done.
    if (bankWalks == 0) {
        closeUpBanks();
    }
}

void Kernel::closeUpBanks() {
    for (uint32_t bank = 0; bank < bankCount; ++bank) {
        uint32_t kept = 0;
        for (uint32_t i = 0; i < bankCounts[bank]; ++i) {
            if (banks[bank][i] != nullptr) {
                banks[bank][kept++] = banks[bank][i];
            }
        }
        bankCounts[bank] = kept;
    }
}
