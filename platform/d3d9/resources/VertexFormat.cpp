/*
 * Turns FVF codes and caller-supplied element lists into vectors of declaration elements without
 * the end marker, and answers each type's size and GL format from one table. fvfElements builds
 * its list by adding up offsets, while readDeclaration copies one and stops at the first element
 * it refuses; both clear their output first and leave it empty on failure. The packed-element
 * functions walk a finished list instead, and need its D3DDECL_END to stop.
 */
#include "d3d9/resources/VertexFormat.h"


namespace platform::d3d9 {

namespace {

struct TypeInfo {
    UINT bytes;
    AttributeFormat format;
};

// Indexed by D3DDECLTYPE.
constexpr TypeInfo kTypes[] = {
    {4, {1, GL_FLOAT, GL_FALSE}},                          // FLOAT1
    {8, {2, GL_FLOAT, GL_FALSE}},                          // FLOAT2
    {12, {3, GL_FLOAT, GL_FALSE}},                         // FLOAT3
    {16, {4, GL_FLOAT, GL_FALSE}},                         // FLOAT4
    {4, {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE}},             // D3DCOLOR
    {4, {4, GL_UNSIGNED_BYTE, GL_FALSE}},                  // UBYTE4
    {4, {2, GL_SHORT, GL_FALSE}},                          // SHORT2
    {8, {4, GL_SHORT, GL_FALSE}},                          // SHORT4
    {4, {4, GL_UNSIGNED_BYTE, GL_TRUE}},                   // UBYTE4N
    {4, {2, GL_SHORT, GL_TRUE}},                           // SHORT2N
    {8, {4, GL_SHORT, GL_TRUE}},                           // SHORT4N
    {4, {2, GL_UNSIGNED_SHORT, GL_TRUE}},                  // USHORT2N
    {8, {4, GL_UNSIGNED_SHORT, GL_TRUE}},                  // USHORT4N
    {4, {4, GL_UNSIGNED_INT_2_10_10_10_REV, GL_FALSE}},    // UDEC3
    {4, {4, GL_INT_2_10_10_10_REV, GL_TRUE}},              // DEC3N
    {4, {2, GL_HALF_FLOAT, GL_FALSE}},                     // FLOAT16_2
    {8, {4, GL_HALF_FLOAT, GL_FALSE}},                     // FLOAT16_4
};
// D3DDECLTYPE_UNUSED follows FLOAT16_4 in the enum, so it is the first value past the table and
// gets size 0 from declTypeSize.
constexpr BYTE kTypeCount = sizeof kTypes / sizeof kTypes[0];

}  // namespace

UINT declTypeSize(BYTE type) { return type < kTypeCount ? kTypes[type].bytes : 0; }

AttributeFormat attributeFormat(BYTE type) { return kTypes[type < kTypeCount ? type : 0].format; }

namespace {

bool packed(const D3DVERTEXELEMENT9& element, UINT stream) {
    return element.Stream == stream && (element.Type == D3DDECLTYPE_UDEC3 || element.Type == D3DDECLTYPE_DEC3N);
}

}  // namespace

bool hasPackedElements(const D3DVERTEXELEMENT9* terminated, UINT stream) {
    for (const D3DVERTEXELEMENT9* e = terminated; e->Stream != 0xff; ++e) {
        if (packed(*e, stream)) {
            return true;
        }
    }
    return false;
}

void givePackedElementsW(const D3DVERTEXELEMENT9* terminated, UINT stream, BYTE* bytes, size_t size, UINT stride) {
    // The extra record covers a last one cut short of the stride: 40 bytes at stride 16 give 3
    // records, and in the third, from byte 32, an element at offset 4 still fits while one at
    // offset 8 does not.
    const size_t records = stride == 0 ? 1 : size / stride + 1;
    for (const D3DVERTEXELEMENT9* e = terminated; e->Stream != 0xff; ++e) {
        if (!packed(*e, stream)) {
            continue;
        }
        for (size_t record = 0; record < records; ++record) {
            const size_t at = record * stride + e->Offset;
            if (at + 4 > size) {
                // Positions grow with the record, so no later one fits either.
                break;
            }
            // Little-endian: the top two bits are those of the fourth byte.
            bytes[at + 3] = BYTE((bytes[at + 3] & 0x3f) | 0x40);
        }
    }
}

bool fvfElements(DWORD fvf, std::vector<D3DVERTEXELEMENT9>& elements, UINT* vertexSize) {
    elements.clear();
    WORD offset = 0;
    // offset is captured by reference: each element lands where the previous one ended, so the
    // order of the calls below is the vertex layout.
    auto add = [&](BYTE type, BYTE usage, BYTE index) {
        elements.push_back({0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index});
        offset = WORD(offset + declTypeSize(type));
    };
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    switch (position) {
        case D3DFVF_XYZ: add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0); break;
        case D3DFVF_XYZRHW: add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0); break;
        case D3DFVF_XYZW: add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION, 0); break;
        case D3DFVF_XYZB1:
        case D3DFVF_XYZB2:
        case D3DFVF_XYZB3:
        case D3DFVF_XYZB4:
        case D3DFVF_XYZB5: {
            add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0);
            // The XYZBn codes are 2 apart, so XYZB3 gives 3 betas. With LASTBETA_UBYTE4 that
            // leaves 2 weights: FLOAT2 at 12, indices at 20, the next element at 24.
            UINT betas = (position - D3DFVF_XYZB1) / 2 + 1;
            // The last beta may be four bytes of matrix indices instead of a weight.
            BYTE indexType = (fvf & D3DFVF_LASTBETA_UBYTE4)     ? BYTE(D3DDECLTYPE_UBYTE4)
                             : (fvf & D3DFVF_LASTBETA_D3DCOLOR) ? BYTE(D3DDECLTYPE_D3DCOLOR)
                                                                : BYTE(D3DDECLTYPE_UNUSED);
            UINT weights = indexType == D3DDECLTYPE_UNUSED ? betas : betas - 1;
            // XYZB1 with an index type leaves 0 weights, and then only the indices are added.
            if (weights > 0) {
                // A fifth weight has no type of its own: it takes its place unread.
                add(BYTE(D3DDECLTYPE_FLOAT1 + (weights > 4 ? 3 : weights - 1)), D3DDECLUSAGE_BLENDWEIGHT, 0);
                // XYZB5 without indices puts FLOAT4 at 12 and skips bytes 28 to 31, so the next
                // element starts at 32.
                offset = WORD(offset + (weights > 4 ? 4 : 0));
            }
            if (indexType != D3DDECLTYPE_UNUSED) {
                add(indexType, D3DDECLUSAGE_BLENDINDICES, 0);
            }
            break;
        }
        default: return false;
    }
    if (fvf & D3DFVF_NORMAL) {
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0);
    }
    if (fvf & D3DFVF_PSIZE) {
        add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0);
    }
    if (fvf & D3DFVF_DIFFUSE) {
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0);
    }
    if (fvf & D3DFVF_SPECULAR) {
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1);
    }
    const UINT sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // The count field has four bits and can say up to 15, but the size bits from bit 16 up have
    // room for 8 sets of two bits.
    if (sets > 8) {
        elements.clear();
        return false;
    }
    for (UINT set = 0; set < sets; ++set) {
        // D3DFVF_TEXCOORDSIZEn: format 0 two floats, 1 three, 2 four, 3 one.
        static constexpr BYTE kSetTypes[4] = {D3DDECLTYPE_FLOAT2, D3DDECLTYPE_FLOAT3, D3DDECLTYPE_FLOAT4,
                                              D3DDECLTYPE_FLOAT1};
        add(kSetTypes[(fvf >> (16 + set * 2)) & 3], D3DDECLUSAGE_TEXCOORD, BYTE(set));
    }
    if (vertexSize != nullptr) {
        *vertexSize = offset;
    }
    return true;
}

