/*
 * Turns the script's text settings and tracks into typed values and live tracks, checked against
 * the descriptors of the effect classes the kernel knows. Problems are collected with their place
 * in the script and checking goes on, so one pass reports as many as it can. checkEffects comes
 * first: checkTracks looks its classes up by effect index in that result and takes a null class as
 * already reported. Class and parameter names match without regard to case, and a descriptor's
 * type name decides which descriptor type it is cast to.
 */
#include "EffectSetup.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "TrackRules.h"
#include "Values.h"

namespace demoxml {
namespace {

// Gives text such as "size (float 0 to 10)" or "glow (switch)". The type name must be tested
// before the cast, as only a float descriptor carries a range.
std::string describe(const Parameter& descriptor) {
    std::string type = descriptor.getTypeName() != nullptr ? descriptor.getTypeName() : "?";
    std::string text = std::string(descriptor.getName() != nullptr ? descriptor.getName() : "?") + " (" + type;
    if (type == "float") {
        const auto& f = static_cast<const FloatParameter&>(descriptor);
        char range[64];
        std::snprintf(range, sizeof range, " %g to %g", static_cast<double>(f.minimum), static_cast<double>(f.maximum));
        text += range;
    }
    return text + ")";
}

std::string parameterList(EffectClass& effectClass) {
    std::string list;
    for (uint32_t i = 0; i < effectClass.getParameterCount(); ++i) {
        if (const Parameter* descriptor = effectClass.getParameter(i)) {
            list += list.empty() ? "" : ", ";
            list += describe(*descriptor);
        }
    }
    return list.empty() ? "it has none" : "its parameters: " + list;
}

std::string classList(KernelInterface& kernel) {
    std::string list;
    for (uint32_t i = 0; i < kernel.getEffectClassCount(); ++i) {
        EffectClass* effectClass = kernel.getEffectClass(i);
        if (effectClass != nullptr && effectClass->getName() != nullptr) {
            list += list.empty() ? "" : ", ";
            list += effectClass->getName();
        }
    }
    return list.empty() ? "no module registered any" : "registered: " + list;
}

// fx/fx.dll makes the class fx.<name> of data/effects/<name>.fx and leaves
// out a file that does not build, logging its errors. For an fx.<name> the
// script asks for, that file (found without regard to case) when the script
// loads fx/fx.dll; else empty.
std::string unbuiltEffectFile(const Script& script, const std::string& className) {
    // For "fx.Glow" the wanted name is "Glow.fx"; if the folder holds "glow.fx", the result is
    // "data/effects/glow.fx", spelled as on the disk. A bare "fx." names no file and gives an
    // empty text, as does a folder that cannot be opened.
    constexpr std::string_view prefix = "fx.", folderName = "data/effects";
    bool fxLoaded = std::any_of(script.modules.begin(), script.modules.end(), [](const ModuleEntry& module) {
        size_t slash = module.file.find_last_of('/');
        // Only the part after the last slash counts, so "fx/fx.dll" and "fx.dll" both match.
        return equalsIgnoringCase(slash == std::string::npos ? module.file : module.file.substr(slash + 1), "fx.dll");
    });
    if (!fxLoaded || className.size() <= prefix.size() || !equalsIgnoringCase(className.substr(0, prefix.size()), prefix)) {
        return {};
    }
    std::string wanted = className.substr(prefix.size()) + ".fx";
    std::string found;
    if (DIR* folder = opendir(std::string(folderName).c_str())) {
        while (dirent* entry = readdir(folder)) {
            if (equalsIgnoringCase(entry->d_name, wanted)) {
                found = std::string(folderName) + "/" + entry->d_name;
                break;
            }
        }
        closedir(folder);
    }
    return found;
}

// Called once findEffectClass has found nothing, so an effect file that exists here is one whose
// class was not registered. The message then points at the build errors instead of listing
// classes.
std::string unknownClass(KernelInterface& kernel, const Script& script, const std::string& className) {
    std::string file = unbuiltEffectFile(script, className);
    if (!file.empty()) {
        return "effect class '" + className + "' exists (" + file + ") but does not build: see the first ERROR " + file +
               " line above";
    }
    return "unknown effect class '" + className + "'; " + classList(kernel);
}

}  // namespace

// setParameter gets a pointer into this value, of the kind the descriptor's type calls for: a
// float, a 32-bit 0 or 1, or a null-terminated text. The pointer holds only while this value lives
// and is not changed.
int32_t ParameterValue::applyTo(Effect& effect) const {
    switch (type) {
        case Type::Float:
            return effect.setParameter(index, &number);
        case Type::Switch:
            return effect.setParameter(index, &on);
        case Type::Text:
            return effect.setParameter(index, text.c_str());
    }
    return -1;
}

// When two classes share a name, the one with the lower index in the kernel wins.
EffectClass* findEffectClass(KernelInterface& kernel, const std::string& name) {
    for (uint32_t i = 0; i < kernel.getEffectClassCount(); ++i) {
        EffectClass* effectClass = kernel.getEffectClass(i);
        if (effectClass != nullptr && effectClass->getName() != nullptr &&
            equalsIgnoringCase(effectClass->getName(), name)) {
            return effectClass;
        }
    }
    return nullptr;
}

int32_t findParameter(EffectClass& effectClass, const char* name) {
    for (uint32_t i = 0; i < effectClass.getParameterCount(); ++i) {
        const Parameter* descriptor = effectClass.getParameter(i);
        if (descriptor != nullptr && descriptor->getName() != nullptr && equalsIgnoringCase(descriptor->getName(), name)) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// Fills in the type and the matching member only when the text fits; on a problem the value stays
// as it was. The index is the caller's to set.
std::string checkValue(const Parameter& descriptor, const std::string& text, ParameterValue& value) {
    std::string type = descriptor.getTypeName() != nullptr ? descriptor.getTypeName() : "";
    std::string name = descriptor.getName() != nullptr ? descriptor.getName() : "?";
    std::string given = "the value '" + shortened(text) + "' of parameter '" + name + "'";
    if (type == "float") {
        const auto& f = static_cast<const FloatParameter&>(descriptor);
        std::optional<float> number = parseFloat(text);
        if (!number) {
            return given + " is not a number";
        }
        // Both ends belong to the range: with 0 to 1, "1" fits and "1.5" is refused. A minimum
        // above the maximum means the class gives no range, so the number is taken as it is.
        if (f.minimum <= f.maximum && (*number < f.minimum || *number > f.maximum)) {
            char range[96];
            // %g writes six significant digits, so the limits in the message may be rounded while
            // the comparison uses the exact ones.
            std::snprintf(range, sizeof range, " is out of range; expected %g to %g", static_cast<double>(f.minimum),
                          static_cast<double>(f.maximum));
            return given + range;
        }
        value.type = ParameterValue::Type::Float;
        value.number = *number;
        return {};
    }
    if (type == "switch") {
        std::optional<bool> on = parseSwitch(text);
        if (!on) {
            return given + " is not a switch; expected on or off";
        }
        value.type = ParameterValue::Type::Switch;
        value.on = *on ? 1u : 0u;
        return {};
    }
    if (type == "text") {
        const auto& t = static_cast<const TextParameter&>(descriptor);
        // A text of exactly maximumLength fits; the size is in bytes, without the terminating
        // null.
        if (text.size() > t.maximumLength) {
            return given + " is longer than " + std::to_string(t.maximumLength) + " characters";
        }
        value.type = ParameterValue::Type::Text;
        value.text = text;
        return {};
    }
    return "parameter '" + name + "' has the type '" + shortened(type) + "', which the driver cannot set";
}

std::vector<CheckedEffect> checkEffects(KernelInterface& kernel, const Script& script, std::vector<Diagnostic>& errors) {
    // Sized up front so that entry i belongs to script.effects[i] even when its class is unknown;
    // checkTracks relies on that.
    std::vector<CheckedEffect> checked(script.effects.size());
    for (size_t i = 0; i < script.effects.size(); ++i) {
        const EffectEntry& entry = script.effects[i];
        EffectClass* effectClass = findEffectClass(kernel, entry.className);
        if (effectClass == nullptr) {
            errors.push_back({entry.at, unknownClass(kernel, script, entry.className)});
            // Without a class there are no descriptors to check against, so the effect's settings
            // are passed over and only the class is reported.
            continue;
        }
        checked[i].effectClass = effectClass;
        for (const ParameterSetting& setting : entry.parameters) {
            int32_t index = findParameter(*effectClass, setting.name.c_str());
            if (index < 0) {
                errors.push_back({setting.at, "effect class '" + entry.className + "' has no parameter '" +
                                                  setting.name + "'; " + parameterList(*effectClass)});
                continue;
            }
            ParameterValue value;
            value.index = static_cast<uint32_t>(index);
            // The descriptor can be dereferenced because findParameter skips null ones before it
            // returns an index.
            std::string problem = checkValue(*effectClass->getParameter(value.index), setting.value, value);
            if (!problem.empty()) {
                errors.push_back({setting.at, problem});
                continue;
            }
            // Kept in the script's order; a parameter set twice stays in the list twice.
            checked[i].parameters.push_back(value);
        }
    }
    return checked;
}

// Needs the effects checked from this same script, since effectIndex is used on them unchecked.
// Tracks without a usable parameter are left out, so a position in the result need not be the
// position in script.tracks.
std::vector<LiveTrack> checkTracks(const Script& script, const std::vector<CheckedEffect>& effects,
                                   std::vector<Diagnostic>& errors) {
    std::vector<LiveTrack> tracks;
    for (const TrackEntry& entry : script.tracks) {
        LiveTrack track;
        track.name = entry.effect + ":" + entry.parameter;
        track.kernelSpeed = entry.kernelSpeed;
        track.effectIndex = entry.effectIndex;
        track.keys = entry.keys;
        // These limits stand for a kernel speed track; a track on an effect parameter replaces
        // them below.
        track.minimum = kernelSpeedMinimum;
        track.maximum = kernelSpeedMaximum;
        if (!entry.kernelSpeed) {
            EffectClass* effectClass = effects[entry.effectIndex].effectClass;
            if (effectClass == nullptr) {
                continue;   // its effect's unknown class is reported already
            }
            int32_t index = findParameter(*effectClass, entry.parameter.c_str());
            const Parameter* descriptor = index >= 0 ? effectClass->getParameter(static_cast<uint32_t>(index)) : nullptr;
            std::string type = descriptor != nullptr && descriptor->getTypeName() != nullptr ? descriptor->getTypeName() : "";
            if (descriptor == nullptr) {
                errors.push_back({entry.at, "effect class '" + script.effects[entry.effectIndex].className +
                                                "' has no parameter '" + entry.parameter + "'; " +
                                                parameterList(*effectClass)});
                continue;
            }
            // A text parameter passes checkEffects as a setting but cannot be a track.
            if (type != "float" && type != "switch") {
                errors.push_back({entry.at, "parameter '" + entry.parameter + "' is of type '" + shortened(type) +
                                                "'; a track animates float and switch parameters"});
                continue;
            }
            track.parameterIndex = static_cast<uint32_t>(index);
            track.isSwitch = type == "switch";
            // The range of a switch; a float parameter puts its own in place of it.
            track.minimum = 0.0f;
            track.maximum = 1.0f;
            if (!track.isSwitch) {
                const auto& range = static_cast<const FloatParameter&>(*descriptor);
                bool ordered = range.minimum <= range.maximum;   // else the class gives no range
                // The lowest float is minus the largest one, as numeric_limits min() is the
                // smallest positive normal value. Between these two limits lies every finite
                // number.
                track.minimum = ordered ? range.minimum : -std::numeric_limits<float>::max();
                track.maximum = ordered ? range.maximum : std::numeric_limits<float>::max();
            }
        }
        // Each bad key is reported at its own place, so three keys out of range give three errors.
        // The track is still added, and the caller has to look at errors before using it.
        for (const TrackKey& key : entry.keys) {
            std::string problem = keyValueProblem(track.name, key.value, track.minimum, track.maximum);
            if (!problem.empty()) {
                errors.push_back({key.at, problem});
            }
        }
        tracks.push_back(track);
    }
    return tracks;
}

}  // namespace demoxml
