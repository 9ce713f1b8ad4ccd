// OpenFlags.h: open(2) and its flags on both platforms. Include it in place
// of <fcntl.h> and <unistd.h> where a file is opened by descriptor.
//
// Windows' C runtime has open() with the O_ flags of C, but not these:
//   O_CLOEXEC   is _O_NOINHERIT there (a child process does not inherit it)
//   O_NOFOLLOW  has no equal: a symbolic link on Windows is made only with
//               the right to make one, and open() follows it
//   O_NOCTTY, O_NONBLOCK  mean nothing for a file there
#pragma once

#include <fcntl.h>

#if defined(_WIN32)
#include <io.h>
#ifndef O_CLOEXEC
#define O_CLOEXEC _O_NOINHERIT
#endif
#ifndef O_NOFOLLOW
#define O_NOFOLLOW 0
#endif
#ifndef O_NOCTTY
#define O_NOCTTY 0
#endif
#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif
#else
#include <unistd.h>
#endif
