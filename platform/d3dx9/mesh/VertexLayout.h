// Vertex layouts as D3DX sees them (platform-internal): declarations from
// FVF codes and back, element sizes, and where a usage lies in a vertex.
#pragma once

#include <cstdint>
#include <vector>

#include "d3dx9.h"

namespace platform::d3dx9 {

using Declaration = std::vector<D3DVERTEXELEMENT9>;  // without the end marker

// False for an FVF with bits D3DX does not know.
bool declarationFromFvf(DWORD fvf, Declaration& out);
// 0 when the declaration has no FVF equivalent.
DWORD fvfFromDeclaration(const Declaration& declaration);
// Up to the end marker, at most MAXD3DDECLLENGTH elements.
Declaration readDeclaration(const D3DVERTEXELEMENT9* elements);
UINT elementSize(BYTE type);  // 0 for D3DDECLTYPE_UNUSED or an unknown type
UINT vertexSize(const Declaration& declaration, DWORD stream = 0);
// The element of that usage, or null.
const D3DVERTEXELEMENT9* findElement(const Declaration& declaration, BYTE usage, BYTE usageIndex = 0);

}  // namespace platform::d3dx9
