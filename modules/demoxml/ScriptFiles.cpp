#include "ScriptFiles.h"

#include <sys/stat.h>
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

// A plain file the driver may read: a folder, a pipe or a device is not
// (a pipe would hold the run at its open).
bool readable(const std::string& path) {
    struct stat status {};
    return !path.empty() && stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           access(path.c_str(), R_OK) == 0;
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat first {}, second {};
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// Checks each file the script reads, and remembers it for the capture check.
struct FileCheck {
    std::vector<Diagnostic> problems;
    std::vector<std::string> inputs;

    void need(const std::string& path, SourcePosition at, const char* what) {
        inputs.push_back(path);
        if (!readable(path)) {
            problems.push_back({at, std::string(what) + " '" + path + "' cannot be read"});
        }
    }

    // The capture must not write over what the demo is made of.
    void keepInputsFrom(const CaptureEntry& capture) {
        for (const std::string& input : inputs) {
            if (sameFile(input, capture.file)) {
                problems.push_back({capture.at, "the capture file '" + capture.file +
                                                    "' is one of the script's own files; choose another name"});
                return;
            }
        }
    }
};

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

std::vector<Diagnostic> missingFiles(const Script& script, const std::string& scriptFile) {
    FileCheck check;
    check.inputs.push_back(scriptFile);
    for (const ModuleEntry& module : script.modules) {
        check.need(module.file, module.at, "the module");
    }
    if (script.music) {
        check.need(musicPath(script.music->file), script.music->at, "the music file");
    }
    for (const TextureEntry& texture : script.textures) {
        if (!texture.file.empty()) {
            check.need(texture.file, texture.at, "the texture file");
        }
    }
    for (const FileEntry& scene : script.scenes) {
        check.need(dataPath(scene.file), scene.at, "the scene file");
    }
    for (const FileEntry& resource : script.resources) {
        check.need(dataPath(resource.file), resource.at, "the resource file");
    }
    if (script.capture) {
        check.keepInputsFrom(*script.capture);
    }
    return check.problems;
}

}  // namespace demoxml
