// fx/capture.dll, effect class "capture": records the demo. Drawn after every
// other effect of a frame, it reads the finished frame back from the device
// before it is presented and hands it to ffmpeg, which writes the video with
// the music (rendered offline for the same timeline) muxed in. Where ffmpeg
// is missing it writes a PNG sequence and a WAV file instead. A progress line
// on the console says how far it is.
//
// The driver creates it when the script holds <capture file="..." rate="..."/>,
// runs the demo at that fixed frame rate and sets "file", "music", "rate" and
// "duration".
#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "AudioRender.h"
#include "Draw.h"
#include "EffectKit.h"
#include "Music.h"
#include "OutputFiles.h"
#include "StillFiles.h"
#include "VideoPipe.h"

namespace {

using namespace tarvine::fx;

TextParameter file("file", "video file to write (its extension picks the container)", "capture.mp4", 4095);
TextParameter music("music", "music file to mux in, empty for none", "", 4095);
FloatParameter rate("rate", "frames a second", 1.0f, 240.0f, 25.0f);
FloatParameter duration("duration", "seconds to record, 0 until the demo ends", 0.0f, 36000.0f, 0.0f);
const ParameterList parameters = {&file, &music, &rate, &duration};
enum { File, Music_, Rate, Duration };

bool exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// FILE without its extension: the stem of the fallback's frame folder and WAV.
std::string stem(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
}

class Capture : public KitEffect {
public:
    using KitEffect::KitEffect;
    ~Capture() override { finish(); }

    void init() override {
        output = values.text(File);
        encoder = findOnPath("ffmpeg");
    }

    void deinit() override { finish(); }

    void render() override {
        if (done || kernel->getDevice() == nullptr) return;
        uint32_t limit = frameLimit();
        if (limit > 0 && frames >= limit) return;
        if (!readFrame(kernel->getDevice())) return;
        if (frames == 0 && !open()) {
            done = true;
            return;
        }
        bool written = pipe.running() ? pipe.write(pixels.data(), pixels.size())
                                      : writePng(framePath(frames), pixels.data(), width, height);
        if (!written) {
            std::printf("\n");
            kernel->log("capture: stopped at frame %u: the %s refused it", frames,
                        pipe.running() ? "encoder" : "frame file");
            finish();
            return;
        }
        ++frames;
        progress(limit);
    }

private:
    uint32_t frameLimit() const {
        return static_cast<uint32_t>(values.number(Duration) * values.number(Rate) + 0.5f);
    }

