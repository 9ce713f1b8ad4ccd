// Effect and shader source readers under arbitrary input: the effect
// tokenizer and parser, the scan of a shader's global declarations, and the
// reader of the constant table a shader carries.
#include <cstddef>
#include <cstdint>
#include <string>

#include "d3dx9/effect/EffectDescription.h"
#include "d3dx9/shader/ConstantTableData.h"
#include "d3dx9/shader/SourceScan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    platform::d3dx9::fx::EffectDescription effect;
    std::string error;
    if (platform::d3dx9::fx::parseEffect(text, "fuzz.fx", effect, error) && effect.hlsl.size() != text.size()) {
        __builtin_trap();  // the shader compiler's copy keeps every offset
    }
    platform::d3dx9::scanGlobals(text);
    platform::d3dx9::readConstantTable(data, size);
    return 0;
}
