// One effect of an fx.<name> class: its own ID3DXEffect on the file, the
// script's values fed to the file's parameters, the standard semantics
// (TIME, VIEWPORTPIXELSIZE, WORLD, VIEW, PROJECTION and their products)
// filled every frame, and every pass of the technique drawn over a
// full-screen quad or a stock shape, the same whatever state earlier effects
// left on the device.
#pragma once

#include <string>
#include <vector>

#include "FxClass.h"

namespace tarvine::fx::shader {

class FxEffect final : public KitEffect {
public:
    FxEffect(const FxClass& owner, const ParameterList& parameters) : KitEffect(parameters), owner_(owner) {}
    ~FxEffect() override { release(); }

    void init() override;
    void deinit() override { release(); }
    void render() override;

private:
    void release();
    void feedParameters();
    void feedSemantics(const D3DXMATRIX& world, const D3DXMATRIX& view, const D3DXMATRIX& projection);
    void makeShape();
    void prepareDevice(IDirect3DDevice9* device, const D3DXMATRIX& world, const D3DXMATRIX& view,
                       const D3DXMATRIX& projection);
    void drawQuad(IDirect3DDevice9* device);

    const FxClass& owner_;
    ID3DXEffect* effect_ = nullptr;
    ID3DXMesh* shape_ = nullptr;
    std::string shapeName_;
    std::vector<uint32_t> fed_;  // the change count of each value last fed
};

}  // namespace tarvine::fx::shader
