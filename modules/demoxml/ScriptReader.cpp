#include "ScriptReader.h"

#include <expat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "TrackRules.h"
#include "Values.h"
#include "../capture/EncoderQuality.h"

namespace demoxml {

// The values a script gets when it has no <display>, or one that leaves attributes out; the
// display handler overwrites just the fields that are given.
Script defaultScript() {
    Script script;
    std::strcpy(script.display.title, "Tarvine");
    script.display.width = 640;
    script.display.height = 480;
    return script;
}

namespace {

// The name and path limits count bytes as strlen does, without the terminator. Expat hands over
// UTF-8, so a letter outside ASCII uses up more than one of them.
constexpr size_t effectClassNameLimit = 15;
constexpr size_t nameLimit = 31;
constexpr size_t pathLimit = 500;
// Upper bound for window and texture sizes, and in both directions for the window position.
constexpr int32_t maximumSize = 16384;
// Checked once the whole script is read, since a <capture> takes one of these places as well.
constexpr uint32_t effectTableSize = 128;

// What an element may hold: its parent, its attributes, its children.
struct ElementRule {
    const char* name;
    // Null marks the root; findRule and start() rely on that to refuse a nested <demo>.
    const char* parent;
    const char* attributes;   // comma-separated, for checking and for messages
};

// "key" stands here twice, under "camera" and under "track", so a name alone does not identify a
// rule. A new element needs a row here and also a branch in Reader::element, where names without a
// branch are read as timeline entries.
constexpr ElementRule rules[] = {
    {"demo", nullptr, ""},
    {"display", "demo", "title, width, height, x, y, fullscreen, vsync, flags"},
    {"options", "demo", "fixedframerate, mouseseek, showfps, keylog, hidecursor"},
    {"module", "demo", "file"},
    {"music", "demo", "file, volume"},
    {"texture", "demo", "file, name, width, height, rendertarget"},
    {"camera", "demo", "name, fov, near, far, position, rotation, loop, start, end, ease, speed, rate, time"},
    {"key", "camera", "time, position, rotation, extra, values, fov"},
    {"scene", "demo", "file"},
    {"resource", "demo", "file"},
    {"effect", "demo", "class, name, bank, active, loading"},
    {"param", "effect", "name, value"},
    {"capture", "demo", "file, rate, quality"},
    {"timeline", "demo", "end"},
    {"enter", "timeline", "time, effect, bank"},
    {"leave", "timeline", "time, effect, bank"},
    {"on", "timeline", "time, effect"},
    {"off", "timeline", "time, effect"},
    {"event", "timeline", "time, bank, trigger"},
    {"tempo", "demo", "bpm, rowsperbeat"},
    {"track", "demo", "effect, param"},
    {"key", "track", "time, row, value, interpolation"},
    {"sync", "demo", "editor"},
};

// The rule for an element of that name in that parent; the first of that
// name (for the message) when none fits the parent.
const ElementRule* findRule(std::string_view name, const ElementRule* parent) {
    // A result can be a rule that does not fit: <key> directly in <demo> matches neither parent
    // and yields the camera's rule. The caller has to compare the parent again, and can then say
    // "not allowed here" instead of "unknown".
    const ElementRule* first = nullptr;
    for (const ElementRule& rule : rules) {
        if (name == rule.name) {
            if (parent != nullptr && rule.parent != nullptr && std::strcmp(rule.parent, parent->name) == 0) {
                return &rule;
            }
            first = first != nullptr ? first : &rule;
        }
    }
    return first;
}

// Built from the table for error messages, so the list stays right when rules are added. For an
// element that has no children, such as <param>, it gives "no elements".
std::string childrenOf(const char* parent) {
    std::string names;
    for (const ElementRule& rule : rules) {
        if (rule.parent != nullptr && std::strcmp(rule.parent, parent) == 0) {
            names += names.empty() ? "" : ", ";
            names += rule.name;
        }
    }
    return names.empty() ? "no elements" : names;
}

// Compares whole items, so "row" is not found inside "rowsperbeat". For "time, row" and the word
// "row": the first item is "time", the rest is " row", the blank is dropped and the item matches.
// An empty list contains nothing, which is how <demo> takes no attributes.
bool listContains(const char* list, std::string_view word) {
    std::string_view rest(list);
    while (!rest.empty()) {
        size_t comma = rest.find(',');
        std::string_view item = rest.substr(0, comma);
        while (!item.empty() && item.front() == ' ') {
            item.remove_prefix(1);
        }
        if (item == word) {
            return true;
        }
        if (comma == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(comma + 1);
    }
    return false;
}

// Declared ahead because Attributes reports through a Reader, while Reader's handlers take
// Attributes.
class Reader;

// The attributes of one start tag, read against the element's rule.
class Attributes {
public:
    Attributes(Reader& reader, const ElementRule& rule, const XML_Char** pairs);

    const char* find(const char* name) const;
    bool has(const char* name) const { return find(name) != nullptr; }
    std::string text(const char* name, size_t limit, bool required);
    std::optional<float> number(const char* name, float minimum, float maximum, bool required);
    std::optional<int64_t> integer(const char* name, int64_t minimum, int64_t maximum, bool required);
    std::optional<bool> flag(const char* name);
    std::optional<Vector3> vector(const char* name);
    bool floats(const char* name, float* out, int count);

private:
    const char* need(const char* name, bool required);
    void bad(const char* name, const char* value, const std::string& expected);

    Reader& reader;
    const ElementRule& rule;
    // Expat's own array of name, value, name, value and a closing null. It is valid during the
    // start callback alone, so an Attributes object must not outlive Reader::start.
    const XML_Char** pairs;
};

class Reader {
public:
    Reader() : parser(XML_ParserCreate(nullptr)) { result.script = defaultScript(); }
    ~Reader() { XML_ParserFree(parser); }
    // Expat holds a pointer to this object as its user data and the destructor frees the parser,
    // so a copy would free it twice.
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    ReadResult read(std::string_view text);
    void error(const std::string& message) { errorAt(here(), message); }

private:
    friend class Attributes;

    struct OpenElement {
        // Points into the static table, so it stays valid when the stack grows.
        const ElementRule* rule;   // null for an element that was refused
        bool textReported;
    };
    // An effect name used on the timeline, to be looked up in finish(). The entry is an index
    // because the timeline vector may move its elements while it grows.
    struct Reference {
        size_t entry;
        std::string name;
    };

    // Expat calls plain functions; these static ones get the Reader back from the user data that
    // read() sets.
    static void XMLCALL startThunk(void* self, const XML_Char* name, const XML_Char** pairs) {
        static_cast<Reader*>(self)->start(name, pairs);
    }
    static void XMLCALL endThunk(void* self, const XML_Char*) { static_cast<Reader*>(self)->end(); }
    static void XMLCALL textThunk(void* self, const XML_Char* text, int length) {
        static_cast<Reader*>(self)->characters(std::string_view(text, static_cast<size_t>(length)));
    }
    // Expat makes this call before it reads the declarations inside the doctype. Stopping here
    // means that no entity a script declares is ever expanded.
    static void XMLCALL doctypeThunk(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        auto* reader = static_cast<Reader*>(self);
        reader->error("document type declarations are not allowed in a script");
        reader->stop();
    }

    SourcePosition here() const {
        // Expat counts lines from 1 but columns from 0, so the column is raised by one to make
        // both start at 1.
        return {static_cast<uint32_t>(XML_GetCurrentLineNumber(parser)),
                static_cast<uint32_t>(XML_GetCurrentColumnNumber(parser)) + 1};
    }
    void errorAt(SourcePosition at, const std::string& message);
    // The flag keeps the parser from being stopped twice, and tells read() that the failed status
    // came from here and needs no syntax error of its own. Expat may still call the end handler
    // for an empty element after a stop, so the stack has to be in order by then.
    void stop() {
        if (!stopped) {
            stopped = true;
            XML_StopParser(parser, XML_FALSE);
        }
    }

    void start(const XML_Char* name, const XML_Char** pairs);
    void end();
    void characters(std::string_view text);
    void element(const ElementRule& rule, Attributes& attributes);
    void once(bool& seen, const char* name);

    void display(Attributes& a);
    void options(Attributes& a);
    void music(Attributes& a);
    void texture(Attributes& a);
    void camera(Attributes& a);
    void key(Attributes& a);
    void effect(Attributes& a);
    void parameter(Attributes& a);
    void capture(Attributes& a);
    void timed(const ElementRule& rule, Attributes& a);
    void tempo(Attributes& a);
    void track(Attributes& a);
    void trackKey(Attributes& a);
    void sync(Attributes& a);
    void resolveTracks();

    void parseError();
    void finish();

    XML_Parser parser;
    ReadResult result;
    std::vector<OpenElement> stack;
    std::vector<Reference> references;
    bool stopped = false;
    bool sawRoot = false;
    bool sawDisplay = false, sawOptions = false, sawMusic = false, sawCapture = false, sawTimeline = false;
    bool sawTempo = false, sawSync = false;
    struct RowKey {
        // Both are indexes, into the tracks and into that track's keys, because the vectors still
        // grow while the script is read.
        size_t track;
        size_t key;
        float row;
    };
    std::vector<RowKey> rowKeys;   // keys given in rows: their times wait for the tempo
};

// An unknown attribute is reported but does not end the element; the handler still reads the known
// ones, so their mistakes show up in the same run.
Attributes::Attributes(Reader& reader, const ElementRule& rule, const XML_Char** pairs)
    : reader(reader), rule(rule), pairs(pairs) {
    for (const XML_Char** p = pairs; *p != nullptr; p += 2) {
        if (!listContains(rule.attributes, *p)) {
            std::string expected = *rule.attributes != '\0' ? std::string("expected one of: ") + rule.attributes
                                                            : std::string("it takes no attributes");
            reader.error("unknown attribute '" + shortened(*p) + "' on <" + rule.name + ">; " + expected);
        }
    }
}

const char* Attributes::find(const char* name) const {
    for (const XML_Char** p = pairs; *p != nullptr; p += 2) {
        if (std::strcmp(*p, name) == 0) {
            return p[1];
        }
    }
    return nullptr;
}

const char* Attributes::need(const char* name, bool required) {
    const char* value = find(name);
    if (value == nullptr && required) {
        reader.error(std::string("<") + rule.name + "> needs the attribute '" + name + "'");
    }
    return value;
}

void Attributes::bad(const char* name, const char* value, const std::string& expected) {
    reader.error(std::string("attribute '") + name + "' of <" + rule.name + "> is '" + shortened(value) +
                 "'; expected " + expected);
}

// An absent optional attribute, an empty one and one that is too long all come back as an empty
// string. Callers that must tell absent from empty ask has() first.
std::string Attributes::text(const char* name, size_t limit, bool required) {
    const char* value = need(name, required);
    if (value == nullptr) {
        return {};
    }
    // An empty value is an error just for a required attribute. It is reported and then returned
    // as the empty string it is.
    if (required && *value == '\0') {
        bad(name, value, "a non-empty text");
    } else if (std::strlen(value) > limit) {
        bad(name, value, "at most " + std::to_string(limit) + " characters");
        return {};
    }
    return value;
}

// Both ends of the range are allowed. Empty means absent or refused, and a refusal has been
// reported already, so a caller can use value_or without a message of its own.
std::optional<float> Attributes::number(const char* name, float minimum, float maximum, bool required) {
    const char* value = need(name, required);
    if (value == nullptr) {
        return std::nullopt;
    }
    std::optional<float> parsed = parseFloat(value);
    if (!parsed || *parsed < minimum || *parsed > maximum) {
        char range[96];
        std::snprintf(range, sizeof range, "a number from %g to %g", static_cast<double>(minimum),
                      static_cast<double>(maximum));
        bad(name, value, range);
        return std::nullopt;
    }
    return parsed;
}

std::optional<int64_t> Attributes::integer(const char* name, int64_t minimum, int64_t maximum, bool required) {
    const char* value = need(name, required);
    if (value == nullptr) {
        return std::nullopt;
    }
    std::optional<int64_t> parsed = parseInteger(value);
    if (!parsed || *parsed < minimum || *parsed > maximum) {
        bad(name, value, "a whole number from " + std::to_string(minimum) + " to " + std::to_string(maximum));
        return std::nullopt;
    }
    return parsed;
}

// A bad value is reported and comes back empty, like an absent one, so the caller's default
// applies.
std::optional<bool> Attributes::flag(const char* name) {
    const char* value = find(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    std::optional<bool> parsed = parseSwitch(value);
    if (!parsed) {
        bad(name, value, "on or off (also 1/0, true/false, yes/no)");
    }
    return parsed;
}

std::optional<Vector3> Attributes::vector(const char* name) {
    const char* value = find(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    std::optional<Vector3> parsed = parseVector3(value);
    if (!parsed) {
        bad(name, value, "three numbers, as \"x y z\"");
    }
    return parsed;
}

bool Attributes::floats(const char* name, float* out, int count) {
    const char* value = find(name);
    if (value == nullptr) {
        return false;
    }
    if (!parseFloats(value, out, count)) {
        bad(name, value, std::to_string(count) + " numbers separated by spaces");
        return false;
    }
    return true;
}

// Messages past the limit are dropped, and reaching the limit stops the parser. With a limit of n,
// the n-th message is still kept and is the last one.
void Reader::errorAt(SourcePosition at, const std::string& message) {
    if (result.errors.size() < maximumDiagnostics) {
        result.errors.push_back({at, message});
    }
    if (result.errors.size() >= maximumDiagnostics) {
        stop();
    }
}

void Reader::start(const XML_Char* name, const XML_Char** pairs) {
    const ElementRule* parent = stack.empty() ? nullptr : stack.back().rule;
    const ElementRule* rule = findRule(name, parent);
    // Pushed before any check, because expat calls end() for refused elements too and each call
    // pops one entry. The null rule stands until the element is accepted. The parent pointer read
    // above leads into the table, so this push cannot invalidate it.
    stack.push_back({nullptr, false});
    if (stack.size() == 1) {
        sawRoot = true;
        // A known element such as <camera> used as the root finds a rule, but one with a parent,
        // and is refused just like an unknown name.
        if (rule == nullptr || rule->parent != nullptr) {
            error("the root element is <" + shortened(name) + ">; expected <demo>");
            return;
        }
    } else if (parent == nullptr) {
        // One message for the refused element is enough; everything nested in it gets a null rule
        // in turn and is skipped silently.
        return;   // inside an element that was already refused
    } else if (rule == nullptr || rule->parent == nullptr || std::strcmp(rule->parent, parent->name) != 0) {
        // Two wordings share this branch: no rule at all is an unknown element, while a rule with
        // another parent is a known element in the wrong place.
        error(std::string(rule == nullptr ? "unknown element <" : "element <") + shortened(name) +
              (rule == nullptr ? "> in <" : "> is not allowed in <") + parent->name + ">; expected " +
              childrenOf(parent->name));
        return;
    }
    // From here on the children are checked against this rule. A handler for a child can count on
    // its parent having been accepted, and so use back() on the list the parent was added to.
    stack.back().rule = rule;
    Attributes attributes(*this, *rule, pairs);
    element(*rule, attributes);
}

void Reader::end() {
    const ElementRule* rule = stack.back().rule;
    // The offset just past the element. For </key> at byte 100 it is 100 + 6 = 106. For an empty
    // tag such as <key/>, expat places the end event behind the tag with a length of 0, so the sum
    // is right there as well.
    size_t past = static_cast<size_t>(XML_GetCurrentByteIndex(parser)) + static_cast<size_t>(XML_GetCurrentByteCount(parser));
    if (rule != nullptr && std::strcmp(rule->name, "track") == 0 && !result.script.tracks.empty()) {
        // Children close before their parent, so the last track in the list is the one being
        // closed.
        result.script.tracks.back().sourceEnd = past;
    } else if (rule != nullptr && std::strcmp(rule->name, "key") == 0 && std::strcmp(rule->parent, "track") == 0 &&
               !result.script.tracks.empty() && !result.script.tracks.back().keys.empty()) {
        result.script.tracks.back().keys.back().sourceEnd = past;
    }
    stack.pop_back();
}

void Reader::characters(std::string_view text) {
    // Expat may deliver one run of text in several calls; the flag limits an element to one
    // message.
    if (stack.empty() || stack.back().textReported) {
        return;
    }
    // Blanks and line breaks between tags are normal layout and pass without a message.
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            stack.back().textReported = true;
            // A refused element has no rule to take a name from, so the message shows "?" for it.
            const ElementRule* rule = stack.back().rule;
            error(std::string("unexpected text inside <") + (rule != nullptr ? rule->name : "?") +
                  ">; values go in attributes");
            return;
        }
    }
}

// Reports the repeat but lets the caller go on; the second element is then read like the first,
// over the values already stored.
void Reader::once(bool& seen, const char* name) {
    if (seen) {
        error(std::string("a second <") + name + ">; a script has at most one");
    }
    seen = true;
}

void Reader::element(const ElementRule& rule, Attributes& a) {
    std::string_view name = rule.name;
    if (name == "demo") {
        return;
    }
    if (name == "display") {
        return display(a);
    }
    if (name == "options") {
        return options(a);
    }
    if (name == "module") {
        std::string file = a.text("file", pathLimit, true);
        result.script.modules.push_back({file, here()});
        return;
    }
    if (name == "music") {
        return music(a);
    }
    if (name == "texture") {
        return texture(a);
    }
    if (name == "camera") {
        return camera(a);
    }
    if (name == "key") {
        // Both kinds of key end up here under one name, so the rule's parent decides which handler
        // gets it.
        return std::string_view(rule.parent) == "track" ? trackKey(a) : key(a);
    }
    if (name == "tempo") {
        return tempo(a);
    }
    if (name == "track") {
        return track(a);
    }
    if (name == "sync") {
        return sync(a);
    }
    if (name == "scene" || name == "resource") {
        FileEntry entry{a.text("file", pathLimit, true), here()};
        (name == "scene" ? result.script.scenes : result.script.resources).push_back(entry);
        return;
    }
    if (name == "effect") {
        return effect(a);
    }
    if (name == "param") {
        return parameter(a);
    }
    if (name == "capture") {
        return capture(a);
    }
    if (name == "timeline") {
        once(sawTimeline, "timeline");
        // Without a usable value the end time stays unset, which finish() refuses if the script
        // has a capture.
        if (std::optional<float> end = a.number("end", 0.0f, 1e7f, false)) {
            result.script.endTime = end;
        }
        return;
    }
    // What is left are the children of <timeline>: enter, leave, on, off and event.
    timed(rule, a);
}

void Reader::display(Attributes& a) {
    once(sawDisplay, "display");
    DisplaySettings& d = result.script.display;
    // An absent title keeps the default, while title="" clears it, so presence is tested and not
    // the text.
    if (a.has("title")) {
        // One byte less than the array, to leave room for the terminator. The whole array is
        // zeroed before the copy, so a short title is terminated and keeps no tail of the default
        // one.
        std::string title = a.text("title", sizeof d.title - 1, false);
        std::memset(d.title, 0, sizeof d.title);
        std::memcpy(d.title, title.data(), title.size());
    }
    if (auto v = a.integer("width", 1, maximumSize, false)) {
        d.width = static_cast<int32_t>(*v);
    }
    if (auto v = a.integer("height", 1, maximumSize, false)) {
        d.height = static_cast<int32_t>(*v);
    }
    // Unlike the sizes, a position may be zero or negative.
    if (auto v = a.integer("x", -maximumSize, maximumSize, false)) {
        d.x = static_cast<int32_t>(*v);
    }
    if (auto v = a.integer("y", -maximumSize, maximumSize, false)) {
        d.y = static_cast<int32_t>(*v);
    }
    if (auto v = a.flag("fullscreen")) {
        d.fullScreen = *v ? 1 : 0;
    }
    if (auto v = a.flag("vsync")) {
        d.verticalSync = *v ? 1 : 0;
    }
    if (const char* flags = a.find("flags")) {
        if (std::optional<uint32_t> parsed = parseWindowFlags(flags)) {
            d.flags = *parsed;
        } else {
            error("attribute 'flags' of <display> is '" + shortened(flags) + "'; expected " + windowFlagNames());
        }
    }
}

void Reader::options(Attributes& a) {
    once(sawOptions, "options");
    KernelOptions& o = result.script.options;
    if (auto v = a.integer("fixedframerate", 0, 1000, false)) {
        o.fixedFrameRate = static_cast<int32_t>(*v);
    }
    // Ties each attribute name to the byte it sets; a switch that is absent or unreadable leaves
    // its byte as it was.
    const std::pair<const char*, uint8_t*> switches[] = {
        {"mouseseek", &o.mouseSeek}, {"showfps", &o.showFps}, {"keylog", &o.keyLog}, {"hidecursor", &o.hideCursor}};
    for (const auto& [name, field] : switches) {
        if (auto v = a.flag(name)) {
            *field = *v ? 1 : 0;
        }
    }
}

void Reader::music(Attributes& a) {
    once(sawMusic, "music");
    MusicEntry entry;
    entry.file = a.text("file", pathLimit, true);
    entry.volume = a.number("volume", 0.0f, 1.0f, false).value_or(1.0f);
    entry.at = here();
    result.script.music = entry;
}

void Reader::texture(Attributes& a) {
    TextureEntry entry;
    entry.at = here();
    if (a.has("file")) {
        // Held to the limit for names, not the longer one for paths that modules, scenes and music
        // get.
        entry.file = a.text("file", nameLimit, true);
        if (a.has("name") || a.has("width") || a.has("height") || a.has("rendertarget")) {
            error("a <texture> either loads a file or is created with name, width and height, not both");
        }
    } else {
        entry.name = a.text("name", nameLimit, false);
        // After an error the size falls back to 1, so the entry never holds a zero or negative
        // size.
        entry.width = static_cast<int32_t>(a.integer("width", 1, maximumSize, true).value_or(1));
        entry.height = static_cast<int32_t>(a.integer("height", 1, maximumSize, true).value_or(1));
        entry.renderTarget = a.flag("rendertarget").value_or(false);
    }
    result.script.textures.push_back(entry);
}

void Reader::camera(Attributes& a) {
    CameraEntry entry;
    entry.at = here();
    entry.name = a.text("name", nameLimit, true);
    // The optional settings stay empty when they are not given, so a reader of the entry can tell
    // "not set" from any number.
    entry.fov = a.number("fov", 0.001f, 179.999f, false);
    entry.nearPlane = a.number("near", 1e-6f, 1e9f, false);
    entry.farPlane = a.number("far", 1e-6f, 1e9f, false);
    entry.position = a.vector("position");
    entry.rotation = a.vector("rotation");
    if (const char* loop = a.find("loop")) {
        const char* modes[] = {"none", "wrap", "pingpong"};
        for (int32_t mode = 0; mode < 3; ++mode) {
            // Takes the word in any case or its number as text: "wrap", "WRAP" and "1" all give
            // mode 1. If nothing matches, the mode stays unset, which is what triggers the error
            // below.
            if (equalsIgnoringCase(loop, modes[mode]) || std::to_string(mode) == loop) {
                entry.loopMode = mode;
            }
        }
        if (!entry.loopMode) {
            error("attribute 'loop' of <camera> is '" + shortened(loop) + "'; expected none, wrap or pingpong");
        }
    }
    entry.rangeStart = a.number("start", -1e9f, 1e9f, false);
    entry.rangeEnd = a.number("end", -1e9f, 1e9f, false);
    entry.easeLength = a.number("ease", 1e-6f, 1e9f, false);
    entry.pathSpeed = a.number("speed", -1e6f, 1e6f, false);
    entry.rate = a.number("rate", -1e6f, 1e6f, false);
    entry.pathTime = a.number("time", -1e9f, 1e9f, false);
    result.script.cameras.push_back(entry);
}

void Reader::key(Attributes& a) {
    std::vector<CameraKey>& keys = result.script.cameras.back().keys;
    CameraKey k{};
    // With the zeros from the initialiser, a key without 'values' gets 0 0 1 1.
    k.values[2] = 1.0f;
    k.values[3] = 1.0f;
    // A key without its own angle takes the camera's, or 50 if the camera has none. This must come
    // before the attribute is read below, which uses it as its fallback.
    k.fov = result.script.cameras.back().fov.value_or(50.0f);
    k.time = a.number("time", -1e9f, 1e9f, true).value_or(0.0f);
    k.position = a.vector("position").value_or(Vector3{});
    k.rotation = a.vector("rotation").value_or(Vector3{});
    k.extra = a.vector("extra").value_or(Vector3{});
    a.floats("values", k.values, 4);
    k.fov = a.number("fov", 0.001f, 179.999f, false).value_or(k.fov);
    if (keys.size() == static_cast<size_t>(Camera::maximumKeys)) {
        error("a camera holds at most " + std::to_string(Camera::maximumKeys) + " keys");
        return;
    }
    // Equal times are accepted here, so 1, 2, 2 passes and 1, 2, 1.5 is reported. Track keys are
    // stricter and must rise each time.
    if (!keys.empty() && k.time < keys.back().time) {
        char message[128];
        std::snprintf(message, sizeof message, "camera key times must ascend: %g comes after %g",
                      static_cast<double>(k.time), static_cast<double>(keys.back().time));
        error(message);
    }
    keys.push_back(k);
}

void Reader::effect(Attributes& a) {
    EffectEntry entry;
    entry.at = here();
    entry.className = a.text("class", effectClassNameLimit, true);
    entry.name = a.text("name", nameLimit, false);
    if (const char* bank = a.find("bank")) {
        // "none" leaves the bank exactly as if the attribute were absent; anything else must be a
        // whole number from 0 to 3.
        if (!equalsIgnoringCase(bank, "none")) {
            entry.bank = static_cast<int32_t>(a.integer("bank", 0, 3, false).value_or(-1));
        }
    }
    entry.active = a.flag("active").value_or(true);
    entry.loading = a.flag("loading").value_or(false);
    std::vector<EffectEntry>& effects = result.script.effects;
    // Names are compared without regard to case because the lookups in finish() and
    // resolveTracks() do the same and take the first match; a second effect of that name could
    // never be reached. Effects without a name do not clash.
    for (const EffectEntry& other : effects) {
        if (!entry.name.empty() && equalsIgnoringCase(other.name, entry.name)) {
            error("the effect name '" + entry.name + "' is already used on line " + std::to_string(other.at.line));
        }
        if (entry.loading && other.loading) {
            error("a second loading effect; the one on line " + std::to_string(other.at.line) + " is the loading effect");
        }
    }
    effects.push_back(entry);
}

void Reader::parameter(Attributes& a) {
    ParameterSetting setting;
    setting.at = here();
    setting.name = a.text("name", 64, true);
    // Read directly and not through text(), which would refuse an empty value when the attribute
    // is required. Here an empty value is accepted, and a message can name the parameter
    // concerned.
    const char* value = a.find("value");
    if (value == nullptr) {
        error("<param> needs the attribute 'value'");
    } else if (std::strlen(value) > 4096) {
        error("the value of parameter '" + setting.name + "' is longer than 4096 characters");
    } else {
        setting.value = value;
    }
    // The enclosing <effect> adds its entry even when its attributes were wrong, so the last
    // effect exists and is the right owner.
    result.script.effects.back().parameters.push_back(setting);
}

void Reader::capture(Attributes& a) {
    once(sawCapture, "capture");
    CaptureEntry entry;
    entry.at = here();
    entry.file = a.text("file", pathLimit, true);
    entry.rate = static_cast<int32_t>(a.integer("rate", 1, 240, true).value_or(1));   // as the capture takes it
    if (const char* quality = a.find("quality")) {
        // Checked against the encoder's own list, but stored as the text given.
        if (tarvine::fx::findQuality(quality) == nullptr) {
            error("attribute 'quality' of <capture> is '" + shortened(quality) + "'; expected " +
                  tarvine::fx::qualityNames);
        } else {
            entry.quality = quality;
        }
    }
    result.script.capture = entry;
}

void Reader::timed(const ElementRule& rule, Attributes& a) {
    // Leaves before a reference is recorded, so no reference points at an entry that was not
    // added.
    if (result.script.timeline.size() >= maximumTimelineEntries) {
        error("the timeline holds at most " + std::to_string(maximumTimelineEntries) + " entries");
        return;
    }
    std::string_view name = rule.name;
    TimelineEntry entry;
    entry.at = here();
    // Negative times are allowed on the timeline, though not for track keys.
    entry.time = a.number("time", -1e7f, 1e7f, true).value_or(0.0f);
    if (name == "event") {
        entry.kind = TimelineEntry::Kind::Event;
        entry.bank = static_cast<int32_t>(a.integer("bank", 0, 10, true).value_or(0));
        if (const char* trigger = a.find("trigger")) {
            std::optional<uint8_t> code = parseLatin1Character(trigger);
            // Refuses the space, which is code 32, and everything below it.
            if (!code || *code <= 32) {
                error("attribute 'trigger' of <event> is '" + shortened(trigger) +
                      "'; expected one printable character (codes 33 to 255)");
            } else {
                entry.trigger = *code;
            }
        } else {
            error("<event> needs the attribute 'trigger'");
        }
    } else {
        entry.kind = name == "enter" ? TimelineEntry::Kind::Enter
                     : name == "leave" ? TimelineEntry::Kind::Leave
                     : name == "on"    ? TimelineEntry::Kind::On
                                       : TimelineEntry::Kind::Off;
        if (entry.kind == TimelineEntry::Kind::Enter || entry.kind == TimelineEntry::Kind::Leave) {
            // <enter> must name a bank; <leave> may omit it and then gets -1.
            bool required = entry.kind == TimelineEntry::Kind::Enter;
            entry.bank = static_cast<int32_t>(a.integer("bank", 0, 3, required).value_or(-1));
        }
        std::string target = a.text("effect", nameLimit, true);
        // The present size is the index this entry gets from the push below: with 3 entries stored
        // it is 3. Nothing may be added to the timeline or return between the two lines.
        references.push_back({result.script.timeline.size(), target});
    }
    result.script.timeline.push_back(entry);
}

void Reader::tempo(Attributes& a) {
    once(sawTempo, "tempo");
    Tempo t;
    // An attribute that is absent or wrong keeps the default the Tempo type brings along.
    t.bpm = a.number("bpm", 1.0f, 1000.0f, true).value_or(t.bpm);
    t.rowsPerBeat = a.number("rowsperbeat", 1.0f, 64.0f, false).value_or(t.rowsPerBeat);
    result.script.tempo = t;
}

void Reader::track(Attributes& a) {
    TrackEntry entry;
    entry.at = here();
    // Byte offsets into the script text: the '<' of the start tag, and the place just past its
    // '>'. For a 40-byte tag at byte 200 they are 200 and 240. end() adds the offset past the
    // whole element.
    entry.sourceBegin = static_cast<size_t>(XML_GetCurrentByteIndex(parser));
    entry.openEnd = entry.sourceBegin + static_cast<size_t>(XML_GetCurrentByteCount(parser));
    entry.effect = a.text("effect", nameLimit, true);
    entry.parameter = a.text("param", 64, true);
    // Effect and parameter must both match, in any case, to count as a repeat; two tracks on
    // different parameters of one effect are fine.
    for (const TrackEntry& other : result.script.tracks) {
        if (equalsIgnoringCase(other.effect, entry.effect) && equalsIgnoringCase(other.parameter, entry.parameter)) {
            error("a second track of '" + entry.effect + ":" + entry.parameter + "'; the one on line " +
                  std::to_string(other.at.line) + " animates it");
        }
    }
    result.script.tracks.push_back(entry);
}

void Reader::trackKey(Attributes& a) {
    TrackEntry& track = result.script.tracks.back();
    TrackKey key;
    key.at = here();
    key.sourceBegin = static_cast<size_t>(XML_GetCurrentByteIndex(parser));
    // Equal answers mean both or neither is given, so this one test catches the two mistakes.
    if (a.has("time") == a.has("row")) {
        error("a track <key> gives either 'time' (seconds) or 'row', not both and not neither");
    } else if (a.has("time")) {
        key.time = a.number("time", 0.0f, maximumKeyTime, true).value_or(0.0f);
    } else if (std::optional<float> row = a.number("row", 0.0f, maximumKeyRow, true)) {
        // Records the index the key will get when it is pushed below. If the track is full and the
        // key is dropped, that index leads nowhere, but the error reported then keeps finish()
        // from running and using it.
        rowKeys.push_back({result.script.tracks.size() - 1, track.keys.size(), *row});
    }
    const char* value = a.find("value");
    // Any number that can be parsed is accepted, since the range depends on the parameter; that is
    // why number(), which needs limits, is not used.
    std::optional<float> number = value != nullptr ? parseFloat(value) : std::nullopt;
    if (value == nullptr) {
        error("a track <key> needs the attribute 'value'");
    } else if (!number) {
        error("attribute 'value' of <key> is '" + shortened(value) + "'; expected a number");
    }
    key.value = number.value_or(0.0f);
    if (const char* kind = a.find("interpolation")) {
        // The position in this list is cast to Interpolation, so the order must follow that type's
        // numbering: "smooth" gives 2.
        const char* names[] = {"step", "linear", "smooth", "ramp"};
        bool known = false;
        for (uint8_t i = 0; i < 4; ++i) {
            if (equalsIgnoringCase(kind, names[i])) {
                key.interpolation = static_cast<Interpolation>(i);
                known = true;
            }
        }
        if (!known) {
            error("attribute 'interpolation' of <key> is '" + shortened(kind) + "'; expected step, linear, smooth or ramp");
        }
    }
    if (track.keys.size() >= maximumTrackKeys) {
        error("a track holds at most " + std::to_string(maximumTrackKeys) + " keys");
        return;
    }
    track.keys.push_back(key);
}

void Reader::sync(Attributes& a) {
    once(sawSync, "sync");
    result.script.sync = SyncEntry{a.text("editor", 255, true), here()};
}

// Gives keys in rows their times, then checks the order of every track's
// keys and that the effect it names is the script's.
void Reader::resolveTracks() {
    Script& script = result.script;
    // Only the first such key is reported, so a missing tempo gives one message and not one for
    // each key.
    if (!rowKeys.empty() && !script.tempo) {
        const TrackKey& first = script.tracks[rowKeys.front().track].keys[rowKeys.front().key];
        errorAt(first.at, "keys given in rows need the tempo: add <tempo bpm=\"...\" rowsperbeat=\"...\"/>");
    }
    // Has to come before the order check below, which compares seconds; that way one track may mix
    // keys given in seconds and in rows.
    for (const RowKey& rowKey : rowKeys) {
        script.tracks[rowKey.track].keys[rowKey.key].time = rowTime(rowKey.row, script.rows().rowsPerSecond());
    }
    for (TrackEntry& track : script.tracks) {
        if (track.keys.empty()) {
            errorAt(track.at, "the track '" + track.effect + ":" + track.parameter + "' has no <key>");
        }
        for (size_t k = 1; k < track.keys.size(); ++k) {
            // Equal times are refused as well. Written as a negated "greater than", the test also
            // catches a time that is not a number, for which every comparison is false.
            if (!(track.keys[k].time > track.keys[k - 1].time)) {
                char message[160];
                std::snprintf(message, sizeof message, "track key times must ascend: %g s comes after %g s",
                              static_cast<double>(track.keys[k].time), static_cast<double>(track.keys[k - 1].time));
                errorAt(track.keys[k].at, message);
            }
        }
        // The name "kernel" is tested before the effects, so for tracks it is reserved: an effect
        // called that cannot be reached from here. Such a track gets a flag in place of an effect
        // index.
        if (equalsIgnoringCase(track.effect, "kernel")) {
            track.kernelSpeed = true;
            if (!equalsIgnoringCase(track.parameter, "speed")) {
                errorAt(track.at, "the kernel's only track is 'speed', not '" + shortened(track.parameter) + "'");
            }
            continue;
        }
        bool found = false;
        // A track's effect name cannot be empty at this point, so it does not match effects that
        // were left without a name.
        for (size_t i = 0; i < script.effects.size() && !found; ++i) {
            if (equalsIgnoringCase(script.effects[i].name, track.effect)) {
                track.effectIndex = static_cast<uint32_t>(i);
                found = true;
            }
        }
        if (!found) {
            errorAt(track.at, "the track names the effect '" + track.effect + "', which the script does not create");
        }
    }
}

void Reader::parseError() {
    XML_Error code = XML_GetErrorCode(parser);
    std::string message = XML_ErrorString(code);
    // On a mismatch expat does not call the end handler, so the top of the stack is still the
    // element whose closing tag was expected.
    if (code == XML_ERROR_TAG_MISMATCH && !stack.empty() && stack.back().rule != nullptr) {
        message += std::string("; expected </") + stack.back().rule->name + ">";
    } else if (code == XML_ERROR_NO_ELEMENTS || code == XML_ERROR_UNCLOSED_TOKEN) {
        if (!sawRoot) {
            message = "no element found; expected <demo>";
        } else if (!stack.empty()) {
            const ElementRule* open = stack.back().rule;
            message = std::string("the script ends inside an element; expected ") +
                      (open != nullptr ? std::string("</") + open->name + ">" : std::string("the closing tag"));
        }
    }
    errorAt(here(), message);
}

void Reader::finish() {
    Script& script = result.script;
    // Done after the parse so that a timeline may stand before the effects it names.
    for (const Reference& reference : references) {
        TimelineEntry& entry = script.timeline[reference.entry];
        bool found = false;
        for (size_t i = 0; i < script.effects.size() && !found; ++i) {
            if (equalsIgnoringCase(script.effects[i].name, reference.name)) {
                entry.effect = static_cast<uint32_t>(i);
                found = true;
            }
        }
        if (!found && !reference.name.empty()) {
            errorAt(entry.at, "the timeline names the effect '" + reference.name + "', which the script does not create");
        }
    }
    resolveTracks();
    // The capture takes a place in the table: 127 effects and a capture fit, 128 and a capture
    // make 129 and are refused. No single element is to blame, so the message points at the start
    // of the script.
    size_t effects = script.effects.size() + (script.capture ? 1 : 0);
    if (effects > effectTableSize) {
        errorAt(SourcePosition{1, 1}, "the script creates " + std::to_string(effects) + " effects" +
                                          (script.capture ? " (the capture included)" : "") +
                                          "; the kernel holds at most 128");
    }
    // Looked at last because <timeline> may follow <capture>.
    if (script.capture && !script.endTime) {
        errorAt(script.capture->at, "<capture> needs an end time: give it with <timeline end=\"seconds\">");
    }
}

ReadResult Reader::read(std::string_view text) {
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, startThunk, endThunk);
    XML_SetCharacterDataHandler(parser, textThunk);
    XML_SetStartDoctypeDeclHandler(parser, doctypeThunk);
    // The whole text goes in as one final piece, so running out of input is an error and not a
    // wait for more. The cast to int holds because readScript has limited the size.
    XML_Status status = XML_Parse(parser, text.data(), static_cast<int>(text.size()), XML_TRUE);
    if (status != XML_STATUS_OK && !stopped) {
        parseError();
    }
    // Later checks follow indexes and names that may be missing after an error, so they run on a
    // script that parsed without one.
    if (result.errors.empty()) {
        finish();
    }
    // A member is not moved by a plain return, so this saves copying the script. It empties the
    // Reader, which therefore serves for one call.
    return std::move(result);
}

}  // namespace

ReadResult readScript(std::string_view text) {
    // A text of exactly the limit is still accepted. A file reader has to fetch slightly more than
    // the limit for this test to notice a file that is too long.
    if (text.size() > maximumScriptBytes) {
        ReadResult result;
        result.errors.push_back({{1, 1}, "the script is larger than 16 MiB"});
        return result;
    }
    // A new Reader for each script, since a parser that was given its final piece takes no further
    // text.
    Reader reader;
    return reader.read(text);
}

}  // namespace demoxml
