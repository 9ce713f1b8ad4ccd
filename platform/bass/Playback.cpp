// The channel calls: loading music and streams, playing them, positions,
// sample data, spectra, levels and attributes.
#include <cmath>
#include <cstring>
#include <exception>
#include <new>

#include "bass.h"
#include "bass/Device.h"
#include "bass/Errors.h"
#include "bass/FileData.h"
#include "bass/SampleFormat.h"
#include "bass/Spectrum.h"

namespace bass {
namespace {

// Implements the public channel functions, which name their channel by handle. Loading runs
// through createChannel, which fetches the data, calls the given open function and adds the new
// Channel to the mixer. Freeing goes through freeChannel; the other functions build a ChannelCall,
// which finds the channel and keeps it locked until they return. Sample data, spectra and levels
// share takeFrames, so asking for them moves a decoding channel forward but leaves a played one
// where it is. Results are returned through succeed or fail.
constexpr unsigned kMinRate = 100;
constexpr unsigned kMaxRate = 384000;
// The rates libopenmpt renders at.
constexpr unsigned kMinMusicRate = 8000;
constexpr unsigned kMaxMusicRate = 192000;
constexpr QWORD kNoPosition = QWORD(-1);
// Failure needs a value of its own, since 0 is a valid answer from BASS_ChannelGetData.
constexpr DWORD kNoData = DWORD(-1);
constexpr DWORD kPositionModeMask = 0x00FFFFFF;  // the rest are option bits
constexpr DWORD kFftRequest = 0x80000000;
constexpr DWORD kFftSizeMask = 0x0F;
// Leaves the byte count in the low 28 bits of a request; the top four bits are flags.
constexpr DWORD kSampleBytesMask = 0x0FFFFFFF;
constexpr double kLevelSeconds = 0.02;
constexpr size_t kPieceFrames = 16384;
// takeFrames returns the latest frames of a played channel on every call, so a second piece would
// repeat the first instead of continuing it.
static_assert(kPieceFrames >= kHistoryFrames, "a played channel's data is taken in one piece");

// A channel named by a handle, with the device held and the channel locked
// for the length of one call.
class ChannelCall {
public:
    explicit ChannelCall(DWORD handle) {
        if (Mixer* mixer = access_.mixer()) {
            channel_ = mixer->find(handle);
        }
        if (channel_) {
            lock_ = std::unique_lock(channel_->mutex);
        }
    }
    // False both when there is no mixer and when the handle is unknown; callers report
    // BASS_ERROR_HANDLE for either.
    explicit operator bool() const { return channel_ != nullptr; }
    Channel* operator->() const { return channel_.get(); }
    Channel& channel() const { return *channel_; }
    bool outputRunning() const { return access_.outputRunning(); }

private:
    // The order of these members matters: they are destroyed in reverse, so the mutex is unlocked
    // before the reference to the channel that contains it goes, and the device access is given up
    // last.
    DeviceAccess access_;
    std::shared_ptr<Channel> channel_;
    std::unique_lock<std::mutex> lock_;
};

// Both limits are inclusive, and NaN and infinities are refused.
bool validRate(double rate) { return std::isfinite(rate) && rate >= kMinRate && rate <= kMaxRate; }

DecoderResult openStream(DataSource data) {
    char magic[4] = {};
    data.readAt(0, magic, sizeof magic);
    if (std::memcmp(magic, "RIFF", 4) == 0) {
        return openWav(std::move(data));
    }
    if (std::memcmp(magic, "OggS", 4) == 0) {
        return openVorbis(std::move(data));
    }
    // Whatever carries neither tag goes to openMp3, which makes its own check and reports
    // BASS_ERROR_FILEFORM if the data is not MPEG audio.
    return openMp3(std::move(data));
}

// Loads the bytes, opens a decoder with `open` and enters the channel.
template <typename Open>
DWORD createChannel(ChannelKind kind, BOOL memory, const void* file, QWORD offset, QWORD length, DWORD flags, Open open) {
    // A tracker module is rendered from memory; a stream may stay in its file.
    bool fromFile = kind == ChannelKind::Stream;
    DeviceAccess access;
    Mixer* mixer = access.mixer();
    if (!mixer) {
        return fail(BASS_ERROR_INIT, DWORD(0));
    }
    try {
        DataSource data;
        int error = loadFileData(memory != FALSE, file, offset, length, flags, fromFile, data);
        if (error != BASS_OK) {
            return fail(error, DWORD(0));
        }
        // The mixer is passed along because a module loaded without a rate of its own takes the
        // mixer's.
        DecoderResult opened = open(std::move(data), *mixer);
        if (!opened.decoder) {
            return fail(opened.error, DWORD(0));
        }
        auto channel = std::make_shared<Channel>(kind, flags, std::move(opened.decoder), mixer->rate());
        return succeed(mixer->add(std::move(channel)));
    } catch (const std::bad_alloc&) {
        // Stands before the std::exception handler, which would also catch it and report
        // BASS_ERROR_UNKNOWN. Together they turn standard exceptions into error codes for the
        // caller.
        return fail(BASS_ERROR_MEM, DWORD(0));
    } catch (const std::exception&) {
        return fail(BASS_ERROR_UNKNOWN, DWORD(0));
    }
}

// The two flags say which kinds the caller may free. A channel of the other kind is reported as a
// bad handle and left alone.
BOOL freeChannel(DWORD handle, bool music, bool stream) {
    DeviceAccess access;
    Mixer* mixer = access.mixer();
    std::shared_ptr<Channel> channel = mixer ? mixer->find(handle) : nullptr;
    if (!channel) {
        return fail(BASS_ERROR_HANDLE, FALSE);
    }
    bool isMusic = channel->kind() == ChannelKind::Music;
    if ((isMusic && !music) || (!isMusic && !stream)) {
        return fail(BASS_ERROR_HANDLE, FALSE);
    }
    // The local shared_ptr keeps the channel alive through its removal; it is released when this
    // function returns, before access is.
    mixer->remove(handle);
    return succeed(TRUE);
}

// Fills `out` with `frames` float frames of the channel: the next ones of a
// decoding channel (which advances), the latest heard of a played one. The
// count of frames that hold data (fewer at a decoding channel's end).
size_t takeFrames(Channel& channel, std::vector<float>& out, size_t frames) {
    // Zeroes the whole buffer, not just its new part, so that frames a short decode does not reach
    // are silent. spectrumData relies on this for its last block.
    out.assign(frames * channel.channels(), 0.0f);
    if (channel.decoding()) {
        return channel.decode(out.data(), frames);
    }
    channel.copyRecent(out.data(), frames);
    // A played channel reports the full count, so the BASS_ERROR_ENDED results of the callers can
    // come only from a decoding one.
    return frames;
}

DWORD sampleData(Channel& channel, void* buffer, DWORD request) {
    const bool asFloat = (request & BASS_DATA_FLOAT) != 0;
    const unsigned sampleBytes = asFloat ? 4 : channel.sampleBytes();
    const size_t frameBytes = size_t(sampleBytes) * channel.channels();
    // Rounds down to whole frames: 4098 bytes of 16-bit stereo, at 4 bytes a frame, give 1024
    // frames. The float flag is masked off separately so that it cannot count as part of the
    // length.
    size_t frames = (request & kSampleBytesMask & ~BASS_DATA_FLOAT) / frameBytes;
    if (!channel.decoding()) {
        frames = std::min(frames, kHistoryFrames);
    }
    // A request smaller than one frame succeeds with 0 and is kept apart from the end of the data,
    // which is an error below.
    if (frames == 0) {
        return succeed(DWORD(0));
    }
    // In pieces, so that a request for minutes of music needs no buffer of its size.
    std::vector<float> samples;
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < frames) {
        const size_t wanted = std::min(frames - done, kPieceFrames);
        const size_t got = takeFrames(channel, samples, wanted);
        convertSamples(samples.data(), got * channel.channels(), sampleBytes, out + done * frameBytes);
        done += got;
        // A short piece means the decoder has run out, and what was gathered so far is still
        // returned.
        if (got < wanted) {
            break;
        }
    }
    if (done == 0) {
        return fail(BASS_ERROR_ENDED, kNoData);
    }
    return succeed(DWORD(done * frameBytes));
}

DWORD spectrumData(Channel& channel, void* buffer, DWORD request) {
    const DWORD sizeCode = request & kFftSizeMask;
    if (sizeCode > 6) {
        return fail(BASS_ERROR_ILLPARAM, kNoData);
    }
    // Code 0 gives 256 frames, code 3 gives 2048 and code 6, the largest accepted, 16384. A
    // decoding channel advances by up to that many frames per call.
    const size_t size = size_t(256) << sizeCode;
    std::vector<float> samples;
    size_t got = takeFrames(channel, samples, size);
    if (got == 0) {
        return fail(BASS_ERROR_ENDED, kNoData);
    }
    // A short last block of a decoding channel is padded with silence.
    spectrum(samples.data(), size, channel.channels(), request, static_cast<float*>(buffer));
    // The size of the result in bytes, not the number of frames taken; it depends on the channel
    // count and the request's flags.
    return succeed(DWORD(spectrumValues(size, channel.channels(), request) * sizeof(float)));
}

}  // namespace
}  // namespace bass

