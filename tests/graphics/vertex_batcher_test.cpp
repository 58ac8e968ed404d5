// The vertex batcher and the frame steps on the null device: the default state,
// batching, the state cache, presents and the lifetime of cached textures.
#include "device_fixture.h"

#include "graphics/VertexBatcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

namespace {

using namespace vx::platform::d3d;
using vx::graphics::CD3DDevice;
using vx::graphics::CVertexBatcher;
using vx::graphics::RenderVertex;

// One call as (kind, a, b, c) for comparing sequences.
using Call = std::tuple<DeviceCall, DWORD, DWORD, DWORD>;

// Builds a 10 by 10 square as two triangles of a triangle list. The corners run top-left,
// top-right, bottom-left, then bottom-left, top-right, bottom-right, so a sprite is 6 vertices and
// counts as 2 primitives in the draw records.
std::vector<RenderVertex> Sprite(float x, float y)
{
    std::vector<RenderVertex> v(6);
    const float xs[6] = {x, x + 10, x, x, x + 10, x + 10};
    const float ys[6] = {y, y, y + 10, y + 10, y, y + 10};
    for (int i = 0; i < 6; ++i) {
        v[i].X = xs[i];
        v[i].Y = ys[i];
        v[i].Diffuse = 0xFFFFFFFFu;
        // Texture coordinates follow from the position: a vertex right of x gets U 1, one below y
        // gets V 1. For Sprite(20, 0) the vertices at x 30 have U 1 and those at x 20 have U 0.
        v[i].U = xs[i] > x ? 1.0f : 0.0f;
        v[i].V = ys[i] > y ? 1.0f : 0.0f;
    }
    return v;
}

class BatcherTest : public vx::test::NullDeviceTest {
protected:
    // Leaves each test inside an open scene with the default state applied. The base fixture and
    // the device must come first, since the batcher's setup talks to the device.
    void SetUp() override
    {
        NullDeviceTest::SetUp();
        ASSERT_TRUE(CreateDevice());
        batcher = std::make_unique<CVertexBatcher>();
        ASSERT_TRUE(batcher->InitDeviceState());
        ASSERT_TRUE(batcher->BeginScene());
        // The calls made by the setup are dropped here, so a test that looks at the records sees
        // only what it caused itself.
        Null()->ClearRecords();
    }
    // The textures and the batcher let go of their objects before the base fixture is torn down. A
    // test that releases a listed texture itself has to take it out of the list first, or it would
    // be released twice here.
    void TearDown() override
    {
        for (IDirect3DTexture9* t : textures) t->Release();
        batcher.reset();
        NullDeviceTest::TearDown();
    }
    // The fixture keeps the reference that CreateTexture hands out and gives it back in TearDown,
    // so callers only borrow the pointer.
    IDirect3DTexture9* Texture(DWORD usage = 0, D3DPOOL pool = D3DPOOL_MANAGED)
    {
        IDirect3DTexture9* t = nullptr;
        // This has to be EXPECT: the fatal ASSERT macros return without a value and so do not
        // compile in a function that returns one.
        EXPECT_EQ(Device()->CreateTexture(16, 16, 1, usage, D3DFMT_A8R8G8B8, pool, &t, nullptr), D3D_OK);
        textures.push_back(t);
        return t;
    }
    // Sets the whole state a sprite needs before queuing it, so the order of sprites alone decides
    // where batches split. The default blend mode 2 gives the same factors as the default device
    // state, so a sprite drawn right after the setup needs no change of render state.
    void DrawSprite(IDirect3DTexture9* texture, float x = 0, float y = 0, int blend = 2)
    {
        const auto v = Sprite(x, y);
        batcher->SetPixelShader(nullptr);
        batcher->SetBlendMode(blend);
        batcher->SetTexture(0, texture);
        batcher->DrawPrimitive(D3DPT_TRIANGLELIST, v.data(), 6);
    }
    // Picks the calls of the given kinds and keeps them in the order they were made, also between
    // different kinds. The object pointer and the result are not part of a Call, so tests that
    // care about them look at the CallRecord.
    std::vector<Call> Recorded(std::initializer_list<DeviceCall> kinds) const
    {
        std::vector<Call> out;
        for (const CallRecord& r : Null()->Calls())
            for (DeviceCall k : kinds)
                if (r.call == k) out.emplace_back(r.call, r.a, r.b, r.c);
        return out;
    }

