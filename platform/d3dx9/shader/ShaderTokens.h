// Shader token streams: the version token, comment tokens and the end token,
// read within a bound (a module may hand any pointer with a truncated or
// endless stream behind it) and written for the compiler's output.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "windows.h"

namespace platform::d3dx9 {

// A stream is read at most this many dwords far (1 MiB), where D3DX would
// read on until it finds the end token.
constexpr size_t kMaxShaderDwords = 1u << 18;

struct TokenSpan {
    const DWORD* data = nullptr;
    size_t dwords = 0;
};

bool isShaderVersion(DWORD token);
// The dwords up to and with the end token; nothing when none is found.
std::optional<size_t> shaderLength(const DWORD* function);
// The payload (after fourCC) of the first comment whose payload starts with fourCC.
std::optional<TokenSpan> findComment(const DWORD* function, DWORD fourCC);

// A stream of version, comments (each payload's dwords) and end.
std::vector<DWORD> writeShaderTokens(DWORD version, const std::vector<std::vector<uint32_t>>& comments);

}  // namespace platform::d3dx9
