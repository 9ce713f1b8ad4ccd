// EffectSetup: the script's effects checked against the effect classes the
// loaded modules registered (class names, parameter names, value types and
// ranges), and the checked values, ready to hand to setParameter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "KernelInterface.h"
#include "ScriptReader.h"
#include "Tracks.h"

namespace demoxml {

struct ParameterValue {
    uint32_t index = 0;       // the descriptor's index in its class
    enum class Type { Float, Switch, Text } type = Type::Float;
    float number = 0.0f;
    uint32_t on = 0;
    std::string text;

    // Hands the value to the effect as its descriptor's type asks.
    int32_t applyTo(Effect& effect) const;
};

struct CheckedEffect {
    EffectClass* effectClass = nullptr;
    std::vector<ParameterValue> parameters;
};

EffectClass* findEffectClass(KernelInterface& kernel, const std::string& name);
// The index of the class's parameter of that name, or -1.
int32_t findParameter(EffectClass& effectClass, const char* name);

// Checks one value against its descriptor; an empty result means it fits.
std::string checkValue(const Parameter& descriptor, const std::string& text, ParameterValue& value);

// Checks every effect of the script; problems go to `errors`.
std::vector<CheckedEffect> checkEffects(KernelInterface& kernel, const Script& script, std::vector<Diagnostic>& errors);

// Checks every track of the script against the effects' classes: a float or
// switch parameter, every key's value inside its range.
std::vector<LiveTrack> checkTracks(const Script& script, const std::vector<CheckedEffect>& effects,
                                   std::vector<Diagnostic>& errors);

}  // namespace demoxml
