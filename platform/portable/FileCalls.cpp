/*
 * Wraps descriptor-based file calls twice, once through Win32 handles and once through POSIX. The
 * Windows half borrows the handle behind the descriptor and turns system failures into -1 with
 * errno, or false, so callers can treat both platforms alike. No state is kept between calls, and
 * the descriptor passed in stays the caller's to close.
 */
#include "FileCalls.h"

#include <errno.h>
#include <fcntl.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace tarvine::portable {

#if defined(_WIN32)

long long readAt(int descriptor, void* out, size_t count, uint64_t offset) {
    HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    if (file == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return -1;
    }
    OVERLAPPED at{};
    // The offset travels in two 32-bit halves: 0x100000010 becomes Offset 0x10 and OffsetHigh 1.
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    // ReadFile takes a 32-bit count, so one call reads at most 1 GiB. A larger request comes back
    // short, and the caller must go on from offset plus the answer.
    DWORD chunk = count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(count);
    DWORD got = 0;
    if (!ReadFile(file, out, chunk, &got, &at)) {
        // Starting at or past the end is an error to ReadFile but a plain 0 to pread, so it is
        // translated here.
        if (GetLastError() == ERROR_HANDLE_EOF) {
            return 0;
        }
        errno = EIO;
        return -1;
    }
    return got;
}

int duplicateDescriptor(int descriptor) {
    HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    HANDLE copy = nullptr;
    if (file == INVALID_HANDLE_VALUE ||
        !DuplicateHandle(GetCurrentProcess(), file, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
        errno = EBADF;
        return -1;
    }
    int duplicate = _open_osfhandle(reinterpret_cast<intptr_t>(copy), _O_RDONLY | _O_BINARY);
    // On success the new descriptor owns the copied handle and closing it closes both; on failure
    // nobody else would close the copy.
    if (duplicate < 0) {
        CloseHandle(copy);
    }
    return duplicate;
}

int syncToDisk(int descriptor) { return _commit(descriptor); }

bool resolvePath(const char* path, std::string& resolved) {
    // Opened as a folder may be (backup semantics), the system names the
    // file it reached once every link and junction on the way is followed.
    HANDLE file = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    char name[MAX_PATH * 4];
    DWORD length = GetFinalPathNameByHandleA(file, name, sizeof name, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    CloseHandle(file);
    // Zero is a failure; a length not below the buffer size is the room the name would have
    // needed, with no usable name written.
    if (length == 0 || length >= sizeof name) {
        return false;
    }
    resolved.assign(name, length);
    if (resolved.rfind("\\\\?\\", 0) == 0) {
        resolved.erase(0, 4);   // the long-path prefix: \\?\C:\...
    }
    std::replace(resolved.begin(), resolved.end(), '\\', '/');
    return true;
}

#else

long long readAt(int descriptor, void* out, size_t count, uint64_t offset) {
    return pread(descriptor, out, count, static_cast<off_t>(offset));
}

// The 0 asks for the lowest free descriptor, counting from 0.
int duplicateDescriptor(int descriptor) { return fcntl(descriptor, F_DUPFD_CLOEXEC, 0); }

int syncToDisk(int descriptor) { return fsync(descriptor); }

bool resolvePath(const char* path, std::string& resolved) {
    char name[PATH_MAX];
    // On failure resolved keeps what it held before.
    if (realpath(path, name) == nullptr) {
        return false;
    }
    resolved = name;
    return true;
}

#endif

}  // namespace tarvine::portable
