// ID3DXEffect: an effect file's parameters, techniques and passes on one
// device. Records (parameters, their elements and annotations, techniques,
// passes, functions) are handed out by address as handles; names work as
// handles too.
#pragma once

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "d3dx9/effect/EffectPool.h"
#include "d3dx9/effect/EffectStates.h"
#include "d3dx9/shader/ShaderConstant.h"

namespace platform::d3dx9::fx {

// Declared ahead because BoundState points to both, while Record holds BoundStates by value and so
// must be defined after it.
struct Record;
struct ShaderProgram;

// One state assignment with its value resolved against the effect.
struct BoundState {
    // Its kind tells how to read the rest. After a successful bindState at most one of numbers,
    // parameter and shader is filled; a shader state set to NULL leaves all three empty.
    StateInfo info;
    UINT index = 0;
    // Doubles hold every 32-bit state value exactly. A float would turn 0xFFFFFFFF, 4294967295,
    // into 4294967296.
    std::vector<double> numbers;        // a value given in the file
    // Not owned; it points to a record in the effect's parameters_, which lives as long as the
    // state does.
    Record* parameter = nullptr;        // or a parameter's (also textures and samplers)
    // Not owned. Null here is a valid outcome and stands for a state that sets no shader.
    ShaderProgram* shader = nullptr;    // shader states
};

// A parameter, one element of an array parameter, or an annotation.
struct Record {
    std::string name;
    std::string semantic;
    ValueShape shape;  // an element's is the single value's
    // Annotations carry D3DX_PARAMETER_ANNOTATION and parameters living in a pool
    // D3DX_PARAMETER_SHARED; build leaves it 0 on the elements of an array.
    DWORD flags = 0;
    // Shared between an array and its elements, and through the pool between effects, so a write
    // reaches all of them. Shared ownership lets the value outlast any one effect.
    std::shared_ptr<ParameterValue> value;
    // Zero except for elements of an array. This record's numbers run from first up to, but not
    // including, first + count().
    size_t first = 0;  // where this record's numbers start in value->numbers
    // Held by pointer here and in elements, so a record's address stays good as a handle when the
    // vector grows or moves.
    std::vector<std::unique_ptr<Record>> annotations;
    std::vector<std::unique_ptr<Record>> elements;
    // Points into the effect's description_. Elements carry the declaration of their array, and
    // annotations have null.
    const ParameterDeclaration* declaration = nullptr;  // parameters: as the file declares them
    // Filled by bindState when a state first names the parameter; null until then, and owned by
    // programs_.
    ShaderProgram* shader = nullptr;                     // VertexShader/PixelShader parameters
    // Bound in build only after all parameters exist, in the order the block lists them.
    std::vector<BoundState> samplerStates;               // a sampler's sampler_state block

    size_t count() const { return shape.values(); }
};

// One shader the effect's passes compile, with where its constants come from.
struct ShaderProgram {
    // Decides which of the two shader pointers below is used; the other one stays null.
    bool pixel = false;
    std::vector<DWORD> tokens;
    // Both pointers are null when the device refused the shader. They are plain pointers, so
    // destroying this struct does not release them; that falls to the effect.
    IDirect3DVertexShader9* vertexShader = nullptr;
    IDirect3DPixelShader9* pixelShader = nullptr;
    struct Constant {
        // A copy, so it does not depend on the compiler's result, which is gone once compileShader
        // returns.
        ShaderConstant constant;
        Record* parameter;
        // Kept per program and constant, because two programs can hold the same parameter in
        // different registers and each needs its own record of what it was given.
        uint64_t uploaded = 0;  // the value version last written
    };
    std::vector<Constant> constants;
    struct Sampler {
        // Already shifted for vertex shaders, so it can be used as it stands: pixel register n is
        // n, vertex register n is D3DVERTEXTEXTURESAMPLER0 + n.
        DWORD stage;  // the device's sampler index
        Record* parameter;
    };
    std::vector<Sampler> samplers;
};

// A pass as build leaves it, with its shaders taken out of the general state list.
struct PassRecord {
    std::string name;
    std::vector<std::unique_ptr<Record>> annotations;
    std::vector<BoundState> states;
    // Owned by programs_, not by the pass, since several passes can use the same program.
    ShaderProgram* vertexShader = nullptr;
    ShaderProgram* pixelShader = nullptr;
    // Tell a pass that sets a shader to NULL from one that does not mention it, as the pointer is
    // null in both cases.
    bool setsVertexShader = false, setsPixelShader = false;
};

// Passes keep the order of the file. A technique with a refused shader is still kept, so that it
// can be listed and the reason given.
struct TechniqueRecord {
    std::string name;
    std::vector<std::unique_ptr<Record>> annotations;
    std::vector<std::unique_ptr<PassRecord>> passes;
    std::string invalid;  // why the technique does not run here; empty when it does
};

// Made for every function in the source, whether or not a pass compiles it, so that functions too
// have an address to serve as a handle.
struct FunctionRecord {
    std::string name;
};

// Objects come from create, as the constructor is private, and start with one reference. The
// effect owns all its records and programs, so every handle and every pointer between them ends
// with it.
class Effect final : public ID3DXEffect {
public:
    // Builds the effect from parsed source; on failure errors holds the messages.
    static Effect* create(IDirect3DDevice9* device, EffectDescription description, EffectPool* pool, DWORD flags,
                          std::string& errors);
    // Runs from Release when the count reaches zero. A failed create comes here too, so it has to
    // cope with an effect built only in part.
    ~Effect();

