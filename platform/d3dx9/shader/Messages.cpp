/*
 * Joins place and text into one line: errorLine("a.fx", 3, 7, "bad") gives "ERROR a.fx:3:7: bad".
 */
#include "d3dx9/shader/Messages.h"

namespace platform::d3dx9 {

std::string errorLine(const std::string& file, unsigned line, unsigned column, const std::string& message) {
    return "ERROR " + file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + message + "\n";
}

}  // namespace platform::d3dx9
