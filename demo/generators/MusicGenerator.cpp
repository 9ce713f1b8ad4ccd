// Composes the demo's music and writes it as a four-channel ProTracker module
// ("M.K."), byte by byte: synthesised 8-bit samples and six patterns, 46 s at
// 125 beats a minute (speed 6, four rows a beat, 7.68 s a pattern).
//   channel 1 kick and snare, channel 2 hi-hats and arpeggios,
//   channel 3 bass, channel 4 pad and lead.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr double pi = 3.14159265358979;
// Playback rate of a sample at the period of C-3 (214) on a PAL Amiga clock.
constexpr double drumRate = 7093789.2 / (2.0 * 214.0);

// The values are the sample numbers stored in the cells, counted from 1 because 0 means no sample.
// The list in main must keep this order.
enum Sample { Kick = 1, Snare, Hat, Bass, Lead, Pad, SampleCount = Pad };

struct SampleData {
    std::string name;
    std::vector<int8_t> data;   // even length
    int volume = 64;
    int loopStart = 0;          // in bytes
    int loopLength = 0;         // in bytes; 0 means not looped
};

int8_t clip(double v) { return static_cast<int8_t>(std::lround(std::clamp(v, -1.0, 1.0) * 127.0)); }

// One state serves both snare and hat, so the order of their calls shapes the data. The fixed seed
// gives the same samples on every run.
uint32_t noiseState = 0x12345678u;
double noise() {
    noiseState = noiseState * 1664525u + 1013904223u;
    // The upper 24 bits, 0 to 16777215, are mapped to the range from -1 up to just below 1.
    return static_cast<double>(noiseState >> 8) / 8388608.0 - 1.0;
}

SampleData kick() {
    SampleData s{"kick", {}, 64};
    double phase = 0;
    for (int i = 0; i < 5000; ++i) {
        double t = i / drumRate;
        // The pitch drops from 155 Hz towards 45 Hz.
        double frequency = 45.0 + 110.0 * std::exp(-t * 30.0);
        // The phase is summed step by step because the frequency changes; sin(2 * pi * frequency *
        // t) would give a different pitch curve.
        phase += 2 * pi * frequency / drumRate;
        s.data.push_back(clip(std::sin(phase) * std::exp(-t * 9.0) * 1.2));
    }
    return s;
}

SampleData snare() {
    SampleData s{"snare", {}, 52};
    for (int i = 0; i < 4000; ++i) {
        double t = i / drumRate;
        double tone = std::sin(2 * pi * 185.0 * t) * std::exp(-t * 30.0);
        s.data.push_back(clip((noise() * 0.8 * std::exp(-t * 14.0) + tone * 0.6)));
    }
    return s;
}

SampleData hat() {
    SampleData s{"hat", {}, 30};
    double previous = 0;
    for (int i = 0; i < 1000; ++i) {
        double t = i / drumRate;
        double n = noise();
        s.data.push_back(clip((n - previous) * 0.6 * std::exp(-t * 60.0)));   // first difference: high-passed
        previous = n;
    }
    return s;
}

// A looped single cycle: bass is a filtered saw of 64 samples.
SampleData bass() {
    SampleData s{"bass", {}, 56};
    for (int i = 0; i < 64; ++i) {
        double x = i / 64.0;
        double v = 0;
        // Six harmonics at strength 1/h approximate a saw. Each completes whole cycles in 64
        // samples, so the loop joins without a step.
        for (int h = 1; h <= 6; ++h) v += std::sin(2 * pi * h * x) / h;
        s.data.push_back(clip(v * 0.55));
    }
    s.loopLength = 64;
    return s;
}

SampleData lead() {
    // Half the cycle length of the bass, so the same note number sounds an octave higher.
    SampleData s{"lead", {}, 40};
    for (int i = 0; i < 32; ++i) s.data.push_back(i < 10 ? 90 : -90);   // pulse of about 30 %
    s.loopLength = 32;
    return s;
}

// Two saws with cycles of 64 and 63 samples beat slowly; 4032 samples loop seamlessly.
SampleData pad() {
    SampleData s{"pad", {}, 34};
    for (int i = 0; i < 64 * 63; ++i) {
        double a = (i % 64) / 32.0 - 1.0;
        double b = (i % 63) / 31.5 - 1.0;
        // The sum of the saws stays within -2..2, so the result is at most 0.7 in size and clip
        // never flattens it.
        s.data.push_back(clip((a + b) * 0.35));
    }
    s.loopLength = 64 * 63;
    return s;
}

// Notes count semitones from C-1 (0) to B-3 (35).
const int periods[36] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                         428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                         214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};
enum Note { C = 0, D = 2, E = 4, F = 5, G = 7, A = 9, B = 11 };
// Turns an octave number from 1 to 3 into an offset: octave(3) + C is 24, whose period is 214.
// Sums must stay within 0..35, the bounds of `periods`.
constexpr int octave(int n) { return 12 * (n - 1); }

