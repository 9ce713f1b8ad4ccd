/*
 * Translates between FVF codes and vertex declarations and measures either one. The central step
 * turns an FVF into a list of elements with running offsets; the reverse guesses an FVF from a
 * declaration, expands it through that step and accepts it where the two lists agree. The exported
 * functions at the end read a marker-terminated array into a list without the marker, or write one
 * back, and leave the work to the internal functions. Nothing is kept between calls.
 */
#include "d3dx9/mesh/VertexLayout.h"

namespace platform::d3dx9 {

namespace {

D3DVERTEXELEMENT9 element(WORD offset, BYTE type, BYTE usage, BYTE index = 0) {
    return D3DVERTEXELEMENT9{0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index};
}

// FLOAT1..FLOAT4 for a texture coordinate set of the FVF.
BYTE texcoordType(DWORD fvf, UINT set) {
    // Each set has two bits from bit 16 up, so set 1 is read from bits 18 and 19. Two floats are
    // encoded as 0, which makes them the default for a code that names no size.
    switch ((fvf >> (16 + 2 * set)) & 3) {
        case D3DFVF_TEXTUREFORMAT1:
            return D3DDECLTYPE_FLOAT1;
        case D3DFVF_TEXTUREFORMAT3:
            return D3DDECLTYPE_FLOAT3;
        case D3DFVF_TEXTUREFORMAT4:
            return D3DDECLTYPE_FLOAT4;
        default:
            return D3DDECLTYPE_FLOAT2;
    }
}

}  // namespace

UINT elementSize(BYTE type) {
    switch (type) {
        case D3DDECLTYPE_FLOAT1:
        case D3DDECLTYPE_D3DCOLOR:
        case D3DDECLTYPE_UBYTE4:
        case D3DDECLTYPE_SHORT2:
        case D3DDECLTYPE_UBYTE4N:
        case D3DDECLTYPE_SHORT2N:
        case D3DDECLTYPE_USHORT2N:
        case D3DDECLTYPE_UDEC3:
        case D3DDECLTYPE_DEC3N:
        case D3DDECLTYPE_FLOAT16_2:
            return 4;
        case D3DDECLTYPE_FLOAT2:
        case D3DDECLTYPE_SHORT4:
        case D3DDECLTYPE_SHORT4N:
        case D3DDECLTYPE_USHORT4N:
        case D3DDECLTYPE_FLOAT16_4:
            return 8;
        case D3DDECLTYPE_FLOAT3:
            return 12;
        case D3DDECLTYPE_FLOAT4:
            return 16;
        default:
            return 0;
    }
}

// The order of the add calls is the order in which Direct3D lays out FVF data in memory, and each
// element starts where the previous one ended: XYZ, NORMAL and one texture set give offsets 0, 12
// and 24 and a vertex of 32 bytes. On false, out may already hold some elements, so callers must
// discard it.
bool declarationFromFvf(DWORD fvf, Declaration& out) {
    out.clear();
    WORD offset = 0;
    auto add = [&](BYTE type, BYTE usage, BYTE index = 0) {
        out.push_back(element(offset, type, usage, index));
        offset = WORD(offset + elementSize(type));
    };
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    switch (position) {
        case 0:
            break;
        case D3DFVF_XYZ:
            add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION);
            break;
        case D3DFVF_XYZW:
            add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION);
            break;
        case D3DFVF_XYZRHW:
            add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT);
            break;
        default: {
            if (position < D3DFVF_XYZB1 || position > D3DFVF_XYZB5) {
                return false;
            }
            add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION);
            // XYZBn: n values, the last of them indices when a LASTBETA flag says so.
            int weights = int((position - D3DFVF_XYZB1) / 2 + 1);
            // The codes from XYZB1 to XYZB5 lie 2 apart, so XYZB3 counts 3 values; with
            // LASTBETA_UBYTE4 that is a FLOAT2 of weights and one UBYTE4. XYZB1 with a flag leaves
            // no weights, just the indices.
            const bool indices = (fvf & (D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR)) != 0;
            if (indices) {
                --weights;
            }
            if (weights > 0) {
                add(BYTE(D3DDECLTYPE_FLOAT1 + weights - 1), D3DDECLUSAGE_BLENDWEIGHT);
            }
            if (indices) {
                add(fvf & D3DFVF_LASTBETA_UBYTE4 ? D3DDECLTYPE_UBYTE4 : D3DDECLTYPE_D3DCOLOR,
                    D3DDECLUSAGE_BLENDINDICES);
            }
        }
    }
    if (fvf & D3DFVF_NORMAL) {
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL);
    }
    if (fvf & D3DFVF_PSIZE) {
        add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE);
    }
    if (fvf & D3DFVF_DIFFUSE) {
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0);
    }
    if (fvf & D3DFVF_SPECULAR) {
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1);
    }
    const UINT sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // The count field can hold up to 15, but Direct3D has 8 texture coordinate sets, and the size
    // bits for more would lie beyond the 32-bit code.
    if (sets > 8) {
        return false;
    }
    for (UINT set = 0; set < sets; ++set) {
        add(texcoordType(fvf, set), D3DDECLUSAGE_TEXCOORD, BYTE(set));
    }
    return true;
}

