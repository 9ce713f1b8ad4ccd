/*
 * Turns one .fx file into a class of effects whose parameters are read from a compiled probe, then
 * follows the file as it is saved. fromFile lists the parameters once; a reload replaces the
 * source but not the list. A save passes through fileSaved to a background build, and poll takes
 * the result in and raises the build number. Effects compare that number with their own and call
 * makeEffect for a new one. This state has no lock, so fileSaved, poll and makeEffect belong on
 * one thread.
 */
#include "FxClass.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>

#include <cstdio>

#include "AssetFiles.h"
#include "FileStamp.h"
#include "FxEffect.h"
#include "LibraryText.h"

namespace tarvine::fx::shader {

namespace {

// The semantics the effect fills itself each frame: never offered.
const char* const kFedSemantics[] = {"TIME",     "VIEWPORTPIXELSIZE", "WORLD",          "VIEW",
                                     "PROJECTION", "WORLDVIEW",       "VIEWPROJECTION", "WORLDVIEWPROJECTION",
                                     "BEAT",     "ROW",               "DELTATIME",      "FRAME",
                                     "SPECTRUM", "SPECTRUMSMOOTH",    "SPECTRUMINTEGRATED"};

// Case is ignored. A parameter without a semantic comes in as null and gives false, so it can
// still be offered.
bool fedBySemantic(const char* semantic) {
    for (const char* s : kFedSemantics) {
        if (semantic && strcasecmp(semantic, s) == 0) {
            return true;
        }
    }
    return false;
}

// These are the names of the fixed parameters made in fromFile. A file's own parameter of the same
// name is left out, so a name added there is needed here too.
bool isFixedName(const char* name) {
    for (const char* fixed : {"mesh", "technique", "spin", "musicfile", "tempo", "reloaded"}) {
        if (strcasecmp(name, fixed) == 0) {
            return true;
        }
    }
    return false;
}

// The caller puts its default in value beforehand; a missing annotation leaves it untouched.
bool annotation(ID3DXEffect* effect, D3DXHANDLE parameter, const char* name, float& value) {
    D3DXHANDLE a = effect->GetAnnotationByName(parameter, name);
    return a && SUCCEEDED(effect->GetFloat(a, &value));
}

std::string annotationText(ID3DXEffect* effect, D3DXHANDLE parameter, const char* name) {
    D3DXHANDLE a = effect->GetAnnotationByName(parameter, name);
    LPCSTR text = nullptr;
    return a && SUCCEEDED(effect->GetString(a, &text)) && text ? text : "";
}

}  // namespace

std::unique_ptr<FxClass> FxClass::fromFile(KernelInterface* kernel, const std::string& path, const std::string& stem) {
    IDirect3DDevice9* device = kernel->getDevice();
    if (!device) {
        return nullptr;
    }
    FxBuild build = buildFx(path);
    ID3DXEffect* probe = build.built ? makeFxEffect(device, path, build.text, build.errors) : nullptr;
    if (!probe) {
        for (const std::string& line : build.errors) {
            kernel->log("%s", line.c_str());
        }
        kernel->log("fx: '%s' does not build (the errors above): the class 'fx.%s' is left out", path.c_str(),
                    stem.c_str());
        return nullptr;
    }
    // The constructor is private, which std::make_unique could not reach.
    std::unique_ptr<FxClass> c(new FxClass);
    c->name_ = "fx." + stem;
    c->path_ = path;
    c->kernel_ = kernel;
    // The build is moved only after the probe has used its text. It becomes the source that
    // makeEffect compiles, under build number 0.
    c->source_ = std::move(build);
    c->description_ = "draws " + path + " full screen or on a stock shape";
    D3DXHANDLE first = nullptr;
    // Starting from null gives the first technique the device can run; its name becomes the
    // default of "technique".
    probe->FindNextValidTechnique(nullptr, &first);
    D3DXTECHNIQUE_DESC technique{};
    probe->GetTechniqueDesc(first, &technique);
    // The six fixed descriptors are pushed in the order of the enum Mesh to Reloaded, since
    // effects read their values by those indexes.
    c->descriptors_.push_back(std::make_unique<TextParameter>(
        "mesh", "quad (full screen), box, sphere, cylinder, torus, teapot or an .x file", "quad", 255));
    // The technique's name belongs to the probe, which is released below, so keep() copies it.
    // texts_ is a deque because its strings do not move when more are added, and the descriptors
    // hold plain pointers into them.
    c->descriptors_.push_back(std::make_unique<TextParameter>(
        "technique", "the technique drawn; the first that runs when empty", c->keep(technique.Name ? technique.Name : ""),
        63));
    c->descriptors_.push_back(std::make_unique<FloatParameter>("spin", "turns a second of the shape", -10.0f, 10.0f, 0.1f));
    c->descriptors_.push_back(std::make_unique<TextParameter>(
        "musicfile", "the music the SPECTRUM textures hear (the driver gives the script's)", "", 255));
    c->descriptors_.push_back(std::make_unique<TextParameter>(
        "tempo", "beats a minute and rows a beat for BEAT and ROW (the driver gives the script's)", "125 8", 31));
    c->descriptors_.push_back(std::make_unique<TextParameter>(
        "reloaded", "a file the driver saw saved: the effect builds again when it is its own", "", 255));
    D3DXEFFECT_DESC desc{};
    probe->GetDesc(&desc);
    for (UINT i = 0; i < desc.Parameters; ++i) {
        c->offer(probe, probe->GetParameter(nullptr, i));
    }
    // Everything taken from the probe has been copied by now; its handles and names end here.
    probe->Release();
    // The list gets bare pointers while descriptors_ keeps the ownership, so the descriptors must
    // live as long as the list.
    std::vector<const Parameter*> list;
    for (const auto& d : c->descriptors_) {
        list.push_back(d.get());
    }
    c->parameters_ = std::make_unique<ParameterList>(std::move(list));
    return c;
}

// Each branch adds one entry to descriptors_ and one to offered_, which keeps offered_[i] at
// module parameter FixedCount + i. Arrays and types without a branch, such as matrices, add to
// neither.
void FxClass::offer(ID3DXEffect* effect, D3DXHANDLE parameter) {
    D3DXPARAMETER_DESC p{};
    if (FAILED(effect->GetParameterDesc(parameter, &p)) || fedBySemantic(p.Semantic) || p.Elements > 0 ||
        isFixedName(p.Name)) {
        return;
    }
    std::string label = annotationText(effect, parameter, "UIName");
    const char* description = keep(label.empty() ? std::string("the effect's ") + p.Name : label);
    const char* name = keep(p.Name);
    if (p.Class == D3DXPC_SCALAR && p.Type == D3DXPT_BOOL) {
        BOOL on = FALSE;
        effect->GetBool(parameter, &on);
        descriptors_.push_back(std::make_unique<SwitchParameter>(name, description, on ? 1 : 0));
        offered_.push_back({p.Name, Feed::Switch});
    } else if (p.Class == D3DXPC_SCALAR && (p.Type == D3DXPT_FLOAT || p.Type == D3DXPT_INT)) {
        // Without UIMin and UIMax the range is -1000 to 1000. An int is offered as a float too,
        // and its initial value is read as one.
        float value = 0, minimum = -1000.0f, maximum = 1000.0f;
        effect->GetFloat(parameter, &value);
        annotation(effect, parameter, "UIMin", minimum);
        annotation(effect, parameter, "UIMax", maximum);
        descriptors_.push_back(std::make_unique<FloatParameter>(name, description, minimum, maximum, value));
        offered_.push_back({p.Name, Feed::Float});
    } else if (p.Class == D3DXPC_VECTOR && p.Type == D3DXPT_FLOAT) {
        // A vector is text: "x y z w", or "#RRGGBB[AA]" for a colour.
        D3DXVECTOR4 v(0, 0, 0, 0);
        effect->GetVector(parameter, &v);
        char text[96];
        // The initial value is written in the form vectorOf reads back: (1, 0.5, 0, 1) becomes "1
        // 0.5 0 1". A %g number takes at most 12 characters here, so four with their spaces fit
        // the buffer easily.
        std::snprintf(text, sizeof text, "%g %g %g %g", v.x, v.y, v.z, v.w);
        descriptors_.push_back(std::make_unique<TextParameter>(name, description, keep(text), 63));
        offered_.push_back({p.Name, Feed::Vector, p.Columns});
    } else if (p.Class == D3DXPC_OBJECT && p.Type >= D3DXPT_TEXTURE && p.Type <= D3DXPT_TEXTURECUBE) {
        // The comparison relies on the texture types, from plain to cube, being consecutive in
        // D3DXPARAMETER_TYPE.
        std::string file = annotationText(effect, parameter, "ResourceName");
        descriptors_.push_back(std::make_unique<TextParameter>(name, description, keep(file), 255));
        offered_.push_back({p.Name, Feed::Texture});
    }
}

namespace {

// A file's modification time in nanoseconds, or -1 when it cannot be looked at.
int64_t modified(const std::string& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) != 0 ? -1 : tarvine::portable::modifiedNanoseconds(info);
}

}  // namespace

