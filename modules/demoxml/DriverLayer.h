// DriverLayer: the driver's own effect, always the last of bank 3, so that it
// runs after every effect of the frame (the capture included) and before the
// picture is presented. It draws the overlay and takes the --shot picture;
// it is banked by the driver and does nothing while neither is asked for.
#pragma once

#include <cstdint>
#include <vector>

#include "KernelInterface.h"

namespace demoxml {

class LayerPainter {
public:
    virtual void paintLayer() = 0;

protected:
    ~LayerPainter() = default;
};

class DriverLayerClass : public EffectClass {
public:
    static constexpr const char* className = "demoxmllayer";

    const char* getName() override { return className; }
    const char* getDescription() override { return "the driver's overlay and still picture"; }
    Effect* create() override;
    void release(Effect* effect) override;

    void setPainter(LayerPainter* painter) { nextPainter = painter; }

private:
    LayerPainter* nextPainter = nullptr;
};

DriverLayerClass& driverLayerClass();

// The back buffer as B, G, R, A bytes, rows top-down; false when it cannot be read.
bool readBackBuffer(IDirect3DDevice9* device, std::vector<uint8_t>& pixels, uint32_t& width, uint32_t& height);

}  // namespace demoxml
