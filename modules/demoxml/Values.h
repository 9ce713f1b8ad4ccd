// Values: the text forms of numbers, switches, vectors and window flags in
// a script, parsed strictly (the whole text, nothing left over).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "KernelInterface.h"

namespace demoxml {

std::optional<float> parseFloat(std::string_view text);           // finite only
std::optional<int64_t> parseInteger(std::string_view text);
std::optional<bool> parseSwitch(std::string_view text);            // 1/0, true/false, yes/no, on/off
std::optional<Vector3> parseVector3(std::string_view text);        // "x y z" or "x, y, z"
bool parseFloats(std::string_view text, float* out, int count);    // exactly count numbers
// A number, or names of DisplaySettings flags joined by spaces or '|'.
std::optional<uint32_t> parseWindowFlags(std::string_view text);
const char* windowFlagNames();                                     // for messages

// One character of UTF-8 text with a code from 0 to 255, as its 8-bit code.
std::optional<uint8_t> parseLatin1Character(std::string_view text);

// The shortest text that reads back as the same float ("0.6", "250", "1e+09").
std::string shortestNumber(float value);

bool equalsIgnoringCase(std::string_view a, std::string_view b);
// The text cut to a length fit for a message, marked with "..." when cut.
std::string shortened(std::string_view text, size_t limit = 48);

}  // namespace demoxml
