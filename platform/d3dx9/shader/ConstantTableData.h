// The constant table inside a shader: the payload of its "CTAB" comment in
// Direct3D's documented layout (a header, one record per constant, type
// records, names and default values, every offset counted from the header).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "d3dx9/shader/ShaderConstant.h"

namespace platform::d3dx9 {

struct ConstantTableContents {
    std::string creator;
    std::string target;  // "vs_2_0", ...
    DWORD version = 0;
    std::vector<ShaderConstant> constants;
};

// The payload's bytes, starting with the header (the "CTAB" fourcc goes before them).
std::vector<unsigned char> writeConstantTable(const ConstantTableContents& contents);

// Reads a table; nothing when a record or string lies outside the bytes.
std::optional<ConstantTableContents> readConstantTable(const unsigned char* bytes, size_t size);

}  // namespace platform::d3dx9