using namespace bass;

HMUSIC BASS_MusicLoad(BOOL mem, const void* file, QWORD offset, DWORD length, DWORD flags, DWORD freq) {
    return createChannel(ChannelKind::Music, mem, file, offset, length, flags, [&](DataSource data, Mixer& mixer) {
        // The range is checked after the mixer's rate has been filled in, so a default outside the
        // limits is refused too.
        unsigned rate = freq == 0 ? mixer.rate() : freq;
        if (rate < kMinMusicRate || rate > kMaxMusicRate) {
            return DecoderResult{nullptr, BASS_ERROR_FORMAT};
        }
        return openModule(data.bytes(), rate, (flags & BASS_MUSIC_MONO) != 0, flags);
    });
}

HSTREAM BASS_StreamCreateFile(BOOL mem, const void* file, QWORD offset, QWORD length, DWORD flags) {
    return createChannel(ChannelKind::Stream, mem, file, offset, length, flags, [&](DataSource data, Mixer&) {
        DecoderResult opened = openStream(std::move(data));
        // A failed open has no decoder to wrap, and its error is passed on unchanged.
        if (opened.decoder && (flags & BASS_SAMPLE_MONO)) {
            opened.decoder = downmixToMono(std::move(opened.decoder));
        }
        return opened;
    });
}