    std::unique_ptr<CVertexBatcher> batcher;
    std::vector<IDirect3DTexture9*> textures;
};

TEST_F(BatcherTest, InitDeviceStateSendsTheDefaultStateInFull)
{
    Null()->ClearRecords();
    // SetUp has already initialised the device once, so this second call shows that the defaults
    // go out even when the cache already holds them.
    ASSERT_TRUE(batcher->InitDeviceState());
    // The helpers mirror how the records are filled: a render state has its type in a and its
    // value in b, while stage and sampler states have the stage in a, the type in b and the value
    // in c.
    const auto RS = [](D3DRENDERSTATETYPE s, DWORD v) { return Call{DeviceCall::SetRenderState, s, v, 0}; };
    const auto TSS = [](DWORD stage, D3DTEXTURESTAGESTATETYPE t, DWORD v) {
        return Call{DeviceCall::SetTextureStageState, stage, t, v};
    };
    const auto SS = [](DWORD stage, D3DSAMPLERSTATETYPE t, DWORD v) {
        return Call{DeviceCall::SetSamplerState, stage, t, v};
    };
    // The comparison is by position, so adding, dropping or moving a default in InitDeviceState
    // means the same change here. The list holds 11 calls, then 13 for each of the two stages,
    // then 4 closing ones, 41 in all.
    std::vector<Call> expected = {RS(D3DRS_ALPHABLENDENABLE, TRUE),
                                  RS(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA),
                                  RS(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA),
                                  RS(D3DRS_LIGHTING, FALSE),
                                  RS(D3DRS_SPECULARENABLE, FALSE),
                                  RS(D3DRS_ZWRITEENABLE, FALSE),
                                  RS(D3DRS_ZENABLE, D3DZB_FALSE),
                                  RS(D3DRS_CULLMODE, D3DCULL_NONE),
                                  RS(D3DRS_CLIPPING, FALSE),
                                  RS(D3DRS_DITHERENABLE, FALSE),
                                  Call{DeviceCall::SetFVF, 0x1C4, 0, 0}};
    for (DWORD s = 0; s < 2; ++s) {
        // Only stage 0 combines its texture with the incoming colour, which in the first stage is
        // the vertex's diffuse colour. Stage 1 is switched off, yet its arguments and sampler
        // states are still sent so that cache and device agree on them.
        const DWORD op = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        for (const Call& c : {TSS(s, D3DTSS_COLOROP, op), TSS(s, D3DTSS_COLORARG1, D3DTA_TEXTURE),
                              TSS(s, D3DTSS_COLORARG2, D3DTA_CURRENT), TSS(s, D3DTSS_ALPHAOP, op),
                              TSS(s, D3DTSS_ALPHAARG1, D3DTA_TEXTURE), TSS(s, D3DTSS_ALPHAARG2, D3DTA_CURRENT),
                              TSS(s, D3DTSS_TEXCOORDINDEX, 0), SS(s, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP),
                              SS(s, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP), SS(s, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR),
                              SS(s, D3DSAMP_MINFILTER, D3DTEXF_LINEAR), SS(s, D3DSAMP_MIPFILTER, D3DTEXF_NONE),
                              Call{DeviceCall::SetTexture, s, 0, 0}})
            expected.push_back(c);
    }
    // Targets, shaders and textures are recorded by pointer, so their three numbers carry no
    // identity here. The texture and target pointers are checked separately below.
    expected.push_back(Call{DeviceCall::SetRenderTarget, 0, 0, 0});
    expected.push_back(Call{DeviceCall::SetPixelShader, 0, 0, 0});
    // The blend factors go out a second time after the pixel shader, now with the destination
    // factor first. It is the same order in which a change of blend mode sends them.
    expected.push_back(RS(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA));
    expected.push_back(RS(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA));

    std::vector<Call> got;
    // No kind of call is filtered out, so one unexpected extra call fails the comparison as surely
    // as a missing one.
    for (const CallRecord& r : Null()->Calls()) got.emplace_back(r.call, r.a, r.b, r.c);
    EXPECT_EQ(got, expected);
    // The stage textures are null, the target the saved back buffer.
    for (const CallRecord& r : Null()->CallsOf(DeviceCall::SetTexture)) EXPECT_EQ(r.object, nullptr);
    EXPECT_EQ(Null()->CallsOf(DeviceCall::SetRenderTarget).at(0).object, CD3DDevice::Instance().GetBackBuffer());
    for (const CallRecord& r : Null()->Calls()) EXPECT_EQ(r.result, D3D_OK) << DeviceCallName(r.call);
}

TEST_F(BatcherTest, SameStateSharesADrawCallAndATextureChangeSplitsIt)
{
    IDirect3DTexture9* a = Texture();
    IDirect3DTexture9* b = Texture();
    DrawSprite(a, 0, 0);
    // Same texture, blend mode and shader, so the vertices join the first sprite's: 12 vertices
    // make the 4 triangles expected below.
    DrawSprite(a, 20, 0);
    batcher->Flush();
    ASSERT_EQ(Null()->Draws().size(), 1u);
    EXPECT_EQ(Null()->Draws()[0].type, D3DPT_TRIANGLELIST);
    EXPECT_EQ(Null()->Draws()[0].primitiveCount, 4u);
    EXPECT_EQ(Null()->Draws()[0].stride, 32u);
    EXPECT_EQ(Null()->Draws()[0].textures[0], a);

    Null()->ClearRecords();
    DrawSprite(a, 0, 0);
    // Asking for b while a's sprite is queued sends that sprite first with a still bound. The
    // Flush that follows then draws only b's sprite, which is why the second draw has 2 triangles
    // and not 4.
    DrawSprite(b, 20, 0);
    batcher->Flush();
    ASSERT_EQ(Null()->Draws().size(), 2u);
    EXPECT_EQ(Null()->Draws()[0].textures[0], a);
    EXPECT_EQ(Null()->Draws()[1].textures[0], b);
    EXPECT_EQ(Null()->Draws()[1].primitiveCount, 2u);
    // Only the texture changed: nothing else reached the device.
    EXPECT_EQ(
        Recorded({DeviceCall::SetRenderState, DeviceCall::SetTextureStageState, DeviceCall::SetSamplerState}).size(),
        0u);
}

TEST_F(BatcherTest, BlendModesBecomeBlendFactors)
{
    IDirect3DTexture9* a = Texture();
    struct Case {
        int mode;
        DWORD src, dest;
    };
    // The order matters. Mode 2 is in force after the setup and would send nothing if it came
    // first, so it comes last. From 3 to 2 the source factor stays D3DBLEND_SRCALPHA, yet both
    // factors are expected: a new mode sends the pair, not just the half that differs.
    for (const Case c : {Case{1, D3DBLEND_ONE, D3DBLEND_ZERO}, Case{3, D3DBLEND_SRCALPHA, D3DBLEND_ONE},
                         Case{2, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA}}) {
        SCOPED_TRACE(c.mode);
        Null()->ClearRecords();
        DrawSprite(a, 0, 0, c.mode);
        batcher->Flush();
        EXPECT_EQ(Recorded({DeviceCall::SetRenderState}),
                  (std::vector<Call>{{DeviceCall::SetRenderState, D3DRS_DESTBLEND, c.dest, 0},
                                     {DeviceCall::SetRenderState, D3DRS_SRCBLEND, c.src, 0}}));
        ASSERT_EQ(Null()->Draws().size(), 1u);
        EXPECT_EQ(Null()->Draws()[0].srcBlend, c.src);
        EXPECT_EQ(Null()->Draws()[0].destBlend, c.dest);
    }
    // An unknown mode sends nothing, but still splits the batch.
    Null()->ClearRecords();
    DrawSprite(a, 0, 0, 7);
    batcher->Flush();
    EXPECT_TRUE(Recorded({DeviceCall::SetRenderState}).empty());
    EXPECT_EQ(Null()->Draws().size(), 1u);
}

TEST_F(BatcherTest, AFullBufferFlushesWholePrimitives)
{
    // 3 queued, 6,000 more: 5,997 fill the buffer, 6,000 go in one draw, 3 wait.
    IDirect3DTexture9* a = Texture();
    // Brings texture, shader and blend mode to the device beforehand. The raw DrawPrimitive calls
    // below set no state of their own and go on with this one.
    DrawSprite(a);
    batcher->Flush();
    Null()->ClearRecords();
    std::vector<RenderVertex> many(6003);
    // X holds the vertex's own index, so the recorded bytes show which vertices were drawn and in
    // which order.
    for (std::size_t i = 0; i < many.size(); ++i) many[i].X = static_cast<float>(i);
    batcher->DrawPrimitive(D3DPT_TRIANGLELIST, many.data(), 3);
    batcher->DrawPrimitive(D3DPT_TRIANGLELIST, many.data() + 3, 6000);
    ASSERT_EQ(Null()->Draws().size(), 1u);
    // 3 + 6,000 = 6,003 vertices against room for 6,000: the full buffer goes out as 6,000 / 3 =
    // 2,000 triangles without waiting for a Flush.
    EXPECT_EQ(Null()->Draws()[0].primitiveCount, 2000u);
    EXPECT_EQ(batcher->QueuedVertices(), 3);
    // The drawn vertices are the first 6,000 in order.
    const auto* drawn = reinterpret_cast<const RenderVertex*>(Null()->Draws()[0].vertices.data());
    EXPECT_EQ(drawn[0].X, 0.0f);
    EXPECT_EQ(drawn[5999].X, 5999.0f);
    batcher->Flush();
    ASSERT_EQ(Null()->Draws().size(), 2u);
    EXPECT_EQ(Null()->Draws()[1].primitiveCount, 1u);
    // The three waiting vertices are the ones numbered 6,000 to 6,002, so nothing was lost or
    // repeated at the split.
    EXPECT_EQ(reinterpret_cast<const RenderVertex*>(Null()->Draws()[1].vertices.data())[0].X, 6000.0f);

    // Lines split only between lines, and an odd vertex is dropped.
    Null()->ClearRecords();
    std::vector<RenderVertex> lines(6000);
    for (std::size_t i = 0; i < lines.size(); ++i) lines[i].X = static_cast<float>(i);
    // An odd count cannot be whole lines, so 5,999 is cut to 5,998 vertices, which is 2,999 lines.
    batcher->DrawPrimitive(D3DPT_LINELIST, lines.data(), 5999);
    EXPECT_EQ(batcher->QueuedVertices(), 5998);
    // Two of the four vertices fill the buffer to 6,000, or 3,000 lines. The other line starts at
    // lines[2], hence the X of 2 in the second draw.
    batcher->DrawPrimitive(D3DPT_LINELIST, lines.data(), 4);
    batcher->Flush();
    ASSERT_EQ(Null()->Draws().size(), 2u);
    EXPECT_EQ(Null()->Draws()[0].type, D3DPT_LINELIST);
    EXPECT_EQ(Null()->Draws()[0].primitiveCount, 3000u);
    EXPECT_EQ(Null()->Draws()[1].primitiveCount, 1u);
    EXPECT_EQ(reinterpret_cast<const RenderVertex*>(Null()->Draws()[1].vertices.data())[0].X, 2.0f);
}

// Vertices written in place must end up where copied ones would: with the
// state wanted when the room was asked for, after what was queued before, and
// in one draw call with their neighbours, never split by a full buffer.
TEST_F(BatcherTest, ReservedVerticesQueueAsCopiedOnesDo)
{
    IDirect3DTexture9* a = Texture();
    IDirect3DTexture9* b = Texture();
    DrawSprite(a);
    // At this point b is only wanted. The sprite queued with a must not pick it up, and the switch
    // takes effect when the room is asked for.
    batcher->SetTexture(0, b);
    // The six vertices count as queued as soon as the pointer is returned, before anything is
    // written. The caller therefore has to fill them before the next call that can flush.
    RenderVertex* room = batcher->ReserveVertices(D3DPT_TRIANGLELIST, 6);
    ASSERT_NE(room, nullptr);
    for (int i = 0; i < 6; ++i) room[i].X = 100.0f + static_cast<float>(i);
    // The change of texture flushed the first sprite with its own texture.
    ASSERT_EQ(Null()->Draws().size(), 1u);
    EXPECT_EQ(Null()->Draws()[0].textures[0], a);
    EXPECT_EQ(batcher->QueuedVertices(), 6);
    // A sprite of the same state joins the reserved one in one draw.
    DrawSprite(b, 50);
    batcher->Flush();
    ASSERT_EQ(Null()->Draws().size(), 2u);
    EXPECT_EQ(Null()->Draws()[1].textures[0], b);
    EXPECT_EQ(Null()->Draws()[1].primitiveCount, 4u);
    const auto* drawn = reinterpret_cast<const RenderVertex*>(Null()->Draws()[1].vertices.data());
    // Index 5 is the last vertex written in place and index 6 the first of the sprite at x 50, so
    // the two blocks lie next to each other in order.
    EXPECT_EQ(drawn[5].X, 105.0f);
    EXPECT_EQ(drawn[6].X, 50.0f);

    // Room that no longer fits the buffer comes after a flush of what is there.
    Null()->ClearRecords();
    std::vector<RenderVertex> many(5997);
    batcher->DrawPrimitive(D3DPT_TRIANGLELIST, many.data(), 5997);
    // 5,997 + 6 = 6,003 would pass the limit of 6,000. The 1,999 queued triangles are drawn first
    // and the room starts in an empty buffer, so a reserved block stays in one piece.
    ASSERT_NE(batcher->ReserveVertices(D3DPT_TRIANGLELIST, 6), nullptr);
    ASSERT_EQ(Null()->Draws().size(), 1u);
    EXPECT_EQ(Null()->Draws()[0].primitiveCount, 1999u);
    EXPECT_EQ(batcher->QueuedVertices(), 6);

    // Each row breaks one rule only. The count 6,003, for one, is whole triangles (2,001) and is
    // refused purely for its size.
    struct Bad {
        int type, count;
        const char* why;
    } bad[] = {
        {D3DPT_TRIANGLELIST, 4, "not whole triangles"},
        {D3DPT_TRIANGLELIST, 0, "nothing"},
        {D3DPT_TRIANGLELIST, 6003, "more than the buffer holds"},
        {D3DPT_TRIANGLESTRIP, 6, "a strip cannot be continued in place"},
        {0, 6, "no primitive type"},
    };
    for (const Bad& c : bad) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(batcher->ReserveVertices(c.type, c.count), nullptr);
        // The six vertices reserved above are still waiting: a refused request neither adds to the
        // queue nor flushes it.
        EXPECT_EQ(batcher->QueuedVertices(), 6);
    }
}

