#include "shell/LogLock.h"

#include <errno.h>

#include "FileLock.h"
#include "OpenFlags.h"

LogLock::~LogLock() {
    if (descriptor >= 0) {
        ::close(descriptor);   // ends the lock
    }
}

LogLock::Result LogLock::acquire(const char* path) {
    // Close-on-exec: a child (the capture's encoder) must not keep the folder locked.
    constexpr int flags = O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    int opened = ::open(path, O_RDWR | O_CREAT | flags, 0644);
    if (opened < 0 && errno == ELOOP) {
        return Result::symlink;
    }
    if (opened < 0) {
        opened = ::open(path, O_RDONLY | flags);   // a log that exists in a folder we cannot write
    }
    if (opened < 0) {
        return errno == ELOOP ? Result::symlink : Result::unavailable;
    }
    tarvine::portable::FileLockResult locked = tarvine::portable::lockExclusive(opened);
    if (locked != tarvine::portable::FileLockResult::held) {
        ::close(opened);
        return locked == tarvine::portable::FileLockResult::busy ? Result::busy : Result::unavailable;
    }
    descriptor = opened;
    return Result::held;
}
