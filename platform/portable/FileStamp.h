// FileStamp.h: a file's modification time from stat(), in nanoseconds.
// Windows' C runtime keeps whole seconds there (st_mtime), Linux the
// nanoseconds as well (st_mtim).
#pragma once

#include <sys/stat.h>

#include <cstdint>

namespace tarvine::portable {

inline int64_t modifiedNanoseconds(const struct stat& info) {
#if defined(_WIN32)
    return static_cast<int64_t>(info.st_mtime) * 1000000000;
#else
    return static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
#endif
}

}  // namespace tarvine::portable
