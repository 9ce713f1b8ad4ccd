// Names of effects and classes: 8-bit texts compared without regard to case
// (ASCII letters only, as the C library's case-blind compare does in the
// "C" locale), and copied into fixed fields, cut to fit.
#pragma once

#include <cstddef>

// True when the texts are equal regardless of case.
bool sameName(const char* a, const char* b);
// True when the fixed field (terminated by its first zero or by its size)
// holds text, regardless of case.
bool fieldHoldsName(const char* field, size_t fieldSize, const char* text);
// Copies text into the field, cut to fieldSize - 1 characters, zero-terminated.
void copyName(char* field, size_t fieldSize, const char* text);
