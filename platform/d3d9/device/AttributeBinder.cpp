/*
 * Sets up GL vertex attributes for one vertex half by matching its inputs to declaration elements
 * and their streams. The ids and streams of the last full bind are remembered, and a call that
 * matches them returns early.
 */
#include "d3d9/device/AttributeBinder.h"

#include "d3d9/resources/VertexFormat.h"

namespace platform::d3d9 {

namespace {

// GL guarantees at least 16 vertex attributes; inputs at higher locations are skipped, which also
// keeps `used` in bounds.
constexpr GLuint kLocations = 16;

// An input the declaration does not supply: 0 for a shader; for the
// fixed-function half a white diffuse, a black specular and w = 1.
void bindDefault(const VertexInput& input, bool fixedFunction) {
    // With its array disabled, an attribute takes the constant set by glVertexAttrib4f for every
    // vertex.
    glDisableVertexAttribArray(input.location);
    if (!fixedFunction) {
        glVertexAttrib4f(input.location, 0.0f, 0.0f, 0.0f, 0.0f);
    } else if (input.usage == D3DDECLUSAGE_COLOR) {
        const float shade = input.usageIndex == 0 ? 1.0f : 0.0f;
        glVertexAttrib4f(input.location, shade, shade, shade, shade);
    } else {
        glVertexAttrib4f(input.location, 0.0f, 0.0f, 0.0f, 1.0f);
    }
}

}  // namespace

void AttributeBinder::bind(const Stage& half, const VertexDeclaration& declaration, const StreamSlots& streams) {
    if (boundHalf == half.id() && boundDeclaration == declaration.id() && boundStreams == streams) {
        return;
    }
    bool used[kLocations] = {};
    // Tracks the binding within this call only. Streams without a buffer never get that far, so
    // the first real one always binds.
    GLuint arrayBuffer = 0;
    for (const VertexInput& input : half.inputs()) {
        if (input.location >= kLocations) {
            continue;
        }
        used[input.location] = true;
        const D3DVERTEXELEMENT9* element = declaration.find(input.usage, input.usageIndex);
        const StreamSlot* stream = element != nullptr ? &streams[element->Stream] : nullptr;
        if (stream == nullptr || stream->buffer == 0) {
            bindDefault(input, half.fixedFunction());
            continue;
        }
        if (stream->buffer != arrayBuffer) {
            glBindBuffer(GL_ARRAY_BUFFER, stream->buffer);
            arrayBuffer = stream->buffer;
        }
        const AttributeFormat format = attributeFormat(element->Type);
        glEnableVertexAttribArray(input.location);
        // GL records the currently bound array buffer with the pointer, which here is a byte
        // offset: stream offset 256 plus element offset 12 reads from 268.
        glVertexAttribPointer(input.location, format.size, format.type, format.normalized, stream->stride,
                              reinterpret_cast<const void*>(stream->offset + GLintptr(element->Offset)));
        // Set every time, because a location keeps the divisor of an earlier bind.
        glVertexAttribDivisor(input.location, stream->divisor);
    }
    // Arrays enabled for an earlier half would otherwise stay on and still be fetched from their
    // old buffers.
    for (GLuint location = 0; location < kLocations; ++location) {
        if (!used[location]) {
            glDisableVertexAttribArray(location);
        }
    }
    boundHalf = half.id();
    boundDeclaration = declaration.id();
    boundStreams = streams;
}

}  // namespace platform::d3d9
