// What the compiler's intermediate code no longer tells: the registers the
// source binds its globals to (": register(c4)"), which globals are declared
// bool, and the values they start with.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace platform::d3dx9 {

struct DeclaredGlobal {
    std::string typeName;       // "float4", "bool", "sampler2D", ...
    char registerKind = 0;      // 'c', 'b', 'i', 's' when the source binds one
    unsigned registerIndex = 0;
    std::vector<float> initialValue;  // the numbers of a constant initialiser
};

// Globals by name, from declarations at the start of a line outside braces.
std::map<std::string, DeclaredGlobal> scanGlobals(const std::string& source);

}  // namespace platform::d3dx9
