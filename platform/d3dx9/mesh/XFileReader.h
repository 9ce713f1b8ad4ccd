// .x files, text and binary, read into one MeshData: every Mesh of the file
// (inside Frames or not) with its normals, texture coordinates and materials,
// moved by the Frames' transforms and merged (platform-internal). The reader
// never reads past the data, checks every count against what the data can
// still hold before it allocates, and bounds the nesting of objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "d3dx9/mesh/MeshData.h"

namespace platform::d3dx9 {

constexpr unsigned kXFileMaxDepth = 64;

// False with a message saying where and why ("line 12: face 3 names vertex 9
// of 8", "binary token 77 at byte 310 unknown", ...).
bool readXFile(const uint8_t* data, size_t size, MeshData& mesh, std::string& error);

}  // namespace platform::d3dx9
