// PathCamera: the host's camera. The module-visible Camera record with its
// matrices, and the keyframed path the frame loop advances.
#pragma once

#include "KernelInterface.h"
#include "resources/ObjectName.h"

class PathCamera : public Camera {
public:
    // The defaults: 50° field of view, planes 0.1 and 400, values 0, 0, 1, 1,
    // rate and speed 1, range 0 to 1000, ease length 0.001, no keys.
    explicit PathCamera(const char* name);

    bool matches(const char* name) const { return lookupName.matches(name); }

    float* getMatrix() override;
    float* getInverseMatrix() override;
    float* getProjection() override;
    float* getValues() override;
    float getFov() override;
    float getNear() override;
    float getFar() override;
    Vector3 getPosition() override;
    Vector3 getRotation() override;

    // Advances the path time by `step` (1/100 s, speed applied), wraps or
    // bounces it, eases it and sets position, rotation, extra, values and
    // fov from the keys. A key count outside 0..64 is used as clamped into
    // it; an ease length of 0 or less uses the path time as it is.
    void updatePath(float step);

private:
    void loopPathTime();
    float easePathTime() const;
    int32_t findKey(int32_t count, float eased) const;

    ObjectName lookupName;
};
