/*
 * Takes a whole-file exclusive lock without waiting, by LockFileEx or flock, and sorts the outcome
 * into held, busy or failed. Nothing here unlocks: the lock lasts as long as the caller keeps the
 * file open.
 */
#include "FileLock.h"

#include <errno.h>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <sys/file.h>
#endif

namespace tarvine::portable {

#if defined(_WIN32)

FileLockResult lockExclusive(int descriptor) {
    HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    if (file == INVALID_HANDLE_VALUE) {
        return FileLockResult::failed;
    }
    // The first byte stands for the whole file, as every locker locks it.
    OVERLAPPED at{};
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        return FileLockResult::held;
    }
    // Only a lock violation means someone else has it; other errors are failures.
    return GetLastError() == ERROR_LOCK_VIOLATION ? FileLockResult::busy : FileLockResult::failed;
}

#else

FileLockResult lockExclusive(int descriptor) {
    int locked;
    // A signal may interrupt even this call, which says nothing about the lock, so it is tried
    // again.
    do {
        locked = flock(descriptor, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked == 0) {
        return FileLockResult::held;
    }
    return errno == EWOULDBLOCK ? FileLockResult::busy : FileLockResult::failed;
}

#endif

}  // namespace tarvine::portable
