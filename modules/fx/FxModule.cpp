// fx/fx.dll: an effect class for every .fx file of data/effects/, so a demo
// maker writes a shader effect with no C++. The file glow.fx gives the class
// "fx.glow"; its parameters are the file's (see FxClass.h).
#include <dirent.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "FxClass.h"
#include "FxEffect.h"

namespace {

using tarvine::fx::shader::FxClass;

constexpr const char* kFolder = "data/effects/";
// Class names are at most 15 characters: "fx." and 12 of the file's.
constexpr size_t kMaxStem = 12;
constexpr size_t kMaxFiles = 64;

std::vector<std::unique_ptr<FxClass>> classes;

bool nameable(const std::string& stem) {
    return !stem.empty() && stem.size() <= kMaxStem &&
           std::all_of(stem.begin(), stem.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; });
}

std::vector<std::string> effectFiles() {
    std::vector<std::string> files;
    DIR* folder = opendir(kFolder);
    if (!folder) {
        return files;
    }
    while (dirent* entry = readdir(folder)) {
        std::string name = entry->d_name;
        if (name.size() > 3 && name.compare(name.size() - 3, 3, ".fx") == 0) {
            files.push_back(name);
        }
    }
    closedir(folder);
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

TARVINE_EXPORT void loadModule(KernelInterface* kernel) {
    std::vector<std::string> files = effectFiles();
    if (files.size() > kMaxFiles) {
        kernel->log("fx: %zu effect files; the first %zu are offered", files.size(), kMaxFiles);
        files.resize(kMaxFiles);
    }
    for (const std::string& file : files) {
        std::string stem = file.substr(0, file.size() - 3);
        if (!nameable(stem)) {
            kernel->log("fx: '%s%s' is left out: its name must be 1 to %zu letters, digits, '_' or '-'", kFolder,
                        file.c_str(), kMaxStem);
            continue;
        }
        if (std::unique_ptr<FxClass> c = FxClass::fromFile(kernel, kFolder + file, stem)) {
            kernel->addEffectClass(c.get());
            classes.push_back(std::move(c));
        }
    }
}

TARVINE_EXPORT void unloadModule(KernelInterface*) {
    classes.clear();
    tarvine::fx::shader::sharedSpectrum().release();
}
