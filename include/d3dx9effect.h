// d3dx9effect.h: effects from .fx files: parameters (with semantics and
// annotations), techniques of passes that set device states and compile
// their shaders from the file's HLSL. Implemented by the platform library
// (platform/d3dx9/effect) over the shader compiler of d3dx9shader.h.
//
// A frame draws an effect as Direct3D code does:
//   effect->SetTechnique(effect->GetTechniqueByName("Glow"));
//   effect->SetMatrix("WorldViewProj", &wvp);
//   UINT passes; effect->Begin(&passes, 0);
//   for (UINT p = 0; p < passes; ++p) { effect->BeginPass(p); draw(); effect->EndPass(); }
//   effect->End();
// Begin saves the states the technique's passes change and End puts them
// back, unless the flags say not to. A parameter changed between BeginPass
// and EndPass reaches the device at CommitChanges.
#pragma once

#include "TarvineExport.h"
#include "d3d9.h"
#include "d3dx9math.h"
#include "d3dx9shader.h"

// ---- Flags ----

// D3DXCreateEffect flags beside the D3DXSHADER_ ones.
#define D3DXFX_DONOTSAVESTATE (1 << 0)
// As D3DX uses the three DONOTSAVE bits, they go to ID3DXEffect::Begin. This one leaves shaders
// and their constants out of what End restores, so the caller must set them again after the
// effect.
#define D3DXFX_DONOTSAVESHADERSTATE (1 << 1)
// The same choice for sampler state: what the passes set on the samplers stays on the device after
// End.
#define D3DXFX_DONOTSAVESAMPLERSTATE (1 << 2)
// A creation flag, for an effect on which CloneEffect will not be called.
#define D3DXFX_NOT_CLONEABLE (1 << 11)
// In D3DX, a caller who creates an effect with this flag gives up passing name strings where a
// D3DXHANDLE is expected, and looks handles up first.
#define D3DXFX_LARGEADDRESSAWARE (1 << 17)

// D3DXPARAMETER_DESC::Flags.
#define D3DX_PARAMETER_SHARED (1 << 0)
// The value is fixed when the effect is compiled, so the compiler may fold it into the shader
// code.
#define D3DX_PARAMETER_LITERAL (1 << 1)
// Set when the description is that of an annotation, since GetParameterDesc serves both kinds of
// handle.
#define D3DX_PARAMETER_ANNOTATION (1 << 2)

// ---- Descriptions ----

struct D3DXEFFECT_DESC {
    LPCSTR Creator;
    // Counts top-level parameters, so it bounds the index of GetParameter with a null parent:
    // valid indices are 0 to Parameters - 1. The next two counts bound GetTechnique and
    // GetFunction in the same way.
    UINT Parameters;
    UINT Techniques;
    UINT Functions;
};

struct D3DXPARAMETER_DESC {
    LPCSTR Name;
    LPCSTR Semantic;
    D3DXPARAMETER_CLASS Class;
    D3DXPARAMETER_TYPE Type;
    // The shape of one element: a float3 has 1 row and 3 columns, a float4x4 has 4 and 4.
    UINT Rows;
    UINT Columns;
    // Zero for a parameter that is not an array, so a plain float4 gives 0 while float4 c[1] gives
    // 1. Test for 0 before walking with GetParameterElement.
    UINT Elements;
    UINT Annotations;
    // Zero unless the parameter is a struct; members are reached by passing the struct's handle as
    // the parent to GetParameter.
    UINT StructMembers;
    // A combination of the D3DX_PARAMETER_ bits above.
    DWORD Flags;
    // The size of the whole value, array elements included, as SetValue and GetValue count it: 64
    // for a float4x4, 48 for float4 c[3].
    UINT Bytes;
};

struct D3DXTECHNIQUE_DESC {
    LPCSTR Name;
    // The bound for GetPass, and the count Begin hands back for the drawing loop.
    UINT Passes;
    UINT Annotations;
};

