// FrameReadBack: reads finished frames back from the device without waiting
// for each one. A few system-memory surfaces go round: each frame the back
// buffer is copied into the next free one with GetRenderTargetData, which
// only starts the read, and the oldest is locked (its pixels arrive then)
// once the ring is full, a frame or two later, while the device has drawn
// on. The frames come out in the order they were read, each at the size of
// the first (a frame of another size is cut or padded to it).
#pragma once

#include <cstdint>
#include <vector>

#include "d3d9.h"

namespace tarvine::fx {

class FrameReadBack {
public:
    FrameReadBack() = default;
    FrameReadBack(const FrameReadBack&) = delete;
    FrameReadBack& operator=(const FrameReadBack&) = delete;
    ~FrameReadBack() { release(); }

    // Frames of the size and format of `back`, through a ring of `slots`
    // surfaces (none when the device makes none: then every frame is read
    // straight).
    void begin(IDirect3DDevice9* device, IDirect3DSurface9* back, uint32_t slots);
    uint32_t width() const { return frameWidth; }
    uint32_t height() const { return frameHeight; }
    size_t frameBytes() const { return static_cast<size_t>(frameWidth) * frameHeight * 4; }

    // Starts reading `back` into the ring; false when it does not fit the
    // ring (its size changed, or there is none): read it with readStraight
    // once the frames before it are taken.
    bool request(IDirect3DDevice9* device, IDirect3DSurface9* back);
    size_t pending() const { return waiting; }
    bool full() const { return waiting > 0 && waiting == ring.size(); }
    // The oldest frame requested, as B, G, R, A rows top-down, into `to`
    // (frameBytes() bytes); false when it could not be read. Either way it
    // leaves the ring; with `to` null it is dropped unread.
    bool takeOldest(uint8_t* to);
    // A surface read there and then, the same way (false for `to` null).
    bool readStraight(IDirect3DSurface9* surface, uint8_t* to) const;
    // Gives the surfaces back; frames not taken are lost.
    void release();

private:
    std::vector<IDirect3DSurface9*> ring;
    size_t oldest = 0;
    size_t waiting = 0;
    uint32_t frameWidth = 0;
    uint32_t frameHeight = 0;
};

}  // namespace tarvine::fx
