// Mono channels of stereo (or wider) streams: the average of the channels.
#include <algorithm>

#include "bass/Decoder.h"

namespace bass {
namespace {

// Turns a decoder of several channels into a mono one by averaging the samples of each frame. One
// source frame makes one output frame, so rate, length and seek positions pass straight through.
// downmixToMono takes over the decoder it is given and hands a mono one back unwrapped.
constexpr size_t kChunkFrames = 1024;

class MonoDownmix final : public Decoder {
public:
    explicit MonoDownmix(std::unique_ptr<Decoder> source)
        : source_(std::move(source)), scratch_(kChunkFrames * source_->channels()) {}

    unsigned channels() const override { return 1; }
    unsigned rate() const override { return source_->rate(); }
    uint64_t length() const override { return source_->length(); }
    bool seek(uint64_t frame) override { return source_->seek(frame); }
    DWORD channelType() const override { return source_->channelType(); }
    DWORD originalBits() const override { return source_->originalBits(); }

    size_t read(float* out, size_t frames) override {
        const unsigned width = source_->channels();
        size_t done = 0;
        while (done < frames) {
            // A short read is not taken as the end; the loop asks again until the request is
            // filled or the source returns 0.
            size_t got = source_->read(scratch_.data(), std::min(frames - done, kChunkFrames));
            for (size_t i = 0; i < got; ++i) {
                float sum = 0.0f;
                for (unsigned c = 0; c < width; ++c) {
                    sum += scratch_[i * width + c];
                }
                // Dividing by the width keeps full-scale input within full scale: 0.5 and -0.25
                // give 0.125.
                out[done + i] = sum / float(width);
            }
            done += got;
            if (got == 0) {
                break;
            }
        }
        return done;
    }

private:
    // Must stay declared before scratch_, whose size the constructor takes from source_.
    std::unique_ptr<Decoder> source_;
    std::vector<float> scratch_;
};

}  // namespace

std::unique_ptr<Decoder> downmixToMono(std::unique_ptr<Decoder> decoder) {
    if (decoder->channels() == 1) {
        return decoder;
    }
    return std::make_unique<MonoDownmix>(std::move(decoder));
}

}  // namespace bass
