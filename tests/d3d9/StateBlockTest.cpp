// State blocks (by type, and recorded from Set* calls) and queries (events,
// occlusion counts, the GPU's clock).
#include <gtest/gtest.h>

#include "DeviceFixture.h"

namespace d3d9test {

namespace {

// The result code is dropped. Starting from 0 means a refused read that leaves value alone
// compares as 0 and not as whatever was on the stack.
DWORD renderState(IDirect3DDevice9* device, D3DRENDERSTATETYPE state) {
    DWORD value = 0;
    device->GetRenderState(state, &value);
    return value;
}

}  // namespace

using D3d9StateBlocks = DeviceTest;

// One pixel state, one vertex state and one texture are followed through three blocks. The device
// is scrambled before each block's first Apply, so a value that comes back can only have come from
// that block.
TEST_F(D3d9StateBlocks, BlocksOfATypeCaptureTheirHalfAndApplyIt) {
    IDirect3DTexture9* texture = makeTexture(2, 2, {1, 2, 3, 4});
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);  // a pixel state
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);         // a vertex state
    device->SetTexture(0, texture);
    IDirect3DStateBlock9* all = nullptr;
    IDirect3DStateBlock9* pixel = nullptr;
    IDirect3DStateBlock9* vertex = nullptr;
    // A block made by type captures at creation, so the three Set calls above must come before
    // this line.
    ASSERT_EQ(device->CreateStateBlock(D3DSBT_ALL, &all), D3D_OK);
    ASSERT_EQ(device->CreateStateBlock(D3DSBT_PIXELSTATE, &pixel), D3D_OK);
    ASSERT_EQ(device->CreateStateBlock(D3DSBT_VERTEXSTATE, &vertex), D3D_OK);
    IDirect3DStateBlock9* unknown = nullptr;
    // The block types run from 1 to 3, so 7 names none of them.
    EXPECT_EQ(device->CreateStateBlock(D3DSTATEBLOCKTYPE(7), &unknown), D3DERR_INVALIDCALL);
    EXPECT_EQ(unknown, nullptr);

    // Each value here differs from the captured one. A state that a block does not hold therefore
    // stays visibly at the scrambled value after Apply.
    auto scramble = [&] {
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetTexture(0, nullptr);
    };
    scramble();
    ASSERT_EQ(pixel->Apply(), D3D_OK);
    EXPECT_EQ(renderState(device, D3DRS_SRCBLEND), DWORD(D3DBLEND_SRCALPHA));
    // Still the scrambled value: culling belongs to the vertex half, so the pixel block must leave
    // it alone.
    EXPECT_EQ(renderState(device, D3DRS_CULLMODE), DWORD(D3DCULL_NONE));
    scramble();
    ASSERT_EQ(vertex->Apply(), D3D_OK);
    EXPECT_EQ(renderState(device, D3DRS_SRCBLEND), DWORD(D3DBLEND_ONE));
    EXPECT_EQ(renderState(device, D3DRS_CULLMODE), DWORD(D3DCULL_CW));
    scramble();
    ASSERT_EQ(all->Apply(), D3D_OK);
    EXPECT_EQ(renderState(device, D3DRS_SRCBLEND), DWORD(D3DBLEND_SRCALPHA));
    EXPECT_EQ(renderState(device, D3DRS_CULLMODE), DWORD(D3DCULL_CW));
    IDirect3DBaseTexture9* bound = nullptr;
    // GetTexture adds a reference for the caller. Without the Release below, the count of 0
    // expected further down would not be reached.
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, texture);
    bound->Release();

    // Capture takes today's values of the block's states.
    scramble();
    // The scramble left SRCBLEND at ONE, which replaces the SRCALPHA taken at creation. Setting
    // DESTCOLOR afterwards makes the Apply observable: reading ONE proves both the new capture and
    // the restore.
    ASSERT_EQ(pixel->Capture(), D3D_OK);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR);
    pixel->Apply();
    EXPECT_EQ(renderState(device, D3DRS_SRCBLEND), DWORD(D3DBLEND_ONE));

    // The block holds its texture internally: the module's Release answers
    // the module's own count, and the texture lives on in the block.
    EXPECT_EQ(texture->Release(), 0u);
    // Texture 0 was unbound by the last scramble, so what GetTexture finds next was put there by
    // this block. GetType is then called through the pointer to show that the object is still
    // alive.
    ASSERT_EQ(all->Apply(), D3D_OK);
    device->GetTexture(0, &bound);
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->GetType(), D3DRTYPE_TEXTURE);
    // The reference that GetTexture gave was the sole one counted for the caller, so the answer is
    // 0 again although the block and the device still use the texture.
    EXPECT_EQ(bound->Release(), 0u);
    all->Release();
    pixel->Release();
    vertex->Release();
}

