// Cylindrical texture wrapping (D3DRS_WRAP0..7): a wrapped coordinate of a
// triangle takes the short way round between its corners, so a texture
// wrapped around a cylinder or sphere meets itself at the seam instead of
// running back across the whole texture (platform-internal).
#pragma once

#include <cstdint>
#include <vector>

#include "d3d9.h"

namespace platform::d3d9 {

// The WRAP0..7 render states, one per vertex coordinate set
// (D3DWRAPCOORD_0..3 for its u, v, w and fourth component).
struct WrapFlags {
    DWORD sets[8] = {};
    bool any() const {
        for (DWORD set : sets) {
            if (set != 0) {
                return true;
            }
        }
        return false;
    }
};

// Gives each triangle of an indexed triangle list vertices of its own and
// moves the wrapped components of its second and third corners by whole
// numbers to within half of the first corner's, which sampling with
// repetition cannot tell apart except along the edge taken.
void wrapTriangles(const std::vector<BYTE>& vertices, const std::vector<uint32_t>& indices, UINT stride,
                   const D3DVERTEXELEMENT9* elements, const WrapFlags& wrap, std::vector<BYTE>& wrappedVertices,
                   std::vector<uint32_t>& wrappedIndices);

}  // namespace platform::d3d9