// The defaults describe an empty cell, which writeModule turns into four zero bytes.
struct Cell {
    int sample = 0;
    int note = -1;     // -1: no note
    int effect = 0;
    int parameter = 0;
};

constexpr int rows = 64;
constexpr int channels = 4;
using Pattern = std::vector<Cell>;

Pattern emptyPattern() { return Pattern(rows * channels); }
// Cells lie row by row with the four channels side by side, the order the module needs, so
// writeModule can walk the vector straight through. Channels count from 0 here.
Cell& at(Pattern& p, int row, int channel) { return p[row * channels + channel]; }
// Overwrites the cell's sample and note. A volume (0 to 64) is stored as effect C; without one the
// sample's default volume applies and an effect already in the cell stays.
void note(Pattern& p, int row, int channel, int sample, int n, int volume = -1) {
    Cell& c = at(p, row, channel);
    c.sample = sample;
    c.note = n;
    if (volume >= 0) {
        c.effect = 0xC;
        c.parameter = volume;
    }
}

// A minor, F, C, G: one chord a bar (16 rows), roots and chord tones.
const int roots[4] = {A, F, C, G};
// The + 12 keeps the third and fifth above their root: A minor is 9, 12, 16.
const int thirds[4] = {C + 12, A, E, B};
const int fifths[4] = {E + 12, C + 12, G, D + 12};

void drums(Pattern& p, bool snares, bool fill) {
    for (int row = 0; row < rows; row += 4) {
        // With four rows a beat this picks rows 4, 12, 20 and so on, the second and fourth beat of
        // each bar.
        bool backbeat = snares && row % 8 == 4;
        note(p, row, 0, backbeat ? Snare : Kick, octave(3) + C);
    }
    if (fill) {
        // Replaces the drum hits at rows 56 and 60 and adds 62 and 58 between and after them,
        // growing louder: 24, 34, 44, 54.
        for (int row = 56; row < rows; row += 2) note(p, row, 0, Snare, octave(3) + C, 24 + (row - 56) * 5);
    }
}

void hats(Pattern& p) {
    // Starts at row 2, so each hat falls halfway between two drum hits.
    for (int row = 2; row < rows; row += 4) note(p, row, 1, Hat, octave(3) + C);
}

void bassLine(Pattern& p, bool busy) {
    for (int bar = 0; bar < 4; ++bar) {
        int root = octave(1) + roots[bar];
        // Busy plays every second row and jumps an octave up at steps 6 and 14; otherwise the root
        // sounds twice a bar.
        for (int step = 0; step < 16; step += busy ? 2 : 8) {
            int n = (busy && step % 8 == 6) ? root + 12 : root;
            note(p, bar * 16 + step, 2, Bass, n);
        }
    }
}

void padChords(Pattern& p, int volume) {
    // Only the root is struck, once a bar; the looped sample holds it until the next note on the
    // channel.
    for (int bar = 0; bar < 4; ++bar) note(p, bar * 16, 3, Pad, octave(2) + roots[bar], volume);
}

void arpeggio(Pattern& p) {
    for (int bar = 0; bar < 4; ++bar) {
        // The chord runs up and back in four notes, twice a bar. It uses the same channel as
        // hats(), so a pattern that called both would mix them there.
        const int tones[4] = {roots[bar], thirds[bar], fifths[bar], thirds[bar]};
        for (int step = 0; step < 16; step += 2) note(p, bar * 16 + step, 1, Lead, octave(2) + tones[(step / 2) % 4], 28);
    }
}

// Writes to the channel padChords uses, so where both hit a cell the later call wins. The highest
// note, 12 + 19 = 31, stays within `periods`.
void melody(Pattern& p, bool answer) {
    // Rows and notes of a four-bar phrase; the answer ends higher.
    const int phrase[][2] = {{0, E + 12}, {6, D + 12}, {8, C + 12}, {12, B},      {16, A},  {22, C + 12},
                             {24, A},     {28, F},     {32, G},     {38, E + 12}, {40, D + 12},
                             {48, answer ? G + 12 : B}, {56, answer ? E + 12 : D + 12}};
    for (const auto& step : phrase) note(p, step[0], 3, Lead, octave(2) + step[1], 44);
}

