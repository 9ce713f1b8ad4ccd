// Vertex and pixel shaders and the constants of both stages. The constants
// are recorded here for whichever program draws next to upload.
#include <algorithm>

#include "d3d9/device/Device.h"
#include "d3d9/shaders/ShaderObject.h"

namespace platform::d3d9 {

namespace {

// Copies count registers of width values each from source into the registers
// starting at start; false when they reach past the end.
template <typename Register, typename Value, size_t Count>
bool storeRegisters(std::array<Register, Count>& registers, UINT start, const Value* source, UINT count,
                    Version& version) {
    // The sum is taken in 64 bits so a huge start cannot wrap round: start 0xFFFFFFFF with count 2
    // gives 4294967297 and is refused, where 32 bits would give 1 and pass. Nothing is written on
    // failure.
    if (source == nullptr || uint64_t(start) + count > Count) {
        return false;
    }
    // Values per register, so start counts registers while the copy counts values. With four
    // floats to a register, start 10 and count 2 cover values 40 to 47.
    const size_t width = sizeof(Register) / sizeof(Value);
    auto* first = reinterpret_cast<Value*>(registers.data() + start);
    // The version moves only when some value differs, so setting the same constants again leaves
    // it alone. A float NaN never equals itself and so counts as a change. A count of 0 succeeds
    // without a change.
    if (!std::equal(source, source + size_t(count) * width, first)) {
        std::copy(source, source + size_t(count) * width, first);
        ++version;
    }
    return true;
}

// The reading twin of storeRegisters, with the same bounds rule. On failure out is left untouched.
template <typename Register, typename Value, size_t Count>
bool loadRegisters(const std::array<Register, Count>& registers, UINT start, Value* out, UINT count) {
    if (out == nullptr || uint64_t(start) + count > Count) {
        return false;
    }
    const size_t width = sizeof(Register) / sizeof(Value);
    const auto* first = reinterpret_cast<const Value*>(registers.data() + start);
    std::copy(first, first + size_t(count) * width, out);
    return true;
}

HRESULT answer(bool done) { return done ? D3D_OK : D3DERR_INVALIDCALL; }

}  // namespace

// Drops what the device holds for a shader that is going away. The shader must still be alive
// here, since its stage ids are read after it leaves liveShaders.
void Device::forget(shaders::LiveShader* shader) {
    liveShaders.erase(shader);
    // Asked once for the whole loop; the linker is told the result because GL calls need a current
    // context.
    const bool current = makeCurrent();
    for (uint64_t id : shader->stageIds()) {
        linker.forget(id, current);
    }
    // The current program may have been one of them.
    program = nullptr;
    // Both cached pointers are cleared so that the next applyProgram looks its halves up again and
    // calls glUseProgram. A stale program pointer could otherwise compare equal to a new program
    // and skip that call.
    vertexHalf = nullptr;
}

// ---- Vertex shaders ----

HRESULT Device::CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader) {
    return shaders::createVertexShader(this, function, shader);
}

// The flush comes before the swap because batched draws belong to the old shader. The dirty bit is
// set after it, since applying state for a draw clears such bits.
HRESULT Device::SetVertexShader(IDirect3DVertexShader9* shader) {
    if (state.vertexShader != shader) {
        flush();
        state.vertexShader.reset(shader);
        // Vertex and pixel shaders share this one counter, so a change to either moves it.
        ++state.shaderVersion;
        changed(kDirtyProgram);
    }
    return D3D_OK;
}

