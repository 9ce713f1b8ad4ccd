#include "AssetWatch.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>

#include "AssetFiles.h"
#include "d3dx9.h"

namespace demoxml {

namespace {

constexpr size_t kMaxTextureBytes = 256u << 20;

// Set while the driver itself decodes a saved file, so that its own read is not heard as the show's.
thread_local bool reloading = false;

// A texture is told by its interface: meshes and other objects are only watched.
IDirect3DTexture9* textureOf(IUnknown* object) {
    void* texture = nullptr;
    if (object == nullptr || FAILED(object->QueryInterface(IID_IDirect3DTexture9, &texture))) {
        return nullptr;
    }
    return static_cast<IDirect3DTexture9*>(texture);   // QueryInterface added the reference we hold
}

}  // namespace

void AssetWatch::start() {
    if (!listening) {
        TarvineListenToFilesRead(&AssetWatch::heard, this);
        listening = true;
    }
}

void AssetWatch::stop() {
    if (listening) {
        TarvineListenToFilesRead(nullptr, nullptr);
        listening = false;
    }
    std::lock_guard<std::mutex> hold(lock);
    for (Heard& h : incoming) {
        if (h.texture) h.texture->Release();
    }
    incoming.clear();
    for (Watched& w : files) {
        if (w.texture) w.texture->Release();
    }
    files.clear();
}

void AssetWatch::heard(void* context, const char* path, IUnknown* object) {
    auto* self = static_cast<AssetWatch*>(context);
    if (reloading) {
        return;
    }
    std::lock_guard<std::mutex> hold(self->lock);
    if (self->incoming.size() >= maxHeard) {
        self->dropped = true;
        return;
    }
    self->incoming.push_back({path, textureOf(object), FileWatch::versionOf(path)});
}

void AssetWatch::takeIn(bool& full) {
    std::vector<Heard> taken;
    {
        std::lock_guard<std::mutex> hold(lock);
        taken.swap(incoming);
        full = dropped;
        dropped = false;
    }
    for (Heard& h : taken) {
        auto known = std::find_if(files.begin(), files.end(), [&](const Watched& w) { return w.watch.file() == h.path; });
        if (known != files.end()) {
            // Read again: a texture made of it anew is the one to load into from now on.
            if (h.texture != nullptr) {
                if (known->texture) known->texture->Release();
                known->texture = h.texture;
            }
            continue;
        }
        if (files.size() >= maxFiles) {
            full = true;
            if (h.texture) h.texture->Release();
            continue;
        }
        files.push_back({FileWatch(h.path, h.read), h.texture});
    }
}

std::vector<AssetWatch::Saved> AssetWatch::poll(bool& full) {
    takeIn(full);
    std::vector<Saved> saved;
    size_t looks = std::min(files.size(), sliceSize);
    for (size_t i = 0; i < looks; ++i) {
        next = next < files.size() ? next : 0;
        Watched& w = files[next++];
        if (w.watch.changed()) {
            saved.push_back({w.watch.file(), w.texture});
        }
    }
    return saved;
}

bool reloadTexture(IDirect3DTexture9* texture, const std::string& path, std::string& problem) {
    // Only a file that holds still while it is read whole is taken; the
    // decoders refuse a truncated picture, so a half-written one never shows.
    std::string bytes;
    D3DXIMAGE_INFO info{};
    if (!tarvine::fx::readSettledFile(path, kMaxTextureBytes, bytes)) {
        problem = path + ": cannot be read whole; the texture keeps its picture until the file is saved again";
        return false;
    }
    // Decoded into a texture of the same size, format and levels in system
    // memory, then copied into the one everybody holds.
    D3DSURFACE_DESC desc{};
    IDirect3DDevice9* device = nullptr;
    IDirect3DTexture9* fresh = nullptr;
    if (FAILED(texture->GetLevelDesc(0, &desc)) || FAILED(texture->GetDevice(&device))) {
        problem = path + ": the texture it was loaded into is gone";
        return false;
    }
    // A TGA file is told by its name, which the bytes alone do not have: it is decoded from the file.
    bool tga = path.size() > 4 && strcasecmp(path.c_str() + path.size() - 4, ".tga") == 0;
    reloading = true;   // the driver's own read is not one of the show's
    HRESULT made =
        tga ? D3DXCreateTextureFromFileExA(device, path.c_str(), desc.Width, desc.Height, texture->GetLevelCount(), 0,
                                           desc.Format, D3DPOOL_SYSTEMMEM, D3DX_DEFAULT, D3DX_DEFAULT, 0, &info,
                                           nullptr, &fresh)
            : D3DXCreateTextureFromFileInMemoryEx(device, bytes.data(), static_cast<UINT>(bytes.size()), desc.Width,
                                                  desc.Height, texture->GetLevelCount(), 0, desc.Format,
                                                  D3DPOOL_SYSTEMMEM, D3DX_DEFAULT, D3DX_DEFAULT, 0, &info, nullptr,
                                                  &fresh);
    reloading = false;
    HRESULT copied = SUCCEEDED(made) ? device->UpdateTexture(fresh, texture) : made;
    if (fresh != nullptr) {
        fresh->Release();
    }
    device->Release();
    if (FAILED(made)) {
        problem = path + ": does not decode as a picture; the texture keeps its picture";
        return false;
    }
    if (FAILED(copied)) {
        problem = path + ": the picture could not be copied into the texture; it keeps its picture";
        return false;
    }
    return true;
}

}  // namespace demoxml
