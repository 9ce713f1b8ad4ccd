// Feeds a vertex half's inputs from the streams: each input reads the
// declaration's element of its usage and index from that element's stream,
// or gets Direct3D's value for a missing element (opaque white for COLOR0,
// black for COLOR1, (0, 0, 0, 1) otherwise). What was bound last is kept so
// that draws with the same half, declaration and streams bind nothing
// (platform-internal).
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstdint>

#include "d3d9/pipeline/Stage.h"
#include "d3d9/resources/VertexDeclaration.h"

namespace platform::d3d9 {

// Where GL reads one stream: buffer, byte offset, stride, and the attribute
// divisor (0 per vertex, n per n instances; a huge one repeats the first
// element for every vertex, as a stride of 0 does in Direct3D).
struct StreamSlot {
    GLuint buffer = 0;
    GLintptr offset = 0;
    GLsizei stride = 0;
    GLuint divisor = 0;
    bool operator==(const StreamSlot&) const = default;
};
using StreamSlots = std::array<StreamSlot, 16>;

// The divisor that makes every vertex and instance read element 0.
inline constexpr GLuint kRepeatFirstElement = 0x7fffffff;

class AttributeBinder {
public:
    void bind(const Stage& half, const VertexDeclaration& declaration, const StreamSlots& streams);
    // Something else changed the attribute state: bind everything next time.
    void forget() { boundHalf = 0; }

private:
    uint64_t boundHalf = 0;
    uint64_t boundDeclaration = 0;
    StreamSlots boundStreams{};
};

}  // namespace platform::d3d9
