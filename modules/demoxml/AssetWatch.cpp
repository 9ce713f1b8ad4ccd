#include "AssetWatch.h"

#include <algorithm>
#include <cstdio>

#include "AssetFiles.h"
#include "d3dx9.h"

namespace demoxml {

namespace {

constexpr size_t kMaxTextureBytes = 256u << 20;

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
    std::lock_guard<std::mutex> hold(self->lock);
    if (self->incoming.size() >= maxHeard) {
        self->dropped = true;
        return;
    }
    self->incoming.push_back({path, textureOf(object)});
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
        files.push_back({FileWatch(h.path), h.texture});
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
    std::string bytes;
    if (!tarvine::fx::readSettledFile(path, kMaxTextureBytes, bytes)) {
        problem = path + ": cannot be read whole; the texture keeps its picture until the file is saved again";
        return false;
    }
    D3DXIMAGE_INFO info{};
    if (bytes.empty() || FAILED(D3DXGetImageInfoFromFileInMemory(bytes.data(), static_cast<UINT>(bytes.size()), &info))) {
        problem = path + ": does not decode as a picture; the texture keeps its picture";
        return false;
    }
    for (DWORD level = 0; level < texture->GetLevelCount(); ++level) {
        IDirect3DSurface9* surface = nullptr;
        if (FAILED(texture->GetSurfaceLevel(level, &surface))) {
            break;
        }
        HRESULT result = D3DXLoadSurfaceFromFileInMemory(surface, nullptr, nullptr, bytes.data(),
                                                         static_cast<UINT>(bytes.size()), nullptr, D3DX_DEFAULT, 0, nullptr);
        surface->Release();
        if (FAILED(result) && level == 0) {
            problem = path + ": the picture could not be written to the texture; it keeps its picture";
            return false;
        }
    }
    return true;
}

}  // namespace demoxml
