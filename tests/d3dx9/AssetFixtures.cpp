/*
 * Produces the bytes the asset tests read: .dds images, binary .x token streams and one text .x
 * scene. ddsFile has writeDdsHeader lay down the header, then appends the level data itself.
 * XBinary starts from a sixteen-byte header and grows one byte vector through chained calls, so
 * the order of the calls is the order of the file. Nothing checks that the tokens make sense
 * together: the caller pairs open with close and picks valid ids.
 */
#include "AssetFixtures.h"

#include <cstring>

#include "d3dx9/texture/PixelFormat.h"

namespace d3dx9test {

using namespace platform::d3dx9;

std::vector<uint8_t> ddsFile(DdsKind kind, D3DFORMAT format, uint32_t width, uint32_t height, uint32_t depth,
                             uint32_t levels) {
    DdsImage image;
    image.kind = kind;
    image.format = format;
    image.width = width, image.height = height, image.depth = depth, image.levelCount = levels;
    std::vector<uint8_t> out;
    writeDdsHeader(image, out);
    const uint32_t faces = kind == DdsKind::Cube ? 6 : 1;
    size_t counter = 0;
    // A face carries its whole mip chain before the next face begins, so the sizes restart from
    // the top level here.
    for (uint32_t f = 0; f < faces; ++f) {
        uint32_t w = width, h = height, d = depth;
        for (uint32_t l = 0; l < levels; ++l) {
            // Sizes are per format, not per pixel: 8 x 4 in DXT1 is one row of two 8-byte blocks,
            // 16 bytes.
            const size_t bytes = rowBytes(format, w) * rowCount(format, h) * d;
            for (size_t i = 0; i < bytes; ++i) {
                // The counter runs on across levels and faces. As 251 is prime, the pattern does
                // not fall in step with power-of-two sizes: byte 256 holds 5, not 0.
                out.push_back(uint8_t(counter++ % 251));
            }
            w = w > 1 ? w / 2 : 1, h = h > 1 ? h / 2 : 1, d = d > 1 ? d / 2 : 1;
        }
    }
    return out;
}

std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

XBinary::XBinary(bool doubles) : doubles(doubles) {
    const char* header = doubles ? "xof 0303bin 0064" : "xof 0303bin 0032";
    data.assign(header, header + 16);
}

// Writes the low byte first whatever the host's byte order: put(0x0102, 2) appends 02 01. count
// may be at most 4, since a shift by 32 is undefined.
void XBinary::put(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
        data.push_back(uint8_t(value >> (8 * i)));
    }
}

XBinary& XBinary::token(uint16_t id) {
    put(id, 2);
    return *this;
}

XBinary& XBinary::name(const std::string& text) {
    token(1);
    put(uint32_t(text.size()), 4);
    data.insert(data.end(), text.begin(), text.end());
    return *this;
}

XBinary& XBinary::string(const std::string& text) {
    token(2);
    put(uint32_t(text.size()), 4);
    data.insert(data.end(), text.begin(), text.end());
    return token(20);  // its terminator, a semicolon
}

XBinary& XBinary::open() { return token(10); }
XBinary& XBinary::close() { return token(11); }

XBinary& XBinary::integers(std::initializer_list<uint32_t> values) {
    token(6);
    put(uint32_t(values.size()), 4);
    for (uint32_t v : values) {
        put(v, 4);
    }
    return *this;
}

XBinary& XBinary::floats(std::initializer_list<double> values) {
    token(7);
    put(uint32_t(values.size()), 4);
    for (double v : values) {
        if (doubles) {
            // The low half goes first, so both calls together give eight little-endian bytes; 1.0
            // ends in F0 3F. The width must match the header's 0064.
            uint64_t bits;
            std::memcpy(&bits, &v, 8);
            put(uint32_t(bits), 4);
            put(uint32_t(bits >> 32), 4);
        } else {
            float f = float(v);
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            put(bits, 4);
        }
    }
    return *this;
}

// The sides share eight corners, while normals have an index list of their own. Sides 0 and 1 use
// Red by reference, the other four the inline material.
const char* const kTextCube = R"(xof 0302txt 0032
// A cube of our own, written the way exporters write them.
template Vector {
 <3D82AB5E-62DA-11cf-AB39-0020AF71E433>
 FLOAT x;
 FLOAT y;
 FLOAT z;
}

Material Red {
  1.000000;0.000000;0.000000;1.000000;;
  8.000000;
  1.000000;1.000000;1.000000;;
  0.000000;0.000000;0.000000;;
}

Frame Root {
  FrameTransformMatrix {
    1.0,0.0,0.0,0.0,
    0.0,1.0,0.0,0.0,
    0.0,0.0,1.0,0.0,
    10.0,0.0,0.0,1.0;;
  }
  Mesh Cube {
    8;
    -1.0;-1.0;-1.0;, -1.0;1.0;-1.0;, 1.0;1.0;-1.0;, 1.0;-1.0;-1.0;,
    -1.0;-1.0;1.0;, -1.0;1.0;1.0;, 1.0;1.0;1.0;, 1.0;-1.0;1.0;;
    6;
    4;0,1,2,3;,
    4;7,6,5,4;,
    4;4,5,1,0;,
    4;3,2,6,7;,
    4;1,5,6,2;,
    4;4,0,3,7;;
    MeshNormals {
      6;
      0.0;0.0;-1.0;, 0.0;0.0;1.0;, -1.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;, 0.0;-1.0;0.0;;
      6;
      4;0,0,0,0;,
      4;1,1,1,1;,
      4;2,2,2,2;,
      4;3,3,3,3;,
      4;4,4,4,4;,
      4;5,5,5,5;;
    }
    MeshTextureCoords {
      8;
      0.0;1.0;, 0.0;0.0;, 1.0;0.0;, 1.0;1.0;,
      1.0;1.0;, 1.0;0.0;, 0.0;0.0;, 0.0;1.0;;
    }
    MeshMaterialList {
      2;
      6;
      0,0,1,1,1,1;;
      { Red }
      Material {
        0.0;0.0;1.0;0.5;;
        0.0;
        0.0;0.0;0.0;;
        0.0;0.0;0.0;;
        TextureFilename {
          "checker.png";
        }
      }
    }
  }
}
)";

}  // namespace d3dx9test
