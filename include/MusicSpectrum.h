// MusicSpectrum: the music's spectrum at a demo time, for effects that move
// with the music, and SpectrumTextures: the same as three textures a shader
// samples (the fx family binds them to the semantics SPECTRUM,
// SPECTRUMSMOOTH and SPECTRUMINTEGRATED; any module may use them).
//
// The music is decoded from its file (not taken from what the sound card
// played), in hops of 512 sample frames (11.6 ms at 44.1 kHz). For the hop
// that holds the time t:
//
//   level     bins values 0..1: the loudest FFT magnitude (square-rooted) of
//             each of `bins` log-spaced bands, from about 86 Hz to the top
//   smooth    0..1: the levels, each hop moved a share towards the new level
//             (a time constant of smoothSeconds), so peaks fade rather than jump
//   integral  0 and up: the levels summed over the hops since the start,
//             times the hop's length (level-seconds): it grows faster while
//             the music is loud, for motion that speeds up with it
//
// Every value is a function of t alone: playing to t, jumping to t, a --shot
// at t and a capture at t give the same numbers. Going forward costs one FFT
// a hop; going back restarts from a checkpoint kept every 64 hops (at most
// maxCheckpoints of them, about 50 minutes of music, a few megabytes).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Music.h"
#include "d3d9.h"

namespace tarvine::fx {

class MusicSpectrum {
public:
    static constexpr size_t bins = 64;
    static constexpr uint32_t hopFrames = 512;
    static constexpr size_t hopsPerCheckpoint = 64;
    static constexpr size_t maxCheckpoints = 4096;
    static constexpr float smoothSeconds = 0.2f;

    // False when the file does not open as music; the values are then zeros.
    bool open(const std::string& path) {
        reset();
        file = path;
        if (path.empty() || !channel.open(path)) return false;
        BASS_CHANNELINFO info{};
        if (!BASS_ChannelGetInfo(channel.get(), &info) || info.freq == 0) {
            channel.close();
            return false;
        }
        hopSeconds = static_cast<double>(hopFrames) / info.freq;
        hopBytes = BASS_ChannelSeconds2Bytes(channel.get(), hopSeconds);
        return true;
    }
    const std::string& path() const { return file; }
    explicit operator bool() const { return static_cast<bool>(channel); }

    // Brings the values to the hop that holds `seconds` (negative: the first).
    void seek(float seconds) {
        if (!channel) return;
        int64_t target = static_cast<int64_t>(std::floor(std::max(0.0, static_cast<double>(seconds)) / hopSeconds));
        if (target < cursor || cursor < 0) {
            restore(std::min<int64_t>(target / hopsPerCheckpoint, static_cast<int64_t>(checkpoints.size()) - 1));
        } else if (int64_t saved = std::min<int64_t>(target / hopsPerCheckpoint,
                                                     static_cast<int64_t>(checkpoints.size()) - 1);
                   saved * static_cast<int64_t>(hopsPerCheckpoint) > cursor) {
            restore(saved);   // a jump ahead over hops already counted once
        }
        while (cursor < target && step()) {
        }
    }

    const float* level() const { return now.data(); }
    const float* smooth() const { return state.smooth.data(); }
    const float* integral() const { return state.integral.data(); }

private:
    struct State {
        std::vector<float> smooth = std::vector<float>(bins, 0.0f);
        std::vector<float> integral = std::vector<float>(bins, 0.0f);
    };

    void reset() {
        channel.close();
        cursor = -1;
        now.assign(bins, 0.0f);
        state = State{};
        checkpoints.clear();
    }

    // Back to checkpoint `index` (the state after its hop), or to the start.
    void restore(int64_t index) {
        if (index < 0) {
            cursor = -1;
            state = State{};
            now.assign(bins, 0.0f);
            step();
            return;
        }
        cursor = index * static_cast<int64_t>(hopsPerCheckpoint);
        state = checkpoints[static_cast<size_t>(index)];
        measure(cursor);
    }

    // One hop forward; false at the end of the music (the values hold).
    bool step() {
        if (!measure(cursor + 1)) return false;
        ++cursor;
        const float share = 1.0f - std::exp(-static_cast<float>(hopSeconds) / smoothSeconds);
        for (size_t i = 0; i < bins; ++i) {
            state.smooth[i] += (now[i] - state.smooth[i]) * share;
            state.integral[i] += now[i] * static_cast<float>(hopSeconds);
        }
        if (cursor % static_cast<int64_t>(hopsPerCheckpoint) == 0 &&
            static_cast<size_t>(cursor) / hopsPerCheckpoint == checkpoints.size() && checkpoints.size() < maxCheckpoints) {
            checkpoints.push_back(state);
        }
        return true;
    }