BOOL BASS_MusicFree(HMUSIC handle) { return freeChannel(handle, true, false); }
BOOL BASS_StreamFree(HSTREAM handle) { return freeChannel(handle, false, true); }
BOOL BASS_ChannelFree(DWORD handle) { return freeChannel(handle, true, true); }

BOOL BASS_ChannelGetInfo(DWORD handle, BASS_CHANNELINFO* info) {
    ChannelCall call(handle);
    if (!call) {
        return fail(BASS_ERROR_HANDLE, FALSE);
    }
    if (!info) {
        return fail(BASS_ERROR_ILLPARAM, FALSE);
    }
    *info = BASS_CHANNELINFO{};
    // The rate of the data itself, which BASS_ATTRIB_FREQ does not change; that attribute is kept
    // in playRate.
    info->freq = call->rate();
    info->chans = call->channels();
    info->flags = call->flags();
    info->ctype = call->decoder().channelType();
    info->origres = call->decoder().originalBits();
    return succeed(TRUE);
}

BOOL BASS_ChannelPlay(DWORD handle, BOOL restart) {
    ChannelCall call(handle);
    if (!call) {
        return fail(BASS_ERROR_HANDLE, FALSE);
    }
    // A decoding channel is advanced by its caller through the data functions, so it cannot be
    // played or paused.
    if (call->decoding()) {
        return fail(BASS_ERROR_DECODE, FALSE);
    }
    if (!call.outputRunning()) {
        return fail(BASS_ERROR_START, FALSE);
    }
    call->play(restart != FALSE);
    return succeed(TRUE);
}

BOOL BASS_ChannelStop(DWORD handle) {
    ChannelCall call(handle);
    if (!call) {
        return fail(BASS_ERROR_HANDLE, FALSE);
    }
    call->stop(Clock::now());
    return succeed(TRUE);
}

BOOL BASS_ChannelPause(DWORD handle) {
    ChannelCall call(handle);
    if (!call) {
        return fail(BASS_ERROR_HANDLE, FALSE);
    }
    if (call->decoding()) {
        return fail(BASS_ERROR_DECODE, FALSE);
    }
    // Tested before the general check, so that pausing twice gives BASS_ERROR_ALREADY while a
    // channel in another non-playing state gives BASS_ERROR_NOPLAY.
    if (call->state() == PlayState::Paused) {
        return fail(BASS_ERROR_ALREADY, FALSE);
    }
    if (call->state() != PlayState::Playing) {
        return fail(BASS_ERROR_NOPLAY, FALSE);
    }
    call->pause(Clock::now());
    return succeed(TRUE);
}

DWORD BASS_ChannelIsActive(DWORD handle) {
    ChannelCall call(handle);
    if (!call) {
        return fail(BASS_ERROR_HANDLE, DWORD(BASS_ACTIVE_STOPPED));
    }
    return succeed(call->activity(call.outputRunning()));
}