TEST_F(BatcherTest, TenThousandSpritesFillWholeBatches)
{
    IDirect3DTexture9* a = Texture();
    // Shader, blend mode and texture are set again for each sprite. Setting the same value must
    // not split a batch, otherwise there would be far more than ten draws.
    for (int i = 0; i < 10000; ++i) DrawSprite(a, static_cast<float>(i % 100) * 10, static_cast<float>(i / 100));
    batcher->Present();
    // 60,000 vertices of 32 bytes: exactly ten batches of 192,000 bytes.
    const auto& draws = Null()->Draws();
    // One batch holds 6,000 / 6 = 1,000 sprites, so 10,000 sprites leave no partly filled batch
    // for Present to send.
    ASSERT_EQ(draws.size(), 10u);
    for (const DrawRecord& d : draws) {
        EXPECT_EQ(d.primitiveCount, 2000u);
        EXPECT_EQ(d.vertices.size(), 192000u);
        EXPECT_EQ(d.textures[0], a);
    }
}

TEST_F(BatcherTest, BeginSceneClearsToBlackAndUnbindsTheStages)
{
    IDirect3DTexture9* a = Texture();
    // Leaves a texture bound to stage 0, so that the null texture found after BeginScene is the
    // result of unbinding and not just the state from the setup.
    DrawSprite(a);
    ASSERT_TRUE(batcher->Present());
    Null()->ClearRecords();
    ASSERT_TRUE(batcher->BeginScene());
    const auto clears = Null()->CallsOf(DeviceCall::Clear);
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0].a, 0u);
    EXPECT_EQ(clears[0].b, D3DCLEAR_TARGET);
    // Opaque black: the alpha byte is 0xFF, not 0.
    EXPECT_EQ(clears[0].c, 0xFF000000u);
    EXPECT_EQ(Null()->BoundTexture(0), nullptr);
    EXPECT_EQ(Null()->BoundTexture(1), nullptr);
    EXPECT_EQ(batcher->CurrentPrimitiveType(), CVertexBatcher::kNoPrimitive);
    // Forced: every used state of both stages went out again.
    EXPECT_EQ(Null()->CallsOf(DeviceCall::SetTextureStageState).size(), 14u);
    // Five sampler states for each of two stages make 10, as the seven stage states make 14. These
    // are the same sets that InitDeviceState sends.
    EXPECT_EQ(Null()->CallsOf(DeviceCall::SetSamplerState).size(), 10u);

    // A scene that cannot begin is reported, at the detail level, and clears nothing.
    ASSERT_TRUE(batcher->Present());
    Null()->ClearRecords();
    // Makes the next BeginScene of the device fail. The code passed here is the one that has to
    // appear in hexadecimal in the log line below.
    NullBackend::Instance().FailNext(DeviceCall::BeginScene, D3DERR_INVALIDCALL);
    EXPECT_FALSE(batcher->BeginScene());
    EXPECT_TRUE(Null()->CallsOf(DeviceCall::Clear).empty());
    EXPECT_EQ(m_Log.Count("[graphics][0]: Begin scene failed, result: 8876086c"), 1);
}

