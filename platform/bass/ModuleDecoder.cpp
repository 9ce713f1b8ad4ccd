// Tracker modules (.xm .it .s3m .mod .mtm .mo3 and the rest libopenmpt
// reads), rendered by libopenmpt at the channel's rate. Seeks are exact to
// the frame: libopenmpt seeks to a row, the rest is rendered and dropped.
#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "bass.h"
#include "bass/Decoder.h"

namespace bass {
namespace {

// Renders a tracker module held in memory to float frames at one fixed rate, mono or stereo.
// openModule parses the bytes, sets the interpolation filter and passes the library handle to a
// ModuleDecoder, which owns it from then on. The constructor works out length and type once, and
// openModule refuses a decoder whose length comes out as 0. Reading and both kinds of seek move
// the one position kept inside the library module, and seek itself renders through read, so calls
// on one decoder must not overlap.
constexpr size_t kScratchFrames = 1024;

// libopenmpt hands out an allocated string, so the text is copied before it is freed. A null
// result becomes an empty string.
std::string metadata(openmpt_module* module, const char* key) {
    const char* text = openmpt_module_get_metadata(module, key);
    std::string value = text ? text : "";
    openmpt_free_string(text);
    return value;
}

// Formats without a constant of their own here are reported as MOD, so the result is a usable type
// for whatever the library opened.
DWORD typeOfFormat(const std::string& type) {
    if (type == "xm") return BASS_CTYPE_MUSIC_XM;
    if (type == "it") return BASS_CTYPE_MUSIC_IT;
    if (type == "s3m") return BASS_CTYPE_MUSIC_S3M;
    if (type == "mtm") return BASS_CTYPE_MUSIC_MTM;
    return BASS_CTYPE_MUSIC_MOD;
}

class ModuleDecoder final : public Decoder {
public:
    ModuleDecoder(openmpt_module* module, unsigned rate, bool mono)
        : module_(module), rate_(rate), mono_(mono), scratch_(kScratchFrames * 2) {
        double seconds = openmpt_module_get_duration_seconds(module_);
        // Rounded to the nearest frame: 2.5 s at 44100 gives 110250. A duration that is infinite,
        // NaN or not positive becomes 0, which openModule turns into an error.
        length_ = std::isfinite(seconds) && seconds > 0 ? uint64_t(std::llround(seconds * rate_)) : 0;
        std::string type = metadata(module_, "type");
        // MO3 wraps another format, so the type of the wrapped module is looked up and the MO3 bit
        // added to it: an "xm" inside gives BASS_CTYPE_MUSIC_XM | BASS_CTYPE_MUSIC_MO3.
        type_ = type == "mo3" ? typeOfFormat(metadata(module_, "originaltype")) | BASS_CTYPE_MUSIC_MO3 : typeOfFormat(type);
    }
    ~ModuleDecoder() override { openmpt_module_destroy(module_); }

    unsigned channels() const override { return mono_ ? 1 : 2; }
    unsigned rate() const override { return rate_; }
    uint64_t length() const override { return length_; }
    DWORD channelType() const override { return type_; }

    size_t read(float* out, size_t frames) override {
        return mono_ ? openmpt_module_read_float_mono(module_, int32_t(rate_), frames, out)
                     : openmpt_module_read_interleaved_float_stereo(module_, int32_t(rate_), frames, out);
    }

    bool seek(uint64_t frame) override {
        // libopenmpt lands on the start of the row at or after the time it is
        // given; stepping back until it lands at or before the frame leaves a
        // remainder to render.
        const double target = double(frame) / rate_;
        // With rows 0.12 s apart and a target of 1.02 s, asking for 1.02 and then 0.97 lands on
        // 1.08, and asking for 0.92 lands on 0.96. The remaining 0.06 s, 2646 frames at 44100, is
        // rendered and dropped.
        double back = 0.0;
        double reached = 0.0;
        for (;;) {
            const double asked = std::max(0.0, target - back);
            reached = openmpt_module_set_position_seconds(module_, asked);
            // The second test guarantees an end: back doubles until it passes the target, asked is
            // then clamped to 0, and there is no earlier place to try.
            if (reached <= target || asked == 0.0) {
                break;
            }
            back = back == 0.0 ? 0.05 : back * 2.0;
        }
        const uint64_t reachedFrame = reached > 0 ? uint64_t(std::llround(reached * rate_)) : 0;
        skip(frame > reachedFrame ? frame - reachedFrame : 0);
        return true;
    }

    bool hasOrders() const override { return true; }
    DWORD orderCount() const override { return DWORD(openmpt_module_get_num_orders(module_)); }
    DWORD currentOrderRow() const override {
        // The order goes in the low 16 bits and the row in the high 16, so order 3, row 16 is
        // 0x00100003. BASS_ChannelSetPosition unpacks the same layout.
        auto order = DWORD(openmpt_module_get_current_order(module_)) & 0xFFFF;
        auto row = DWORD(openmpt_module_get_current_row(module_)) & 0xFFFF;
        return order | (row << 16);
    }
    // Only the order is checked here; the row goes to the library as given. On failure frame is
    // left untouched, otherwise it receives the time reached, in frames and no later than length_.
    bool seekOrderRow(unsigned order, unsigned row, uint64_t& frame) override {
        if (order >= orderCount()) {
            return false;
        }
        double seconds = openmpt_module_set_position_order_row(module_, int32_t(order), int32_t(row));
        frame = seconds > 0 ? std::min(length_, uint64_t(std::llround(seconds * rate_))) : 0;
        return true;
    }

private:
    void skip(uint64_t frames) {
        while (frames > 0) {
            // scratch_ has room for kScratchFrames stereo frames, so a chunk of this size fits in
            // mono as well.
            size_t chunk = size_t(std::min<uint64_t>(frames, kScratchFrames));
            if (read(scratch_.data(), chunk) == 0) {
                return;
            }
            frames -= chunk;
        }
    }

    openmpt_module* module_;
    unsigned rate_;
    bool mono_;
    uint64_t length_ = 0;
    DWORD type_ = BASS_CTYPE_MUSIC_MOD;
    std::vector<float> scratch_;
};

}  // namespace

DecoderResult openModule(const Bytes& data, unsigned rate, bool mono, DWORD flags) {
    // Seeks restart the samples that would be sounding at the new position.
    const openmpt_module_initial_ctl controls[] = {{"seek.sync_samples", "1"}, {"play.at_end", "stop"}, {nullptr, nullptr}};
    int error = 0;
    openmpt_module* module = openmpt_module_create_from_memory2(data.data(), data.size(), openmpt_log_func_silent, nullptr,
                                                                openmpt_error_func_ignore, nullptr, &error, nullptr, controls);
    if (!module) {
        return {nullptr, error == OPENMPT_ERROR_OUT_OF_MEMORY ? BASS_ERROR_MEM : BASS_ERROR_FILEFORM};
    }
    // The first test wins if both flags are set; with neither, the library's default filter stays.
    if (flags & BASS_MUSIC_NONINTER) {
        openmpt_module_set_render_param(module, OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH, 1);
    } else if (flags & BASS_MUSIC_SINCINTER) {
        openmpt_module_set_render_param(module, OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH, 8);
    }
    auto decoder = std::make_unique<ModuleDecoder>(module, rate, mono);
    // Returning here destroys the decoder, and its destructor frees the module.
    if (decoder->length() == 0) {
        return {nullptr, BASS_ERROR_FILEFORM};  // nothing to play
    }
    return {std::move(decoder), BASS_OK};
}

}  // namespace bass
