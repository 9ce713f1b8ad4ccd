// The bytes a channel is made from: a file (or a part of it) read whole, or
// a copy of the caller's memory.
#pragma once

#include "bass/Decoder.h"

namespace bass {

// BASS_OK with `out` filled, or the error code. `file` is a path (a wchar_t
// string with BASS_UNICODE in `flags`) or, with `memory`, the data itself;
// `length` 0 reads a file to its end.
int loadFileData(bool memory, const void* file, uint64_t offset, uint64_t length, DWORD flags, Bytes& out);

}  // namespace bass
