/*
 * Builds whole audio files in memory, by hand or through libvorbis, so that a test knows the
 * signal and the length beforehand. Each builder appends to one byte vector in file order, so
 * sizes that stand in a header are worked out before the first sample is written. The sine
 * builders take their values from sineAt, which tests can call again for the expected sample, and
 * sineOgg hands its frames to encodeOgg. The bytes can be decoded straight from memory, or saved
 * with writeFile under a TempFolder, which deletes its contents when destroyed.
 */
#include "AudioFixtures.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace bass_fixtures {
namespace {

// Low byte first, the order RIFF uses; put32 depends on it by sending the low half first.
void put16(Bytes& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put32(Bytes& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
void putText(Bytes& out, const char* text) { out.insert(out.end(), text, text + std::strlen(text)); }
// High byte first, as module files store 16-bit numbers: 16 goes out as 00 10.
void put16be(Bytes& out, uint32_t v) {
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

// Without `flush` a page comes out only once enough data has gathered; with it a part-filled page
// is forced out too. The page points into the stream's own buffers, so it is copied before the
// next libogg call.
void appendPages(ogg_stream_state& stream, Bytes& out, bool flush) {
    ogg_page page;
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    }
}

}  // namespace

Bytes sineWav(const SineSpec& spec, bool asFloat) {
    const uint64_t frames = uint64_t(spec.seconds * spec.rate);
    const unsigned sampleBytes = asFloat ? 4 : 2;
    const uint32_t dataBytes = uint32_t(frames * spec.channels * sampleBytes);
    Bytes out;
    putText(out, "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data chunk's header make 36. One second of 16-bit stereo at 44100 Hz has 176400 data
    // bytes, giving 176436.
    put32(out, 36 + dataBytes);
    putText(out, "WAVEfmt ");
    put32(out, 16);
    // Format tag 3 means IEEE float, 1 integer PCM.
    put16(out, asFloat ? 3 : 1);
    put16(out, spec.channels);
    put32(out, spec.rate);
    put32(out, spec.rate * spec.channels * sampleBytes);
    put16(out, spec.channels * sampleBytes);
    put16(out, sampleBytes * 8);
    putText(out, "data");
    put32(out, dataBytes);
    for (uint64_t i = 0; i < frames; ++i) {
        double v = sineAt(spec.frequency, spec.amplitude, spec.rate, i, spec.phase);
        for (unsigned c = 0; c < spec.channels; ++c) {
            if (asFloat) {
                float f = float(v);
                uint32_t bits;
                std::memcpy(&bits, &f, 4);
                put32(out, bits);
            } else {
                // With full scale at 32767, amplitudes up to 1.0 fit int16_t.
                put16(out, uint16_t(int16_t(std::lrint(v * 32767.0))));
            }
        }
    }
    return out;
}

Bytes encodeOgg(const std::vector<float>& samples, unsigned rate, unsigned channels) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, long(channels), long(rate), 0.4f) != 0) {
        throw std::runtime_error("vorbis encoder set-up failed");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);

    Bytes out;
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    // Vorbis audio must begin on a fresh page, so the three headers are flushed out first.
    appendPages(stream, out, true);

    const uint64_t frames = samples.size() / channels;
    const uint64_t chunk = 1024;
    uint64_t at = 0;
    // Feeds at most 1024 frames a turn: 44100 frames take 43 full turns and one of 68. One more
    // turn with a count of 0 marks the end, drains the blocks this releases and only then leaves
    // the loop.
    for (;;) {
        const uint64_t count = std::min(chunk, frames - at);
        if (count == 0) {
            vorbis_analysis_wrote(&dsp, 0);  // the end
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, int(count));
            for (uint64_t i = 0; i < count; ++i) {
                for (unsigned c = 0; c < channels; ++c) {
                    buffer[c][i] = samples[(at + i) * channels + c];
                }
            }
            vorbis_analysis_wrote(&dsp, int(count));
            at += count;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                appendPages(stream, out, false);
            }
        }
        if (count == 0) {
            break;
        }
    }
    appendPages(stream, out, true);
    // The info goes last, because the analysis state refers to it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

