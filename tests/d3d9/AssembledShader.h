// Shader assembly to bytecode for the pixel tests, failing the test with the
// assembler's message when it refuses the source.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "d3d9.h"
#include "d3d9/shaders/Assembly.h"

namespace d3d9test {

inline std::vector<DWORD> assembledShader(const std::string& source) {
    std::vector<uint32_t> tokens;
    std::string error;
    EXPECT_TRUE(platform::d3d9::shaders::assembleShader(source, tokens, error)) << error << "\n" << source;
    return {tokens.begin(), tokens.end()};
}

}  // namespace d3d9test
