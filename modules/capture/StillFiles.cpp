/*
 * Builds PNG and WAV files byte by byte, with small helpers that append numbers in the order each
 * format wants: big-endian for PNG, little-endian for WAV. writePng assembles the whole picture in
 * memory and then writes it at once. WavWriter streams instead: begin, then write for each batch
 * of samples, then finish, which goes back to fill in the sizes. Its first failure stays in
 * problem and makes later writes return false.
 */
#include "StillFiles.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace tarvine::fx {

namespace {

void put32be(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void put16le(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32le(std::vector<uint8_t>& out, uint32_t v) {
    put16le(out, v & 0xFFFF);
    put16le(out, v >> 16);
}

void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    // The length counts the data alone, while the checksum also covers the four type bytes, which
    // begin at start. An empty IEND thus has length 0 and still a checksum over its type.
    put32be(out, static_cast<uint32_t>(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32be(out, crc32(out.data() + start, out.size() - start));
}

// A file that could not be written whole is removed again.
bool writeAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that the file is closed even after a short write. It also flushes, so
    // a full disk may show only here.
    ok = std::fclose(file) == 0 && ok;
    if (!ok) std::remove(path.c_str());
    return ok;
}

}  // namespace

uint32_t adler32(const uint8_t* data, size_t size) {
    uint32_t a = 1, b = 0;
    for (size_t i = 0; i < size; ++i) {
        // Reducing at each byte keeps both sums below 65521, so neither overflows. The single byte
        // 97 gives a = 98 and b = 98, and so 0x00620062.
        a = (a + data[i]) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc) {
    // Undoing the final inversion lets a caller pass an earlier result as crc and go on with the
    // bytes that follow.
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // 0 minus the low bit is a mask of all ones or all zeros, so the polynomial is mixed in
        // only when the bit shifted out is 1.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

bool writePng(const std::string& path, const uint8_t* bgra, uint32_t width, uint32_t height) {
    // Raw scanlines: a filter byte 0 and then R, G, B for each pixel.
    std::vector<uint8_t> raw;
    // A 2 x 2 picture takes (2 * 3 + 1) * 2 = 14 bytes.
    raw.reserve((static_cast<size_t>(width) * 3 + 1) * height);
    for (uint32_t y = 0; y < height; ++y) {
        raw.push_back(0);
        const uint8_t* row = bgra + static_cast<size_t>(y) * width * 4;
        for (uint32_t x = 0; x < width; ++x) {
            raw.insert(raw.end(), {row[x * 4 + 2], row[x * 4 + 1], row[x * 4]});
        }
    }
    // A zlib stream of stored deflate blocks of at most 65535 bytes.
    std::vector<uint8_t> z = {0x78, 0x01};
    size_t at = 0;
    do {
        size_t length = std::min<size_t>(raw.size() - at, 65535);
        // Only the last block is flagged 1: 70000 raw bytes make a block of 65535 flagged 0 and
        // one of 4465 flagged 1. The do loop writes one empty final block even when there are no
        // rows.
        z.push_back(at + length == raw.size() ? 1 : 0);
        put16le(z, static_cast<uint32_t>(length));
        put16le(z, static_cast<uint32_t>(~length & 0xFFFF));
        z.insert(z.end(), raw.begin() + static_cast<ptrdiff_t>(at), raw.begin() + static_cast<ptrdiff_t>(at + length));
        at += length;
    } while (at < raw.size());
    put32be(z, adler32(raw.data(), raw.size()));

    std::vector<uint8_t> header;
    put32be(header, width);
    put32be(header, height);
    header.insert(header.end(), {8, 2, 0, 0, 0});   // 8 bits, RGB, deflate, no filter choice, no interlace
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", {});
    return writeAll(path, png);
}

namespace {

std::vector<uint8_t> wavHeader(uint32_t rate, uint32_t channels, uint32_t dataBytes) {
    std::vector<uint8_t> wav = {'R', 'I', 'F', 'F'};
    // The RIFF size leaves out the first 8 of the header's 44 bytes, hence 36 plus the samples.
    put32le(wav, 36 + dataBytes);
    wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32le(wav, 16);
    put16le(wav, 1);   // PCM
    put16le(wav, channels);
    put32le(wav, rate);
    put32le(wav, rate * channels * 2);
    put16le(wav, channels * 2);
    put16le(wav, 16);
    wav.insert(wav.end(), {'d', 'a', 't', 'a'});
    put32le(wav, dataBytes);
    return wav;
}

}  // namespace

// Closes the file without completing it: unless finish ran, the sizes in the header stay as begin
// wrote them, counting no samples.
WavWriter::~WavWriter() {
    if (file != nullptr) std::fclose(file);
}

bool WavWriter::fail() {
    // The first reason is kept, since later failures tend to follow from it.
    if (problem.empty()) problem = std::strerror(errno);
    return false;
}

bool WavWriter::begin(int descriptor, uint32_t rate, uint32_t channels) {
    file = fdopen(descriptor, "wb");
    if (file == nullptr) {
        close(descriptor);
        return fail();
    }
    std::vector<uint8_t> header = wavHeader(rate, channels, 0);
    return std::fwrite(header.data(), 1, header.size(), file) == header.size() || fail();
}

bool WavWriter::write(const int16_t* samples, size_t count) {
    if (file == nullptr || !problem.empty()) return false;
    // count is in single samples, not in frames of all channels. A batch that would pass the limit
    // is refused whole, so that 36 + dataBytes still fits the 32-bit RIFF size.
    if (dataBytes + count * 2 > maximumDataBytes) {
        problem = "more sound than a WAV file holds";
        return false;
    }
    // Little-endian 16-bit samples, converted a block at a time.
    uint8_t block[8192];
    while (count > 0) {
        size_t n = std::min<size_t>(count, sizeof block / 2);
        for (size_t i = 0; i < n; ++i) {
            auto v = static_cast<uint16_t>(samples[i]);
            block[2 * i] = static_cast<uint8_t>(v);
            block[2 * i + 1] = static_cast<uint8_t>(v >> 8);
        }
        if (std::fwrite(block, 1, n * 2, file) != n * 2) return fail();
        dataBytes += n * 2;
        samples += n;
        count -= n;
    }
    return true;
}

bool WavWriter::finish() {
    if (file == nullptr) return false;
    bool ok = problem.empty();
    if (ok) {
        // The sizes, now that they are known: the RIFF size at 4, the data size at 40.
        std::vector<uint8_t> size;
        put32le(size, static_cast<uint32_t>(36 + dataBytes));
        put32le(size, static_cast<uint32_t>(dataBytes));
        // One second of 48000 Hz stereo is 192000 data bytes, so 192036 goes to offset 4 and
        // 192000 to offset 40.
        ok = std::fflush(file) == 0 && std::fseek(file, 4, SEEK_SET) == 0 && std::fwrite(size.data(), 1, 4, file) == 4 &&
             std::fseek(file, 40, SEEK_SET) == 0 && std::fwrite(size.data() + 4, 1, 4, file) == 4 && std::fflush(file) == 0;
        if (!ok) fail();
    }
    bool closed = std::fclose(file) == 0;
    file = nullptr;
    if (!closed && ok) fail();
    return ok && closed;
}

}  // namespace tarvine::fx
