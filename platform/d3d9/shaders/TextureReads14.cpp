/*
 * Turns the texld and texcrd instructions of a ps_1_4 stream into moves from constants numbered
 * from 200, then gives those constants their meaning in the translated GLSL. rewrite edits a copy
 * of the tokens and records one entry in reads per replaced instruction; apply then works on the
 * GLSL made from that copy. The position in reads is the link between the two steps, so entry i
 * must stay paired with register 200 + i.
 */
#include "d3d9/shaders/TextureReads14.h"

namespace platform::d3d9::shaders {

namespace {

constexpr uint32_t kModifierDivideZ = 9;
constexpr uint32_t kModifierDivideW = 10;

// A constant register source, swizzle .xyzw, no modifier.
uint32_t constantSource(uint32_t number) { return 0x80000000u | (2u << 28) | (0xE4u << 16) | number; }

}  // namespace

bool TextureReads14::rewrite(const uint32_t* tokens, const MeasuredStream& measured, std::vector<uint32_t>& out,
                             std::string& error) {
    out.assign(tokens, tokens + measured.dwords);
    const size_t end = measured.dwords - 1;
    for (size_t at = 1; at < end;) {
        const uint32_t token = out[at];
        if ((token & 0xFFFF) == 0xFFFE) {
            // Bits 16 to 30 hold the comment's length: 0x0003FFFE is followed by 3 payload dwords,
            // so the walk moves on by 4.
            at += 1 + ((token >> 16) & 0x7FFF);
            continue;
        }
        const size_t count = parameterCount(out.data(), at, end, 1);
        const uint32_t opcode = token & 0xFFFF;
        if ((opcode == op::kTex || opcode == op::kTexcoord) && count == 2) {
            const uint32_t destination = out[at + 1];
            const uint32_t source = out[at + 2];
            const uint32_t type = registerType(source);
            const uint32_t modifier = (source >> 24) & 0x0F;
            if (registerType(destination) != reg::kTemp || (type != reg::kTexture && type != reg::kTemp) ||
                (modifier != 0 && modifier != kModifierDivideZ && modifier != kModifierDivideW)) {
                error = "ps_1_4 texture read with an operand form this device does not translate";
                return false;
            }
            const std::string prefix = type == reg::kTexture ? "gl_TexCoord[" : "ps_r";
            const std::string coordinate = prefix + std::to_string(registerNumber(source)) + (type == reg::kTexture ? "]" : "");
            const int target = int(registerNumber(destination));
            std::string projected = coordinate;
            // With this modifier, texld r0, t1 becomes texture2D(ps_s0, (gl_TexCoord[1] /
            // gl_TexCoord[1].z).xy): the destination's number also picks the sampler.
            if (modifier == kModifierDivideZ) {
                projected = "(" + coordinate + " / " + coordinate + ".z)";
            } else if (modifier == kModifierDivideW) {
                projected = "(" + coordinate + " / " + coordinate + ".w)";
            }
            Read read;
            read.destination = target;
            if (opcode == op::kTexcoord) {
                read.expression = projected;
            } else {
                read.expression = "texture2D(ps_s" + std::to_string(target) + ", " + projected + ".xy)";
                samplers |= 1u << (target & 31);
            }
            const uint32_t standIn = kStandInRegister + uint32_t(reads.size());
            reads.push_back(std::move(read));
            out[at] = op::kMov | (token & 0x40000000u);  // keeps the co-issue flag
            // The destination token is left as it was, so its write mask now applies to the move.
            out[at + 2] = constantSource(standIn);
        }
        at += 1 + count;
    }
    return true;
}

void TextureReads14::apply(std::string& glsl, std::vector<uint16_t>& floatRegisters) const {
    std::string declarations;
    for (size_t i = 0; i < reads.size(); ++i) {
        const std::string name = "ps_c" + std::to_string(kStandInRegister + i);
        // The trailing space keeps ps_c200 from matching a longer name such as ps_c2000.
        const std::string define = "#define " + name + " ";
        const size_t at = glsl.find(define);
        if (at != std::string::npos) {
            const size_t lineEnd = glsl.find('\n', at);
            glsl.replace(at, lineEnd - at, define + "(" + reads[i].expression + ")");
        }
        const std::string temp = "ps_r" + std::to_string(reads[i].destination);
        if (glsl.find("vec4 " + temp + ";") == std::string::npos && declarations.find("vec4 " + temp + ";") == std::string::npos) {
            declarations += "vec4 " + temp + ";\n";
        }
    }
    for (uint32_t bit = 0; bit < 32; ++bit) {
        const std::string sampler = "ps_s" + std::to_string(bit) + ";";
        if ((samplers & (1u << bit)) && glsl.find("sampler2D " + sampler) == std::string::npos) {
            declarations += "uniform sampler2D " + sampler + "\n";
        }
    }
    // GLSL needs #version ahead of any declaration. Text without a line break gives npos + 1,
    // which is 0, and the insert goes to the start.
    const size_t firstLine = glsl.find('\n') + 1;  // after #version
    glsl.insert(firstLine, declarations);
    for (uint16_t& reg : floatRegisters) {
        // 0xFFFF lies past the constant file, so the element uploads as zero. The test also
        // catches stage codes from 0xF000 up, so such codes survive only if they enter the map
        // after this step.
        if (reg >= kStandInRegister) {
            reg = 0xFFFF;
        }
    }
}

}  // namespace platform::d3d9::shaders
