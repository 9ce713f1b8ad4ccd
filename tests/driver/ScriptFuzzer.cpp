// libFuzzer target: any bytes given to the script reader give a result or
// diagnostics, never a crash, an overrun or a hang.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ScriptReader.h"
#include "TimelinePlayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    demoxml::ReadResult result = demoxml::readScript(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const demoxml::Diagnostic& diagnostic : result.errors) {
        if (diagnostic.message.empty()) {
            __builtin_trap();
        }
    }
    return 0;
}
