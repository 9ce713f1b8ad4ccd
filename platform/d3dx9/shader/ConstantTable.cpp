/*
 * Answers queries about a compiled shader's constants and writes their values to device registers.
 * A setter finds the constant by handle or name, lays the caller's values out in a RegisterImage
 * for that constant, and write sends the leading registers that were touched. The table itself is
 * read from a comment block inside the shader's tokens. Constants and their array elements are
 * kept as separate entries whose addresses serve as handles, so they must not move while the table
 * lives.
 */
#include "d3dx9/shader/ConstantTable.h"

#include <cstring>
#include <string>

#include "d3d9/shaders/CompiledContainer.h"
#include "d3dx9/shader/ShaderTokens.h"

namespace platform::d3dx9 {

// ---- RegisterImage ----

size_t RegisterImage::placeValues(const float* values, size_t count, UINT firstElement) {
    // Fills the image from a tightly packed run of values and returns how many were consumed. It
    // stops at whichever ends first, the values or the constant, so surplus values are ignored.
    // firstElement skips whole elements, or registers for bools.
    const ShaderConstant& c = constant_;
    const UINT per = c.registersPerElement();
    size_t k = 0;
    if (c.registerSet == D3DXRS_BOOL) {  // one value a register
        for (UINT r = firstElement; r < c.registerCount && k < count; ++r, ++k) {
            // Each register has four floats in the image, and a bool uses just the first of them.
            floats_[r * 4] = values[k];
            touched_ = std::max(touched_, r + 1);
        }
        return k;
    }
    // Values come row by row, but a column-major matrix keeps one column per register. With 4 rows
    // and 3 columns, value 5 is row 1, column 2, so it lands in register 2, component 1, which is
    // floats_[9]. Row-major would put it in register 1, component 2, floats_[6].
    const bool byColumns = c.parameterClass == D3DXPC_MATRIX_COLUMNS;
    for (UINT e = firstElement; e < c.elements && k < count; ++e) {
        for (UINT row = 0; row < c.rows && k < count; ++row) {
            for (UINT column = 0; column < c.columns && k < count; ++column, ++k) {
                UINT reg = e * per + (byColumns ? column : row);
                UINT component = byColumns ? row : column;
                // A constant may occupy fewer registers than its declared shape needs. Values for
                // the absent ones are skipped but still counted, so the values after them keep
                // their places.
                if (reg < c.registerCount && component < 4) {
                    floats_[reg * 4 + component] = values[k];
                    touched_ = std::max(touched_, reg + 1);
                }
            }
        }
    }
    return k;
}

size_t RegisterImage::placeRegisters(const float* vectors, size_t count) {
    // Here each group of four floats is one whole register, whatever the constant's rows, columns
    // or class. Vectors beyond the constant's registers are dropped.
    size_t n = std::min<size_t>(count, constant_.registerCount);
    std::memcpy(floats_.data(), vectors, n * 4 * sizeof(float));
    touched_ = std::max(touched_, UINT(n));
    return n;
}

size_t RegisterImage::placeMatrices(const D3DXMATRIX* const* matrices, size_t count, bool transpose) {
    const ShaderConstant& c = constant_;
    const UINT per = c.registersPerElement();
    const bool byColumns = c.parameterClass == D3DXPC_MATRIX_COLUMNS;
    size_t placed = 0;
    for (UINT e = 0; e < c.elements && placed < count; ++e, ++placed) {
        const D3DXMATRIX& m = *matrices[placed];
        // Register k takes column k of the matrix (column_major) or row k (anything else).
        for (UINT k = 0; k < per; ++k) {
            for (UINT i = 0; i < 4; ++i) {
                // For a column-major constant, register 2, component 1 takes m[1][2], or m[2][1]
                // when transpose is set. For any other class the two are the other way round.
                UINT row = byColumns ? i : k, column = byColumns ? k : i;
                float value = transpose ? m.m[column][row] : m.m[row][column];
                floats_[(e * per + k) * 4 + i] = value;
            }
        }
        touched_ = std::max(touched_, (e + 1) * per);
    }
    return placed;
}

// ---- ConstantTable ----

ConstantTable::ConstantTable(std::vector<unsigned char> bytes, ConstantTableContents contents)
    : bytes_(std::move(bytes)), contents_(std::move(contents)),
      vertexShader_((contents_.version & 0xFFFF0000u) == 0xFFFE0000u) {
    for (const ShaderConstant& c : contents_.constants) {
        // Allocated singly so that an entry's address, and with it the handle given out, survives
        // growth of the vectors.
        auto entry = std::make_unique<Entry>(Entry{c, nullptr});
        std::vector<std::unique_ptr<Entry>> elements;
        if (c.elements > 1) {
            const UINT per = c.registersPerElement();
            for (UINT e = 0; e < c.elements; ++e) {
                ShaderConstant element = c;
                element.name = c.name + "[" + std::to_string(e) + "]";
                // With 4 registers an element and an array starting at register 10, element 2
                // starts at register 18. Its defaults then begin at float (18 - 10) * 4 = 32 of
                // the array's. Bools take one register an element.
                element.registerIndex = c.registerIndex + (c.registerSet == D3DXRS_BOOL ? e : e * per);
                element.registerCount = c.registerSet == D3DXRS_BOOL ? 1 : per;
                element.elements = 1;
                if (!c.defaultValue.empty()) {
                    size_t first = size_t(element.registerIndex - c.registerIndex) * 4;
                    element.defaultValue.assign(c.defaultValue.begin() + first,
                                                c.defaultValue.begin() + first + element.registerCount * 4);
                }
                elements.push_back(std::make_unique<Entry>(Entry{element, entry.get()}));
            }
        }
        constants_.push_back(std::move(entry));
        // Added for each constant, even when empty, because constants_[i] and elements_[i] are
        // matched by index.
        elements_.push_back(std::move(elements));
    }
}

HRESULT ConstantTable::QueryInterface(REFIID, void** object) {
    if (object) {
        *object = nullptr;
    }
    return E_NOINTERFACE;
}

ULONG ConstantTable::Release() {
    // Kept in a local, since references_ is gone once the object is deleted.
    ULONG left = --references_;
    if (left == 0) {
        delete this;
    }
    return left;
}

// A D3DXHANDLE can be a handle from this table or a plain name, and nothing in the pointer tells
// which. Addresses are therefore compared first; only a pointer that matches no entry is read as
// text. Names are matched exactly, including case, and the first match wins. Returns null for a
// null handle or an unknown name.
const ConstantTable::Entry* ConstantTable::find(D3DXHANDLE handle) const {
    if (!handle) {
        return nullptr;
    }
    for (size_t i = 0; i < constants_.size(); ++i) {
        if (handleOf(constants_[i].get()) == handle) {
            return constants_[i].get();
        }
        for (const auto& element : elements_[i]) {
            if (handleOf(element.get()) == handle) {
                return element.get();
            }
        }
    }
    // Not one of ours: the handle is a name ("name" or "name[3]").
    std::string name(handle, strnlen(handle, 256));
    for (size_t i = 0; i < constants_.size(); ++i) {
        if (constants_[i]->constant.name == name) {
            return constants_[i].get();
        }
        for (const auto& element : elements_[i]) {
            if (element->constant.name == name) {
                return element.get();
            }
        }
    }
    return nullptr;
}

// The creator text is lent, not copied: the pointer in the description is good only while this
// table lives.
HRESULT ConstantTable::GetDesc(D3DXCONSTANTTABLE_DESC* desc) {
    if (!desc) {
        return D3DERR_INVALIDCALL;
    }
    *desc = {contents_.creator.c_str(), contents_.version, UINT(contents_.constants.size())};
    return D3D_OK;
}

// On input count is the room at desc, on output the number of descriptions, here 1. A null desc or
// a count of 0 asks for that number alone. The name and default value pointers refer into the
// table's entry and end with it.
HRESULT ConstantTable::GetConstantDesc(D3DXHANDLE handle, D3DXCONSTANT_DESC* desc, UINT* count) {
    const Entry* entry = find(handle);
    if (!entry || !count) {
        return D3DERR_INVALIDCALL;
    }
    if (desc && *count >= 1) {
        const ShaderConstant& c = entry->constant;
        desc->Name = c.name.c_str();
        desc->RegisterSet = c.registerSet;
        desc->RegisterIndex = c.registerIndex;
        desc->RegisterCount = c.registerCount;
        desc->Class = c.parameterClass;
        desc->Type = c.type;
        desc->Rows = c.rows;
        desc->Columns = c.columns;
        desc->Elements = c.elements;
        desc->StructMembers = 0;
        // A value takes 4 bytes a component over the whole array: a 4x4 matrix array of 2 elements
        // gives 4 * 4 * 2 * 4 = 128.
        desc->Bytes = c.parameterClass == D3DXPC_OBJECT ? 4 : c.rows * c.columns * c.elements * 4;
        desc->DefaultValue = c.defaultValue.empty() ? nullptr : c.defaultValue.data();
    }
    *count = 1;
    return D3D_OK;
}

// An unknown handle and a constant that is not a sampler both give UINT(-1), which keeps register
// 0 a valid answer.
UINT ConstantTable::GetSamplerIndex(D3DXHANDLE handle) {
    const Entry* entry = find(handle);
    return entry && entry->constant.registerSet == D3DXRS_SAMPLER ? entry->constant.registerIndex : UINT(-1);
}

D3DXHANDLE ConstantTable::GetConstant(D3DXHANDLE parent, UINT index) {
    if (parent) {
        return nullptr;  // struct constants have no members here
    }
    return index < constants_.size() ? handleOf(constants_[index].get()) : nullptr;
}

D3DXHANDLE ConstantTable::GetConstantByName(D3DXHANDLE parent, LPCSTR name) {
    if (parent || !name) {
        return nullptr;
    }
    return handleOf(find(name));
}

// A constant that is not an array counts as its own element 0. An element's handle matches nothing
// in constants_, so asking for an element of an element gives null.
D3DXHANDLE ConstantTable::GetConstantElement(D3DXHANDLE handle, UINT index) {
    const Entry* entry = find(handle);
    for (size_t i = 0; entry && i < constants_.size(); ++i) {
        if (constants_[i].get() == entry) {
            if (elements_[i].empty()) {
                return index == 0 ? handleOf(entry) : nullptr;
            }
            return index < elements_[i].size() ? handleOf(elements_[i][index].get()) : nullptr;
        }
    }
    return nullptr;
}

// Sends registers from the constant's first up to the last one touched. A short array of values
// thus leaves the constant's later registers on the device unchanged.
HRESULT ConstantTable::write(IDirect3DDevice9* device, const Entry* entry, const RegisterImage& image) {
    const ShaderConstant& c = entry->constant;
    return writeRegisters(device, vertexShader_, c.registerSet, c.registerIndex, image.floats().data(),
                          image.touchedRegisters());
}

// The common path of the setters: place is called with a fresh image for the constant and fills
// it. Samplers are refused because their register holds no value to write. Handles to single array
// elements work too, as those entries carry their own register range.
template <typename Place> HRESULT ConstantTable::set(IDirect3DDevice9* device, D3DXHANDLE handle, Place place) {
    const Entry* entry = find(handle);
    if (!device || !entry || entry->constant.registerSet == D3DXRS_SAMPLER) {
        return D3DERR_INVALIDCALL;
    }
    RegisterImage image(entry->constant);
    place(image);
    return write(device, entry, image);
}

HRESULT ConstantTable::setFloats(IDirect3DDevice9* device, D3DXHANDLE handle, const float* values, size_t count) {
    // Null is accepted with a count of 0, where nothing is read.
    if (!values && count) {
        return D3DERR_INVALIDCALL;
    }
    return set(device, handle, [&](RegisterImage& image) { image.placeValues(values, count); });
}

HRESULT ConstantTable::setMatrices(IDirect3DDevice9* device, D3DXHANDLE handle, const D3DXMATRIX* const* matrices,
                                   UINT count, bool transpose) {
    // Checks each pointer up front, including those past the constant's last element, so a null
    // among them fails the call before any register is written.
    for (UINT i = 0; i < count; ++i) {
        if (!matrices[i]) {
            return D3DERR_INVALIDCALL;
        }
    }
    return set(device, handle, [&](RegisterImage& image) { image.placeMatrices(matrices, count, transpose); });
}

HRESULT ConstantTable::SetDefaults(IDirect3DDevice9* device) {
    if (!device) {
        return D3DERR_INVALIDCALL;
    }
    // Array elements are not visited, since the array's own entry covers their registers.
    for (const auto& entry : constants_) {
        const ShaderConstant& c = entry->constant;
        if (!c.defaultValue.empty() && c.registerSet != D3DXRS_SAMPLER) {
            RegisterImage image(c);
            // Defaults are stored as whole registers of four floats, so they are copied as they
            // lie instead of being unpacked by rows and columns.
            image.placeRegisters(c.defaultValue.data(), c.registerCount);
            write(device, entry.get(), image);
        }
    }
    return D3D_OK;
}

HRESULT ConstantTable::SetValue(IDirect3DDevice9* device, D3DXHANDLE handle, LPCVOID data, UINT bytes) {
    return setFloats(device, handle, static_cast<const float*>(data), bytes / sizeof(float));
}

HRESULT ConstantTable::SetBool(IDirect3DDevice9* device, D3DXHANDLE handle, BOOL b) { return SetBoolArray(device, handle, &b, 1); }

HRESULT ConstantTable::SetBoolArray(IDirect3DDevice9* device, D3DXHANDLE handle, const BOOL* b, UINT count) {
    if (!b && count) {
        return D3DERR_INVALIDCALL;
    }
    std::vector<float> values(count);
    for (UINT i = 0; i < count; ++i) {
        // Any nonzero BOOL becomes 1.0f, so 1 and 2 store the same value.
        values[i] = b[i] ? 1.0f : 0.0f;
    }
    return setFloats(device, handle, values.data(), count);
}

HRESULT ConstantTable::SetInt(IDirect3DDevice9* device, D3DXHANDLE handle, INT n) { return SetIntArray(device, handle, &n, 1); }

HRESULT ConstantTable::SetIntArray(IDirect3DDevice9* device, D3DXHANDLE handle, const INT* n, UINT count) {
    if (!n && count) {
        return D3DERR_INVALIDCALL;
    }
    // Converted by value, not by bit pattern: 3 becomes 3.0f.
    std::vector<float> values(n, n + count);
    return setFloats(device, handle, values.data(), count);
}

HRESULT ConstantTable::SetFloat(IDirect3DDevice9* device, D3DXHANDLE handle, FLOAT f) { return setFloats(device, handle, &f, 1); }

HRESULT ConstantTable::SetFloatArray(IDirect3DDevice9* device, D3DXHANDLE handle, const FLOAT* f, UINT count) {
    return setFloats(device, handle, f, count);
}

HRESULT ConstantTable::SetVector(IDirect3DDevice9* device, D3DXHANDLE handle, const D3DXVECTOR4* vector) {
    // A null vector is caught by SetVectorArray.
    return SetVectorArray(device, handle, vector, 1);
}

HRESULT ConstantTable::SetVectorArray(IDirect3DDevice9* device, D3DXHANDLE handle, const D3DXVECTOR4* vector,
                                      UINT count) {
    if (!vector) {
        return D3DERR_INVALIDCALL;
    }
    // Vector i fills register i whole. For an array of two-component values this differs from
    // SetFloatArray, which would spread one vector's four floats over two elements.
    return set(device, handle, [&](RegisterImage& image) { image.placeRegisters(&vector->x, count); });
}

HRESULT ConstantTable::SetMatrix(IDirect3DDevice9* device, D3DXHANDLE handle, const D3DXMATRIX* matrix) {
    return setMatrices(device, handle, &matrix, 1, false);
}

HRESULT ConstantTable::SetMatrixArray(IDirect3DDevice9* device, D3DXHANDLE handle, const D3DXMATRIX* matrix,
                                      UINT count) {
    std::vector<const D3DXMATRIX*> pointers(count);
    for (UINT i = 0; i < count; ++i) {
        // A null array becomes null pointers here, which setMatrices then refuses; with a count of
        // 0 there is nothing to refuse.
        pointers[i] = matrix ? matrix + i : nullptr;
    }
    return setMatrices(device, handle, pointers.data(), count, false);
}

HRESULT ConstantTable::SetMatrixPointerArray(IDirect3DDevice9* device, D3DXHANDLE handle, const D3DXMATRIX** matrix,
                                             UINT count) {
    return matrix ? setMatrices(device, handle, matrix, count, false) : D3DERR_INVALIDCALL;
}

HRESULT ConstantTable::SetMatrixTranspose(IDirect3DDevice9* device, D3DXHANDLE handle, const D3DXMATRIX* matrix) {
    return setMatrices(device, handle, &matrix, 1, true);
}

HRESULT ConstantTable::SetMatrixTransposeArray(IDirect3DDevice9* device, D3DXHANDLE handle, const D3DXMATRIX* matrix,
                                               UINT count) {
    std::vector<const D3DXMATRIX*> pointers(count);
    for (UINT i = 0; i < count; ++i) {
        pointers[i] = matrix ? matrix + i : nullptr;
    }
    return setMatrices(device, handle, pointers.data(), count, true);
}

HRESULT ConstantTable::SetMatrixTransposePointerArray(IDirect3DDevice9* device, D3DXHANDLE handle,
                                                      const D3DXMATRIX** matrix, UINT count) {
    // The pointer array itself is tested here because setMatrices indexes it without a check of
    // its own.
    return matrix ? setMatrices(device, handle, matrix, count, true) : D3DERR_INVALIDCALL;
}

namespace {

// The bytes of a shader's table and what they say, when it has one that reads.
std::optional<std::pair<std::vector<unsigned char>, ConstantTableContents>> tableOf(const DWORD* function) {
    std::optional<TokenSpan> comment = findComment(function, d3d9::shaders::kConstantTableFourCC);
    if (!comment) {
        return std::nullopt;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(comment->data);
    size_t size = comment->dwords * 4;
    std::optional<ConstantTableContents> contents = readConstantTable(bytes, size);
    if (!contents) {
        return std::nullopt;
    }
    // The block is copied out of the token stream, so these bytes do not depend on how long the
    // caller keeps the shader.
    return std::make_pair(std::vector<unsigned char>(bytes, bytes + size), std::move(*contents));
}

}  // namespace

// Null when the shader has no table or it does not read. Otherwise the caller owns the new object
// and gives it up through Release.
ConstantTable* constantTableOf(const DWORD* function) {
    auto table = tableOf(function);
    return table ? new ConstantTable(std::move(table->first), std::move(table->second)) : nullptr;
}

// For callers that need the descriptions without a COM object. An empty result means either no
// constants or no readable table.
std::vector<ShaderConstant> shaderConstants(const DWORD* function) {
    auto table = tableOf(function);
    return table ? std::move(table->second.constants) : std::vector<ShaderConstant>{};
}

}  // namespace platform::d3dx9
