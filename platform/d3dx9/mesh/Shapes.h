// The stock shapes as CPU meshes: positions and unit normals, triangles
// clockwise seen from outside (Direct3D's front faces), one subset
// (platform-internal). Sizes are checked by the callers.
#pragma once

#include <cstdint>

#include "d3dx9/mesh/MeshData.h"

namespace platform::d3dx9 {

// Width along x, height along y, depth along z, centred on the origin:
// 24 vertices (four per side, sides in the order -x, +y, +x, -y, +z, -z), 12 triangles.
MeshData makeBox(float width, float height, float depth);
// Around the z axis: a vertex at +z, stacks - 1 rings of slices vertices from
// +z towards -z, a vertex at -z; 2 * slices * (stacks - 1) triangles.
MeshData makeSphere(float radius, uint32_t slices, uint32_t stacks);
// Along z from -length/2 (radius1) to +length/2 (radius2), closed by two caps.
MeshData makeCylinder(float radius1, float radius2, float length, uint32_t slices, uint32_t stacks);
// In the xy plane around z: rings around the centre, sides around the tube
// of radius innerRadius whose centre line has radius outerRadius.
MeshData makeTorus(float innerRadius, float outerRadius, uint32_t sides, uint32_t rings);
// In the xy plane, facing +z: a centre vertex and one per corner, sides triangles.
MeshData makePolygon(float length, uint32_t sides);
// Newell's teapot: y up, spout towards +x, centred on the origin, 3.15 units
// tall by the original data halved; each of its 32 patches tessellated.
MeshData makeTeapot();

}  // namespace platform::d3dx9
