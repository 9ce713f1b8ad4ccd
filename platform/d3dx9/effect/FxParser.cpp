// The effect parser: a single pass over the tokens of preprocessed source.
// Top-level declarations are read far enough to know the effect's
// parameters and functions; technique blocks are read whole. Whatever the
// shader compiler must not see (techniques, annotations, sampler_state
// blocks, texture, string and shader declarations) is blanked in the HLSL
// copy, keeping every line where it was so its messages point at the file.
#include <algorithm>
#include <cstdlib>
#include <strings.h>

#include "d3dx9/effect/EffectDescription.h"
#include "d3dx9/shader/Messages.h"

namespace platform::d3dx9::fx {

namespace {

bool same(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// Carries a message that already has its file, line and column in it. parseEffect turns it into
// the error text, while variable catches it locally to give up on a default value.
struct ParseError {
    std::string message;
};

// Walks one token list with position_, which moves forward except where variable rewinds it to
// retry an initial value. Token offsets index the source and effect_.hlsl alike, because blanking
// overwrites characters and never adds or removes any. The object holds references only, so the
// token list and the effect must outlive it.
class Parser {
public:
    Parser(const TokenList& list, const std::string& source, EffectDescription& effect)
        : tokens_(list.tokens), effect_(effect) {
        effect_.hlsl = source;
    }

    void parse() {
        while (!atEnd()) {
            topLevel();
        }
    }

private:
    // ---- Token access ----
    const Token& peek(size_t ahead = 0) const {
        // Clamps to the last token, so looking ahead near the end yields End again instead of
        // running off the vector. This needs at least one token, which tokenize supplies on
        // success.
        size_t at = std::min(position_ + ahead, tokens_.size() - 1);
        return tokens_[at];
    }
    bool atEnd() const { return peek().kind == TokenKind::End; }
    const Token& next() {
        const Token& token = peek();
        if (!atEnd()) {
            ++position_;
        }
        return token;
    }
    // Matches the exact spelling and leaves out strings, so a quoted "}" cannot close a block.
    // Keywords go through isWord instead, which ignores case.
    bool is(const char* text, size_t ahead = 0) const {
        const Token& t = peek(ahead);
        return t.kind != TokenKind::String && t.kind != TokenKind::End && t.text == text;
    }
    bool isWord(const char* word, size_t ahead = 0) const {
        return peek(ahead).kind == TokenKind::Identifier && same(peek(ahead).text, word);
    }
    bool accept(const char* text) {
        if (is(text)) {
            next();
            return true;
        }
        return false;
    }
    [[noreturn]] void fail(const Token& at, const std::string& message) const {
        throw ParseError{errorLine(*at.place.file, at.place.line, at.place.column, message)};
    }
    void expect(const char* text, const char* what) {
        if (!accept(text)) {
            fail(peek(), std::string("expected '") + text + "' " + what + ", found " + describe(peek()));
        }
    }
    std::string identifier(const char* what) {
        if (peek().kind != TokenKind::Identifier) {
            fail(peek(), std::string("expected ") + what + ", found " + describe(peek()));
        }
        return next().text;
    }
    static std::string describe(const Token& t) {
        return t.kind == TokenKind::End ? "the end of the file" : "'" + t.text + "'";
    }
    // Skips a balanced group that starts at the current token (one of ( [ { <).
    void skipGroup() {
        const std::string open = peek().text;
        const std::string close = open == "(" ? ")" : open == "[" ? "]" : open == "{" ? "}" : ">";
        const Token& start = peek();
        // Only brackets of the opening kind are counted: in "{ a[(1)] }" the square and round ones
        // pass as ordinary tokens. The current token must be the opening one; it raises depth to
        // 1, so the body has to run before the first test.
        int depth = 0;
        do {
            if (atEnd()) {
                fail(start, "'" + open + "' is not closed");
            }
            if (is(open.c_str())) {
                ++depth;
            } else if (is(close.c_str())) {
                --depth;
            }
            next();
        } while (depth > 0);
    }
    // Overwrites from up to, but not including, to with spaces and leaves newlines, so length,
    // offsets and line numbers hold. Blanking the same text twice does no harm, which happens when
    // annotations in a technique are blanked first and the whole technique afterwards.
    void blank(size_t from, size_t to) {
        for (size_t i = from; i < to && i < effect_.hlsl.size(); ++i) {
            if (effect_.hlsl[i] != '\n') {
                effect_.hlsl[i] = ' ';
            }
        }
    }
    size_t offsetHere() const { return peek().offset; }
    size_t endOfPrevious() const { return position_ ? tokens_[position_ - 1].end : 0; }

    // ---- Values ----
    std::vector<double> numberList() {
        // Flattens the accepted forms into one run of values: 3, {1, 2} and float4(0, 0, 0, 1)
        // work, and {{1, 2}, {3, 4}} gives 1, 2, 3, 4. The count is not compared with a declared
        // type here.
        std::vector<double> values;
        auto number = [&]() {
            bool negative = accept("-");
            accept("+");
            if (isWord("true") || isWord("false")) {
                values.push_back(same(next().text, "true") ? 1.0f : 0.0f);
            } else if (peek().kind == TokenKind::Number) {
                // strtod stops at the first character it cannot use, so the suffix in 1.5f is
                // ignored.
                double value = std::strtod(next().text.c_str(), nullptr);
                values.push_back(negative ? -value : value);
            } else {
                fail(peek(), "expected a number, found " + describe(peek()));
            }
        };
        auto list = [&](const char* close) {
            // The closing bracket is tested again after each comma, so {1, 2,} is accepted, and {}
            // gives no values.
            while (!is(close)) {
                if (is("{")) {  // nested braces of an array of vectors
                    next();
                    while (!is("}")) {
                        number();
                        if (!accept(",")) {
                            break;
                        }
                    }
                    expect("}", "to close the inner list");
                } else {
                    number();
                }
                if (!accept(",")) {
                    break;
                }
            }
            expect(close, "to close the list");
        };
        if (accept("{")) {
            list("}");
        } else if (peek().kind == TokenKind::Identifier && is("(", 1) && !isWord("true") && !isWord("false")) {
            next();  // float4( ... )
            next();
            list(")");
        } else {
            number();
        }
        return values;
    }

    // Returns an empty list and consumes nothing when no '<' follows, so callers need not test
    // first. Otherwise it reads "type name = value;" entries up to '>' and blanks the whole group
    // in the HLSL copy.
    std::vector<Annotation> annotations() {
        std::vector<Annotation> list;
        if (!is("<")) {
            return list;
        }
        size_t from = offsetHere();
        next();
        while (!accept(">")) {
            if (atEnd()) {
                fail(peek(), "the annotations are not closed with '>'");
            }
            Annotation a;
            const Token& typeToken = peek();
            std::string typeName = identifier("an annotation type");
            if (!shapeOfType(typeName, false, a.shape) ||
                (a.shape.parameterClass == D3DXPC_OBJECT && a.shape.type != D3DXPT_STRING)) {
                fail(typeToken, "an annotation cannot have the type '" + typeName + "'");
            }
            a.name = identifier("an annotation name");
            expect("=", "after the annotation's name");
            if (a.shape.type == D3DXPT_STRING) {
                if (peek().kind != TokenKind::String) {
                    fail(peek(), "the string annotation '" + a.name + "' needs a \"text\"");
                }
                a.text = next().text;
            } else {
                std::vector<double> numbers = numberList();
                a.numbers.assign(numbers.begin(), numbers.end());
            }
            expect(";", "after the annotation");
            // Entries past the cap are still parsed, which keeps position_ right, but are dropped
            // without an error. The other list caps in this parser work the same way.
            if (list.size() < 256) {
                list.push_back(std::move(a));
            }
        }
        blank(from, endOfPrevious());
        return list;
    }

    // The order of the tests matters: 'compile', 'asm' and NULL are identifiers too and would
    // otherwise be taken as plain names. What matches none of the forms goes to numberList, which
    // fails if it is not a number either.
    StateValue stateValue() {
        StateValue value;
        if (isWord("compile")) {
            next();
            value.kind = StateValue::Kind::Compile;
            value.profile = identifier("a shader profile after 'compile'");
            value.function = identifier("the function to compile");
            expect("(", "after the function's name");
            std::string argument;
            int depth = 0;
            // Splits the arguments at commas outside nested brackets and joins the tokens of each
            // with single spaces. For f(1, g(2, 3)) the results are "1" and "g ( 2 , 3 )". A ')'
            // at depth 0 ends the loop and is consumed after it.
            while (depth > 0 || !is(")")) {
                if (atEnd()) {
                    fail(peek(), "the compile expression is not closed");
                }
                if (depth == 0 && is(",")) {
                    next();
                    value.arguments.push_back(argument);
                    argument.clear();
                    continue;
                }
                depth += is("(") ? 1 : is(")") ? -1 : 0;
                argument += (argument.empty() ? "" : " ") + next().text;
            }
            next();
            if (!argument.empty()) {
                value.arguments.push_back(argument);
            }
        } else if (isWord("asm")) {
            fail(peek(), "assembly blocks in passes are not taken; compile a function with 'compile vs_2_0 f()'");
        } else if (isWord("NULL")) {
            next();
            value.kind = StateValue::Kind::Null;
        } else if ((is("<") || is("(")) && peek(1).kind == TokenKind::Identifier && (is(">", 2) || is(")", 2))) {
            next();
            value.kind = StateValue::Kind::Reference;
            value.name = next().text;
            next();
        } else if (peek().kind == TokenKind::Identifier && !is("(", 1) && !isWord("true") && !isWord("false")) {
            // A word followed by '(' is left to numberList as a constructor, and so are true and
            // false as numbers. Flags are joined without spaces, so RED | GREEN is stored as
            // RED|GREEN.
            value.kind = StateValue::Kind::Name;
            value.name = next().text;
            while (accept("|")) {  // flags: RED | GREEN
                value.name += "|" + identifier("a flag after '|'");
            }
        } else {
            value.numbers = numberList();
        }
        return value;
    }

    // Reads "{ name[index] = value; ... }" for passes and sampler_state blocks alike. Assignments
    // keep their source order, and a repeated name gives a second entry instead of replacing the
    // first. The index is optional and must be a literal number.
    std::vector<StateAssignment> stateBlock(const char* what) {
        std::vector<StateAssignment> states;
        expect("{", what);
        while (!accept("}")) {
            if (atEnd()) {
                fail(peek(), std::string("the ") + what + " is not closed with '}'");
            }
            StateAssignment state;
            state.place = peek().place;
            state.name = identifier("a state name");
            if (accept("[")) {
                if (peek().kind != TokenKind::Number) {
                    fail(peek(), "expected a number as the state's index");
                }
                state.index = UINT(std::strtoul(next().text.c_str(), nullptr, 10));
                expect("]", "after the state's index");
            }
            expect("=", "after the state's name");
            state.value = stateValue();
            expect(";", "after the state assignment");
            if (states.size() < 1024) {
                states.push_back(std::move(state));
            }
        }
        return states;
    }

    // ---- Techniques ----
    void technique() {
        size_t from = offsetHere();
        TechniqueDeclaration t;
        t.place = peek().place;
        next();
        if (peek().kind == TokenKind::Identifier) {
            t.name = next().text;
        }
        t.annotations = annotations();
        expect("{", "to open the technique");
        while (!accept("}")) {
            if (!isWord("pass")) {
                fail(peek(), "expected 'pass' or '}' in the technique, found " + describe(peek()));
            }
            PassDeclaration p;
            p.place = peek().place;
            next();
            if (peek().kind == TokenKind::Identifier) {
                p.name = next().text;
            }
            p.annotations = annotations();
            p.states = stateBlock("pass");
            if (t.passes.size() < 256) {
                t.passes.push_back(std::move(p));
            }
        }
        blank(from, endOfPrevious());
        if (effect_.techniques.size() < 1024) {
            effect_.techniques.push_back(std::move(t));
        }
    }

    // ---- Declarations ----
    void function(const std::string& returnType, const std::string& name, const Place& place) {
        // Called with the return type and name consumed and the current token expected to be '('.
        // Reads the signature and jumps over the body, which stays in the HLSL copy for the
        // compiler. A prototype and its later definition each add an entry.
        FunctionDeclaration f;
        f.name = name;
        f.returnType = returnType;
        f.place = place;
        expect("(", "to open the parameters");
        while (!accept(")")) {
            if (atEnd()) {
                fail(peek(), "the parameters of '" + name + "' are not closed");
            }
            FunctionParameter parameter;
            size_t start = offsetHere();
            bool semantic = false, output = false, uniform = false;
            std::string last;
            int depth = 0;
            while (depth > 0 || (!is(",") && !is(")"))) {
                if (atEnd()) {
                    fail(peek(), "the parameters of '" + name + "' are not closed");
                }
                if (depth == 0 && is(":")) {
                    semantic = true;
                }
                if (isWord("out") || isWord("inout")) {
                    output = true;
                }
                if (isWord("uniform")) {
                    uniform = true;
                }
                // The last identifier before the colon becomes the name: tint in "uniform float4
                // tint", and pos in "float4 pos : POSITION", where the colon has set semantic
                // before POSITION is reached.
                if (depth == 0 && !semantic && peek().kind == TokenKind::Identifier) {
                    last = peek().text;
                }
                depth += is("(") ? 1 : is(")") ? -1 : 0;
                next();
            }
            parameter.text = effect_.hlsl.substr(start, endOfPrevious() - start);
            parameter.name = last;
            // Without a semantic a parameter is bound by compile arguments,
            // unless it carries a struct of semantics (its type is a struct).
            parameter.uniform = uniform || (!semantic && !output && !isStructParameter(parameter.text));
            // So "float scale" counts as uniform, while "float4 pos : POSITION" and "out float4
            // color" do not. An explicit 'uniform' settles it whatever else the parameter carries.
            f.parameters.push_back(std::move(parameter));
            accept(",");
        }
        if (accept(":")) {
            f.returnSemantic = identifier("a semantic");
        }
        if (is("{")) {
            skipGroup();
        } else {
            expect(";", "after the function's declaration");
        }
        if (effect_.functions.size() < 4096) {
            effect_.functions.push_back(std::move(f));
        }
    }

    // Knows only the structs declared earlier in the source, since topLevel adds to structs_ as it
    // meets them.
    bool isStructParameter(const std::string& text) const {
        for (const std::string& s : structs_) {
            if (text.find(s) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // Handles one declaration with one or more names, such as "float a, b[3] = {1, 2, 3};". The
    // type's shape is worked out once and copied for each name, so the length of one array does
    // not reach the next name. declarationStart is the offset of the first qualifier, so that
    // blanking the statement takes the qualifiers too.
    void variable(const std::string& typeName, bool rowMajor, bool shared, bool notParameter, size_t declarationStart) {
        ValueShape shape;
        bool known = shapeOfType(typeName, rowMajor, shape);
        // Textures, strings and shaders are hidden from the compiler. Samplers are objects as
        // well, but their declarations must stay in the HLSL because functions sample through
        // them.
        bool effectOnly = known && shape.parameterClass == D3DXPC_OBJECT && shape.type != D3DXPT_SAMPLER &&
                          shape.type != D3DXPT_SAMPLER1D && shape.type != D3DXPT_SAMPLER2D &&
                          shape.type != D3DXPT_SAMPLER3D && shape.type != D3DXPT_SAMPLERCUBE;
        for (;;) {
            ParameterDeclaration p;
            p.place = peek().place;
            p.name = identifier("a name");
            p.shape = shape;
            p.shared = shared;
            if (is("[")) {
                next();
                if (peek().kind != TokenKind::Number) {
                    fail(peek(), "an array's length must be a number here");
                }
                p.shape.elements = UINT(std::strtoul(next().text.c_str(), nullptr, 10));
                if (p.shape.elements == 0 || p.shape.elements > 65535) {
                    fail(peek(), "the array '" + p.name + "' must have 1 to 65535 elements");
                }
                expect("]", "after the array's length");
            }
            // A semantic and a binding can follow one another, as in "float4 c : TINT :
            // register(c3)". The binding is skipped, not recorded, and stays in the HLSL copy for
            // the compiler.
            while (accept(":")) {
                if (isWord("register") || isWord("packoffset")) {
                    next();
                    skipGroup();
                } else {
                    p.semantic = identifier("a semantic");
                }
            }
            p.annotations = annotations();
            if (accept("=")) {
                if (isWord("sampler_state")) {
                    // The '=' is already consumed, so this walks back to it and blanks it along
                    // with the block: "sampler s = sampler_state { ... };" leaves "sampler s" and
                    // ";" for the compiler.
                    size_t from = offsetHere() - 1;
                    while (from > 0 && effect_.hlsl[from] != '=') {
                        --from;
                    }
                    next();
                    p.samplerStates = stateBlock("sampler_state block");
                    blank(from, endOfPrevious());
                } else if (known && shape.type == D3DXPT_STRING) {
                    if (peek().kind != TokenKind::String) {
                        fail(peek(), "the string '" + p.name + "' needs a \"text\"");
                    }
                    p.initialText = next().text;
                } else if (known && (shape.type == D3DXPT_VERTEXSHADER || shape.type == D3DXPT_PIXELSHADER)) {
                    p.shader = stateValue();
                } else {
                    size_t mark = position_;
                    try {
                        std::vector<double> numbers = numberList();
                        p.initial.assign(numbers.begin(), numbers.end());
                    } catch (const ParseError&) {
                        p.initial.clear();  // an expression: the compiler evaluates it, no default here
                    }
                    // Numbers followed by something other than ',' or ';' were only the start of
                    // an expression. For "2 * k" numberList returns 2 and stops at '*', so the 2
                    // is dropped, position_ goes back to the mark and the whole expression is
                    // skipped.
                    if (!is(",") && !is(";")) {
                        position_ = mark;
                        p.initial.clear();
                        while (!is(",") && !is(";") && !atEnd()) {
                            // Groups are skipped whole, so the comma inside max(a, b) is not taken
                            // for the one before the next name.
                            if (is("(") || is("{")) {
                                skipGroup();
                            } else {
                                next();
                            }
                        }
                    }
                }
            }
            // Variables marked static or const, and those whose type shapeOfType does not know,
            // such as structs, are read to keep the position right but are not listed as
            // parameters.
            if (known && !notParameter && effect_.parameters.size() < 65536) {
                effect_.parameters.push_back(std::move(p));
            }
            if (!accept(",")) {
                break;
            }
        }
        expect(";", "after the declaration");
        if (effectOnly) {
            blank(declarationStart, endOfPrevious());
        }
    }

    // Handles one declaration per call and picks the path by its first word. Each path consumes at
    // least one token or throws, which is what lets the loop in parse come to an end.
    void topLevel() {
        if (accept(";")) {
            return;
        }
        if (isWord("technique") || isWord("technique9") || isWord("technique10") || isWord("technique11")) {
            technique();
            return;
        }
        if (isWord("struct")) {
            next();
            if (peek().kind == TokenKind::Identifier) {
                structs_.push_back(next().text);
            }
            if (is("{")) {
                skipGroup();
            }
            while (!accept(";")) {
                if (atEnd()) {
                    fail(peek(), "expected ';' after the struct");
                }
                next();
            }
            return;
        }
        if (isWord("typedef") || isWord("cbuffer") || isWord("tbuffer")) {
            // Nothing in here is recorded, so variables inside a cbuffer do not become parameters.
            // A block ends at its '}', and the ';' after it is optional.
            while (!accept(";") && !atEnd()) {
                if (is("{")) {
                    skipGroup();
                    accept(";");
                    return;
                }
                next();
            }
            return;
        }
        // Taken before the qualifiers, so that blanking a texture or string declaration removes
        // them as well.
        size_t start = offsetHere();
        bool notParameter = false, rowMajor = false, shared = false;
        while (peek().kind == TokenKind::Identifier &&
               (isWord("static") || isWord("const") || isWord("uniform") || isWord("extern") || isWord("shared") ||
                isWord("volatile") || isWord("row_major") || isWord("column_major") || isWord("inline") ||
                isWord("precise") || isWord("groupshared"))) {
            notParameter = notParameter || isWord("static") || isWord("const");
            rowMajor = rowMajor || isWord("row_major");
            if (isWord("shared")) {
                shared = true;
                blank(peek().offset, peek().end);  // an effect storage class the compiler does not know
            }
            next();
        }
        const Token& typeToken = peek();
        std::string typeName = identifier("a declaration");
        if (accept("<")) {  // vector<float, 4> and the like
            while (!accept(">")) {
                if (atEnd()) {
                    fail(typeToken, "the type is not closed with '>'");
                }
                typeName += next().text;
            }
        }
        Place place = peek().place;
        if (peek().kind == TokenKind::Identifier && is("(", 1)) {
            std::string name = next().text;
            function(typeName, name, place);
            return;
        }
        variable(typeName, rowMajor, shared, notParameter, start);
    }

    const std::vector<Token>& tokens_;
    EffectDescription& effect_;
    size_t position_ = 0;
    std::vector<std::string> structs_;
};

}  // namespace

// Object type names match in any case, while numeric ones such as float3 must match exactly. When
// it returns false, shape must not be used: it has been reset and may hold a type from a partial
// match, as with "float5", which sets the float type before the rest is refused.
bool shapeOfType(const std::string& typeName, bool rowMajor, ValueShape& shape) {
    shape = ValueShape{};
    struct Object {
        const char* name;
        D3DXPARAMETER_TYPE type;
    };
    static const Object objects[] = {
        {"texture", D3DXPT_TEXTURE},         {"texture1D", D3DXPT_TEXTURE1D},  {"texture2D", D3DXPT_TEXTURE2D},
        {"texture3D", D3DXPT_TEXTURE3D},     {"textureCUBE", D3DXPT_TEXTURECUBE}, {"sampler", D3DXPT_SAMPLER},
        {"sampler1D", D3DXPT_SAMPLER1D},     {"sampler2D", D3DXPT_SAMPLER2D},  {"sampler3D", D3DXPT_SAMPLER3D},
        {"samplerCUBE", D3DXPT_SAMPLERCUBE}, {"string", D3DXPT_STRING},        {"VertexShader", D3DXPT_VERTEXSHADER},
        {"PixelShader", D3DXPT_PIXELSHADER},
    };
    for (const Object& o : objects) {
        if (same(typeName, o.name)) {
            shape.parameterClass = D3DXPC_OBJECT;
            shape.type = o.type;
            return true;
        }
    }
    std::string name = typeName;
    if (same(name, "matrix")) {
        name = "float4x4";
    } else if (same(name, "vector")) {
        name = "float4";
    } else if (name.rfind("vector<", 0) == 0 || name.rfind("matrix<", 0) == 0) {
        return false;
    }
    static const std::pair<const char*, D3DXPARAMETER_TYPE> scalars[] = {
        {"float", D3DXPT_FLOAT}, {"half", D3DXPT_FLOAT}, {"double", D3DXPT_FLOAT}, {"int", D3DXPT_INT},
        {"uint", D3DXPT_INT},    {"dword", D3DXPT_INT},  {"bool", D3DXPT_BOOL},
    };
    for (const auto& [scalar, type] : scalars) {
        // Only the front of the name is compared, and what remains must be empty, one digit from 1
        // to 4, or two such digits around an 'x'. "int3" leaves "3", a vector of 3 columns;
        // "float4x3" leaves "4x3", a matrix of 4 rows and 3 columns.
        size_t length = std::char_traits<char>::length(scalar);
        if (name.compare(0, length, scalar) != 0) {
            continue;
        }
        std::string rest = name.substr(length);
        shape.type = type;
        if (rest.empty()) {
            return true;
        }
        if (rest.size() == 1 && rest[0] >= '1' && rest[0] <= '4') {
            shape.parameterClass = D3DXPC_VECTOR;
            shape.columns = UINT(rest[0] - '0');
            return true;
        }
        if (rest.size() == 3 && rest[1] == 'x' && rest[0] >= '1' && rest[0] <= '4' && rest[2] >= '1' && rest[2] <= '4') {
            shape.parameterClass = rowMajor ? D3DXPC_MATRIX_ROWS : D3DXPC_MATRIX_COLUMNS;
            shape.rows = UINT(rest[0] - '0');
            shape.columns = UINT(rest[2] - '0');
            return true;
        }
    }
    return false;
}

// Runs tokenize and then the parser, stopping at the first error. After false only error is
// meaningful: effect may already hold some declarations, and its files are not set. Declarations
// are appended to the lists in effect, so it should start out empty.
bool parseEffect(const std::string& source, const std::string& fileName, EffectDescription& effect,
                 std::string& error) {
    TokenList list = tokenize(source, fileName);
    if (!list.error.empty()) {
        error = list.error;
        return false;
    }
    try {
        Parser(list, source, effect).parse();
    } catch (const ParseError& failure) {
        error = failure.message;
        return false;
    }
    effect.files = std::move(list.files);  // moving keeps the strings where the places point
    return true;
}

}  // namespace platform::d3dx9::fx
