// Probe modules append what they see to probe.txt in the run folder, one
// fact a line, so tests can read the order of events from the modules' side.
#pragma once

#include <cstdarg>
#include <cstdio>

inline void probe(const char* format, ...) __attribute__((format(printf, 1, 2)));

inline void probe(const char* format, ...) {
    FILE* file = std::fopen("probe.txt", "a");
    if (file == nullptr) {
        return;
    }
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(file, format, arguments);
    va_end(arguments);
    std::fputc('\n', file);
    std::fclose(file);
}
