/*
 * Turns a decoder's frames into sound for the mixer or data for a caller, and keeps track of which
 * frame is being heard. Both paths draw on pull, which handles looping and the end of the data;
 * decode returns the frames as they are, while mixInto resamples them, applies gains and adds them
 * to a stereo buffer. Each mixed block is recorded with the time it falls due, and position works
 * from those records, since mixing and hearing happen at different moments. Every successful seek
 * goes through restartAt, which brings the decoder position, resampler and clock back into step.
 */
#include "bass/Channel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "bass.h"
#include "bass/Output.h"
#include "bass/SampleLoops.h"

namespace bass {
namespace {

// Source frames the resampler holds: enough for a block at the largest step.
constexpr size_t kSourceFrames = 4096;

// The float flag wins when both flags are set; with neither, samples are 16-bit.
unsigned sampleBytesOf(DWORD flags) {
    if (flags & BASS_SAMPLE_FLOAT) {
        return 4;
    }
    return (flags & BASS_SAMPLE_8BITS) ? 1 : 2;
}

}  // namespace

// playRate is declared before decoder_, so it reads the parameter before the pointer is moved
// away; the later members are declared after decoder_ and read from that.
Channel::Channel(ChannelKind kind, DWORD flags, std::unique_ptr<Decoder> decoder, unsigned deviceRate)
    : playRate(float(decoder->rate())),
      kind_(kind),
      flags_(flags),
      decoder_(std::move(decoder)),
      deviceRate_(deviceRate),
      channels_(decoder_->channels()),
      rate_(decoder_->rate()),
      sampleBytes_(sampleBytesOf(flags)),
      length_(decoder_->length()) {
    // Decoding channels are never mixed, so they go without the resampler and history buffers.
    if (!decoding()) {
        source_.assign(kSourceFrames * channels_, 0.0f);
        history_.assign(kHistoryFrames * channels_, 0.0f);
    }
}

bool Channel::decoding() const { return (flags_ & BASS_STREAM_DECODE) != 0; }

DWORD Channel::activity(bool outputRunning) const {
    if (decoding()) {
        return ended_ ? BASS_ACTIVE_STOPPED : BASS_ACTIVE_PLAYING;
    }
    switch (state_) {
    case PlayState::Playing: return outputRunning ? BASS_ACTIVE_PLAYING : BASS_ACTIVE_PAUSED;
    case PlayState::Paused: return BASS_ACTIVE_PAUSED;
    default: return BASS_ACTIVE_STOPPED;
    }
}

// A new channel is in the Stopped state too; stoppedOnce_ keeps it from being freed before it has
// played.
bool Channel::dueForFree() const { return (flags_ & BASS_STREAM_AUTOFREE) && stoppedOnce_ && state_ == PlayState::Stopped; }

// Resumes from the held position unless a restart is asked for or the data had run out. On a
// channel already playing, only the seek can have an effect.
void Channel::play(bool restart) {
    if (restart || ended_) {
        seek(0);
    }
    if (state_ != PlayState::Playing) {
        state_ = PlayState::Playing;
        gainsSet_ = false;  // starts at its volume as it is now
        heardFrom(position_);
    }
}

// settle has to come first: it does nothing once the state is no longer Playing.
void Channel::pause(Clock::time_point now) {
    settle(now);
    state_ = PlayState::Paused;
}

void Channel::stop(Clock::time_point now) {
    if (decoding()) {
        ended_ = true;  // a stopped decoding channel gives no more data until a seek
        return;
    }
    settle(now);
    state_ = PlayState::Stopped;
    stoppedOnce_ = true;
    // Emptying the history makes copyRecent give silence after a stop; a pause leaves it filled.
    historyFill_ = 0;
}

void Channel::settle(Clock::time_point now) {
    if (decoding() || state_ != PlayState::Playing) {
        return;
    }
    // The mixer's decoding is up to a block off what counts as heard; going
    // to the heard frame lets playback go on exactly from there.
    uint64_t heard = position(now);
    if (heard != position_) {
        seek(heard);
    }
    heardFrom(position_);
    // With span and slack both zero, position stays at this frame however much time passes.
    heard_[0].slack = 0;  // held until the output mixes again
}

void Channel::restartClock() {
    if (!decoding() && state_ == PlayState::Playing) {
        heardFrom(position_);
    }
}

// Finds the block sounding at `now` and adds the time since it began, capped at its span plus
// slack. With start 4800, span and slack 480 and rate 48000, 5 ms in gives about 5040, and from 20
// ms on it holds at 5760.
uint64_t Channel::position(Clock::time_point now) const {
    if (decoding() || state_ != PlayState::Playing || heardCount_ == 0) {
        return position_;
    }
    // The latest block whose time has come; before the first, its start.
    size_t index = heardCount_;
    while (index > 0 && heard_[index - 1].time > now) {
        --index;
    }
    uint64_t heard = heard_[0].start;
    if (index > 0) {
        const HeardBlock& block = heard_[index - 1];
        heard = block.start;
        double elapsed = std::chrono::duration<double>(now - block.time).count();
        heard += std::min<uint64_t>(block.span + block.slack, uint64_t(std::max(0.0, elapsed * block.rate)));
    }
    // A block's start plus the elapsed frames may pass the loop point: 1050 in a loop of 1000 is
    // heard as 50.
    if ((flags_ & BASS_SAMPLE_LOOP) && length_ > 0) {
        return heard % length_;
    }
    return std::min(heard, length_);
}

// The placeholder block has no span, only one output block of slack counted in source frames, so
// the position can move before anything is mixed.
void Channel::heardFrom(uint64_t frame) {
    const auto now = Clock::now();
    const double rate = playRate;
    heard_[0] = HeardBlock{now, frame, 0, rate, uint64_t(double(kOutputBlockFrames) * rate / deviceRate_)};
    heardCount_ = 1;
    nextHeard_ = now;
}

// When the list is full the oldest block is dropped, which keeps the times in the order position
// searches them.
void Channel::addHeard(const HeardBlock& block) {
    if (heardCount_ == kHeardBlocks) {
        std::move(heard_ + 1, heard_ + kHeardBlocks, heard_);
        --heardCount_;
    }
    heard_[heardCount_++] = block;
}

// The frame is cut to the length first. If the decoder refuses, the channel's own position and
// buffers stay as they were.
bool Channel::seek(uint64_t frame) {
    frame = std::min(frame, length_);
    if (!decoder_->seek(frame)) {
        return false;
    }
    restartAt(frame);
    return true;
}

bool Channel::seekOrderRow(unsigned order, unsigned row) {
    uint64_t frame = 0;
    if (!decoder_->seekOrderRow(order, row, frame)) {
        return false;
    }
    restartAt(frame);
    return true;
}

// Buffered source frames and the phase belong to the old position and would sound at the new one
// if kept. Clearing ended_ lets a stopped decoding channel give data again.
void Channel::restartAt(uint64_t frame) {
    decoderFrame_ = frame;
    position_ = frame;
    sourceFill_ = 0;
    phase_ = 0.0;
    ended_ = false;
    heardFrom(frame);
}

// Returns fewer frames than asked only at the end of a channel that does not loop. Looping with
// length 1000, a request for 250 at frame 900 takes 100, seeks to 0 and takes 150.
size_t Channel::pull(float* out, size_t frames) {
    size_t done = 0;
    while (done < frames) {
        if (decoderFrame_ >= length_) {
            // Without the zero-length test an empty looping channel would spin here for ever.
            if (!(flags_ & BASS_SAMPLE_LOOP) || length_ == 0) {
                break;
            }
            decoder_->seek(0);
            decoderFrame_ = 0;
        }
        size_t wanted = size_t(std::min<uint64_t>(frames - done, length_ - decoderFrame_));
        float* at = out + done * channels_;
        size_t got = decoder_->read(at, wanted);
        // Data that ends before its stated length is padded with silence, so
        // the length holds and the channel ends where it says it does.
        std::fill(at + got * channels_, at + wanted * channels_, 0.0f);
        done += wanted;
        decoderFrame_ += wanted;
    }
    return done;
}

size_t Channel::decode(float* out, size_t frames) {
    if (ended_) {
        return 0;
    }
    size_t got = pull(out, frames);
    position_ = decoderFrame_;
    // Only a short read marks the end: a request that stops exactly at the last frame comes back
    // full, and the next one returns 0 and sets ended_.
    if (got < frames) {
        ended_ = true;
    }
    return got;
}

// Writes to the ring in at most two runs. From slot 16000, 1000 frames fill 384 slots up to the
// end and 616 from the start, leaving historyEnd_ at 616.
void Channel::remember(const float* frames, size_t count) {
    if (count > kHistoryFrames) {
        frames += (count - kHistoryFrames) * channels_;
        count = kHistoryFrames;
    }
    while (count > 0) {
        size_t run = std::min(count, kHistoryFrames - historyEnd_);
        std::memcpy(&history_[historyEnd_ * channels_], frames, run * channels_ * sizeof(float));
        historyEnd_ = (historyEnd_ + run) % kHistoryFrames;
        historyFill_ = std::min(kHistoryFrames, historyFill_ + run);
        frames += run * channels_;
        count -= run;
    }
}

void Channel::copyRecent(float* out, size_t frames) const {
    size_t silent = frames > historyFill_ ? frames - historyFill_ : 0;
    std::fill(out, out + silent * channels_, 0.0f);
    size_t count = frames - silent;
    // Adding the ring size first keeps the unsigned subtraction from wrapping below zero: end 100
    // and count 1000 start at 15484.
    size_t start = (historyEnd_ + kHistoryFrames - count) % kHistoryFrames;
    for (size_t i = 0; i < count; ++i) {
        const float* frame = &history_[((start + i) % kHistoryFrames) * channels_];
        std::copy(frame, frame + channels_, out + (silent + i) * channels_);
    }
}

// Works in chunks that fit the source buffer: fill, resample, then drop the source frames passed.
// If the data ends partway, the rest of `out` is left as it was.
void Channel::mixInto(float* out, size_t frames, Clock::time_point due) {
    if (decoding() || state_ != PlayState::Playing || frames == 0) {
        return;
    }
    const double step = double(playRate) / deviceRate_;
    // The block follows the one before without a gap, kept within a block's
    // time of when it is due, so an output clock that runs fast or slow is
    // followed and a late output is caught up with.
    const auto blockTime =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(frames) / deviceRate_));
    HeardBlock block{std::clamp(nextHeard_, due - blockTime, due + blockTime), position_, 0, playRate,
                     uint64_t(double(frames) * step)};
    // The largest block whose source frames, one past the last and the
    // carried one included, fit in the source buffer.
    const size_t most = std::max<size_t>(1, size_t((kSourceFrames - 4) / step));
    // A change of volume or pan is ramped over the block, so fades do not click.
    const Gains target = targetGains();
    // The first block after a start has no earlier gains to ramp from, so it begins at its target.
    const Gains start = gainsSet_ ? gains_ : target;
    // Gains follow the place in the whole block, so the ramp runs on unbroken from chunk to chunk.
    auto gainsAt = [&](size_t frame) {
        const float t = float(frame) / float(frames);
        return Gains{start.left + (target.left - start.left) * t, start.right + (target.right - start.right) * t};
    };
    gains_ = target;
    gainsSet_ = true;
    size_t done = 0;
    while (done < frames && state_ == PlayState::Playing) {
        size_t count = std::min(frames - done, most);
        // The first term covers the last output frame and the neighbour it is blended with; the
        // second covers the frames dropped afterwards plus one, which is larger at big steps.
        // Phase 0, step 2.5 and count 10 need max(24, 26) = 26.
        size_t needed = std::max(size_t(phase_ + (count - 1) * step) + 2, size_t(phase_ + count * step) + 1);
        if (sourceFill_ < needed) {
            size_t wanted = needed - sourceFill_;
            float* at = &source_[sourceFill_ * channels_];
            size_t got = pull(at, wanted);
            std::fill(at + got * channels_, at + wanted * channels_, 0.0f);  // past the end
            sourceFill_ = needed;
        }
        addFrames(out + done * 2, count, step, gainsAt(done), gainsAt(done + count));
        // Whole frames are dropped and the fraction carries over: phase 0.5, step 0.5 and count
        // 480 give 240.5, so 240 frames go and phase stays 0.5.
        double next = phase_ + count * step;
        size_t advance = size_t(next);
        phase_ = next - double(advance);
        // The history is taken before the move below overwrites these frames; it holds source
        // frames, before gains and resampling.
        remember(source_.data(), advance);
        std::memmove(source_.data(), &source_[advance * channels_], (sourceFill_ - advance) * channels_ * sizeof(float));
        sourceFill_ -= advance;
        position_ += advance;
        block.span += advance;
        done += count;
        if (position_ >= length_) {
            if ((flags_ & BASS_SAMPLE_LOOP) && length_ > 0) {
                // A chunk may pass a short loop several times, so a single subtraction would not
                // be enough: 250 in a loop of 100 becomes 50.
                position_ %= length_;
            } else {
                position_ = length_;
                state_ = PlayState::Stopped;
                // ended_ makes the next play begin from the start, and stoppedOnce_ lets an
                // auto-freed channel go.
                ended_ = true;
                stoppedOnce_ = true;
            }
        }
    }
    // Added only now, because the span is known once the loop is done.
    addHeard(block);
    nextHeard_ = block.time + std::chrono::duration_cast<Clock::duration>(
                                  std::chrono::duration<double>(double(block.span) / block.rate));
}

