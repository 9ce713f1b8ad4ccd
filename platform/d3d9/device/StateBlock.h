// A state block: a set of the device's recorded states with values of its
// own. Capture takes the device's current values of the set, Apply sets them
// on the device through its own Set* calls. The set is everything
// (D3DSBT_ALL), the pixel or the vertex states, or what the Set* calls
// between BeginStateBlock and EndStateBlock named (platform-internal).
#pragma once

#include <array>
#include <bitset>
#include <set>

#include "d3d9.h"
#include "d3d9/device/RecordedState.h"

namespace platform::d3d9 {

class Device;

// Which entries of a RecordedState a block holds.
struct StateMask {
    std::bitset<RecordedState::kRenderStates> renderStates;
    std::array<std::bitset<RecordedState::kSamplerStates>, RecordedState::kSamplers> samplerStates{};
    std::bitset<RecordedState::kSamplers> textures;
    std::array<std::bitset<RecordedState::kStageStates>, RecordedState::kTextureStages> stageStates{};
    std::bitset<RecordedState::kWorldMatrices> world;
    std::bitset<RecordedState::kTextureMatrices> textureMatrices;
    bool view = false, projection = false, viewport = false, scissor = false, material = false;
    bool allLights = false;  // every light the device has at capture
    std::set<DWORD> lights;  // else these
    std::bitset<RecordedState::kClipPlanes> clipPlanes;
    std::bitset<RecordedState::kStreams> streams, frequencies;
    bool indices = false, declaration = false, vertexShader = false, pixelShader = false, nPatch = false;
    std::bitset<RecordedState::kVertexFloatConstants> vertexFloats;
    std::bitset<RecordedState::kIntConstants> vertexInts;
    std::bitset<RecordedState::kBoolConstants> vertexBools;
    std::bitset<RecordedState::kPixelFloatConstants> pixelFloats;
    std::bitset<RecordedState::kIntConstants> pixelInts;
    std::bitset<RecordedState::kBoolConstants> pixelBools;

    // The sets of CreateStateBlock.
    static StateMask ofType(D3DSTATEBLOCKTYPE type);
};

// Recording: the device's record is put aside and the Set* calls write into
// a record whose values no call would set, so every call shows, even one
// that sets what the device already had.
void markForRecording(RecordedState& state);
// What the calls since markForRecording set, against the record put aside.
StateMask recordedMask(const RecordedState& recorded, const RecordedState& before);

class StateBlock final : public IDirect3DStateBlock9 {
public:
    StateBlock(Device* device, const StateMask& mask, const RecordedState& values);
    StateBlock(const StateBlock&) = delete;
    StateBlock& operator=(const StateBlock&) = delete;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return ++references; }
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    HRESULT Capture() override;
    HRESULT Apply() override;

    void orphan() { device = nullptr; }

private:
    ~StateBlock();

    Device* device;
    StateMask mask;
    RecordedState values;
    ULONG references = 1;
};

}  // namespace platform::d3d9
