// Model 1 pixel shader instructions MojoShader does not translate: texld,
// texcrd and bem of ps_1_4, texdepth, and of ps_1_1 to 1_3 texcoord,
// texreg2ar, texreg2gb, texreg2rgb, texdp3, texdp3tex, texm3x3 and
// texm3x2depth. Each is replaced by a move from a constant register no
// shader can name (c200 and up), and that constant's definition in the GLSL
// then becomes the sampling, coordinate or depth expression (platform-internal).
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

    // Puts the reads into MojoShader's GLSL and gives their stand-in
    // registers' elements of the float register map what they upload
    // (nothing, 0xFFFF, or a stage's bump matrix).
    void apply(std::string& glsl, std::vector<uint16_t>& floatRegisters) const;

private:
    struct Read {
        std::string expression;  // "$uniform" names the stand-in's own element
        uint32_t destination = 0;  // the register token written
        uint16_t upload = 0xFFFF;
    };
    // The read an instruction stands for; false when it is none, or with a
    // message when its operands are a form this device does not translate.
    bool readOf(uint32_t opcode, const uint32_t* parameters, size_t count, bool model14, Read& read, std::string& error);
    bool readOf14(uint32_t opcode, const uint32_t* parameters, Read& read, std::string& error);
    std::string sample(uint32_t stage, const std::string& coordinates);
    std::vector<Read> reads;
    uint32_t samplers = 0;
    bool writesDepth = false;
};

// The first stand-in constant register.
constexpr uint16_t kStandInRegister = 200;

}  // namespace platform::d3d9::shaders