// For example, XYZ, NORMAL and one two-float set give 12 + 12 + 8 = 32.
UINT fvfVertexSize(DWORD fvf) {
    std::vector<D3DVERTEXELEMENT9> elements;
    UINT size = 0;
    return fvfElements(fvf, elements, &size) ? size : 0;
}

bool readDeclaration(const D3DVERTEXELEMENT9* list, std::vector<D3DVERTEXELEMENT9>& elements, const char** problem) {
    elements.clear();
    // Drops the elements accepted so far, so the caller never gets part of a list. *problem is
    // written on failure alone and points to a string literal, which needs no freeing.
    auto refuse = [&](const char* why) {
        elements.clear();
        *problem = why;
        return false;
    };
    if (list == nullptr) {
        return refuse("no element list");
    }
    for (UINT i = 0;; ++i) {
        if (i == MAXD3DDECLLENGTH) {
            return refuse("more than 64 elements, or no D3DDECL_END");
        }
        const D3DVERTEXELEMENT9& e = list[i];
        if (e.Stream == 0xFF) {
            break;
        }
        // VertexDeclaration indexes its 16 spans with this value.
        if (e.Stream >= 16) {
            return refuse("a stream above 15");
        }
        // Size 0 also catches D3DDECLTYPE_UNUSED in an element that is not the end.
        if (declTypeSize(e.Type) == 0) {
            return refuse("an unknown D3DDECLTYPE");
        }
        if (e.Usage > MAXD3DDECLUSAGE || e.UsageIndex > MAXD3DDECLUSAGEINDEX) {
            return refuse("an unknown usage or a usage index above 15");
        }
        if (e.Method > D3DDECLMETHOD_LOOKUPPRESAMPLED) {
            return refuse("an unknown D3DDECLMETHOD");
        }
        if (e.Offset % 4 != 0) {
            return refuse("an offset not on 4 bytes");
        }
        // The stream is not compared, so the same pair on two different streams is refused too.
        // VertexDeclaration::find answers the first match, so a second one would never be found.
        for (const D3DVERTEXELEMENT9& other : elements) {
            if (other.Usage == e.Usage && other.UsageIndex == e.UsageIndex) {
                return refuse("a usage and usage index twice");
            }
        }
        elements.push_back(e);
    }
    return true;
}

}  // namespace platform::d3d9
