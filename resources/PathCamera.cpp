/*
 * Builds a camera's matrices on request and moves the camera along its keys. updatePath runs one
 * chain: it advances pathTime, loops it, eases it into easedTime, finds the key interval and
 * interpolates the pose there. The matrix getters recompute from the current fields at each call
 * and return a pointer into the camera, so the next call overwrites the earlier result.
 */
#include "resources/PathCamera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "resources/Matrix4.h"
#include "resources/Spline.h"

namespace {

constexpr float degreesToRadians = 0.017453292f;
constexpr float horizontalFactor = 0.7500188f;

// With a mode other than wrap or ping-pong, pathTime runs on past the range.
enum LoopMode : int32_t { loopNone = 0, loopWrap = 1, loopPingPong = 2 };

}  // namespace

PathCamera::PathCamera(const char* name) {
    lookupName.assign(*this, name);
    // The matrices stay zero until their getters build them.
    std::memset(matrix, 0, sizeof matrix);
    std::memset(projection, 0, sizeof projection);
    std::memset(inverseMatrix, 0, sizeof inverseMatrix);
    fov = 50.0f;
    nearPlane = 0.1f;
    farPlane = 400.0f;
    position = {0.0f, 0.0f, 0.0f};
    rotation = {0.0f, 0.0f, 0.0f};
    extra = {0.0f, 0.0f, 0.0f};
    values[0] = 0.0f;
    values[1] = 0.0f;
    values[2] = 1.0f;
    values[3] = 1.0f;
    rate = 1.0f;
    pathTime = 0.0f;
    loopMode = loopNone;
    rangeStart = 0.0f;
    rangeEnd = 1000.0f;
    easeLength = 0.001f;
    easedTime = 0.0f;
    pathSpeed = 1.0f;
    keyIndex = 0;
    keyCount = 0;
    std::memset(static_cast<void*>(keys), 0, sizeof keys);
}

// Rx·Ry·Rz·T for row vectors: camera space to world space.
float* PathCamera::getMatrix() {
    float ax = rotation.x * degreesToRadians;
    float ay = rotation.y * degreesToRadians;
    float az = rotation.z * degreesToRadians;
    float sx = std::sin(ax), cx = std::cos(ax);
    float sy = std::sin(ay), cy = std::cos(ay);
    float sz = std::sin(az), cz = std::cos(az);
    const float placement[16] = {
        cy * cz,                cy * sz,                -sy,     0.0f,
        sx * sy * cz - cx * sz, sx * sy * sz + cx * cz, sx * cy, 0.0f,
        cx * sy * cz + sx * sz, cx * sy * sz - sx * cz, cx * cy, 0.0f,
        position.x,             position.y,             position.z, 1.0f,
    };
    std::memcpy(matrix, placement, sizeof matrix);
    return matrix;
}

float* PathCamera::getInverseMatrix() {
    // Rebuilding the placement first keeps the inverse in step with position and rotation. The
    // copy is needed because invertMatrix works in place.
    std::memcpy(inverseMatrix, getMatrix(), sizeof inverseMatrix);
    invertMatrix(inverseMatrix);
    return inverseMatrix;
}

float* PathCamera::getProjection() {
    float d = 1.0f / std::tan(fov * degreesToRadians * 0.5f);
    float depth = nearPlane - farPlane;
    // For row vectors looking down −z: the −1 puts −z into w. With planes 0.1 and 400, z = −0.1
    // maps to depth −1 and z = −400 to 1.
    const float lens[16] = {
        d * horizontalFactor, 0.0f, 0.0f, 0.0f,
        0.0f, d, 0.0f, 0.0f,
        0.0f, 0.0f, (farPlane + nearPlane) / depth, -1.0f,
        0.0f, 0.0f, 2.0f * farPlane * nearPlane / depth, 0.0f,
    };
    std::memcpy(projection, lens, sizeof projection);
    return projection;
}

float* PathCamera::getValues() { return values; }
float PathCamera::getFov() { return fov; }
float PathCamera::getNear() { return nearPlane; }
float PathCamera::getFar() { return farPlane; }
Vector3 PathCamera::getPosition() { return position; }
Vector3 PathCamera::getRotation() { return rotation; }

