// The .x reader in two steps: a tokenizer for each encoding turns the file
// into one stream of tokens (names, strings, numbers, braces), a parser builds
// a tree of data objects from it (templates are skipped: the layouts of the
// few templates we read are known), and the tree is walked for meshes.
#include "d3dx9/mesh/XFileReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>
#include <memory>
#include <vector>

namespace platform::d3dx9 {

namespace {

// Separator stands for whatever the parser passes over: semicolons, commas, brackets, GUIDs and
// the binary type keywords of templates. NumberList comes from the binary encoding alone, while
// the text one delivers its numbers singly.
enum class TokenType { End, Name, String, Number, NumberList, OpenBrace, CloseBrace, Template, Separator, Error };

// The type decides which fields count: text for names, strings and error messages, number for a
// Number, the list fields for a NumberList. list points into the file's own bytes, so those must
// stay in place until the parser has copied the values.
struct Token {
    TokenType type = TokenType::End;
    std::string text;
    double number = 0;
    // A binary list: count values of valueBytes each at list; integers unless floats.
    const uint8_t* list = nullptr;
    uint32_t count = 0;
    uint32_t valueBytes = 4;
    bool floats = false;
};

Token errorToken(std::string message) {
    Token t;
    t.type = TokenType::Error;
    t.text = std::move(message);
    return t;
}

// At the end of the data next() returns End, again on each further call, and the parser relies on
// that. where() gives the position read up to, which after a look ahead lies beyond the token
// being handled.
class Tokenizer {
public:
    virtual ~Tokenizer() = default;
    virtual Token next() = 0;
    virtual std::string where() const = 0;
};

// Digits, signs and the dot may occur inside a name, so the text tokenizer has to test for a
// number first; a name there cannot begin with a digit.
bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.' || c == '+' || c == '$' || c == '|';
}

class TextTokenizer final : public Tokenizer {
public:
    TextTokenizer(const char* data, size_t size) : p(data), end(data + size) {}

    Token next() override {
        skipSpace();
        if (p == end) {
            return {};
        }
        Token t;
        char c = *p;
        if (c == '{' || c == '}') {
            ++p;
            t.type = c == '{' ? TokenType::OpenBrace : TokenType::CloseBrace;
        } else if (c == ';' || c == ',') {
            ++p;
            t.type = TokenType::Separator;
        } else if (c == '<') {  // a GUID: nothing we need
            const char* close = static_cast<const char*>(std::memchr(p, '>', size_t(end - p)));
            if (close == nullptr) {
                return errorToken("GUID not closed");
            }
            p = close + 1;
            t.type = TokenType::Separator;
        } else if (c == '"') {
            // The search starts behind the opening quote and ends with the data. No escapes are
            // recognised: the next quote closes the string.
            const char* close = static_cast<const char*>(std::memchr(p + 1, '"', size_t(end - p - 1)));
            if (close == nullptr) {
                return errorToken("string not closed");
            }
            t.type = TokenType::String;
            t.text.assign(p + 1, close);
            // A string may span lines; counting its newlines keeps the line number in later
            // messages right.
            line += unsigned(std::count(p, close, '\n'));
            p = close + 1;
        } else if (startsNumber()) {
            return number();
        } else if (isNameChar(c)) {
            const char* start = p;
            while (p != end && isNameChar(*p)) {
                ++p;
            }
            t.text.assign(start, p);
            t.type = t.text == "template" ? TokenType::Template : TokenType::Name;
        } else if (c == '[' || c == ']' || c == '(' || c == ')') {
            ++p;
            t.type = TokenType::Separator;
        } else {
            return errorToken(std::string("unexpected character '") + c + "'");
        }
        return t;
    }

    std::string where() const override { return "line " + std::to_string(line); }

private:
    // The newline ending a comment is left for the next pass of the loop, which counts it. Both #
    // and // begin a comment.
    void skipSpace() {
        while (p != end) {
            if (*p == '\n') {
                ++line;
                ++p;
            } else if (*p == ' ' || *p == '\t' || *p == '\r') {
                ++p;
            } else if (*p == '#' || (*p == '/' && p + 1 != end && p[1] == '/')) {
                while (p != end && *p != '\n') {
                    ++p;
                }
            } else {
                return;
            }
        }
    }

