// Shaders compiled from HLSL travel as GLSL inside a token stream that looks
// like Direct3D 9 bytecode to a module (platform-internal).
//
// D3DX's compiler hands back:
//
//   version token              0xFFFE0200 (vs_2_0), 0xFFFF0300 (ps_3_0), ...
//   comment "CTAB" ...          the constant table (optional for the device)
//   comment "TVGL" record       the record below
//   end token                  0x0000FFFF
//
// A comment token is 0x0000FFFE | (payload dwords << 16); its payload follows.
// The TVGL payload is, in little-endian dwords:
//
//   CompiledRecordHeader        fourcc 'TVGL', layout, counts and offsets
//   CompiledInput[inputCount]   the vertex inputs (empty for pixel shaders)
//   GLSL source bytes           sourceBytes of text, then zero padding to a dword
//
// Offsets count bytes from the start of the header (the fourcc). The GLSL is
// written the way the device's translation of bytecode is:
//   - uniforms `vs_uniforms_vec4[N]`, `vs_uniforms_ivec4[N]`, `vs_uniforms_bool[N]`
//     and the `ps_` forms, register n at element n (only the ones used need be
//     declared, the array may be shorter than 256);
//   - samplers `vs_s0`..`vs_s3` and `ps_s0`..`ps_s15`, sampler register n;
//   - vertex inputs are attributes named in the input list;
//   - outputs and varyings: gl_Position (Direct3D's clip space: the device adds
//     its y flip, depth range and half-pixel fix-ups itself), gl_FrontColor
//     and gl_FrontSecondaryColor / gl_Color and gl_SecondaryColor for COLOR0-1,
//     gl_TexCoord[n] for TEXCOORDn (n < 8), gl_FogFragCoord for FOG,
//     gl_PointSize for PSIZE, gl_FragColor or gl_FragData[n] for COLORn;
//   - any `#version` this context compiles (110, 120, 330 compatibility), with
//     `void main()` as its entry point.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::d3d9::shaders {

constexpr uint32_t fourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

constexpr uint32_t kConstantTableFourCC = fourCC('C', 'T', 'A', 'B');
constexpr uint32_t kCompiledFourCC = fourCC('T', 'V', 'G', 'L');
constexpr uint32_t kCompiledLayout = 1;
constexpr uint32_t kEndToken = 0x0000FFFF;
constexpr uint32_t kCommentOpcode = 0xFFFE;
constexpr uint32_t kMaxCommentDwords = 0x7FFF;  // what a comment token's length field holds

struct CompiledRecordHeader {
    uint32_t fourcc;       // kCompiledFourCC
    uint32_t layout;       // kCompiledLayout
    uint32_t inputOffset;  // bytes from the fourcc to the first CompiledInput
    uint32_t inputCount;
    uint32_t sourceOffset;  // bytes from the fourcc to the GLSL text
    uint32_t sourceBytes;   // without padding or terminator
};
static_assert(sizeof(CompiledRecordHeader) == 24);

struct CompiledInput {
    uint8_t usage;       // D3DDECLUSAGE
    uint8_t usageIndex;  // 0..15
    uint8_t reserved[2];
    char name[28];  // the attribute's GLSL name, NUL-terminated
};
static_assert(sizeof(CompiledInput) == 32);

struct CompiledShader {
    std::vector<CompiledInput> inputs;
    std::string source;
};

// The TVGL payload for a shader, as dwords to follow a comment token. Empty
// when it does not fit one comment (the GLSL is longer than about 128 KiB) or
// an input name does not fit its field.
inline std::vector<uint32_t> compiledPayload(const CompiledShader& shader) {
    const size_t inputBytes = shader.inputs.size() * sizeof(CompiledInput);
    const size_t total = sizeof(CompiledRecordHeader) + inputBytes + shader.source.size();
    const size_t dwords = (total + 3) / 4;
    if (dwords > kMaxCommentDwords) {
        return {};
    }
    for (const CompiledInput& input : shader.inputs) {
        if (std::memchr(input.name, 0, sizeof input.name) == nullptr) {
            return {};
        }
    }
    std::vector<uint32_t> payload(dwords, 0);
    CompiledRecordHeader header{kCompiledFourCC, kCompiledLayout, uint32_t(sizeof header), uint32_t(shader.inputs.size()),
                                uint32_t(sizeof header + inputBytes), uint32_t(shader.source.size())};
    auto* bytes = reinterpret_cast<unsigned char*>(payload.data());
    std::memcpy(bytes, &header, sizeof header);
    if (inputBytes > 0) {
        std::memcpy(bytes + header.inputOffset, shader.inputs.data(), inputBytes);
    }
    std::memcpy(bytes + header.sourceOffset, shader.source.data(), shader.source.size());
    return payload;
}

// Reads a TVGL payload (the dwords after its comment token); nothing when the
// record is not one or any of its parts lies outside the payload.
inline std::optional<CompiledShader> readCompiledPayload(const uint32_t* payload, size_t dwords) {
    const size_t bytes = dwords * 4;
    CompiledRecordHeader header;
    if (bytes < sizeof header) {
        return std::nullopt;
    }
    std::memcpy(&header, payload, sizeof header);
    if (header.fourcc != kCompiledFourCC || header.layout != kCompiledLayout) {
        return std::nullopt;
    }
    const uint64_t inputEnd = uint64_t(header.inputOffset) + uint64_t(header.inputCount) * sizeof(CompiledInput);
    const uint64_t sourceEnd = uint64_t(header.sourceOffset) + header.sourceBytes;
    if (inputEnd > bytes || sourceEnd > bytes || header.sourceBytes == 0) {
        return std::nullopt;
    }
    const auto* base = reinterpret_cast<const unsigned char*>(payload);
    CompiledShader shader;
    shader.inputs.resize(header.inputCount);
    if (header.inputCount > 0) {
        std::memcpy(shader.inputs.data(), base + header.inputOffset, header.inputCount * sizeof(CompiledInput));
    }
    for (CompiledInput& input : shader.inputs) {
        input.name[sizeof input.name - 1] = '\0';
    }
    shader.source.assign(reinterpret_cast<const char*>(base + header.sourceOffset), header.sourceBytes);
    return shader;
}

}  // namespace platform::d3d9::shaders