// At most one wrap or bounce per update; the comparisons are strict.
void PathCamera::loopPathTime() {
    if (loopMode == loopWrap) {
        if (rate > 0.0f && pathTime > rangeEnd) {
            // The overshoot is kept: with a range of 0 to 1000, 1003 becomes 3.
            pathTime = pathTime - rangeEnd + rangeStart;
        } else if (rate < 0.0f && pathTime < rangeStart) {
            pathTime = rangeEnd - (rangeStart - pathTime);
        }
    } else if (loopMode == loopPingPong) {
        if (rate > 0.0f && pathTime > rangeEnd) {
            // The rate is replaced, not negated, so its size becomes 1. The overshoot is mirrored:
            // 1003 becomes 997.
            rate = -1.0f;
            pathTime = rangeEnd - (pathTime - rangeEnd);
        } else if (rate < 0.0f && pathTime < rangeStart) {
            rate = 1.0f;
            pathTime = rangeStart + (rangeStart - pathTime);
        }
    }
}

// The quintic smoothing curve 6u⁵ − 15u⁴ + 10u³ over the ease length.
float PathCamera::easePathTime() const {
    if (!(easeLength > 0.0f)) {
        return pathTime;
    }
    float u = pathTime / easeLength;
    // With an ease length of 10, time 2.5 gives u = 0.25 and an eased time of about 1.04; time 5
    // stays 5.
    return easeLength * u * u * u * (6.0f * u * u - 15.0f * u + 10.0f);
}

// The key interval holding the eased time: the kept one while it still
// does, else the first from the start; count − 1 before the first key and
// after the last.
int32_t PathCamera::findKey(int32_t count, float eased) const {
    int32_t kept = keyIndex;
    // The bounds come first, so a stale keyIndex never indexes keys. A time exactly on a key falls
    // through to the scan, whose lower bound is inclusive.
    if (kept >= 0 && kept <= count - 2 && keys[kept].time < eased && eased < keys[kept + 1].time) {
        return kept;
    }
    for (int32_t k = 0; k <= count - 2; ++k) {
        if (keys[k].time <= eased && eased < keys[k + 1].time) {
            return k;
        }
    }
    return count - 1;
}

void PathCamera::updatePath(float step) {
    // The clamp keeps every index below inside keys; without keys, time and pose stay as they are.
    int32_t count = std::clamp(keyCount, 0, maximumKeys);
    if (count == 0) {
        return;
    }
    pathTime = pathTime + pathSpeed * rate * step;
    loopPathTime();
    easedTime = easePathTime();

    int32_t k = findKey(count, easedTime);
    keyIndex = k;
    int32_t last = count - 1;
    // The clamps repeat the end keys where the curve has no outer neighbour.
    const CameraKey& k0 = keys[std::clamp(k - 1, 0, last)];
    const CameraKey& k1 = keys[k];
    const CameraKey& k2 = keys[std::clamp(k + 1, 0, last)];
    const CameraKey& k3 = keys[std::clamp(k + 2, 0, last)];

    // When k is the last key, k1 and k2 are the same key; f = 1 then yields exactly that key's
    // pose and avoids dividing by zero. Otherwise keys at 10 and 20 with time 12.5 give f = 0.25.
    float f = 1.0f;
    if (k2.time != k1.time) {
        f = (easedTime - k1.time) / (k2.time - k1.time);
    }
    position = splineInterpolate(k0.position, k1.position, k2.position, k3.position, f, 0.0f, 0.0f);
    rotation = splineInterpolate(k0.rotation, k1.rotation, k2.rotation, k3.rotation, f, 0.0f, 0.0f);
    extra = splineInterpolate(k0.extra, k1.extra, k2.extra, k3.extra, f, 0.0f, 0.0f);
    splineInterpolate(k0.values, k1.values, k2.values, k3.values, f, 0.0f, 0.0f, values, 4);
    // The field of view is blended linearly, so it cannot overshoot its two keys while f is within
    // 0..1.
    fov = k1.fov + (k2.fov - k1.fov) * f;
}