    // Looks ahead up to two characters, so that "-.5" is a number while "-x" and a lone "-" are
    // names.
    bool startsNumber() const {
        auto digit = [](char c) { return c >= '0' && c <= '9'; };
        if (digit(*p)) {
            return true;
        }
        if ((*p == '-' || *p == '+' || *p == '.') && p + 1 != end) {
            return digit(p[1]) || (p[1] == '.' && p + 2 != end && digit(p[2]));
        }
        return false;
    }

    Token number() {
        // Copy the digits out: the data need not end in a terminator strtod can stop at.
        char text[64];
        size_t n = 0;
        // Capital letters and # are taken along so that "1.#QNB" stays one token; the conversion
        // then stops at the # and yields 1. The bound leaves room for the closing zero.
        while (p != end && n + 1 < sizeof text &&
               ((*p >= '0' && *p <= '9') || *p == '.' || *p == '-' || *p == '+' || *p == 'e' || *p == 'E' ||
                *p == '#' || (*p >= 'A' && *p <= 'Z'))) {
            text[n++] = *p++;
        }
        text[n] = 0;
        Token t;
        t.type = TokenType::Number;
        // from_chars accepts a minus sign but no leading plus, so that is stepped over. It also
        // ignores the locale, so the decimal point is a dot whatever the system's settings.
        const char* first = text[0] == '+' ? text + 1 : text;
        const auto [stop, failure] = std::from_chars(first, text + n, t.number);
        // Spellings of non-numbers some exporters write ("1.#QNB") read as far as they are numbers.
        if (failure != std::errc() || stop == first || !std::isfinite(t.number)) {
            t.number = 0;
        }
        return t;
    }


    const char* p;
    const char* end;
    // Starts at 1 because the 16 header bytes that readXFile() cuts off belong to the first line.
    unsigned line = 1;
};

// Each token is a 16-bit id, followed for some ids by a payload. Lengths come from the file and
// are compared with the bytes left before anything is read or allocated.
class BinaryTokenizer final : public Tokenizer {
public:
    BinaryTokenizer(const uint8_t* data, size_t size, uint32_t floatBytes)
        : start(data), p(data), end(data + size), floatBytes(floatBytes) {}

    Token next() override {
        if (p == end) {
            return {};
        }
        uint32_t id = 0;
        if (!read(id, 2)) {
            return errorToken("token cut short");
        }
        Token t;
        switch (id) {
            case 1:  // name
            case 2:  // string, followed by its terminator token
            {
                uint32_t count = 0;
                if (!read(count, 4) || count > size_t(end - p)) {
                    return errorToken("name or string runs past the end");
                }
                t.text.assign(reinterpret_cast<const char*>(p), count);
                p += count;
                t.type = id == 1 ? TokenType::Name : TokenType::String;
                if (id == 2 && !skip(2)) {
                    return errorToken("string terminator missing");
                }
                return t;
            }
            case 3: {
                uint32_t value = 0;
                if (!read(value, 4)) {
                    return errorToken("integer cut short");
                }
                t.type = TokenType::Number;
                t.number = value;
                return t;
            }
            case 5:
                if (!skip(16)) {
                    return errorToken("GUID cut short");
                }
                t.type = TokenType::Separator;
                return t;
            case 6:
            case 7: {
                uint32_t count = 0;
                const uint32_t bytes = id == 6 ? 4 : floatBytes;
                // Dividing the bytes left avoids an overflow that count * bytes could have: with
                // 20 bytes left and 8-byte floats, at most 2 values are accepted.
                if (!read(count, 4) || count > size_t(end - p) / bytes) {
                    return errorToken("list of " + std::to_string(count) + " values runs past the end");
                }
                t.type = TokenType::NumberList;
                t.list = p, t.count = count, t.valueBytes = bytes, t.floats = id == 7;
                p += size_t(count) * bytes;
                return t;
            }
            case 10:
                t.type = TokenType::OpenBrace;
                return t;
            case 11:
                t.type = TokenType::CloseBrace;
                return t;
            case 31:
                t.type = TokenType::Template;
                return t;
            default:
                // Punctuation and the type keywords of template declarations.
                if ((id >= 12 && id <= 20) || (id >= 40 && id <= 53)) {
                    t.type = TokenType::Separator;
                    return t;
                }
                return errorToken("binary token " + std::to_string(id) + " unknown");
        }
    }

