/*
 * Turns byte strings into code points and arranges text as positioned glyphs, without touching the
 * device. layoutText splits the text at line breaks, lets LineBreaker wrap each part, then aligns
 * the lines in the rectangle and walks a pen along each one. Measuring and placing share
 * LineBreaker::step, so a line's glyphs agree with the width it was aligned by. Character widths
 * come from the caller's metrics.
 */
#include "d3dx9/font/TextLayout.h"

#include <algorithm>
#include <cstring>

namespace platform::d3dx9 {

namespace {

using namespace textformat;

// Windows-1252's characters 0x80 to 0x9f (0 where it has none).
constexpr char16_t kCp1252[32] = {0x20ac, 0,      0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021,
                                  0x02c6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017d, 0,
                                  0,      0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,
                                  0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0,      0x017e, 0x0178};

// Accepts the input whole or not at all; on false, out may hold the characters decoded so far.
bool decodeUtf8(const unsigned char* s, size_t n, std::u32string& out) {
    for (size_t i = 0; i < n;) {
        unsigned char c = s[i];
        size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > n) {
            return false;
        }
        // Keeps the lead byte's payload bits: for E2 82 AC the mask is 0x0f, leaving 2, and the
        // two following bytes bring the value to 0x20ac.
        char32_t value = length == 1 ? c : c & (0x7f >> length);
        for (size_t k = 1; k < length; ++k) {
            if ((s[i + k] & 0xc0) != 0x80) {
                return false;
            }
            value = value << 6 | (s[i + k] & 0x3f);
        }
        out.push_back(value);
        i += length;
    }
    return true;
}

struct Line {
    std::u32string text;
    int width = 0;
};

class LineBreaker {
public:
    LineBreaker(const TextMetrics& metrics, uint32_t format, int maxWidth)
        : metrics(metrics), format(format), maxWidth(maxWidth) {}

    // Width of text placed from the start of a line.
    int width(const std::u32string& text) const {
        // Starts from zero and walks the whole text because a tab's width depends on where it
        // falls; widths of separate pieces cannot simply be added.
        int x = 0;
        for (char32_t c : text) {
            x = step(c, x);
        }
        return x;
    }

    // Adds at least one line, even for empty text, so blank lines keep their height. Without a
    // positive maxWidth nothing wraps.
    void paragraph(const std::u32string& text, std::vector<Line>& lines) const {
        const bool wrap = (format & kWordBreak) && maxWidth > 0;
        if (!wrap) {
            lines.push_back(Line{text, width(text)});
            return;
        }
        Line line;
        size_t i = 0;
        while (i < text.size()) {
            // The next word with the spaces before it.
            size_t end = i;
            while (end < text.size() && text[end] == U' ') {
                ++end;
            }
            while (end < text.size() && text[end] != U' ') {
                ++end;
            }
            std::u32string candidate = line.text + text.substr(i, end - i);
            int w = width(candidate);
            // With 10 per character and a maxWidth of 50, "aa bb cc" keeps "aa bb" at exactly 50
            // and moves "cc" down, dropping the space before it. A word too wide for an empty line
            // stays whole and overflows.
            if (w > maxWidth && !line.text.empty()) {
                lines.push_back(line);
                size_t wordStart = i;
                while (wordStart < end && text[wordStart] == U' ') {
                    ++wordStart;
                }
                line.text = text.substr(wordStart, end - wordStart);
                line.width = width(line.text);
            } else {
                line.text = std::move(candidate);
                line.width = w;
            }
            i = end;
        }
        // Spaces at the end of a line take no room in its alignment.
        lines.push_back(line);
    }

    int step(char32_t c, int x) const {
        if (c == U'\t') {
            if (!(format & kExpandTabs)) {
                return x;
            }
            const int stop = 8 * std::max(1, metrics.averageWidth);
            // Moves to the next stop, even from a position already on one: with an average width
            // of 7 stops are 56 apart, so both 56 and 60 go to 112.
            return (x / stop + 1) * stop;
        }
        return x + metrics.advance(c);
    }

private:
    const TextMetrics& metrics;
    uint32_t format;
    int maxWidth;
};

int trimmedWidth(const LineBreaker& breaker, std::u32string text) {
    while (!text.empty() && text.back() == U' ') {
        text.pop_back();
    }
    return breaker.width(text);
}

}  // namespace

