// ResourceStore: textures, render targets and cameras, found by name and
// destroyed together at the kernel's teardown. Placeholder until it lands.
#pragma once

class ResourceStore {
public:
    // Destroys every texture, then every camera.
    void clear() {}
    // Advances every camera path by the scaled frame step.
    void updateCameras(float) {}
};