    // The tokenizer starts behind the 16-byte header, which is added back to give an offset in the
    // file.
    std::string where() const override { return "byte " + std::to_string(16 + (p - start)); }

private:
    // Assembles the value from its lowest byte up, so neither alignment nor the host's byte order
    // matters: bytes 0A 00 give 10. When too few bytes are left, p does not move. bytes is at most
    // 4, the size of value.
    bool read(uint32_t& value, unsigned bytes) {
        if (size_t(end - p) < bytes) {
            return false;
        }
        value = 0;
        for (unsigned i = 0; i < bytes; ++i) {
            value |= uint32_t(p[i]) << (8 * i);
        }
        p += bytes;
        return true;
    }
    bool skip(size_t bytes) {
        if (size_t(end - p) < bytes) {
            return false;
        }
        p += bytes;
        return true;
    }

    const uint8_t* start;
    const uint8_t* p;
    const uint8_t* end;
    uint32_t floatBytes;
};

// One data object: its template name, its own name, the numbers and strings
// of its members in order, and its child objects in order, among them the
// references to objects named elsewhere (reference set, name the target).
struct Node {
    // Members lose their names here, so a reader must know the order its template prescribes.
    // Children are held by pointer, which keeps a node's address stable while its parent's list
    // grows; MeshBuilder stores such addresses. A reference has an empty type, so childOf() does
    // not find it.
    std::string type;
    std::string name;
    bool reference = false;
    std::vector<double> numbers;
    std::vector<std::string> strings;
    std::vector<std::unique_ptr<Node>> children;
};

void addReference(Node& node, const std::string& name) {
    auto child = std::make_unique<Node>();
    child->reference = true;
    child->name = name;
    node.children.push_back(std::move(child));
}

// Recursive descent with one token in current and at most one looked ahead in pending. The first
// failure clears ok and turns current into End, which makes the loops run out; later calls to
// advance() then do nothing.
class Parser {
public:
    explicit Parser(Tokenizer& tokens) : tokens(tokens) {}

    bool parse(Node& root, std::string& error) {
        advance();
        while (ok && current.type != TokenType::End) {
            if (current.type == TokenType::Template) {
                skipTemplate();
            } else if (current.type == TokenType::Name) {
                auto child = std::make_unique<Node>();
                if (object(*child, 1)) {
                    root.children.push_back(std::move(child));
                }
            } else if (current.type == TokenType::Separator) {
                advance();
            } else {
                fail("data object expected");
            }
        }
        error = message;
        return ok;
    }

private:
    void advance() {
        if (!ok) {
            return;
        }
        if (!pending.empty()) {
            current = std::move(pending.back());
            pending.pop_back();
        } else {
            current = tokens.next();
        }
        if (current.type == TokenType::Error) {
            fail(current.text);
        }
    }
    Token peek() {
        if (pending.empty()) {
            pending.push_back(tokens.next());
        }
        return pending.back();
    }

    void fail(const std::string& why) {
        if (ok) {
            message = tokens.where() + ": " + why;
            ok = false;
        }
        current.type = TokenType::End;
    }

    // Counts braces until the outermost one closes: for "template T { DWORD a; }" the depth goes
    // to 1 and back to 0. Afterwards current is the token behind the closing brace. The fail() at
    // the end does not replace an earlier message.
    void skipTemplate() {
        unsigned depth = 0;
        advance();
        while (ok && current.type != TokenType::End) {
            if (current.type == TokenType::OpenBrace) {
                ++depth;
            } else if (current.type == TokenType::CloseBrace && --depth == 0) {
                advance();
                return;
            }
            advance();
        }
        fail("template not closed");
    }

    // current is the object's template name.
    bool object(Node& node, unsigned depth) {
        // The depth limit bounds the recursion of this method and of the tree walks after it, and
        // with it their use of the stack. On success current is the token behind the object's
        // closing brace; each false result comes with a message already recorded.
        if (depth > kXFileMaxDepth) {
            fail("objects nested deeper than " + std::to_string(kXFileMaxDepth));
            return false;
        }
        if (++objects > kMaxObjects) {
            fail("more than " + std::to_string(kMaxObjects) + " data objects");
            return false;
        }
        node.type = current.text;
        advance();
        // The name is optional: "Mesh {" and "Mesh Body {" both open an object.
        if (current.type == TokenType::Name) {
            node.name = current.text;
            advance();
        }
        if (current.type != TokenType::OpenBrace) {
            fail("'{' expected after " + node.type);
            return false;
        }
        advance();
        while (ok) {
            switch (current.type) {
                case TokenType::CloseBrace:
                    advance();
                    return true;
                case TokenType::Number:
                    node.numbers.push_back(current.number);
                    advance();
                    break;
                case TokenType::NumberList:
                    appendList(node.numbers);
                    advance();
                    break;
                case TokenType::String:
                    node.strings.push_back(current.text);
                    advance();
                    break;
                case TokenType::Separator:
                    advance();
                    break;
                case TokenType::OpenBrace:
                    reference(node);
                    break;
                case TokenType::Name: {
                    // Looking one token further separates "Material Red {" and "Material {", both
                    // child objects, from a bare "Red" that refers to an object. The token stays
                    // in pending, so object() meets it on its next advance().
                    Token after = peek();
                    bool child = after.type == TokenType::OpenBrace;
                    if (after.type == TokenType::Name) {
                        // "Type name {" is a child object; anything else, a bare reference.
                        child = true;
                    }
                    if (child) {
                        auto c = std::make_unique<Node>();
                        if (!object(*c, depth + 1)) {
                            return false;
                        }
                        node.children.push_back(std::move(c));
                    } else {
                        addReference(node, current.text);
                        advance();
                    }
                    break;
                }
                default:
                    fail("'}' missing at the end of " + node.type);
                    return false;
            }
        }
        return false;
    }

