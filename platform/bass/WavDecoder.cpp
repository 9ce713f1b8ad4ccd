// RIFF WAVE streams: integer PCM of 8 to 32 bits and IEEE float of 32 or 64
// bits, plain or in the extensible header. A data chunk that claims more than
// the file holds is cut to what is there.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "bass.h"
#include "bass/Decoder.h"

namespace bass {
namespace {

constexpr unsigned kMaxChannels = 8;
constexpr unsigned kMaxRate = 384000;
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
// Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more shifted by 24
// would not fit.
uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

struct WavFormat {
    bool isFloat = false;
    unsigned bits = 0;
    unsigned channels = 0;
    unsigned rate = 0;
};

class WavDecoder final : public Decoder {
public:
    // Expects a format that passed validFormat, which keeps frameBytes_ above 0 for the division
    // in read, and a frame count already cut to the data present.
    WavDecoder(DataSource data, WavFormat format, uint64_t dataOffset, uint64_t frames)
        : data_(std::move(data)), format_(format), dataOffset_(dataOffset), frames_(frames),
          frameBytes_(format.channels * (format.bits / 8)) {}

    unsigned channels() const override { return format_.channels; }
    unsigned rate() const override { return format_.rate; }
    uint64_t length() const override { return frames_; }
    DWORD channelType() const override { return format_.isFloat ? BASS_CTYPE_STREAM_WAV_FLOAT : BASS_CTYPE_STREAM_WAV_PCM; }
    DWORD originalBits() const override { return format_.bits; }

    size_t read(float* out, size_t frames) override {
        // The subtraction cannot wrap: seek clamps position_ to frames_, and read advances it by
        // no more than this count.
        size_t count = size_t(std::min<uint64_t>(frames, frames_ - position_));
        // Through a block of raw frames: the data may be read from the file.
        block_.resize(count * frameBytes_);
        // A short read is rounded down to whole frames, and only those are converted and added to
        // position_.
        count = data_.readAt(dataOffset_ + position_ * frameBytes_, block_.data(), block_.size()) / frameBytes_;
        const uint8_t* in = block_.data();
        size_t samples = count * format_.channels;
        for (size_t i = 0; i < samples; ++i, in += format_.bits / 8) {
            out[i] = sample(in);
        }
        position_ += count;
        return count;
    }

    bool seek(uint64_t frame) override {
        position_ = std::min(frame, frames_);
        return true;
    }

private:
    // Converts one little-endian sample. Integers are scaled to -1 up to just under 1; floats may
    // go beyond that, up to 8 either way.
    float sample(const uint8_t* p) const {
        if (format_.isFloat) {
            double value;
            if (format_.bits == 32) {
                float single;
                std::memcpy(&single, p, 4);
                value = single;
            } else {
                std::memcpy(&value, p, 8);
            }
            // Stored floats may hold anything; the mix must stay finite.
            return std::isfinite(value) ? float(std::clamp(value, -8.0, 8.0)) : 0.0f;
        }
        // 8-bit samples are unsigned with silence at 128, so 0 gives -1 and 255 about 0.992. The
        // wider sizes are signed. 24-bit samples are placed in the top three bytes of a 32-bit
        // value so that their sign bit becomes its sign bit: bytes 00 00 80 become 0x80000000,
        // which gives -1.
        switch (format_.bits) {
        case 8: return (int(p[0]) - 128) / 128.0f;
        case 16: return int16_t(le16(p)) / 32768.0f;
        case 24: return float(int32_t(uint32_t(p[0] << 8) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 24)) / 2147483648.0);
        default: return float(int32_t(le32(p)) / 2147483648.0);
        }
    }

    DataSource data_;
    WavFormat format_;
    uint64_t dataOffset_;
    uint64_t frames_;
    unsigned frameBytes_;
    uint64_t position_ = 0;
    std::vector<uint8_t> block_;
};

bool validFormat(const WavFormat& f) {
    if (f.channels == 0 || f.channels > kMaxChannels || f.rate == 0 || f.rate > kMaxRate) {
        return false;
    }
    // These are the sizes that sample can convert. Each is a whole number of bytes, which the bits
    // / 8 arithmetic relies on.
    return f.isFloat ? (f.bits == 32 || f.bits == 64) : (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
}

// Reads a 'fmt ' chunk body; false for anything this decoder cannot play.
bool readFormat(const uint8_t* p, uint32_t size, WavFormat& format) {
    // size is the length the chunk claims, not that of the caller's 40-byte buffer. The plain
    // fields end at byte 16, and the extensible header needs all 40.
    if (size < 16) {
        return false;
    }
    uint16_t tag = le16(p);
    format.channels = le16(p + 2);
    format.rate = le32(p + 4);
    uint16_t blockAlign = le16(p + 12);
    format.bits = le16(p + 14);
    if (tag == kFormatExtensible) {
        if (size < 40) {
            return false;
        }
        tag = le16(p + 24);  // the first two bytes of the sub-format GUID
    }
    if (tag != kFormatPcm && tag != kFormatFloat) {
        return false;
    }
    format.isFloat = tag == kFormatFloat;
    // The block size must match tightly packed samples. Stereo 24-bit needs 2 * 3 = 6, so a file
    // that stores such samples in 4-byte slots, with a block size of 8, is refused.
    return validFormat(format) && blockAlign == format.channels * (format.bits / 8);
}

}  // namespace

// Walks the chunks after the 12-byte RIFF header and returns at the first data chunk. Unknown
// chunks are skipped, and the length field in the RIFF header is not consulted.
DecoderResult openWav(DataSource data) {
    uint8_t riff[12];
    if (data.readAt(0, riff, sizeof riff) != sizeof riff || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0) {
        return {nullptr, BASS_ERROR_FILEFORM};
    }
    WavFormat format;
    bool haveFormat = false;
    uint64_t at = 12;
    uint8_t chunk[8];
    while (data.readAt(at, chunk, sizeof chunk) == sizeof chunk) {
        uint32_t size = le32(chunk + 4);
        // Cannot wrap, because the loop condition has just read all 8 header bytes at this offset.
        uint64_t available = data.size() - at - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            uint8_t body[40] = {};
            size_t wanted = std::min<size_t>(size, sizeof body);
            // Unlike the data chunk, a format chunk must be complete. Anything beyond its first 40
            // bytes is ignored.
            if (size > available || data.readAt(at + 8, body, wanted) != wanted || !readFormat(body, size, format)) {
                return {nullptr, BASS_ERROR_FILEFORM};
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // Without the format the frame size is unknown, so a data chunk that comes first is
            // refused.
            if (!haveFormat) {
                return {nullptr, BASS_ERROR_FILEFORM};
            }
            uint64_t bytes = std::min<uint64_t>(size, available);
            // A trailing partial frame is dropped: 1003 bytes of 16-bit stereo, at 4 bytes a
            // frame, give 250 frames. readFormat has ruled out a zero divisor.
            uint64_t frames = bytes / (format.channels * (format.bits / 8));
            return {std::make_unique<WavDecoder>(std::move(data), format, at + 8, frames), BASS_OK};
        }
        if (size > available) {
            break;
        }
        // The sum is made in 64 bits so that a huge size cannot wrap the offset back. A 5-byte
        // chunk at 12 puts the next one at 12 + 8 + 5 + 1 = 26.
        at += 8 + uint64_t(size) + (size & 1);  // chunks are padded to even sizes
    }
    return {nullptr, BASS_ERROR_FILEFORM};
}

}  // namespace bass
