// MPEG audio streams (MP3, MP2) through libmpg123, read from memory or the file. The
// whole file is scanned once on opening, so lengths and seeks are exact.
#include <mpg123.h>

#include <cstring>

#include "bass.h"
#include "bass/Decoder.h"
#include "bass/SampleLoops.h"

namespace bass {
namespace {

// Decodes MPEG audio to 32-bit float frames, with libmpg123 pulling its bytes from a DataSource
// through a read and a seek callback. openMp3 first checks that a frame header stands where the
// audio should begin, then builds an Mp3Decoder, whose open must succeed before it is read. open
// fixes the rate, channel count and length for the decoder's lifetime. read sets ended_ when the
// stream finishes, fails or changes format, and seek clears it.
mpg123_ssize_t readCallback(void* source, void* out, size_t bytes) {
    return mpg123_ssize_t(static_cast<SourceCursor*>(source)->read(out, bytes));
}

off_t seekCallback(void* source, off_t offset, int whence) {
    return off_t(static_cast<SourceCursor*>(source)->seek(offset, whence));
}

// An MPEG audio frame header: sync, a version, a layer, a bit rate and a
// sample rate that exist.
bool isFrameHeader(const uint8_t* p) {
    // Reserved values are refused: version 1, layer 0, bit rate index 15 and sample rate index 3.
    // The bytes FF FB 90 pass with version 3, layer 1, bit rate index 9 and sample rate index 0.
    return p[0] == 0xFF && (p[1] & 0xE0) == 0xE0 && ((p[1] >> 3) & 3) != 1 && ((p[1] >> 1) & 3) != 0 &&
           (p[2] >> 4) != 15 && ((p[2] >> 2) & 3) != 3;
}

// libmpg123 resynchronises through anything, so only data that starts as
// MPEG audio does (after an ID3v2 tag) is handed to it.
bool startsAsMpegAudio(const DataSource& data) {
    uint8_t head[10] = {};
    uint64_t at = 0;
    if (data.readAt(0, head, sizeof head) == sizeof head && std::memcmp(head, "ID3", 3) == 0) {
        // The tag size holds 7 bits per byte: 00 00 02 01 is 2 * 128 + 1 = 257. With the 10-byte
        // tag header the first frame is then expected at 267, or at 277 when the flag for a
        // 10-byte footer is set.
        uint64_t tag = (uint64_t(head[6] & 0x7F) << 21) | (uint64_t(head[7] & 0x7F) << 14) |
                       (uint64_t(head[8] & 0x7F) << 7) | uint64_t(head[9] & 0x7F);
        at = 10 + tag + ((head[5] & 0x10) ? 10 : 0);
    }
    uint8_t frame[4];
    return data.readAt(at, frame, sizeof frame) == sizeof frame && isFrameHeader(frame);
}

class Mp3Decoder final : public Decoder {
public:
    // The cursor keeps the address of the member data_, so this object must not be copied or moved
    // to another place.
    explicit Mp3Decoder(DataSource data) : data_(std::move(data)) { reader_.source = &data_; }
    ~Mp3Decoder() override {
        if (handle_) {
            mpg123_close(handle_);
            mpg123_delete(handle_);
        }
    }

    // On failure the handle is left for the destructor to close and delete; openMp3 drops the
    // decoder at once.
    bool open() {
        handle_ = mpg123_new(nullptr, nullptr);
        if (!handle_) {
            return false;
        }
        mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_FLOAT, 0);
        // Clears the accepted formats so that the loop can allow float output alone, at each rate
        // the library supports, in mono or stereo.
        mpg123_format_none(handle_);
        const long* rates = nullptr;
        size_t count = 0;
        mpg123_rates(&rates, &count);
        for (size_t i = 0; i < count; ++i) {
            mpg123_format(handle_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
        }
        if (mpg123_replace_reader_handle(handle_, readCallback, seekCallback, nullptr) != MPG123_OK ||
            mpg123_open_handle(handle_, &reader_) != MPG123_OK) {
            return false;
        }
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        if (mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK || encoding != MPG123_ENC_FLOAT_32 ||
            rate <= 0 || channels < 1 || channels > 2) {
            return false;
        }
        // Has to come before mpg123_length, which may otherwise give only an estimate.
        if (mpg123_scan(handle_) != MPG123_OK) {
            return false;
        }
        off_t length = mpg123_length(handle_);
        if (length < 0) {
            return false;
        }
        rate_ = unsigned(rate);
        channels_ = unsigned(channels);
        length_ = uint64_t(length);
        return true;
    }

    unsigned channels() const override { return channels_; }
    unsigned rate() const override { return rate_; }
    uint64_t length() const override { return length_; }
    DWORD channelType() const override { return BASS_CTYPE_STREAM_MP3; }

    size_t read(float* out, size_t frames) override {
        size_t frameBytes = channels_ * sizeof(float);
        size_t done = 0;
        while (done < frames && !ended_) {
            size_t bytes = 0;
            int result = mpg123_read(handle_, reinterpret_cast<unsigned char*>(out + done * channels_),
                                     (frames - done) * frameBytes, &bytes);
            // Counted before the result is examined, so that samples delivered together with a
            // status other than MPG123_OK are kept.
            done += bytes / frameBytes;
            if (result == MPG123_NEW_FORMAT) {
                long rate = 0;
                int channels = 0;
                int encoding = 0;
                mpg123_getformat(handle_, &rate, &channels, &encoding);
                // The same status can announce the format already in use, and reading then goes
                // on. A different channel count or rate ends the stream, because callers rely on
                // channels_ and rate_ staying fixed.
                ended_ = unsigned(channels) != channels_ || unsigned(rate) != rate_;
            } else if (result != MPG123_OK) {
                ended_ = true;  // the end, or data it cannot decode
            } else if (bytes == 0) {
                // Success without data would otherwise repeat this loop forever.
                ended_ = true;
            }
        }
        silenceNonFinite(out, done * channels_);
        return done;
    }

    bool seek(uint64_t frame) override {
        // Lets a decoder that reached its end be read again after moving back.
        ended_ = false;
        // A frame past the end is clamped to length_, so it seeks to the end and does not fail for
        // being too large.
        return mpg123_seek(handle_, off_t(std::min(frame, length_)), SEEK_SET) >= 0;
    }

private:
    DataSource data_;
    SourceCursor reader_;
    mpg123_handle* handle_ = nullptr;
    bool ended_ = false;
    unsigned channels_ = 0;
    unsigned rate_ = 0;
    uint64_t length_ = 0;
};

}  // namespace

DecoderResult openMp3(DataSource data) {
    if (!startsAsMpegAudio(data)) {
        return {nullptr, BASS_ERROR_FILEFORM};
    }
    auto decoder = std::make_unique<Mp3Decoder>(std::move(data));
    if (!decoder->open()) {
        return {nullptr, BASS_ERROR_FILEFORM};
    }
    return {std::move(decoder), BASS_OK};
}

}  // namespace bass
