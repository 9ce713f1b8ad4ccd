// What an effect file declares, as the effect parser reads it: parameters
// with their types, semantics, annotations and initial values, techniques
// with their passes and state assignments, the functions passes compile, and
// the HLSL left for the shader compiler once the effect-only parts are gone.
#pragma once

#include <string>
#include <vector>

#include "d3dx9/effect/FxLexer.h"
#include "d3dx9shader.h"

namespace platform::d3dx9::fx {

struct ValueShape {
    D3DXPARAMETER_CLASS parameterClass = D3DXPC_SCALAR;
    D3DXPARAMETER_TYPE type = D3DXPT_FLOAT;
    UINT rows = 1;
    UINT columns = 1;
    UINT elements = 0;  // 0: not an array
    UINT values() const { return rows * columns * (elements ? elements : 1); }
    bool numeric() const { return parameterClass != D3DXPC_OBJECT && parameterClass != D3DXPC_STRUCT; }
};

// Parses "float", "float4", "float4x4", "int2", "bool", "matrix", "texture",
// "sampler2D", "string", ...; false for a type an effect parameter cannot have.
bool shapeOfType(const std::string& typeName, bool rowMajor, ValueShape& shape);

struct Annotation {
    std::string name;
    ValueShape shape;
    std::vector<float> numbers;
    std::string text;  // a string annotation's value
};

// The right-hand side of a state assignment.
struct StateValue {
    enum class Kind { Numbers, Name, Reference, Compile, Null } kind = Kind::Numbers;
    std::vector<double> numbers;  // doubles, so 0xFFFFFFFF stays exact
    std::string name;      // an enumeration value or a parameter (Name, Reference)
    std::string profile;   // Compile: "vs_2_0", ...
    std::string function;  // Compile: the entry function
    std::vector<std::string> arguments;  // Compile: the bound arguments' source text
};

struct StateAssignment {
    std::string name;  // as written ("AlphaBlendEnable", "MinFilter", ...)
    UINT index = 0;    // the [n] after the name
    StateValue value;
    Place place;
};

struct ParameterDeclaration {
    std::string name;
    std::string semantic;
    ValueShape shape;
    bool shared = false;
    std::vector<Annotation> annotations;
    std::vector<float> initial;         // numbers of a constant initialiser
    std::string initialText;            // a string parameter's value
    std::vector<StateAssignment> samplerStates;  // a sampler's sampler_state block
    StateValue shader;                  // a VertexShader/PixelShader parameter's compile expression
    Place place;
};

struct PassDeclaration {
    std::string name;
    std::vector<Annotation> annotations;
    std::vector<StateAssignment> states;
    Place place;
};

struct TechniqueDeclaration {
    std::string name;
    std::vector<Annotation> annotations;
    std::vector<PassDeclaration> passes;
    Place place;
};

struct FunctionParameter {
    std::string text;  // the declaration as written ("float2 uv : TEXCOORD0", "out float4 c : COLOR")
    std::string name;
    bool uniform = false;  // takes a value bound by a compile expression
};

struct FunctionDeclaration {
    std::string name;
    std::string returnType;
    std::string returnSemantic;
    std::vector<FunctionParameter> parameters;
    Place place;
};

struct EffectDescription {
    std::vector<std::string> files;  // the names the Places point to
    std::string hlsl;  // the source with techniques, annotations and effect-only declarations blanked
    std::vector<ParameterDeclaration> parameters;
    std::vector<TechniqueDeclaration> techniques;
    std::vector<FunctionDeclaration> functions;
};

// Reads preprocessed effect source; on failure error holds one message line.
bool parseEffect(const std::string& source, const std::string& fileName, EffectDescription& effect,
                 std::string& error);

}  // namespace platform::d3dx9::fx
