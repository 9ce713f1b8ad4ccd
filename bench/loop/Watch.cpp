// fx/watch.dll for the change-and-look figure: effect class "watch", banked
// last, reads two pixels of the back buffer in every frame, before it is
// presented (one near the top-left corner, one in the middle), and whenever
// they differ from the last frame's appends
// "<monotonic nanoseconds> <corner colour> <middle colour>" to seen.txt;
// with the parameter "frames" on it also writes the time of every frame to
// frames.txt, for the longest frame around a change.
#include <time.h>

#include <cstdio>

#include "KernelInterface.h"

namespace {

class Watch : public Effect {
public:
    void render() override {
        IDirect3DSurface9* back = nullptr;
        IDirect3DDevice9* device = kernel->getDevice();
        if (device == nullptr || FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) return;
        D3DSURFACE_DESC desc;
        D3DLOCKED_RECT locked;
        back->GetDesc(&desc);
        if (SUCCEEDED(back->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            auto pixel = [&](uint32_t x, uint32_t y) {
                return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch)[x] &
                       0xFFFFFFu;
            };
            uint64_t seen = (static_cast<uint64_t>(pixel(desc.Width / 8, desc.Height / 8)) << 32) |
                            pixel(desc.Width / 2, desc.Height / 2);
            back->UnlockRect();
            if (frames != 0) {
                timespec now;
                clock_gettime(CLOCK_MONOTONIC, &now);
                if (FILE* out = std::fopen("frames.txt", "a")) {
                    std::fprintf(out, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
                    std::fclose(out);
                }
            }
            if (seen != last) {
                last = seen;
                timespec now;
                clock_gettime(CLOCK_MONOTONIC, &now);
                if (FILE* out = std::fopen("seen.txt", "a")) {
                    std::fprintf(out, "%lld %06X %06X\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                                 static_cast<unsigned>(seen >> 32), static_cast<unsigned>(seen & 0xFFFFFFu));
                    std::fclose(out);
                }
            }
        }
        back->Release();
    }

    int32_t setParameter(uint32_t index, const void* value) override {
        if (index != 0) return -1;
        frames = *static_cast<const uint32_t*>(value);
        return 0;
    }

private:
    uint64_t last = ~0ull;
    uint32_t frames = 0;
};

SwitchParameter framesParameter("frames", "write the time of every frame to frames.txt", 0);

class WatchClass : public EffectClass {
public:
    const char* getName() override { return "watch"; }
    uint32_t getParameterCount() override { return 1; }
    const Parameter* getParameter(uint32_t index) override { return index == 0 ? &framesParameter : nullptr; }
    Effect* create() override { return new Watch(); }
    void release(Effect* effect) override { delete effect; }
};

WatchClass watchClass;

}  // namespace

extern "C" __attribute__((visibility("default"))) void loadModule(KernelInterface* kernel) {
    kernel->addEffectClass(&watchClass);
}
