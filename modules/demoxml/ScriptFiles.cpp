#include "ScriptFiles.h"

#include <cstdio>

#include <sys/stat.h>

#include <climits>
#include <cstdlib>

#include "FileCalls.h"
#include "OpenFlags.h"
#include "ProcessCalls.h"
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

// Relative, without a ".." step, and (the links in it followed) still under
// the run folder.
bool insideRunFolder(const std::string& path) {
    if (path.empty() || path[0] == '/') {
        return false;
    }
    for (size_t start = 0; start <= path.size();) {
        size_t stop = path.find('/', start);
        if (stop == std::string::npos) stop = path.size();
        if (path.compare(start, stop - start, "..") == 0) {
            return false;
        }
        start = stop + 1;
    }
    // The nearest folder of the path that exists, with every link resolved.
    std::string folder = path.substr(0, path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/'));
    std::string resolved;
    std::string root;
    while (!folder.empty() && !tarvine::portable::resolvePath(folder.c_str(), resolved)) {
        size_t slash = folder.find_last_of('/');
        folder = slash == std::string::npos ? std::string() : folder.substr(0, slash);
    }
    if (folder.empty() || !tarvine::portable::resolvePath(".", root)) {
        return true;   // directly in the run folder
    }
    std::string inside = resolved;
    std::string base = root;
    return base == "/" || inside == base ||
           (inside.compare(0, base.size(), base) == 0 && inside[base.size()] == '/');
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

    // A file an effect parameter may name: the value as a path from the run
    // folder, and as a bare data-file name. Not required to exist.
    void mayRead(const std::string& value) {
        if (!value.empty()) {
            inputs.push_back(value);
            inputs.push_back(dataPath(value));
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

    // A downloaded demo must not write wherever it likes: a capture named by
    // the script lies inside the run folder. A user names any path with
    // tarvine's --capture switch (script/demo --capture passes it on).
    void keepInsideRunFolder(const CaptureEntry& capture) {
        if (capture.fromCommandLine || insideRunFolder(capture.file)) {
            return;
        }
        problems.push_back({capture.at, "the capture file '" + capture.file +
                                            "' is outside the run folder; a script writes only inside it (name "
                                            "another place with the --capture switch)"});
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
    for (const EffectEntry& effect : script.effects) {
        for (const ParameterSetting& parameter : effect.parameters) {
            check.mayRead(parameter.value);
        }
    }
    if (script.capture) {
        check.keepInputsFrom(*script.capture);
        check.keepInsideRunFolder(*script.capture);
    }
    return check.problems;
}

bool readWholeFile(const std::string& path, size_t limit, std::string& text) {
    // Opened without blocking and read only when it is a plain file: a named
    // pipe in its place would otherwise hold the show until a writer comes.
    int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat info;
    if (descriptor >= 0 && (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode))) {
        ::close(descriptor);
        descriptor = -1;
    }
    FILE* file = descriptor >= 0 ? ::fdopen(descriptor, "rb") : nullptr;
    if (file == nullptr) {
        if (descriptor >= 0) ::close(descriptor);
        return false;
    }
    tarvine::portable::makeBlocking(descriptor);
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0 && text.size() <= limit) {
        text.append(buffer, got);
    }
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return !failed;
}

}  // namespace demoxml
