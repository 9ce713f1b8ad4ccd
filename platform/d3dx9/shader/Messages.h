// The one format of every message the shader and effect readers give back,
// the script reader's: "ERROR file:line:column: message".
#pragma once

#include <string>

namespace platform::d3dx9 {

// One message line, ending in a newline.
std::string errorLine(const std::string& file, unsigned line, unsigned column, const std::string& message);

}  // namespace platform::d3dx9
