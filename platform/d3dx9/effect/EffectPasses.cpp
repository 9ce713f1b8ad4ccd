// Drawing with an effect: choosing the technique, Begin saving what its
// passes change, each pass setting its states, shaders, constants and
// samplers, CommitChanges bringing changed parameters to the device, and End
// putting the saved states back.
#include <array>
#include <cstring>

#include <algorithm>

#include "d3dx9/effect/Effect.h"
#include "d3dx9/shader/ConstantTable.h"

namespace platform::d3dx9::fx {

namespace {

// Applies the passes of an effect to the device and undoes them afterwards. Begin scans the whole
// current technique and records the device values its passes will overwrite, BeginPass applies one
// pass in full, CommitChanges refreshes what depends on parameters, and End writes the record
// back. The order is SetTechnique, Begin, pairs of BeginPass and EndPass, then End; begun_ and
// activePass_ track it, and a call that does not fit gets D3DERR_INVALIDCALL. States and shaders
// are written through the state manager when one is set, while the values to save are read from
// the device itself.
DWORD floatBits(float f) {
    DWORD bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Negative numbers go through a signed 64-bit integer because converting a negative double
// straight to an unsigned type is undefined. So -1 becomes 0xFFFFFFFF, and 4294967295.0 gives the
// same bits through the unsigned branch.
DWORD toDword(double d) { return d < 0 ? DWORD(int64_t(d)) : DWORD(uint64_t(d)); }

// Packs components into the A, R, G, B byte order of D3DCOLOR, clamping each to 0..1 and rounding
// to the nearest step. A missing alpha counts as 1, missing green or blue as 0: {1, 0.5, 0} has
// 0.5 * 255 + 0.5 = 128 for green and gives 0xFFFF8000. At least one component must be present.
DWORD colourOf(const float* rgba, size_t n) {
    auto channel = [](float f) { return DWORD(f <= 0 ? 0 : f >= 1 ? 255 : f * 255.0f + 0.5f); };
    float a = n >= 4 ? rgba[3] : 1.0f;
    return channel(a) << 24 | channel(rgba[0]) << 16 | channel(n > 1 ? rgba[1] : 0) << 8 | channel(n > 2 ? rgba[2] : 0);
}

}  // namespace

Effect::~Effect() {
    // An effect destroyed between Begin and End still restores the device. This has to come before
    // manager_ is released, since the restoring calls go through it, and it also drops the
    // references held by the saved state.
    if (begun_) {
        End();
    }
    for (auto& program : programs_) {
        if (program->vertexShader) {
            program->vertexShader->Release();
        }
        if (program->pixelShader) {
            program->pixelShader->Release();
        }
    }
    if (manager_) {
        manager_->Release();
    }
    parameters_.clear();  // their values may hold textures of the device
    if (pool_) {
        pool_->Release();
    }
}

// ---- Techniques ----

HRESULT Effect::SetTechnique(D3DXHANDLE handle) {
    TechniqueRecord* t = technique(handle);
    // The technique cannot change between Begin and End: BeginPass indexes the passes of current_,
    // and the caller was given the pass count of that technique.
    if (!t || begun_) {
        return D3DERR_INVALIDCALL;
    }
    current_ = t;
    return D3D_OK;
}

D3DXHANDLE Effect::GetCurrentTechnique() { return reinterpret_cast<D3DXHANDLE>(current_); }

HRESULT Effect::ValidateTechnique(D3DXHANDLE handle) {
    TechniqueRecord* t = technique(handle);
    // Validity was settled earlier and is only read here: an empty invalid text means the
    // technique is usable.
    return t && t->invalid.empty() ? D3D_OK : D3DERR_INVALIDCALL;
}

// The search starts at the first technique for a null handle, otherwise just after the given one.
// With techniques A, B and C where B is invalid, passing A starts at index 1, skips B and yields
// C; passing C yields S_FALSE and a null handle.
HRESULT Effect::FindNextValidTechnique(D3DXHANDLE handle, D3DXHANDLE* next) {
    if (!next) {
        return D3DERR_INVALIDCALL;
    }
    *next = nullptr;
    size_t start = 0;
    if (handle) {
        TechniqueRecord* t = technique(handle);
        if (!t) {
            return D3DERR_INVALIDCALL;
        }
        // The loop has no bound of its own and relies on technique() returning only records that
        // are in techniques_.
        while (techniques_[start].get() != t) {
            ++start;
        }
        ++start;
    }
    for (size_t i = start; i < techniques_.size(); ++i) {
        if (techniques_[i]->invalid.empty()) {
            *next = reinterpret_cast<D3DXHANDLE>(techniques_[i].get());
            return D3D_OK;
        }
    }
    // S_FALSE passes the SUCCEEDED test, so callers must compare the code or look for a null
    // handle to notice the end.
    return S_FALSE;
}

// Compares record addresses, so the parameter must be the very record a pass refers to. A null
// technique handle means the current technique.
BOOL Effect::IsParameterUsed(D3DXHANDLE parameter, D3DXHANDLE handle) {
    Record* r = record(parameter);
    TechniqueRecord* t = handle ? technique(handle) : current_;
    if (!r || !t) {
        return FALSE;
    }
    auto uses = [&](const ShaderProgram* program) {
        if (!program) {
            return false;
        }
        for (const auto& c : program->constants) {
            if (c.parameter == r) {
                return true;
            }
        }
        for (const auto& s : program->samplers) {
            if (s.parameter == r) {
                return true;
            }
            // A parameter also counts as used when a sampler the shader reads refers to it, as a
            // texture does when it is named in the sampler's states.
            for (const BoundState& b : s.parameter->samplerStates) {
                if (b.parameter == r) {
                    return true;
                }
            }
        }
        return false;
    };
    for (const auto& pass : t->passes) {
        if (uses(pass->vertexShader) || uses(pass->pixelShader)) {
            return TRUE;
        }
        for (const BoundState& s : pass->states) {
            if (s.parameter == r) {
                return TRUE;
            }
        }
    }
    return FALSE;
}

// ---- Device calls, through the state manager when there is one ----

HRESULT Effect::setRenderState(DWORD state, DWORD value) {
    // The manager is called instead of the device, not in addition to it, so whatever reaches the
    // device is then up to the manager. The next three helpers follow the same rule.
    return manager_ ? manager_->SetRenderState(D3DRENDERSTATETYPE(state), value)
                    : device_->SetRenderState(D3DRENDERSTATETYPE(state), value);
}

HRESULT Effect::setSamplerState(DWORD sampler, DWORD type, DWORD value) {
    return manager_ ? manager_->SetSamplerState(sampler, D3DSAMPLERSTATETYPE(type), value)
                    : device_->SetSamplerState(sampler, D3DSAMPLERSTATETYPE(type), value);
}

HRESULT Effect::setTextureStageState(DWORD stage, DWORD type, DWORD value) {
    return manager_ ? manager_->SetTextureStageState(stage, D3DTEXTURESTAGESTATETYPE(type), value)
                    : device_->SetTextureStageState(stage, D3DTEXTURESTAGESTATETYPE(type), value);
}

HRESULT Effect::setTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
    return manager_ ? manager_->SetTexture(stage, texture) : device_->SetTexture(stage, texture);
}

// ---- Passes ----

void Effect::applySamplerStates(DWORD stage, const Record& sampler) {
    for (const BoundState& s : sampler.samplerStates) {
        if (s.info.kind == StateKind::Texture) {
            // A texture state without a parameter unbinds the stage rather than leaving the
            // previous texture there.
            setTexture(stage, s.parameter ? s.parameter->value->texture : nullptr);
        } else if (s.info.kind == StateKind::Sampler) {
            // The stage is decided by whoever uses the sampler, so the index is replaced in a
            // copy. Writing it into the record would alter the shared sampler for its other uses.
            BoundState atStage = s;
            atStage.index = stage;
            applyState(atStage);
        }
    }
}

void Effect::applyState(const BoundState& s) {
    // A bound parameter supplies the live numbers, starting at its offset into a value that may
    // hold more than this record; without one the literal numbers of the assignment are used. A
    // null pointer here selects the literals below.
    const float* values = s.parameter ? s.parameter->value->numbers.data() + s.parameter->first : nullptr;
    const size_t count = s.parameter ? s.parameter->count() : 0;
    auto value = [&]() -> DWORD {
        switch (s.info.value) {
            case ValueKind::Float:
                // Float states travel as raw bits in a DWORD, so 1.0 is sent as 0x3F800000 and not
                // as 1.
                return floatBits(values ? (count ? values[0] : 0.0f) : s.numbers.empty() ? 0.0f : float(s.numbers[0]));
            case ValueKind::Colour:
                if (values) {
                    // Three or more components are packed into a colour; with fewer, the first
                    // number is taken as a colour already packed.
                    return count >= 3 ? colourOf(values, count) : toDword(count ? values[0] : 0);
                }
                if (s.numbers.size() >= 3) {
                    // The literals are stored as doubles and colourOf reads floats, hence the
                    // copy. A literal of {1, 0, 0} becomes 0xFFFF0000.
                    std::vector<float> f(s.numbers.begin(), s.numbers.end());
                    return colourOf(f.data(), f.size());
                }
                return s.numbers.empty() ? 0 : toDword(s.numbers[0]);
            default:
                return values ? toDword(count ? values[0] : 0) : s.numbers.empty() ? 0 : toDword(s.numbers[0]);
        }
    };
    switch (s.info.kind) {
        case StateKind::Render:
            setRenderState(s.info.id, value());
            break;
        case StateKind::Sampler:
            setSamplerState(s.index, s.info.id, value());
            break;
        case StateKind::TextureStage:
            setTextureStageState(s.index, s.info.id, value());
            break;
        case StateKind::Texture:
            setTexture(s.index, s.parameter ? s.parameter->value->texture : nullptr);
            break;
        case StateKind::SamplerObject:
            if (s.parameter) {
                applySamplerStates(s.index, *s.parameter);
            }
            break;
        case StateKind::Transform:
            // The copy below reads 16 floats, the size of a D3DMATRIX, so a smaller parameter is
            // skipped and the transform stays as it was.
            if (s.parameter && count >= 16) {
                D3DMATRIX m;
                std::memcpy(&m, values, sizeof m);
                // The index is added to the base transform: D3DTS_TEXTURE0 with index 2 addresses
                // D3DTS_TEXTURE2. saveStates forms its key by the same sum, and the two must stay
                // in step.
                D3DTRANSFORMSTATETYPE type = D3DTRANSFORMSTATETYPE(s.info.id + s.index);
                manager_ ? manager_->SetTransform(type, &m) : device_->SetTransform(type, &m);
            }
            break;
        default:
            break;
    }
}

void Effect::uploadConstants(ShaderProgram& program, bool everything) {
    for (ShaderProgram::Constant& c : program.constants) {
        const ParameterValue& value = *c.parameter->value;
        // Each constant remembers the version of the value it last sent. If it sent version 3 and
        // the value is now at 5, it is written again and remembers 5; if the versions match, it is
        // skipped unless everything is asked for.
        if (!everything && value.version == c.uploaded) {
            continue;
        }
        c.uploaded = value.version;
        RegisterImage image(c.constant);
        image.placeValues(value.numbers.data() + c.parameter->first, c.parameter->count());
        const bool vertex = !program.pixel;
        // Only float registers go through the manager here; the other register sets are written to
        // the device by writeRegisters.
        if (manager_ && c.constant.registerSet == D3DXRS_FLOAT4) {
            vertex ? manager_->SetVertexShaderConstantF(c.constant.registerIndex, image.floats().data(),
                                                        image.touchedRegisters())
                   : manager_->SetPixelShaderConstantF(c.constant.registerIndex, image.floats().data(),
                                                       image.touchedRegisters());
        } else {
            writeRegisters(device_, vertex, c.constant.registerSet, c.constant.registerIndex, image.floats().data(),
                           image.touchedRegisters());
        }
    }
}

void Effect::applySamplers(const ShaderProgram& program) {
    for (const ShaderProgram::Sampler& s : program.samplers) {
        applySamplerStates(s.stage, *s.parameter);
    }
}

void Effect::applyPass(const PassRecord& pass) {
    for (const BoundState& s : pass.states) {
        applyState(s);
    }
    // The flag separates a pass that sets no vertex shader, which leaves the device's shader
    // alone, from one that sets a null shader, which unbinds it. The pixel shader below works
    // alike.
    if (pass.setsVertexShader) {
        IDirect3DVertexShader9* vs = pass.vertexShader ? pass.vertexShader->vertexShader : nullptr;
        manager_ ? manager_->SetVertexShader(vs) : device_->SetVertexShader(vs);
    }
    if (pass.setsPixelShader) {
        IDirect3DPixelShader9* ps = pass.pixelShader ? pass.pixelShader->pixelShader : nullptr;
        manager_ ? manager_->SetPixelShader(ps) : device_->SetPixelShader(ps);
    }
    for (ShaderProgram* program : {pass.vertexShader, pass.pixelShader}) {
        if (program) {
            // Versions are ignored here because another pass or the application may have
            // overwritten the registers since the last upload.
            uploadConstants(*program, true);
            // Shader samplers are applied after the pass states, so on a shared stage the
            // sampler's settings win.
            applySamplers(*program);
        }
    }
}

HRESULT Effect::Begin(UINT* passes, DWORD flags) {
    if (!current_ || begun_) {
        return D3DERR_INVALIDCALL;
    }
    begun_ = true;
    // Without saving, saved_ stays empty and the restoring step in End does nothing.
    if (!(flags & D3DXFX_DONOTSAVESTATE)) {
        saveStates(*current_, flags);
    }
    if (passes) {
        *passes = UINT(current_->passes.size());
    }
    return D3D_OK;
}

HRESULT Effect::BeginPass(UINT index) {
    // begun_ is tested first because it guarantees that current_ is set. A pass still active must
    // be ended before another can begin.
    if (!begun_ || activePass_ || index >= current_->passes.size()) {
        return D3DERR_INVALIDCALL;
    }
    activePass_ = current_->passes[index].get();
    applyPass(*activePass_);
    return D3D_OK;
}

HRESULT Effect::CommitChanges() {
    if (!activePass_) {
        return D3DERR_INVALIDCALL;
    }
    for (const BoundState& s : activePass_->states) {
        // States with literal values cannot have changed since BeginPass, so only those tied to a
        // parameter are applied again.
        if (s.parameter) {
            applyState(s);
        }
    }
    for (ShaderProgram* program : {activePass_->vertexShader, activePass_->pixelShader}) {
        if (program) {
            // Constants are filtered by version, whereas samplers have no such check and are
            // applied again in full.
            uploadConstants(*program, false);
            applySamplers(*program);
        }
    }
    return D3D_OK;
}

HRESULT Effect::EndPass() {
    if (!activePass_) {
        return D3DERR_INVALIDCALL;
    }
    // Only the marker is cleared. The device keeps the pass's states, so a following pass inherits
    // whatever it does not set itself.
    activePass_ = nullptr;
    return D3D_OK;
}

HRESULT Effect::End() {
    if (!begun_) {
        return D3DERR_INVALIDCALL;
    }
    // Ending with a pass still open is accepted and closes that pass too.
    activePass_ = nullptr;
    begun_ = false;
    restoreStates();
    return D3D_OK;
}

// ---- Saving and restoring ----

void Effect::saveStates(const TechniqueRecord& technique, DWORD flags) {
    saved_ = std::make_unique<Saved>();
    Saved& saved = *saved_;
    // Sets make each state be read and saved once, however many passes assign it; for textures
    // this also means one reference to release per stage.
    std::set<DWORD> render, textures, transforms;
    std::set<std::pair<DWORD, DWORD>> samplers, stages;
    bool shaders = false;
    // The flag leaves out sampler states only; the textures bound at the stages are still saved.
    const bool keepSamplers = !(flags & D3DXFX_DONOTSAVESAMPLERSTATE);
    auto samplerStates = [&](DWORD stage, const Record& sampler) {
        for (const BoundState& s : sampler.samplerStates) {
            if (s.info.kind == StateKind::Texture) {
                textures.insert(stage);
            } else if (keepSamplers) {
                samplers.insert({stage, s.info.id});
            }
        }
    };
    std::set<const ShaderProgram*> programs;
    // All passes are scanned up front, since the values must be read before the first pass
    // overwrites them.
    for (const auto& pass : technique.passes) {
        for (const BoundState& s : pass->states) {
            switch (s.info.kind) {
                case StateKind::Render: render.insert(s.info.id); break;
                case StateKind::TextureStage: stages.insert({s.index, s.info.id}); break;
                case StateKind::Sampler:
                    if (keepSamplers) {
                        samplers.insert({s.index, s.info.id});
                    }
                    break;
                case StateKind::Texture: textures.insert(s.index); break;
                case StateKind::SamplerObject:
                    if (s.parameter) {
                        samplerStates(s.index, *s.parameter);
                    }
                    break;
                case StateKind::Transform: transforms.insert(s.info.id + s.index); break;
                default: break;
            }
        }
        shaders = shaders || pass->setsVertexShader || pass->setsPixelShader;
        for (const ShaderProgram* program : {pass->vertexShader, pass->pixelShader}) {
            // Samplers reached through a shader change stages that no pass state mentions, so they
            // are collected as well.
            if (program) {
                programs.insert(program);
                for (const auto& s : program->samplers) {
                    samplerStates(s.stage, *s.parameter);
                }
            }
        }
    }
    for (DWORD state : render) {
        DWORD value = 0;
        device_->GetRenderState(D3DRENDERSTATETYPE(state), &value);
        saved.render.push_back({state, value});
    }
    for (auto [stage, type] : samplers) {
        DWORD value = 0;
        device_->GetSamplerState(stage, D3DSAMPLERSTATETYPE(type), &value);
        saved.samplers.push_back({stage, type, value});
    }
    for (auto [stage, type] : stages) {
        DWORD value = 0;
        device_->GetTextureStageState(stage, D3DTEXTURESTAGESTATETYPE(type), &value);
        saved.stages.push_back({stage, type, value});
    }
    for (DWORD stage : textures) {
        IDirect3DBaseTexture9* texture = nullptr;
        device_->GetTexture(stage, &texture);  // the reference is the saved one's
        saved.textures.push_back({stage, texture});
    }
    for (DWORD type : transforms) {
        D3DMATRIX m{};
        device_->GetTransform(D3DTRANSFORMSTATETYPE(type), &m);
        saved.transforms.push_back({type, m});
    }
    // The original shaders matter only if some pass sets one. The getters add a reference to each
    // non-null shader, which restoreStates releases.
    if (shaders && !(flags & D3DXFX_DONOTSAVESHADERSTATE)) {
        saved.shaders = true;
        device_->GetVertexShader(&saved.vertexShader);
        device_->GetPixelShader(&saved.pixelShader);
        for (const ShaderProgram* program : programs) {
            for (const auto& c : program->constants) {
                // Only float registers are recorded, which lets restoreStates write each block
                // back as D3DXRS_FLOAT4. A register is four floats, so a constant of 3 registers
                // takes 12.
                if (c.constant.registerSet != D3DXRS_FLOAT4) {
                    continue;
                }
                Saved::Registers r{!program->pixel, c.constant.registerIndex,
                                   std::vector<float>(c.constant.registerCount * 4u)};
                r.vertex ? device_->GetVertexShaderConstantF(r.start, r.values.data(), c.constant.registerCount)
                         : device_->GetPixelShaderConstantF(r.start, r.values.data(), c.constant.registerCount);
                saved.constants.push_back(std::move(r));
            }
        }
    }
}

void Effect::restoreStates() {
    if (!saved_) {
        return;
    }
    Saved& saved = *saved_;
    for (auto [state, value] : saved.render) {
        setRenderState(state, value);
    }
    for (const auto& s : saved.samplers) {
        setSamplerState(s[0], s[1], s[2]);
    }
    for (const auto& s : saved.stages) {
        setTextureStageState(s[0], s[1], s[2]);
    }
    for (auto [stage, texture] : saved.textures) {
        // The saved reference is dropped only after the texture has been handed back, since it
        // could be the last one keeping the texture alive.
        setTexture(stage, texture);
        if (texture) {
            texture->Release();
        }
    }
    for (const auto& [type, m] : saved.transforms) {
        manager_ ? manager_->SetTransform(D3DTRANSFORMSTATETYPE(type), &m)
                 : device_->SetTransform(D3DTRANSFORMSTATETYPE(type), &m);
    }
    if (saved.shaders) {
        for (const Saved::Registers& r : saved.constants) {
            // The register count is recovered from the float count: 12 values make 3 registers.
            writeRegisters(device_, r.vertex, D3DXRS_FLOAT4, r.start, r.values.data(), UINT(r.values.size() / 4));
        }
        // Null is restored too, which returns the device to having no shader if that was its state
        // at Begin.
        manager_ ? manager_->SetVertexShader(saved.vertexShader) : device_->SetVertexShader(saved.vertexShader);
        manager_ ? manager_->SetPixelShader(saved.pixelShader) : device_->SetPixelShader(saved.pixelShader);
        if (saved.vertexShader) {
            saved.vertexShader->Release();
        }
        if (saved.pixelShader) {
            saved.pixelShader->Release();
        }
    }
    // Dropping the record keeps a later End from restoring old values or releasing the same
    // references twice.
    saved_.reset();
}

}  // namespace platform::d3dx9::fx
