/*
 * Turns a SPIR-V module into GLSL that reads its constants from one vec4 array laid out like
 * Direct3D's float registers and exchanges its inputs and outputs through attributes, built-ins
 * and varyings. translateSpirv parses the module with SPIRV-Cross, then Translator::prepare hands
 * out registers, renames the shader's interface and collects GLSL statements as strings.
 * SPIRV-Cross prints the body with those new names, and Translator::finish edits that text and
 * adds a main that loads, calls the translated shader and stores. The order is fixed: renames must
 * precede the printing, and finish recognises lines by the names prepare gave. The first failure
 * ends the work with an error text.
 */
#include "d3dx9/shader/GlslTranslation.h"

#include <spirv_cross_c.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <set>
#include <sstream>

namespace platform::d3dx9 {

namespace {

// D3DDECLUSAGE values.
enum Usage : uint8_t {
    kPosition = 0,
    kBlendWeight = 1,
    kBlendIndices = 2,
    kNormal = 3,
    kPointSize = 4,
    kTexCoord = 5,
    kTangent = 6,
    kBinormal = 7,
    kTessFactor = 8,
    kPositionT = 9,
    kColor = 10,
    kFog = 11,
    kDepth = 12,
    kSample = 13,
    kTarget = 100,  // not a declaration usage: the pixel shader's colour outputs
    kFace = 101,
    kPixelPosition = 102,
};

// A semantic split into name and index, so that "TEXCOORD3" becomes TEXCOORD, 3 and usage 5.
struct Semantic {
    std::string name;  // upper case, without the index
    unsigned index = 0;
    int usage = -1;  // a Usage, or -1 for one the device has no name for
};

// Brings Direct3D 10 system names and Direct3D 9 names to one form, ignoring case. "SV_Target1"
// loses its prefix, becomes "COLOR1", and ends as COLOR with index 1 and usage 10; "SV_Position"
// ends as plain POSITION.
Semantic parseSemantic(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    if (text.rfind("SV_", 0) == 0) {
        text = text.substr(3);
        if (text.rfind("TARGET", 0) == 0) {
            text = "COLOR" + text.substr(6);
        } else if (text == "ISFRONTFACE") {
            text = "VFACE";
        }
    }
    Semantic semantic;
    // For a text made of digits alone this is npos, and digits + 1 wraps to 0, which leaves the
    // name empty and the usage at -1.
    size_t digits = text.find_last_not_of("0123456789");
    semantic.name = text.substr(0, digits + 1);
    // Up to three digits are read, which keeps stoul in range. With no digits or more than three
    // the index stays 0, though the digits are still cut from the name.
    if (digits + 1 < text.size() && text.size() - digits - 1 < 4) {
        semantic.index = unsigned(std::stoul(text.substr(digits + 1)));
    }
    static const std::pair<const char*, int> names[] = {
        {"POSITION", kPosition}, {"BLENDWEIGHT", kBlendWeight}, {"BLENDINDICES", kBlendIndices},
        {"NORMAL", kNormal},     {"PSIZE", kPointSize},         {"TEXCOORD", kTexCoord},
        {"TANGENT", kTangent},   {"BINORMAL", kBinormal},       {"TESSFACTOR", kTessFactor},
        {"POSITIONT", kPositionT}, {"COLOR", kColor},           {"FOG", kFog},
        {"DEPTH", kDepth},       {"SAMPLE", kSample},           {"VFACE", kFace},
        {"VPOS", kPixelPosition},
    };
    // The digits are gone by now, so whole names are compared and POSITIONT is not taken for
    // POSITION.
    for (const auto& [name, usage] : names) {
        if (semantic.name == name) {
            semantic.usage = usage;
        }
    }
    return semantic;
}

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

// The shape of a SPIR-V value as GLSL counts it. A GLSL column is an HLSL row, so HLSL's float4x3
// has columns 4 and size 3.
struct ValueType {
    spvc_basetype base = SPVC_BASETYPE_FP32;
    unsigned size = 1;     // components of a vector, rows of a matrix column
    unsigned columns = 1;  // GLSL columns of a matrix
    unsigned elements = 0;  // array length, 0 when not an array
    bool arrayOfArrays = false;

