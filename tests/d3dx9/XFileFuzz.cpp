// The .x reader over any bytes, text or binary; what it accepts must index
// within its own vertices.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "d3dx9/mesh/XFileReader.h"

using namespace platform::d3dx9;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MeshData mesh;
    std::string error;
    if (readXFile(data, size, mesh, error)) {
        for (uint32_t index : mesh.indices) {
            if (index >= mesh.vertexCount()) {
                std::abort();
            }
        }
        if (mesh.attributes.size() != mesh.faceCount()) {
            std::abort();
        }
    }
    return 0;
}
