/*
 * Turns text lines and a ring of frame times into coloured screen rectangles and draws them over
 * the picture in one call. draw picks the status or help lines, has wrapLine cut them to the
 * window's width, and sizes the panel from the resulting rows. text and graph reduce everything to
 * box, which appends triangles to the shared vertices list that draw submits at the end. frameTook
 * and notice only store what a later draw shows, so they work while the panel is hidden.
 */
#include "Overlay.h"

#include <algorithm>
#include <cstdio>

#include "GlyphDesigns.h"

namespace demoxml {
namespace {

// A glyph is 5 by 7 dots: advance leaves one dot between characters (12 pixels a cell), lineHeight
// two dots between rows (18 pixels).
constexpr float dot = 2.0f;                 // screen pixels a glyph pixel
constexpr float advance = 6.0f * dot;
constexpr float lineHeight = 9.0f * dot;
constexpr float margin = 8.0f;
constexpr float graphHeight = 40.0f;
constexpr size_t rowsALine = 8;             // a longer line ends in "..." (the log has it whole)
constexpr uint32_t ink = 0xFFF0F0E0u;
constexpr uint32_t noticeInk = 0xFFFFE070u;
constexpr uint32_t shade = 0xE8000000u;     // dark enough to read over white
constexpr uint32_t graphInk = 0xFF60D060u;
constexpr uint32_t slowInk = 0xFFE04040u;   // frames over the budget
constexpr uint32_t budgetInk = 0xFFC0C0C0u;
// Must match Vertex: four floats already in screen space, then one 32-bit ARGB colour.
constexpr DWORD vertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

}  // namespace

std::vector<std::string> wrapLine(const std::string& line, size_t columns, size_t rows) {
    const std::string indent = "  ";
    // At least four characters fit beside the indent, so room stays above zero and the loop moves
    // on even in a tiny window.
    columns = std::max<size_t>(columns, indent.size() + 4);
    std::vector<std::string> wrapped;
    size_t at = 0;
    while (at < line.size() && wrapped.size() < rows) {
        std::string lead = wrapped.empty() ? std::string() : indent;
        size_t room = columns - lead.size();
        size_t take = std::min(room, line.size() - at);
        if (at + take < line.size()) {
            // A blank right at the limit counts too, so a word that exactly fills the row stays on
            // it: with 10 columns, "alpha beta gamma" gives "alpha beta" and "  gamma". With no
            // blank after at, the word is cut at the full width, which keeps take above zero.
            size_t blank = line.rfind(' ', at + take);
            if (blank != std::string::npos && blank > at) take = blank - at;
        }
        wrapped.push_back(lead + line.substr(at, take));
        at += take;
        while (at < line.size() && line[at] == ' ') ++at;
    }
    if (at < line.size()) {
        std::string& last = wrapped.back();
        // Cut to columns - 3 first, so the dots do not push the row past columns.
        last = last.substr(0, std::min(last.size(), columns - 3)) + "...";
    }
    // An empty line still takes up one empty row.
    if (wrapped.empty()) wrapped.emplace_back();
    return wrapped;
}

void Overlay::frameTook(float milliseconds) {
    // next is the oldest slot, so the new time replaces that one.
    frames[next] = milliseconds;
    next = (next + 1) % graphLength;
}

void Overlay::notice(const std::string& text) {
    noticeText = text;
    noticeTime = std::chrono::steady_clock::now();
}

void Overlay::box(float x0, float y0, float x1, float y1, uint32_t colour) {
    const Vertex a{x0, y0, 0, 1, colour}, b{x1, y0, 0, 1, colour}, c{x0, y1, 0, 1, colour}, d{x1, y1, 0, 1, colour};
    vertices.insert(vertices.end(), {a, b, c, b, d, c});
}

void Overlay::text(float x, float y, const std::string& line, uint32_t colour) {
    for (char character : line) {
        if (const tarvine::fx::Design* design = tarvine::fx::designOf(character)) {
            for (int row = 0; row < 7; ++row) {
                for (int column = 0; column < 5; ++column) {
                    // Bit 4 of a row is its leftmost dot.
                    if ((design->rows[row] >> (4 - column)) & 1) {
                        float px = x + static_cast<float>(column) * dot;
                        float py = y + static_cast<float>(row) * dot;
                        box(px, py, px + dot, py + dot, colour);
                    }
                }
            }
        }
        // A character without a design still takes its cell and shows as a gap.
        x += advance;
    }
}

// One bar a frame, oldest on the left, under a line at the budget; the top is
// twice the budget (40 ms at least).
void Overlay::graph(float x, float top, float height) {
    // A budget of 16.7 ms gives a scale of 40 ms, so its line stands 16.7 pixels up the 40-pixel
    // graph; at 33.3 ms the scale grows to 66.7.
    float scale = std::max(40.0f, 2.0f * budget);
    float base = top + height;
    for (size_t i = 0; i < graphLength; ++i) {
        float ms = frames[(next + i) % graphLength];
        float barTop = base - std::min(ms, scale) / scale * height;
        box(x + static_cast<float>(i), barTop, x + static_cast<float>(i) + 1.0f, base, ms > budget ? slowInk : graphInk);
    }
    float line = base - budget / scale * height;
    box(x, line, x + graphLength, line + 1.0f, budgetInk);
    char label[32];
    std::snprintf(label, sizeof label, "%.1f MS", static_cast<double>(budget));
    text(x + graphLength + margin, line - 3.0f * dot, label, budgetInk);
}

void Overlay::draw(IDirect3DDevice9* device, float width, float height, const std::vector<std::string>& status,
                   const std::vector<std::string>& help) {
    if (device == nullptr || !shown()) {
        return;
    }
    auto started = std::chrono::steady_clock::now();
    std::vector<std::string> lines = showHelp ? help : status;
    bool noticed = !showHelp && !noticeText.empty() && started - noticeTime < noticeLasts;
    if (noticed) lines.push_back(noticeText);
    // max keeps a window narrower than its margins from giving a negative number, whose conversion
    // to size_t is undefined. 640 pixels give 52 columns.
    auto columns = static_cast<size_t>(std::max(0.0f, (width - 2 * margin) / advance));
    std::vector<std::pair<std::string, uint32_t>> rows;
    for (size_t i = 0; i < lines.size(); ++i) {
        // The notice was appended last, so the last index picks it out, and all the rows it wraps
        // into get its colour.
        uint32_t colour = noticed && i + 1 == lines.size() ? noticeInk : ink;
        for (std::string& row : wrapLine(lines[i], columns, rowsALine)) rows.emplace_back(std::move(row), colour);
    }
    vertices.clear();
    size_t longest = 0;
    for (const auto& row : rows) longest = std::max(longest, row.first.size());
    // Zero also tells the code below that there is no graph.
    float graphSpace = showHelp ? 0.0f : graphHeight + margin;
    float graphWidth = graphLength + margin + 8.0f * advance;   // bars and the budget's label
    float bottom = margin + lineHeight * static_cast<float>(rows.size()) + graphSpace;
    float right = std::min(width, margin + std::max(advance * static_cast<float>(longest), graphSpace > 0 ? graphWidth : 0.0f) + margin);
    // The shade goes into the list first: triangles are drawn in list order without a depth test,
    // so text and graph land on top of it.
    box(0, 0, right, std::min(bottom, height), shade);
    float y = 6.0f;
    for (const auto& [row, colour] : rows) {
        text(margin, y, row, colour);
        y += lineHeight;
    }
    if (graphSpace > 0) {
        graph(margin, y + 4.0f, graphHeight);
    }
    // Whatever the effects left: no shaders, no tests that could hide the panel.
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    for (D3DRENDERSTATETYPE off : {D3DRS_ZENABLE, D3DRS_LIGHTING, D3DRS_FOGENABLE, D3DRS_ALPHATESTENABLE, D3DRS_STENCILENABLE,
                                   D3DRS_SCISSORTESTENABLE}) {
        device->SetRenderState(off, FALSE);
    }
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTexture(0, nullptr);
    // Colour and alpha come straight from the vertex; the first argument, often a texture, is not
    // read.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetFVF(vertexFormat);
    // The call has read the vertices by the time it returns, so the list can be refilled next
    // frame.
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(vertices.size() / 3), vertices.data(), sizeof(Vertex));
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    // Measures building and submitting the panel on the CPU, not the GPU's work; hidden frames add
    // to neither sum.
    spent += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    ++drawn;
}

}  // namespace demoxml