QWORD BASS_ChannelGetLength(DWORD handle, DWORD mode) {
    ChannelCall call(handle);
    if (!call) {
        return fail(BASS_ERROR_HANDLE, kNoPosition);
    }
    switch (mode & kPositionModeMask) {
    // Positions and lengths are counted in frames inside and in bytes outside: 44100 frames of 4
    // bytes are 176400.
    case BASS_POS_BYTE: return succeed(QWORD(call->length() * call->frameBytes()));
    case BASS_POS_MUSIC_ORDER:
        // A decoder without orders falls through to the same error as an unknown mode.
        if (call->decoder().hasOrders()) {
            return succeed(QWORD(call->decoder().orderCount()));
        }
        [[fallthrough]];
    default: return fail(BASS_ERROR_NOTAVAIL, kNoPosition);
    }
}

QWORD BASS_ChannelGetPosition(DWORD handle, DWORD mode) {
    ChannelCall call(handle);
    if (!call) {
        return fail(BASS_ERROR_HANDLE, kNoPosition);
    }
    switch (mode & kPositionModeMask) {
    case BASS_POS_BYTE: return succeed(QWORD(call->position(Clock::now()) * call->frameBytes()));
    case BASS_POS_MUSIC_ORDER:
        if (call->decoder().hasOrders()) {
            return succeed(QWORD(call->decoder().currentOrderRow()));
        }
        [[fallthrough]];
    default: return fail(BASS_ERROR_NOTAVAIL, kNoPosition);
    }
}

BOOL BASS_ChannelSetPosition(DWORD handle, QWORD pos, DWORD mode) {
    ChannelCall call(handle);
    if (!call) {
        return fail(BASS_ERROR_HANDLE, FALSE);
    }
    switch (mode & kPositionModeMask) {
    case BASS_POS_BYTE: {
        const QWORD frameBytes = call->frameBytes();
        // The step is added modulo 2^64: from byte 4000, a step of -400 gives 3600. Stepping back
        // past the start wraps to a huge value, which the length check refuses.
        if (mode & BASS_POS_RELATIVE) {
            pos += call->position(Clock::now()) * frameBytes;  // wraps for a negative step, as BASS takes it
        }
        // A byte position inside a frame is rounded down to that frame's start. The length itself
        // is allowed, which places the channel at its end.
        const QWORD frame = pos / frameBytes;
        if (frame > call->length()) {
            return fail(BASS_ERROR_POSITION, FALSE);
        }
        return call->seek(frame) ? succeed(TRUE) : fail(BASS_ERROR_NOTAVAIL, FALSE);
    }
    case BASS_POS_MUSIC_ORDER:
        if (!call->decoder().hasOrders()) {
            return fail(BASS_ERROR_NOTAVAIL, FALSE);
        }
        // The low 16 bits are the order and the next 16 the row, so 0x00100003 asks for order 3,
        // row 16.
        return call->seekOrderRow(unsigned(pos & 0xFFFF), unsigned((pos >> 16) & 0xFFFF)) ? succeed(TRUE)
                                                                                         : fail(BASS_ERROR_POSITION, FALSE);
    default: return fail(BASS_ERROR_NOTAVAIL, FALSE);
    }
}

double BASS_ChannelBytes2Seconds(DWORD handle, QWORD pos) {
    ChannelCall call(handle);
    if (!call) {
        return fail(BASS_ERROR_HANDLE, -1.0);
    }
    // Uses the data's own rate, so the answer stays the same when the playing rate is changed. At
    // 44100 and 4 bytes a frame, 176400 bytes are 1 s.
    return succeed(double(pos) / (double(call->rate()) * call->frameBytes()));
}

QWORD BASS_ChannelSeconds2Bytes(DWORD handle, double pos) {
    ChannelCall call(handle);
    if (!call) {
        return fail(BASS_ERROR_HANDLE, kNoPosition);
    }
    // The upper limit bounds the product below, since converting a double too large for the
    // integer type is undefined.
    if (!std::isfinite(pos) || pos < 0.0 || pos > 1e9) {
        return fail(BASS_ERROR_ILLPARAM, kNoPosition);
    }
    // A hair over, so that whole frames given in seconds come back whole.
    const QWORD frames = QWORD(std::floor(pos * call->rate() + 1e-6));
    return succeed(frames * call->frameBytes());
}

