// GL sampler objects for Direct3D 9 sampler states: one object per distinct
// combination, made on first use and kept; a unit is rebound only when its
// sampler's states change (platform-internal).
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <map>

#include "d3d9/device/RecordedState.h"

namespace platform::d3d9 {

class SamplerCache {
public:
    // Binds to GL texture unit `unit` the sampler for the states of sampler
    // slot `slot` (RecordedState::samplerSlot).
    void bind(const RecordedState& state, DWORD slot, GLuint unit);
    // Every slot on the unit of its number (pixel samplers 0..15, vertex
    // samplers 16..19), when the sampler states changed since the last time.
    void bindAll(const RecordedState& state);
    // Something else bound samplers: every unit is bound again next time.
    void invalidate() {
        bound.fill(0);
        appliedVersion = 0;
    }

private:
    // The states that shape a GL sampler, in D3DSAMP_ order.
    using Key = std::array<DWORD, 11>;
    GLuint make(const Key& key);

    std::map<Key, GLuint> samplers;
    std::array<GLuint, 32> bound{};  // per unit, 0 when unknown
    Version appliedVersion = 0;
};

}  // namespace platform::d3d9
