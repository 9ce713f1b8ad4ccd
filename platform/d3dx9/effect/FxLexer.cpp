/*
 * Cuts effect source into a flat token list in one forward scan, dropping whitespace, comments and
 * #line directives on the way. The index, the current line number and the offset where that line
 * starts move together, so a token's place is known as soon as its first character is met. Places
 * hold pointers into the list's own file names, so those strings have to stay where they are while
 * tokens refer to them. A failure leaves a message and no tokens; success closes the list with an
 * End token, which the parser relies on to stop.
 */
#include "d3dx9/effect/FxLexer.h"

#include <cctype>
#include <cstdio>

#include "d3dx9/shader/Messages.h"

namespace platform::d3dx9::fx {

namespace {

bool identifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool identifierPart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// At most this many files named by #line are kept apart; later ones share the last name.
constexpr size_t kMaxFiles = 4096;

}  // namespace

TokenList tokenize(const std::string& source, const std::string& fileName) {
    TokenList list;
    // Token places point at these strings, so the vector must not reallocate. The first name and
    // those added below never number more than kMaxFiles, which stays inside the reserve.
    list.files.reserve(kMaxFiles + 1);
    list.files.push_back(fileName);
    const std::string* file = &list.files.back();
    unsigned line = 1;
    size_t lineStart = 0;
    size_t i = 0;
    const size_t n = source.size();
    auto fail = [&](const std::string& message) {
        list.error = errorLine(*file, line, unsigned(i - lineStart + 1), message);
        list.tokens.clear();
    };
    while (i < n) {
        char c = source[i];
        if (c == '\n') {
            ++line;
            lineStart = ++i;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && source[i + 1] == '/') {
            while (i < n && source[i] != '\n') {
                ++i;
            }
            continue;
        }
        if (c == '/' && i + 1 < n && source[i + 1] == '*') {
            size_t close = source.find("*/", i + 2);
            size_t stop = close == std::string::npos ? n : close + 2;
            // Steps through the comment instead of jumping to stop, because newlines inside it
            // must still advance line and lineStart. A comment that is never closed runs to the
            // end of the text.
            for (; i < stop; ++i) {
                if (source[i] == '\n') {
                    ++line;
                    lineStart = i + 1;
                }
            }
            continue;
        }
        if (c == '#') {  // #line N "file" from the preprocessor; other directives are gone by now
            size_t end = source.find('\n', i);
            std::string directive = source.substr(i, end == std::string::npos ? std::string::npos : end - i);
            unsigned number = 0;
            char name[1024] = {};
            int fields = std::sscanf(directive.c_str(), "#line %u \"%1023[^\"]\"", &number, name);
            if (fields >= 1) {
                if (fields == 2 && name != *file) {
                    if (list.files.size() < kMaxFiles) {
                        list.files.emplace_back(name);
                    }
                    file = &list.files.back();
                }
                line = number ? number - 1 : 0;  // the newline ending the directive brings it to number
            }
            i = end == std::string::npos ? n : end;
            continue;
        }
        if (list.tokens.size() >= kMaxTokens) {
            fail("the effect has more than " + std::to_string(kMaxTokens) + " tokens");
            return list;
        }
        Token token;
        token.place = {file, line, unsigned(i - lineStart + 1)};
        token.offset = i;
        if (identifierStart(c)) {
            size_t start = i;
            while (i < n && identifierPart(source[i])) {
                ++i;
            }
            token.kind = TokenKind::Identifier;
            token.text = source.substr(start, i - start);
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(source[i + 1])))) {
            size_t start = i;
            // A sign belongs to the number only straight after an exponent letter, so 1.5e-3f is
            // one token while 1-2 is three.
            while (i < n && (identifierPart(source[i]) || source[i] == '.' ||
                             ((source[i] == '-' || source[i] == '+') && (source[i - 1] == 'e' || source[i - 1] == 'E')))) {
                ++i;
            }
            token.kind = TokenKind::Number;
            token.text = source.substr(start, i - start);
        } else if (c == '"') {
            size_t start = ++i;
            while (i < n && source[i] != '"' && source[i] != '\n') {
                // A backslash takes the next character with it, so \" does not end the string. The
                // backslash stays in the token's text.
                i += source[i] == '\\' && i + 1 < n ? 2 : 1;
            }
            if (i >= n || source[i] != '"') {
                fail("a string is not closed on its line");
                return list;
            }
            token.kind = TokenKind::String;
            token.text = source.substr(start, i - start);
            ++i;
        } else {
            token.kind = TokenKind::Punctuation;
            token.text = std::string(1, c);
            ++i;
        }
        token.end = i;
        list.tokens.push_back(std::move(token));
    }
    Token end;
    end.place = {file, line, unsigned(i - lineStart + 1)};
    end.offset = end.end = n;
    list.tokens.push_back(end);
    return list;
}

}  // namespace platform::d3dx9::fx
