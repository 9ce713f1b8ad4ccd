// BinaryFiles.h: what the process writes to its files and standard streams
// lands as written. Windows' C runtime opens files (open, fopen, fdopen) and
// the standard streams in text mode unless told, where every "\n" becomes
// "\r\n": a log line, already "\r\n", would end in "\r\r\n". POSIX files are
// bytes already.
#pragma once

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <stdlib.h>

#include <cstdio>
#endif

namespace tarvine::portable {

// Call first thing in main(): files opened from then on are binary too.
inline void writeFilesAsBytes() {
#if defined(_WIN32)
    _fmode = _O_BINARY;
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
}

}  // namespace tarvine::portable
