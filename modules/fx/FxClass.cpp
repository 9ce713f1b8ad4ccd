#include "FxClass.h"

#include <strings.h>

#include <cstdio>

#include "FxEffect.h"
#include "LibraryText.h"

namespace tarvine::fx::shader {

namespace {

// The semantics the effect fills itself each frame: never offered.
const char* const kFedSemantics[] = {"TIME",     "VIEWPORTPIXELSIZE", "WORLD",          "VIEW",
                                     "PROJECTION", "WORLDVIEW",       "VIEWPROJECTION", "WORLDVIEWPROJECTION",
                                     "BEAT",     "ROW",               "DELTATIME",      "FRAME",
                                     "SPECTRUM", "SPECTRUMSMOOTH",    "SPECTRUMINTEGRATED"};

bool fedBySemantic(const char* semantic) {
    for (const char* s : kFedSemantics) {
        if (semantic && strcasecmp(semantic, s) == 0) {
            return true;
        }
    }
    return false;
}

bool isFixedName(const char* name) {
    for (const char* fixed : {"mesh", "technique", "spin", "musicfile", "tempo"}) {
        if (strcasecmp(name, fixed) == 0) {
            return true;
        }
    }
    return false;
}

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
    ID3DXEffect* probe = nullptr;
    ID3DXBuffer* errors = nullptr;
    if (FAILED(D3DXCreateEffectFromFileA(device, path.c_str(), nullptr, nullptr, 0, nullptr, &probe, &errors))) {
        std::vector<std::string> lines = libraryLines(errors ? static_cast<const char*>(errors->GetBufferPointer()) : nullptr);
        for (const std::string& line : lines) {
            kernel->log("%s", line.c_str());
        }
        kernel->log("fx: '%s' does not build (%s): the class 'fx.%s' is left out", path.c_str(),
                    lines.empty() ? "no message given" : "the errors above", stem.c_str());
        if (errors) {
            errors->Release();
        }
        return nullptr;
    }
    std::unique_ptr<FxClass> c(new FxClass);
    c->name_ = "fx." + stem;
    c->path_ = path;
    c->description_ = "draws " + path + " full screen or on a stock shape";
    D3DXHANDLE first = nullptr;
    probe->FindNextValidTechnique(nullptr, &first);
    D3DXTECHNIQUE_DESC technique{};
    probe->GetTechniqueDesc(first, &technique);
    c->descriptors_.push_back(std::make_unique<TextParameter>(
        "mesh", "quad (full screen), box, sphere, cylinder, torus or teapot", "quad", 15));
    c->descriptors_.push_back(std::make_unique<TextParameter>(
        "technique", "the technique drawn; the first that runs when empty", c->keep(technique.Name ? technique.Name : ""),
        63));
    c->descriptors_.push_back(std::make_unique<FloatParameter>("spin", "turns a second of the shape", -10.0f, 10.0f, 0.1f));
    c->descriptors_.push_back(std::make_unique<TextParameter>(
        "musicfile", "the music the SPECTRUM textures hear (the driver gives the script's)", "", 255));
    c->descriptors_.push_back(std::make_unique<TextParameter>(
        "tempo", "beats a minute and rows a beat for BEAT and ROW (the driver gives the script's)", "125 8", 31));
    D3DXEFFECT_DESC desc{};
    probe->GetDesc(&desc);
    for (UINT i = 0; i < desc.Parameters; ++i) {
        c->offer(probe, probe->GetParameter(nullptr, i));
    }
    probe->Release();
    std::vector<const Parameter*> list;
    for (const auto& d : c->descriptors_) {
        list.push_back(d.get());
    }
    c->parameters_ = std::make_unique<ParameterList>(std::move(list));
    return c;
}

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
        std::snprintf(text, sizeof text, "%g %g %g %g", v.x, v.y, v.z, v.w);
        descriptors_.push_back(std::make_unique<TextParameter>(name, description, keep(text), 63));
        offered_.push_back({p.Name, Feed::Vector, p.Columns});
    } else if (p.Class == D3DXPC_OBJECT && p.Type >= D3DXPT_TEXTURE && p.Type <= D3DXPT_TEXTURECUBE) {
        std::string file = annotationText(effect, parameter, "ResourceName");
        descriptors_.push_back(std::make_unique<TextParameter>(name, description, keep(file), 255));
        offered_.push_back({p.Name, Feed::Texture});
    }
}

Effect* FxClass::create() { return new (std::nothrow) FxEffect(*this, *parameters_); }

}  // namespace tarvine::fx::shader