void FxClass::fileSaved(const std::string& file) {
    if (std::find(source_.files.begin(), source_.files.end(), file) == source_.files.end() && file != path_) {
        return;
    }
    // Every effect of the class hears the same save: it starts one build.
    int64_t time = modified(file);
    // With three effects of the class, the first to report a save records the file's time and goes
    // on; the other two find the same time and return.
    auto seen = std::find_if(versions_.begin(), versions_.end(), [&](const auto& v) { return v.first == file; });
    if (seen != versions_.end() && seen->second == time) {
        return;
    }
    if (seen == versions_.end()) {
        versions_.emplace_back(file, time);
    } else {
        seen->second = time;
    }
    // One build runs at a time, and several saves during it lead to a single further build.
    // Assigning a new future over a running one would stall the frame, because a future from
    // std::async waits for its task when it is dropped.
    if (building_.valid()) {
        again_ = true;
    } else {
        startBuild();
    }
}

void FxClass::startBuild() {
    again_ = false;
    // The thread gets its own copy of the path and touches no member; its result comes back only
    // through the future.
    building_ = std::async(std::launch::async, [path = path_] { return buildFx(path); });
}

void FxClass::poll() {
    // A wait of zero seconds asks without blocking the frame.
    if (!building_.valid() || building_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        return;
    }
    // get() leaves building_ invalid, which is what lets the next save start a build.
    takeIn(building_.get());
    if (again_) {
        startBuild();
    }
}

