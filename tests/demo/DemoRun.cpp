/*
 * Builds a run folder from the built demo, edits the script as plain text so that the run captures
 * itself, and starts it; the PNG helpers load and store pictures as packed RGB. runDemo owns the
 * folder as a local, so a caller has to collect its results inside the callback.
 */
#include "DemoRun.h"

#include <png.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace tarvine::test {

std::string demoScript(const DemoSettings& s) {
    std::ifstream in(std::string(TARVINE_BUILD_DIR) + "/demo.xml");
    std::stringstream text;
    text << in.rdbuf();
    std::string script = text.str();
    const std::string size = "width=\"640\" height=\"480\"";
    // Only this exact text is replaced, at its first occurrence. Throwing when it is absent keeps
    // a reworded script from running at an unintended size.
    size_t at = script.find(size);
    if (at == std::string::npos) throw std::runtime_error("the demo script has no 640 x 480 display");
    script.replace(at, size.size(), "width=\"" + std::to_string(s.width) + "\" height=\"" + std::to_string(s.height) + "\"");
    // Searching from the end finds the last closing tag, so the capture element lands just inside
    // it.
    size_t end = script.rfind("</demo>");
    script.insert(end, "  <capture file=\"" + s.captureFile + "\" rate=\"" + std::to_string(s.rate) + "\"/>\n");
    return script;
}

RunResult runDemo(const DemoSettings& settings, const std::function<void(const RunFolder&)>& inspect) {
    RunFolder folder;
    for (const auto& entry : fs::directory_iterator(std::string(TARVINE_BUILD_DIR) + "/fx")) {
        if (entry.path().extension() == ".dll") {
            folder.installModule(entry.path().string(), entry.path().filename().string());
        }
    }
    fs::copy(std::string(TARVINE_BUILD_DIR) + "/data", folder.file("data"), fs::copy_options::recursive);
    folder.writeFile("capture.xml", demoScript(settings));
    RunResult result = folder.run({"capture.xml"}, settings.environment, 150);
    // Called whatever the exit status, so callers check the result themselves.
    if (inspect) inspect(folder);
    return result;
}

bool readPng(const std::string& path, Image& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    // Set after the header is read, this makes libpng convert to three bytes a pixel: 160 x 120
    // needs 57600 bytes.
    png.format = PNG_FORMAT_RGB;
    image.width = png.width;
    image.height = png.height;
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    bool ok = png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) != 0;
    png_image_free(&png);
    return ok;
}

bool writePng(const std::string& path, const Image& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = image.width;
    png.height = image.height;
    png.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&png, path.c_str(), 0, image.rgb.data(), 0, nullptr) != 0;
}

}  // namespace tarvine::test
