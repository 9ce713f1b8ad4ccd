/*
 * Finds global declarations in HLSL source without a full parse and maps each name to its type,
 * register and initial numbers. scanGlobals goes line by line, keeps the brace depth and tries
 * only lines that begin outside all braces. readDeclaration walks such a line with a Cursor and
 * passes an initialiser to numbersOf. A declaration has to stand whole on one line; what does not
 * fit the pattern is passed over without an error.
 */
#include "d3dx9/shader/SourceScan.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace platform::d3dx9 {

namespace {

// The cast matters: the ctype functions are undefined for negative values, which a plain char can
// have for bytes above 127.
bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// A cursor over one line of source. Hand-written rather than a regular
// expression: the standard library's backtracking matcher takes seconds on
// some lines that are no declaration.
struct Cursor {
    // A reference, so the string must outlive the cursor, and copying a cursor to look ahead costs
    // little.
    const std::string& text;
    size_t at = 0;
    // Can be lowered to cut off the tail. It is declared after text because its initial value
    // reads it.
    size_t end = text.size();

    void spaces() {
        while (at < end && isSpace(text[at])) ++at;
    }
    bool space() const { return at < end && isSpace(text[at]); }
    // Gives an empty string and stays in place when no word starts here.
    std::string word() {
        const size_t start = at;
        while (at < end && isWordChar(text[at])) ++at;
        return text.substr(start, at - start);
    }
    // Moves only on a match, so optional parts can simply be tried.
    bool take(char c) {
        if (at < end && text[at] == c) {
            ++at;
            return true;
        }
        return false;
    }
    // Stops at the first c, without regard to nesting, and stays in place when there is none
    // before end.
    bool skipPast(char c) {
        const size_t found = text.find(c, at);
        if (found == std::string::npos || found >= end) return false;
        at = found + 1;
        return true;
    }
};

// "1", "-2.5", ".5e3f", "true", "false".
bool isNumber(const std::string& item) {
    if (item == "true" || item == "false") return true;
    size_t at = 0;
    if (at < item.size() && (item[at] == '-' || item[at] == '+')) ++at;
    // Counts digits on both sides of the point, so "1." and ".5" pass while "." and "-" fail.
    size_t digits = 0;
    while (at < item.size() && std::isdigit(static_cast<unsigned char>(item[at]))) ++at, ++digits;
    if (at < item.size() && item[at] == '.') {
        ++at;
        while (at < item.size() && std::isdigit(static_cast<unsigned char>(item[at]))) ++at, ++digits;
    }
    if (digits == 0) return false;
    if (at < item.size() && (item[at] == 'e' || item[at] == 'E')) {
        ++at;
        if (at < item.size() && (item[at] == '-' || item[at] == '+')) ++at;
        size_t exponent = 0;
        while (at < item.size() && std::isdigit(static_cast<unsigned char>(item[at]))) ++at, ++exponent;
        // An exponent needs a digit: "1e" is no number.
        if (exponent == 0) return false;
    }
    if (at < item.size() && std::strchr("fFhH", item[at]) != nullptr) ++at;
    // Anything left over, as in "2*x", makes the item an expression.
    return at == item.size();
}

// The numbers of "1.0", "{1, 2, 3}", "float3(1, 2, 3)" or "true"; nothing
// when the initialiser is an expression.
std::vector<float> numbersOf(const std::string& initialiser) {
    Cursor list{initialiser};
    list.spaces();
    while (list.end > list.at && isSpace(initialiser[list.end - 1])) --list.end;
    // A constructor or a brace before the numbers, a bracket after them.
    Cursor opening = list;
    // Tried on a copy, because in "1.0" the word is "1" and no '(' follows; list must then still
    // stand at the start. For "float3(1, 2, 3)" list moves behind the bracket.
    if (!opening.word().empty()) {
        opening.spaces();
        if (opening.take('(')) list.at = opening.at;
    } else {
        list.take('{');
    }
    // Takes off one bracket only. In "{{1, 2}, {3, 4}}" the first item is then "{1", which is no
    // number, so the result is empty.
    if (list.end > list.at && (initialiser[list.end - 1] == ')' || initialiser[list.end - 1] == '}')) --list.end;
    std::vector<float> values;
    std::string body = initialiser.substr(list.at, list.end - list.at);
    size_t start = 0;
    while (values.size() < 1024) {
        const size_t comma = body.find(',', start);
        std::string item = body.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const size_t first = item.find_first_not_of(" \t\r\n\v\f");
        const size_t last = item.find_last_not_of(" \t\r\n\v\f");
        item = first == std::string::npos ? std::string() : item.substr(first, last - first + 1);
        // One item that is no number discards the whole list, so a caller never gets part of an
        // initialiser.
        if (!isNumber(item)) return {};
        // strtof stops at the suffix, so "0.5f" gives 0.5. The words true and false need their own
        // values.
        values.push_back(item == "true" ? 1.0f : item == "false" ? 0.0f : std::strtof(item.c_str(), nullptr));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return values;
}

bool isQualifier(const std::string& word) {
    for (const char* qualifier :
         {"uniform", "extern", "shared", "static", "const", "row_major", "column_major", "volatile"}) {
        if (word == qualifier) return true;
    }
    return false;
}

// "[qualifiers] type name [array] [: register(c4)] [<annotations>] [= initialiser];"
// at the start of a line.
bool readDeclaration(const std::string& line, std::string& name, DeclaredGlobal& global) {
    // name and global may be partly filled when this returns false, so they count only on true.
    Cursor c{line};
    c.spaces();
    std::string type = c.word();
    // Qualifiers may come in any number and order; the first other word is the type.
    while (isQualifier(type) && c.space()) {
        c.spaces();
        type = c.word();
    }
    if (type.empty() || !c.space()) return false;
    c.spaces();
    name = c.word();
    if (name.empty()) return false;
    c.spaces();
    // The array size is skipped, not recorded. A second dimension fails at the next test that
    // finds '['.
    if (c.take('[') && !c.skipPast(']')) return false;
    c.spaces();
    if (c.take(':')) {
        c.spaces();
        // A semantic such as ": POSITION" ends here, so only register bindings are accepted.
        if (c.word() != "register") return false;
        c.spaces();
        if (!c.take('(')) return false;
        c.spaces();
        const std::string slot = c.word();
        // One letter and then digits only: "c4" gives kind 'c' and index 4, "S1" gives 's' and 1.
        if (slot.size() < 2 || !std::isalpha(static_cast<unsigned char>(slot[0])) ||
            slot.find_first_not_of("0123456789", 1) != std::string::npos) {
            return false;
        }
        c.spaces();
        if (!c.take(')')) return false;
        global.registerKind = char(std::tolower(static_cast<unsigned char>(slot[0])));
        global.registerIndex = unsigned(std::strtoul(slot.c_str() + 1, nullptr, 10));
    }
    c.spaces();
    if (c.take('<') && !c.skipPast('>')) return false;
    c.spaces();
    if (c.take('=')) {
        c.spaces();
        const size_t semicolon = line.find(';', c.at);
        if (semicolon == std::string::npos) return false;
        // An expression leaves initialValue empty, but the declaration is still recorded.
        global.initialValue = numbersOf(line.substr(c.at, semicolon - c.at));
        // Back to the semicolon, so the test below serves lines with and without an initialiser.
        c.at = semicolon;
    }
    // Functions are refused here, as a '(' follows their name. Text after the semicolon is not
    // looked at.
    if (!c.take(';')) return false;
    global.typeName = type;
    return true;
}

}  // namespace

std::map<std::string, DeclaredGlobal> scanGlobals(const std::string& source) {
    std::map<std::string, DeclaredGlobal> globals;
    int depth = 0;
    size_t start = 0;
    while (start < source.size()) {
        size_t end = source.find('\n', start);
        if (end == std::string::npos) {
            end = source.size();
        }
        std::string line = source.substr(start, end - start);
        std::string name;
        DeclaredGlobal global;
        // Tested before this line's own braces are counted, so "float3 k = {1, 2, 3};" is read as
        // a global and leaves the depth at 0.
        if (depth == 0 && readDeclaration(line, name, global)) {
            // A later declaration of the same name replaces the earlier one.
            globals[name] = global;
        }
        for (char c : line) {
            depth += c == '{' ? 1 : c == '}' ? -1 : 0;
        }
        // A surplus '}' would otherwise leave the depth negative and hide the globals that follow.
        depth = depth < 0 ? 0 : depth;
        start = end + 1;
    }
    return globals;
}

}  // namespace platform::d3dx9