HRESULT Device::GetVertexShader(IDirect3DVertexShader9** shader) {
    if (shader == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    state.vertexShader.copyTo(shader);
    return D3D_OK;
}

// Software vertex processing addresses kSoftwareVertexConstants float
// registers. The record (what state blocks take and shaders read) holds the
// hardware's first 256; the registers above them are kept beside it, set
// and read back only while software vertex processing is on.
HRESULT Device::SetVertexShaderConstantF(UINT start, const float* data, UINT count) {
    // Draws already batched must see the old constants, so this runs before any write. It also
    // runs for calls that are then refused or change nothing.
    flush();
    auto& constants = state.vertexConstants;
    const uint64_t end = uint64_t(start) + count;
    // Null data takes this path whatever the range, because storeRegisters is what refuses it.
    if (end <= RecordedState::kVertexFloatConstants || data == nullptr) {
        return answer(storeRegisters(constants.floats, start, data, count, constants.floatVersion));
    }
    if (!state.softwareVertexProcessing || end > kSoftwareVertexConstants) {
        return D3DERR_INVALIDCALL;
    }
    // How many registers fall in the record. With a record of 256, start 250 and count 10 give low
    // 6: registers 250 to 255 go to the record and 256 to 259 to softwareConstants[0] to [3].
    // Start 300 gives low 0 and begins at softwareConstants[44].
    const UINT low = start < RecordedState::kVertexFloatConstants ? RecordedState::kVertexFloatConstants - start : 0;
    if (low > 0) {
        storeRegisters(constants.floats, start, data, low, constants.floatVersion);
    }
    // Sized on first use, so devices that never go past the record do not pay for it. Later calls
    // find the size right and keep the contents.
    softwareConstants.resize(kSoftwareVertexConstants - RecordedState::kVertexFloatConstants);
    std::copy(data + size_t(low) * 4, data + size_t(count) * 4,
              softwareConstants[start + low - RecordedState::kVertexFloatConstants].data());
    return D3D_OK;
}

// Splits the range as the setter does, but needs no flush because nothing changes. Both checks
// come before any copy, so a refused call leaves data untouched.
HRESULT Device::GetVertexShaderConstantF(UINT start, float* data, UINT count) {
    const uint64_t end = uint64_t(start) + count;
    if (end <= RecordedState::kVertexFloatConstants || data == nullptr) {
        return answer(loadRegisters(state.vertexConstants.floats, start, data, count));
    }
    if (!state.softwareVertexProcessing || end > kSoftwareVertexConstants) {
        return D3DERR_INVALIDCALL;
    }
    const UINT low = start < RecordedState::kVertexFloatConstants ? RecordedState::kVertexFloatConstants - start : 0;
    if (low > 0) {
        loadRegisters(state.vertexConstants.floats, start, data, low);
    }
    // A read may come before any write, so the storage has to exist here too.
    softwareConstants.resize(kSoftwareVertexConstants - RecordedState::kVertexFloatConstants);
    const float* first = softwareConstants[start + low - RecordedState::kVertexFloatConstants].data();
    std::copy(first, first + size_t(count - low) * 4, data + size_t(low) * 4);
    return D3D_OK;
}

// Integer registers have no software extension: a range past the end of the array is refused in
// either processing mode.
HRESULT Device::SetVertexShaderConstantI(UINT start, const int* data, UINT count) {
    flush();
    auto& constants = state.vertexConstants;
    return answer(storeRegisters(constants.ints, start, data, count, constants.intVersion));
}

HRESULT Device::GetVertexShaderConstantI(UINT start, int* data, UINT count) {
    return answer(loadRegisters(state.vertexConstants.ints, start, data, count));
}

// The BOOLs are compared and stored as given, so 1 and 2 count as different values although both
// mean true.
HRESULT Device::SetVertexShaderConstantB(UINT start, const BOOL* data, UINT count) {
    flush();
    auto& constants = state.vertexConstants;
    return answer(storeRegisters(constants.bools, start, data, count, constants.boolVersion));
}

HRESULT Device::GetVertexShaderConstantB(UINT start, BOOL* data, UINT count) {
    return answer(loadRegisters(state.vertexConstants.bools, start, data, count));
}

// ---- Pixel shaders ----

HRESULT Device::CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) {
    return shaders::createPixelShader(this, function, shader);
}

// Works as SetVertexShader does: flush, swap, then mark the program dirty. A null shader hands the
// stage back to the fixed-function pipeline in applyProgram.
HRESULT Device::SetPixelShader(IDirect3DPixelShader9* shader) {
    if (state.pixelShader != shader) {
        flush();
        state.pixelShader.reset(shader);
        ++state.shaderVersion;
        changed(kDirtyProgram);
    }
    return D3D_OK;
}

HRESULT Device::GetPixelShader(IDirect3DPixelShader9** shader) {
    if (shader == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    state.pixelShader.copyTo(shader);
    return D3D_OK;
}

// Pixel constants have a record and versions of their own, so setting them leaves the vertex
// versions alone. The whole range must fit the record, whatever the vertex processing mode.
HRESULT Device::SetPixelShaderConstantF(UINT start, const float* data, UINT count) {
    flush();
    auto& constants = state.pixelConstants;
    return answer(storeRegisters(constants.floats, start, data, count, constants.floatVersion));
}

HRESULT Device::GetPixelShaderConstantF(UINT start, float* data, UINT count) {
    return answer(loadRegisters(state.pixelConstants.floats, start, data, count));
}

HRESULT Device::SetPixelShaderConstantI(UINT start, const int* data, UINT count) {
    flush();
    auto& constants = state.pixelConstants;
    return answer(storeRegisters(constants.ints, start, data, count, constants.intVersion));
}

HRESULT Device::GetPixelShaderConstantI(UINT start, int* data, UINT count) {
    return answer(loadRegisters(state.pixelConstants.ints, start, data, count));
}

// As with the other constant setters, the flush precedes validation and storeRegisters decides
// whether boolVersion moves.
HRESULT Device::SetPixelShaderConstantB(UINT start, const BOOL* data, UINT count) {
    flush();
    auto& constants = state.pixelConstants;
    return answer(storeRegisters(constants.bools, start, data, count, constants.boolVersion));
}

HRESULT Device::GetPixelShaderConstantB(UINT start, BOOL* data, UINT count) {
    return answer(loadRegisters(state.pixelConstants.bools, start, data, count));
}

}  // namespace platform::d3d9
