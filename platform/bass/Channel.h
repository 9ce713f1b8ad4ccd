// One channel: a decoder, its play state, its position and what it last
// sounded. Played channels are pulled by the mixer through a resampler to the
// device rate; decoding channels are pulled by the caller at their own rate.
// Every member function expects `mutex` to be held.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "bass/Decoder.h"

namespace bass {

using Clock = std::chrono::steady_clock;

enum class ChannelKind { Music, Stream };
enum class PlayState { Stopped, Playing, Paused };

class Channel {
public:
    Channel(ChannelKind kind, DWORD flags, std::unique_ptr<Decoder> decoder, unsigned deviceRate);

    std::mutex mutex;

    ChannelKind kind() const { return kind_; }
    DWORD flags() const { return flags_; }
    bool decoding() const;
    const Decoder& decoder() const { return *decoder_; }
    unsigned channels() const { return channels_; }
    unsigned rate() const { return rate_; }
    unsigned sampleBytes() const { return sampleBytes_; }
    unsigned frameBytes() const { return channels_ * sampleBytes_; }
    uint64_t length() const { return length_; }  // frames

    // BASS_ACTIVE_...; `outputRunning` false makes playing channels paused.
    DWORD activity(bool outputRunning) const;
    PlayState state() const { return state_; }
    // True once an auto-freed channel has stopped: the mixer frees it.
    bool dueForFree() const;

    void play(bool restart, Clock::time_point now);
    void pause(Clock::time_point now);
    void stop(Clock::time_point now);
    // Holds the position where it is heard now, while the output pauses.
    void settle(Clock::time_point now);

    // The position being heard (played) or next to decode (decoding), in frames.
    uint64_t position(Clock::time_point now) const;
    bool seek(uint64_t frame);
    bool seekOrderRow(unsigned order, unsigned row);

    float volume = 1.0f;
    float pan = 0.0f;
    float playRate;  // Hz; the data's rate unless changed

    // Decoding channels: the next `frames` frames; fewer at the end.
    size_t decode(float* out, size_t frames);
    // Played channels: the latest `frames` frames sounded, oldest first; the
    // front is silence when less has been played.
    void copyRecent(float* out, size_t frames) const;
    size_t recentFrames() const { return historyFill_; }

    // Output thread: adds this channel's next `frames` frames to the stereo mix.
    void mixInto(float* out, size_t frames, Clock::time_point now);

private:
    size_t pull(float* out, size_t frames);
    void restartAt(uint64_t frame);
    void remember(const float* frames, size_t count);
    struct Gains {
        float left;
        float right;
    };
    Gains targetGains() const;
    // Adds `frames` resampled frames, the gains going from `from` to `to`.
    void addFrames(float* out, size_t frames, double step, Gains from, Gains to);

    const ChannelKind kind_;
    const DWORD flags_;
    std::unique_ptr<Decoder> decoder_;
    const unsigned deviceRate_;
    const unsigned channels_;
    const unsigned rate_;
    const unsigned sampleBytes_;
    const uint64_t length_;

    PlayState state_ = PlayState::Stopped;
    bool ended_ = false;
    bool stoppedOnce_ = false;

    uint64_t decoderFrame_ = 0;  // frames taken from the decoder in this pass
    uint64_t position_ = 0;      // frames passed by the resampler (decoding: = decoderFrame_)

    // Resampler: source frames from `position_` on, and the phase between the first two.
    std::vector<float> source_;
    size_t sourceFill_ = 0;
    double phase_ = 0.0;

    // What the latest mixed block sounded: its start, its length and when.
    uint64_t heardStart_ = 0;
    uint64_t heardSpan_ = 0;
    double heardRate_ = 0.0;
    Clock::time_point heardTime_{};

    // The gains the latest block ended with.
    Gains gains_{1.0f, 1.0f};
    bool gainsSet_ = false;

    // The latest frames sounded, a ring.
    std::vector<float> history_;
    size_t historyEnd_ = 0;
    size_t historyFill_ = 0;
};

// Frames a played channel keeps of what it sounded (enough for the largest FFT).
constexpr size_t kHistoryFrames = 16384;

}  // namespace bass
