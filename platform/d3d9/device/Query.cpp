/*
 * Answers Direct3D queries with GL objects: a fence for events, and query objects for occlusion
 * counts and timestamps. Issue moves a query through its phases and first sends the device's
 * gathered draws to GL where their order matters; GetData then polls without waiting. The device
 * knows its queries through adopt and forget, and orphan cuts the link, after which no GL call is
 * made. An occlusion query also tells the device when it opens and closes.
 */
#include "d3d9/device/Query.h"

#include <cstring>

#include "d3d9/device/Device.h"

namespace platform::d3d9 {

namespace {

constexpr uint64_t kNanosecondsPerSecond = 1000000000;

}  // namespace

bool Query::supported(D3DQUERYTYPE type) {
    switch (type) {
        case D3DQUERYTYPE_EVENT:
        case D3DQUERYTYPE_OCCLUSION:
        case D3DQUERYTYPE_TIMESTAMP:
        case D3DQUERYTYPE_TIMESTAMPDISJOINT:
        case D3DQUERYTYPE_TIMESTAMPFREQ: return true;
        default: return false;
    }
}

// The device is held without a reference, so it must call orphan before it goes away. Events get
// their fence in Issue, and the disjoint and frequency types need no GL object.
Query::Query(Device* owner, D3DQUERYTYPE queryType) : device(owner), type(queryType) {
    if (type == D3DQUERYTYPE_OCCLUSION || type == D3DQUERYTYPE_TIMESTAMP) {
        glGenQueries(1, &glQuery);
    }
    device->adopt(this);
}

// After orphan there is nothing to undo. Otherwise the query leaves the device's list even if the
// context cannot be made current, and an open occlusion query is ended before its GL object is
// deleted.
Query::~Query() {
    if (device == nullptr) {
        return;
    }
    device->forget(this);
    if (device->makeCurrent()) {
        close();
        if (glQuery != 0) {
            glDeleteQueries(1, &glQuery);
        }
        if (fence != nullptr) {
            glDeleteSync(fence);
        }
    }
}

// The GL names are dropped without being deleted. From here Issue and GetDevice answer
// D3DERR_INVALIDCALL and GetData answers D3DERR_DEVICELOST.
void Query::orphan() {
    device = nullptr;
    glQuery = 0;
    fence = nullptr;
}

HRESULT Query::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    if (riid == IID_IUnknown || riid == IID_IDirect3DQuery9) {
        AddRef();
        *object = static_cast<IDirect3DQuery9*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG Query::Release() {
    ULONG left = --references;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT Query::GetDevice(IDirect3DDevice9** out) {
    if (out == nullptr || device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    device->AddRef();
    *out = device;
    return D3D_OK;
}

DWORD Query::GetDataSize() {
    switch (type) {
        case D3DQUERYTYPE_EVENT:
        case D3DQUERYTYPE_TIMESTAMPDISJOINT: return sizeof(BOOL);
        case D3DQUERYTYPE_OCCLUSION: return sizeof(DWORD);
        default: return sizeof(uint64_t);
    }
}

// Ends an open occlusion query and does nothing in any other case, so it may be called freely. The
// flush comes first because draws still gathered belong inside the count.
void Query::close() {
    if (phase == Phase::Open && type == D3DQUERYTYPE_OCCLUSION && device != nullptr) {
        device->flush();
        glEndQuery(GL_SAMPLES_PASSED);
        device->occlusionClosed(this);
        phase = Phase::Issued;
    }
}

HRESULT Query::Issue(DWORD flags) {
    // Exactly one of begin and end must be given, with no other bit.
    if (device == nullptr || (flags & ~DWORD(D3DISSUE_BEGIN | D3DISSUE_END)) != 0 || flags == 0 ||
        flags == DWORD(D3DISSUE_BEGIN | D3DISSUE_END)) {
        return D3DERR_INVALIDCALL;
    }
    const bool begin = (flags & D3DISSUE_BEGIN) != 0;
    if (!device->makeCurrent()) {
        return D3DERR_DEVICELOST;
    }
    switch (type) {
        case D3DQUERYTYPE_OCCLUSION:
            if (begin) {
                // A second begin ends the running count first, as GL refuses to begin a query that
                // is already active.
                close();
                device->occlusionOpening(this);  // closes another open one
                device->flush();                 // earlier draws are not counted
                glBeginQuery(GL_SAMPLES_PASSED, glQuery);
                phase = Phase::Open;
                return D3D_OK;
            }
            if (phase != Phase::Open) {
                // An end with no begin counts nothing.
                device->occlusionOpening(this);
                glBeginQuery(GL_SAMPLES_PASSED, glQuery);
                phase = Phase::Open;
            }
            close();
            return D3D_OK;
        // Only the phase changes; GL is not involved.
        case D3DQUERYTYPE_TIMESTAMPDISJOINT: phase = begin ? Phase::Open : Phase::Issued; return D3D_OK;
        default:
            if (begin) {
                return D3DERR_INVALIDCALL;  // these only end
            }
            // The fence or timestamp has to come after every draw made so far, including those
            // still gathered.
            device->flush();
            if (type == D3DQUERYTYPE_EVENT) {
                // Issuing again replaces the fence, and the old one would leak if it were not
                // deleted.
                if (fence != nullptr) {
                    glDeleteSync(fence);
                }
                fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
            } else if (type == D3DQUERYTYPE_TIMESTAMP) {
                glQueryCounter(glQuery, GL_TIMESTAMP);
            }
            phase = Phase::Issued;
            return D3D_OK;
    }
}

// The query's answer when GL has it; false while it is still coming.
bool Query::result(uint64_t* value, bool flush) {
    *value = 0;
    switch (type) {
        case D3DQUERYTYPE_EVENT: {
            // A timeout of 0 makes this a poll. The value is set even while the fence is pending,
            // but GetData does not pass it on then.
            GLenum status = glClientWaitSync(fence, flush ? GL_SYNC_FLUSH_COMMANDS_BIT : 0, 0);
            *value = TRUE;
            return status == GL_ALREADY_SIGNALED || status == GL_CONDITION_SATISFIED;
        }
        case D3DQUERYTYPE_OCCLUSION:
        case D3DQUERYTYPE_TIMESTAMP: {
            if (flush) {
                glFlush();
            }
            GLuint available = 0;
            // Asking for the result before it is available would make GL wait, so availability is
            // read first.
            glGetQueryObjectuiv(glQuery, GL_QUERY_RESULT_AVAILABLE, &available);
            if (available == 0) {
                return false;
            }
            glGetQueryObjectui64v(glQuery, GL_QUERY_RESULT, value);
            return true;
        }
        case D3DQUERYTYPE_TIMESTAMPFREQ:
            *value = kNanosecondsPerSecond;  // GL counts nanoseconds
            return true;
        default: return true;  // never disjoint: one GPU clock
    }
}

HRESULT Query::GetData(void* data, DWORD size, DWORD flags) {
    if (device == nullptr) {
        return D3DERR_DEVICELOST;
    }
    // A null pointer with size 0 is a valid way to ask only whether the answer is ready. A query
    // still open has no answer to give.
    if ((data != nullptr && size < GetDataSize()) || (data == nullptr && size != 0) || phase == Phase::Open) {
        return D3DERR_INVALIDCALL;
    }
    // An event that was never issued reads as already reached.
    uint64_t value = type == D3DQUERYTYPE_EVENT ? TRUE : 0;
    if (phase == Phase::Issued) {
        if (!device->makeCurrent()) {
            return D3DERR_DEVICELOST;
        }
        // The flag has two steps: gathered draws go to GL here, and result then makes GL start on
        // its commands.
        if ((flags & D3DGETDATA_FLUSH) != 0) {
            device->flush();
        }
        // S_FALSE means try again later; the caller's memory is untouched.
        if (!result(&value, (flags & D3DGETDATA_FLUSH) != 0)) {
            return S_FALSE;
        }
    }
    if (data != nullptr) {
        // Timestamps and frequencies are copied as 8 bytes. The rest are narrowed to 4 and held at
        // the top: a count of 0x100000005 becomes 0xffffffff instead of wrapping to 5.
        if (GetDataSize() == sizeof(uint64_t)) {
            std::memcpy(data, &value, sizeof value);
        } else {
            // Occlusion counts and BOOLs are 32 bits.
            const DWORD narrow = value > 0xffffffffu ? 0xffffffffu : DWORD(value);
            std::memcpy(data, &narrow, sizeof narrow);
        }
    }
    return S_OK;
}

}  // namespace platform::d3d9
