/*
 * Writes a command file for the effect driver, runs tarvine in a fresh run folder and turns the
 * raw frames the driver leaves there into pictures. Both readers, for raw dumps and for PNG files,
 * report failure as an empty picture, and pixels are ARGB words whose alpha the colour measures
 * ignore.
 */
#include "EffectRun.h"

#include <png.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace tarvine::test {

size_t Picture::litPixels(uint32_t threshold) const {
    size_t count = 0;
    for (uint32_t c : pixels) {
        // The brightest channel decides and the comparison is strict: at threshold 24, 0x181818 is
        // not counted but 0x000019 is.
        if (static_cast<uint32_t>(std::max({red(c), green(c), blue(c)})) > threshold) ++count;
    }
    return count;
}

int colourDistance(uint32_t a, uint32_t b) {
    return std::max({std::abs(red(a) - red(b)), std::abs(green(a) - green(b)), std::abs(blue(a) - blue(b))});
}

Picture readPngPicture(const std::string& path) {
    Picture picture;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return picture;
    // BGRA bytes read as little-endian 32-bit words give 0xAARRGGBB, the layout red(), green() and
    // blue() shift out.
    png.format = PNG_FORMAT_BGRA;
    std::vector<uint32_t> pixels(png.width * png.height);
    if (png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr) != 0) {
        picture.width = png.width;
        picture.height = png.height;
        picture.pixels = std::move(pixels);
    }
    png_image_free(&png);
    return picture;
}

namespace {

Picture readPicture(const std::string& path) {
    Picture picture;
    std::ifstream in(path, std::ios::binary);
    uint32_t size[2] = {0, 0};
    if (!in.read(reinterpret_cast<char*>(size), sizeof size)) return picture;
    picture.width = size[0];
    picture.height = size[1];
    // Widened before multiplying, so the product is not cut to 32 bits.
    picture.pixels.resize(static_cast<size_t>(size[0]) * size[1]);
    if (!in.read(reinterpret_cast<char*>(picture.pixels.data()),
                 static_cast<std::streamsize>(picture.pixels.size() * 4))) {
        // A truncated dump becomes an empty picture, not one padded with zero pixels.
        picture = Picture();
    }
    return picture;
}

}  // namespace

EffectRunResult runEffects(const std::string& config, const std::vector<uint32_t>& dumpFrames,
                           const std::map<std::string, std::string>& environment,
                           const std::function<void(const RunFolder&)>& inspect,
                           const std::function<void(RunFolder&)>& prepare,
                           const std::function<void(pid_t)>& watch) {
    RunFolder folder;
    folder.installTestModule("effect_test_driver.dll");
    for (const auto& entry : fs::directory_iterator(std::string(TARVINE_BUILD_DIR) + "/fx")) {
        // The test driver is installed under the name demoxml.dll, so the built one must not
        // replace it.
        if (entry.path().extension() == ".dll" && entry.path().filename() != "demoxml.dll") {
            folder.installModule(entry.path().string(), entry.path().filename().string());
        }
    }
    fs::copy(std::string(TARVINE_BUILD_DIR) + "/data", folder.file("data"), fs::copy_options::recursive);
    if (prepare) prepare(folder);
    std::string commands = config;
    // The leading newline ends a config without one. The driver runs one frame by default, so
    // dumping frame 1 needs "frames 2" in the config.
    for (uint32_t frame : dumpFrames) commands += "\ndump " + std::to_string(frame);
    folder.writeFile("effects.txt", commands + "\n");

    EffectRunResult result;
    result.run = watch ? folder.runWatched({}, environment, 60, watch) : folder.run({}, environment);
    result.driverReport = folder.readFile("driver.txt");
    // Each requested frame gets an entry, empty if its file is missing, so the count alone does
    // not prove a dump was written.
    for (uint32_t frame : dumpFrames) result.dumps.push_back(readPicture(folder.file("frame" + std::to_string(frame) + ".raw")));
    if (inspect) inspect(folder);
    return result;
}

}  // namespace tarvine::test
