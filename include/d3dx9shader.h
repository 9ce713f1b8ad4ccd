// d3dx9shader.h: shaders from source. D3DXAssembleShader reads shader
// assembly (models 1.1 to 3.0) into Direct3D 9 bytecode; D3DXCompileShader
// reads HLSL (models 2.0 and 3.0) into a token stream that
// CreateVertexShader and CreatePixelShader take like bytecode. Both hand back
// an ID3DXBuffer; compile errors come back in a second buffer, one line per
// error as "ERROR file:line:column: message". Implemented by the platform
// library (platform/d3dx9/shader) over MojoShader's assembler, glslang's HLSL
// reader and SPIRV-Cross.
#pragma once

#include "TarvineExport.h"
#include "d3d9.h"
#include "d3dx9math.h"

// A handle names a constant, parameter, technique or pass. Where a function
// takes one, the name itself (a zero-terminated string) does too.
typedef LPCSTR D3DXHANDLE;
typedef D3DXHANDLE* LPD3DXHANDLE;

#define D3DXERR_INVALIDDATA MAKE_D3DHRESULT(2905)

// ---- Buffers ----

struct ID3DXBuffer : IUnknown {
    virtual LPVOID GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;
};
typedef ID3DXBuffer* LPD3DXBUFFER;

// A zeroed buffer of numBytes bytes.
TARVINE_PLATFORM_API HRESULT D3DXCreateBuffer(DWORD numBytes, ID3DXBuffer** buffer);

// ---- Source: macros and includes ----

// A #define given to the compiler; an array of them ends with a {null, null} entry.
struct D3DXMACRO {
    LPCSTR Name;
    LPCSTR Definition;
};
typedef D3DXMACRO* LPD3DXMACRO;

enum D3DXINCLUDE_TYPE : DWORD { D3DXINC_LOCAL = 0, D3DXINC_SYSTEM = 1, D3DXINC_FORCE_DWORD = 0x7fffffff };

// Opens the files an #include names; without one, includes are read from the
// folder of the including file (or the working folder for source in memory).
struct ID3DXInclude {
    virtual HRESULT Open(D3DXINCLUDE_TYPE includeType, LPCSTR fileName, LPCVOID parentData, LPCVOID* data,
                         UINT* bytes) = 0;
    virtual HRESULT Close(LPCVOID data) = 0;
};
typedef ID3DXInclude* LPD3DXINCLUDE;

// ---- Flags ----

#define D3DXSHADER_DEBUG (1 << 0)
#define D3DXSHADER_SKIPVALIDATION (1 << 1)
#define D3DXSHADER_SKIPOPTIMIZATION (1 << 2)
#define D3DXSHADER_PACKMATRIX_ROWMAJOR (1 << 3)
#define D3DXSHADER_PACKMATRIX_COLUMNMAJOR (1 << 4)
#define D3DXSHADER_PARTIALPRECISION (1 << 5)
#define D3DXSHADER_FORCE_VS_SOFTWARE_NOOPT (1 << 6)
#define D3DXSHADER_FORCE_PS_SOFTWARE_NOOPT (1 << 7)
#define D3DXSHADER_NO_PRESHADER (1 << 8)
#define D3DXSHADER_AVOID_FLOW_CONTROL (1 << 9)
#define D3DXSHADER_PREFER_FLOW_CONTROL (1 << 10)
#define D3DXSHADER_ENABLE_BACKWARDS_COMPATIBILITY (1 << 12)
#define D3DXSHADER_IEEE_STRICTNESS (1 << 13)
#define D3DXSHADER_OPTIMIZATION_LEVEL0 (1 << 14)
#define D3DXSHADER_OPTIMIZATION_LEVEL1 0
#define D3DXSHADER_OPTIMIZATION_LEVEL2 ((1 << 14) | (1 << 15))
#define D3DXSHADER_OPTIMIZATION_LEVEL3 (1 << 15)
#define D3DXSHADER_USE_LEGACY_D3DX9_31_DLL (1 << 16)

#define D3DXCONSTTABLE_LARGEADDRESSAWARE (1 << 17)

// ---- The constant table ----

