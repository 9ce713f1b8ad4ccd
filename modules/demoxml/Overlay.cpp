/*
 * Builds the status or help text and a frame time graph as coloured triangles and draws them over
 * the picture in one call. frameTook feeds the ring of frame times; draw refills the vertex list
 * with the panel, the text and the bars, in that order, so that text and bars lie over the panel.
 * It also adds up its own time and count.
 */
#include "Overlay.h"

#include <algorithm>
#include <chrono>

#include "GlyphDesigns.h"

namespace demoxml {
namespace {

constexpr float dot = 2.0f;                 // screen pixels a glyph pixel
// A glyph is 5 by 7; one empty column makes it 6, so 12 pixels a character, and lines are 9 rows,
// 18 pixels.
constexpr float advance = 6.0f * dot;
constexpr float lineHeight = 9.0f * dot;
constexpr uint32_t ink = 0xFFF0F0E0u;
constexpr uint32_t shade = 0xB0000000u;
constexpr uint32_t graphInk = 0xFF60D060u;
constexpr uint32_t slowInk = 0xFFE04040u;   // frames slower than 30 a second
// Positions are already in screen pixels, and the layout of Vertex must match this format.
constexpr DWORD vertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

}  // namespace

// Overwrites the oldest time, after which next points at the oldest one left.
void Overlay::frameTook(float milliseconds) {
    frames[next] = milliseconds;
    next = (next + 1) % graphLength;
}

void Overlay::box(float x0, float y0, float x1, float y1, uint32_t colour) {
    const Vertex a{x0, y0, 0, 1, colour}, b{x1, y0, 0, 1, colour}, c{x0, y1, 0, 1, colour}, d{x1, y1, 0, 1, colour};
    // Two triangles that share the edge from b to c.
    vertices.insert(vertices.end(), {a, b, c, b, d, c});
}

void Overlay::text(float x, float y, const std::string& line, uint32_t colour) {
    for (char character : line) {
        if (const tarvine::fx::Design* design = tarvine::fx::designOf(character)) {
            for (int row = 0; row < 7; ++row) {
                for (int column = 0; column < 5; ++column) {
                    // Bit 4 is the left column: a row of 0x11 lights columns 0 and 4.
                    if ((design->rows[row] >> (4 - column)) & 1) {
                        float px = x + static_cast<float>(column) * dot;
                        float py = y + static_cast<float>(row) * dot;
                        box(px, py, px + dot, py + dot, colour);
                    }
                }
            }
        }
        // Characters without a design still take their width, so columns stay aligned.
        x += advance;
    }
}

void Overlay::draw(IDirect3DDevice9* device, float width, float height, const std::vector<std::string>& status,
                   const std::vector<std::string>& help) {
    if (device == nullptr || !shown()) {
        return;
    }
    auto started = std::chrono::steady_clock::now();
    const std::vector<std::string>& lines = showHelp ? help : status;
    vertices.clear();
    size_t longest = 0;
    for (const std::string& line : lines) longest = std::max(longest, line.size());
    float graphHeight = showHelp ? 0.0f : 40.0f;
    // Worked out before the text is laid out, as the panel goes first. Three status lines give 8 +
    // 54 + 48 = 110 pixels.
    float bottom = 8.0f + lineHeight * static_cast<float>(lines.size()) + (graphHeight > 0 ? graphHeight + 8.0f : 0.0f);
    float right = std::min(width, std::max(8.0f + advance * static_cast<float>(longest), 16.0f + graphLength) + 8.0f);
    box(0, 0, right, std::min(bottom, height), shade);
    float y = 6.0f;
    for (const std::string& line : lines) {
        text(8.0f, y, line, ink);
        y += lineHeight;
    }
    if (graphHeight > 0) {
        // One bar a frame, oldest on the left; the height is 40 ms at the top.
        float base = y + 4.0f + graphHeight;
        for (size_t i = 0; i < graphLength; ++i) {
            float ms = frames[(next + i) % graphLength];
            // 20 ms gives a bar of 20 pixels; 40 ms and more fill the whole 40.
            float top = base - std::min(ms, 40.0f) / 40.0f * graphHeight;
            box(8.0f + static_cast<float>(i), top, 9.0f + static_cast<float>(i), base, ms > 33.4f ? slowInk : graphInk);
        }
    }
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTexture(0, nullptr);
    // Argument 2 is the vertex colour, so colour and alpha come from it and no texture is needed.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetFVF(vertexFormat);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(vertices.size() / 3), vertices.data(), sizeof(Vertex));
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    // Elapsed milliseconds for building and submitting; the graphics card's own work is not waited
    // for.
    spent += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    ++drawn;
}

}  // namespace demoxml