// The order of push_back is the order of play, since writeModule lists the patterns by index, each
// once.
std::vector<Pattern> compose() {
    std::vector<Pattern> patterns;
    Pattern intro = emptyPattern();
    padChords(intro, 40);
    hats(intro);
    patterns.push_back(intro);

    Pattern build = emptyPattern();
    drums(build, false, true);
    hats(build);
    bassLine(build, false);
    padChords(build, 36);
    patterns.push_back(build);

    Pattern mainA = emptyPattern();
    drums(mainA, true, false);
    hats(mainA);
    bassLine(mainA, true);
    melody(mainA, false);
    patterns.push_back(mainA);

    Pattern mainB = emptyPattern();
    drums(mainB, true, true);
    arpeggio(mainB);
    bassLine(mainB, true);
    melody(mainB, true);
    patterns.push_back(mainB);

    Pattern breakdown = emptyPattern();
    arpeggio(breakdown);
    padChords(breakdown, 44);
    bassLine(breakdown, false);
    patterns.push_back(breakdown);

    Pattern finale = emptyPattern();
    drums(finale, true, false);
    bassLine(finale, true);
    padChords(finale, 30);
    melody(finale, true);
    // Last bar: a fade on every channel (volume slide down), then silence.
    for (int channel = 0; channel < channels; ++channel) {
        for (int row = 48; row < rows; ++row) {
            Cell& c = at(finale, row, channel);
            // A cell holds a single effect, so cells that set a volume keep it. The slide takes 4
            // off on five of a row's six ticks: a lead note set to 44 at row 48 falls to 24, 4 and
            // 0 by row 51.
            if (c.effect == 0) {
                c.effect = 0xA;
                c.parameter = 0x04;
            }
        }
    }
    patterns.push_back(finale);
    return patterns;
}

// Writes exactly `length` bytes, cutting longer text and filling up with zeros, because the fields
// have fixed widths.
void putText(std::vector<uint8_t>& out, const std::string& text, size_t length) {
    for (size_t i = 0; i < length; ++i) out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

// High byte first, as ProTracker expects: 2500 is written as 09 C4.
void put16be(std::vector<uint8_t>& out, int value) {
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
    out.push_back(static_cast<uint8_t>(value & 0xFF));
}

std::vector<uint8_t> writeModule(const std::vector<SampleData>& samples, const std::vector<Pattern>& patterns) {
    std::vector<uint8_t> out;
    putText(out, "tarvine demo", 20);
    // The format has 31 sample slots, so the unused ones are written as empty entries.
    for (int i = 0; i < 31; ++i) {
        const SampleData* s = i < static_cast<int>(samples.size()) ? &samples[i] : nullptr;
        putText(out, s != nullptr ? s->name : "", 22);
        // Lengths and loop points are stored in words of two bytes: the kick's 5000 bytes give
        // 2500. An odd size would lose its last byte here.
        put16be(out, s != nullptr ? static_cast<int>(s->data.size() / 2) : 0);
        out.push_back(0);                                                  // finetune
        out.push_back(static_cast<uint8_t>(s != nullptr ? s->volume : 0));
        put16be(out, s != nullptr ? s->loopStart / 2 : 0);
        // A repeat length of one word stands for no loop.
        put16be(out, s != nullptr && s->loopLength > 0 ? s->loopLength / 2 : 1);
    }
    out.push_back(static_cast<uint8_t>(patterns.size()));   // song length
    out.push_back(127);
    // The order table has a fixed 128 entries; those beyond the song length are filled with 0.
    for (int i = 0; i < 128; ++i) out.push_back(static_cast<uint8_t>(i < static_cast<int>(patterns.size()) ? i : 0));
    putText(out, "M.K.", 4);
    for (const Pattern& p : patterns) {
        for (const Cell& c : p) {
            int period = c.note >= 0 ? periods[c.note] : 0;
            // The sample number is split round the 12-bit period, its high half here and its low
            // half beside the effect. Snare (2) at period 214 with volume 24 becomes 00 D6 2C 18.
            out.push_back(static_cast<uint8_t>((c.sample & 0xF0) | (period >> 8)));
            out.push_back(static_cast<uint8_t>(period & 0xFF));
            out.push_back(static_cast<uint8_t>(((c.sample & 0x0F) << 4) | c.effect));
            out.push_back(static_cast<uint8_t>(c.parameter));
        }
    }
    // The sample data follows without separators, so its order and sizes must match the headers
    // above.
    for (const SampleData& s : samples) {
        for (int8_t v : s.data) out.push_back(static_cast<uint8_t>(v));
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FILE\n", argv[0]);
        return 2;
    }
    std::vector<SampleData> samples = {kick(), snare(), hat(), bass(), lead(), pad()};
    // Must run before writeModule, which halves the sizes. Looped samples keep their first word,
    // as silencing it would put a gap into every cycle.
    for (SampleData& s : samples) {
        if (s.data.size() % 2 != 0) s.data.push_back(0);
        // The first word of a ProTracker sample is silent by convention.
        if (s.loopLength == 0) s.data[0] = s.data[1] = 0;
    }
    std::vector<uint8_t> module = writeModule(samples, compose());
    FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    bool ok = std::fwrite(module.data(), 1, module.size(), out) == module.size();
    return std::fclose(out) == 0 && ok ? 0 : 1;
}
