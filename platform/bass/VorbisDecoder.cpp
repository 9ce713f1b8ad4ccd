// Ogg Vorbis streams through libvorbisfile, read from memory or the file.
#include <vorbis/vorbisfile.h>

#include <algorithm>

#include "bass.h"
#include "bass/Decoder.h"
#include "bass/SampleLoops.h"

namespace bass {
namespace {

constexpr unsigned kMaxChannels = 8;
// Consecutive decode errors after which the rest of the data is given up.
constexpr int kMaxErrors = 16;

// Follows fread's contract: the result counts whole items, not bytes. An item size of 0 returns
// early, since it would divide by zero below.
size_t readCallback(void* out, size_t size, size_t count, void* source) {
    if (size == 0) {
        return 0;
    }
    return static_cast<SourceCursor*>(source)->read(out, size * count) / size;
}

int seekCallback(void* source, ogg_int64_t offset, int whence) {
    return static_cast<SourceCursor*>(source)->seek(offset, whence) < 0 ? -1 : 0;
}

long tellCallback(void* source) { return long(static_cast<SourceCursor*>(source)->position); }

// The null entry is the close callback: the library must not close the source, which belongs to
// the decoder.
const ov_callbacks kCallbacks = {readCallback, seekCallback, nullptr, tellCallback};

class VorbisDecoder final : public Decoder {
public:
    // reader_ points at this object's own data_, so the decoder must stay at one address;
    // openVorbis builds it on the heap and passes only the pointer on.
    explicit VorbisDecoder(DataSource data) : data_(std::move(data)) { reader_.source = &data_; }
    ~VorbisDecoder() override {
        if (open_) {
            ov_clear(&file_);
        }
    }

    bool open() {
        if (ov_open_callbacks(&reader_, &file_, nullptr, 0, kCallbacks) != 0) {
            return false;
        }
        // Set before the layout is checked, so that the destructor also clears a file that opened
        // but is then rejected.
        open_ = true;
        const vorbis_info* info = ov_info(&file_, -1);
        ogg_int64_t total = ov_pcm_total(&file_, -1);
        if (!info || info->channels < 1 || unsigned(info->channels) > kMaxChannels || info->rate < 1 || total < 0) {
            return false;
        }
        channels_ = unsigned(info->channels);
        rate_ = unsigned(info->rate);
        length_ = uint64_t(total);
        return true;
    }

    unsigned channels() const override { return channels_; }
    unsigned rate() const override { return rate_; }
    uint64_t length() const override { return length_; }
    DWORD channelType() const override { return BASS_CTYPE_STREAM_OGG; }

    // Returns fewer frames than asked only at the end of the stream or once failed_ is set. The
    // library may hand out less than a request, hence the loop.
    size_t read(float* out, size_t frames) override {
        size_t done = 0;
        int errors = 0;
        while (done < frames && !failed_) {
            float** pcm = nullptr;
            int link = -1;
            long got = ov_read_float(&file_, &pcm, int(std::min<size_t>(frames - done, 4096)), &link);
            if (got == 0) {
                break;
            }
            // errors starts at 0 in each call. The 17th negative result sets failed_, after which
            // reads return 0 until a seek clears it.
            if (got < 0) {
                // A hole in the data is skipped; a run of errors ends the stream.
                failed_ = ++errors > kMaxErrors;
                continue;
            }
            // A chained file can change its format from one link to the next, while callers were
            // told a single rate and channel count.
            const vorbis_info* info = ov_info(&file_, link);
            if (!info || unsigned(info->channels) != channels_ || unsigned(info->rate) != rate_) {
                failed_ = true;  // a chained part with another layout: not playable here
                break;
            }
            // The planes belong to the library and last only until its next call, so they are
            // copied out at once.
            interleave(pcm, size_t(got), out + done * channels_);
            done += size_t(got);
        }
        return done;
    }

    bool seek(uint64_t frame) override {
        // A new position gets a fresh chance after a failure. Frames past the end are clamped to
        // length_, which leaves the next read at the end of the stream.
        failed_ = false;
        return ov_pcm_seek(&file_, ogg_int64_t(std::min(frame, length_))) == 0;
    }

private:
    // The decoder's planes interleaved into frames, a sample that is not
    // finite (a broken packet) made silence, in one pass per plane.
    void interleave(float* const* planes, size_t frames, float* out) const {
        // Stereo goes through the shared two-plane routine; other layouts write one plane at a
        // time, stepping channels_ floats through the output.
        if (channels_ == 2) {
            interleaveFinite(out, planes[0], planes[1], frames);
            return;
        }
        for (unsigned c = 0; c < channels_; ++c) {
            const float* plane = planes[c];
            float* at = out + c;
            for (size_t i = 0; i < frames; ++i) {
                at[i * channels_] = finiteOrSilence(plane[i]);
            }
        }
    }

    DataSource data_;
    SourceCursor reader_;
    OggVorbis_File file_{};
    bool open_ = false;
    bool failed_ = false;
    unsigned channels_ = 0;
    unsigned rate_ = 0;
    uint64_t length_ = 0;
};

}  // namespace

DecoderResult openVorbis(DataSource data) {
    auto decoder = std::make_unique<VorbisDecoder>(std::move(data));
    if (!decoder->open()) {
        return {nullptr, BASS_ERROR_FILEFORM};
    }
    return {std::move(decoder), BASS_OK};
}

}  // namespace bass