// Set* calls between Begin and End go into the block, not to the device; a
// call that sets what the device already had is recorded too.
TEST_F(D3d9StateBlocks, RecordingTakesTheSetCallsAndLeavesTheDevice) {
    // Both states start as TRUE, so that the recording below holds one call that changes nothing
    // (fog) and one that changes something (depth writes).
    device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    D3DMATRIX scale = {};
    scale._11 = 2.0f;
    scale._22 = scale._33 = scale._44 = 1.0f;
    ASSERT_EQ(device->BeginStateBlock(), D3D_OK);
    // The refused second Begin must not end the recording, because the Set calls and the End that
    // follow depend on it still being open.
    EXPECT_EQ(device->BeginStateBlock(), D3DERR_INVALIDCALL);
    IDirect3DStateBlock9* refused = nullptr;
    EXPECT_EQ(device->CreateStateBlock(D3DSBT_ALL, &refused), D3DERR_INVALIDCALL);
    // If unchanged values were filtered out before recording, this call would be missing from the
    // block and fog would stay off after the Apply below.
    device->SetRenderState(D3DRS_FOGENABLE, TRUE);  // already so
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetTransform(D3DTS_VIEW, &scale);
    IDirect3DStateBlock9* block = nullptr;
    ASSERT_EQ(device->EndStateBlock(&block), D3D_OK);
    // The recording is already closed. The same pointer is passed again, and the Apply below needs
    // the refused call to leave it as it was.
    EXPECT_EQ(device->EndStateBlock(&block), D3DERR_INVALIDCALL);
    EXPECT_EQ(renderState(device, D3DRS_ZWRITEENABLE), DWORD(TRUE));  // the device kept its state
    D3DMATRIX view{};
    device->GetTransform(D3DTS_VIEW, &view);
    // The view matrix still has its initial 1 here, while the recorded one has 2. The same element
    // is read again after Apply.
    EXPECT_EQ(view._11, 1.0f);

    // Turned off by hand so that Apply has to turn it on again from the recorded call.
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);  // not recorded: Apply leaves it
    ASSERT_EQ(block->Apply(), D3D_OK);
    EXPECT_EQ(renderState(device, D3DRS_FOGENABLE), DWORD(TRUE));
    EXPECT_EQ(renderState(device, D3DRS_ZWRITEENABLE), DWORD(FALSE));
    EXPECT_EQ(renderState(device, D3DRS_CULLMODE), DWORD(D3DCULL_CW));
    device->GetTransform(D3DTS_VIEW, &view);
    EXPECT_EQ(view._11, 2.0f);
    block->Release();

    // Drawing still works after recording (GL state was redone).
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    // Fog and culling are set back because Apply turned fog on and the test chose a cull mode;
    // either could change or drop the quad.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
    drawQuad(0, 0, 4, 4, 0xff00ff00);
    EXPECT_EQ(backBuffer().at(1, 1), 0xff00ff00u);
}

using D3d9Queries = DeviceTest;

// With a null result pointer CreateQuery makes no object, so the first loop has nothing to
// release.
TEST_F(D3d9Queries, NullAsksWhetherATypeIsOffered) {
    for (D3DQUERYTYPE type : {D3DQUERYTYPE_EVENT, D3DQUERYTYPE_OCCLUSION, D3DQUERYTYPE_TIMESTAMP,
                              D3DQUERYTYPE_TIMESTAMPDISJOINT, D3DQUERYTYPE_TIMESTAMPFREQ}) {
        EXPECT_EQ(device->CreateQuery(type, nullptr), D3D_OK) << type;
    }
    for (D3DQUERYTYPE type : {D3DQUERYTYPE_VCACHE, D3DQUERYTYPE_RESOURCEMANAGER, D3DQUERYTYPE_PIPELINETIMINGS}) {
        // A non-null start value makes the nullptr check meaningful: CreateQuery itself must clear
        // the pointer when it refuses.
        IDirect3DQuery9* query = reinterpret_cast<IDirect3DQuery9*>(1);
        EXPECT_EQ(device->CreateQuery(type, &query), D3DERR_NOTAVAILABLE) << type;
        EXPECT_EQ(query, nullptr);
    }
}

