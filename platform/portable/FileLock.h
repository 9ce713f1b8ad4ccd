// FileLock.h: an exclusive lock on an open file that ends when the file is
// closed (flock on Linux, LockFileEx on Windows). Never waits.
#pragma once

namespace tarvine::portable {

enum class FileLockResult {
    held,     // the lock is ours until the descriptor is closed
    busy,     // another process holds it
    failed,   // the file cannot be locked
};

FileLockResult lockExclusive(int descriptor);

}  // namespace tarvine::portable
