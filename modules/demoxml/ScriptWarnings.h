// ScriptWarnings: what a script can run with but hardly means: a colour
// parameter whose value is no colour, a texture named by a parameter that
// is not there, and an effect class name two modules register (effects
// then come from the first). The driver logs each as a WARNING naming the
// script line and goes on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "EffectSetup.h"
#include "KernelInterface.h"
#include "ScriptReader.h"

namespace demoxml {

// Checks the parameters of the script's effects, each effect against the
// class checkEffects found for it (the same order as script.effects).
std::vector<Diagnostic> parameterWarnings(const Script& script, const std::vector<CheckedEffect>& checked);

// Remembers which module registered each effect class, and warns when a
// module registers a name an earlier one has.
class ClassOwners {
public:
    // After `module` loaded: the kernel's classes from index classesBefore on are its own.
    std::vector<Diagnostic> moduleLoaded(KernelInterface& kernel, const ModuleEntry& module, uint32_t classesBefore);

private:
    std::vector<std::string> owners;   // module file per class index; empty when not a script module's
};

}  // namespace demoxml
