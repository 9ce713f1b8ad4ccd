// Decoding a 2048 x 2048 PNG and JPEG (q90): D3DXCreateTextureFromFileExA as
// the host calls it (file read, decode, texture upload, mip chain) against
// the decoder library called directly on the same file; the Ratio figures
// take both in turns and report the ratio (min, median and max over the
// repetitions):
//   SDL_VIDEODRIVER=offscreen taskset -c 6,7 build/bench/d3d9_decode_bench --benchmark_filter=JpegRatio
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "BenchWindow.h"
#include "d3dx9.h"

namespace {

// Builds one synthetic picture, stores it as a PNG and a JPEG on first use, and times two ways of
// turning those files back into pixels. The file getters run before the timed loops start, so
// encoding is not measured. Each timed step reads its file again, either through D3DX on the
// shared device or through libpng or libjpeg into a reused buffer. The ratio runs pair both steps
// in one iteration, keep a duration of each, and work out medians once the loop has ended.
constexpr int kSide = 2048;

// A picture-like image: smooth gradients with some texture, so that both
// formats compress as they would a real picture.
std::vector<uint8_t> picture(int channels) {
    std::vector<uint8_t> pixels(size_t(kSide) * kSide * channels);
    // A fixed seed gives the same noise in each run, so separate runs work on the same picture.
    uint32_t seed = 7;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            seed = seed * 1664525u + 1013904223u;
            uint8_t* p = &pixels[(size_t(y) * kSide + x) * channels];
            float wave = std::sin(x * 0.01f) * std::cos(y * 0.013f);
            // The wave lies between -1 and 1 and the top three seed bits add 0 to 7, so the sum
            // stays within 28 to 235 and fits a byte.
            p[0] = uint8_t(128 + 100 * wave + (seed >> 29));
            p[1] = uint8_t((x + y) / 16);
            p[2] = uint8_t(255 - y / 8 + (seed >> 30));
            if (channels == 4) {
                p[3] = uint8_t(x / 8);
            }
        }
    }
    return pixels;
}

// Takes the size from the end position, then reads from the start in one call. A file that cannot
// be opened gives an empty vector.
std::vector<uint8_t> readFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return bytes;
    }
    std::fseek(file, 0, SEEK_END);
    bytes.resize(size_t(std::ftell(file)));
    std::fseek(file, 0, SEEK_SET);
    // The second resize cuts the vector to what fread delivered, so a short read leaves no zero
    // bytes at the tail.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    return bytes;
}

// The two files are written on first use and removed when the run ends.
struct RemovedAtExit {
    // A copy of the name, not a reference: the getter's static path is completed after this object
    // and so is destroyed before it.
    std::string path;
    ~RemovedAtExit() { std::remove(path.c_str()); }
};

const std::string& pngFile() {
    // The lambda runs once, on the first call; later calls return the stored path without encoding
    // again.
    static const std::string path = [] {
        std::string name = "/tmp/tarvine-d3d9-bench.png";
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = image.height = kSide;
        image.format = PNG_FORMAT_RGBA;
        std::vector<uint8_t> pixels = picture(4);
        png_image_write_to_file(&image, name.c_str(), 0, pixels.data(), 0, nullptr);
        static RemovedAtExit removed{name};
        return name;
    }();
    return path;
}

const std::string& jpegFile() {
    static const std::string path = [] {
        std::string name = "/tmp/tarvine-d3d9-bench.jpg";
        std::vector<uint8_t> pixels = picture(3);
        jpeg_compress_struct info{};
        jpeg_error_mgr error{};
        // The error handler has to be in place before jpeg_create_compress, which may already
        // report through it.
        info.err = jpeg_std_error(&error);
        jpeg_create_compress(&info);
        FILE* file = std::fopen(name.c_str(), "wb");
        jpeg_stdio_dest(&info, file);
        info.image_width = info.image_height = kSide;
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        // The defaults depend on in_color_space, so that is set first; they also reset the
        // quality, so jpeg_set_quality has to follow.
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, 90, TRUE);
        jpeg_start_compress(&info, TRUE);
        // jpeg_write_scanlines advances next_scanline, which both ends the loop and picks the row:
        // row 10 starts at byte 10 * 2048 * 3 = 61440.
        while (info.next_scanline < info.image_height) {
            JSAMPROW row = &pixels[size_t(info.next_scanline) * kSide * 3];
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        std::fclose(file);
        static RemovedAtExit removed{name};
        return name;
    }();
    return path;
}

BenchDevice& shared() {
    static BenchDevice device(640, 480);
    return device;
}

