// FileCalls.h: file calls by descriptor that POSIX has and Windows' C runtime
// names otherwise or lacks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarvine::portable {

// Reads up to `count` bytes at `offset` without moving the file's position
// (pread); answers the bytes read, 0 at the end, -1 on an error (errno).
// Windows: a read at an offset through the file's handle.
long long readAt(int descriptor, void* out, size_t count, uint64_t offset);

// A second descriptor of the same open file that a child process does not
// inherit (F_DUPFD_CLOEXEC); -1 on an error.
int duplicateDescriptor(int descriptor);

// Puts what was written to the file on the disk (fsync; _commit); 0 when done.
int syncToDisk(int descriptor);

// The absolute path of an existing file or folder with every link in it
// followed (realpath), its separators '/' on both platforms; false where
// the path does not exist or cannot be resolved.
bool resolvePath(const char* path, std::string& resolved);

}  // namespace tarvine::portable
