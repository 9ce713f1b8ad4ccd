/*
 * Chooses the sub-folder for a data file from its name alone, without looking at the disk: the
 * tracker test runs first, then the rule table, and the first match wins.
 */
#include "resources/DataPath.h"

#include <strings.h>

#include <cstring>

namespace {

struct FolderRule {
    const char* folder;
    // Unused slots are null. The music row fills all six and has no terminator, so the loop runs
    // over the array's size and skips nulls.
    const char* extensions[6];   // null-terminated when shorter
};

constexpr FolderRule folderRules[] = {
    {"palettes/", {".pal", ".col"}},
    {"textures/", {".tga", ".jpg", ".png", ".bmp", ".gif"}},
    {"music/", {".s3m", ".mod", ".mo3", ".wav", ".ogg", ".mp3"}},
    {"scenes/", {".zen", ".f3d", ".3ds"}},
    {"videos/", {".avi", ".mpg", ".wmv"}},
    {"fonts/", {".scrawl", ".font", ".fnt"}},
};

// Tracker music is recognised by its last three characters, so that
// "song.old.xm" still goes to "music/".
bool isTrackerMusic(const char* name) {
    size_t length = std::strlen(name);
    // Keeps the tail pointer from starting before the name.
    if (length < 3) {
        return false;
    }
    const char* tail = name + length - 3;
    return strcasecmp(tail, ".it") == 0 || strcasecmp(tail, ".xm") == 0;
}

const char* folderOf(const char* name) {
    if (isTrackerMusic(name)) {
        return "music/";
    }
    // "a.b.tga" yields ".b.tga", which no rule lists, so that file stays directly in "data/".
    const char* extension = std::strchr(name, '.');
    if (extension == nullptr) {
        return "";
    }
    for (const FolderRule& rule : folderRules) {
        for (const char* candidate : rule.extensions) {
            if (candidate != nullptr && strcasecmp(extension, candidate) == 0) {
                return rule.folder;
            }
        }
    }
    return "";
}

}  // namespace

std::string dataPathOf(const char* name) {
    // A null name yields just "data/".
    if (name == nullptr) {
        name = "";
    }
    std::string path = "data/";
    path += folderOf(name);
    path += name;
    return path;
}
