// The bytes a channel is made from: a file (or a part of it) read whole, or
// a copy of the caller's memory; a long stream is read from its file as it
// plays. Music data is capped as image files are: more is refused before
// anything is read.
#pragma once

#include "bass/Decoder.h"

namespace bass {

constexpr uint64_t maximumDataBytes = uint64_t(512) << 20;
// A stream file longer than this is read from the file as it plays.
constexpr uint64_t longestDataInMemory = uint64_t(16) << 20;

// BASS_OK with `out` filled, or the error code (BASS_ERROR_MEM for data over
// the cap). `file` is a path (a wchar_t string with BASS_UNICODE in `flags`)
// or, with `memory`, the data itself; `length` 0 reads a file to its end.
// `fromFile` lets a long file stay on disk.
int loadFileData(bool memory, const void* file, uint64_t offset, uint64_t length, DWORD flags, bool fromFile,
                 DataSource& out);

}  // namespace bass
