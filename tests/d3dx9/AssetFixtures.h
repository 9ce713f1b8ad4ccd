// Small files built in the tests: .dds files of every kind and .x files in
// both encodings, so each test shows the bytes it reads.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "d3dx9/texture/DdsFile.h"

namespace d3dx9test {

// A .dds file of that layout whose level bytes count up from 0 (byte i of the
// data is i mod 251), so a test can tell where each level starts.
std::vector<uint8_t> ddsFile(platform::d3dx9::DdsKind kind, D3DFORMAT format, uint32_t width, uint32_t height,
                             uint32_t depth, uint32_t levels);

// The bytes of a text: the .x tests keep their fixtures as strings.
std::vector<uint8_t> bytesOf(const std::string& text);

// A binary .x file written token by token.
class XBinary {
public:
    explicit XBinary(bool doubles = false);
    XBinary& name(const std::string& text);
    XBinary& string(const std::string& text);
    XBinary& open();
    XBinary& close();
    XBinary& integers(std::initializer_list<uint32_t> values);
    XBinary& floats(std::initializer_list<double> values);
    XBinary& token(uint16_t id);
    const std::vector<uint8_t>& bytes() const { return data; }

private:
    void put(uint32_t value, int count);
    std::vector<uint8_t> data;
    bool doubles;
};

// A unit cube's six sides as quads in text .x: normals, texture coordinates,
// two materials (the second with a texture), inside a Frame moved by (10, 0, 0).
extern const char* const kTextCube;

}  // namespace d3dx9test
