/*
 * Walks texts byte by byte, folding case only while comparing, so no locale setting changes a
 * result.
 */
#include "kernel/Names.h"

namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool sameName(const char* a, const char* b) {
    for (; *a != '\0' && lower(*a) == lower(*b); ++a, ++b) {
    }
    return lower(*a) == lower(*b);
}

bool fieldHoldsName(const char* field, size_t fieldSize, const char* text) {
    size_t i = 0;
    for (; i < fieldSize && field[i] != '\0'; ++i) {
        if (lower(field[i]) != lower(text[i])) {
            return false;
        }
    }
    // A field of 4 filled by abcd matches abcd, but not abcde.
    return text[i] == '\0';
}

void copyName(char* field, size_t fieldSize, const char* text) {
    size_t i = 0;
    // Needs a fieldSize of at least 1, for the closing zero.
    for (; i + 1 < fieldSize && text[i] != '\0'; ++i) {
        field[i] = text[i];
    }
    field[i] = '\0';
}