DWORD fvfFromDeclaration(const Declaration& declaration) {
    // Try the FVF these elements would make and compare.
    DWORD fvf = 0;
    UINT sets = 0;
    for (const D3DVERTEXELEMENT9& e : declaration) {
        if (e.Usage == D3DDECLUSAGE_POSITION && e.Type == D3DDECLTYPE_FLOAT3) {
            fvf |= D3DFVF_XYZ;
        } else if (e.Usage == D3DDECLUSAGE_POSITION && e.Type == D3DDECLTYPE_FLOAT4) {
            fvf |= D3DFVF_XYZW;
        } else if (e.Usage == D3DDECLUSAGE_POSITIONT) {
            fvf |= D3DFVF_XYZRHW;
        } else if (e.Usage == D3DDECLUSAGE_NORMAL) {
            fvf |= D3DFVF_NORMAL;
        } else if (e.Usage == D3DDECLUSAGE_PSIZE) {
            fvf |= D3DFVF_PSIZE;
        } else if (e.Usage == D3DDECLUSAGE_COLOR) {
            fvf |= e.UsageIndex == 0 ? D3DFVF_DIFFUSE : D3DFVF_SPECULAR;
        } else if (e.Usage == D3DDECLUSAGE_TEXCOORD) {
            // The highest index decides the count, as an FVF numbers its sets from 0 without gaps.
            // A lone set 1 gives a count of 2, the rebuilt list has one element more, and the
            // result is 0.
            sets = std::max<UINT>(sets, e.UsageIndex + 1u);
            const DWORD format = e.Type == D3DDECLTYPE_FLOAT1   ? D3DFVF_TEXTUREFORMAT1
                                 : e.Type == D3DDECLTYPE_FLOAT3 ? D3DFVF_TEXTUREFORMAT3
                                 : e.Type == D3DDECLTYPE_FLOAT4 ? D3DFVF_TEXTUREFORMAT4
                                                                : D3DFVF_TEXTUREFORMAT2;
            fvf |= format << (16 + 2 * e.UsageIndex);
        } else {
            return 0;  // blend weights and the rest: a declaration of its own
        }
    }
    fvf |= sets << D3DFVF_TEXCOUNT_SHIFT;
    // Rebuilding catches what the loop above let through: repeated usages, another order, gaps and
    // other streams. A FLOAT3 position at 0 with a normal at 16 fails, because the rebuilt normal
    // lies at 12.
    Declaration again;
    if (!declarationFromFvf(fvf, again) || again.size() != declaration.size()) {
        return 0;
    }
    for (size_t i = 0; i < again.size(); ++i) {
        const D3DVERTEXELEMENT9& a = again[i];
        const D3DVERTEXELEMENT9& b = declaration[i];
        if (a.Stream != b.Stream || a.Offset != b.Offset || a.Type != b.Type || a.Usage != b.Usage ||
            a.UsageIndex != b.UsageIndex) {
            return 0;
        }
    }
    return fvf;
}

Declaration readDeclaration(const D3DVERTEXELEMENT9* elements) {
    Declaration out;
    for (UINT i = 0; elements != nullptr && i < MAXD3DDECLLENGTH && elements[i].Stream != 0xff; ++i) {
        out.push_back(elements[i]);
    }
    return out;
}

// Takes the furthest end of an element, not the sum of sizes, so order and gaps do not matter: a
// FLOAT3 at 0 and a D3DCOLOR at 16 give 20.
UINT vertexSize(const Declaration& declaration, DWORD stream) {
    UINT size = 0;
    for (const D3DVERTEXELEMENT9& e : declaration) {
        if (e.Stream == stream) {
            size = std::max<UINT>(size, e.Offset + elementSize(e.Type));
        }
    }
    return size;
}

// The pointer leads into the declaration's own storage and is invalid once that list is changed or
// destroyed. Elements outside stream 0 are passed over.
const D3DVERTEXELEMENT9* findElement(const Declaration& declaration, BYTE usage, BYTE usageIndex) {
    for (const D3DVERTEXELEMENT9& e : declaration) {
        if (e.Usage == usage && e.UsageIndex == usageIndex && e.Stream == 0) {
            return &e;
        }
    }
    return nullptr;
}

}  // namespace platform::d3dx9

using namespace platform::d3dx9;

TARVINE_PLATFORM_API HRESULT D3DXDeclaratorFromFVF(DWORD fvf, D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) {
    Declaration elements;
    if (declaration == nullptr || !declarationFromFvf(fvf, elements)) {
        return D3DERR_INVALIDCALL;
    }
    std::copy(elements.begin(), elements.end(), declaration);
    declaration[elements.size()] = D3DVERTEXELEMENT9 D3DDECL_END();
    return D3D_OK;
}

TARVINE_PLATFORM_API HRESULT D3DXFVFFromDeclarator(const D3DVERTEXELEMENT9* declaration, DWORD* fvf) {
    if (declaration == nullptr || fvf == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    const Declaration elements = readDeclaration(declaration);
    *fvf = fvfFromDeclaration(elements);
    // A result of 0 is ambiguous: it is right for an empty declaration and means no equivalent for
    // any other.
    return *fvf != 0 || elements.empty() ? D3D_OK : D3DERR_INVALIDCALL;
}

TARVINE_PLATFORM_API UINT D3DXGetFVFVertexSize(DWORD fvf) {
    Declaration elements;
    return declarationFromFvf(fvf, elements) ? vertexSize(elements) : 0;
}

TARVINE_PLATFORM_API UINT D3DXGetDeclVertexSize(const D3DVERTEXELEMENT9* declaration, DWORD stream) {
    return vertexSize(readDeclaration(declaration), stream);
}

TARVINE_PLATFORM_API UINT D3DXGetDeclLength(const D3DVERTEXELEMENT9* declaration) {
    return UINT(readDeclaration(declaration).size());
}
