// DataPath: where a bare data file name lives under "data/".
#pragma once

#include <cstdint>
#include <string>

// The longest data path a stream opens; a longer one is refused, never cut.
constexpr uint32_t maximumDataPathLength = 511;

// "data/", the sub-folder chosen by the name's extension (from its first
// '.', compared whole without regard to case; ".it" and ".xm" by the last
// three characters), then the name unchanged. A name whose extension no
// folder claims, or that has no '.', lies directly in "data/".
std::string dataPathOf(const char* name);