enum D3DXREGISTER_SET : DWORD {
    D3DXRS_BOOL = 0,
    D3DXRS_INT4 = 1,
    D3DXRS_FLOAT4 = 2,
    D3DXRS_SAMPLER = 3,
    D3DXRS_FORCE_DWORD = 0x7fffffff
};

enum D3DXPARAMETER_CLASS : DWORD {
    D3DXPC_SCALAR = 0,
    D3DXPC_VECTOR = 1,
    D3DXPC_MATRIX_ROWS = 2,
    D3DXPC_MATRIX_COLUMNS = 3,
    D3DXPC_OBJECT = 4,
    D3DXPC_STRUCT = 5,
    D3DXPC_FORCE_DWORD = 0x7fffffff
};

enum D3DXPARAMETER_TYPE : DWORD {
    D3DXPT_VOID = 0,
    D3DXPT_BOOL = 1,
    D3DXPT_INT = 2,
    D3DXPT_FLOAT = 3,
    D3DXPT_STRING = 4,
    D3DXPT_TEXTURE = 5,
    D3DXPT_TEXTURE1D = 6,
    D3DXPT_TEXTURE2D = 7,
    D3DXPT_TEXTURE3D = 8,
    D3DXPT_TEXTURECUBE = 9,
    D3DXPT_SAMPLER = 10,
    D3DXPT_SAMPLER1D = 11,
    D3DXPT_SAMPLER2D = 12,
    D3DXPT_SAMPLER3D = 13,
    D3DXPT_SAMPLERCUBE = 14,
    D3DXPT_PIXELSHADER = 15,
    D3DXPT_VERTEXSHADER = 16,
    D3DXPT_PIXELFRAGMENT = 17,
    D3DXPT_VERTEXFRAGMENT = 18,
    D3DXPT_UNSUPPORTED = 19,
    D3DXPT_FORCE_DWORD = 0x7fffffff
};

struct D3DXCONSTANTTABLE_DESC {
    LPCSTR Creator;
    DWORD Version;  // the shader's version token
    UINT Constants;
};

struct D3DXCONSTANT_DESC {
    LPCSTR Name;
    D3DXREGISTER_SET RegisterSet;
    UINT RegisterIndex;
    UINT RegisterCount;
    D3DXPARAMETER_CLASS Class;
    D3DXPARAMETER_TYPE Type;
    UINT Rows;
    UINT Columns;
    UINT Elements;
    UINT StructMembers;
    UINT Bytes;
    LPCVOID DefaultValue;
};

// The constants of one shader and where they live; the Set calls write the
// device's shader constants of the stage the table belongs to. Matrices are
// given as D3DXMATRIX (rows); a column_major constant (the HLSL default)
// receives their columns, a row_major one their rows.
struct ID3DXConstantTable : ID3DXBuffer {
    virtual HRESULT GetDesc(D3DXCONSTANTTABLE_DESC* desc) = 0;
    virtual HRESULT GetConstantDesc(D3DXHANDLE constant, D3DXCONSTANT_DESC* desc, UINT* count) = 0;
    // The sampler register of a sampler constant, or (UINT)-1.
    virtual UINT GetSamplerIndex(D3DXHANDLE constant) = 0;
    virtual D3DXHANDLE GetConstant(D3DXHANDLE parent, UINT index) = 0;
    virtual D3DXHANDLE GetConstantByName(D3DXHANDLE parent, LPCSTR name) = 0;
    virtual D3DXHANDLE GetConstantElement(D3DXHANDLE constant, UINT index) = 0;
    virtual HRESULT SetDefaults(IDirect3DDevice9* device) = 0;
    virtual HRESULT SetValue(IDirect3DDevice9* device, D3DXHANDLE constant, LPCVOID data, UINT bytes) = 0;
    virtual HRESULT SetBool(IDirect3DDevice9* device, D3DXHANDLE constant, BOOL b) = 0;
    virtual HRESULT SetBoolArray(IDirect3DDevice9* device, D3DXHANDLE constant, const BOOL* b, UINT count) = 0;
    virtual HRESULT SetInt(IDirect3DDevice9* device, D3DXHANDLE constant, INT n) = 0;
    virtual HRESULT SetIntArray(IDirect3DDevice9* device, D3DXHANDLE constant, const INT* n, UINT count) = 0;
    virtual HRESULT SetFloat(IDirect3DDevice9* device, D3DXHANDLE constant, FLOAT f) = 0;
    virtual HRESULT SetFloatArray(IDirect3DDevice9* device, D3DXHANDLE constant, const FLOAT* f, UINT count) = 0;
    virtual HRESULT SetVector(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXVECTOR4* vector) = 0;
    virtual HRESULT SetVectorArray(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXVECTOR4* vector,
                                   UINT count) = 0;
    virtual HRESULT SetMatrix(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXMATRIX* matrix) = 0;
    virtual HRESULT SetMatrixArray(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXMATRIX* matrix,
                                   UINT count) = 0;
    virtual HRESULT SetMatrixPointerArray(IDirect3DDevice9* device, D3DXHANDLE constant,
                                          const D3DXMATRIX** matrix, UINT count) = 0;
    virtual HRESULT SetMatrixTranspose(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXMATRIX* matrix) = 0;
    virtual HRESULT SetMatrixTransposeArray(IDirect3DDevice9* device, D3DXHANDLE constant,
                                            const D3DXMATRIX* matrix, UINT count) = 0;
    virtual HRESULT SetMatrixTransposePointerArray(IDirect3DDevice9* device, D3DXHANDLE constant,
                                                   const D3DXMATRIX** matrix, UINT count) = 0;
};
typedef ID3DXConstantTable* LPD3DXCONSTANTTABLE;