    // "{ name }" or "{ name <guid> }": a reference to an object named elsewhere.
    void reference(Node& node) {
        advance();
        while (ok && current.type == TokenType::Separator) {
            advance();
        }
        if (current.type == TokenType::Name) {
            addReference(node, current.text);
            advance();
        }
        while (ok && current.type == TokenType::Separator) {
            advance();
        }
        if (current.type != TokenType::CloseBrace) {
            fail("'}' expected after a reference");
            return;
        }
        advance();
    }

    // Widens each value to double, which holds 32-bit integers and floats exactly. The bytes are
    // copied out since a list can start at an odd address. Integers are unsigned, and infinities
    // and NaNs become 0. The reserve is bounded, as the tokenizer checked count against the data.
    void appendList(std::vector<double>& numbers) {
        numbers.reserve(numbers.size() + current.count);
        const uint8_t* at = current.list;
        for (uint32_t i = 0; i < current.count; ++i, at += current.valueBytes) {
            if (!current.floats) {
                uint32_t v;
                std::memcpy(&v, at, 4);
                numbers.push_back(v);
            } else if (current.valueBytes == 4) {
                float v;
                std::memcpy(&v, at, 4);
                numbers.push_back(std::isfinite(v) ? v : 0.0);
            } else {
                double v;
                std::memcpy(&v, at, 8);
                numbers.push_back(std::isfinite(v) ? v : 0.0);
            }
        }
    }

    static constexpr size_t kMaxObjects = size_t(1) << 20;

    Tokenizer& tokens;
    size_t objects = 0;
    Token current;
    std::vector<Token> pending;
    bool ok = true;
    std::string message;
};

// ---- From the tree to a mesh ----

struct Matrix {
    // Identity by default, which serves as the world of a mesh outside any frame.
    double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // Vectors are rows multiplied from the left, with the translation in the last row, so a * b
    // applies a first and then b.
    Matrix operator*(const Matrix& o) const {
        Matrix r;
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j] + m[i][3] * o.m[3][j];
            }
        }
        return r;
    }
};

// Reads the numbers of one object in order, refusing to run past them.
class Numbers {
public:
    explicit Numbers(const std::vector<double>& values) : values(values) {}
    size_t left() const { return values.size() - at; }
    bool take(double& v) {
        if (at == values.size()) {
            return false;
        }
        v = values[at++];
        return true;
    }
    // A count that n values each of the following records must be able to fill.
    bool count(uint32_t& n, size_t valuesEach) {
        // The range is tested before the cast, as converting a double outside uint32_t is
        // undefined. Dividing keeps the length test free of overflow: with 7 numbers left and 3
        // per record, a count of 2 passes and 3 fails. valuesEach = 0 skips that test.
        double v;
        if (!take(v) || v < 0 || v > 4294967295.0) {
            return false;
        }
        n = uint32_t(v);
        return valuesEach == 0 || n <= left() / valuesEach;
    }

private:
    const std::vector<double>& values;
    size_t at = 0;
};

// A number from the file as the messages show it, whatever its size.
std::string numberText(double v) {
    char text[32];
    // "%.0f" would write some 300 digits for the largest doubles; from 1e15 on the short form
    // keeps the text within 32 characters.
    std::snprintf(text, sizeof text, std::fabs(v) < 1e15 ? "%.0f" : "%g", v);
    return text;
}

struct Polygon {
    std::vector<uint32_t> corners;
};

