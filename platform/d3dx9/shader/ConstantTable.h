// ID3DXConstantTable over a shader's "CTAB" table: constants found by name,
// index or handle, and written to the device's constant registers of the
// shader's stage.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "d3dx9/shader/ConstantTableData.h"

namespace platform::d3dx9 {

// How a value given as floats lands in a constant's registers: element by
// element, each row by row (as HLSL initialisers list them), each value into
// the register and component its class places it.
class RegisterImage {
public:
    explicit RegisterImage(const ShaderConstant& constant) : constant_(constant), floats_(constant.registerCount * 4u, 0.0f) {}
    // Places up to count floats from the first element on; answers how many it placed.
    size_t placeValues(const float* values, size_t count, UINT firstElement = 0);
    // Places whole registers (vectors) from the first element's first register on.
    size_t placeRegisters(const float* vectors, size_t count);
    // Places matrices, given row by row (D3DXMATRIX), one per element.
    size_t placeMatrices(const D3DXMATRIX* const* matrices, size_t count, bool transpose);
    const std::vector<float>& floats() const { return floats_; }
    UINT touchedRegisters() const { return touched_; }

private:
    const ShaderConstant& constant_;
    std::vector<float> floats_;
    UINT touched_ = 0;
};

class ConstantTable final : public ID3DXConstantTable {
public:
    ConstantTable(std::vector<unsigned char> bytes, ConstantTableContents contents);

    HRESULT QueryInterface(REFIID, void** object) override;
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override;
    LPVOID GetBufferPointer() override { return bytes_.data(); }
    DWORD GetBufferSize() override { return DWORD(bytes_.size()); }

    HRESULT GetDesc(D3DXCONSTANTTABLE_DESC* desc) override;
    HRESULT GetConstantDesc(D3DXHANDLE constant, D3DXCONSTANT_DESC* desc, UINT* count) override;
    UINT GetSamplerIndex(D3DXHANDLE constant) override;
    D3DXHANDLE GetConstant(D3DXHANDLE parent, UINT index) override;
    D3DXHANDLE GetConstantByName(D3DXHANDLE parent, LPCSTR name) override;
    D3DXHANDLE GetConstantElement(D3DXHANDLE constant, UINT index) override;
    HRESULT SetDefaults(IDirect3DDevice9* device) override;
    HRESULT SetValue(IDirect3DDevice9* device, D3DXHANDLE constant, LPCVOID data, UINT bytes) override;
    HRESULT SetBool(IDirect3DDevice9* device, D3DXHANDLE constant, BOOL b) override;
    HRESULT SetBoolArray(IDirect3DDevice9* device, D3DXHANDLE constant, const BOOL* b, UINT count) override;
    HRESULT SetInt(IDirect3DDevice9* device, D3DXHANDLE constant, INT n) override;
    HRESULT SetIntArray(IDirect3DDevice9* device, D3DXHANDLE constant, const INT* n, UINT count) override;
    HRESULT SetFloat(IDirect3DDevice9* device, D3DXHANDLE constant, FLOAT f) override;
    HRESULT SetFloatArray(IDirect3DDevice9* device, D3DXHANDLE constant, const FLOAT* f, UINT count) override;
    HRESULT SetVector(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXVECTOR4* vector) override;
    HRESULT SetVectorArray(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXVECTOR4* vector,
                           UINT count) override;
    HRESULT SetMatrix(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXMATRIX* matrix) override;
    HRESULT SetMatrixArray(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXMATRIX* matrix,
                           UINT count) override;
    HRESULT SetMatrixPointerArray(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXMATRIX** matrix,
                                  UINT count) override;
    HRESULT SetMatrixTranspose(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXMATRIX* matrix) override;
    HRESULT SetMatrixTransposeArray(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXMATRIX* matrix,
                                    UINT count) override;
    HRESULT SetMatrixTransposePointerArray(IDirect3DDevice9* device, D3DXHANDLE constant,
                                           const D3DXMATRIX** matrix, UINT count) override;

private:
    // A constant or one element of an array constant; its address is its handle.
    struct Entry {
        ShaderConstant constant;  // an element's copy starts at the element's register
        const Entry* parent = nullptr;
    };
    const Entry* find(D3DXHANDLE handle) const;
    static D3DXHANDLE handleOf(const Entry* entry) { return reinterpret_cast<D3DXHANDLE>(entry); }
    HRESULT write(IDirect3DDevice9* device, const Entry* entry, const RegisterImage& image);
    template <typename Place> HRESULT set(IDirect3DDevice9* device, D3DXHANDLE handle, Place place);
    HRESULT setFloats(IDirect3DDevice9* device, D3DXHANDLE handle, const float* values, size_t count);
    HRESULT setMatrices(IDirect3DDevice9* device, D3DXHANDLE handle, const D3DXMATRIX* const* matrices, UINT count,
                        bool transpose);

    std::vector<unsigned char> bytes_;
    ConstantTableContents contents_;
    std::vector<std::unique_ptr<Entry>> constants_;
    std::vector<std::vector<std::unique_ptr<Entry>>> elements_;  // per constant, when it is an array
    bool vertexShader_;
    std::atomic<ULONG> references_{1};
};

// Writes count registers of a stage's constants from floats (4 a register;
// integer and boolean registers take them converted).
HRESULT writeRegisters(IDirect3DDevice9* device, bool vertexShader, D3DXREGISTER_SET set, UINT start,
                       const float* floats, UINT count);

// A table for a shader token stream's "CTAB" comment; null when it has none
// or it does not read.
ConstantTable* constantTableOf(const DWORD* function);
// The constants the shader's table lists; none when it has no table that reads.
std::vector<ShaderConstant> shaderConstants(const DWORD* function);

}  // namespace platform::d3dx9