// ---- Shaders from source ----

// Assembly text; *shader receives the bytecode, *errors (when given) the messages.
TARVINE_PLATFORM_API HRESULT D3DXAssembleShader(LPCSTR data, UINT dataLength, const D3DXMACRO* defines,
                                                ID3DXInclude* include, DWORD flags, ID3DXBuffer** shader,
                                                ID3DXBuffer** errors);
TARVINE_PLATFORM_API HRESULT D3DXAssembleShaderFromFileA(LPCSTR srcFile, const D3DXMACRO* defines,
                                                         ID3DXInclude* include, DWORD flags, ID3DXBuffer** shader,
                                                         ID3DXBuffer** errors);
TARVINE_PLATFORM_API HRESULT D3DXAssembleShaderFromFileW(LPCWSTR srcFile, const D3DXMACRO* defines,
                                                         ID3DXInclude* include, DWORD flags, ID3DXBuffer** shader,
                                                         ID3DXBuffer** errors);

// HLSL: the function functionName compiled for profile ("vs_2_0", "vs_3_0",
// "ps_2_0", "ps_2_a", "ps_2_b", "ps_3_0", ...); *constantTable (when given)
// receives the shader's constants.
TARVINE_PLATFORM_API HRESULT D3DXCompileShader(LPCSTR srcData, UINT srcDataLen, const D3DXMACRO* defines,
                                               ID3DXInclude* include, LPCSTR functionName, LPCSTR profile,
                                               DWORD flags, ID3DXBuffer** shader, ID3DXBuffer** errorMsgs,
                                               ID3DXConstantTable** constantTable);
TARVINE_PLATFORM_API HRESULT D3DXCompileShaderFromFileA(LPCSTR srcFile, const D3DXMACRO* defines,
                                                        ID3DXInclude* include, LPCSTR functionName, LPCSTR profile,
                                                        DWORD flags, ID3DXBuffer** shader, ID3DXBuffer** errorMsgs,
                                                        ID3DXConstantTable** constantTable);
TARVINE_PLATFORM_API HRESULT D3DXCompileShaderFromFileW(LPCWSTR srcFile, const D3DXMACRO* defines,
                                                        ID3DXInclude* include, LPCSTR functionName, LPCSTR profile,
                                                        DWORD flags, ID3DXBuffer** shader, ID3DXBuffer** errorMsgs,
                                                        ID3DXConstantTable** constantTable);
// The source after #include and #define, in *shaderText.
TARVINE_PLATFORM_API HRESULT D3DXPreprocessShader(LPCSTR srcData, UINT srcDataSize, const D3DXMACRO* defines,
                                                  ID3DXInclude* include, ID3DXBuffer** shaderText,
                                                  ID3DXBuffer** errorMsgs);

// ---- Reading shader token streams ----

