// Building an effect: parameters and their values (shared ones from the
// pool), techniques whose passes' states are resolved against the
// parameters, and the shaders the passes compile, made on the device.
#include <algorithm>

#include "d3dx9/effect/Effect.h"

#include <strings.h>

#include "d3d9/device/NotImplemented.h"
#include "d3dx9/shader/ConstantTable.h"
#include "d3dx9/shader/IsolatedCompile.h"
#include "d3dx9/shader/Messages.h"

namespace platform::d3dx9::fx {

namespace {

std::string errorAt(const Place& place, const std::string& message) {
    return errorLine(place.file ? *place.file : std::string("effect"), place.line, place.column, message);
}

// Relies on the texture types being consecutive in D3DXPARAMETERTYPE, from the untyped
// D3DXPT_TEXTURE to the cube; the sampler test below does the same.
bool isTexture(const ValueShape& s) {
    return s.parameterClass == D3DXPC_OBJECT && s.type >= D3DXPT_TEXTURE && s.type <= D3DXPT_TEXTURECUBE;
}
bool isSampler(const ValueShape& s) {
    return s.parameterClass == D3DXPC_OBJECT && s.type >= D3DXPT_SAMPLER && s.type <= D3DXPT_SAMPLERCUBE;
}

}  // namespace

// The effect does not hold a reference to its device: modules release their
// effects in deinit, after the kernel may have let the device go with its
// window, and the device's last release must not come after the window's.
Effect::Effect(IDirect3DDevice9* device, EffectPool* pool, DWORD flags) : device_(device), pool_(pool), flags_(flags) {
    if (pool_) {
        pool_->AddRef();
    }
}

Effect* Effect::create(IDirect3DDevice9* device, EffectDescription description, EffectPool* pool, DWORD flags,
                       std::string& errors) {
    // The description moves into the effect before build runs, because the records keep pointers
    // to its declarations. It must not be changed or moved afterwards. A failed build gives the
    // object up through Release, and the caller gets null with the messages in errors.
    auto* effect = new Effect(device, pool, flags);
    effect->description_ = std::move(description);
    if (!effect->build(errors)) {
        effect->Release();
        return nullptr;
    }
    return effect;
}

HRESULT Effect::QueryInterface(REFIID, void** object) {
    if (object) {
        *object = nullptr;
    }
    return E_NOINTERFACE;
}

ULONG Effect::Release() {
    // The count is kept in a local because references_ is gone once the object is deleted.
    ULONG left = --references_;
    if (left == 0) {
        delete this;
    }
    return left;
}

// Annotations own their values and never come from the pool, even on a shared parameter.
std::vector<std::unique_ptr<Record>> Effect::makeAnnotations(const std::vector<Annotation>& annotations) {
    std::vector<std::unique_ptr<Record>> records;
    for (const Annotation& a : annotations) {
        auto r = std::make_unique<Record>();
        r->name = a.name;
        r->shape = a.shape;
        r->flags = D3DX_PARAMETER_ANNOTATION;
        r->value = std::make_shared<ParameterValue>();
        // Sized by the shape, not by the numbers given: a shape of four values initialised with 1,
        // 2 holds 1, 2, 0, 0, and surplus numbers are dropped.
        r->value->numbers.assign(a.shape.values(), 0.0f);
        std::copy_n(a.numbers.begin(), std::min(a.numbers.size(), r->value->numbers.size()), r->value->numbers.begin());
        r->value->text = a.text;
        records.push_back(std::move(r));
    }
    return records;
}

// Makes the record of one parameter and one more for each array element. Null, with a message
// added, when the pool holds the shared name with another type.
std::unique_ptr<Record> Effect::makeParameter(const ParameterDeclaration& declaration, std::string& errors) {
    auto r = std::make_unique<Record>();
    r->name = declaration.name;
    r->semantic = declaration.semantic;
    r->shape = declaration.shape;
    r->declaration = &declaration;
    r->annotations = makeAnnotations(declaration.annotations);
    // Without a pool a shared parameter is an ordinary one: it gets a value of its own and no
    // D3DX_PARAMETER_SHARED flag.
    if (declaration.shared && pool_) {
        r->flags |= D3DX_PARAMETER_SHARED;
        r->value = pool_->shared(declaration);
        if (!r->value) {
            errors += errorAt(declaration.place, "the shared parameter '" + declaration.name +
                                                     "' has another type in an effect of the same pool");
            return nullptr;
        }
    } else {
        r->value = makeValue(declaration);
    }
    // Elements have no storage of their own. They point to the array's value and differ in where
    // they start, so a write through an element is seen through the array and the other way round.
    // With 16 values per element, element 2 starts at 32.
    for (UINT e = 0; e < declaration.shape.elements; ++e) {
        auto element = std::make_unique<Record>();
        element->name = declaration.name + "[" + std::to_string(e) + "]";
        element->semantic = declaration.semantic;
        element->shape = declaration.shape;
        element->shape.elements = 0;
        element->value = r->value;
        element->first = size_t(e) * element->shape.values();
        element->declaration = &declaration;
        r->elements.push_back(std::move(element));
    }
    return r;
}

// Exact, case-sensitive match among the top-level parameters; array elements such as "lights[0]"
// and annotations are not searched. The pointer stays owned by parameters_.
Record* Effect::parameterNamed(const std::string& name) const {
    for (const auto& p : parameters_) {
        if (p->name == name) {
            return p.get();
        }
    }
    return nullptr;
}

// Compiles a function for a profile, creates the device's shader and ties its constants to
// parameters. The result belongs to programs_ and is shared by every use with the same key. Null,
// with a message, when the source cannot be compiled; a shader the device refuses is still
// returned.
ShaderProgram* Effect::compileShader(const StateValue& compile, bool pixel, const Place& place, std::string& errors) {
    // Profile, function and arguments make the key, for example "vs_2_0 main(4,true,)". The
    // arguments are compared as text, so 1 and 1.0 give two programs. Failures are not stored and
    // are compiled again when asked for again.
    std::string key = compile.profile + " " + compile.function + "(";
    for (const std::string& argument : compile.arguments) {
        key += argument + ",";
    }
    key += ")";
    auto cached = programsByKey_.find(key);
    if (cached != programsByKey_.end()) {
        return cached->second;
    }
    if ((compile.profile.rfind("ps_", 0) == 0) != pixel) {
        errors += errorAt(place, std::string("'") + compile.profile + "' is no " + (pixel ? "pixel" : "vertex") +
                                     " shader profile");
        return nullptr;
    }
    const FunctionDeclaration* function = nullptr;
    // The search runs to the end, so of several functions with this name the last one supplies the
    // parameters for the wrapper below.
    for (const FunctionDeclaration& f : description_.functions) {
        if (f.name == compile.function) {
            function = &f;
        }
    }
    if (!function) {
        errors += errorAt(place, "the function '" + compile.function + "' is not defined");
        return nullptr;
    }
    CompileRequest source{CompileKind::Hlsl, description_.files.empty() ? "effect" : description_.files[0],
                          description_.hlsl, {}, compile.function, compile.profile, false};
    if (!compile.arguments.empty()) {
        // The arguments bind the function's uniform parameters in order: an
        // entry point of our own passes them on with the varying ones.
        std::string parameters, call;
        size_t argument = 0;
        // For float4 shade(float2 uv : TEXCOORD0, uniform int n) : COLOR with the argument 4,
        // parameters becomes "float2 uv : TEXCOORD0" and call becomes "uv, 4". Uniform parameters
        // beyond the last argument stay parameters of the wrapper and are passed on by name.
        for (const FunctionParameter& p : function->parameters) {
            if (p.uniform && argument < compile.arguments.size()) {
                call += (call.empty() ? "" : ", ") + compile.arguments[argument++];
            } else {
                parameters += (parameters.empty() ? "" : ", ") + p.text;
                call += (call.empty() ? "" : ", ") + p.name;
            }
        }
        // Arguments left over found no uniform parameter to bind; fewer arguments than uniform
        // parameters are accepted.
        if (argument < compile.arguments.size()) {
            errors += errorAt(place, "'" + compile.function + "' has fewer uniform parameters than the " +
                                         std::to_string(compile.arguments.size()) + " arguments given");
            return nullptr;
        }
        source.entryPoint = "tv_bound_" + std::to_string(programs_.size());
        bool returns = strcasecmp(function->returnType.c_str(), "void") != 0;
        // The wrapper follows the whole source, where the function is already defined. The example
        // above gives float4 tv_bound_0(float2 uv : TEXCOORD0) : COLOR { return shade(uv, 4); }.
        // The return semantic has to be repeated here, since the wrapper is now the entry point.
        source.text += "\n" + function->returnType + " " + source.entryPoint + "(" + parameters + ")" +
                       (function->returnSemantic.empty() ? "" : " : " + function->returnSemantic) + " { " +
                       (returns ? "return " : "") + compile.function + "(" + call + "); }\n";
    }
    HostIncludes noIncludes(nullptr, source.name, false);  // the source arrives preprocessed
    CompileResult compiled = compileIsolated(source, noIncludes);
    // Missing tokens are the sign of failure; messages that come along with a successful compile
    // are not passed on.
    if (compiled.tokens.empty()) {
        errors += compiled.errors;
        return nullptr;
    }
    auto program = std::make_unique<ShaderProgram>();
    program->pixel = pixel;
    program->tokens.assign(compiled.tokens.begin(), compiled.tokens.end());  // DWORD is not uint32_t on Windows
    if (!device_) {
        // Built without a device (TarvineBuildEffect): the compile is all that is asked.
    } else if (pixel) {
        // The result is not turned into an error here. A refused shader leaves the pointer null,
        // and build reads that as a technique this device cannot run.
        device_->CreatePixelShader(program->tokens.data(), &program->pixelShader);
    } else {
        device_->CreateVertexShader(program->tokens.data(), &program->vertexShader);
    }
    // Ties each constant of the compiled shader to the parameter of the same name. Names without a
    // parameter are skipped, as are non-sampler constants whose parameter is not numeric.
    for (const ShaderConstant& c : shaderConstants(program->tokens.data())) {
        Record* parameter = parameterNamed(c.name);
        if (!parameter) {
            continue;
        }
        if (c.registerSet == D3DXRS_SAMPLER) {
            // Vertex samplers have stages of their own: register 1 is stage 1 for a pixel shader
            // but D3DVERTEXTEXTURESAMPLER0 + 1 for a vertex shader.
            DWORD stage = pixel ? c.registerIndex : D3DVERTEXTEXTURESAMPLER0 + c.registerIndex;
            program->samplers.push_back({stage, parameter});
        } else if (parameter->shape.numeric()) {
            program->constants.push_back({c, parameter, 0});
        }
    }
    // The raw pointer remains valid as programs_ grows, because the vector moves the unique_ptr
    // and not the program. The key map, the passes and the parameters all borrow it.
    ShaderProgram* made = program.get();
    programs_.push_back(std::move(program));
    programsByKey_[key] = made;
    return made;
}

// Resolves one assignment to a shader, to fixed numbers or to a parameter. False means a message
// was added and bound must not be used.
bool Effect::bindState(const StateAssignment& assignment, BoundState& bound, std::string& errors) {
    std::optional<StateInfo> info = findState(assignment.name);
    if (!info) {
        errors += errorAt(assignment.place, "'" + assignment.name + "' is no state an effect can set");
        return false;
    }
    bound.info = *info;
    bound.index = assignment.index;
    const StateValue& v = assignment.value;
    const bool shaderState = info->kind == StateKind::VertexShader || info->kind == StateKind::PixelShader;
    if (shaderState) {
        const bool pixel = info->kind == StateKind::PixelShader;
        if (v.kind == StateValue::Kind::Compile) {
            bound.shader = compileShader(v, pixel, assignment.place, errors);
            return bound.shader != nullptr;
        }
        // True with a null shader: the state is set, and what it sets is no shader.
        if (v.kind == StateValue::Kind::Null) {
            return true;
        }
        // A shader parameter is usable here only if its own declaration holds a compile
        // expression. The first state to name it compiles it, and later ones take the program kept
        // in the record. Compile errors are therefore reported at the parameter's declaration, not
        // at the assignment.
        Record* p = parameterNamed(v.name);
        if (!p || p->shape.type != (pixel ? D3DXPT_PIXELSHADER : D3DXPT_VERTEXSHADER) ||
            p->declaration->shader.kind != StateValue::Kind::Compile) {
            errors += errorAt(assignment.place, "'" + v.name + "' is no " + (pixel ? "pixel" : "vertex") +
                                                    " shader compiled in this file");
            return false;
        }
        if (!p->shader) {
            p->shader = compileShader(p->declaration->shader, pixel, p->declaration->place, errors);
        }
        bound.shader = p->shader;
        return bound.shader != nullptr;
    }
    if (v.kind == StateValue::Kind::Compile) {
        errors += errorAt(assignment.place, "'" + assignment.name + "' takes no shader");
        return false;
    }
    if (v.kind == StateValue::Kind::Null) {
        bound.numbers = {0};
        return true;
    }
    if (v.kind == StateValue::Kind::Numbers) {
        bound.numbers = v.numbers;
        return true;
    }
    // The state's own enumeration values come before parameters, so a parameter with the same name
    // as such a value cannot be reached from this state.
    if (v.kind == StateValue::Kind::Name) {
        if (std::optional<DWORD> value = enumerationValue(*info, v.name)) {
            bound.numbers = {double(*value)};
            return true;
        }
    }
    // What is left must name a parameter that fits the state: a texture, a sampler object, a
    // matrix for a transform, anything numeric for the rest. The record itself is bound, not the
    // value it has now.
    bound.parameter = parameterNamed(v.name);
    const ValueShape* shape = bound.parameter ? &bound.parameter->shape : nullptr;
    bool fits = shape && (info->kind == StateKind::Texture         ? isTexture(*shape)
                          : info->kind == StateKind::SamplerObject ? isSampler(*shape)
                          : info->kind == StateKind::Transform
                              ? shape->parameterClass == D3DXPC_MATRIX_ROWS || shape->parameterClass == D3DXPC_MATRIX_COLUMNS
                              : shape->numeric());
    if (!fits) {
        errors += errorAt(assignment.place, "'" + v.name + "' is neither a value of '" + assignment.name +
                                                "' nor a parameter it can take");
        return false;
    }
    return true;
}

// Turns the description into records, in an order the lookups depend on: parameters first, then
// their sampler states, then techniques. Problems are collected rather than ending the build, so
// one run reports them all. errors must be empty on entry, since anything in it counts as failure.
bool Effect::build(std::string& errors) {
    for (const ParameterDeclaration& declaration : description_.parameters) {
        if (parameterNamed(declaration.name)) {
            errors += errorAt(declaration.place, "the parameter '" + declaration.name + "' is declared twice");
            continue;
        }
        if (std::unique_ptr<Record> r = makeParameter(declaration, errors)) {
            parameters_.push_back(std::move(r));
        }
    }
    // A second pass over the finished list, so a sampler state can name a texture declared further
    // down. records_ gathers the address of every parameter, element and annotation; these stay
    // fixed because each record is allocated on its own.
    for (const auto& p : parameters_) {
        records_.insert(p.get());
        for (const auto& e : p->elements) {
            records_.insert(e.get());
        }
        for (const auto& a : p->annotations) {
            records_.insert(a.get());
        }
        for (const StateAssignment& s : p->declaration->samplerStates) {
            BoundState bound;
            if (bindState(s, bound, errors)) {
                p->samplerStates.push_back(std::move(bound));
            }
        }
    }
    for (const FunctionDeclaration& f : description_.functions) {
        functions_.push_back(std::make_unique<FunctionRecord>(FunctionRecord{f.name}));
    }
    for (const TechniqueDeclaration& t : description_.techniques) {
        auto technique = std::make_unique<TechniqueRecord>();
        technique->name = t.name;
        technique->annotations = makeAnnotations(t.annotations);
        for (const PassDeclaration& p : t.passes) {
            auto pass = std::make_unique<PassRecord>();
            pass->name = p.name;
            pass->annotations = makeAnnotations(p.annotations);
            for (const StateAssignment& s : p.states) {
                BoundState bound;
                if (!bindState(s, bound, errors)) {
                    continue;
                }
                // The flag is kept apart from the pointer because a null shader has two meanings:
                // the pass assigned NULL, or it did not mention the state. If a pass assigns the
                // state twice, the later one stays.
                if (bound.info.kind == StateKind::VertexShader) {
                    pass->vertexShader = bound.shader;
                    pass->setsVertexShader = true;
                } else if (bound.info.kind == StateKind::PixelShader) {
                    pass->pixelShader = bound.shader;
                    pass->setsPixelShader = true;
                } else {
                    pass->states.push_back(std::move(bound));
                }
            }
            // A shader that compiled but was not created on the device marks the technique and is
            // no build error, so the effect's other techniques remain available. The message names
            // the first such pass. Without a device no shader is created, so every technique with
            // shaders is marked.
            bool refused = (pass->vertexShader && !pass->vertexShader->vertexShader) ||
                           (pass->pixelShader && !pass->pixelShader->pixelShader);
            if (refused && technique->invalid.empty()) {
                technique->invalid = "the device does not take the shaders of pass '" + pass->name + "'";
            }
            technique->passes.push_back(std::move(pass));
        }
        // Technique and pass annotations join the parameters' records in records_; the technique
        // and pass records themselves do not.
        for (auto& a : technique->annotations) {
            records_.insert(a.get());
        }
        for (auto& pass : technique->passes) {
            for (auto& a : pass->annotations) {
                records_.insert(a.get());
            }
        }
        techniques_.push_back(std::move(technique));
    }
    // The first technique in the file is current from the start, or none if the file has no
    // techniques.
    current_ = techniques_.empty() ? nullptr : techniques_.front().get();
    return errors.empty();
}

HRESULT Effect::GetDevice(IDirect3DDevice9** device) {
    if (!device) {
        return D3DERR_INVALIDCALL;
    }
    // The caller receives a reference of its own and must release it, although the effect itself
    // holds none.
    device_->AddRef();
    *device = device_;
    return D3D_OK;
}

// An effect without a pool answers D3D_OK with a null pointer; otherwise the caller has to release
// what it gets.
HRESULT Effect::GetPool(ID3DXEffectPool** pool) {
    if (!pool) {
        return D3DERR_INVALIDCALL;
    }
    *pool = pool_;
    if (pool_) {
        pool_->AddRef();
    }
    return D3D_OK;
}

// The effect holds nothing of the default pool: losing and resetting the device leaves it whole.
HRESULT Effect::OnLostDevice() { return D3D_OK; }
HRESULT Effect::OnResetDevice() { return D3D_OK; }

HRESULT Effect::SetStateManager(ID3DXEffectStateManager* manager) {
    // The new manager is referenced before the old one is released. When both are the same object
    // and the effect has the last reference, the other order would destroy it. Null removes the
    // manager.
    if (manager) {
        manager->AddRef();
    }
    if (manager_) {
        manager_->Release();
    }
    manager_ = manager;
    return D3D_OK;
}

HRESULT Effect::GetStateManager(ID3DXEffectStateManager** manager) {
    if (!manager) {
        return D3DERR_INVALIDCALL;
    }
    *manager = manager_;
    if (manager_) {
        manager_->AddRef();
    }
    return D3D_OK;
}

// Builds a second effect from the description, compiling its shaders again for the given device.
// Parameters start from their declarations, not from values set since, except shared ones, which
// take their value from the same pool. The state manager is not handed on, and build messages are
// dropped in favour of the result code.
HRESULT Effect::CloneEffect(IDirect3DDevice9* device, ID3DXEffect** effect) {
    if (!device || !effect) {
        return D3DERR_INVALIDCALL;
    }
    std::string errors;
    *effect = create(device, description_, pool_, flags_, errors);
    return *effect ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT Effect::BeginParameterBlock() { return d3d9::notImplemented("ID3DXEffect::BeginParameterBlock", E_NOTIMPL); }
D3DXHANDLE Effect::EndParameterBlock() {
    d3d9::notImplemented("ID3DXEffect::EndParameterBlock", E_NOTIMPL);
    // This call returns a handle and not an HRESULT, so null is how it reports failure.
    return nullptr;
}
HRESULT Effect::ApplyParameterBlock(D3DXHANDLE) { return d3d9::notImplemented("ID3DXEffect::ApplyParameterBlock", E_NOTIMPL); }
HRESULT Effect::DeleteParameterBlock(D3DXHANDLE) {
    return d3d9::notImplemented("ID3DXEffect::DeleteParameterBlock", E_NOTIMPL);
}

}  // namespace platform::d3dx9::fx