    // The finished frame as B, G, R, A rows, top-down, at the size of the first.
    bool readFrame(IDirect3DDevice9* device) {
        IDirect3DSurface9* back = nullptr;
        if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) || back == nullptr) return false;
        D3DSURFACE_DESC desc;
        D3DLOCKED_RECT locked;
        bool ok = SUCCEEDED(back->GetDesc(&desc)) && desc.Width > 0 && desc.Height > 0 &&
                  SUCCEEDED(back->LockRect(&locked, nullptr, D3DLOCK_READONLY));
        if (ok) {
            if (frames == 0) {
                width = desc.Width;
                height = desc.Height;
                pixels.assign(static_cast<size_t>(width) * height * 4, 0);
            }
            // A frame of another size (the window was resized) is cut or padded to the first one's.
            uint32_t rows = std::min(height, desc.Height);
            size_t rowBytes = static_cast<size_t>(std::min(width, desc.Width)) * 4;
            for (uint32_t y = 0; y < rows; ++y) {
                std::memcpy(&pixels[static_cast<size_t>(y) * width * 4],
                            static_cast<const uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch, rowBytes);
            }
            back->UnlockRect();
        }
        back->Release();
        return ok;
    }

    // The sound of the captured timeline, from the demo time of the first
    // frame (a frame is drawn after the clock has stepped, so that is one
    // step past 0), for as long as the capture lasts, written block by block
    // to a file of its own: a new temporary file beside the video for the
    // encoder, or a new STEM.wav beside the frames. False refuses the capture.
    bool renderSound() {
        const std::string& name = values.text(Music_);
        if (name.empty() || values.number(Duration) <= 0.0f) return true;
        std::string path = exists(name) ? name : musicPath(name);
        AudioRender audio;
        std::string error;
        if (!audio.open(path, error)) {
            kernel->log("capture: no sound: %s", error.c_str());
            return true;
        }
        uint64_t bytes = audio.bytesFor(values.number(Duration));
        if (bytes > WavWriter::maximumDataBytes) {
            uint64_t longest = WavWriter::maximumDataBytes / audio.bytesFor(1.0);
            kernel->log("capture: refused: %.0f s of sound at %u Hz, %u channels do not fit a WAV file (at most %llu s); "
                        "capture the demo in parts",
                        static_cast<double>(values.number(Duration)), audio.rate(), audio.channels(),
                        static_cast<unsigned long long>(longest));
            return false;
        }
        int descriptor = encoder.empty() ? createNewFile(stem(output), ".wav", wavPath, error)
                                         : temporarySound.create(output, ".wav", error);
        if (!encoder.empty()) wavPath = temporarySound.path();
        WavWriter wav;
        if (descriptor < 0 || !wav.begin(descriptor, audio.rate(), audio.channels()) ||
            !audio.render(kernel->getTime(), values.number(Duration), wav) || !wav.finish()) {
            kernel->log("capture: no sound: %s", descriptor < 0 ? error.c_str()
                                                                : ("writing " + wavPath + " failed: " + wav.error()).c_str());
            // A sound file that is not whole is no use, and may fill the disk.
            if (descriptor >= 0 && encoder.empty()) std::remove(wavPath.c_str());
            temporarySound.remove();
            wavPath.clear();
        }
        return true;
    }

    bool open() {
        // Writes past a file size limit, and to an encoder that has died, must
        // fail, not end the host.
        previousSigxfsz = signal(SIGXFSZ, SIG_IGN);
        previousSigpipe = signal(SIGPIPE, SIG_IGN);
        signalsTaken = true;
        outputExisted = exists(output);
        if (!renderSound()) return false;
        if (encoder.empty()) {
            std::string error;
            frameFolder = createNewFolder(stem(output) + "-frames", error);
            if (frameFolder.empty()) {
                kernel->log("capture: %s", error.c_str());
                return false;
            }
            std::printf("capture: ffmpeg not found; writing PNG frames to %s/%s%s\n", frameFolder.c_str(),
                        wavPath.empty() ? "" : " and the sound to ", wavPath.c_str());
            return true;
        }
        VideoSettings settings{encoder, output, wavPath, width, height, values.number(Rate)};
        if (!pipe.start(settings)) {
            kernel->log("capture: cannot start %s", encoder.c_str());
            temporarySound.remove();
            return false;
        }
        return true;
    }

    std::string framePath(uint32_t index) const {
        char name[32];
        std::snprintf(name, sizeof name, "/frame%06u.png", index);
        return frameFolder + name;
    }

    // A line rewritten in place, each time the share done grows by a percent
    // (or every 25 frames without a known length), and at the last frame.
    void progress(uint32_t limit) {
        bool step = limit > 0 ? (frames * 100 / limit != (frames - 1) * 100 / limit || frames == limit)
                              : frames % 25 == 0;
        if (!step) return;
        if (limit > 0) {
            std::printf("\rcapture: frame %u of %u (%3.0f%%)", frames, limit, 100.0 * frames / limit);
        } else {
            std::printf("\rcapture: frame %u", frames);
        }
        std::fflush(stdout);
    }

    void finish() {
        if (done) return;
        done = true;
        if (frames > 0) std::printf("\n");
        if (pipe.running()) {
            bool ok = pipe.finish();
            if (ok) {
                std::printf("capture: wrote %s (%u frames, %.2f s)\n", output.c_str(), frames,
                            frames / values.number(Rate));
            } else {
                // A video the encoder could not finish is no use; one that was
                // there before the capture is left to its owner.
                if (!outputExisted) std::remove(output.c_str());
                std::printf("capture: ffmpeg failed to write %s\n", output.c_str());
            }
        } else if (frames > 0) {
            std::printf("capture: wrote %u frames to %s%s%s\n", frames, frameFolder.c_str(),
                        wavPath.empty() ? "" : " and the sound to ", wavPath.c_str());
        }
        temporarySound.remove();
        if (signalsTaken) {
            signal(SIGPIPE, previousSigpipe);
            signal(SIGXFSZ, previousSigxfsz);
        }
        std::fflush(stdout);
    }

    std::string output;
    std::string encoder;
    std::string wavPath;
    std::string frameFolder;
    VideoPipe pipe;
    std::vector<uint8_t> pixels;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t frames = 0;
    bool done = false;
    TemporaryFile temporarySound;
    bool outputExisted = false;
    bool signalsTaken = false;
    void (*previousSigpipe)(int) = SIG_DFL;
    void (*previousSigxfsz)(int) = SIG_DFL;
};

KitClass<Capture> captureClass("capture", "records every finished frame and the music into a video", parameters);

}  // namespace

TARVINE_EXPORT void loadModule(KernelInterface* kernel) { kernel->addEffectClass(&captureClass); }