DWORD BASS_ChannelGetData(DWORD handle, void* buffer, DWORD length) {
    ChannelCall call(handle);
    if (!call) {
        return fail(BASS_ERROR_HANDLE, kNoData);
    }
    try {
        // Compared as a whole value before the flag bits are looked at, and before the buffer is
        // required, since this query writes no data. A decoding channel answers 0.
        if (length == BASS_DATA_AVAILABLE) {
            const size_t frames = call->decoding() ? 0 : call->recentFrames();
            return succeed(DWORD(frames * call->frameBytes()));
        }
        if (!buffer) {
            return fail(BASS_ERROR_ILLPARAM, kNoData);
        }
        if (length & kFftRequest) {
            return spectrumData(call.channel(), buffer, length);
        }
        return sampleData(call.channel(), buffer, length);
    } catch (const std::bad_alloc&) {
        return fail(BASS_ERROR_MEM, kNoData);
    }
}

DWORD BASS_ChannelGetLevel(DWORD handle) {
    ChannelCall call(handle);
    if (!call) {
        return fail(BASS_ERROR_HANDLE, kNoData);
    }
    // A decoding channel has no playing state to check; its level is measured on the next frames,
    // which are consumed by the call.
    if (!call->decoding() && call->activity(call.outputRunning()) != BASS_ACTIVE_PLAYING) {
        return fail(BASS_ERROR_NOPLAY, kNoData);
    }
    // About 882 frames at 44100. At least one is taken, so a very low rate still has something to
    // measure.
    const size_t frames = std::max<size_t>(1, size_t(call->rate() * kLevelSeconds));
    std::vector<float> samples;
    size_t got = takeFrames(call.channel(), samples, frames);
    if (got == 0) {
        return fail(BASS_ERROR_ENDED, kNoData);
    }
    const unsigned width = call->channels();
    // In mono both levels read the same sample. With more than two channels only the first two
    // count.
    const unsigned second = width > 1 ? 1 : 0;
    float left = 0.0f;
    float right = 0.0f;
    for (size_t i = 0; i < got; ++i) {
        left = std::max(left, std::fabs(samples[i * width]));
        right = std::max(right, std::fabs(samples[i * width + second]));
    }
    // Full scale gives 32768 and 0.5 gives 16384. Peaks above 1 are clamped so that the left level
    // cannot spill into the right one's bits: left 0.5 with right 1.0 packs to 0x80004000.
    auto scale = [](float peak) { return DWORD(std::lrint(std::min(peak, 1.0f) * 32768.0f)); };
    return succeed(scale(left) | (scale(right) << 16));
}

BOOL BASS_ChannelSetAttribute(DWORD handle, DWORD attrib, float value) {
    ChannelCall call(handle);
    if (!call) {
        return fail(BASS_ERROR_HANDLE, FALSE);
    }
    // Must precede the range tests, because comparisons with NaN are false and it would pass the
    // ones for volume and pan.
    if (!std::isfinite(value)) {
        return fail(BASS_ERROR_ILLPARAM, FALSE);
    }
    switch (attrib) {
    case BASS_ATTRIB_VOL:
        if (value < 0.0f) {
            return fail(BASS_ERROR_ILLPARAM, FALSE);
        }
        call->volume = value;
        return succeed(TRUE);
    case BASS_ATTRIB_PAN:
        if (value < -1.0f || value > 1.0f) {
            return fail(BASS_ERROR_ILLPARAM, FALSE);
        }
        call->pan = value;
        return succeed(TRUE);
    case BASS_ATTRIB_FREQ:
        // Replaced before validRate, which would refuse 0 for being under kMinRate.
        if (value == 0.0f) {
            value = float(call->rate());  // 0 means the data's own rate
        }
        if (!validRate(value)) {
            return fail(BASS_ERROR_ILLPARAM, FALSE);
        }
        call->playRate = value;
        return succeed(TRUE);
    default: return fail(BASS_ERROR_ILLTYPE, FALSE);
    }
}

BOOL BASS_ChannelGetAttribute(DWORD handle, DWORD attrib, float* value) {
    ChannelCall call(handle);
    if (!call) {
        return fail(BASS_ERROR_HANDLE, FALSE);
    }
    if (!value) {
        return fail(BASS_ERROR_ILLPARAM, FALSE);
    }
    switch (attrib) {
    case BASS_ATTRIB_VOL: *value = call->volume; return succeed(TRUE);
    case BASS_ATTRIB_PAN: *value = call->pan; return succeed(TRUE);
    // After the attribute was set to 0 this returns the rate that 0 stood for, not 0.
    case BASS_ATTRIB_FREQ: *value = call->playRate; return succeed(TRUE);
    default: return fail(BASS_ERROR_ILLTYPE, FALSE);
    }
}