// The version token (0xFFFE0200 for vs_2_0, 0xFFFF0300 for ps_3_0), or 0.
TARVINE_PLATFORM_API DWORD D3DXGetShaderVersion(const DWORD* function);
// The size in bytes up to and with the end token, or 0.
TARVINE_PLATFORM_API UINT D3DXGetShaderSize(const DWORD* function);
// The payload of the first comment whose payload begins with fourCC.
TARVINE_PLATFORM_API HRESULT D3DXFindShaderComment(const DWORD* function, DWORD fourCC, LPCVOID* data,
                                                   UINT* sizeInBytes);
TARVINE_PLATFORM_API HRESULT D3DXGetShaderConstantTable(const DWORD* function, ID3DXConstantTable** constantTable);
TARVINE_PLATFORM_API HRESULT D3DXGetShaderConstantTableEx(const DWORD* function, DWORD flags,
                                                          ID3DXConstantTable** constantTable);
// The sampler names by register (null where none), *count the highest register used + 1.
TARVINE_PLATFORM_API HRESULT D3DXGetShaderSamplers(const DWORD* function, LPCSTR* samplers, UINT* count);
// The best profile the device runs ("vs_3_0", "ps_3_0", ...).
TARVINE_PLATFORM_API LPCSTR D3DXGetVertexShaderProfile(IDirect3DDevice9* device);
TARVINE_PLATFORM_API LPCSTR D3DXGetPixelShaderProfile(IDirect3DDevice9* device);

// ---- Left out: these answer E_NOTIMPL and log one line the first time ----

struct D3DXSEMANTIC {
    UINT Usage;
    UINT UsageIndex;
};
typedef D3DXSEMANTIC* LPD3DXSEMANTIC;

TARVINE_PLATFORM_API HRESULT D3DXDisassembleShader(const DWORD* shader, BOOL enableColorCode, LPCSTR comments,
                                                   ID3DXBuffer** disassembly);
TARVINE_PLATFORM_API HRESULT D3DXGetShaderInputSemantics(const DWORD* function, D3DXSEMANTIC* semantics,
                                                         UINT* count);
TARVINE_PLATFORM_API HRESULT D3DXGetShaderOutputSemantics(const DWORD* function, D3DXSEMANTIC* semantics,
                                                          UINT* count);
TARVINE_PLATFORM_API HRESULT D3DXAssembleShaderFromResourceA(HMODULE module, LPCSTR resource,
                                                             const D3DXMACRO* defines, ID3DXInclude* include,
                                                             DWORD flags, ID3DXBuffer** shader, ID3DXBuffer** errors);
TARVINE_PLATFORM_API HRESULT D3DXCompileShaderFromResourceA(HMODULE module, LPCSTR resource,
                                                            const D3DXMACRO* defines, ID3DXInclude* include,
                                                            LPCSTR functionName, LPCSTR profile, DWORD flags,
                                                            ID3DXBuffer** shader, ID3DXBuffer** errorMsgs,
                                                            ID3DXConstantTable** constantTable);
TARVINE_PLATFORM_API HRESULT D3DXAssembleShaderFromResourceW(HMODULE module, LPCWSTR resource,
                                                             const D3DXMACRO* defines, ID3DXInclude* include,
                                                             DWORD flags, ID3DXBuffer** shader, ID3DXBuffer** errors);
TARVINE_PLATFORM_API HRESULT D3DXCompileShaderFromResourceW(HMODULE module, LPCWSTR resource,
                                                            const D3DXMACRO* defines, ID3DXInclude* include,
                                                            LPCSTR functionName, LPCSTR profile, DWORD flags,
                                                            ID3DXBuffer** shader, ID3DXBuffer** errorMsgs,
                                                            ID3DXConstantTable** constantTable);

#define D3DXAssembleShaderFromFile TARVINE_GENERIC(D3DXAssembleShaderFromFile)
#define D3DXAssembleShaderFromResource TARVINE_GENERIC(D3DXAssembleShaderFromResource)
#define D3DXCompileShaderFromResource TARVINE_GENERIC(D3DXCompileShaderFromResource)
#define D3DXCompileShaderFromFile TARVINE_GENERIC(D3DXCompileShaderFromFile)
