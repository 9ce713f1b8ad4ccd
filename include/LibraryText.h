// LibraryText: text a library hands back (a compiler's error buffer, the
// system's reason for a failed call) made fit for the log, where a message
// is one line: split at its line breaks, each line without the blanks
// around it, empty lines dropped. A line break left inside a message would
// reach the log written out as \n.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvine::fx {

// The text's lines, trimmed, without the empty ones; none for a null text.
inline std::vector<std::string> libraryLines(const char* text) {
    std::vector<std::string> lines;
    std::string_view rest = text != nullptr ? text : "";
    constexpr std::string_view blanks = " \t\r\n\f\v";
    while (!rest.empty()) {
        size_t end = rest.find_first_of("\r\n");
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        size_t first = line.find_first_not_of(blanks);
        if (first != std::string_view::npos) {
            lines.emplace_back(line.substr(first, line.find_last_not_of(blanks) - first + 1));
        }
    }
    return lines;
}

// The whole text as one line: its lines joined by "; ", or `fallback` when
// it holds nothing.
inline std::string libraryLine(const char* text, const char* fallback = "no reason given") {
    std::string joined;
    for (const std::string& line : libraryLines(text)) {
        joined += joined.empty() ? line : "; " + line;
    }
    return joined.empty() ? fallback : joined;
}

}  // namespace tarvine::fx
