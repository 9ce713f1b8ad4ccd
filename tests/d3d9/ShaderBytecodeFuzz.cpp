// libFuzzer target for shader bytecode as CreateVertexShader and
// CreatePixelShader take it: measured, then translated (MojoShader, the
// ps_1_4 rewrite, the compiled-GLSL record, the GLSL fix-ups). Any input must
// be refused with a message or give GLSL with a main; nothing may crash or
// read outside the stream.
//
// The input is followed by end tokens as far as the longest jump a token can
// make, so a stream that never ends in the input still ends in the buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "d3d9/shaders/CompiledContainer.h"
#include "d3d9/shaders/TokenStream.h"
#include "d3d9/shaders/Translation.h"

using namespace platform::d3d9::shaders;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint32_t> tokens((size + 3) / 4 + kMaxCommentDwords + 2, kEndToken);
    if (size % 4 != 0) {
        tokens[size / 4] = 0;  // a partial last dword is zero-padded
    }
    std::memcpy(tokens.data(), data, size);
    MeasuredStream measured;
    Translation translation;
    std::string error;
    if (!measureTokenStream(tokens.data(), measured, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (measured.dwords > tokens.size()) {
        std::abort();
    }
    if (!translate(tokens.data(), measured, translation, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (translation.glsl.find("void main()") == std::string::npos || translation.inputs.size() > 64) {
        std::abort();
    }
    return 0;
}