TEST_F(BatcherTest, AMissingEventQueryIsLoggedOnceAndNotTriedAgain)
{
    NullBackend::Instance().SetQueriesSupported(false);
    // SetUp has opened a scene already, so each round presents first and then begins the next
    // scene.
    for (int frame = 0; frame < 5; ++frame) {
        ASSERT_TRUE(batcher->Present());
        ASSERT_TRUE(batcher->BeginScene());
    }
    EXPECT_FALSE(batcher->UsesEventQuery());
    // One attempt for five frames: the failure is remembered, so neither the device nor the log is
    // bothered again, while all five frames are still presented.
    EXPECT_EQ(Null()->CallsOf(DeviceCall::CreateQuery).size(), 1u);
    EXPECT_EQ(Null()->PresentCount(), 5);
    EXPECT_EQ(m_Log.Count("[graphics][2]: Create query failed, result: 8876086a"), 1);
}

TEST_F(BatcherTest, PresentWaitsForTheQueryAndLogsALostDevice)
{
    // The query is still pending when Present first looks at it, and the frame has to come out all
    // the same.
    NullBackend::Instance().SetQueryPendingPolls(3);
    ASSERT_TRUE(batcher->Present());
    EXPECT_TRUE(batcher->UsesEventQuery());
    EXPECT_EQ(Null()->PresentCount(), 1);

    ASSERT_TRUE(batcher->BeginScene());
    Null()->SimulateDeviceLost();
    EXPECT_TRUE(batcher->Present()); // only logged; the next frame's check handles it
    EXPECT_EQ(m_Log.Count("[graphics][0]: Present failed, result: 88760868"), 1);
    // The count is still that of the first frame, as the present on the lost device did not
    // succeed.
    EXPECT_EQ(Null()->PresentCount(), 1);
}

