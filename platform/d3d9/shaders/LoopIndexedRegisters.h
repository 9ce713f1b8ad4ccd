// Registers of model 3.0 shaders indexed by the loop counter, where
// MojoShader indexes only the float constants: outputs written as
// o[aL + n] (vs_3_0) and inputs read as v[aL + n] (vs_3_0, ps_3_0). Each
// such operand becomes a temp register of its own, after the last one the
// stream names; in the GLSL, a write of that temp is followed by the write
// of the declared output aL + n picks, and before a read the temp receives
// the declared input aL + n picks (platform-internal).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "d3d9/shaders/TokenStream.h"

namespace platform::d3d9::shaders {

class LoopIndexedRegisters {
public:
    // Copies the stream with its loop-indexed operands replaced into out and
    // measures the copy; false (out untouched) when it has none.
    bool rewrite(const uint32_t* tokens, const MeasuredStream& measured, std::vector<uint32_t>& out,
                 MeasuredStream& rewritten);

    // Puts the picks into MojoShader's GLSL of the rewritten stream.
    void apply(std::string& glsl) const;

private:
    struct Site {
        uint32_t temp = 0;
        uint32_t base = 0;  // n of [aL + n]
        uint32_t mask = 0xF;  // the components an output site writes
        bool output = false;
    };
    std::vector<Site> sites;
    std::vector<uint32_t> inputs, outputs;  // the declared registers
    std::string prefix;  // "vs_" or "ps_"
};

}  // namespace platform::d3d9::shaders