// One load as the host does it (the managed pool: as D3DXCreateTextureFromFile
// loads); false when D3DX fails.
bool loadThroughD3dx(const std::string& path, D3DPOOL pool = D3DPOOL_DEFAULT) {
    D3DXIMAGE_INFO info{};
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(D3DXCreateTextureFromFileExA(shared().device, path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                            D3DFMT_UNKNOWN, pool, D3DX_DEFAULT, D3DX_DEFAULT, 0, &info, nullptr,
                                            &texture))) {
        return false;
    }
    // Waits until GL has carried out the upload, so that its cost falls inside the caller's
    // timing.
    glFinish();
    texture->Release();
    return true;
}

void decodePngDirect(const std::string& path, std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> bytes = readFile(path);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&image, bytes.data(), bytes.size());
    // The format is chosen between the two calls: the first fills image from the header, the
    // second converts to whatever format is set by then.
    image.format = PNG_FORMAT_BGRA;
    png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    benchmark::DoNotOptimize(pixels.data());
}

void decodeJpegDirect(const std::string& path, std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> bytes = readFile(path);
    jpeg_decompress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    // libjpeg reads straight from this memory, so bytes has to live until decompression has
    // finished.
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // jpeg_read_header sets a default output colour space, so this override comes after it and
    // before jpeg_start_decompress. It yields four bytes per pixel, which the row offset below
    // relies on.
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = &pixels[size_t(info.output_scanline) * kSide * 4];
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    benchmark::DoNotOptimize(pixels.data());
}

using Decode = void (*)(const std::string&, std::vector<uint8_t>&);

void throughD3dx(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        if (!loadThroughD3dx(path)) {
            // SkipWithError does not leave a range-based loop by itself, hence the return.
            state.SkipWithError("D3DX failed");
            return;
        }
    }
}

void direct(benchmark::State& state, const std::string& path, Decode decode) {
    // Allocated outside the loop, so its cost is not timed: 2048 * 2048 * 4 = 16777216 bytes,
    // enough for the BGRA output of either decoder.
    std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4);
    for (auto _ : state) {
        decode(path, pixels);
    }
}

// Sorts its own copy, so the caller's samples keep their order. It needs at least one value, and
// an even count gives the upper middle one: 1, 2, 3, 4 gives 3.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The D3DX load against its anchor, the decoder alone, in turns within each
// iteration so that both see the machine alike: the medians of each (ms)
// and their ratio as counters; repetitions give the ratio's min, median and max.
void ratioInTurns(benchmark::State& state, const std::string& path, Decode decode, D3DPOOL pool = D3DPOOL_DEFAULT) {
    using Clock = std::chrono::steady_clock;
    std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4);
    std::vector<double> anchor, d3dx;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        decode(path, pixels);
        // One reading ends the decode span and starts the D3DX span.
        const Clock::time_point decoded = Clock::now();
        if (!loadThroughD3dx(path, pool)) {
            state.SkipWithError("D3DX failed");
            return;
        }
        anchor.push_back(std::chrono::duration<double, std::milli>(decoded - start).count());
        d3dx.push_back(std::chrono::duration<double, std::milli>(Clock::now() - decoded).count());
    }
    state.counters["decode_ms"] = median(anchor);
    state.counters["d3dx_ms"] = median(d3dx);
    // A ratio of medians, not a median of ratios: 12 ms against 10 ms gives 1.2.
    state.counters["ratio"] = median(d3dx) / median(anchor);
}

void BM_PngThroughD3dx(benchmark::State& state) { throughD3dx(state, pngFile()); }
void BM_JpegThroughD3dx(benchmark::State& state) { throughD3dx(state, jpegFile()); }
void BM_PngLibpngDirect(benchmark::State& state) { direct(state, pngFile(), decodePngDirect); }
void BM_JpegLibjpegDirect(benchmark::State& state) { direct(state, jpegFile(), decodeJpegDirect); }
void BM_PngRatio(benchmark::State& state) { ratioInTurns(state, pngFile(), decodePngDirect); }
void BM_JpegRatio(benchmark::State& state) { ratioInTurns(state, jpegFile(), decodeJpegDirect); }
void BM_JpegRatioManaged(benchmark::State& state) {
    ratioInTurns(state, jpegFile(), decodeJpegDirect, D3DPOOL_MANAGED);
}

double smallest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double largest(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

}  // namespace

BENCHMARK(BM_PngLibpngDirect)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PngThroughD3dx)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JpegLibjpegDirect)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JpegThroughD3dx)->Unit(benchmark::kMillisecond)->UseRealTime();
// Each repetition yields one ratio, and the added statistics pick the least and the greatest of
// the five. Real time is used because waiting for the GPU need not show up as processor time.
BENCHMARK(BM_PngRatio)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ComputeStatistics("min", smallest)
    ->ComputeStatistics("max", largest);
BENCHMARK(BM_JpegRatio)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(10)
    ->ComputeStatistics("min", smallest)
    ->ComputeStatistics("max", largest);
BENCHMARK(BM_JpegRatioManaged)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(10)
    ->ComputeStatistics("min", smallest)
    ->ComputeStatistics("max", largest);

BENCHMARK_MAIN();