TEST_F(BatcherTest, ATextureReleasedWhileCachedStaysValidUntilTheCacheMovesOn)
{
    IDirect3DTexture9* drawn = nullptr;
    IDirect3DTexture9* wantedOnly = nullptr;
    // Both textures are created directly and not through Texture(), because this test gives up its
    // references itself and TearDown must not release them again.
    ASSERT_EQ(Device()->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &drawn, nullptr), D3D_OK);
    ASSERT_EQ(Device()->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &wantedOnly, nullptr), D3D_OK);
    DrawSprite(drawn);                  // applied and queued
    batcher->SetTexture(1, wantedOnly); // wanted, never sent
    drawn->Release();
    wantedOnly->Release();
    // The test holds no reference any more, so the ones that keep both textures alive are held by
    // the batcher and the device. That goes for the texture that was only wanted as well.
    EXPECT_EQ(Null()->LiveTextureCount(), 2);
    // The queued vertices still draw with their texture; a new texture is sent anew.
    IDirect3DTexture9* other = Texture();
    DrawSprite(other);
    ASSERT_EQ(Null()->Draws().size(), 1u);
    EXPECT_EQ(Null()->Draws()[0].textures[0], drawn);
    ASSERT_TRUE(batcher->Present());
    // After this the one live texture is `other`, which the fixture's list still holds.
    ASSERT_TRUE(batcher->BeginScene());
    // Stage textures are unbound at the begin of every scene.
    EXPECT_EQ(Null()->LiveTextureCount(), 1);
    EXPECT_EQ(Null()->BoundTexture(1), nullptr);
}

