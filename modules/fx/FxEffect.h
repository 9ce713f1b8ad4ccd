// One effect of an fx.<name> class: its own ID3DXEffect on the file, the
// script's values fed to the file's parameters, the standard semantics
// (TIME, BEAT, ROW, DELTATIME, FRAME, VIEWPORTPIXELSIZE, WORLD, VIEW,
// PROJECTION and their products, and the SPECTRUM textures) filled every frame, and every pass of the technique drawn over a
// full-screen quad or a stock shape, the same whatever state earlier effects
// left on the device.
#pragma once

#include <string>
#include <vector>

#include "FxClass.h"
#include "MusicSpectrum.h"

namespace tarvine::fx::shader {

class FxEffect final : public KitEffect {
public:
    FxEffect(FxClass& owner, const ParameterList& parameters) : KitEffect(parameters), owner_(owner) {}
    ~FxEffect() override { release(); }

    void init() override;
    void deinit() override { release(); }
    void update(float step) override { deltaSeconds_ = step / 100.0f; }
    void render() override;

private:
    void release();
    void followReloads();
    void feedParameters();
    void feedSemantics(const D3DXMATRIX& world, const D3DXMATRIX& view, const D3DXMATRIX& projection);
    void feedMusic();
    void makeShape();
    static bool isMeshFile(const std::string& name);
    bool loadMesh(const std::string& file);
    void prepareDevice(IDirect3DDevice9* device, const D3DXMATRIX& world, const D3DXMATRIX& view,
                       const D3DXMATRIX& projection);
    void drawQuad(IDirect3DDevice9* device);

    FxClass& owner_;
    uint32_t built_ = 0;          // the class's build number the effect was made of
    uint32_t reloadSeen_ = 0;     // values.changes(Reloaded) last looked at
    ID3DXEffect* effect_ = nullptr;
    ID3DXMesh* shape_ = nullptr;
    std::string shapeName_;
    std::vector<uint32_t> fed_;  // the change count of each value last fed
    float deltaSeconds_ = 0.0f;
    uint32_t frames_ = 0;        // drawn since init
};

// The spectrum textures every effect of the module shares (one music, one
// decoding), and their release when the module goes.
SpectrumTextures& sharedSpectrum();

}  // namespace tarvine::fx::shader
