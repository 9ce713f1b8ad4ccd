// Shader assembly for the benchmarks: the bench ends when its own shader
// text does not assemble.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "d3d9.h"
#include "d3d9/shaders/Assembly.h"

inline std::vector<DWORD> assembled(const std::string& text) {
    std::vector<uint32_t> tokens;
    std::string error;
    if (!platform::d3d9::shaders::assembleShader(text, tokens, error)) {
        std::fprintf(stderr, "bench shader: %s\n", error.c_str());
        std::exit(1);
    }
    return {tokens.begin(), tokens.end()};
}
