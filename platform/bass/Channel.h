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

    void play(bool restart);
    void pause(Clock::time_point now);
    void stop(Clock::time_point now);
    // Holds the position where it is heard now, while the output pauses.
    void settle(Clock::time_point now);
    // Lets the position run on from where it was held, as the output resumes.
    void restartClock();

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

    // Output thread: adds this channel's next `frames` frames to the stereo
    // mix, due to be played at `due`.
    void mixInto(float* out, size_t frames, Clock::time_point due);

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
    // The usual case of that, frames at the device rate and gains that hold:
    // the same sums without the ramp's dependence from frame to frame, stereo
    // four samples at a time.
    void addSteady(float* out, size_t frames, Gains gains) const;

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

    // The latest mixed blocks, oldest first: where each starts, how long it is
    // and from when it counts as heard; each takes over from the one before
    // when its time comes. Blocks follow each other without a gap from the
    // moment of a play or seek, so the position runs on from there at once,
    // up to a block ahead of what has been mixed.
    struct HeardBlock {
        Clock::time_point time;
        uint64_t start;
        uint64_t span;
        double rate;
        uint64_t slack;  // frames it may run on past its end while the next block is mixed
    };
    static constexpr size_t kHeardBlocks = 8;
    HeardBlock heard_[kHeardBlocks] = {};
    size_t heardCount_ = 0;
    Clock::time_point nextHeard_{};  // when the next block would follow on
    // Forgets the blocks: what is heard from now on starts at `frame`.
    void heardFrom(uint64_t frame);
    void addHeard(const HeardBlock& block);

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
