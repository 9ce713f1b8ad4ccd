// LibraryFile: the look at a module file that LoadLibraryA takes before the
// system loader sees it. The loader maps a file's segments as the headers
// describe them and trusts the file to hold them: a cut-off file faults
// (SIGBUS) when the mapping is touched, and a pipe holds dlopen for good.
// (platform-internal)
#pragma once

#include <string>

#include "windows.h"

namespace platform::win32 {

struct LibraryVerdict {
    DWORD error = 0;       // 0: hand it to the loader; else the Win32 error code
    std::string reason;    // why not, for people
};

// Checks the file a path with a slash names: there, a plain file, an ELF
// shared object of this machine and class whose segments lie inside the
// file. A path the loader would search for (no slash) or that cannot be
// opened is left to the loader and its own message.
LibraryVerdict checkLibraryFile(const char* path);

// The loader's message (dlerror) without the path it starts with.
std::string loaderReason(const char* path, const char* message);

}  // namespace platform::win32
