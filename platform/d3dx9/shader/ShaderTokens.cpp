#include "d3dx9/shader/ShaderTokens.h"

namespace platform::d3dx9 {

namespace {

constexpr DWORD kEnd = 0x0000FFFF;
constexpr DWORD kComment = 0xFFFE;

// The length in dwords of the instruction at token (with its operands), for
// the opcodes whose length the stream itself tells: comments, and from model
// 2.0 on every instruction through bits 24..27.
size_t instructionLength(DWORD token, DWORD version) {
    if ((token & 0xFFFF) == kComment) {
        return 1 + ((token >> 16) & 0x7FFF);
    }
    if (((version >> 8) & 0xFF) >= 2) {
        return 1 + ((token >> 24) & 0x0F);
    }
    return 0;  // model 1.x: operands run until the next token with bit 31 clear
}

}  // namespace

bool isShaderVersion(DWORD token) {
    DWORD kind = token & 0xFFFF0000u;
    return (kind == 0xFFFE0000u || kind == 0xFFFF0000u) && ((token >> 8) & 0xFF) <= 3;
}

std::optional<size_t> shaderLength(const DWORD* function) {
    if (!function || !isShaderVersion(function[0])) {
        return std::nullopt;
    }
    const DWORD version = function[0];
    size_t at = 1;
    while (at < kMaxShaderDwords) {
        DWORD token = function[at];
        if (token == kEnd) {
            return at + 1;
        }
        size_t length = instructionLength(token, version);
        if (length == 0) {  // 1.x: skip the operand tokens (bit 31 set)
            ++at;
            while (at < kMaxShaderDwords && (function[at] & 0x80000000u)) {
                ++at;
            }
            continue;
        }
        at += length;
    }
    return std::nullopt;
}

std::optional<TokenSpan> findComment(const DWORD* function, DWORD fourCC) {
    std::optional<size_t> length = shaderLength(function);
    if (!length) {
        return std::nullopt;
    }
    const DWORD version = function[0];
    for (size_t at = 1; at + 1 < *length;) {
        DWORD token = function[at];
        if ((token & 0xFFFF) == kComment) {
            size_t dwords = (token >> 16) & 0x7FFF;
            if (at + 1 + dwords > *length) {
                return std::nullopt;
            }
            if (dwords >= 1 && function[at + 1] == fourCC) {
                return TokenSpan{function + at + 2, dwords - 1};
            }
            at += 1 + dwords;
        } else {
            size_t step = instructionLength(token, version);
            at += step ? step : 1;
        }
    }
    return std::nullopt;
}

std::vector<DWORD> writeShaderTokens(DWORD version, const std::vector<std::vector<uint32_t>>& comments) {
    std::vector<DWORD> tokens{version};
    for (const auto& payload : comments) {
        tokens.push_back(kComment | DWORD(payload.size()) << 16);
        tokens.insert(tokens.end(), payload.begin(), payload.end());
    }
    tokens.push_back(kEnd);
    return tokens;
}

}  // namespace platform::d3dx9
