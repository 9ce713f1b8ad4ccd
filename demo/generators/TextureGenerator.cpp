// Writes the demo's textures as PNG files into the folder given on the
// command line: every picture is computed here, nothing is drawn by hand.
//   particle.png  64 x 64   white, soft round alpha falloff (particles, glows)
//   emblem.png   256 x 256  a ringed emblem with alpha edges (image layer)
//   tiles.png    128 x 128  bevelled tiles with a little grain (3D object)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "PngFile.h"

namespace {

using generators::RgbaImage;

uint8_t toByte(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); }

// A repeatable grain in 0..1 from integer coordinates.
double grain(int x, int y) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<double>((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

RgbaImage particle() {
    RgbaImage image(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            double dx = (x + 0.5 - 32.0) / 32.0;
            double dy = (y + 0.5 - 32.0) / 32.0;
            double falloff = std::max(0.0, 1.0 - (dx * dx + dy * dy));
            image.set(x, y, 255, 255, 255, toByte(falloff * falloff));
        }
    }
    return image;
}

RgbaImage emblem() {
    const double pi = 3.14159265358979;
    RgbaImage image(256, 256);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            double dx = (x + 0.5 - 128.0) / 128.0;
            double dy = (y + 0.5 - 128.0) / 128.0;
            double r = std::sqrt(dx * dx + dy * dy);
            double angle = std::atan2(dy, dx);
            // Outer disc with a soft edge, a cut ring, and twelve spokes inside.
            double disc = std::clamp((0.98 - r) * 60.0, 0.0, 1.0);
            double cut = std::clamp(std::fabs(r - 0.72) * 60.0 - 1.5, 0.0, 1.0);
            double spokes = r < 0.6 ? std::clamp(std::cos(angle * 12.0) * 4.0 + 2.0 - r * 3.0, 0.0, 1.0) : 1.0;
            double core = std::clamp((0.18 - r) * 60.0, 0.0, 1.0);
            double alpha = disc * cut * std::max(spokes, core);
            double t = (dx + dy) * 0.25 + 0.5;
            double shade = 0.75 + 0.25 * std::cos((r - 0.3) * pi);
            image.set(x, y, toByte((0.15 + 0.8 * t) * shade), toByte((0.85 - 0.5 * t) * shade),
                      toByte((0.95 - 0.2 * t) * shade), toByte(alpha));
        }
    }
    return image;
}

RgbaImage tiles() {
    RgbaImage image(128, 128);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            int u = x % 32;
            int v = y % 32;
            bool dark = ((x / 32) + (y / 32)) % 2 == 1;
            // Bevel: lit from the top left, shadowed at the bottom right.
            double edge = 1.0;
            if (u < 3 || v < 3) edge = 1.35;
            if (u > 28 || v > 28) edge = 0.6;
            double base = dark ? 0.35 : 0.75;
            double g = 0.9 + 0.2 * grain(x, y);
            double value = base * edge * g;
            image.set(x, y, toByte(value * 0.95), toByte(value * 0.85), toByte(value * 0.7), 255);
        }
    }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    std::string folder = argv[1];
    bool ok = generators::writePng(folder + "/particle.png", particle()) &&
              generators::writePng(folder + "/emblem.png", emblem()) &&
              generators::writePng(folder + "/tiles.png", tiles());
    return ok ? 0 : 1;
}
