// ModuleCopies: the private copies modules are loaded from.
//
// The system loader maps a module's file into the process; a later write to
// that file (a rebuild copied over it while the show runs) would change the
// running code under the host. So every module is loaded from a copy of its
// own, made in a folder of this process under the temporary folder; an
// overwrite of the module's file is then simply a new build, which a driver
// can load again. A file that has not changed since its last copy (the same
// path, file and stamps) shares that copy, so the same path loaded twice is
// one library, as the system loader makes it. A copy goes when its last
// library is freed, the folder with the kernel; folders that a host which
// was killed left behind are removed by the next host that makes one.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

class ModuleCopies {
public:
    ModuleCopies() = default;
    ~ModuleCopies();
    ModuleCopies(const ModuleCopies&) = delete;
    ModuleCopies& operator=(const ModuleCopies&) = delete;

    // The path to hand to LoadLibraryA for the module file `path`: its
    // private copy. The path itself when it names no plain file (the loader
    // then refuses it with its own reason), or when no copy could be made:
    // then `problem` says why.
    std::string acquire(const char* path, std::string& problem);
    // The library loaded from `loaded` was freed (or never loaded).
    void release(const std::string& loaded);
    // The module file a loaded path was copied from; `loaded` itself when it is no copy.
    const char* originalOf(const char* loaded) const;

private:
    struct Stamp {
        dev_t device;
        ino_t inode;
        off_t size;
        int64_t modified;
        bool operator==(const Stamp&) const = default;
    };
    struct Copy {
        std::string source;
        Stamp stamp;
        std::string path;
        uint32_t users;
    };
    bool makeFolder(std::string& problem);
    bool copyFile(int from, const std::string& to, std::string& problem);
    static bool writeCopy(int from, const std::string& to);

    std::vector<Copy> copies;
    std::string folder;
    uint32_t made = 0;
};
