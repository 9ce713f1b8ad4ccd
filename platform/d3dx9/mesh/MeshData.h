// A triangle mesh on the CPU, as the .x reader, the stock shapes and the
// optimiser hand it around before it becomes an ID3DXMesh (platform-internal).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::d3dx9 {

struct Float3 {
    float x, y, z;
};
struct Float2 {
    float u, v;
};

struct MeshMaterial {
    float diffuse[4] = {1, 1, 1, 1};
    float power = 0;
    float specular[3] = {0, 0, 0};
    float emissive[3] = {0, 0, 0};
    std::string textureFile;  // empty for none
};

struct MeshData {
    std::vector<Float3> positions;
    std::vector<Float3> normals;      // empty, or one per position
    std::vector<Float2> texcoords;    // empty, or one per position
    std::vector<uint32_t> indices;    // three per triangle, clockwise seen from the front
    std::vector<uint32_t> attributes; // one per triangle: its material (subset) number
    std::vector<MeshMaterial> materials;

    size_t vertexCount() const { return positions.size(); }
    size_t faceCount() const { return indices.size() / 3; }
};

}  // namespace platform::d3dx9