Bytes sineOgg(const SineSpec& spec) {
    const uint64_t frames = uint64_t(spec.seconds * spec.rate);
    std::vector<float> samples(frames * spec.channels);
    for (uint64_t i = 0; i < frames; ++i) {
        const float v = float(sineAt(spec.frequency, spec.amplitude, spec.rate, i, spec.phase));
        std::fill(samples.begin() + long(i * spec.channels), samples.begin() + long((i + 1) * spec.channels), v);
    }
    return encodeOgg(samples, spec.rate, spec.channels);
}

// The title (20 bytes), 31 sample headers of 30 bytes, 130 bytes of song order and the 4-byte tag
// make 1084 bytes; patterns and then sample data follow. The default module adds 64 × 4 × 4 = 1024
// and 32 bytes, 2140 in all.
Bytes trackerModule(const ModuleSpec& spec) {
    const uint16_t periods[] = {428, 339, 285, 214, 381, 320, 254, 240};  // C E G C' D F A B
    const unsigned sampleBytes = 32;  // one cycle of a looped sine
    Bytes out(20, 0);
    std::memcpy(out.data(), "tarvine test", 12);
    for (unsigned s = 0; s < 31; ++s) {
        Bytes header(22, 0);
        if (s == 0) {
            std::memcpy(header.data(), "sine", 4);
        }
        out.insert(out.end(), header.begin(), header.end());
        put16be(out, s == 0 ? sampleBytes / 2 : 0);  // length in words
        out.push_back(0);                             // finetune
        out.push_back(s == 0 ? 64 : 0);               // volume
        put16be(out, 0);                              // loop start
        put16be(out, s == 0 ? sampleBytes / 2 : 1);   // loop length (1: none)
    }
    out.push_back(uint8_t(spec.patterns));
    out.push_back(127);
    for (unsigned i = 0; i < 128; ++i) {
        out.push_back(uint8_t(i < spec.patterns ? i : 0));
    }
    if (spec.channels == 4) {
        putText(out, "M.K.");
    } else {
        char tag[8];
        // Both forms fill exactly four characters: 6 gives 6CHN, 12 gives 12CH.
        std::snprintf(tag, sizeof tag, spec.channels < 10 ? "%uCHN" : "%uCH", spec.channels % 100);
        putText(out, tag);
    }
    // A pattern is stored with all 64 rows, even when a break ends it early.
    for (unsigned p = 0; p < spec.patterns; ++p) {
        for (unsigned row = 0; row < 64; ++row) {
            for (unsigned c = 0; c < spec.channels; ++c) {
                uint16_t period = 0;
                if (row < spec.rows && (spec.noteEveryRow || (c == 0 && row % 4 == 0))) {
                    // By default rows 0, 4, 8 and 12 of pattern 0 get periods 428, 339, 285 and
                    // 214; each further pattern starts one step later in the table.
                    period = periods[(row / (spec.noteEveryRow ? 1 : 4) + c + p) % 8];
                }
                const unsigned sample = period ? 1 : 0;
                uint8_t effect = 0, param = 0;
                if (c == 0 && row == spec.rows - 1 && spec.rows < 64) {
                    effect = 0xD;  // pattern break to the next order's row 0
                }
                // A cell is four bytes, with the sample number split over the first and third.
                // Sample 1 at period 428 (0x1AC) becomes 01 AC 10 00.
                out.push_back(uint8_t((sample & 0xF0) | (period >> 8)));
                out.push_back(uint8_t(period & 0xFF));
                out.push_back(uint8_t(((sample & 0x0F) << 4) | effect));
                out.push_back(param);
            }
        }
    }
    for (unsigned i = 0; i < sampleBytes; ++i) {
        out.push_back(uint8_t(int8_t(std::lrint(100.0 * std::sin(2.0 * kPi * i / sampleBytes)))));
    }
    return out;
}

void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvine-bass-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so `pattern` then holds the real name.
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("no temporary folder");
    }
    root_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(root_, ignored);
}

}  // namespace bass_fixtures
