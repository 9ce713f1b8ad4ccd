/*
 * Turns script text into values and floats back into text, without state and independent of the
 * locale. A parser that cannot use the whole text returns nullopt or false instead of a partial
 * result. The list parsers split the text into words and build on the single ones: parseVector3 on
 * parseFloats, that on parseFloat, and parseWindowFlags on parseInteger before it tries names.
 */
#include "Values.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace demoxml {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

struct FlagName {
    const char* name;
    uint32_t value;
};

// A name added here has to be added to the text in windowFlagNames as well, which is written out
// by hand.
constexpr FlagName flagNames[] = {
    {"keepposition", WINDOW_KEEP_POSITION}, {"topmost", WINDOW_TOPMOST},
    {"popup", WINDOW_POPUP},                {"nosysmenu", WINDOW_NO_SYSMENU},
    {"nominimize", WINDOW_NO_MINIMIZE},     {"nomaximize", WINDOW_NO_MAXIMIZE},
    {"noborder", WINDOW_NO_BORDER},         {"nosizing", WINDOW_NO_SIZING},
    {"fillscreen", WINDOW_FILL_SCREEN},     {"tool", WINDOW_TOOL},
    {"noquitondestroy", WINDOW_NO_QUIT_ON_DESTROY}, {"draggable", WINDOW_DRAGGABLE},
};

}  // namespace

// Folds the ASCII letters only; other bytes, those of UTF-8 sequences included, must match
// exactly.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] + 32) : b[i];
        if (x != y) {
            return false;
        }
    }
    return true;
}

// The limit counts bytes and leaves out the dots, so a limit of 48 can give 51.
std::string shortened(std::string_view text, size_t limit) {
    if (text.size() <= limit) {
        return std::string(text);
    }
    return std::string(text.substr(0, limit)) + "...";
}

std::optional<float> parseFloat(std::string_view text) {
    text = trimmed(text);
    // from_chars takes a leading minus but refuses a plus.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    float value = 0.0f;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "1.5s" fails because reading stops at the s, "1e99" because it is out of range. from_chars
    // does read "inf" and "nan", hence the finite check.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::string shortestNumber(float value) {
    char text[64];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    // to_chars writes no terminating zero, so the string is built from the two pointers.
    return error == std::errc() ? std::string(text, end) : std::string("0");
}

std::optional<int64_t> parseInteger(std::string_view text) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    int64_t value = 0;
    int base = 10;
    // from_chars does not skip a 0x prefix itself. "0x1F" gives 31; a bare "0x" stays decimal,
    // stops at the x and is refused, and so is "-0x10", whose prefix is not in front.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<bool> parseSwitch(std::string_view text) {
    text = trimmed(text);
    for (const char* on : {"1", "true", "yes", "on"}) {
        if (equalsIgnoringCase(text, on)) {
            return true;
        }
    }
    for (const char* off : {"0", "false", "no", "off"}) {
        if (equalsIgnoringCase(text, off)) {
            return false;
        }
    }
    return std::nullopt;
}

// Runs of spaces and commas count as one separator. On false, out may already hold the numbers
// read before the failure, so use it only on true.
bool parseFloats(std::string_view text, float* out, int count) {
    int found = 0;
    size_t i = 0;
    while (i < text.size()) {
        if (isSpace(text[i]) || text[i] == ',') {
            ++i;
            continue;
        }
        size_t start = i;
        while (i < text.size() && !isSpace(text[i]) && text[i] != ',') {
            ++i;
        }
        std::optional<float> value = parseFloat(text.substr(start, i - start));
        // Tested before the write below, so a number too many is refused instead of running past
        // the end of out.
        if (!value || found == count) {
            return false;
        }
        out[found++] = *value;
    }
    return found == count;
}

std::optional<Vector3> parseVector3(std::string_view text) {
    float values[3];
    if (!parseFloats(text, values, 3)) {
        return std::nullopt;
    }
    return Vector3{values[0], values[1], values[2]};
}

std::optional<uint32_t> parseWindowFlags(std::string_view text) {
    // A number has to be the whole text: "4 popup" fails here, and then again below, where "4" is
    // no flag name. Text without any word gives 0, not a refusal.
    if (std::optional<int64_t> number = parseInteger(text)) {
        if (*number < 0 || *number > 0xFFFFFFFFll) {
            return std::nullopt;
        }
        return static_cast<uint32_t>(*number);
    }
    uint32_t flags = 0;
    size_t i = 0;
    while (i < text.size()) {
        if (isSpace(text[i]) || text[i] == '|' || text[i] == ',') {
            ++i;
            continue;
        }
        size_t start = i;
        while (i < text.size() && !isSpace(text[i]) && text[i] != '|' && text[i] != ',') {
            ++i;
        }
        std::string_view word = text.substr(start, i - start);
        bool known = false;
        for (const FlagName& flag : flagNames) {
            if (equalsIgnoringCase(word, flag.name)) {
                flags |= flag.value;
                known = true;
            }
        }
        if (!known) {
            return std::nullopt;
        }
    }
    return flags;
}

const char* windowFlagNames() {
    return "keepposition, topmost, popup, nosysmenu, nominimize, nomaximize, noborder, nosizing, "
           "fillscreen, tool, noquitondestroy, draggable, or a number";
}

std::optional<uint8_t> parseLatin1Character(std::string_view text) {
    if (text.size() == 1 && static_cast<unsigned char>(text[0]) < 0x80) {
        return static_cast<uint8_t>(text[0]);
    }
    // Two-byte UTF-8 sequences cover U+0080 to U+07FF; only up to U+00FF is a byte.
    if (text.size() == 2) {
        auto lead = static_cast<unsigned char>(text[0]);
        auto tail = static_cast<unsigned char>(text[1]);
        // These two lead bytes cover exactly U+0080 to U+00FF. For C3 A9 the lead gives 3 << 6 =
        // 0xC0 and the tail 0x29, together 0xE9.
        if ((lead == 0xC2 || lead == 0xC3) && (tail & 0xC0) == 0x80) {
            return static_cast<uint8_t>(((lead & 0x1F) << 6) | (tail & 0x3F));
        }
    }
    return std::nullopt;
}

}  // namespace demoxml
