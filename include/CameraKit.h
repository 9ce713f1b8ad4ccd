// CameraKit: a host camera (getCamera) handed to the Direct3D 9 device.
//
// The host's cameras and the device do not share every convention:
//
//   camera                                   device (Direct3D 9)
//   right-handed, looking down -z, y up      either hand; the view matrix decides
//   getMatrix: camera to world, v' = v * M   D3DTS_VIEW: world to camera, v' = v * M
//   getInverseMatrix: world to camera        (row vectors both: hand it over as it is)
//   getProjection: clip depth -1..1 (GL),    D3DTS_PROJECTION: clip depth 0..w,
//   fixed 4:3 aspect (0.7500188)             aspect of the viewport
//
// Rotation is Euler angles in degrees, x applied first, then y, then z, then
// the position (Rx * Ry * Rz * T). Path keys are in hundredths of a second
// of the eased path time: the path time advances by the frame step (1/100 s)
// times the camera's speed and rate, and `ease` (the ease length L) bends
// times 0..L with a quintic curve that starts and ends slowly; with L at the
// path's end the whole path is one smooth sweep.
//
// setCameraTransforms sets D3DTS_VIEW to the camera's inverse placement and
// D3DTS_PROJECTION to a right-handed perspective with the camera's field of
// view, near and far planes and the given aspect, onto Direct3D's depth 0..1.
#pragma once

#include <cmath>
#include <cstring>

#include "KernelInterface.h"
#include "d3d9.h"

namespace tarvine::fx {

// Right-handed perspective: the vertical field of view in degrees, width over
// height, depth near..far onto 0..1.
inline D3DMATRIX cameraProjection(float fovDegrees, float aspect, float nearPlane, float farPlane) {
    const float yScale = 1.0f / std::tan(fovDegrees * 0.017453292f * 0.5f);
    const float depth = farPlane / (nearPlane - farPlane);
    D3DMATRIX m{};
    m._11 = yScale / aspect;
    m._22 = yScale;
    m._33 = depth;
    m._34 = -1.0f;
    m._43 = nearPlane * depth;
    return m;
}

inline void setCameraTransforms(IDirect3DDevice9* device, CameraBase& camera, float aspect) {
    D3DMATRIX view;
    static_assert(sizeof view == 16 * sizeof(float));
    std::memcpy(&view, camera.getInverseMatrix(), sizeof view);
    const D3DMATRIX projection = cameraProjection(camera.getFov(), aspect, camera.getNear(), camera.getFar());
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection);
}

}  // namespace tarvine::fx