// Pan lowers the far side and leaves the near one at full volume: pan 0.25 gives 0.75 left and 1
// right.
Channel::Gains Channel::targetGains() const {
    return {volume * std::min(1.0f, 1.0f - pan), volume * std::min(1.0f, 1.0f + pan)};
}

// Reads one source frame for each output frame from the front of source_, so it holds only at step
// 1 and phase 0. Mono goes to both sides; beyond two channels only the first two are heard.
void Channel::addSteady(float* out, size_t frames, Gains gains) const {
    const float* source = source_.data();
    const float left = gains.left;
    const float right = gains.right;
    if (channels_ == 2) {
        addStereo(out, source, frames, left, right);
    } else if (channels_ == 1) {
        for (size_t j = 0; j < frames; ++j) {
            out[j * 2] += source[j] * left;
            out[j * 2 + 1] += source[j] * right;
        }
    } else {
        for (size_t j = 0; j < frames; ++j) {
            out[j * 2] += source[j * channels_] * left;
            out[j * 2 + 1] += source[j * channels_ + 1] * right;
        }
    }
}

void Channel::addFrames(float* out, size_t frames, double step, Gains from, Gains to) {
    if (step == 1.0 && phase_ == 0.0 && from.left == to.left && from.right == to.right) {
        addSteady(out, frames, from);
        return;
    }
    const unsigned width = channels_;
    // Mono reads its one channel for both sides.
    const unsigned second = width > 1 ? 1 : 0;
    const float* source = source_.data();
    const float leftStep = (to.left - from.left) / float(frames);
    const float rightStep = (to.right - from.right) / float(frames);
    float left = from.left;
    float right = from.right;
    const bool direct = step == 1.0 && phase_ == 0.0;
    for (size_t j = 0; j < frames; ++j) {
        float l, r;
        if (direct) {
            const float* frame = source + j * width;
            l = frame[0];
            r = frame[second];
        } else {
            // Worked out from j each time, so rounding does not build up. Phase 0.25, step 0.5 and
            // j = 3 give 1.75: three quarters of the way from frame 1 to frame 2.
            double x = phase_ + j * step;
            size_t i = size_t(x);
            float f = float(x - double(i));
            const float* a = source + i * width;
            const float* b = a + width;
            l = a[0] + (b[0] - a[0]) * f;
            r = a[second] + (b[second] - a[second]) * f;
        }
        out[j * 2] += l * left;
        out[j * 2 + 1] += r * right;
        left += leftStep;
        right += rightStep;
    }
}

}  // namespace bass
