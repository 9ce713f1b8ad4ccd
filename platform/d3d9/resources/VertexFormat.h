// Vertex layouts: the elements of a flexible vertex format (FVF) as a
// declaration, the sizes of declaration types, how GL reads each type, and
// the checks a declaration passes before the device takes it
// (platform-internal).
#pragma once

#include <epoxy/gl.h>

#include <vector>

#include "d3d9.h"

namespace platform::d3d9 {

// How GL reads one element: glVertexAttribPointer's size, type, normalised.
struct AttributeFormat {
    GLint size;
    GLenum type;
    GLboolean normalized;
};

// Bytes of one element of a declaration type; 0 for D3DDECLTYPE_UNUSED and unknown types.
UINT declTypeSize(BYTE type);
// The GL format of a declaration type (a known one: declTypeSize is not 0).
// D3DCOLOR reads its bytes B, G, R, A as (R, G, B, A); UDEC3 and DEC3N read
// their fourth component from the two top bits, where Direct3D answers 1
// (see givePackedElementsW).
AttributeFormat attributeFormat(BYTE type);

// Whether a declaration has a UDEC3 or DEC3N element on the stream.
bool hasPackedElements(const D3DVERTEXELEMENT9* terminated, UINT stream);
// Sets the two top bits of every UDEC3 and DEC3N element on the stream to
// 01, in each record of `bytes` laid `stride` apart (one record for a stride
// of 0): GL then reads w as 1, unsigned and signed normalised alike, which is
// Direct3D's w for these types. Elements that end past `bytes` are left.
void givePackedElementsW(const D3DVERTEXELEMENT9* terminated, UINT stream, BYTE* bytes, size_t size, UINT stride);

// The elements of an FVF code in Direct3D's order (position, blend weights
// and indices, normal, point size, diffuse, specular, texture coordinate
// sets), all on stream 0, without the D3DDECL_END, and the vertex size in
// *vertexSize; false for a code without a position or with more than 8
// texture coordinate sets.
bool fvfElements(DWORD fvf, std::vector<D3DVERTEXELEMENT9>& elements, UINT* vertexSize = nullptr);
// Bytes of one vertex of an FVF code; 0 when fvfElements refuses it.
UINT fvfVertexSize(DWORD fvf);

// Reads the elements up to D3DDECL_END (at most MAXD3DDECLLENGTH) and checks
// them: known types, usages and methods, streams below 16, usage indexes up
// to 15, offsets on 4 bytes, no (usage, index) twice. False when they fail,
// with why in *problem.
bool readDeclaration(const D3DVERTEXELEMENT9* list, std::vector<D3DVERTEXELEMENT9>& elements, const char** problem);

}  // namespace platform::d3d9
