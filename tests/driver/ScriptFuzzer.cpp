// libFuzzer target: any bytes given to the script reader give a result or
// diagnostics, never a crash, an overrun or a hang; a script that reads
// also plays its timeline forward and backward.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ScriptReader.h"
#include "TimelinePlayer.h"
#include "Tracks.h"

namespace {

struct NullTarget : demoxml::TimelineTarget {
    void bankChanged(uint32_t, const std::vector<uint32_t>&) override {}
    void activeChanged(uint32_t, bool) override {}
    void trigger(uint32_t, uint8_t) override {}
    void shownSince(uint32_t, float) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    demoxml::ReadResult result = demoxml::readScript(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const demoxml::Diagnostic& diagnostic : result.errors) {
        if (diagnostic.message.empty()) {
            __builtin_trap();
        }
    }
    if (result.ok()) {
        NullTarget target;
        demoxml::TimelinePlayer player(result.script, target);
        player.start();
        for (float time : {0.0f, 2.5f, 1e6f, -3.0f, 1.0f}) {
            player.advance(time);
            player.seek(time * 0.5f);
        }
        for (const demoxml::TrackEntry& track : result.script.tracks) {
            for (float time : {-1.0f, 0.0f, 3.5f, 1e7f}) {
                if (!std::isfinite(demoxml::valueAt(track.keys, time))) {
                    __builtin_trap();
                }
            }
        }
    }
    return 0;
}