    std::string scalarPrefix() const {
        switch (base) {
            case SPVC_BASETYPE_INT32: return "i";
            case SPVC_BASETYPE_UINT32: return "u";
            case SPVC_BASETYPE_BOOLEAN: return "b";
            default: return "";
        }
    }
    // The type's GLSL name without an array length, which the code using it has to append: columns
    // 4 and size 3 give "mat4x3", an integer of size 3 gives "ivec3". Matrices ignore base and are
    // named as float matrices.
    std::string glsl() const {
        if (columns > 1) {
            return "mat" + std::to_string(columns) + "x" + std::to_string(size);
        }
        if (size == 1) {
            switch (base) {
                case SPVC_BASETYPE_INT32: return "int";
                case SPVC_BASETYPE_UINT32: return "uint";
                case SPVC_BASETYPE_BOOLEAN: return "bool";
                default: return "float";
            }
        }
        return scalarPrefix() + "vec" + std::to_string(size);
    }
};

ValueType valueType(spvc_compiler compiler, spvc_type_id id) {
    spvc_type type = spvc_compiler_get_type_handle(compiler, id);
    ValueType value;
    value.base = spvc_type_get_basetype(type);
    value.size = spvc_type_get_vector_size(type);
    value.columns = spvc_type_get_columns(type);
    unsigned dimensions = spvc_type_get_num_array_dimensions(type);
    // elements stays 0 for a plain value, which is how later code tells it from an array of length
    // 1.
    if (dimensions > 0) {
        value.elements = spvc_type_get_array_dimension(type, 0);
        value.arrayOfArrays = dimensions > 1;
    }
    return value;
}

// Empty for four components, since a whole vec4 needs no swizzle; sizes above 4 share that entry
// to stay inside the table.
const char* swizzle(unsigned components) {
    static const char* const swizzles[] = {"", ".x", ".xy", ".xyz", ""};
    return swizzles[components > 4 ? 4 : components];
}

// A value of type t from a vec4 expression (only its first components count).
std::string fromVec4(const ValueType& t, const std::string& v) {
    if (t.base == SPVC_BASETYPE_BOOLEAN || t.base == SPVC_BASETYPE_UINT32) {
        // Booleans live in float registers as 0 or 1 (glslang keeps them as uint).
        std::string test = t.size == 1 ? "(" + v + ".x != 0.0)"
                                       : "notEqual(" + v + swizzle(t.size) + ", vec" + std::to_string(t.size) + "(0.0))";
        // The comparison yields booleans, which the outer constructor turns into the wanted type:
        // two uint components of v become uvec2(notEqual(v.xy, vec2(0.0))).
        return t.glsl() + "(" + test + ")";
    }
    // A float3 gives vec3(v.xyz). For integers the constructor also converts, dropping the
    // fraction.
    return t.glsl() + "(" + v + swizzle(t.size) + ")";
}

// A vec4 from a value of type t, unwritten components as Direct3D's 0, 0, 0, 1.
std::string toVec4(const ValueType& t, const std::string& v) {
    // Indexed by the component count: a value of size 2 becomes vec4(vec2(v), 0.0, 1.0). The inner
    // constructor also turns integers and booleans into floats.
    static const char* const fill[] = {"", ", 0.0, 0.0, 1.0", ", 0.0, 1.0", ", 1.0", ""};
    std::string asFloat = t.size == 1 ? "float(" + v + ")" : "vec" + std::to_string(t.size) + "(" + v + ")";
    return t.size >= 4 ? "vec4(" + v + ")" : "vec4(" + asFloat + fill[t.size] + ")";
}

// Owns the SPIRV-Cross context. Destroying it also frees the parsed module, the compiler and the
// strings they returned, so results must be copied out before it goes.
struct Context {
    spvc_context context = nullptr;
    ~Context() {
        if (context) {
            spvc_context_destroy(context);
        }
    }
};

// Holds one shader's translation between the two halves of the work: prepare fills the strings and
// lists, and finish joins them to the printed body. It keeps references to the profile and the
// globals, so both must outlive it.
class Translator {
public:
    Translator(spvc_compiler compiler, const ShaderProfile& profile,
               const std::map<std::string, DeclaredGlobal>& globals)
        : compiler_(compiler), profile_(profile), globals_(globals),
          prefix_(profile.pixelShader ? "ps_" : "vs_") {}

    // Returns false with error set when the shader uses something that has no place in the
    // profile; the lists may then be partly filled.
    bool prepare(std::string& error);
    std::string finish(std::string body) const;
    // Float constants first, then samplers, in the order they were given registers, which can
    // differ from the order in the source.
    std::vector<ShaderConstant> constants;
    std::vector<d3d9::shaders::CompiledInput> inputs;

private:
    bool prepareConstants(const spvc_reflected_resource& block, std::string& error);
    bool prepareSamplers(const spvc_reflected_resource* list, size_t count, std::string& error);
    bool prepareInputs(const spvc_reflected_resource* list, size_t count, std::string& error);
    bool prepareOutputs(const spvc_reflected_resource* list, size_t count, std::string& error);
    std::string semanticOf(const spvc_reflected_resource& resource) const;
    unsigned allocate(std::vector<bool>& used, unsigned count, const DeclaredGlobal* declared, char kind);

