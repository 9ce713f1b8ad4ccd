/*
 * Builds a PNG wholly in memory before its file is opened, but streams a WAV to disk, since its
 * length is known only at the end. For a picture, rows pass through filtering, one deflate call
 * and the chunk wrapper, then go out in a single write. For sound, begin comes first, then write
 * any number of times, then finish. The first failure is kept as the error text, and from then on
 * write refuses samples and finish reports false.
 */
#include "StillFiles.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <zlib.h>

namespace tarvine::fx {

namespace {

void put32be(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// Low byte first, as WAV wants it, where PNG's numbers go high byte first: 0x0102 goes out as 02
// 01. Bits above the lower 16 are dropped.
void put16le(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32le(std::vector<uint8_t>& out, uint32_t v) {
    put16le(out, v & 0xFFFF);
    put16le(out, v >> 16);
}

void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32be(out, static_cast<uint32_t>(data.size()));
    // Taken after the length, because a PNG chunk's checksum covers its type and data but not its
    // length.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32be(out, static_cast<uint32_t>(::crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// A file that could not be written whole is removed again.
bool writeAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose runs even after a short write, so the file is never left open; its result counts
    // because buffered bytes may fail only here.
    ok = std::fclose(file) == 0 && ok;
    if (!ok) std::remove(path.c_str());
    return ok;
}

}  // namespace

namespace {

// PNG's Paeth predictor: the neighbour nearest to left + up - upLeft. With 10, 20 and 12 the
// estimate is 18, the distances are 8, 2 and 6, and up wins. Ties must go to left, then up, as a
// decoder repeats the same choice.
int paeth(int left, int up, int upLeft) {
    int p = left + up - upLeft;
    int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - upLeft);
    return pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
}

// One scanline filtered by each of PNG's five filters; the one whose bytes,
// read as signed, sum smallest goes out (the usual choice of PNG writers),
// its filter byte first.
void putFilteredRow(std::vector<uint8_t>& out, const uint8_t* row, const uint8_t* above, size_t size) {
    constexpr size_t pixel = 3;
    std::vector<uint8_t> best, candidate(size);
    uint64_t bestCost = UINT64_MAX;
    for (uint8_t filter = 0; filter < 5; ++filter) {
        uint64_t cost = 0;
        for (size_t i = 0; i < size; ++i) {
            // Neighbours are the unfiltered bytes of the same colour, one pixel back or one row
            // up; outside the picture they count as 0.
            int left = i >= pixel ? row[i - pixel] : 0;
            int up = above != nullptr ? above[i] : 0;
            int upLeft = above != nullptr && i >= pixel ? above[i - pixel] : 0;
            int predicted = filter == 1 ? left : filter == 2 ? up : filter == 3 ? (left + up) / 2
                          : filter == 4 ? paeth(left, up, upLeft) : 0;
            candidate[i] = static_cast<uint8_t>(row[i] - predicted);
            // The signed reading makes a small step down cheap: a difference of -1 is stored as
            // 255 but costs 1.
            cost += static_cast<uint64_t>(std::abs(static_cast<int8_t>(candidate[i])));
        }
        if (cost < bestCost) {
            bestCost = cost;
            best.assign(1, filter);
            best.insert(best.end(), candidate.begin(), candidate.end());
        }
    }
    out.insert(out.end(), best.begin(), best.end());
}

}  // namespace

bool writePng(const std::string& path, const uint8_t* bgra, uint32_t width, uint32_t height) {
    // The rows as R, G, B, each filtered, then deflated at zlib's default level.
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    std::vector<uint8_t> rgb(rowBytes), previous, filtered;
    filtered.reserve((rowBytes + 1) * height);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = bgra + static_cast<size_t>(y) * width * 4;
        for (uint32_t x = 0; x < width; ++x) {
            rgb[x * 3] = row[x * 4 + 2];
            rgb[x * 3 + 1] = row[x * 4 + 1];
            rgb[x * 3 + 2] = row[x * 4];
        }
        putFilteredRow(filtered, rgb.data(), y > 0 ? previous.data() : nullptr, rowBytes);
        previous.swap(rgb);
        // The first swap hands back the empty vector, so the row buffer needs its size again
        // before the next row is filled.
        rgb.resize(rowBytes);
    }
    // The worst-case size goes in as the room available; compress2 replaces it with the size used,
    // to which the buffer is then cut.
    uLongf deflatedSize = compressBound(filtered.size());
    std::vector<uint8_t> z(deflatedSize);
    if (compress2(z.data(), &deflatedSize, filtered.data(), filtered.size(), Z_DEFAULT_COMPRESSION) != Z_OK) {
        return false;
    }
    z.resize(deflatedSize);

    std::vector<uint8_t> header;
    put32be(header, width);
    put32be(header, height);
    header.insert(header.end(), {8, 2, 0, 0, 0});   // 8 bits, RGB, deflate, adaptive filters, no interlace
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", {});
    return writeAll(path, png);
}

namespace {

std::vector<uint8_t> wavHeader(uint32_t rate, uint32_t channels, uint32_t dataBytes) {
    std::vector<uint8_t> wav = {'R', 'I', 'F', 'F'};
    // The RIFF size leaves out its own 8 leading bytes: 44 bytes of header less 8 is 36.
    put32le(wav, 36 + dataBytes);
    wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32le(wav, 16);
    put16le(wav, 1);   // PCM
    put16le(wav, channels);
    put32le(wav, rate);
    // Bytes a second, then bytes for one sample of every channel: 44100 Hz stereo gives 176400 and
    // 4.
    put32le(wav, rate * channels * 2);
    put16le(wav, channels * 2);
    put16le(wav, 16);
    wav.insert(wav.end(), {'d', 'a', 't', 'a'});
    put32le(wav, dataBytes);
    return wav;
}

}  // namespace

WavWriter::~WavWriter() {
    if (file != nullptr) std::fclose(file);
}

bool WavWriter::fail() {
    if (problem.empty()) problem = std::strerror(errno);
    return false;
}

// The descriptor belongs to the writer from the call on, and is closed even when no stream can be
// made of it.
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
    // Count is in single samples, all channels together, 2 bytes each. The limit keeps 36 +
    // dataBytes within the header's 32 bits; a block that would pass it is refused before any of
    // it is written.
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
        ok = std::fflush(file) == 0 && std::fseek(file, 4, SEEK_SET) == 0 && std::fwrite(size.data(), 1, 4, file) == 4 &&
             std::fseek(file, 40, SEEK_SET) == 0 && std::fwrite(size.data() + 4, 1, 4, file) == 4 && std::fflush(file) == 0;
        if (!ok) fail();
    }
    bool closed = std::fclose(file) == 0;
    // Cleared so that the destructor does not close the stream a second time, and a repeated
    // finish returns false.
    file = nullptr;
    if (!closed && ok) fail();
    return ok && closed;
}

}  // namespace tarvine::fx