// The layout is a face count, then for each face its corner count and that many indices: 1, 4, 0,
// 1, 2, 3 is a single quad. Each count is checked against the numbers left before a vector is
// sized by it. limit is the length of the list the indices point into.
bool readPolygons(Numbers& in, uint32_t limit, std::vector<Polygon>& faces, std::string& error, const char* what) {
    uint32_t count = 0;
    if (!in.count(count, 1)) {  // each face at least its corner count
        error = std::string(what) + ": face count beyond the data";
        return false;
    }
    faces.resize(count);
    for (uint32_t f = 0; f < count; ++f) {
        uint32_t corners = 0;
        if (!in.count(corners, 1)) {
            error = std::string(what) + ": face " + std::to_string(f) + " runs past the data";
            return false;
        }
        faces[f].corners.resize(corners);
        for (uint32_t& corner : faces[f].corners) {
            double v = 0;
            // Cannot fail, as count() has made sure that enough numbers follow.
            in.take(v);
            if (v < 0 || v >= double(limit)) {
                error = std::string(what) + ": face " + std::to_string(f) + " names index " + numberText(v) +
                        " of " + std::to_string(limit);
                return false;
            }
            corner = uint32_t(v);
        }
    }
    return true;
}

bool readVectors(Numbers& in, std::vector<Float3>& out, std::string& error, const char* what) {
    uint32_t count = 0;
    if (!in.count(count, 3)) {
        error = std::string(what) + ": count beyond the data";
        return false;
    }
    out.resize(count);
    for (Float3& v : out) {
        double x = 0, y = 0, z = 0;
        in.take(x), in.take(y), in.take(z);
        v = Float3{float(x), float(y), float(z)};
    }
    return true;
}

// Looks at direct children alone and returns the first match; null is a normal answer for an
// optional part.
const Node* childOf(const Node& node, const char* type) {
    for (const auto& c : node.children) {
        if (c->type == type) {
            return c.get();
        }
    }
    return nullptr;
}

// Eleven numbers in fixed order: v[0..3] diffuse, v[4] power, v[5..7] specular, v[8..10] emissive.
// Surplus numbers are ignored. Both spellings of the texture object's name are accepted, and
// without either textureFile keeps its default.
bool readMaterial(const Node& node, MeshMaterial& material) {
    Numbers in(node.numbers);
    double v[11];
    for (double& x : v) {
        if (!in.take(x)) {
            return false;
        }
    }
    for (int i = 0; i < 4; ++i) {
        material.diffuse[i] = float(v[i]);
    }
    material.power = float(v[4]);
    for (int i = 0; i < 3; ++i) {
        material.specular[i] = float(v[5 + i]);
        material.emissive[i] = float(v[8 + i]);
    }
    if (const Node* texture = childOf(node, "TextureFilename"); texture != nullptr && !texture->strings.empty()) {
        material.textureFile = texture->strings[0];
    } else if (const Node* t2 = childOf(node, "TextureFileName"); t2 != nullptr && !t2->strings.empty()) {
        material.textureFile = t2->strings[0];
    }
    return true;
}

// Walks the tree and appends each mesh it finds to out. The materials are collected first, so a
// reference resolves even if the named material comes later in the file. The tree must outlive the
// builder, which holds pointers into it.
class MeshBuilder {
public:
    MeshBuilder(const Node& root, MeshData& out) : out(out) { collectMaterials(root); }

    bool walk(const Node& node, const Matrix& parent) {
        Matrix world = parent;
        if (node.type == "Frame") {
            if (const Node* t = childOf(node, "FrameTransformMatrix"); t != nullptr) {
                Numbers in(t->numbers);
                Matrix local;
                for (auto& row : local.m) {
                    for (double& x : row) {
                        if (!in.take(x)) {
                            error = "FrameTransformMatrix: fewer than 16 numbers";
                            return false;
                        }
                    }
                }
                // The frame's own matrix applies first, then its parent's: a shift by 1 inside a
                // parent that scales by 2 moves a point from 0 to 2, where the other order would
                // give 1.
                world = local * parent;
            }
        }
        if (node.type == "Mesh") {
            return addMesh(node, world);
        }
        for (const auto& c : node.children) {
            if (!walk(*c, world)) {
                return false;
            }
        }
        return true;
    }

