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
#include "EffectKit.h"
#include "FrameReadBack.h"
#include "FrameWriter.h"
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
TextParameter qualityName("quality", "how hard the encoder works on the look: draft, normal or high", "normal", 15);
const ParameterList parameters = {&file, &music, &rate, &duration, &qualityName};
enum { File, Music_, Rate, Duration, Quality };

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
        quality = findQuality(values.text(Quality));
        if (quality == nullptr) {
            kernel->log("capture: refused: the quality '%s' is none of %s", values.text(Quality).c_str(), qualityNames);
            done = true;
        }
    }

    void deinit() override { finish(); }

    void render() override {
        IDirect3DDevice9* device = kernel->getDevice();
        if (done || device == nullptr) return;
        uint32_t limit = frameLimit();
        if (limit > 0 && requested >= limit) return;
        IDirect3DSurface9* back = nullptr;
        if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) || back == nullptr) return;
        if (requested == 0) {
            readBack.begin(device, back, readBackSlots);
            if (readBack.width() == 0 || !open()) {
                back->Release();
                done = true;
                return;
            }
        }
        // The frames before one the ring cannot take go first, so the order holds.
        if (!readBack.request(device, back)) {
            deliverPending(0);
            deliver([&](uint8_t* to) { return readBack.readStraight(back, to); });
        } else if (readBack.full()) {
            deliverPending(readBack.pending() - 1);
        }
        back->Release();
        ++requested;
        if (limit > 0 && requested >= limit) deliverPending(0);
        if (writer.failed()) finish();
    }

private:
    // Frames of the ring at once: the one just requested, and older ones whose
    // read-back the device finishes while it draws the next frames.
    static constexpr uint32_t readBackSlots = 3;
    // Frames waiting for the writer, the one being written included: enough
    // that the encoder's pauses (between its frames, at its lookahead) do
    // not hold up the frame loop, few enough that memory stays small.
    static constexpr size_t writerBuffers = 4;

    uint32_t frameLimit() const {
        return static_cast<uint32_t>(values.number(Duration) * values.number(Rate) + 0.5f);
    }

    // Hands frames of the ring to the writer until `left` are still pending.
    void deliverPending(size_t left) {
        while (readBack.pending() > left) deliver([&](uint8_t* to) { return readBack.takeOldest(to); });
    }

    // One frame, read by `read` into a free buffer of the writer. A frame
    // that cannot be read is left out, as one the device cannot show; once
    // the writing has stopped there is no buffer, and the frame is dropped.
    template <typename Read>
    void deliver(const Read& read) {
        uint8_t* buffer = writer.next();
        if (!read(buffer) || buffer == nullptr) return;
        writer.submit();
        ++frames;
        progress(frameLimit());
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
            writer.start(readBack.frameBytes(), writerBuffers, [this](uint32_t index, const uint8_t* frame, size_t) {
                return writePng(framePath(index), frame, readBack.width(), readBack.height());
            });
            return true;
        }
        VideoSettings settings{encoder, output, wavPath, readBack.width(), readBack.height(), values.number(Rate),
                               *quality};
        if (!pipe.start(settings)) {
            kernel->log("capture: cannot start %s", encoder.c_str());
            temporarySound.remove();
            return false;
        }
        writer.start(readBack.frameBytes(), writerBuffers,
                     [this](uint32_t, const uint8_t* frame, size_t size) { return pipe.write(frame, size); });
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

    // Writes what is still pending, then closes the encoder's pipe or ends the frame files.
    void finish() {
        if (done) return;
        done = true;
        deliverPending(0);
        readBack.release();
        writer.finish();
        if (frames > 0) std::printf("\n");
        if (writer.failed()) {
            kernel->log("capture: stopped at frame %u: the %s refused it", writer.refusedFrame(),
                        pipe.running() ? "encoder" : "frame file");
        }
        frames = writer.written();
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
    FrameReadBack readBack;
    FrameWriter writer;
    uint32_t requested = 0;   // frames read back from the device
    uint32_t frames = 0;      // frames handed to the writer; once finished, the frames it wrote
    const EncoderQuality* quality = nullptr;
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
