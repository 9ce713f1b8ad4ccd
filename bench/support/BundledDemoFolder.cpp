/*
 * Gathers a build's files into a temporary folder, where a missing source file throws
 * filesystem_error, and edits text in memory without writing it back.
 */
#include "BundledDemoFolder.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace bench {

std::string layOutBundledDemo(const std::string& build, const std::string& name) {
    std::string root = (fs::temp_directory_path() / name).string();
    // Leftovers from an earlier run must go first, because copy_file throws when its target
    // already exists.
    fs::remove_all(root);
    // Creates root as well as fx; copy_file makes no folders itself.
    fs::create_directories(root + "/fx");
    fs::copy_file(build + "/tarvine", root + "/tarvine");
    fs::copy_file(build + "/libtarvine_platform.so", root + "/libtarvine_platform.so");
    fs::copy_file(build + "/tarvine-shader-worker", root + "/tarvine-shader-worker");
    for (const auto& entry : fs::directory_iterator(build + "/fx")) {
        if (entry.path().extension() == ".dll") {
            fs::copy_file(entry.path(), root + "/fx/" + entry.path().filename().string());
        }
    }
    fs::copy(build + "/data", root + "/data", fs::copy_options::recursive);
    fs::copy_file(build + "/demo.xml", root + "/demo.xml");
    return root;
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    // An unopened or empty file inserts nothing, so the result is an empty string.
    text << in.rdbuf();
    return text.str();
}

std::string replacedOnce(std::string text, const std::string& from, const std::string& to) {
    // An empty from matches at 0, which puts to in front of the text.
    size_t at = text.find(from);
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    return text;
}

}  // namespace bench
