// AssetFiles: the files the show read, for live reload.
//
// D3DX reports every file it reads by name (D3DXCreateTextureFromFile* of a
// 2D texture, D3DXLoadMeshFromX, D3DXCreateEffectFromFile,
// D3DXCompileShaderFromFile, D3DXAssembleShaderFromFile), and a module may
// report files it reads itself (an #include its own handler opened). The
// driver listens, watches those files and, when one is saved:
//
//   - a texture D3DX made from it is loaded again into the same texture
//     object (same size, format and levels; a picture of another size is
//     scaled to it), so every holder draws the new picture;
//   - every other file: each effect whose class has a text parameter named
//     "reloaded" is given the file's path there (the notification), on the
//     frame thread, between two frames. The effect reads again what it made
//     from that file and, when that fails, keeps what it had and says why
//     with TarvineSetFileProblem.
//
// Scene files (loadScene) are watched too and told the same way. The host
// does not swap a scene in place: a module holds the Scene and pointers
// into its records and textures, and may have made its own data of them, so
// only the module knows when the old one is no longer used. On a save it
// calls loadScene again and, when that succeeds, releaseScene on the old
// scene; when it fails (-1) it keeps the old one, and the host has already
// logged the file's problem and shows it until the file reads again.
//
// Any thread may call these.
#pragma once

#include "TarvineExport.h"
#include "windef.h"

struct IUnknown;

// Called for every file read; `object` is what was made of it (a texture,
// a mesh) or null. One listener at a time (the driver); null stops it.
typedef void (*TarvineFileReadListener)(void* context, const char* path, IUnknown* object);
TARVINE_PLATFORM_API void TarvineListenToFilesRead(TarvineFileReadListener listener, void* context);

// Reports a file read (D3DX calls it; a module may too).
TARVINE_PLATFORM_API void TarvineFileRead(const char* path, IUnknown* object);

// What is wrong with a file that no longer builds, as one line
// "file:line:column: message"; null or empty once it builds again. Kept
// for at most 256 files (the oldest goes first).
TARVINE_PLATFORM_API void TarvineSetFileProblem(const char* path, const char* problem);
// The problem last set for the file, cut to `size` bytes (terminated); false when none.
TARVINE_PLATFORM_API bool TarvineGetFileProblem(const char* path, char* problem, unsigned size);

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>

namespace tarvine::fx {

// A file's modification time in nanoseconds (whole seconds on Windows, whose
// stat() keeps no finer time).
inline long long modifiedNanoseconds(const struct stat& info) {
#if defined(_WIN32)
    return static_cast<long long>(info.st_mtime) * 1000000000;
#else
    return static_cast<long long>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
#endif
}

// The whole of a plain file of at most `limit` bytes, read only when it did
// not change while it was read (its size and time the same before and
// after): a file being written is never taken half done. False otherwise.
inline bool readSettledFile(const std::string& path, size_t limit, std::string& text) {
    struct stat before {}, after {};
    if (::stat(path.c_str(), &before) != 0 || !S_ISREG(before.st_mode) || static_cast<size_t>(before.st_size) > limit) {
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    std::string read((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file.good() && !file.eof()) return false;
    if (::stat(path.c_str(), &after) != 0 || after.st_size != before.st_size || after.st_ino != before.st_ino ||
        modifiedNanoseconds(after) != modifiedNanoseconds(before) ||
        read.size() != static_cast<size_t>(after.st_size)) {
        return false;
    }
    text = std::move(read);
    return true;
}

}  // namespace tarvine::fx