    HRESULT QueryInterface(REFIID, void** object) override;
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override;

    // ---- ID3DXBaseEffect ----
    HRESULT GetDesc(D3DXEFFECT_DESC* desc) override;
    HRESULT GetParameterDesc(D3DXHANDLE parameter, D3DXPARAMETER_DESC* desc) override;
    HRESULT GetTechniqueDesc(D3DXHANDLE technique, D3DXTECHNIQUE_DESC* desc) override;
    HRESULT GetPassDesc(D3DXHANDLE pass, D3DXPASS_DESC* desc) override;
    HRESULT GetFunctionDesc(D3DXHANDLE function, D3DXFUNCTION_DESC* desc) override;
    D3DXHANDLE GetParameter(D3DXHANDLE parent, UINT index) override;
    D3DXHANDLE GetParameterByName(D3DXHANDLE parent, LPCSTR name) override;
    D3DXHANDLE GetParameterBySemantic(D3DXHANDLE parent, LPCSTR semantic) override;
    D3DXHANDLE GetParameterElement(D3DXHANDLE parameter, UINT index) override;
    D3DXHANDLE GetTechnique(UINT index) override;
    D3DXHANDLE GetTechniqueByName(LPCSTR name) override;
    D3DXHANDLE GetPass(D3DXHANDLE technique, UINT index) override;
    D3DXHANDLE GetPassByName(D3DXHANDLE technique, LPCSTR name) override;
    D3DXHANDLE GetFunction(UINT index) override;
    D3DXHANDLE GetFunctionByName(LPCSTR name) override;
    D3DXHANDLE GetAnnotation(D3DXHANDLE object, UINT index) override;
    D3DXHANDLE GetAnnotationByName(D3DXHANDLE object, LPCSTR name) override;
    HRESULT SetValue(D3DXHANDLE parameter, LPCVOID data, UINT bytes) override;
    HRESULT GetValue(D3DXHANDLE parameter, LPVOID data, UINT bytes) override;
    HRESULT SetBool(D3DXHANDLE parameter, BOOL b) override;
    HRESULT GetBool(D3DXHANDLE parameter, BOOL* b) override;
    HRESULT SetBoolArray(D3DXHANDLE parameter, const BOOL* b, UINT count) override;
    HRESULT GetBoolArray(D3DXHANDLE parameter, BOOL* b, UINT count) override;
    HRESULT SetInt(D3DXHANDLE parameter, INT n) override;
    HRESULT GetInt(D3DXHANDLE parameter, INT* n) override;
    HRESULT SetIntArray(D3DXHANDLE parameter, const INT* n, UINT count) override;
    HRESULT GetIntArray(D3DXHANDLE parameter, INT* n, UINT count) override;
    HRESULT SetFloat(D3DXHANDLE parameter, FLOAT f) override;
    HRESULT GetFloat(D3DXHANDLE parameter, FLOAT* f) override;
    HRESULT SetFloatArray(D3DXHANDLE parameter, const FLOAT* f, UINT count) override;
    HRESULT GetFloatArray(D3DXHANDLE parameter, FLOAT* f, UINT count) override;
    HRESULT SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector) override;
    HRESULT GetVector(D3DXHANDLE parameter, D3DXVECTOR4* vector) override;
    HRESULT SetVectorArray(D3DXHANDLE parameter, const D3DXVECTOR4* vector, UINT count) override;
    HRESULT GetVectorArray(D3DXHANDLE parameter, D3DXVECTOR4* vector, UINT count) override;
    HRESULT SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) override;
    HRESULT GetMatrix(D3DXHANDLE parameter, D3DXMATRIX* matrix) override;
    HRESULT SetMatrixArray(D3DXHANDLE parameter, const D3DXMATRIX* matrix, UINT count) override;
    HRESULT GetMatrixArray(D3DXHANDLE parameter, D3DXMATRIX* matrix, UINT count) override;
    HRESULT SetMatrixPointerArray(D3DXHANDLE parameter, const D3DXMATRIX** matrix, UINT count) override;
    HRESULT GetMatrixPointerArray(D3DXHANDLE parameter, D3DXMATRIX** matrix, UINT count) override;
    HRESULT SetMatrixTranspose(D3DXHANDLE parameter, const D3DXMATRIX* matrix) override;
    HRESULT GetMatrixTranspose(D3DXHANDLE parameter, D3DXMATRIX* matrix) override;
    HRESULT SetMatrixTransposeArray(D3DXHANDLE parameter, const D3DXMATRIX* matrix, UINT count) override;
    HRESULT GetMatrixTransposeArray(D3DXHANDLE parameter, D3DXMATRIX* matrix, UINT count) override;
    HRESULT SetMatrixTransposePointerArray(D3DXHANDLE parameter, const D3DXMATRIX** matrix, UINT count) override;
    HRESULT GetMatrixTransposePointerArray(D3DXHANDLE parameter, D3DXMATRIX** matrix, UINT count) override;
    HRESULT SetString(D3DXHANDLE parameter, LPCSTR string) override;
    HRESULT GetString(D3DXHANDLE parameter, LPCSTR* string) override;
    HRESULT SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture) override;
    HRESULT GetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9** texture) override;
    HRESULT GetPixelShader(D3DXHANDLE parameter, IDirect3DPixelShader9** shader) override;
    HRESULT GetVertexShader(D3DXHANDLE parameter, IDirect3DVertexShader9** shader) override;
    HRESULT SetArrayRange(D3DXHANDLE parameter, UINT start, UINT end) override;

    // ---- ID3DXEffect ----
    HRESULT GetPool(ID3DXEffectPool** pool) override;
    HRESULT SetTechnique(D3DXHANDLE technique) override;
    D3DXHANDLE GetCurrentTechnique() override;
    HRESULT ValidateTechnique(D3DXHANDLE technique) override;
    HRESULT FindNextValidTechnique(D3DXHANDLE technique, D3DXHANDLE* next) override;
    BOOL IsParameterUsed(D3DXHANDLE parameter, D3DXHANDLE technique) override;
    // Drawing runs from Begin through BeginPass, the draw calls and EndPass for each pass to End.
    // Parameters changed inside a pass need CommitChanges before the next draw.
    HRESULT Begin(UINT* passes, DWORD flags) override;
    HRESULT BeginPass(UINT pass) override;
    HRESULT CommitChanges() override;
    HRESULT EndPass() override;
    HRESULT End() override;
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    HRESULT OnLostDevice() override;
    HRESULT OnResetDevice() override;
    HRESULT SetStateManager(ID3DXEffectStateManager* manager) override;
    HRESULT GetStateManager(ID3DXEffectStateManager** manager) override;
    HRESULT BeginParameterBlock() override;
    D3DXHANDLE EndParameterBlock() override;
    HRESULT ApplyParameterBlock(D3DXHANDLE parameterBlock) override;
    HRESULT DeleteParameterBlock(D3DXHANDLE parameterBlock) override;
    HRESULT CloneEffect(IDirect3DDevice9* device, ID3DXEffect** effect) override;
    HRESULT SetRawValue(D3DXHANDLE parameter, LPCVOID data, UINT byteOffset, UINT bytes) override;