    std::string error;

private:
    void collectMaterials(const Node& node) {
        for (const auto& c : node.children) {
            // emplace() leaves an existing entry alone, so the first of several materials with one
            // name counts. Named materials inside a mesh's own list are collected too.
            if (!c->reference && c->type == "Material" && !c->name.empty()) {
                named.emplace(c->name, c.get());
            }
            collectMaterials(*c);
        }
    }

    bool addMesh(const Node& node, const Matrix& world) {
        Numbers in(node.numbers);
        std::vector<Float3> positions;
        std::vector<Polygon> faces;
        // Both readers advance the same Numbers, so the vertices have to be read before the faces;
        // their number is also the limit for the face indices.
        if (!readVectors(in, positions, error, "Mesh vertices") ||
            !readPolygons(in, uint32_t(positions.size()), faces, error, "Mesh faces")) {
            return false;
        }
        // Normals and texture coordinates, when the file gives them whole.
        std::vector<Float3> normals;
        std::vector<Polygon> normalFaces;
        if (const Node* n = childOf(node, "MeshNormals"); n != nullptr) {
            Numbers nin(n->numbers);
            if (!readVectors(nin, normals, error, "MeshNormals") ||
                !readPolygons(nin, uint32_t(normals.size()), normalFaces, error, "MeshNormals faces")) {
                return false;
            }
            // emit() looks up the normal of corner i of face f by the same two numbers, so both
            // lists need equal shapes. The indices themselves may differ.
            if (!sameShape(faces, normalFaces)) {
                error = "MeshNormals: its faces do not match the mesh's";
                return false;
            }
        }
        std::vector<Float2> texcoords;
        if (const Node* t = childOf(node, "MeshTextureCoords"); t != nullptr) {
            Numbers tin(t->numbers);
            uint32_t count = 0;
            if (!tin.count(count, 2) || count != positions.size()) {
                error = "MeshTextureCoords: not one pair per vertex";
                return false;
            }
            texcoords.resize(count);
            for (Float2& uv : texcoords) {
                double u = 0, v = 0;
                tin.take(u), tin.take(v);
                uv = Float2{float(u), float(v)};
            }
        }
        std::vector<uint32_t> faceMaterials;
        // Taken before this mesh's materials are appended. If an earlier mesh brought 2, this is
        // 2, and a face using its own mesh's material 1 gets attribute 3.
        const uint32_t firstMaterial = uint32_t(out.materials.size());
        if (!readMaterialList(node, uint32_t(faces.size()), faceMaterials)) {
            return false;
        }
        emit(world, positions, faces, normals, normalFaces, texcoords, faceMaterials, firstMaterial);
        return true;
    }

