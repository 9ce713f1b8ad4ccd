// Audio files made by the tests themselves: sine WAVs and Oggs and a small
// ProTracker module built byte by byte.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace bass_fixtures {

using Bytes = std::vector<uint8_t>;

constexpr double kPi = 3.14159265358979323846;

// The sine's value at frame `i` (every channel carries the same).
inline double sineAt(double frequency, double amplitude, unsigned rate, uint64_t i, double phase = 0.0) {
    return amplitude * std::sin(2.0 * kPi * frequency * double(i) / rate + phase);
}

struct SineSpec {
    double frequency = 1000.0;
    double seconds = 1.0;
    unsigned rate = 44100;
    unsigned channels = 2;
    double amplitude = 0.5;
    double phase = 0.0;  // frequency 0 and phase pi/2 give a constant level
};

// A 16-bit PCM WAV (or 32-bit float with `asFloat`).
Bytes sineWav(const SineSpec& spec, bool asFloat = false);
// An Ogg Vorbis file, quality 0.4.
Bytes sineOgg(const SineSpec& spec);
// Interleaved float frames as an Ogg Vorbis file, quality 0.4.
Bytes encodeOgg(const std::vector<float>& frames, unsigned rate, unsigned channels);

struct ModuleSpec {
    unsigned channels = 4;   // 4 gives "M.K.", more "<n>CHN"
    unsigned patterns = 1;   // each in the order list once
    unsigned rows = 16;      // rows played per pattern (a pattern break ends it)
    bool noteEveryRow = false;  // a note in every channel on every row, else four in channel 0
};

// Speed 6 at 125 BPM: each row lasts 0.12 s, so the song lasts
// patterns × rows × 0.12 s.
Bytes trackerModule(const ModuleSpec& spec);
inline double moduleSeconds(const ModuleSpec& spec) { return spec.patterns * spec.rows * 0.12; }

void writeFile(const std::string& path, const Bytes& bytes);
Bytes readFile(const std::string& path);

// A fresh folder under the system's temporary folder, removed at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::string path(const std::string& name) const { return root_ + "/" + name; }

private:
    std::string root_;
};

}  // namespace bass_fixtures