    spvc_compiler compiler_;
    const ShaderProfile& profile_;
    const std::map<std::string, DeclaredGlobal>& globals_;
    // Sets the stages' uniform names apart. In a linked program, equal uniform names would mean
    // one shared uniform, and vertex c0 and pixel c0 are different registers.
    std::string prefix_;
    // One past the highest float register in use, and so the length of the uniform array. A single
    // constant at c10 makes it 11.
    unsigned floatRegistersUsed_ = 0;
    std::set<std::string> interfaceNames_;  // the renamed inputs and outputs, declared as plain globals
    // The type of each renamed variable, which finish needs to declare it again without its in or
    // out.
    std::map<std::string, ValueType> interfaceTypes_;
    // GLSL text built up by the prepare steps: the declarations go to global scope, the loads
    // before the call of the translated shader and the stores after it.
    std::string attributeDeclarations_, varyingDeclarations_, loads_, stores_, uniformLoads_;
    std::vector<std::string> colourOutputs_;  // per COLORn of a pixel shader: the value written
};

// Falls back on the variable's own name when the module carries no semantic for it.
std::string Translator::semanticOf(const spvc_reflected_resource& resource) const {
    const char* semantic = spvc_compiler_get_decoration_string(compiler_, resource.id, SpvDecorationUserSemantic);
    return semantic && *semantic ? semantic : resource.name;
}

// Finds a register for count consecutive slots but does not mark them; the caller does that once
// the range check has passed. A register from the source counts only when its kind matches, so an
// 's' register is ignored for a 'c' request.
unsigned Translator::allocate(std::vector<bool>& used, unsigned count, const DeclaredGlobal* declared, char kind) {
    if (declared && declared->registerKind == kind) {
        return declared->registerIndex;
    }
    // Takes the first gap that is long enough. With 0 to 3 and 6 taken, a request for two gets 4
    // and a request for three gets 7. Slots past the end of used count as free, so the search
    // ends.
    for (unsigned start = 0;; ++start) {
        bool free = true;
        for (unsigned r = start; r < start + count && free; ++r) {
            free = r >= used.size() || !used[r];
        }
        if (free) {
            return start;
        }
    }
}

// Gives the global constants their float registers, records them for the constant table, and
// writes the statements that rebuild the GLSL struct from the uniform array. The two names set
// first are the ones finish looks for in the printed text.
bool Translator::prepareConstants(const spvc_reflected_resource& block, std::string& error) {
    spvc_compiler_set_name(compiler_, block.id, "tv_globals");
    spvc_compiler_set_name(compiler_, block.base_type_id, "tv_Globals");
    spvc_type blockType = spvc_compiler_get_type_handle(compiler_, block.base_type_id);
    const spvc_buffer_range* ranges = nullptr;
    size_t rangeCount = 0;
    // Lists the members the shader really reads. The others get no register and no entry in the
    // constant table.
    spvc_compiler_get_active_buffer_ranges(compiler_, block.id, &ranges, &rangeCount);
    std::set<unsigned> active;
    for (size_t i = 0; i < rangeCount; ++i) {
        active.insert(ranges[i].index);
    }

    struct Member {
        unsigned index;
        std::string name;
        ValueType type;
        bool hlslColumnMajor;
        const DeclaredGlobal* declared;
        unsigned perElement;
    };
    std::vector<Member> members;
    std::vector<bool> used;
    unsigned memberCount = spvc_type_get_num_member_types(blockType);
    for (unsigned i = 0; i < memberCount; ++i) {
        std::string name = spvc_compiler_get_member_name(compiler_, block.base_type_id, i);
        // The new name is what the loader below writes to, and it keeps a constant's source name
        // from clashing with a GLSL word. The source name has to be copied first, as it goes into
        // the table and the error texts. Unused members are renamed too, since the struct is still
        // printed whole.
        spvc_compiler_set_member_name(compiler_, block.base_type_id, i, ("m" + std::to_string(i)).c_str());
        if (!active.count(i)) {
            continue;
        }
        spvc_type_id typeId = spvc_type_get_member_type(blockType, i);
        ValueType type = valueType(compiler_, typeId);
        if (spvc_type_get_basetype(spvc_compiler_get_type_handle(compiler_, typeId)) == SPVC_BASETYPE_STRUCT) {
            error = "the constant '" + name + "' is a struct; give its members as constants of their own";
            return false;
        }
        if (type.arrayOfArrays) {
            error = "the constant '" + name + "' is an array of arrays, which shaders here do not take";
            return false;
        }
        // glslang swaps HLSL's rows and GLSL's columns: HLSL's column_major
        // (the default) arrives decorated RowMajor.
        bool columnMajor = type.columns > 1 &&
                           spvc_compiler_has_member_decoration(compiler_, block.base_type_id, i, SpvDecorationRowMajor);
        auto declared = globals_.find(name);
        // A matrix takes one register per HLSL column when column_major and one per HLSL row when
        // row_major: a float4x3 needs 3 or 4 registers. Scalars and vectors take one each, however
        // few components they have.
        unsigned perElement = type.columns > 1 ? (columnMajor ? type.size : type.columns) : 1;
        members.push_back({i, name, type, columnMajor, declared == globals_.end() ? nullptr : &declared->second,
                           perElement});
    }
    // Registers the source gives first, then the rest in declaration order.
    std::stable_sort(members.begin(), members.end(), [](const Member& a, const Member& b) {
        // Greater-than on booleans puts true first, and the stable sort keeps the order within
        // both groups. If a has no register and b is given c0, b is placed first and a then gets
        // c1; in source order a would have taken c0.
        return (a.declared && a.declared->registerKind == 'c') > (b.declared && b.declared->registerKind == 'c');
    });
    for (const Member& member : members) {
        unsigned elements = member.type.elements ? member.type.elements : 1;
        // Array elements start on a register of their own: float3 a[5] takes 5 registers and a
        // column_major float4x4 m[2] takes 8.
        unsigned count = member.perElement * elements;
        unsigned base = allocate(used, count, member.declared, 'c');
        if (base + count > profile_.floatRegisters) {
            error = "the constants need more than the " + std::to_string(profile_.floatRegisters) +
                    " float registers this profile has ('" + member.name + "' would end at c" +
                    std::to_string(base + count - 1) + ")";
            return false;
        }
        // used grows on demand, so it must reach the end of this range before the fill writes
        // there.
        if (used.size() < base + count) {
            used.resize(base + count, false);
        }
        std::fill(used.begin() + base, used.begin() + base + count, true);

        ShaderConstant constant;
        constant.name = member.name;
        // Integers and booleans are listed as float registers too, since the GLSL reads them from
        // the same vec4 array; their real type is kept in constant.type.
        constant.registerSet = D3DXRS_FLOAT4;
        constant.registerIndex = base;
        constant.registerCount = count;
        constant.elements = elements;
        const ValueType& t = member.type;
        // A bool constant arrives as uint, so the type name in the source has to tell the two
        // apart. The prefix test also accepts bool2 to bool4.
        bool isBool = t.base == SPVC_BASETYPE_BOOLEAN ||
                      (t.base == SPVC_BASETYPE_UINT32 && member.declared && member.declared->typeName.rfind("bool", 0) == 0);
        constant.type = isBool ? D3DXPT_BOOL
                        : (t.base == SPVC_BASETYPE_INT32 || t.base == SPVC_BASETYPE_UINT32) ? D3DXPT_INT
                                                                                               : D3DXPT_FLOAT;
        if (t.columns > 1) {
            constant.parameterClass = member.hlslColumnMajor ? D3DXPC_MATRIX_COLUMNS : D3DXPC_MATRIX_ROWS;
            constant.rows = t.columns;  // HLSL rows are GLSL columns
            constant.columns = t.size;
        } else {
            constant.parameterClass = t.size == 1 ? D3DXPC_SCALAR : D3DXPC_VECTOR;
            constant.rows = 1;
            constant.columns = t.size;
        }
        if (member.declared && !member.declared->initialValue.empty()) {
            // Whole registers, so components the constant does not cover stay 0.
            constant.defaultValue.assign(size_t(count) * 4, 0.0f);
            const std::vector<float>& v = member.declared->initialValue;
            // Initialisers list the values row by row, element by element.
            size_t k = 0;
            // Example: float2x3 with the values 1 to 6. The 4 has k = 3, row 1 and column 0. When
            // column_major it goes to register 0, component 1 (y); when row_major it goes to
            // register 1, component 0 (x).
            for (unsigned e = 0; e < elements; ++e) {
                for (unsigned r = 0; r < constant.rows; ++r) {
                    for (unsigned c = 0; c < constant.columns; ++c, ++k) {
                        // A short initialiser is filled up with zeros, and values beyond the
                        // constant's size are not read.
                        float value = k < v.size() ? v[k] : 0.0f;
                        unsigned reg = e * member.perElement + (constant.parameterClass == D3DXPC_MATRIX_COLUMNS ? c : r);
                        unsigned component = constant.parameterClass == D3DXPC_MATRIX_COLUMNS ? r : c;
                        constant.defaultValue[size_t(reg) * 4 + component] = value;
                    }
                }
            }
        }
        constants.push_back(constant);
        floatRegistersUsed_ = std::max(floatRegistersUsed_, base + count);

        // The loader: the struct member from its registers.
        std::string registers = prefix_ + "uniforms_vec4";
        // One assignment per element, so that arrays are filled through their index.
        for (unsigned e = 0; e < elements; ++e) {
            std::string target = "tv_globals.m" + std::to_string(member.index) +
                                 (t.elements ? "[" + std::to_string(e) + "]" : "");
            unsigned first = base + e * member.perElement;
            // Names a register counted from this element's first one.
            auto reg = [&](unsigned r) { return registers + "[" + std::to_string(first + r) + "]"; };
            std::string value;
            if (t.columns > 1) {
                value = t.glsl() + "(";
                for (unsigned column = 0; column < t.columns; ++column) {
                    value += column ? ", " : "";
                    // Registers hold HLSL columns here while the GLSL constructor wants HLSL rows,
                    // so each GLSL column gathers one component across the registers. For a
                    // float4x3 at c0, column 1 is vec3 of c0.y, c1.y and c2.y.
                    if (member.hlslColumnMajor) {  // register k holds GLSL row k
                        value += "vec" + std::to_string(t.size) + "(";
                        for (unsigned k = 0; k < t.size; ++k) {
                            value += (k ? ", " : "") + reg(k) + "." + "xyzw"[column];
                        }
                        value += ")";
                    } else {  // register k holds GLSL column k
                        // The register already is the GLSL column; the swizzle drops the
                        // components beyond its size.
                        value += reg(column) + swizzle(t.size);
                    }
                }
                value += ")";
            } else {
                value = fromVec4(t, reg(0));
            }
            uniformLoads_ += "    " + target + " = " + value + ";\n";
        }
    }
    return true;
}

// Places samplers as prepareConstants places constants, with those given an s register first, but
// with a register space of their own. A declared array of length 1 passes as a single sampler.
bool Translator::prepareSamplers(const spvc_reflected_resource* list, size_t count, std::string& error) {
    std::vector<bool> used;
    std::vector<std::pair<const spvc_reflected_resource*, const DeclaredGlobal*>> samplers;
    for (size_t i = 0; i < count; ++i) {
        auto declared = globals_.find(list[i].name);
        samplers.push_back({&list[i], declared == globals_.end() ? nullptr : &declared->second});
    }
    std::stable_sort(samplers.begin(), samplers.end(), [](const auto& a, const auto& b) {
        return (a.second && a.second->registerKind == 's') > (b.second && b.second->registerKind == 's');
    });
    for (const auto& [resource, declared] : samplers) {
        spvc_type type = spvc_compiler_get_type_handle(compiler_, resource->type_id);
        unsigned elements = spvc_type_get_num_array_dimensions(type) ? spvc_type_get_array_dimension(type, 0) : 1;
        if (elements != 1) {
            error = "the sampler '" + std::string(resource->name) + "' is an array; declare one sampler each";
            return false;
        }
        unsigned index = allocate(used, 1, declared, 's');
        // The vertex profiles below 3_0 have a limit of 0, so there the first sampler already ends
        // in this error.
        if (index >= profile_.samplers) {
            error = "the sampler '" + std::string(resource->name) + "' needs register s" + std::to_string(index) +
                    ", beyond the " + std::to_string(profile_.samplers) + " samplers of this profile";
            return false;
        }
        if (used.size() <= index) {
            used.resize(index + 1, false);
        }
        used[index] = true;
        // The GLSL name carries stage and register, such as ps_s3, so a sampler's register can be
        // told from its name alone.
        spvc_compiler_set_name(compiler_, resource->id, (prefix_ + "s" + std::to_string(index)).c_str());
        // Without binding and set the sampler is an ordinary uniform, whose texture unit is set
        // from outside the shader.
        spvc_compiler_unset_decoration(compiler_, resource->id, SpvDecorationBinding);
        spvc_compiler_unset_decoration(compiler_, resource->id, SpvDecorationDescriptorSet);

        ShaderConstant constant;
        // Still the source's name: the reflected list was made before the rename above.
        constant.name = resource->name;
        constant.registerSet = D3DXRS_SAMPLER;
        constant.registerIndex = index;
        constant.registerCount = 1;
        constant.parameterClass = D3DXPC_OBJECT;
        switch (spvc_type_get_image_dimension(type)) {
            case SpvDimCube: constant.type = D3DXPT_SAMPLERCUBE; break;
            case SpvDim3D: constant.type = D3DXPT_SAMPLER3D; break;
            case SpvDim1D: constant.type = D3DXPT_SAMPLER1D; break;
            // Image kinds not named above are listed as 2D samplers.
            default: constant.type = D3DXPT_SAMPLER2D; break;
        }
        constants.push_back(constant);
    }
    return true;
}

// Turns inputs into plain globals named tv_in_0, tv_in_1 and so on, and writes the statements that
// fill them from attributes, built-ins or varyings. The translated code keeps reading its own
// type, while the sources are vec4 as in Direct3D.
bool Translator::prepareInputs(const spvc_reflected_resource* list, size_t count, std::string& error) {
    for (size_t i = 0; i < count; ++i) {
        ValueType type = valueType(compiler_, list[i].type_id);
        std::string semanticText = semanticOf(list[i]);
        Semantic semantic = parseSemantic(semanticText);
        std::string name = "tv_in_" + std::to_string(i);
        if (type.columns > 1 || type.arrayOfArrays) {
            error = "the input '" + std::string(list[i].name) + "' is a matrix or an array of arrays; give it as vectors";
            return false;
        }
        spvc_compiler_set_name(compiler_, list[i].id, name.c_str());
        interfaceNames_.insert(name);
        interfaceTypes_[name] = type;
        // An array (float2 coords[8] : TEXCOORD0) takes one register a
        // element, from the semantic's index on.
        ValueType elementType = type;
        // The loads convert one element at a time, so they need the type without its length.
        elementType.elements = 0;
        const unsigned firstIndex = semantic.index;
        for (unsigned element = 0; element < std::max(type.elements, 1u); ++element) {
            if (type.elements) {
                // An array of three at TEXCOORD2 reads gl_TexCoord[2], [3] and [4]. The text is
                // rebuilt as well, because error messages and varying names use it.
                semantic.index = firstIndex + element;
                semanticText = semantic.name + std::to_string(semantic.index);
            }
            std::string source;
            if (!profile_.pixelShader) {
                // Vertex declarations know usages 0 to 13 and indices 0 to 15. This refuses
                // unknown names and the pixel-only usages from 100 up, and it guarantees that the
                // casts to uint8_t below lose nothing.
                if (semantic.usage < 0 || semantic.usage > kSample || semantic.index > 15) {
                    error = "the vertex input '" + std::string(list[i].name) + "' has the semantic '" + semanticText +
                            "', which is no vertex declaration usage";
                    return false;
                }
                // Built from the parsed parts, so POSITION and POSITION0 both give tv_a_POSITION0.
                // The same name goes into inputs, which ties the attribute to its usage and index.
                std::string attribute = "tv_a_" + semantic.name + std::to_string(semantic.index);
                d3d9::shaders::CompiledInput input{};
                input.usage = uint8_t(semantic.usage);
                input.usageIndex = uint8_t(semantic.index);
                std::snprintf(input.name, sizeof input.name, "%s", attribute.c_str());
                inputs.push_back(input);
                attributeDeclarations_ += "in vec4 " + attribute + ";\n";
                source = attribute;
            } else if (semantic.usage == kColor && semantic.index < 2) {
                // The compatibility built-ins are also what the fixed-function vertex stage
                // writes, so such a pixel shader can run without a vertex shader. COLOR2 and up
                // have no built-in and take the varying branch.
                source = semantic.index ? "gl_SecondaryColor" : "gl_Color";
            } else if (semantic.usage == kTexCoord && semantic.index < 8) {
                source = "gl_TexCoord[" + std::to_string(semantic.index) + "]";
            } else if (semantic.usage == kFog) {
                // The fog coordinate is a single float; widening it lets fromVec4 apply its
                // swizzle as with the other sources.
                source = "vec4(gl_FogFragCoord, 0.0, 0.0, 1.0)";
            } else if (semantic.usage == kFace) {
                // VFACE is a float whose sign tells the side, positive for the front.
                source = "vec4(gl_FrontFacing ? 1.0 : -1.0)";
            } else if (semantic.usage == kPixelPosition || semantic.usage == kPosition) {
                source = "gl_FragCoord";
            } else {
                // Any other semantic (NORMAL, TANGENT, ...) travels in a varying of
                // its own, which the vertex half compiled here writes.
                std::string varying = "tv_v_" + upper(semanticText);
                // Vertex output and pixel input meet through this name, so prepareOutputs must
                // build it in the same way.
                varyingDeclarations_ += "in vec4 " + varying + ";\n";
                source = varying;
            }
            const std::string target = type.elements ? name + "[" + std::to_string(element) + "]" : name;
            // A float3 NORMAL of a vertex shader gives tv_in_0 = vec3(tv_a_NORMAL0.xyz) when it is
            // the first input.
            loads_ += "    " + target + " = " + fromVec4(elementType, source) + ";\n";
        }
    }
    return true;
}

// The counterpart of prepareInputs: outputs become globals named tv_out_0 and so on, and the
// statements collected here copy them to their real targets after the shader has run.
bool Translator::prepareOutputs(const spvc_reflected_resource* list, size_t count, std::string& error) {
    for (size_t i = 0; i < count; ++i) {
        ValueType type = valueType(compiler_, list[i].type_id);
        std::string semanticText = semanticOf(list[i]);
        Semantic semantic = parseSemantic(semanticText);
        std::string name = "tv_out_" + std::to_string(i);
        if (type.columns > 1 || type.elements) {
            error = "the output '" + std::string(list[i].name) + "' is a matrix or an array; give it as vectors";
            return false;
        }
        spvc_compiler_set_name(compiler_, list[i].id, name.c_str());
        interfaceNames_.insert(name);
        interfaceTypes_[name] = type;
        std::string value = toVec4(type, name);
        if (profile_.pixelShader) {
            if (semantic.usage == kColor && semantic.index < 4) {
                // Colours are held back by index instead of being stored at once, since the target
                // depends on how many there are, which is known after the loop.
                if (colourOutputs_.size() <= semantic.index) {
                    colourOutputs_.resize(semantic.index + 1);
                }
                colourOutputs_[semantic.index] = value;
            } else if (semantic.usage == kDepth) {
                // toVec4 gives a vec4, but the depth, fog and point size built-ins are single
                // floats, hence the .x.
                stores_ += "    gl_FragDepth = " + value + ".x;\n";
            } else {
                error = "the pixel shader output '" + semanticText + "' is neither COLORn nor DEPTH";
                return false;
            }
        } else if (semantic.usage == kPosition || semantic.usage == kPositionT) {
            stores_ += "    gl_Position = " + value + ";\n";
        } else if (semantic.usage == kColor && semantic.index < 2) {
            // The limits of 2 colours and 8 texture coordinates must agree with those in
            // prepareInputs; otherwise one stage would use a built-in and the other a varying.
            stores_ += std::string("    ") + (semantic.index ? "gl_FrontSecondaryColor" : "gl_FrontColor") + " = " +
                       value + ";\n";
        } else if (semantic.usage == kTexCoord && semantic.index < 8) {
            stores_ += "    gl_TexCoord[" + std::to_string(semantic.index) + "] = " + value + ";\n";
        } else if (semantic.usage == kFog) {
            stores_ += "    gl_FogFragCoord = " + value + ".x;\n";
        } else if (semantic.usage == kPointSize) {
            stores_ += "    gl_PointSize = " + value + ".x;\n";
        } else {
            std::string varying = "tv_v_" + upper(semanticText);
            varyingDeclarations_ += "out vec4 " + varying + ";\n";
            stores_ += "    " + varying + " = " + value + ";\n";
        }
    }
    // GLSL does not let a shader write both gl_FragColor and gl_FragData, so one form is chosen
    // for the whole shader. Size 1 means COLOR0 alone, and gl_FragColor goes to every enabled draw
    // buffer.
    if (colourOutputs_.size() == 1) {
        stores_ += "    gl_FragColor = " + colourOutputs_[0] + ";\n";
    } else {
        for (size_t n = 0; n < colourOutputs_.size(); ++n) {
            // Gaps are skipped: COLOR0 and COLOR2 make three entries, of which the middle one is
            // empty. A vertex shader has none, so this loop does nothing for it.
            if (!colourOutputs_[n].empty()) {
                stores_ += "    gl_FragData[" + std::to_string(n) + "] = " + colourOutputs_[n] + ";\n";
            }
        }
    }
    return true;
}

// Reflects the module and runs the four prepare steps, stopping at the first error. It is meant to
// run once per Translator, as the steps append to what is there.
bool Translator::prepare(std::string& error) {
    spvc_set active = nullptr;
    spvc_resources resources = nullptr;
    // Limits the lists below to variables the shader uses, so an unused sampler or input takes no
    // register or attribute.
    if (spvc_compiler_get_active_interface_variables(compiler_, &active) != SPVC_SUCCESS ||
        spvc_compiler_create_shader_resources_for_active_variables(compiler_, &resources, active) != SPVC_SUCCESS) {
        error = "the compiled shader cannot be reflected";
        return false;
    }
    const spvc_reflected_resource* list = nullptr;
    size_t count = 0;
    spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_UNIFORM_BUFFER, &list, &count);
    for (size_t i = 0; i < count; ++i) {
        // A shader without constants has no buffer at all; then no registers are used and finish
        // leaves the uniform array out.
        if (i > 0) {
            error = "constant buffers beside the global constants are not taken by Direct3D 9 shaders";
            return false;
        }
        if (!prepareConstants(list[i], error)) {
            return false;
        }
    }
    spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_SAMPLED_IMAGE, &list, &count);
    if (!prepareSamplers(list, count, error)) {
        return false;
    }
    spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_SEPARATE_IMAGE, &list, &count);
    // The next query overwrites count, so the number of images has to be kept for the sum.
    size_t separate = count;
    spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_SEPARATE_SAMPLERS, &list, &count);
    if (separate + count > 0) {
        error = "textures and samplers declared apart (Texture2D, SamplerState) are Direct3D 10 style; use sampler2D";
        return false;
    }
    spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_STAGE_INPUT, &list, &count);
    if (!prepareInputs(list, count, error)) {
        return false;
    }
    spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_STAGE_OUTPUT, &list, &count);
    return prepareOutputs(list, count, error);
}