struct D3DXPASS_DESC {
    LPCSTR Name;
    UINT Annotations;
    // Compiled shader tokens, not HLSL text. The memory is the effect's, so don't free it or use
    // it after the effect is released.
    const DWORD* pVertexShaderFunction;
    const DWORD* pPixelShaderFunction;
};

struct D3DXFUNCTION_DESC {
    LPCSTR Name;
    UINT Annotations;
};

// ---- Interfaces ----

// Effects created with one pool share the values of their parameters declared "shared".
struct ID3DXEffectPool : IUnknown {};
typedef ID3DXEffectPool* LPD3DXEFFECTPOOL;

// Replaces the device calls an effect makes while a pass is drawn.
struct ID3DXEffectStateManager : IUnknown {
    // The methods mirror the device setters of the same names and arguments. Once a manager is
    // installed the effect calls it in place of the device, so an implementation has to forward
    // each call it wants to take effect; one that filters out repeated values must also know of
    // changes made outside the effect.
    virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
    virtual HRESULT SetMaterial(const D3DMATERIAL9* material) = 0;
    virtual HRESULT SetLight(DWORD index, const D3DLIGHT9* light) = 0;
    virtual HRESULT LightEnable(DWORD index, BOOL enable) = 0;
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
    virtual HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) = 0;
    virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) = 0;
    virtual HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) = 0;
    virtual HRESULT SetNPatchMode(FLOAT segments) = 0;
    virtual HRESULT SetFVF(DWORD fvf) = 0;
    virtual HRESULT SetVertexShader(IDirect3DVertexShader9* shader) = 0;
    // As on the device, count is in registers, not floats: data holds 4 * count values, so count 4
    // covers one 4x4 matrix. The integer form counts alike, while the BOOL form takes one value
    // per register.
    virtual HRESULT SetVertexShaderConstantF(UINT start, const FLOAT* data, UINT count) = 0;
    virtual HRESULT SetVertexShaderConstantI(UINT start, const INT* data, UINT count) = 0;
    virtual HRESULT SetVertexShaderConstantB(UINT start, const BOOL* data, UINT count) = 0;
    virtual HRESULT SetPixelShader(IDirect3DPixelShader9* shader) = 0;
    virtual HRESULT SetPixelShaderConstantF(UINT start, const FLOAT* data, UINT count) = 0;
    virtual HRESULT SetPixelShaderConstantI(UINT start, const INT* data, UINT count) = 0;
    virtual HRESULT SetPixelShaderConstantB(UINT start, const BOOL* data, UINT count) = 0;
};
typedef ID3DXEffectStateManager* LPD3DXEFFECTSTATEMANAGER;

// What effects and their compilers share: descriptions, handles and values.
struct ID3DXBaseEffect : IUnknown {
    virtual HRESULT GetDesc(D3DXEFFECT_DESC* desc) = 0;
    virtual HRESULT GetParameterDesc(D3DXHANDLE parameter, D3DXPARAMETER_DESC* desc) = 0;
    virtual HRESULT GetTechniqueDesc(D3DXHANDLE technique, D3DXTECHNIQUE_DESC* desc) = 0;
    virtual HRESULT GetPassDesc(D3DXHANDLE pass, D3DXPASS_DESC* desc) = 0;
    virtual HRESULT GetFunctionDesc(D3DXHANDLE function, D3DXFUNCTION_DESC* desc) = 0;

    // Handles; a null parent means the effect's top level. Names are handles too.
    virtual D3DXHANDLE GetParameter(D3DXHANDLE parent, UINT index) = 0;
    virtual D3DXHANDLE GetParameterByName(D3DXHANDLE parent, LPCSTR name) = 0;
    // The first parameter with that semantic (without regard to case).
    virtual D3DXHANDLE GetParameterBySemantic(D3DXHANDLE parent, LPCSTR semantic) = 0;
    // The index runs from 0 to Elements - 1 of the parameter's description; the handle returned
    // can be given to the Get and Set calls like that of a parameter.
    virtual D3DXHANDLE GetParameterElement(D3DXHANDLE parameter, UINT index) = 0;
    virtual D3DXHANDLE GetTechnique(UINT index) = 0;
    virtual D3DXHANDLE GetTechniqueByName(LPCSTR name) = 0;
    virtual D3DXHANDLE GetPass(D3DXHANDLE technique, UINT index) = 0;
    virtual D3DXHANDLE GetPassByName(D3DXHANDLE technique, LPCSTR name) = 0;
    virtual D3DXHANDLE GetFunction(UINT index) = 0;
    virtual D3DXHANDLE GetFunctionByName(LPCSTR name) = 0;
    // Annotations of a parameter, technique, pass or function; read with the Get calls.
    virtual D3DXHANDLE GetAnnotation(D3DXHANDLE object, UINT index) = 0;
    virtual D3DXHANDLE GetAnnotationByName(D3DXHANDLE object, LPCSTR name) = 0;

