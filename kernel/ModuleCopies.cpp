#include "kernel/ModuleCopies.h"

#include <errno.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "FileStamp.h"
#include "OpenFlags.h"
#include "ProcessCalls.h"

namespace {

constexpr const char* folderPrefix = "tarvine-modules-";

// A descriptor that is closed when it goes out of scope.
struct Descriptor {
    int number;
    ~Descriptor() {
        if (number >= 0) {
            ::close(number);
        }
    }
};

// Removes the copy folders of hosts that no longer run (killed before their teardown).
void removeAbandonedFolders(const std::filesystem::path& temporary) {
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator(temporary, failed)) {
        std::string name = entry.path().filename().string();
        if (name.rfind(folderPrefix, 0) != 0) {
            continue;
        }
        char* end = nullptr;
        long pid = std::strtol(name.c_str() + std::strlen(folderPrefix), &end, 10);
        if (pid > 0 && *end == '\0' && pid != tarvine::portable::currentProcess() && tarvine::portable::processEnded(pid)) {
            std::filesystem::remove_all(entry.path(), failed);
        }
    }
}

}  // namespace

ModuleCopies::~ModuleCopies() {
    if (!folder.empty()) {
        std::error_code failed;
        std::filesystem::remove_all(folder, failed);
    }
}

bool ModuleCopies::makeFolder(std::string& problem) {
    if (!folder.empty()) {
        return true;
    }
    std::error_code failed;
    std::filesystem::path temporary = std::filesystem::temp_directory_path(failed);
    if (failed) {
        problem = "there is no temporary folder (" + failed.message() + ")";
        return false;
    }
    removeAbandonedFolders(temporary);
    std::filesystem::path mine = temporary / (folderPrefix + std::to_string(tarvine::portable::currentProcess()));
    std::filesystem::remove_all(mine, failed);   // a host of the same id that was killed
    if (tarvine::portable::makePrivateFolder(mine.string()) != 0) {
        problem = "the folder " + mine.string() + " cannot be made (" + std::strerror(errno) + ")";
        return false;
    }
    folder = mine.string();
    return true;
}

bool ModuleCopies::copyFile(int from, const std::string& to, std::string& problem) {
    // A file size limit (ulimit -f) must fail the write, not end the host.
    tarvine::portable::FileSizeLimitFailsWrites limitFailsWrites;
    bool written = writeCopy(from, to);
    if (!written) {
        problem = "no copy could be written to " + to + " (" + std::strerror(errno) + ")";
        ::unlink(to.c_str());
    }
    return written;
}

bool ModuleCopies::writeCopy(int from, const std::string& to) {
    Descriptor out{::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700)};
    if (out.number < 0) {
        return false;
    }
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return got == 0;
        }
        for (ssize_t done = 0; done < got;) {
            ssize_t put = ::write(out.number, buffer + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR) {
                continue;
            }
            if (put <= 0) {
                return false;
            }
            done += put;
        }
    }
}

std::string ModuleCopies::acquire(const char* path, std::string& problem) {
    problem.clear();
    // Without blocking: a named pipe in place of a module must not hold the host.
    Descriptor in{::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    struct stat info;
    if (in.number < 0 || ::fstat(in.number, &info) != 0 || !S_ISREG(info.st_mode)) {
        return path;
    }
    tarvine::portable::makeBlocking(in.number);
    Stamp stamp{info.st_dev, info.st_ino, info.st_size,
                tarvine::portable::modifiedNanoseconds(info)};
    for (Copy& copy : copies) {
        if (copy.source == path && copy.stamp == stamp) {
            ++copy.users;
            return copy.path;
        }
    }
    if (!makeFolder(problem)) {
        return path;
    }
    std::string name = std::filesystem::path(path).stem().string();
    std::string copyPath = folder + "/" + name + "." + std::to_string(++made) + ".dll";
    if (!copyFile(in.number, copyPath, problem)) {
        return path;
    }
    copies.push_back({path, stamp, copyPath, 1});
    return copyPath;
}

void ModuleCopies::release(const std::string& loaded) {
    for (auto copy = copies.begin(); copy != copies.end(); ++copy) {
        if (copy->path == loaded) {
            if (--copy->users == 0) {
                ::unlink(copy->path.c_str());
                copies.erase(copy);
            }
            return;
        }
    }
}

const char* ModuleCopies::originalOf(const char* loaded) const {
    for (const Copy& copy : copies) {
        if (copy.path == loaded) {
            return copy.source.c_str();
        }
    }
    return loaded;
}
