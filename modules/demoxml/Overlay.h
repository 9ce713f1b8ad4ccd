// Overlay: the driver's picture over the demo, toggled by F2 (F1 for the
// keys): the demo time, the row and beat when the script gives a tempo, the
// frame rate with a graph of the last 240 frame times against the frame
// budget, the banks with the names of their active effects, the sync
// connection, the last problem, and for a few seconds the last save or
// reload. It is drawn by the driver's layer, the last effect of each frame,
// as untextured quads through DrawPrimitiveUP (5 x 7 glyph pictures, two
// pixels a dot) on a nearly opaque panel; a line longer than the window is
// wide goes on in the rows below it. Hidden, it costs the check of one flag.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "KernelInterface.h"

namespace demoxml {

class Overlay {
public:
    static constexpr size_t graphLength = 240;
    static constexpr std::chrono::seconds noticeLasts{4};

    bool shown() const { return showStatus || showHelp; }
    void toggleStatus() { showStatus = !showStatus; }
    void toggleHelp() { showHelp = !showHelp; }
    void show() { showStatus = true; }

    // Once a frame: the frame's length in milliseconds, for the rate and the graph.
    void frameTook(float milliseconds);
    float lastFrame() const { return frames[(next + graphLength - 1) % graphLength]; }
    // The length a frame may take, drawn as a line across the graph; longer frames are red.
    void setFrameBudget(float milliseconds) { budget = milliseconds; }

    // Something the driver did that the demo maker should see happen (a save,
    // a reload): shown under the status for noticeLasts.
    void notice(const std::string& text);

    // Draws the lines (status or help) and, with the status, the graph.
    void draw(IDirect3DDevice9* device, float width, float height, const std::vector<std::string>& status,
              const std::vector<std::string>& help);

    // Milliseconds drawing took, summed over the frames drawn.
    double drawMilliseconds() const { return spent; }
    uint64_t framesDrawn() const { return drawn; }

private:
    void graph(float x, float top, float height);
    void text(float x, float y, const std::string& line, uint32_t colour);
    void box(float x0, float y0, float x1, float y1, uint32_t colour);

    bool showStatus = false;
    bool showHelp = false;
    std::array<float, graphLength> frames{};
    size_t next = 0;
    float budget = 1000.0f / 60.0f;
    std::string noticeText;
    std::chrono::steady_clock::time_point noticeTime;
    struct Vertex {
        float x, y, z, rhw;
        uint32_t colour;
    };
    std::vector<Vertex> vertices;
    double spent = 0.0;
    uint64_t drawn = 0;
};

// A line cut into rows of at most `columns` characters, at a blank where
// there is one; rows after the first are indented by two. At most `rows`
// rows: the last of them then ends in "...".
std::vector<std::string> wrapLine(const std::string& line, size_t columns, size_t rows);

}  // namespace demoxml
