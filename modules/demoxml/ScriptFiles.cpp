#include "ScriptFiles.h"

#include <unistd.h>

#include "Values.h"

namespace demoxml {
namespace {

struct Folder {
    const char* name;
    const char* extensions[6];
};

constexpr Folder folders[] = {
    {"palettes/", {".pal", ".col"}},
    {"textures/", {".tga", ".jpg", ".png", ".bmp", ".gif"}},
    {"music/", {".s3m", ".mod", ".mo3", ".wav", ".ogg", ".mp3"}},
    {"scenes/", {".zen", ".f3d", ".3ds"}},
    {"videos/", {".avi", ".mpg", ".wmv"}},
    {"fonts/", {".scrawl", ".font", ".fnt"}},
};

bool readable(const std::string& path) { return !path.empty() && access(path.c_str(), R_OK) == 0; }

void need(std::vector<Diagnostic>& missing, const std::string& path, SourcePosition at, const char* what) {
    if (!readable(path)) {
        missing.push_back({at, std::string(what) + " '" + path + "' cannot be read"});
    }
}

}  // namespace

std::string dataPath(const std::string& name) {
    std::string path = "data/";
    size_t dot = name.find('.');
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    std::string last3 = name.size() >= 3 ? name.substr(name.size() - 3) : std::string();
    if (equalsIgnoringCase(last3, ".it") || equalsIgnoringCase(last3, ".xm")) {
        return path + "music/" + name;
    }
    for (const Folder& folder : folders) {
        for (const char* known : folder.extensions) {
            if (known != nullptr && equalsIgnoringCase(extension, known)) {
                return path + folder.name + name;
            }
        }
    }
    return path + name;
}

std::string musicPath(const std::string& file) { return "data/music/" + file; }

std::vector<Diagnostic> missingFiles(const Script& script) {
    std::vector<Diagnostic> missing;
    for (const ModuleEntry& module : script.modules) {
        need(missing, module.file, module.at, "the module");
    }
    if (script.music) {
        need(missing, musicPath(script.music->file), script.music->at, "the music file");
    }
    for (const TextureEntry& texture : script.textures) {
        if (!texture.file.empty()) {
            need(missing, texture.file, texture.at, "the texture file");
        }
    }
    for (const FileEntry& scene : script.scenes) {
        need(missing, dataPath(scene.file), scene.at, "the scene file");
    }
    for (const FileEntry& resource : script.resources) {
        need(missing, dataPath(resource.file), resource.at, "the resource file");
    }
    return missing;
}

}  // namespace demoxml