    // An untyped copy, which suits structs and whole arrays; bytes should cover the parameter's
    // D3DXPARAMETER_DESC::Bytes.
    virtual HRESULT SetValue(D3DXHANDLE parameter, LPCVOID data, UINT bytes) = 0;
    virtual HRESULT GetValue(D3DXHANDLE parameter, LPVOID data, UINT bytes) = 0;
    virtual HRESULT SetBool(D3DXHANDLE parameter, BOOL b) = 0;
    virtual HRESULT GetBool(D3DXHANDLE parameter, BOOL* b) = 0;
    virtual HRESULT SetBoolArray(D3DXHANDLE parameter, const BOOL* b, UINT count) = 0;
    virtual HRESULT GetBoolArray(D3DXHANDLE parameter, BOOL* b, UINT count) = 0;
    virtual HRESULT SetInt(D3DXHANDLE parameter, INT n) = 0;
    virtual HRESULT GetInt(D3DXHANDLE parameter, INT* n) = 0;
    virtual HRESULT SetIntArray(D3DXHANDLE parameter, const INT* n, UINT count) = 0;
    virtual HRESULT GetIntArray(D3DXHANDLE parameter, INT* n, UINT count) = 0;
    virtual HRESULT SetFloat(D3DXHANDLE parameter, FLOAT f) = 0;
    virtual HRESULT GetFloat(D3DXHANDLE parameter, FLOAT* f) = 0;
    // Here count is in single floats, so a float4 c[3] takes 12; SetVectorArray counts whole
    // vectors and would take 3 for the same parameter.
    virtual HRESULT SetFloatArray(D3DXHANDLE parameter, const FLOAT* f, UINT count) = 0;
    virtual HRESULT GetFloatArray(D3DXHANDLE parameter, FLOAT* f, UINT count) = 0;
    virtual HRESULT SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector) = 0;
    virtual HRESULT GetVector(D3DXHANDLE parameter, D3DXVECTOR4* vector) = 0;
    virtual HRESULT SetVectorArray(D3DXHANDLE parameter, const D3DXVECTOR4* vector, UINT count) = 0;
    virtual HRESULT GetVectorArray(D3DXHANDLE parameter, D3DXVECTOR4* vector, UINT count) = 0;
    virtual HRESULT SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) = 0;
    virtual HRESULT GetMatrix(D3DXHANDLE parameter, D3DXMATRIX* matrix) = 0;
    virtual HRESULT SetMatrixArray(D3DXHANDLE parameter, const D3DXMATRIX* matrix, UINT count) = 0;
    virtual HRESULT GetMatrixArray(D3DXHANDLE parameter, D3DXMATRIX* matrix, UINT count) = 0;
    // Takes an array of count pointers, so the matrices may lie anywhere in memory; SetMatrixArray
    // needs them adjacent.
    virtual HRESULT SetMatrixPointerArray(D3DXHANDLE parameter, const D3DXMATRIX** matrix, UINT count) = 0;
    virtual HRESULT GetMatrixPointerArray(D3DXHANDLE parameter, D3DXMATRIX** matrix, UINT count) = 0;
    // Stores the transpose of the given matrix, for callers whose matrices are laid out for column
    // vectors rather than the row vectors of d3dx9math.h.
    virtual HRESULT SetMatrixTranspose(D3DXHANDLE parameter, const D3DXMATRIX* matrix) = 0;
    virtual HRESULT GetMatrixTranspose(D3DXHANDLE parameter, D3DXMATRIX* matrix) = 0;
    virtual HRESULT SetMatrixTransposeArray(D3DXHANDLE parameter, const D3DXMATRIX* matrix, UINT count) = 0;
    virtual HRESULT GetMatrixTransposeArray(D3DXHANDLE parameter, D3DXMATRIX* matrix, UINT count) = 0;
    virtual HRESULT SetMatrixTransposePointerArray(D3DXHANDLE parameter, const D3DXMATRIX** matrix, UINT count) = 0;
    virtual HRESULT GetMatrixTransposePointerArray(D3DXHANDLE parameter, D3DXMATRIX** matrix, UINT count) = 0;
    virtual HRESULT SetString(D3DXHANDLE parameter, LPCSTR string) = 0;
    // Hands out a pointer to the effect's own characters, not a copy: don't free it, and don't
    // keep it past a change of the parameter.
    virtual HRESULT GetString(D3DXHANDLE parameter, LPCSTR* string) = 0;
    virtual HRESULT SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture) = 0;
    // By COM's rule the interface returned carries a reference, which the caller releases. The two
    // shader getters below follow the same rule.
    virtual HRESULT GetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9** texture) = 0;
    virtual HRESULT GetPixelShader(D3DXHANDLE parameter, IDirect3DPixelShader9** shader) = 0;
    virtual HRESULT GetVertexShader(D3DXHANDLE parameter, IDirect3DVertexShader9** shader) = 0;
    // Narrows which elements of an array parameter are sent to the device, which saves constant
    // uploads when a shader uses part of a large array.
    virtual HRESULT SetArrayRange(D3DXHANDLE parameter, UINT start, UINT end) = 0;
};
typedef ID3DXBaseEffect* LPD3DXBASEEFFECT;

