// The two reference counts of an object the device made (platform-internal).
//
// The application's count is the one AddRef and Release change and answer.
// The device's own bindings (streams, indices, the declaration, textures,
// shaders, render targets) and state blocks hold the object with a second,
// internal count, as Direct3D 9 does: binding adds nothing the application
// sees, so releasing a bound buffer answers 0, and the buffer keeps serving
// the binding until it is replaced. The object goes when both counts are 0.
#pragma once

#include "windef.h"

namespace platform::d3d9 {

class ReferenceCounts {
public:
    ReferenceCounts() = default;
    ReferenceCounts(const ReferenceCounts&) = delete;
    ReferenceCounts& operator=(const ReferenceCounts&) = delete;

    ULONG addReference() { return ++application; }
    // The application's count left (the object may be gone on return).
    ULONG releaseReference() {
        const ULONG left = --application;
        if (left == 0 && internal == 0) {
            delete this;
        }
        return left;
    }
    void holdInternally() { ++internal; }
    void releaseInternally() {
        if (--internal == 0 && application == 0) {
            delete this;
        }
    }

protected:
    virtual ~ReferenceCounts() = default;

private:
    ULONG application = 1;
    ULONG internal = 0;
};

}  // namespace platform::d3d9
