/*
 * Keeps system-memory surfaces as a circular queue, in which oldest is the slot to read next and
 * waiting the number in use. begin fixes the frame size, request fills a slot, and takeOldest
 * frees one and copies its pixels out through readStraight.
 */
#include "FrameReadBack.h"

#include <algorithm>
#include <cstring>

namespace tarvine::fx {

void FrameReadBack::begin(IDirect3DDevice9* device, IDirect3DSurface9* back, uint32_t slots) {
    release();
    D3DSURFACE_DESC desc{};
    // The size stays 0 when this fails on a first call, which the capture takes as a reason to
    // stop.
    if (FAILED(back->GetDesc(&desc))) return;
    frameWidth = desc.Width;
    frameHeight = desc.Height;
    for (uint32_t i = 0; i < slots; ++i) {
        IDirect3DSurface9* surface = nullptr;
        if (FAILED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &surface,
                                                       nullptr)) ||
            surface == nullptr) {
            // A shorter ring still works; the slots made so far are kept.
            break;
        }
        ring.push_back(surface);
    }
}

bool FrameReadBack::request(IDirect3DDevice9* device, IDirect3DSurface9* back) {
    D3DSURFACE_DESC desc{};
    if (ring.empty() || waiting == ring.size() || FAILED(back->GetDesc(&desc)) || desc.Width != frameWidth ||
        desc.Height != frameHeight) {
        return false;
    }
    // The first free slot follows the waiting ones: with 3 slots, oldest 2 and waiting 2, it is (2
    // + 2) % 3 = 1.
    IDirect3DSurface9* slot = ring[(oldest + waiting) % ring.size()];
    if (FAILED(device->GetRenderTargetData(back, slot))) return false;
    ++waiting;
    return true;
}

bool FrameReadBack::takeOldest(uint8_t* to) {
    if (waiting == 0) return false;
    IDirect3DSurface9* slot = ring[oldest];
    // The slot is given up before the read, so a loop that runs until pending() falls ends even
    // when reads fail.
    oldest = (oldest + 1) % ring.size();
    --waiting;
    return to != nullptr && readStraight(slot, to);
}

bool FrameReadBack::readStraight(IDirect3DSurface9* surface, uint8_t* to) const {
    D3DSURFACE_DESC desc{};
    D3DLOCKED_RECT locked{};
    if (to == nullptr || FAILED(surface->GetDesc(&desc)) || desc.Width == 0 || desc.Height == 0 ||
        FAILED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        return false;
    }
    // A frame of another size (the window was resized) is cut, or padded with black.
    if (desc.Width < frameWidth || desc.Height < frameHeight) std::memset(to, 0, frameBytes());
    uint32_t rows = std::min(frameHeight, desc.Height);
    // A 640 wide surface in an 800 wide frame fills 2560 bytes of each 3200-byte row.
    size_t rowBytes = static_cast<size_t>(std::min(frameWidth, desc.Width)) * 4;
    size_t frameRow = static_cast<size_t>(frameWidth) * 4;
    for (uint32_t y = 0; y < rows; ++y) {
        // Source rows lie Pitch bytes apart, which may be more than their pixels take, while the
        // frame's rows are packed.
        std::memcpy(to + y * frameRow, static_cast<const uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch,
                    rowBytes);
    }
    surface->UnlockRect();
    return true;
}

void FrameReadBack::release() {
    for (IDirect3DSurface9* surface : ring) surface->Release();
    ring.clear();
    oldest = waiting = 0;
}

}  // namespace tarvine::fx