private:
    // Only stores its arguments and takes the pool's reference; the effect has no parameters or
    // techniques until build has run.
    Effect(IDirect3DDevice9* device, EffectPool* pool, DWORD flags);

    // Building (Effect.cpp).
    bool build(std::string& errors);
    std::unique_ptr<Record> makeParameter(const ParameterDeclaration& declaration, std::string& errors);
    static std::vector<std::unique_ptr<Record>> makeAnnotations(const std::vector<Annotation>& annotations);
    // The place given is used for messages only and is not part of the key under which programs
    // are reused.
    ShaderProgram* compileShader(const StateValue& compile, bool pixel, const Place& place, std::string& errors);
    bool bindState(const StateAssignment& assignment, BoundState& bound, std::string& errors);
    Record* parameterNamed(const std::string& name) const;

    // Handles (EffectValues.cpp).
    Record* record(D3DXHANDLE handle) const;
    TechniqueRecord* technique(D3DXHANDLE handle) const;
    PassRecord* pass(D3DXHANDLE handle) const;
    const std::vector<std::unique_ptr<Record>>* annotationsOf(D3DXHANDLE handle) const;
    // This template and the next have no body here, so they can be used only in the source file
    // that defines them.
    template <typename Write> HRESULT setNumbers(D3DXHANDLE handle, Write write);
    template <typename Read> HRESULT getNumbers(D3DXHANDLE handle, Read read) const;
    HRESULT setMatrices(D3DXHANDLE handle, const D3DXMATRIX* const* matrices, UINT count, bool transpose);
    HRESULT getMatrices(D3DXHANDLE handle, D3DXMATRIX* const* matrices, UINT count, bool transpose) const;

    // Drawing (EffectPasses.cpp).
    void applyPass(const PassRecord& pass);
    void applyState(const BoundState& state);
    void uploadConstants(ShaderProgram& program, bool everything);
    void applySamplers(const ShaderProgram& program);
    void applySamplerStates(DWORD stage, const Record& sampler);
    void saveStates(const TechniqueRecord& technique, DWORD flags);
    void restoreStates();
    HRESULT setRenderState(DWORD state, DWORD value);
    HRESULT setSamplerState(DWORD sampler, DWORD type, DWORD value);
    HRESULT setTextureStageState(DWORD stage, DWORD type, DWORD value);
    HRESULT setTexture(DWORD stage, IDirect3DBaseTexture9* texture);

    // Held without a reference, so whoever owns the effect must keep the device alive for as long
    // as the effect uses it.
    IDirect3DDevice9* device_;
    EffectPool* pool_;  // held when given
    DWORD flags_;
    // Must not change after build: the records point into its parameter list. It also serves as
    // the source for CloneEffect.
    EffectDescription description_;
    std::vector<std::unique_ptr<Record>> parameters_;
    // A D3DXHANDLE has the type of a C string. Looking the address up here tells the two apart
    // without reading through the pointer. Techniques, passes and functions are not in it.
    std::set<const void*> records_;  // every Record handed out, to tell handles from names
    std::vector<std::unique_ptr<TechniqueRecord>> techniques_;
    std::vector<std::unique_ptr<FunctionRecord>> functions_;
    // Grows by one for each program made, and its size supplies the number in the names of
    // generated entry points.
    std::vector<std::unique_ptr<ShaderProgram>> programs_;
    // Points into programs_ and owns nothing. Failed compilations get no entry.
    std::map<std::string, ShaderProgram*> programsByKey_;
    TechniqueRecord* current_ = nullptr;
    bool begun_ = false;
    PassRecord* activePass_ = nullptr;
    // Holds a reference while set; null means that the application gave no manager.
    ID3DXEffectStateManager* manager_ = nullptr;

    // What Begin saved for End to put back.
    struct Saved {
        std::vector<std::pair<DWORD, DWORD>> render;
        std::vector<std::array<DWORD, 3>> samplers, stages;  // index, type, value
        std::vector<std::pair<DWORD, IDirect3DBaseTexture9*>> textures;
        std::vector<std::pair<DWORD, D3DMATRIX>> transforms;
        // Null is a legitimate shader to have been set, so the two pointers alone could not tell
        // whether the shaders were saved.
        bool shaders = false;
        IDirect3DVertexShader9* vertexShader = nullptr;
        IDirect3DPixelShader9* pixelShader = nullptr;
        struct Registers {
            bool vertex;
            UINT start;
            // A float constant register is four floats wide, so 8 values with start 10 cover
            // registers 10 and 11.
            std::vector<float> values;
        };
        std::vector<Registers> constants;
    };
    std::unique_ptr<Saved> saved_;
    // Starts at one, which is the reference create hands to its caller.
    std::atomic<ULONG> references_{1};
};

}  // namespace platform::d3dx9::fx
