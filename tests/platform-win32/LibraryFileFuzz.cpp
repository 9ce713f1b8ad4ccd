// The look LoadLibraryA takes at a module file before the system loader
// does, under libFuzzer: whatever the file holds, it answers without
// reading outside the file or crashing.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "win32/LibraryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int file = memfd_create("module", MFD_CLOEXEC);
    if (file < 0 || ftruncate(file, 0) != 0 || pwrite(file, data, size, 0) != static_cast<ssize_t>(size)) {
        return 0;
    }
    std::string path = "/proc/self/fd/" + std::to_string(file);
    platform::win32::LibraryVerdict verdict = platform::win32::checkLibraryFile(path.c_str());
    (void)verdict;
    return 0;
}