    static bool sameShape(const std::vector<Polygon>& a, const std::vector<Polygon>& b) {
        if (a.size() != b.size()) {
            return false;
        }
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i].corners.size() != b[i].corners.size()) {
                return false;
            }
        }
        return true;
    }

    bool readMaterialList(const Node& mesh, uint32_t faceCount, std::vector<uint32_t>& faceMaterials) {
        faceMaterials.assign(faceCount, 0);
        const Node* list = childOf(mesh, "MeshMaterialList");
        if (list == nullptr) {
            out.materials.push_back(MeshMaterial{});
            return true;
        }
        Numbers in(list->numbers);
        uint32_t materialCount = 0, indexCount = 0;
        if (!in.count(materialCount, 0) || !in.count(indexCount, 1)) {
            error = "MeshMaterialList: counts beyond the data";
            return false;
        }
        // Fewer indices than faces: the rest take the last one.
        for (uint32_t f = 0; f < faceCount && indexCount != 0; ++f) {
            double v = 0;
            if (f < indexCount) {
                in.take(v);
            } else {
                // With 3 faces and the single index 1, faces 1 and 2 copy from the face before and
                // end up at 1 as well. f - 1 does not wrap, as this branch needs f >= indexCount
                // and indexCount is at least 1. Without indices the loop does not run and the
                // faces stay at 0.
                v = faceMaterials[f - 1];
            }
            if (v < 0 || v >= double(materialCount)) {
                error = "MeshMaterialList: face " + std::to_string(f) + " names material " + numberText(v) + " of " +
                        std::to_string(materialCount);
                return false;
            }
            faceMaterials[f] = uint32_t(v);
        }
        // The materials in order: objects of their own or references to named ones.
        std::vector<const Node*> materials;
        for (const auto& c : list->children) {
            if (c->reference) {
                auto found = named.find(c->name);
                if (found == named.end()) {
                    error = "MeshMaterialList: no material named " + c->name;
                    return false;
                }
                materials.push_back(found->second);
            } else if (c->type == "Material") {
                materials.push_back(c.get());
            }
        }
        // Declared materials beyond those given get defaults, but no more of
        // them than faces could use: the count is the file's word only.
        if (materialCount > std::max<size_t>(materials.size(), faceCount)) {
            // For 10 faces and 2 given materials, a declared count of up to 10 is accepted and 11
            // ends here.
            error = "MeshMaterialList: " + std::to_string(materialCount) + " materials for " +
                    std::to_string(faceCount) + " faces and " + std::to_string(materials.size()) + " given";
            return false;
        }
        // At least one material is added, so that attribute 0 has something to refer to when the
        // file declares none. Given materials beyond that number are ignored.
        for (uint32_t m = 0; m < std::max<uint32_t>(materialCount, 1); ++m) {
            MeshMaterial material;
            if (m < materials.size() && !readMaterial(*materials[m], material)) {
                error = "Material " + materials[m]->name + ": fewer than 11 numbers";
                return false;
            }
            out.materials.push_back(material);
        }
        return true;
    }

    void emit(const Matrix& world, const std::vector<Float3>& positions, const std::vector<Polygon>& faces,
              const std::vector<Float3>& normals, const std::vector<Polygon>& normalFaces,
              const std::vector<Float2>& texcoords, const std::vector<uint32_t>& faceMaterials,
              uint32_t firstMaterial) {
        // An attribute is stored if this mesh or an earlier one has it, because out must hold
        // either none or one per vertex. The padding has to happen before the first new vertex.
        const bool withNormals = !normals.empty() || !out.normals.empty();
        const bool withTexcoords = !texcoords.empty() || !out.texcoords.empty();
        padAttributes(withNormals, withTexcoords);
        Matrix normalMatrix = inverseTranspose(world);
        // A vertex of the mesh is a (position, normal) pair: a corner whose normal
        // differs from another corner's at the same position gets its own vertex.
        // Each position keeps a chain of the vertices made for it.
        constexpr uint32_t kNone = 0xffffffff;
        const uint32_t base = uint32_t(out.positions.size());
        std::vector<uint32_t> head(positions.size(), kNone);
        std::vector<std::pair<uint32_t, uint32_t>> chain;  // per vertex made: its normal, the next of its position
        // Returns the existing vertex for the pair or makes one. A cube with 8 positions and one
        // normal per face gives 24 vertices, three for each position. Without normals the normal
        // index is 0 throughout and each position gives one vertex. Positions that no drawn face
        // uses are not output.
        auto vertexFor = [&](uint32_t position, uint32_t normal) {
            for (uint32_t v = head[position]; v != kNone; v = chain[v - base].second) {
                if (chain[v - base].first == normal) {
                    return v;
                }
            }
            const uint32_t index = uint32_t(out.positions.size());
            // w = 1 lets the translation act on positions; normals below use w = 0, which leaves
            // it out.
            out.positions.push_back(transform(world, positions[position], 1.0));
            if (withNormals) {
                out.normals.push_back(normals.empty() ? Float3{0, 0, 0}
                                                      : normalise(transform(normalMatrix, normals[normal], 0.0)));
            }
            if (withTexcoords) {
                out.texcoords.push_back(texcoords.empty() ? Float2{0, 0} : texcoords[position]);
            }
            // The new entry links to the former head, so it must be made before head is
            // overwritten. positions and chain grow together, which is why index - base finds the
            // entry.
            chain.emplace_back(normal, head[position]);
            head[position] = index;
            return index;
        };
        for (size_t f = 0; f < faces.size(); ++f) {
            const std::vector<uint32_t>& corners = faces[f].corners;
            if (corners.size() < 3) {
                continue;  // points and lines have no surface
            }
            auto corner = [&](size_t i) {
                return vertexFor(corners[i], normalFaces.empty() ? 0 : normalFaces[f].corners[i]);
            };
            const uint32_t first = corner(0);
            // Five corners give (0, 1, 2), (0, 2, 3) and (0, 3, 4), which covers a convex polygon
            // exactly.
            for (size_t i = 1; i + 1 < corners.size(); ++i) {  // a fan over the polygon
                out.indices.push_back(first);
                out.indices.push_back(corner(i));
                out.indices.push_back(corner(i + 1));
                out.attributes.push_back(firstMaterial + faceMaterials[f]);
            }
        }
    }

    // Meshes merged into one share one vertex layout: earlier vertices get
    // zero normals or coordinates when a later mesh brings them.
    void padAttributes(bool withNormals, bool withTexcoords) {
        if (withNormals) {
            out.normals.resize(out.positions.size(), Float3{0, 0, 0});
        }
        if (withTexcoords) {
            out.texcoords.resize(out.positions.size(), Float2{0, 0});
        }
    }

    static Float3 transform(const Matrix& m, const Float3& v, double w) {
        double x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + w * m.m[3][0];
        double y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + w * m.m[3][1];
        double z = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + w * m.m[3][2];
        return Float3{float(x), float(y), float(z)};
    }

    static Float3 normalise(const Float3& v) {
        float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        return length > 0 ? Float3{v.x / length, v.y / length, v.z / length} : v;
    }

    // Normals move with the inverse transpose of the upper 3 x 3.
    static Matrix inverseTranspose(const Matrix& world) {
        const auto& a = world.m;
        double cof[3][3];
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                // Cyclic indices give the cofactor with its sign, so no alternating factor is
                // needed. Scaling x by 2 yields the diagonal 1, 2, 2, which turns a normal (1, 1,
                // 0) into the direction (1, 2, 0). There is no division, so a matrix that flattens
                // the mesh causes no failure.
                int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
                cof[i][j] = a[i1][j1] * a[i2][j2] - a[i1][j2] * a[i2][j1];
            }
        }
        // The cofactor matrix is the inverse transpose times the determinant:
        // only the determinant's sign matters before the normals are normalised.
        const double det = a[0][0] * cof[0][0] + a[0][1] * cof[0][1] + a[0][2] * cof[0][2];
        Matrix r;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                // A mirroring matrix has a negative determinant, which would turn the normals
                // round; the sign change undoes that.
                r.m[i][j] = det < 0 ? -cof[i][j] : cof[i][j];
            }
        }
        return r;
    }

    MeshData& out;
    std::map<std::string, const Node*> named;
};