namespace {

// GetData with FLUSH until the answer is there (llvmpipe gives it at once or
// soon; no timing is assumed).
template <typename T>
HRESULT waitFor(IDirect3DQuery9* query, T* value) {
    // S_FALSE means the answer is not ready, so starting with it enters the loop. An error ends
    // the loop as S_OK does; after 1000000 tries S_FALSE is returned and fails the caller's S_OK
    // check.
    HRESULT result = S_FALSE;
    for (int tries = 0; tries < 1000000 && result == S_FALSE; ++tries) {
        // The size comes from T, so T must match the query's data: DWORD for occlusion, BOOL for
        // an event, 64 bits for a timestamp or frequency.
        result = query->GetData(value, sizeof *value, D3DGETDATA_FLUSH);
    }
    return result;
}

}  // namespace

TEST_F(D3d9Queries, OcclusionCountsTheSamplesThatPassAndEventsEnd) {
    IDirect3DQuery9* occlusion = nullptr;
    ASSERT_EQ(device->CreateQuery(D3DQUERYTYPE_OCCLUSION, &occlusion), D3D_OK);
    EXPECT_EQ(occlusion->GetType(), D3DQUERYTYPE_OCCLUSION);
    EXPECT_EQ(occlusion->GetDataSize(), sizeof(DWORD));
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    // These 400 pixels would make the result 500 if the count did not start at Begin.
    drawQuad(0, 0, 20, 20, 0xffffffff);  // before Begin: not counted
    ASSERT_EQ(occlusion->Issue(D3DISSUE_BEGIN), D3D_OK);
    DWORD samples = 0;
    EXPECT_EQ(occlusion->GetData(&samples, sizeof samples, 0), D3DERR_INVALIDCALL);  // still open
    // 10 wide by 10 high gives the 100. The second quad covers the same pixels farther away, so
    // counting samples before the depth test would give 200.
    drawQuad(30, 10, 40, 20, 0xffffffff);                                            // 100 pixels
    drawQuad(30, 10, 40, 20, 0xffffffff, 0.9f);                                      // behind: fails the depth test
    ASSERT_EQ(occlusion->Issue(D3DISSUE_END), D3D_OK);
    ASSERT_EQ(waitFor(occlusion, &samples), S_OK);
    EXPECT_EQ(samples, 100u);

    IDirect3DQuery9* event = nullptr;
    ASSERT_EQ(device->CreateQuery(D3DQUERYTYPE_EVENT, &event), D3D_OK);
    // An event has no interval to open; it is issued with END alone.
    EXPECT_EQ(event->Issue(D3DISSUE_BEGIN), D3DERR_INVALIDCALL);
    drawQuad(0, 0, 64, 48, 0xffffffff);
    ASSERT_EQ(event->Issue(D3DISSUE_END), D3D_OK);
    BOOL done = FALSE;
    ASSERT_EQ(waitFor(event, &done), S_OK);
    EXPECT_TRUE(done);
    // One byte is offered where a BOOL takes four.
    EXPECT_EQ(event->GetData(&done, 1, 0), D3DERR_INVALIDCALL);  // too small

    IDirect3DQuery9* stamp = nullptr;
    IDirect3DQuery9* frequency = nullptr;
    ASSERT_EQ(device->CreateQuery(D3DQUERYTYPE_TIMESTAMP, &stamp), D3D_OK);
    ASSERT_EQ(device->CreateQuery(D3DQUERYTYPE_TIMESTAMPFREQ, &frequency), D3D_OK);
    stamp->Issue(D3DISSUE_END);
    frequency->Issue(D3DISSUE_END);
    uint64_t ticks = 0, perSecond = 0;
    EXPECT_EQ(waitFor(stamp, &ticks), S_OK);
    EXPECT_EQ(waitFor(frequency, &perSecond), S_OK);
    // A frequency of 1000000000 ticks per second makes one tick a nanosecond. The stamp itself is
    // not compared, since its value depends on when the test runs.
    EXPECT_EQ(perSecond, 1000000000u);
    occlusion->Release();
    event->Release();
    stamp->Release();
    frequency->Release();
}

}  // namespace d3d9test
