// State blocks: groups of the recorded state captured and applied later,
// made by type or by recording the Set* calls.
#include <algorithm>

#include "d3d9/device/Device.h"
#include "d3d9/device/StateBlock.h"

namespace platform::d3d9 {

namespace {

// Every version of the record moves past both records', so whoever keeps
// derived state redoes it.
void moveVersionsPast(RecordedState& state, const RecordedState& other) {
    // Takes the larger of the two versions and adds one, so 7 and 12 give 13. Copying either
    // number would not do: a reader that last saw 12 would then take different contents for the
    // ones it knows.
    auto past = [](Version& version, Version seen) { version = std::max(version, seen) + 1; };
    past(state.renderStateVersion, other.renderStateVersion);
    past(state.samplerVersion, other.samplerVersion);
    past(state.textureVersion, other.textureVersion);
    past(state.stageVersion, other.stageVersion);
    past(state.transformVersion, other.transformVersion);
    past(state.viewportVersion, other.viewportVersion);
    past(state.scissorVersion, other.scissorVersion);
    past(state.lightVersion, other.lightVersion);
    past(state.materialVersion, other.materialVersion);
    past(state.clipPlaneVersion, other.clipPlaneVersion);
    past(state.streamVersion, other.streamVersion);
    past(state.indexVersion, other.indexVersion);
    past(state.declarationVersion, other.declarationVersion);
    past(state.shaderVersion, other.shaderVersion);
    past(state.vertexConstants.floatVersion, other.vertexConstants.floatVersion);
    past(state.vertexConstants.intVersion, other.vertexConstants.intVersion);
    past(state.vertexConstants.boolVersion, other.vertexConstants.boolVersion);
    past(state.pixelConstants.floatVersion, other.pixelConstants.floatVersion);
    past(state.pixelConstants.intVersion, other.pixelConstants.intVersion);
    past(state.pixelConstants.boolVersion, other.pixelConstants.boolVersion);
}

bool knownType(D3DSTATEBLOCKTYPE type) {
    return type == D3DSBT_ALL || type == D3DSBT_PIXELSTATE || type == D3DSBT_VERTEXSTATE;
}

}  // namespace

// For changes that swap the record as a whole: no Set* call has marked its own part, so everything
// is marked at once.
void Device::stateReplaced() { changed(kDirtyAll); }

HRESULT Device::CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9** stateBlock) {
    if (stateBlock == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *stateBlock = nullptr;
    // The out pointer was cleared above, so a refusal here leaves the caller with null. A block
    // cannot be created by type while another is being recorded.
    if (!knownType(type) || recording != nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *stateBlock = new StateBlock(this, StateMask::ofType(type), state);
    return D3D_OK;
}

// While recording, the Set* calls change the recording, not the device.
HRESULT Device::BeginStateBlock() {
    if (recording != nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // Draws the pending batch before the record changes hands. From here recording holds the
    // untouched copy of the device's states, while state itself takes the Set* calls until
    // EndStateBlock.
    flush();
    recording = std::make_unique<RecordedState>(state);
    markForRecording(state);
    return D3D_OK;
}

HRESULT Device::EndStateBlock(IDirect3DStateBlock9** stateBlock) {
    if (stateBlock == nullptr || recording == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // The order matters from here on. The batch is flushed and the mask and block are made while
    // state still holds the recorded values; only then is the saved record moved back.
    flush();
    StateMask mask = recordedMask(state, *recording);
    *stateBlock = new StateBlock(this, mask, state);
    // Kept after the swap for its version numbers, which moveVersionsPast needs.
    RecordedState recorded = std::move(state);
    state = std::move(*recording);
    // A null recording is what lets BeginStateBlock and CreateStateBlock work again.
    recording.reset();
    moveVersionsPast(state, recorded);
    stateReplaced();
    return D3D_OK;
}

}  // namespace platform::d3d9