struct ID3DXEffect : ID3DXBaseEffect {
    virtual HRESULT GetPool(ID3DXEffectPool** pool) = 0;

    // Choose the technique before Begin, because Begin reports the pass count of the current one.
    virtual HRESULT SetTechnique(D3DXHANDLE technique) = 0;
    virtual D3DXHANDLE GetCurrentTechnique() = 0;
    // D3D_OK when the technique's passes compiled and their shaders run on the device.
    virtual HRESULT ValidateTechnique(D3DXHANDLE technique) = 0;
    // The first valid technique after technique (null: from the first).
    virtual HRESULT FindNextValidTechnique(D3DXHANDLE technique, D3DXHANDLE* next) = 0;
    virtual BOOL IsParameterUsed(D3DXHANDLE parameter, D3DXHANDLE technique) = 0;

    virtual HRESULT Begin(UINT* passes, DWORD flags) = 0;
    // The pass is an index below the count from Begin. Each BeginPass needs its EndPass before the
    // next BeginPass or End.
    virtual HRESULT BeginPass(UINT pass) = 0;
    // Needed only inside a pass: parameters set before BeginPass are picked up by BeginPass
    // itself.
    virtual HRESULT CommitChanges() = 0;
    virtual HRESULT EndPass() = 0;
    virtual HRESULT End() = 0;

    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    // Call before the device's Reset, so that device resources held by the effect don't make Reset
    // fail, and call OnResetDevice after Reset has succeeded.
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;

    // A null manager returns the effect to calling the device directly.
    virtual HRESULT SetStateManager(ID3DXEffectStateManager* manager) = 0;
    virtual HRESULT GetStateManager(ID3DXEffectStateManager** manager) = 0;

    // Set calls from here to EndParameterBlock are recorded in a block; ApplyParameterBlock later
    // replays them in one call. The handle from EndParameterBlock stays in use until
    // DeleteParameterBlock.
    virtual HRESULT BeginParameterBlock() = 0;
    virtual D3DXHANDLE EndParameterBlock() = 0;
    virtual HRESULT ApplyParameterBlock(D3DXHANDLE parameterBlock) = 0;
    virtual HRESULT DeleteParameterBlock(D3DXHANDLE parameterBlock) = 0;

