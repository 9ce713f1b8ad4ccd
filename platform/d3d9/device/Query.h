// A query: an event (has the GPU done everything issued before it?), an
// occlusion count (samples that passed while it was open), or the GPU's
// clock (timestamps, their frequency, whether they were disjoint), over GL
// fences and query objects (platform-internal).
#pragma once

#include <epoxy/gl.h>

#include "d3d9.h"

namespace platform::d3d9 {

class Device;

class Query final : public IDirect3DQuery9 {
public:
    // Whether the device answers queries of that type.
    static bool supported(D3DQUERYTYPE type);
    Query(Device* device, D3DQUERYTYPE type);
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return ++references; }
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DQUERYTYPE GetType() override { return type; }
    DWORD GetDataSize() override;
    HRESULT Issue(DWORD issueFlags) override;
    HRESULT GetData(void* data, DWORD size, DWORD getDataFlags) override;

    // The device has gone with the GL objects.
    void orphan();
    // An occlusion query still open when another begins is closed first.
    void close();

private:
    enum class Phase { Fresh, Open, Issued };
    ~Query();
    bool result(uint64_t* value, bool flush);

    Device* device;
    D3DQUERYTYPE type;
    ULONG references = 1;
    Phase phase = Phase::Fresh;
    GLuint glQuery = 0;
    GLsync fence = nullptr;
};

}  // namespace platform::d3d9