bool readHeader(const uint8_t* data, size_t size, bool& binary, uint32_t& floatBytes, std::string& error) {
    // The header is 16 bytes: the mark, a version that is not examined, the format at 8 and the
    // float size at 12. The length test comes first, so the comparisons below stay within the
    // data.
    if (size < 16 || std::memcmp(data, "xof ", 4) != 0) {
        error = "not a .x file (no \"xof \" header)";
        return false;
    }
    const char* format = reinterpret_cast<const char*>(data + 8);
    const char* floats = reinterpret_cast<const char*>(data + 12);
    if (std::memcmp(format, "tzip", 4) == 0 || std::memcmp(format, "bzip", 4) == 0) {
        error = "compressed .x files are not supported: save it as text or binary";
        return false;
    }
    if (std::memcmp(format, "txt ", 4) != 0 && std::memcmp(format, "bin ", 4) != 0) {
        error = "unknown .x format \"" + std::string(format, 4) + "\"";
        return false;
    }
    binary = format[0] == 'b';
    if (std::memcmp(floats, "0032", 4) == 0) {
        floatBytes = 4;
    } else if (std::memcmp(floats, "0064", 4) == 0) {
        floatBytes = 8;
    } else {
        error = "unknown float size \"" + std::string(floats, 4) + "\"";
        return false;
    }
    return true;
}

}  // namespace

// mesh is emptied first and again when building it fails, so a false result comes with an empty
// mesh and a message in error. The tree is parsed in full before the first mesh is built from it.
bool readXFile(const uint8_t* data, size_t size, MeshData& mesh, std::string& error) {
    mesh = MeshData{};
    bool binary = false;
    uint32_t floatBytes = 4;
    if (!readHeader(data, size, binary, floatBytes, error)) {
        return false;
    }
    std::unique_ptr<Tokenizer> tokens;
    if (binary) {
        tokens = std::make_unique<BinaryTokenizer>(data + 16, size - 16, floatBytes);
    } else {
        tokens = std::make_unique<TextTokenizer>(reinterpret_cast<const char*>(data + 16), size - 16);
    }
    Node root;
    if (!Parser(*tokens).parse(root, error)) {
        return false;
    }
    MeshBuilder builder(root, mesh);
    if (!builder.walk(root, Matrix{})) {
        error = builder.error;
        mesh = MeshData{};
        return false;
    }
    // Reached by files without a mesh and by meshes made up of points and lines alone.
    if (mesh.indices.empty()) {
        error = "no mesh with faces in the file";
        mesh = MeshData{};
        return false;
    }
    return true;
}

}  // namespace platform::d3dx9
