// Model 1 pixel shader texture instructions MojoShader does not translate:
// texld and texcrd of ps_1_4, texcoord of ps_1_1 to 1_3 and texdepth. Each is
// replaced by a move from a constant register no shader can name (c200 and
// up), and that constant's definition in the GLSL then becomes the sampling,
// coordinate or depth expression (platform-internal).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "d3d9/shaders/TokenStream.h"

namespace platform::d3d9::shaders {

class TextureReads {
public:
    // Copies the stream with its texture reads replaced (out holds the whole
    // copy, end token and all); false with a message when a read uses a form
    // this device does not offer.
    bool rewrite(const uint32_t* tokens, const MeasuredStream& measured, std::vector<uint32_t>& out, std::string& error);

    // Puts the reads into MojoShader's GLSL and marks their stand-in registers
    // as nothing to upload (0xFFFF) in the float register map.
    void apply(std::string& glsl, std::vector<uint16_t>& floatRegisters) const;

private:
    struct Read {
        std::string expression;
        uint32_t destination = 0;  // the register token written
    };
    bool readOf14(uint32_t opcode, const uint32_t* parameters, Read& read, std::string& error);
    std::vector<Read> reads;
    uint32_t samplers = 0;
    bool writesDepth = false;
};

// The first stand-in constant register.
constexpr uint16_t kStandInRegister = 200;

}  // namespace platform::d3d9::shaders