// Edits the printed GLSL line by line, then appends the declarations and the new main. It depends
// on the exact spelling SPIRV-Cross uses for the lines it looks for; others pass through
// unchanged.
std::string Translator::finish(std::string body) const {
    // Matches lines such as "layout(location = 0) in vec3 tv_in_0;". The first group is the name
    // and the second the array length, if there is one.
    static const std::regex interfaceDeclaration(
        R"(^\s*(?:layout\([^)]*\)\s*)?(?:(?:flat|noperspective|centroid|smooth)\s+)*(?:in|out)\s+\w+\s+(tv_(?:in|out)_\d+)(\[\d+\])?\s*;\s*$)");
    std::istringstream lines(body);
    std::string line, out;
    bool versionSeen = false;
    while (std::getline(lines, line)) {
        std::smatch match;
        if (!versionSeen && line.rfind("#version", 0) == 0) {
            // The core profile lacks gl_Color, gl_TexCoord and the other old built-ins the loads
            // and stores use.
            out += "#version 330 compatibility\n";
            versionSeen = true;
        } else if (std::regex_match(line, match, interfaceDeclaration) && interfaceNames_.count(match[1])) {
            // Becomes "vec3 tv_in_0;". GLSL forbids writing to an in variable, and the new main
            // has to fill it, so it must be a plain global.
            out += interfaceTypes_.at(match[1]).glsl() + " " + match[1].str() + match[2].str() + ";\n";
        } else if (line == "uniform tv_Globals tv_globals;") {
            // A uniform cannot be assigned either. As a plain global, the struct can be filled
            // from the register array at the start of main.
            out += "tv_Globals tv_globals;\n";
        } else if (line == "void main()") {
            out += "void tv_main()\n";
        } else {
            out += line + "\n";
        }
    }
    // These can follow the translated body because the new main alone refers to them.
    out += "\n" + attributeDeclarations_ + varyingDeclarations_;
    // GLSL has no arrays of length 0.
    if (floatRegistersUsed_ > 0) {
        out += "uniform vec4 " + prefix_ + "uniforms_vec4[" + std::to_string(floatRegistersUsed_) + "];\n";
    }
    // Loads must come before tv_main, which reads the globals they fill, and stores after it, as
    // they read the outputs it wrote.
    out += "\nvoid main()\n{\n" + uniformLoads_ + loads_ + "    tv_main();\n" + stores_ + "}\n";
    return out;
}

}  // namespace

