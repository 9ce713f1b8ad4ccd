// AssetWatch: the files the show read through D3DX or a module's own
// reading (AssetFiles.h), watched for saves beside the script and the
// modules. The files are heard on any thread and taken in once a frame;
// each frame looks at a slice of them (all of them up to sliceSize, else
// sliceSize in turn), so a thousand textures cost a few hundred stat calls a
// frame at most. What is kept is bounded: maxFiles files, the first ones
// heard; later ones are not watched (said once in the log).
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "FileWatch.h"
#include "d3d9.h"

namespace demoxml {

class AssetWatch {
public:
    static constexpr size_t maxFiles = 4096;
    static constexpr size_t sliceSize = 256;
    static constexpr size_t maxHeard = 1024;   // files heard between two frames

    struct Saved {
        std::string path;
        IDirect3DTexture9* texture;   // the texture made of it, or null: tell the effects
    };

    AssetWatch() = default;
    ~AssetWatch() { stop(); }
    AssetWatch(const AssetWatch&) = delete;
    AssetWatch& operator=(const AssetWatch&) = delete;

    void start();
    // Stops listening and lets the textures go.
    void stop();

    // Once a frame: the files saved (and settled) since the last look; `full`
    // is set when a file could not be watched since the last call.
    std::vector<Saved> poll(bool& full);
    size_t size() const { return files.size(); }

private:
    struct Heard {
        std::string path;
        IDirect3DTexture9* texture;   // held (AddRef) until taken in
        FileWatch::Version read;      // the file as it was when read
    };
    struct Watched {
        FileWatch watch;
        IDirect3DTexture9* texture;   // held while watched
    };
    static void heard(void* context, const char* path, IUnknown* object);
    void takeIn(bool& full);

    std::mutex lock;
    std::vector<Heard> incoming;   // under lock
    bool dropped = false;          // under lock
    std::vector<Watched> files;
    size_t next = 0;
    bool listening = false;
};

// Loads the saved file again into every level of `texture` (scaled to its
// size); false with `problem` set when the file cannot be read whole or does
// not decode, and the texture then keeps its picture.
bool reloadTexture(IDirect3DTexture9* texture, const std::string& path, std::string& problem);

}  // namespace demoxml
