// An effect's handles, descriptions and parameter values.
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "d3dx9/effect/Effect.h"

namespace platform::d3dx9::fx {

namespace {

// A handle is simply the address of its record, typed as the string pointer that D3DXHANDLE is. It
// holds only as long as the record lives at that address, and the lookups below must tell it from
// a real name by comparing addresses.
D3DXHANDLE handleOf(const void* record) { return static_cast<D3DXHANDLE>(record); }

bool isTextureShape(const ValueShape& s) {
    // The range test relies on the D3DX enumeration placing the plain, 1D, 2D, 3D and cube texture
    // types next to each other.
    return s.parameterClass == D3DXPC_OBJECT && s.type >= D3DXPT_TEXTURE && s.type <= D3DXPT_TEXTURECUBE;
}

// Handles that are names are read at most this far.
constexpr size_t kMaxNameLength = 256;

// A longer name is cut to its first 256 characters and compared in that form.
std::string nameOf(D3DXHANDLE handle) { return std::string(handle, strnlen(handle, kMaxNameLength)); }

}  // namespace

// ---- Handles ----

Record* Effect::record(D3DXHANDLE handle) const {
    if (!handle) {
        return nullptr;
    }
    // The address test must come before the handle is read as text: a known record's bytes are not
    // a name. The cast back is valid because handleOf made the handle from that same address.
    if (records_.count(handle)) {
        return const_cast<Record*>(reinterpret_cast<const Record*>(handle));
    }
    std::string name = nameOf(handle);
    size_t bracket = name.find('[');
    // For "Bones[3]" the bracket is at 5 and "Bones" is looked up. Without a bracket find() gives
    // npos, and substr() keeps the whole name.
    Record* top = parameterNamed(name.substr(0, bracket));
    if (!top || bracket == std::string::npos) {
        return top;
    }
    // strtoul stops at the closing bracket, so "Bones[3]" gives 3. Text without digits gives 0,
    // and an index past the last element gives null.
    unsigned long index = std::strtoul(name.c_str() + bracket + 1, nullptr, 10);
    return index < top->elements.size() ? top->elements[index].get() : nullptr;
}

TechniqueRecord* Effect::technique(D3DXHANDLE handle) const {
    if (!handle) {
        return nullptr;
    }
    // Addresses are compared for all techniques before the handle is read as a name, so a
    // technique's own handle never reaches nameOf. Names are then matched with regard to case, the
    // first one winning.
    for (const auto& t : techniques_) {
        if (handleOf(t.get()) == handle) {
            return t.get();
        }
    }
    std::string name = nameOf(handle);
    for (const auto& t : techniques_) {
        if (t->name == name) {
            return t.get();
        }
    }
    return nullptr;
}

// Passes are found by address alone, across all techniques. A pass name means nothing without its
// technique, so names go through GetPassByName.
PassRecord* Effect::pass(D3DXHANDLE handle) const {
    for (const auto& t : techniques_) {
        for (const auto& p : t->passes) {
            if (handleOf(p.get()) == handle) {
                return p.get();
            }
        }
    }
    return nullptr;
}

const std::vector<std::unique_ptr<Record>>* Effect::annotationsOf(D3DXHANDLE handle) const {
    // Passes are tried first because that search only compares addresses, while the next two fall
    // back to reading a name. A name that both a technique and a parameter bear therefore means
    // the technique.
    if (PassRecord* p = pass(handle)) {
        return &p->annotations;
    }
    if (TechniqueRecord* t = technique(handle)) {
        return &t->annotations;
    }
    if (Record* r = record(handle)) {
        return &r->annotations;
    }
    return nullptr;
}

D3DXHANDLE Effect::GetParameter(D3DXHANDLE parent, UINT index) {
    // A null parent selects the effect's top-level parameters; any other parent selects the
    // elements of an array parameter. Both give null for an index past the end.
    if (!parent) {
        return index < parameters_.size() ? handleOf(parameters_[index].get()) : nullptr;
    }
    Record* r = record(parent);
    return r && index < r->elements.size() ? handleOf(r->elements[index].get()) : nullptr;
}

D3DXHANDLE Effect::GetParameterByName(D3DXHANDLE parent, LPCSTR name) {
    if (parent || !name) {
        return nullptr;  // struct parameters have no members here
    }
    // Going through record() lets "Bones[3]" name an element. It also accepts a record's handle in
    // place of a name, so the flag test keeps annotations from being returned as parameters.
    Record* r = record(name);
    return r && !(r->flags & D3DX_PARAMETER_ANNOTATION) ? handleOf(r) : nullptr;
}

D3DXHANDLE Effect::GetParameterBySemantic(D3DXHANDLE parent, LPCSTR semantic) {
    if (parent || !semantic) {
        return nullptr;
    }
    for (const auto& p : parameters_) {
        // Semantics are compared without regard to case, and the first parameter in order wins.
        // Parameters without one are skipped, so an empty semantic finds nothing.
        if (!p->semantic.empty() && strcasecmp(p->semantic.c_str(), semantic) == 0) {
            return handleOf(p.get());
        }
    }
    return nullptr;
}

D3DXHANDLE Effect::GetParameterElement(D3DXHANDLE parameter, UINT index) {
    // The null test matters: GetParameter would take a null parent to mean the top level and
    // return a parameter that is no element at all.
    return parameter ? GetParameter(parameter, index) : nullptr;
}

D3DXHANDLE Effect::GetTechnique(UINT index) {
    return index < techniques_.size() ? handleOf(techniques_[index].get()) : nullptr;
}

// A technique that is not found comes back as null, which handleOf passes on unchanged.
D3DXHANDLE Effect::GetTechniqueByName(LPCSTR name) { return name ? handleOf(technique(name)) : nullptr; }

D3DXHANDLE Effect::GetPass(D3DXHANDLE handle, UINT index) {
    // The technique may be given by handle or by name, as technique() takes both.
    TechniqueRecord* t = technique(handle);
    return t && index < t->passes.size() ? handleOf(t->passes[index].get()) : nullptr;
}

D3DXHANDLE Effect::GetPassByName(D3DXHANDLE handle, LPCSTR name) {
    TechniqueRecord* t = technique(handle);
    // The tests for a null technique or name sit in the loop condition, so either one ends in the
    // null return below. Pass names are matched with regard to case.
    for (size_t i = 0; t && name && i < t->passes.size(); ++i) {
        if (t->passes[i]->name == name) {
            return handleOf(t->passes[i].get());
        }
    }
    return nullptr;
}

D3DXHANDLE Effect::GetFunction(UINT index) {
    return index < functions_.size() ? handleOf(functions_[index].get()) : nullptr;
}

D3DXHANDLE Effect::GetFunctionByName(LPCSTR name) {
    for (const auto& f : functions_) {
        if (name && f->name == name) {
            return handleOf(f.get());
        }
    }
    return nullptr;
}

D3DXHANDLE Effect::GetAnnotation(D3DXHANDLE object, UINT index) {
    const auto* list = annotationsOf(object);
    return list && index < list->size() ? handleOf((*list)[index].get()) : nullptr;
}

D3DXHANDLE Effect::GetAnnotationByName(D3DXHANDLE object, LPCSTR name) {
    const auto* list = annotationsOf(object);
    for (size_t i = 0; list && name && i < list->size(); ++i) {
        // Annotation names are matched without regard to case, unlike those of techniques and
        // passes.
        if (strcasecmp((*list)[i]->name.c_str(), name) == 0) {
            return handleOf((*list)[i].get());
        }
    }
    return nullptr;
}

// ---- Descriptions ----

HRESULT Effect::GetDesc(D3DXEFFECT_DESC* desc) {
    if (!desc) {
        return D3DERR_INVALIDCALL;
    }
    *desc = {"Tarvine effects", UINT(parameters_.size()), UINT(techniques_.size()), UINT(functions_.size())};
    return D3D_OK;
}

HRESULT Effect::GetParameterDesc(D3DXHANDLE handle, D3DXPARAMETER_DESC* desc) {
    Record* r = record(handle);
    if (!r || !desc) {
        return D3DERR_INVALIDCALL;
    }
    // Name and Semantic point into the record's own strings: the caller must not free them or use
    // them after the effect is gone. A missing semantic is given as null, not as an empty string.
    desc->Name = r->name.c_str();
    desc->Semantic = r->semantic.empty() ? nullptr : r->semantic.c_str();
    desc->Class = r->shape.parameterClass;
    desc->Type = r->shape.type;
    desc->Rows = r->shape.rows;
    desc->Columns = r->shape.columns;
    desc->Elements = r->shape.elements;
    desc->Annotations = UINT(r->annotations.size());
    desc->StructMembers = 0;
    desc->Flags = r->flags;
    // Numeric parameters take four bytes a number, so 16 numbers give 64. Others are given the
    // size of one pointer, which is what SetValue and GetValue exchange for textures and strings.
    desc->Bytes = r->shape.numeric() ? UINT(r->count() * 4) : UINT(sizeof(void*));
    return D3D_OK;
}

HRESULT Effect::GetTechniqueDesc(D3DXHANDLE handle, D3DXTECHNIQUE_DESC* desc) {
    TechniqueRecord* t = technique(handle);
    if (!t || !desc) {
        return D3DERR_INVALIDCALL;
    }
    *desc = {t->name.empty() ? nullptr : t->name.c_str(), UINT(t->passes.size()), UINT(t->annotations.size())};
    return D3D_OK;
}

HRESULT Effect::GetPassDesc(D3DXHANDLE handle, D3DXPASS_DESC* desc) {
    PassRecord* p = pass(handle);
    if (!p || !desc) {
        return D3DERR_INVALIDCALL;
    }
    desc->Name = p->name.empty() ? nullptr : p->name.c_str();
    desc->Annotations = UINT(p->annotations.size());
    // The shader tokens are lent, not copied, and stay the effect's. A pass without a shader of
    // that kind gives null.
    desc->pVertexShaderFunction = p->vertexShader ? p->vertexShader->tokens.data() : nullptr;
    desc->pPixelShaderFunction = p->pixelShader ? p->pixelShader->tokens.data() : nullptr;
    return D3D_OK;
}

HRESULT Effect::GetFunctionDesc(D3DXHANDLE handle, D3DXFUNCTION_DESC* desc) {
    for (const auto& f : functions_) {
        // Functions are matched by address only. A null desc never matches and so ends in
        // D3DERR_INVALIDCALL.
        if (desc && handleOf(f.get()) == handle) {
            *desc = {f->name.c_str(), 0};
            return D3D_OK;
        }
    }
    return D3DERR_INVALIDCALL;
}

// ---- Values ----

template <typename Write> HRESULT Effect::setNumbers(D3DXHANDLE handle, Write write) {
    // All numeric setters end here. The callback gets the start of the record's numbers inside its
    // value (first is the offset) and how many belong to it, and must not write beyond them.
    Record* r = record(handle);
    if (!r || !r->shape.numeric()) {
        return D3DERR_INVALIDCALL;
    }
    write(r->value->numbers.data() + r->first, r->count(), *r);
    // The version grows after each accepted write, even one that stored the same numbers or none,
    // so that a reader comparing versions sees the change.
    ++r->value->version;
    return D3D_OK;
}

template <typename Read> HRESULT Effect::getNumbers(D3DXHANDLE handle, Read read) const {
    Record* r = record(handle);
    if (!r || !r->shape.numeric()) {
        return D3DERR_INVALIDCALL;
    }
    // The reading twin of setNumbers, with the same checks and the same window on the numbers,
    // leaves the version alone.
    read(r->value->numbers.data() + r->first, r->count(), *r);
    return D3D_OK;
}

HRESULT Effect::SetFloatArray(D3DXHANDLE handle, const FLOAT* f, UINT count) {
    // A null array is accepted when count is 0, which writes nothing. Otherwise the smaller size
    // wins: three floats set on a float4 leave its fourth number as it was, and surplus floats are
    // ignored.
    if (!f && count) {
        return D3DERR_INVALIDCALL;
    }
    return setNumbers(handle, [&](float* v, size_t n, const Record&) { std::copy_n(f, std::min<size_t>(n, count), v); });
}

HRESULT Effect::GetFloatArray(D3DXHANDLE handle, FLOAT* f, UINT count) {
    if (!f && count) {
        return D3DERR_INVALIDCALL;
    }
    // When the parameter has fewer numbers than count, the rest of the caller's array is left
    // untouched.
    return getNumbers(handle, [&](const float* v, size_t n, const Record&) { std::copy_n(v, std::min<size_t>(n, count), f); });
}

// On a vector or an array this changes the first number only.
HRESULT Effect::SetFloat(D3DXHANDLE handle, FLOAT f) { return SetFloatArray(handle, &f, 1); }
HRESULT Effect::GetFloat(D3DXHANDLE handle, FLOAT* f) { return f ? GetFloatArray(handle, f, 1) : D3DERR_INVALIDCALL; }

HRESULT Effect::SetIntArray(D3DXHANDLE handle, const INT* n, UINT count) {
    if (!n && count) {
        return D3DERR_INVALIDCALL;
    }
    return setNumbers(handle, [&](float* v, size_t size, const Record&) {
        for (size_t i = 0; i < std::min<size_t>(size, count); ++i) {
            // Integers are kept as floats, which are exact up to 16777216: 16777217 would be
            // stored as 16777216.
            v[i] = float(n[i]);
        }
    });
}

HRESULT Effect::GetIntArray(D3DXHANDLE handle, INT* n, UINT count) {
    if (!n && count) {
        return D3DERR_INVALIDCALL;
    }
    return getNumbers(handle, [&](const float* v, size_t size, const Record&) {
        for (size_t i = 0; i < std::min<size_t>(size, count); ++i) {
            // Rounds to the nearest integer with halves away from zero, so 2.5 gives 3 and -2.5
            // gives -3, where a plain cast would cut both towards zero.
            n[i] = INT(std::lround(v[i]));
        }
    });
}

HRESULT Effect::SetInt(D3DXHANDLE handle, INT n) { return SetIntArray(handle, &n, 1); }
HRESULT Effect::GetInt(D3DXHANDLE handle, INT* n) { return n ? GetIntArray(handle, n, 1) : D3DERR_INVALIDCALL; }

HRESULT Effect::SetBoolArray(D3DXHANDLE handle, const BOOL* b, UINT count) {
    if (!b && count) {
        return D3DERR_INVALIDCALL;
    }
    return setNumbers(handle, [&](float* v, size_t size, const Record&) {
        for (size_t i = 0; i < std::min<size_t>(size, count); ++i) {
            // Any non-zero BOOL is stored as 1, so a 5 set here reads back as 1.
            v[i] = b[i] ? 1.0f : 0.0f;
        }
    });
}

HRESULT Effect::GetBoolArray(D3DXHANDLE handle, BOOL* b, UINT count) {
    if (!b && count) {
        return D3DERR_INVALIDCALL;
    }
    return getNumbers(handle, [&](const float* v, size_t size, const Record&) {
        for (size_t i = 0; i < std::min<size_t>(size, count); ++i) {
            // Any stored number but zero reads as true, so 0.25 from SetFloat does as well.
            b[i] = v[i] != 0.0f;
        }
    });
}

HRESULT Effect::SetBool(D3DXHANDLE handle, BOOL b) { return SetBoolArray(handle, &b, 1); }
HRESULT Effect::GetBool(D3DXHANDLE handle, BOOL* b) { return b ? GetBoolArray(handle, b, 1) : D3DERR_INVALIDCALL; }

// Vectors fill one element each (its first four values).
HRESULT Effect::SetVectorArray(D3DXHANDLE handle, const D3DXVECTOR4* vector, UINT count) {
    if (!vector) {
        return D3DERR_INVALIDCALL;
    }
    return setNumbers(handle, [&](float* v, size_t size, const Record& r) {
        // The stride is one element's size in numbers. For a float3 array of two (size 6, stride
        // 3), vector 1 fills numbers 3 to 5 and its w is dropped. For a float array the stride is
        // 1 and only each x is used. Vectors past the last element are ignored.
        size_t stride = std::max<size_t>(1, r.shape.rows * r.shape.columns);
        for (size_t e = 0; e < count && e * stride < size; ++e) {
            std::copy_n(&vector[e].x, std::min<size_t>({4, stride, size - e * stride}), v + e * stride);
        }
    });
}

HRESULT Effect::GetVectorArray(D3DXHANDLE handle, D3DXVECTOR4* vector, UINT count) {
    if (!vector) {
        return D3DERR_INVALIDCALL;
    }
    return getNumbers(handle, [&](const float* v, size_t size, const Record& r) {
        size_t stride = std::max<size_t>(1, r.shape.rows * r.shape.columns);
        for (size_t e = 0; e < count; ++e) {
            // Cleared first, so a float2 comes back as (x, y, 0, 0) and vectors past the last
            // element come back as zeros.
            vector[e] = D3DXVECTOR4(0, 0, 0, 0);
            if (e * stride < size) {
                std::copy_n(v + e * stride, std::min<size_t>({4, stride, size - e * stride}), &vector[e].x);
            }
        }
    });
}

// A null vector needs no test here, as the array form turns it away.
HRESULT Effect::SetVector(D3DXHANDLE handle, const D3DXVECTOR4* vector) { return SetVectorArray(handle, vector, 1); }
HRESULT Effect::GetVector(D3DXHANDLE handle, D3DXVECTOR4* vector) { return GetVectorArray(handle, vector, 1); }

// A matrix parameter of R rows and C columns keeps m[r][c] for r < R, c < C, row by row.
HRESULT Effect::setMatrices(D3DXHANDLE handle, const D3DXMATRIX* const* matrices, UINT count, bool transpose) {
    // The whole list is checked before anything is written, so a null in it leaves the parameter
    // unchanged.
    for (UINT i = 0; i < count; ++i) {
        if (!matrices[i]) {
            return D3DERR_INVALIDCALL;
        }
    }
    return setNumbers(handle, [&](float* v, size_t size, const Record& r) {
        const UINT rows = r.shape.rows, columns = r.shape.columns, stride = rows * columns;
        // Only whole elements are written: with 32 numbers and a stride of 16, a count of 3 sets
        // elements 0 and 1 and ignores the third matrix.
        for (UINT e = 0; e < count && size_t(e + 1) * stride <= size; ++e) {
            const D3DXMATRIX& m = *matrices[e];
            for (UINT row = 0; row < rows; ++row) {
                for (UINT column = 0; column < columns; ++column) {
                    // For a parameter of 3 rows and 4 columns, row 2, column 1 is number 2 * 4 + 1
                    // = 9 of its element. It is taken from m[2][1], or from m[1][2] when
                    // transposed.
                    v[e * stride + row * columns + column] = transpose ? m.m[column][row] : m.m[row][column];
                }
            }
        }
    });
}

HRESULT Effect::getMatrices(D3DXHANDLE handle, D3DXMATRIX* const* matrices, UINT count, bool transpose) const {
    for (UINT i = 0; i < count; ++i) {
        if (!matrices[i]) {
            return D3DERR_INVALIDCALL;
        }
    }
    return getNumbers(handle, [&](const float* v, size_t size, const Record& r) {
        const UINT rows = r.shape.rows, columns = r.shape.columns, stride = rows * columns;
        for (UINT e = 0; e < count; ++e) {
            D3DXMATRIX& m = *matrices[e];
            // Starting from the identity gives the cells outside a smaller shape a usable value: a
            // parameter of 4 rows and 3 columns comes back with 0, 0, 0, 1 as its last column.
            // Matrices past the last element stay the identity.
            D3DXMatrixIdentity(&m);
            for (UINT row = 0; row < rows && size_t(e + 1) * stride <= size; ++row) {
                for (UINT column = 0; column < columns; ++column) {
                    (transpose ? m.m[column][row] : m.m[row][column]) = v[e * stride + row * columns + column];
                }
            }
        }
    });
}

namespace {

// Turns an array of matrices into the pointer list that setMatrices and getMatrices take. A null
// array becomes a list of nulls, which their check refuses; with count 0 the list is empty and
// never read.
template <typename M> std::vector<M*> pointers(M* first, UINT count) {
    std::vector<M*> list(count);
    for (UINT i = 0; i < count; ++i) {
        list[i] = first ? first + i : nullptr;
    }
    return list;
}

}  // namespace

// The address of the argument serves as a list of one, so a null matrix is caught by the check on
// the list's entries.
HRESULT Effect::SetMatrix(D3DXHANDLE h, const D3DXMATRIX* m) { return setMatrices(h, &m, 1, false); }
HRESULT Effect::GetMatrix(D3DXHANDLE h, D3DXMATRIX* m) { return getMatrices(h, &m, 1, false); }
HRESULT Effect::SetMatrixTranspose(D3DXHANDLE h, const D3DXMATRIX* m) { return setMatrices(h, &m, 1, true); }
HRESULT Effect::GetMatrixTranspose(D3DXHANDLE h, D3DXMATRIX* m) { return getMatrices(h, &m, 1, true); }
HRESULT Effect::SetMatrixArray(D3DXHANDLE h, const D3DXMATRIX* m, UINT n) {
    // The temporary list lives until the end of the full expression, and so for the whole call
    // that uses its data().
    return setMatrices(h, pointers(m, n).data(), n, false);
}
HRESULT Effect::GetMatrixArray(D3DXHANDLE h, D3DXMATRIX* m, UINT n) { return getMatrices(h, pointers(m, n).data(), n, false); }
HRESULT Effect::SetMatrixTransposeArray(D3DXHANDLE h, const D3DXMATRIX* m, UINT n) {
    return setMatrices(h, pointers(m, n).data(), n, true);
}
HRESULT Effect::GetMatrixTransposeArray(D3DXHANDLE h, D3DXMATRIX* m, UINT n) {
    return getMatrices(h, pointers(m, n).data(), n, true);
}
HRESULT Effect::SetMatrixPointerArray(D3DXHANDLE h, const D3DXMATRIX** m, UINT n) {
    // Only the list itself is tested here; setMatrices tests its entries.
    return m ? setMatrices(h, m, n, false) : D3DERR_INVALIDCALL;
}
HRESULT Effect::GetMatrixPointerArray(D3DXHANDLE h, D3DXMATRIX** m, UINT n) {
    return m ? getMatrices(h, m, n, false) : D3DERR_INVALIDCALL;
}
HRESULT Effect::SetMatrixTransposePointerArray(D3DXHANDLE h, const D3DXMATRIX** m, UINT n) {
    return m ? setMatrices(h, m, n, true) : D3DERR_INVALIDCALL;
}
HRESULT Effect::GetMatrixTransposePointerArray(D3DXHANDLE h, D3DXMATRIX** m, UINT n) {
    return m ? getMatrices(h, m, n, true) : D3DERR_INVALIDCALL;
}

// Raw values: floats as they are, ints and bools as 32-bit integers, a
// texture or string as a pointer to it.
HRESULT Effect::SetValue(D3DXHANDLE handle, LPCVOID data, UINT bytes) {
    Record* r = record(handle);
    if (!r || !data) {
        return D3DERR_INVALIDCALL;
    }
    // Objects are handled before numbers because data then holds a pointer. A texture given with
    // fewer bytes than a pointer falls through to the numeric path, which refuses it for its
    // class.
    if (isTextureShape(r->shape) && bytes >= sizeof(void*)) {
        return SetTexture(handle, *static_cast<IDirect3DBaseTexture9* const*>(data));
    }
    if (r->shape.type == D3DXPT_STRING && bytes >= sizeof(void*)) {
        return SetString(handle, *static_cast<const LPCSTR*>(data));
    }
    if (r->shape.type == D3DXPT_FLOAT) {
        return setNumbers(handle, [&](float* v, size_t n, const Record&) {
            // Only whole floats are copied, no more than the parameter holds: 10 bytes write two.
            std::memcpy(v, data, std::min<size_t>(n, bytes / 4) * 4);
        });
    }
    // Fewer than four bytes hold no whole integer: nothing is written (and an
    // empty vector's data() is null, which memcpy may not be given).
    std::vector<INT> ints(bytes / 4);
    if (!ints.empty()) {
        std::memcpy(ints.data(), data, ints.size() * 4);
    }
    return SetIntArray(handle, ints.data(), UINT(ints.size()));
}

HRESULT Effect::GetValue(D3DXHANDLE handle, LPVOID data, UINT bytes) {
    Record* r = record(handle);
    if (!r || !data) {
        return D3DERR_INVALIDCALL;
    }
    if (isTextureShape(r->shape) && bytes >= sizeof(void*)) {
        // The texture comes back with a reference added, just as from GetTexture, and the caller
        // has to release it.
        return GetTexture(handle, static_cast<IDirect3DBaseTexture9**>(data));
    }
    if (r->shape.type == D3DXPT_STRING && bytes >= sizeof(void*)) {
        return GetString(handle, static_cast<LPCSTR*>(data));
    }
    if (r->shape.type == D3DXPT_FLOAT) {
        return getNumbers(handle, [&](const float* v, size_t n, const Record&) {
            std::memcpy(data, v, std::min<size_t>(n, bytes / 4) * 4);
        });
    }
    // The list starts as zeros and is copied out whole, so integers past the parameter's last
    // number are set to 0: an int2 read into 40 bytes gives two numbers and eight zeros. The float
    // path above leaves such a rest untouched.
    std::vector<INT> ints(bytes / 4);
    HRESULT result = GetIntArray(handle, ints.data(), UINT(ints.size()));
    if (!ints.empty()) {
        std::memcpy(data, ints.data(), ints.size() * 4);
    }
    return result;
}

HRESULT Effect::SetRawValue(D3DXHANDLE handle, LPCVOID data, UINT byteOffset, UINT bytes) {
    Record* r = record(handle);
    // Raw writes are for float parameters only and must start on a whole number.
    if (!r || !data || r->shape.type != D3DXPT_FLOAT || byteOffset % 4 != 0) {
        return D3DERR_INVALIDCALL;
    }
    return setNumbers(handle, [&](float* v, size_t n, const Record&) {
        size_t first = byteOffset / 4;
        // This test also keeps n - first from wrapping round. An offset of 8 with 12 bytes on a
        // float4 gives first = 2 and writes two floats; an offset past the end writes nothing and
        // still succeeds.
        if (first < n) {
            std::memcpy(v + first, data, std::min<size_t>(n - first, bytes / 4) * 4);
        }
    });
}

HRESULT Effect::SetString(D3DXHANDLE handle, LPCSTR string) {
    Record* r = record(handle);
    if (!r || !string || r->shape.type != D3DXPT_STRING) {
        return D3DERR_INVALIDCALL;
    }
    // The text is copied, so the caller may free its own, and is cut at 1048576 characters.
    r->value->text.assign(string, strnlen(string, 1u << 20));
    ++r->value->version;
    return D3D_OK;
}

HRESULT Effect::GetString(D3DXHANDLE handle, LPCSTR* string) {
    Record* r = record(handle);
    // The pointer handed out stays the parameter's: the caller must not free it, and a later
    // SetString may move or overwrite the text behind it.
    if (!r || !string || r->shape.type != D3DXPT_STRING) {
        return D3DERR_INVALIDCALL;
    }
    *string = r->value->text.c_str();
    return D3D_OK;
}

HRESULT Effect::SetTexture(D3DXHANDLE handle, IDirect3DBaseTexture9* texture) {
    Record* r = record(handle);
    if (!r || !isTextureShape(r->shape)) {
        return D3DERR_INVALIDCALL;
    }
    // setTexture takes the new reference before it drops the old, so setting the same texture
    // again cannot destroy it. A null texture clears the parameter.
    r->value->setTexture(texture);
    return D3D_OK;
}

HRESULT Effect::GetTexture(D3DXHANDLE handle, IDirect3DBaseTexture9** texture) {
    Record* r = record(handle);
    if (!r || !texture || !isTextureShape(r->shape)) {
        return D3DERR_INVALIDCALL;
    }
    *texture = r->value->texture;
    // The caller gets a reference of its own and must release it. A parameter without a texture
    // gives null and still succeeds.
    if (*texture) {
        (*texture)->AddRef();
    }
    return D3D_OK;
}

HRESULT Effect::GetPixelShader(D3DXHANDLE handle, IDirect3DPixelShader9** shader) {
    Record* r = record(handle);
    if (!r || !shader || r->shape.type != D3DXPT_PIXELSHADER) {
        return D3DERR_INVALIDCALL;
    }
    *shader = r->shader ? r->shader->pixelShader : nullptr;
    // As with GetTexture, the caller owns the added reference. A parameter without a compiled
    // shader gives null and D3D_OK.
    if (*shader) {
        (*shader)->AddRef();
    }
    return D3D_OK;
}

HRESULT Effect::GetVertexShader(D3DXHANDLE handle, IDirect3DVertexShader9** shader) {
    Record* r = record(handle);
    if (!r || !shader || r->shape.type != D3DXPT_VERTEXSHADER) {
        return D3DERR_INVALIDCALL;
    }
    *shader = r->shader ? r->shader->vertexShader : nullptr;
    // The same reference rule holds here: the effect keeps its own, and the caller releases the
    // one added.
    if (*shader) {
        (*shader)->AddRef();
    }
    return D3D_OK;
}

// Every element is always uploaded; the range is a hint for skinning code.
HRESULT Effect::SetArrayRange(D3DXHANDLE handle, UINT, UINT) { return record(handle) ? D3D_OK : D3DERR_INVALIDCALL; }

}  // namespace platform::d3dx9::fx
