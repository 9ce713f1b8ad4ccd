// Live reload: the driver watches the script and every module it loaded.
//
// A saved script is read again at the current time: effects of the same
// name and class keep their state and get the parameters that changed,
// new effects are created (and initialised), effects no longer named are
// released, and the timeline, the tracks and the end time take the new
// script's. A script with errors leaves the running show as it was.
//
// A rebuilt module is loaded again (the kernel loads every module from a
// private copy of its file, so the new build is a library of its own); the old
// module's effects are released, its registrations taken back, and its
// effects made anew from the new classes with the script's parameters, at
// the same demo time. A build that does not load leaves the old one running.
//
// A file the show read (AssetWatch) is read again when saved: a texture into
// the same texture object, any other file by the effects that made something
// of it, told through their "reloaded" parameter.

#include <algorithm>
#include <cstdio>

#include "AssetFiles.h"
#include "Demo.h"
#include "EffectSetup.h"
#include "ScriptFiles.h"
#include "Values.h"

namespace demoxml {
namespace {

// The parameter settings of `next` that `previous` did not have with the same value.
std::vector<ParameterValue> changedParameters(const EffectEntry& previous, const EffectEntry& next,
                                              const CheckedEffect& checked) {
    std::vector<ParameterValue> changed;
    for (size_t k = 0; k < next.parameters.size() && k < checked.parameters.size(); ++k) {
        const ParameterSetting& setting = next.parameters[k];
        bool same = std::any_of(previous.parameters.begin(), previous.parameters.end(), [&](const ParameterSetting& p) {
            return equalsIgnoringCase(p.name, setting.name) && p.value == setting.value;
        });
        if (!same) {
            changed.push_back(checked.parameters[k]);
        }
    }
    return changed;
}

// The end of a reload's line when some effects could not be made (each was reported before it).
std::string notMade(uint32_t failed) {
    return failed == 0 ? std::string() : "; " + std::to_string(failed) + " could not be made (see the errors above)";
}

bool sameEffect(const EffectEntry& a, const EffectEntry& b, bool sameIndex) {
    bool named = !a.name.empty() && equalsIgnoringCase(a.name, b.name);
    bool unnamedInPlace = a.name.empty() && b.name.empty() && sameIndex;
    return (named || unnamedInPlace) && equalsIgnoringCase(a.className, b.className);
}

}  // namespace

void Demo::watchFiles() {
    if (scriptWatch.changed()) {
        reloadScript();
    }
    for (LoadedModule& module : loadedModules) {
        if (module.watch.changed()) {
            reloadModule(module);
        }
    }
    bool full = false;
    for (const AssetWatch::Saved& saved : assets.poll(full)) {
        reloadAsset(saved);
    }
    if (full && !assetsFullSaid) {
        assetsFullSaid = true;
        kernel.log("WARNING reload: the show read more than %zu files; those read after them are not watched",
                   AssetWatch::maxFiles);
    }
}

void Demo::reloadAsset(const AssetWatch::Saved& saved) {
    lastAsset = saved.path;
    const float now = kernel.getTime();
    if (saved.texture != nullptr) {
        std::string problem;
        if (!reloadTexture(saved.texture, saved.path, problem)) {
            TarvineSetFileProblem(saved.path.c_str(), problem.c_str());
            kernel.log("WARNING reload: %s", problem.c_str());
            return;
        }
        TarvineSetFileProblem(saved.path.c_str(), nullptr);
        kernel.log("reload: the texture %s read again at %.2f s", saved.path.c_str(), static_cast<double>(now));
        overlay.notice("RELOADED: " + saved.path);
        return;
    }
    uint32_t told = 0;
    for (size_t i = 0; i < script.effects.size() && i < effects.size(); ++i) {
        EffectClass* owner = effects[i] != nullptr ? findEffectClass(kernel, script.effects[i].className) : nullptr;
        int32_t index = owner != nullptr ? findParameter(*owner, "reloaded") : -1;
        if (index >= 0) {
            ParameterValue value;
            value.index = static_cast<uint32_t>(index);
            value.type = ParameterValue::Type::Text;
            value.text = saved.path;
            told += value.applyTo(*effects[i]) == 0;
        }
    }
    kernel.log("reload: %s saved at %.2f s, told %u effects", saved.path.c_str(), static_cast<double>(now), told);
    overlay.notice("RELOADED: " + saved.path);
}

void Demo::loadNewEffectFiles(const Script& next) {
    auto fxModule = std::find_if(loadedModules.begin(), loadedModules.end(),
                                 [](const LoadedModule& m) { return m.file == "fx/fx.dll"; });
    if (fxModule == loadedModules.end()) {
        return;
    }
    for (const EffectEntry& entry : next.effects) {
        std::string stem = entry.className.size() > 3 && equalsIgnoringCase(entry.className.substr(0, 3), "fx.")
                               ? entry.className.substr(3)
                               : std::string();
        if (stem.empty() || findEffectClass(kernel, entry.className) != nullptr) {
            continue;
        }
        // Each version of a file is tried once: one that does not build costs no module load a save.
        std::string file = "data/effects/" + stem + ".fx";
        FileWatch::Version version = FileWatch::versionOf(file);
        auto tried = std::find_if(triedEffectFiles.begin(), triedEffectFiles.end(),
                                  [&](const auto& t) { return t.first == file; });
        if (!version.exists || (tried != triedEffectFiles.end() && tried->second == version)) {
            continue;
        }
        if (tried != triedEffectFiles.end()) {
            tried->second = version;
        } else if (triedEffectFiles.size() < maximumTriedEffectFiles) {
            triedEffectFiles.emplace_back(file, version);
        }
        kernel.log("reload: %s is new: fx/fx.dll is loaded again for it", file.c_str());
        reloadModule(*fxModule);
        return;
    }
}

bool Demo::reloadScript() {
    std::string text;
    if (!readWholeFile(scriptName, maximumScriptBytes, text)) {
        lastProblem = "the script cannot be read again; the show goes on as it was";
        kernel.log("ERROR script %s: %s", scriptName.c_str(), lastProblem.c_str());
        return false;
    }
    ReadResult result = readScript(text);
    std::vector<Diagnostic> errors = result.errors;
    if (errors.empty()) {
        errors = missingFiles(result.script, scriptName);
    }
    Script next = std::move(result.script);
    ClassOwners owners;
    if (errors.empty()) {
        loadNewEffectFiles(next);
    }
    for (size_t i = 0; errors.empty() && i < next.modules.size(); ++i) {
        bool loaded = std::any_of(loadedModules.begin(), loadedModules.end(),
                                  [&](const LoadedModule& m) { return m.file == next.modules[i].file; });
        if (!loaded && !loadModule(next.modules[i], owners)) {
            errors.push_back({next.modules[i].at, "the new module '" + next.modules[i].file + "' did not load"});
        }
    }
    std::vector<CheckedEffect> checked = errors.empty() ? checkEffects(kernel, next, errors) : std::vector<CheckedEffect>();
    std::vector<LiveTrack> nextTracks = errors.empty() ? checkTracks(next, checked, errors) : std::vector<LiveTrack>();
    if (!errors.empty()) {
        reportAll(errors);
        lastProblem = scriptName + ":" + std::to_string(errors.front().at.line) + ": " + errors.front().message;
        kernel.log("WARNING %s has errors; the show goes on as it was", scriptName.c_str());
        return false;
    }

    // The window, the options and the capture were set up at the start and stay.
    next.display = script.display;
    next.options = script.options;
    next.capture = script.capture;
    Script previous = std::move(script);
    std::vector<Effect*> previousEffects = std::move(effects);
    script = std::move(next);
    scriptText = text;
    effects.assign(script.effects.size(), nullptr);
    sinceParameters.assign(script.effects.size(), -1);
    std::vector<bool> kept(previous.effects.size(), false);
    // The effects no longer named go first, so that their places in the
    // kernel's table are free for the new ones.
    for (size_t i = 0; i < script.effects.size(); ++i) {
        for (size_t j = 0; j < previous.effects.size() && effects[i] == nullptr; ++j) {
            if (!kept[j] && previousEffects[j] != nullptr && sameEffect(previous.effects[j], script.effects[i], i == j)) {
                kept[j] = true;
                effects[i] = previousEffects[j];
            }
        }
    }
    KernelControl* control = transport.kernelControl();
    uint32_t released = 0;
    for (size_t j = 0; j < previous.effects.size(); ++j) {
        if (!kept[j] && previousEffects[j] != nullptr && previousEffects[j] != loadingEffect && control != nullptr) {
            control->releaseEffect(previousEffects[j]);
            ++released;
        }
    }
    uint32_t keptCount = 0;
    uint32_t made = 0;
    uint32_t failed = 0;
    for (size_t i = 0; i < script.effects.size(); ++i) {
        if (effects[i] != nullptr) {
            size_t j = static_cast<size_t>(std::find(previousEffects.begin(), previousEffects.end(), effects[i]) - previousEffects.begin());
            CheckedEffect changes{checked[i].effectClass, changedParameters(previous.effects[j], script.effects[i], checked[i])};
            setUp(i, changes);
            ++keptCount;
        } else if (makeEffect(i, checked[i]) != nullptr) {
            effects[i]->init();
            ++made;
        } else {
            ++failed;
        }
    }
    tracks = std::move(nextTracks);
    editor.tracksChanged();
    transport.configure(switches.shot ? std::nullopt : script.endTime, switches.loop, script.options.fixedFrameRate);
    rebuildTimeline();
    kernel.log("reload: %s read again at %.2f s: %u effects kept, %u made, %u released%s", scriptName.c_str(),
               static_cast<double>(kernel.getTime()), keptCount, made, released, notMade(failed).c_str());
    lastProblem = failed == 0 ? std::string() : "the reload of " + scriptName + notMade(failed);
    overlay.notice("RELOADED: " + scriptName);
    return true;
}

void Demo::reloadModule(LoadedModule& module) {
    KernelControl* control = transport.kernelControl();
    if (control == nullptr) {
        lastProblem = "the rebuilt module " + module.file + " cannot be loaded again (the host has no control interface)";
        kernel.log("WARNING reload: %s", lastProblem.c_str());
        return;
    }
    uint32_t before = kernel.getModuleCount();
    Registrations registered = registrationCounts();
    kernel.loadLibrary(module.file.c_str());   // the kernel loads the new file from a copy of its own
    if (kernel.getModuleCount() <= before) {
        lastProblem = "the rebuilt " + module.file + " did not load (" + loadFailure() + "); the old build goes on";
        kernel.log("WARNING reload: %s", lastProblem.c_str());
        return;
    }
    std::vector<const void*> fresh = registeredSince(registered);
    // The effects of the old build's classes, released while those classes still take them back.
    std::vector<size_t> remade;
    for (size_t i = 0; i < script.effects.size(); ++i) {
        EffectClass* owner = findEffectClass(kernel, script.effects[i].className);
        bool ours = std::find(module.registrations.begin(), module.registrations.end(), owner) != module.registrations.end();
        if (ours && effects[i] != nullptr && effects[i] != loadingEffect) {
            control->releaseEffect(effects[i]);
            effects[i] = nullptr;
            remade.push_back(i);
        }
    }
    for (const void* registration : module.registrations) {
        control->unregister(registration);
    }
    module.registrations = fresh;
    std::vector<Diagnostic> errors;
    std::vector<CheckedEffect> checked = checkEffects(kernel, script, errors);
    reportAll(errors);
    uint32_t failed = 0;
    for (size_t i : remade) {
        if (checked[i].effectClass != nullptr && makeEffect(i, checked[i]) != nullptr) {
            effects[i]->init();
        } else {
            ++failed;
        }
    }
    for (LiveTrack& track : tracks) {
        track.applied.reset();   // the new effects get every track's value
    }
    rebuildTimeline();
    lastProblem = !errors.empty() ? errors.front().message : failed > 0 ? "the reload of " + module.file + notMade(failed) : std::string();
    kernel.log("reload: %s rebuilt, %u effects made anew at %.2f s%s", module.file.c_str(),
               static_cast<unsigned>(remade.size()) - failed, static_cast<double>(kernel.getTime()), notMade(failed).c_str());
    overlay.notice("RELOADED: " + module.file + " (rebuilt)");
}

}  // namespace demoxml
