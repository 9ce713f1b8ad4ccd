// Reading Direct3D 9 shader token streams before anything else does: their
// length, version and comment blocks (platform-internal).
//
// CreateVertexShader and CreatePixelShader receive a pointer without a size,
// so the stream is measured by walking its tokens to the end token, within a
// bound; the translator is then handed exactly that many bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::d3d9::shaders {

// Longest stream accepted, in dwords (instructions of the longest 3.0 shaders
// with their constant tables and an embedded GLSL record fit many times).
constexpr size_t kMaxTokenStreamDwords = size_t(1) << 20;

struct StreamVersion {
    bool vertex = false;
    int major = 0;
    int minor = 0;
};

struct MeasuredStream {
    StreamVersion version;
    size_t dwords = 0;  // with the version and end tokens
};

// Measures the stream; false with a message naming the fault when it is not
// a shader of models 1.1 to 3.0 ending within the bound.
bool measureTokenStream(const uint32_t* tokens, MeasuredStream& measured, std::string& error);

// Calls visit(opcodeToken, parameters, parameterCount) for each instruction of
// a measured stream (comments skipped), in order.
template <typename Visit>
void forEachInstruction(const uint32_t* tokens, const MeasuredStream& measured, Visit&& visit);

// The payload of the first comment whose payload begins with fourcc, or null.
const uint32_t* findComment(const uint32_t* tokens, const MeasuredStream& measured, uint32_t fourcc, size_t& dwords);

// How many parameter tokens follow the instruction token at tokens[at]; for
// model 1 streams the parameters carry no count and are walked instead.
size_t parameterCount(const uint32_t* tokens, size_t at, size_t end, int major);

// A parameter token's register type (D3DSHADER_PARAM_REGISTER_TYPE) and number.
constexpr uint32_t registerType(uint32_t parameter) { return ((parameter >> 28) & 7) | ((parameter >> 8) & 0x18); }
constexpr uint32_t registerNumber(uint32_t parameter) { return parameter & 0x7FF; }

// The register types and opcodes the passes over the stream look for.
namespace reg {
constexpr uint32_t kTemp = 0, kInput = 1, kConst = 2, kTexture = 3, kConst2 = 11, kConst3 = 12, kConst4 = 13;
}
namespace op {
constexpr uint32_t kMov = 0x01, kAdd = 0x02, kSub = 0x03, kMad = 0x04, kMul = 0x05, kRsq = 0x07, kDp3 = 0x08,
                   kMin = 0x0A, kMax = 0x0B, kLrp = 0x12, kCnd = 0x50, kCmp = 0x58, kDcl = 0x1F, kSgn = 0x22, kNrm = 0x24,
                   kDefB = 0x2F, kDefI = 0x30, kTexcoord = 0x40, kTexkill = 0x41, kTex = 0x42, kTexbem = 0x43,
                   kTexbeml = 0x44, kTexreg2ar = 0x45, kTexreg2gb = 0x46, kDef = 0x51, kTexreg2rgb = 0x52,
                   kTexdp3tex = 0x53, kTexm3x2depth = 0x54, kTexdp3 = 0x55, kTexm3x3 = 0x56, kTexdepth = 0x57,
                   kBem = 0x59;
}

template <typename Visit>
void forEachInstruction(const uint32_t* tokens, const MeasuredStream& measured, Visit&& visit) {
    const size_t end = measured.dwords - 1;
    for (size_t at = 1; at < end;) {
        const uint32_t token = tokens[at];
        if ((token & 0xFFFF) == 0xFFFE) {
            at += 1 + ((token >> 16) & 0x7FFF);
            continue;
        }
        const size_t count = parameterCount(tokens, at, end, measured.version.major);
        visit(token, tokens + at + 1, count);
        at += 1 + count;
    }
}

}  // namespace platform::d3d9::shaders
