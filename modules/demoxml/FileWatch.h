// FileWatch: whether a file was saved again since the last look, by its
// modification time, size and inode. A change is reported once the file has held
// still for a moment, so a module being written by the linker (or a script
// being saved in two steps) is not taken half done.
#pragma once

#include <sys/stat.h>
#include <time.h>

#include <cstdint>
#include <string>

#include "FileStamp.h"

namespace demoxml {

class FileWatch {
public:
    static constexpr int64_t settleNanoseconds = 30 * 1000 * 1000;

    // What a file is at one moment: a new version is another time, size or
    // file (a save renamed over it).
    struct Version {
        bool exists = false;
        int64_t modified = 0;
        int64_t size = 0;
        uint64_t file = 0;
        bool operator==(const Version& o) const {
            return exists == o.exists && modified == o.modified && size == o.size && file == o.file;
        }
    };

    explicit FileWatch(std::string path = {}) : path(std::move(path)) { seen = look(); }
    // Watching from the version the file was when it was read.
    FileWatch(std::string path, Version read) : path(std::move(path)), seen(read) {}
    static Version versionOf(const std::string& path) {
        struct stat info;
        // Only a plain file is a version to read: a named pipe or a device put
        // in its place would hold the reader until someone writes to it.
        if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
        return {true, tarvine::portable::modifiedNanoseconds(info),
                static_cast<int64_t>(info.st_size), static_cast<uint64_t>(info.st_ino)};
    }
    const std::string& file() const { return path; }

    // True once for each new version of the file, after it held still.
    bool changed() {
        Version now = look();
        if (!now.exists || now == seen) {
            pending = false;
            return false;
        }
        if (!pending || !(now == candidate)) {
            pending = true;
            candidate = now;
            candidateSince = clock();
            return false;
        }
        if (clock() - candidateSince < settleNanoseconds) {
            return false;
        }
        pending = false;
        seen = now;
        return true;
    }
    // Takes the file as it is now as seen (after writing it ourselves).
    void accept() { seen = look(); }

private:
    Version look() const { return versionOf(path); }
    static int64_t clock() {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    }

    std::string path;
    Version seen;
    Version candidate;
    bool pending = false;
    int64_t candidateSince = 0;
};

}  // namespace demoxml