// A device cannot be reset while a resource in D3DPOOL_DEFAULT is alive, so each reference to the
// target has to be gone by then, including those in the batcher's cache.
TEST_F(BatcherTest, PrepareResetLetsARenderTargetGoSoTheResetSucceeds)
{
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(
        Device()->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
        D3D_OK);
    batcher->SetRenderTarget(target);
    DrawSprite(nullptr);
    batcher->Flush();
    ASSERT_EQ(Null()->Draws().size(), 1u);
    EXPECT_NE(Null()->Draws()[0].renderTarget, CD3DDevice::Instance().GetBackBuffer());
    ASSERT_TRUE(batcher->Present());
    target->Release(); // the texture manager lets its render targets go

    // Must come before the device is released: the test's own reference went above, and this call
    // drops what the batcher still holds.
    batcher->PrepareReset();
    CD3DDevice::Instance().Release(true);
    ASSERT_TRUE(CreateDevice());
    EXPECT_EQ(Null()->LiveTextureCount(), 0);
    // The first frame after a reset sends everything, whatever the cache held.
    Null()->ClearRecords();
    ASSERT_TRUE(batcher->InitDeviceState());
    EXPECT_EQ(Null()->CallsOf(DeviceCall::SetTextureStageState).size(), 14u);
    // The old target is forgotten too: drawing goes to the back buffer of the new device.
    EXPECT_EQ(Null()->CallsOf(DeviceCall::SetRenderTarget).at(0).object, CD3DDevice::Instance().GetBackBuffer());
}