    // The levels of hop `hop` into `now`; false past the end.
    bool measure(int64_t hop) {
        DWORD handle = channel.get();
        QWORD at = static_cast<QWORD>(hop) * hopBytes;
        if (BASS_ChannelGetPosition(handle, BASS_POS_BYTE) != at && !BASS_ChannelSetPosition(handle, at, BASS_POS_BYTE)) {
            return false;
        }
        float fft[256] = {};
        if (BASS_ChannelGetData(handle, fft, BASS_DATA_FFT512) == static_cast<DWORD>(-1)) return false;
        for (size_t i = 0; i < bins; ++i) {
            size_t from = static_cast<size_t>(std::pow(255.0f, static_cast<float>(i) / bins));
            size_t to = static_cast<size_t>(std::pow(255.0f, static_cast<float>(i + 1) / bins));
            from = std::clamp<size_t>(from, 1, 255);
            to = std::clamp<size_t>(to, from + 1, 256);
            float loudest = 0.0f;
            for (size_t b = from; b < to; ++b) loudest = std::max(loudest, fft[b]);
            now[i] = std::min(1.0f, std::sqrt(std::max(loudest, 0.0f)));
        }
        return true;
    }

    DecodingChannel channel;
    std::string file;
    double hopSeconds = 512.0 / 44100.0;
    QWORD hopBytes = 0;
    int64_t cursor = -1;   // the hop `now` and `state` are of; -1 before the first
    std::vector<float> now = std::vector<float>(bins, 0.0f);
    State state;
    std::vector<State> checkpoints;   // the state after hop k * hopsPerCheckpoint
};

// The three rows as bins x 1 textures of D3DFMT_A32B32G32R32F (the value in
// red, green and blue, alpha 1), left to right from the lowest band; sample
// them with u = (band + 0.5) / bins, v = 0.5. Made on first use, filled once
// for each new time; released by release() or the destructor.
class SpectrumTextures {
public:
    enum Row { Level, Smooth, Integral, RowCount };

    SpectrumTextures() = default;
    SpectrumTextures(const SpectrumTextures&) = delete;
    SpectrumTextures& operator=(const SpectrumTextures&) = delete;
    ~SpectrumTextures() { release(); }

    // Opens `musicFile` (when it is another than before) and fills the
    // textures for `seconds`. Without music the textures hold zeros.
    void update(IDirect3DDevice9* device, const std::string& musicFile, float seconds) {
        if (device == nullptr) return;
        bool reopened = false;
        if (musicFile != asked) {
            asked = musicFile;
            spectrum.open(musicFile.empty() ? std::string() : musicPath(musicFile));
            reopened = true;
        }
        if (!make(device) || (!reopened && filled && seconds == filledAt)) return;
        spectrum.seek(seconds);
        const float* rows[RowCount] = {spectrum.level(), spectrum.smooth(), spectrum.integral()};
        for (int r = 0; r < RowCount; ++r) fill(textures[r], rows[r]);
        filled = true;
        filledAt = seconds;
    }

    IDirect3DTexture9* texture(Row row) const { return textures[row]; }
    const MusicSpectrum& values() const { return spectrum; }

    void release() {
        for (IDirect3DTexture9*& t : textures) {
            if (t != nullptr) t->Release();
            t = nullptr;
        }
        filled = false;
    }

private:
    bool make(IDirect3DDevice9* device) {
        for (IDirect3DTexture9*& t : textures) {
            if (t == nullptr && FAILED(device->CreateTexture(MusicSpectrum::bins, 1, 1, D3DUSAGE_DYNAMIC,
                                                             D3DFMT_A32B32G32R32F, D3DPOOL_DEFAULT, &t, nullptr))) {
                t = nullptr;
                return false;
            }
        }
        return true;
    }

    static void fill(IDirect3DTexture9* texture, const float* values) {
        D3DLOCKED_RECT locked{};
        if (FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD))) return;
        auto* texel = static_cast<float*>(locked.pBits);
        for (size_t i = 0; i < MusicSpectrum::bins; ++i) {
            const float v = values != nullptr ? values[i] : 0.0f;
            texel[i * 4 + 0] = v;
            texel[i * 4 + 1] = v;
            texel[i * 4 + 2] = v;
            texel[i * 4 + 3] = 1.0f;
        }
        texture->UnlockRect(0);
    }

    MusicSpectrum spectrum;
    std::string asked;   // the music file as given to update
    IDirect3DTexture9* textures[RowCount] = {};
    bool filled = false;
    float filledAt = 0.0f;
};

}  // namespace tarvine::fx
