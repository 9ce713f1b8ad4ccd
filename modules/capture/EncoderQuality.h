// EncoderQuality: how hard the encoder works on the look of an H.264 video
// (.mp4, .mkv, .mov, .m4v), as x264's preset and constant rate factor (lower
// is better looking and larger); other containers get ffmpeg's own
// settings. The capture takes it by name, and the driver checks the name
// of a script's or the command line's quality with it.
#pragma once

#include <cctype>
#include <string_view>

namespace tarvine::fx {

struct EncoderQuality {
    const char* name;
    const char* preset;
    int rateFactor;
};

// Measured on the bundled demo at 1920 x 1080 (docs/demo.md): normal has
// the look of x264's own default (medium, CRF 23) at a third of its
// encoding time, for a file half as large again (past superfast the file
// grows several times for little time); draft is the fastest, high looks
// better than the default in about its file size, slowly.
inline constexpr EncoderQuality encoderQualities[] = {
    {"draft", "ultrafast", 23},
    {"normal", "superfast", 23},
    {"high", "slow", 20},
};
inline constexpr const EncoderQuality& normalQuality = encoderQualities[1];
// The names, for messages.
inline constexpr const char* qualityNames = "draft, normal or high";

// The quality of that name (any case), null for none.
inline const EncoderQuality* findQuality(std::string_view name) {
    for (const EncoderQuality& quality : encoderQualities) {
        std::string_view known = quality.name;
        bool same = known.size() == name.size();
        for (size_t i = 0; same && i < name.size(); ++i) {
            same = std::tolower(static_cast<unsigned char>(name[i])) == known[i];
        }
        if (same) return &quality;
    }
    return nullptr;
}

}  // namespace tarvine::fx
