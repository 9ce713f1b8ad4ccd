/*
 * Looks over a script's text parameters and the effect classes its modules register, and returns
 * Diagnostics for the caller instead of stopping anything. parameterWarnings pairs each effect
 * with its checked class by index and tests the values through the small helpers above it.
 * ClassOwners keeps a list parallel to the kernel's class indexes, so moduleLoaded has to be
 * called after each module load, in load order, for its messages to name the right module.
 */
#include "ScriptWarnings.h"

#include <unistd.h>

#include "Draw.h"
#include "Values.h"

namespace demoxml {
namespace {

bool isColour(const std::string& text) { return tarvine::fx::colourOf(text).has_value(); }

// A text parameter holds a colour when its default is one (#RRGGBB or #AARRGGBB).
bool takesColour(const Parameter& descriptor) {
    if (std::string(descriptor.getTypeName()) != "text") {
        return false;
    }
    // The cast rests on the type name test above: a descriptor calling itself "text" must be a
    // TextParameter.
    const char* byDefault = static_cast<const TextParameter&>(descriptor).defaultValue;
    return byDefault != nullptr && byDefault[0] == '#' && isColour(byDefault);
}

bool endsWith(const std::string& text, const char* tail) {
    const std::string end = tail;
    // The strict comparison keeps the subtraction from wrapping and wants something before the
    // tail: "a.PNG" matches ".png", while ".png" alone does not.
    return text.size() > end.size() && equalsIgnoringCase(text.substr(text.size() - end.size()), end);
}

// The run-folder path of the texture a value names, as the library's effects
// find it; empty when the value names no image file.
std::string texturePath(const std::string& value) {
    for (const char* extension : {".png", ".jpg", ".jpeg", ".tga", ".bmp", ".gif", ".dds"}) {
        if (endsWith(value, extension)) {
            // The qualification matters: a bare texturePath here would call this function again.
            return tarvine::fx::texturePath(value);
        }
    }
    return {};
}

}  // namespace

std::vector<Diagnostic> parameterWarnings(const Script& script, const std::vector<CheckedEffect>& checked) {
    std::vector<Diagnostic> warnings;
    // Both bounds are tested, so effects beyond the end of a shorter checked list are passed over.
    for (size_t i = 0; i < script.effects.size() && i < checked.size(); ++i) {
        EffectClass* effectClass = checked[i].effectClass;
        if (effectClass == nullptr) {
            continue;
        }
        for (const ParameterSetting& setting : script.effects[i].parameters) {
            const int32_t index = findParameter(*effectClass, setting.name.c_str());
            const Parameter* descriptor = index < 0 ? nullptr : effectClass->getParameter(static_cast<uint32_t>(index));
            if (descriptor == nullptr || std::string(descriptor->getTypeName()) != "text") {
                continue;
            }
            const std::string given = "the value '" + shortened(setting.value) + "' of parameter '" + setting.name + "'";
            if (takesColour(*descriptor) && !isColour(setting.value)) {
                warnings.push_back({setting.at, given + " is no colour; write #RRGGBB or #AARRGGBB"});
            }
            const std::string path = texturePath(setting.value);
            // This also catches a file that exists but may not be read. One value can earn both
            // warnings, as when a colour parameter is given the name of a missing image.
            if (!path.empty() && access(path.c_str(), R_OK) != 0) {
                warnings.push_back({setting.at, given + " names the texture '" + path +
                                                    "', which cannot be read; the effect goes without it"});
            }
        }
    }
    return warnings;
}

// With classesBefore 5 and 7 classes now, owners is brought to 5 entries and indexes 5 and 6 get
// this module's file.
std::vector<Diagnostic> ClassOwners::moduleLoaded(KernelInterface& kernel, const ModuleEntry& module,
                                                   uint32_t classesBefore) {
    std::vector<Diagnostic> warnings;
    owners.resize(classesBefore);   // classes registered by anything but a script module stay unnamed
    const uint32_t count = kernel.getEffectClassCount();
    for (uint32_t i = classesBefore; i < count; ++i) {
        // Pushed even for a class without a name, so that owners[j] stays in range and in step
        // with the kernel's indexes.
        owners.push_back(module.file);
        EffectClass* added = kernel.getEffectClass(i);
        const char* name = added != nullptr ? added->getName() : nullptr;
        for (uint32_t j = 0; name != nullptr && j < i; ++j) {
            EffectClass* earlier = kernel.getEffectClass(j);
            if (earlier != nullptr && earlier->getName() != nullptr && equalsIgnoringCase(earlier->getName(), name)) {
                const std::string first = owners[j].empty() ? "the driver or the host" : "'" + owners[j] + "'";
                warnings.push_back({module.at, "the module '" + module.file + "' registers the effect class '" +
                                                   shortened(name) + "', which " + first +
                                                   " registered already; effects of that class come from the first"});
                // One warning per class is enough, and it names the earliest holder of the name.
                break;
            }
        }
    }
    return warnings;
}

}  // namespace demoxml
