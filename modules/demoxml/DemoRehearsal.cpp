// The rehearsal (Rehearsal.h): each of the show's moments drawn once, unseen,
// while the loading effect is up.
#include <algorithm>
#include <chrono>

#include "Demo.h"

namespace demoxml {
namespace {

// What a camera's path update changes in its record: setting the clock
// forward and back need not bring a path back where it was (a wrapping path
// runs on below its start when the clock goes back), so the cameras the
// script names are put back as they stood.
struct CameraState {
    Camera* camera;
    float matrix[16], projection[16], inverseMatrix[16];
    float fov;
    Vector3 position, rotation, extra;
    float values[4];
    float rate, pathTime, easedTime;
    int32_t keyIndex;
};

CameraState saved(Camera* camera) {
    CameraState state{camera, {}, {}, {}, camera->fov, camera->position, camera->rotation, camera->extra, {},
                      camera->rate, camera->pathTime, camera->easedTime, camera->keyIndex};
    std::copy(std::begin(camera->matrix), std::end(camera->matrix), state.matrix);
    std::copy(std::begin(camera->projection), std::end(camera->projection), state.projection);
    std::copy(std::begin(camera->inverseMatrix), std::end(camera->inverseMatrix), state.inverseMatrix);
    std::copy(std::begin(camera->values), std::end(camera->values), state.values);
    return state;
}

void restore(const CameraState& state) {
    Camera* camera = state.camera;
    std::copy(std::begin(state.matrix), std::end(state.matrix), camera->matrix);
    std::copy(std::begin(state.projection), std::end(state.projection), camera->projection);
    std::copy(std::begin(state.inverseMatrix), std::end(state.inverseMatrix), camera->inverseMatrix);
    std::copy(std::begin(state.values), std::end(state.values), camera->values);
    camera->fov = state.fov;
    camera->position = state.position;
    camera->rotation = state.rotation;
    camera->extra = state.extra;
    camera->rate = state.rate;
    camera->pathTime = state.pathTime;
    camera->easedTime = state.easedTime;
    camera->keyIndex = state.keyIndex;
}

}  // namespace

void Demo::rehearse() {
    KernelControl* control = transport.kernelControl();
    IDirect3DDevice9* device = kernel.getDevice();
    if (control == nullptr || device == nullptr || timeline == nullptr) {
        return;
    }
    // Paused, every effect is updated with a step of 0: what it keeps from
    // frame to frame stays as it was, and the clock stands where it is set.
    auto start = std::chrono::steady_clock::now();
    bool paused = control->isPaused();
    control->setPaused(true);
    std::vector<CameraState> cameras;
    for (const CameraEntry& entry : script.cameras) {
        if (Camera* camera = kernel.getCamera(entry.name.c_str())) {
            cameras.push_back(saved(camera));
        }
    }
    for (size_t i = 0; i < rehearsal.size(); ++i) {
        float time = rehearsal[i];
        control->setTime(time);
        timeline->seek(time);
        applyTracks(time);
        device->BeginScene();
        for (const std::vector<uint32_t>& bank : banks) {
            for (uint32_t index : bank) {
                kernel.runEffect(effects[index]);   // skips the inactive, the released and the faulty
            }
        }
        device->EndScene();
        device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0);
        device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        showProgress(rehearsalFrom + (1.0f - rehearsalFrom) * static_cast<float>(i + 1) / static_cast<float>(rehearsal.size()));
    }
    // Back to the start, as the show begins.
    control->setTime(0.0f);
    std::for_each(cameras.begin(), cameras.end(), restore);
    timeline->seek(0.0f);
    applyTracks(0.0f);
    control->setPaused(paused);
    kernel.log("rehearsal: %zu pictures of the show drawn unseen while loading, in %.0f ms", rehearsal.size(),
               std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
}

}  // namespace demoxml