TEST_F(BatcherTest, BadDrawsQueueNothing)
{
    // The contents do not matter, since each call below has to be refused before the vertices are
    // used.
    RenderVertex v[6];
    batcher->DrawPrimitive(D3DPT_TRIANGLELIST, nullptr, 6);
    batcher->DrawPrimitive(D3DPT_TRIANGLELIST, v, 0);
    batcher->DrawPrimitive(D3DPT_TRIANGLELIST, v, -3);
    // Two vertices are less than one triangle, so nothing is left after rounding down to whole
    // primitives.
    batcher->DrawPrimitive(D3DPT_TRIANGLELIST, v, 2);
    batcher->DrawPrimitive(0, v, 6);
    batcher->DrawPrimitive(9, v, 6);
    // These two calls differ only in the last argument, 0 and then 1 << 20 = 1,048,576. Both
    // extremes must be turned down although type, pointer and count are fine.
    batcher->AddVertices(D3DPT_TRIANGLELIST, v, 6, 0x1C4, 0);
    batcher->AddVertices(D3DPT_TRIANGLELIST, v, 6, 0x1C4, 1 << 20);
    // The batcher's defaults cover stages 0 and 1. A stage or a state number out of range has to
    // be ignored without disturbing the queue.
    batcher->SetTexture(5, nullptr);
    batcher->SetStageState(0, 99, 1);
    EXPECT_EQ(batcher->QueuedVertices(), 0);
    batcher->Flush();
    EXPECT_TRUE(Null()->Draws().empty());
}

TEST_F(BatcherTest, WithoutADeviceNothingIsDrawn)
{
    IDirect3DTexture9* a = Texture();
    DrawSprite(a);
    // Emptied before the release below, so that TearDown does not release the texture a second
    // time.
    textures.clear();
    a->Release();
    batcher->PrepareReset();
    CD3DDevice::Instance().Release(false);
    const auto v = Sprite(0, 0);
    batcher->DrawPrimitive(D3DPT_TRIANGLELIST, v.data(), 6);
    batcher->Flush();
    // Vertices offered while there is no device are dropped, not kept for a later one.
    EXPECT_EQ(batcher->QueuedVertices(), 0);
    EXPECT_FALSE(batcher->BeginScene());
    EXPECT_FALSE(batcher->Present());
    EXPECT_FALSE(batcher->InitDeviceState());
    EXPECT_FALSE(batcher->Clear(vx::misc::Color()));
    // There is no result to check. The call only has to return when there is no device to send the
    // states to.
    batcher->ApplyStates(true);
}

TEST_F(BatcherTest, DisplayModesAreTheAdaptersX8R8G8B8Modes)
{
    // Starts with a made-up entry, so the equal sizes below also show that the list is replaced
    // and not appended to.
    std::vector<vx::graphics::CDisplayMode> modes{{1, 1, 0}};
    ASSERT_TRUE(batcher->GetDisplayModes(modes));
    const auto& expected = NullBackend::Instance().DisplayModes();
    ASSERT_EQ(modes.size(), expected.size());
    for (std::size_t i = 0; i < modes.size(); ++i) {
        EXPECT_EQ(modes[i].Width, static_cast<int>(expected[i].Width));
        EXPECT_EQ(modes[i].Height, static_cast<int>(expected[i].Height));
        EXPECT_EQ(modes[i].Is32Bit, 1);
    }
}

} // namespace