std::u32string decodeAnsi(const char* text, int count) {
    std::u32string out;
    if (text == nullptr) {
        return out;
    }
    const size_t n = count < 0 ? std::strlen(text) : size_t(count);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    // Text that is not valid UTF-8 is read as Windows-1252: a lone 0xE9 fails as an incomplete
    // sequence and becomes U+00E9, while 0x93 becomes U+201C through the table.
    if (decodeUtf8(bytes, n, out)) {
        return out;
    }
    // Discards what the failed attempt had already decoded.
    out.clear();
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = bytes[i];
        out.push_back(c >= 0x80 && c < 0xa0 && kCp1252[c - 0x80] != 0 ? char32_t(kCp1252[c - 0x80]) : char32_t(c));
    }
    return out;
}

TextBlock layoutText(const std::u32string& text, const RECT& rect, uint32_t format, const TextMetrics& metrics) {
    const int rectWidth = rect.right - rect.left, rectHeight = rect.bottom - rect.top;
    LineBreaker breaker(metrics, format, rectWidth);
    std::vector<Line> lines;
    if (format & kSingleLine) {
        std::u32string flat;
        for (char32_t c : text) {
            // Line breaks are removed, not replaced by a space: "ab\ncd" becomes "abcd".
            if (c != U'\n' && c != U'\r') {
                flat.push_back(c);
            }
        }
        breaker.paragraph(flat, lines);
    } else {
        size_t start = 0;
        // Runs one step past the end so the last part is added too. "a\n" therefore gives two
        // lines, the second empty.
        for (size_t i = 0; i <= text.size(); ++i) {
            if (i == text.size() || text[i] == U'\n') {
                std::u32string part = text.substr(start, i - start);
                part.erase(std::remove(part.begin(), part.end(), U'\r'), part.end());
                breaker.paragraph(part, lines);
                start = i + 1;
            }
        }
    }
    TextBlock block;
    block.height = int(lines.size()) * metrics.lineHeight;
    // An empty rectangle has no room to align in: text starts at its corner.
    int top = rect.top;
    if (rectHeight > 0 && (format & kVCenter)) {
        // A block taller than the rectangle gives a negative offset and overhangs at both top and
        // bottom.
        top = rect.top + (rectHeight - block.height) / 2;
    } else if (rectHeight > 0 && (format & kBottom)) {
        top = rect.bottom - block.height;
    }
    block.bounds = RECT{rect.left, top, rect.left, top + block.height};
    bool first = true;
    for (size_t l = 0; l < lines.size(); ++l) {
        const int w = trimmedWidth(breaker, lines[l].text);
        int x = rect.left;
        if (rectWidth > 0 && (format & kCenter)) {
            x = rect.left + (rectWidth - w) / 2;
        } else if (rectWidth > 0 && (format & kRight)) {
            x = rect.right - w;
        }
        // The first line replaces the initial bounds instead of widening them; otherwise rect.left
        // would remain inside the bounds of centred or right-aligned text.
        block.bounds.left = first ? x : std::min<LONG>(block.bounds.left, x);
        block.bounds.right = first ? x + w : std::max<LONG>(block.bounds.right, x + w);
        first = false;
        const int baseline = top + int(l) * metrics.lineHeight + metrics.ascent;
        int pen = 0;
        for (char32_t c : lines[l].text) {
            // Spaces and tabs only move the pen.
            if (c != U'\t' && c != U' ') {
                block.glyphs.push_back(PlacedGlyph{c, x + pen, baseline});
            }
            pen = breaker.step(c, pen);
        }
    }
    // For centred or bottom text this is the distance from the rectangle's top to the text's end:
    // a block of 40 centred in 100 starts at 30 and returns 70.
    block.result = (format & (kVCenter | kBottom)) && rectHeight > 0 ? top + block.height - rect.top : block.height;
    return block;
}

}  // namespace platform::d3dx9