// Looks up a profile's version and its limits of float registers and samplers. Names are compared
// exactly, so "VS_2_0" is not found; profile is left untouched when the result is false.
bool parseProfile(const std::string& name, ShaderProfile& profile) {
    static const struct {
        const char* name;
        bool pixel;
        unsigned major, minor, floats, samplers;
    } profiles[] = {
        {"vs_1_1", false, 1, 1, 96, 0},   {"vs_2_0", false, 2, 0, 256, 0},  {"vs_2_a", false, 2, 0, 256, 0},
        {"vs_2_sw", false, 2, 0, 256, 0}, {"vs_3_0", false, 3, 0, 256, 4},  {"vs_3_sw", false, 3, 0, 256, 4},
        {"ps_1_1", true, 1, 1, 8, 4},     {"ps_1_2", true, 1, 2, 8, 4},     {"ps_1_3", true, 1, 3, 8, 4},
        {"ps_1_4", true, 1, 4, 8, 6},     {"ps_2_0", true, 2, 0, 32, 16},   {"ps_2_a", true, 2, 0, 32, 16},
        {"ps_2_b", true, 2, 0, 32, 16},   {"ps_2_sw", true, 2, 0, 32, 16},  {"ps_3_0", true, 3, 0, 224, 16},
        {"ps_3_sw", true, 3, 0, 224, 16},
    };
    for (const auto& p : profiles) {
        if (name == p.name) {
            profile = {p.pixel, p.major, p.minor, p.floats, p.samplers};
            return true;
        }
    }
    return false;
}

