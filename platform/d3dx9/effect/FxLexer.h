// The tokens of preprocessed effect source, each with the file, line and
// column it came from (the preprocessor's #line directives name the files).
#pragma once

#include <string>
#include <vector>

namespace platform::d3dx9::fx {

enum class TokenKind { Identifier, Number, String, Punctuation, End };

struct Place {
    const std::string* file = nullptr;  // owned by the token list
    unsigned line = 1;
    unsigned column = 1;
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;  // a string's text without its quotes
    Place place;
    size_t offset = 0;  // where the token starts in the source
    size_t end = 0;     // one past its last character
};

struct TokenList {
    std::vector<std::string> files;  // stable storage for Place::file (reserved up front)
    std::vector<Token> tokens;       // ends with one End token
    std::string error;               // a message with its place when the text does not tokenise
};

// More tokens than this and the source is refused (a 4 MiB source has fewer).
constexpr size_t kMaxTokens = 2u << 20;

TokenList tokenize(const std::string& source, const std::string& fileName);

}  // namespace platform::d3dx9::fx