// A failed build changes neither source_ nor buildNumber_, so the effects notice nothing and keep
// what they have.
void FxClass::takeIn(FxBuild build) {
    if (!build.built) {
        for (const std::string& line : build.errors) {
            kernel_->log("%s", line.c_str());
        }
        kernel_->log("fx: '%s' no longer builds (the errors above): the effects of '%s' keep drawing the last version "
                     "that did",
                     path_.c_str(), name_.c_str());
        std::string first = build.errors.front();
        // The driver gets the message from the file name on: "ERROR a.fx:3:1: x" is passed as
        // "a.fx:3:1: x".
        if (first.compare(0, 6, "ERROR ") == 0) {
            first.erase(0, 6);
        }
        TarvineSetFileProblem(path_.c_str(), first.c_str());
        return;
    }
    source_ = std::move(build);
    ++buildNumber_;
    TarvineSetFileProblem(path_.c_str(), nullptr);
    kernel_->log("reload: %s built again at %.2f s: the effects of '%s' draw it", path_.c_str(),
                 static_cast<double>(kernel_->getTime()), name_.c_str());
}

// A source that compiled without a device can still fail here, so callers check for null. The
// caller owns the result and releases it.
ID3DXEffect* FxClass::makeEffect(const char* instanceName) {
    std::vector<std::string> errors;
    ID3DXEffect* effect = makeFxEffect(kernel_->getDevice(), path_, source_.text, errors);
    if (!effect) {
        for (const std::string& line : errors) {
            kernel_->log("%s", line.c_str());
        }
        kernel_->log("fx: '%s': the effect '%s' draws nothing: %s", path_.c_str(), instanceName,
                     kernel_->getDevice() ? "the file does not build on the device (the errors above)"
                                          : "there is no device");
    }
    return effect;
}

// Out of memory gives null instead of an exception. The class's release() deletes the effect.
Effect* FxClass::create() { return new (std::nothrow) FxEffect(*this, *parameters_); }

}  // namespace tarvine::fx::shader