// On failure the result has its error set and an empty source; on success it carries the source,
// the vertex inputs and the constants.
Translation translateSpirv(const std::vector<uint32_t>& words, const ShaderProfile& profile,
                           const std::map<std::string, DeclaredGlobal>& globals) {
    Translation translation;
    Context context;
    spvc_parsed_ir ir = nullptr;
    spvc_compiler compiler = nullptr;
    spvc_compiler_options options = nullptr;
    // Each call needs what the one before produced, and the chain stops at the first failure. The
    // compiler takes over the parsed module, so ir is not used again.
    if (spvc_context_create(&context.context) != SPVC_SUCCESS ||
        spvc_context_parse_spirv(context.context, words.data(), words.size(), &ir) != SPVC_SUCCESS ||
        spvc_context_create_compiler(context.context, SPVC_BACKEND_GLSL, ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP,
                                     &compiler) != SPVC_SUCCESS ||
        spvc_compiler_create_compiler_options(compiler, &options) != SPVC_SUCCESS) {
        translation.error = "the compiled shader cannot be read back: " +
                            std::string(context.context ? spvc_context_get_last_error_string(context.context) : "");
        return translation;
    }
    spvc_compiler_options_set_uint(options, SPVC_COMPILER_OPTION_GLSL_VERSION, 330);
    spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ES, SPVC_FALSE);
    // Prints the constant block as "uniform tv_Globals tv_globals;", a struct in place of a block,
    // which is the line finish turns into a plain global.
    spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_EMIT_UNIFORM_BUFFER_AS_PLAIN_UNIFORMS, SPVC_TRUE);
    spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ENABLE_420PACK_EXTENSION, SPVC_FALSE);
    // The options have no effect on the compiler until they are installed.
    spvc_compiler_install_compiler_options(compiler, options);

    Translator translator(compiler, profile, globals);
    // Has to come before the compile below, which prints the names and decorations as prepare left
    // them.
    if (!translator.prepare(translation.error)) {
        return translation;
    }
    const char* body = nullptr;
    if (spvc_compiler_compile(compiler, &body) != SPVC_SUCCESS || !body) {
        translation.error = "the shader cannot be written as GLSL: " +
                            std::string(spvc_context_get_last_error_string(context.context));
        return translation;
    }
    // body belongs to the context; finish takes it as a std::string, so the source no longer
    // depends on it once the context is destroyed.
    translation.shader.source = translator.finish(body);
    translation.shader.inputs = translator.inputs;
    translation.constants = std::move(translator.constants);
    return translation;
}

}  // namespace platform::d3dx9
