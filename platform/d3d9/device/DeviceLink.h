// What an object the device made keeps of the device: a link the device cuts
// when it goes, so that objects a module still holds know there is no device
// (and no GL context) any more (platform-internal).
#pragma once

#include <cstddef>
#include <memory>

namespace platform::d3d9 {

class Device;

struct DeviceLink {
    Device* device = nullptr;  // null once the device has gone
    // Live vertex and index buffers in D3DPOOL_DEFAULT: Reset waits for them.
    size_t defaultPoolBuffers = 0;
};

using SharedDeviceLink = std::shared_ptr<DeviceLink>;

}  // namespace platform::d3d9