    virtual HRESULT CloneEffect(IDirect3DDevice9* device, ID3DXEffect** effect) = 0;
    // Writes bytes at an offset into the value without converting them, so the data must already
    // be in the layout the effect stores. Element 2 of a float4 array starts at byte offset 32.
    virtual HRESULT SetRawValue(D3DXHANDLE parameter, LPCVOID data, UINT byteOffset, UINT bytes) = 0;
};
typedef ID3DXEffect* LPD3DXEFFECT;

// ---- Creation ----

TARVINE_PLATFORM_API HRESULT D3DXCreateEffectPool(ID3DXEffectPool** pool);

// Effect source in memory or a file; *compilationErrors (when given)
// receives the messages, one "ERROR file:line:column: message" line each.
TARVINE_PLATFORM_API HRESULT D3DXCreateEffect(IDirect3DDevice9* device, LPCVOID srcData, UINT srcDataLen,
                                              const D3DXMACRO* defines, ID3DXInclude* include, DWORD flags,
                                              ID3DXEffectPool* pool, ID3DXEffect** effect,
                                              ID3DXBuffer** compilationErrors);
TARVINE_PLATFORM_API HRESULT D3DXCreateEffectEx(IDirect3DDevice9* device, LPCVOID srcData, UINT srcDataLen,
                                                const D3DXMACRO* defines, ID3DXInclude* include,
                                                LPCSTR skipConstants, DWORD flags, ID3DXEffectPool* pool,
                                                ID3DXEffect** effect, ID3DXBuffer** compilationErrors);
TARVINE_PLATFORM_API HRESULT D3DXCreateEffectFromFileA(IDirect3DDevice9* device, LPCSTR srcFile,
                                                       const D3DXMACRO* defines, ID3DXInclude* include, DWORD flags,
                                                       ID3DXEffectPool* pool, ID3DXEffect** effect,
                                                       ID3DXBuffer** compilationErrors);
TARVINE_PLATFORM_API HRESULT D3DXCreateEffectFromFileW(IDirect3DDevice9* device, LPCWSTR srcFile,
                                                       const D3DXMACRO* defines, ID3DXInclude* include, DWORD flags,
                                                       ID3DXEffectPool* pool, ID3DXEffect** effect,
                                                       ID3DXBuffer** compilationErrors);
TARVINE_PLATFORM_API HRESULT D3DXCreateEffectFromFileExA(IDirect3DDevice9* device, LPCSTR srcFile,
                                                         const D3DXMACRO* defines, ID3DXInclude* include,
                                                         LPCSTR skipConstants, DWORD flags, ID3DXEffectPool* pool,
                                                         ID3DXEffect** effect, ID3DXBuffer** compilationErrors);
TARVINE_PLATFORM_API HRESULT D3DXCreateEffectFromFileExW(IDirect3DDevice9* device, LPCWSTR srcFile,
                                                         const D3DXMACRO* defines, ID3DXInclude* include,
                                                         LPCSTR skipConstants, DWORD flags, ID3DXEffectPool* pool,
                                                         ID3DXEffect** effect, ID3DXBuffer** compilationErrors);

// Tarvine's own, beside D3DX: D3DXCreateEffect of text read earlier, named
// `name` in messages, its #include files found beside it (unless `include`
// opens them). With a null device and a null effect it only compiles (any
// thread may call it so): a later call on the device with the same text
// finds its shaders compiled, and a live reload compiles off the frame thread.
TARVINE_PLATFORM_API HRESULT TarvineBuildEffect(IDirect3DDevice9* device, LPCSTR name, LPCVOID srcData,
                                                UINT srcDataLen, const D3DXMACRO* defines, ID3DXInclude* include,
                                                DWORD flags, ID3DXEffectPool* pool, ID3DXEffect** effect,
                                                ID3DXBuffer** compilationErrors);

#define D3DXCreateEffectFromFile TARVINE_GENERIC(D3DXCreateEffectFromFile)
#define D3DXCreateEffectFromFileEx TARVINE_GENERIC(D3DXCreateEffectFromFileEx)
