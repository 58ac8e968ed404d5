// Particles drawn into the null device, and the particle object of clips:
// colour over life, six vertices per particle, size and emission from the
// object's quad, and emission switched by key points.
#include "draw_fixture.h"

#include "anim/Clip.h"
#include "anim/ParticleObject.h"
#include "anim/ParticleSystem.h"
#include "graphics/RenderStatistics.h"

namespace {

using namespace vx::misc::anim;
using vx::misc::Color;
using vx::misc::FloatQuad;
using vx::misc::FloatVector;

// Checks what particles draw and how a clip object drives its particle system. Declare writes the
// XML and reloads the particle table, after which a system or object can be made by name. The
// drawing tests age a system by hand with Step and read the recorded vertices through Drawn. The
// emission tests go through CParticleObject instead, where Play, Update and the clock decide how
// far the system runs, and the last two take the object's settings from a clip declaration.
class ParticleDrawTest : public vx::test::AnimDrawTest {
protected:
    void Declare(const std::string& body)
    {
        // Each call replaces the whole file, so a test that needs two declarations must pass both
        // in one body.
        folder.WriteFile("properties/particle.xml", "<?xml version=\"1.0\"?><particles>" + body + "</particles>");
        ASSERT_TRUE(CParticleTable::Instance().Load());
    }
    std::vector<vx::graphics::RenderVertex> Drawn(CParticleSystem& s)
    {
        // Earlier records are dropped so that the vertices returned come from this render alone.
        Null()->ClearRecords();
        s.Render(*renderer);
        return Vertices();
    }
};

// One particle of a second that goes red, green, blue, drawn from "a".
constexpr const char* kGlow = R"(<particle id="glow" flags="4096" emission="1" max_life_particles="4"
    life_time_min="1000" life_time_max="1000" size="1 1 1 0 0" tex_id="a" var_color="0" base_var_color="0"
    start_color="-65536" mid_color="-16711936" end_color="-16776961"/>)";

TEST_F(ParticleDrawTest, AParticleChangesColourOverItsLifeAndDrawsAsSixVertices)
{
    Declare(kGlow);
    CParticleSystem s;
    ASSERT_TRUE(s.Load("glow"));
    // The emitter is moved before the first step, so the particle is born at (400, 300).
    s.MoveTo({400, 300});
    // A step of 0 ms emits the burst without ageing it, which lets the loop start at age 0.
    s.Step(0);
    const struct {
        std::int32_t step;
        // The colours are declared as signed decimals of the same 32 bits, alpha first: -65536 is
        // 0xFFFF0000, opaque red. The steps reach ages 0, 500 and 1000 ms, where the start, middle
        // and end colours apply unmixed.
        std::uint32_t colour;
    } ages[] = {{0, 0xFFFF0000u}, {500, 0xFF00FF00u}, {500, 0xFF0000FFu}};
    for (const auto& a : ages) {
        SCOPED_TRACE(a.colour);
        s.Step(a.step);
        const auto v = Drawn(s);
        ASSERT_EQ(v.size(), 6u);
        // Size 1 on a 20 x 20 texture reaches 10 pixels each way from (400, 300). The six vertices
        // form two triangles which share the corners at top right and bottom left.
        const float xs[6] = {390, 410, 390, 390, 410, 410};
        const float ys[6] = {290, 290, 310, 310, 290, 310};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(v[i].Diffuse, a.colour);
            EXPECT_FLOAT_EQ(v[i].X, xs[i]);
            EXPECT_FLOAT_EQ(v[i].Y, ys[i]);
        }
    }
    // At exactly 1000 ms the particle was still drawn; one more millisecond ends it.
    s.Step(1);
    EXPECT_EQ(s.GetParticleCount(), 0);
    EXPECT_TRUE(Drawn(s).empty());
}

TEST_F(ParticleDrawTest, TheRenderStatisticsAreFedOnlyWhenAsked)
{
    Declare(kGlow);
    CParticleSystem s;
    ASSERT_TRUE(s.Load("glow"));
    s.Step(0);
    auto& stats = vx::graphics::CRenderStatistics::Instance();
    // The statistics are a shared instance, so anything counted earlier is cleared first.
    stats.Reset();
    Drawn(s);
    EXPECT_EQ(stats.GetAverageFillRate(), 0.0f);
    CParticleSystem::SetStatisticsEnabled(true);
    Drawn(s);
    // The switch is static and holds for all systems, so it is turned off again before other tests
    // draw.
    CParticleSystem::SetStatisticsEnabled(false);
    // One particle of size 1 over a 20 x 20 texture, in one frame of 32.
    EXPECT_FLOAT_EQ(stats.GetAverageFillRate(), 400.0f / 32.0f);
    EXPECT_FLOAT_EQ(stats.GetAverageSourcePixels(), 400.0f / 32.0f);
}

TEST_F(ParticleDrawTest, TinyParticlesAndAnInvisibleColourDrawNothing)
{
    Declare(R"(<particle id="tiny" flags="4096" emission="3" max_life_particles="3" life_time_max="1000"
               size="0.05 0.05 0.05 0 0" tex_id="a"/>)" +
            std::string(kGlow));
    CParticleSystem tiny;
    ASSERT_TRUE(tiny.Load("tiny"));
    tiny.Step(0);
    // The particles exist and only their drawing is skipped: 0.05 of a 20 pixel texture is a
    // single pixel.
    EXPECT_EQ(tiny.GetParticleCount(), 3);
    EXPECT_TRUE(Drawn(tiny).empty());

    CParticleObject object("glow");
    object.SetVisible(true);
    object.Play();
    // The system is stepped directly, so there is one particle to draw without moving the clock.
    object.GetSystem().Step(0);
    // The first component is alpha, so this object is fully transparent, although its particle is
    // not.
    object.SetColor(Color(0, 255, 255, 255));
    Null()->ClearRecords();
    object.Render(*renderer);
    EXPECT_TRUE(Vertices().empty());
    object.SetColor(Color());
    Null()->ClearRecords();
    object.Render(*renderer);
    EXPECT_EQ(Vertices().size(), 6u);
    // After drawing, the renderer must hold the default colour, or what is drawn next would be
    // tinted.
    EXPECT_EQ(renderer->GetColor(), Color());
}

TEST_F(ParticleDrawTest, AnObjectTwiceTheBaseSizeEmitsTwiceAsMuch)
{
    Declare(R"(<particle id="e" emission="10" emiter_size="10 10" life_time_max="1000" system_life_time="5000"
               max_life_particles="100"/>)");
    CParticleObject object("e");
    EXPECT_EQ(object.GetBaseSize(), FloatVector(50, 50));
    EXPECT_EQ(object.GetQuad(), FloatQuad(-25, -25, 50, 50));
    // This form of the quad gives left, top, width and height, so 100 x 50 against the base of 50
    // x 50 is a scale of (2, 1).
    object.SetQuad(FloatQuad(-50, -25, 100, 50));
    EXPECT_EQ(object.GetScale(), FloatVector(2, 1));
    // Emission grows with the area, 10 * 2 * 1 = 20, while the emitter grows on each axis by that
    // axis's scale, so only its width doubles.
    EXPECT_FLOAT_EQ(object.GetSystem().GetEmission(), 20.0f);
    EXPECT_EQ(object.GetSystem().GetDeclaration().emiter_size, FloatVector(20, 10));
}

TEST_F(ParticleDrawTest, EmissionCommandsStopAndStartTheSystem)
{
    Declare(R"(<particle id="e" flags="2048" emission="100" life_time_min="10000" life_time_max="10000"
               max_life_particles="500"/>)");
    CParticleObject object("e");
    object.SetAdvanceTime(200);
    object.Play();
    const int advanced = object.GetSystem().GetParticleCount();
    // Play runs the 200 ms in advance: at 100 particles a second that makes 20, give or take one
    // for rounding.
    EXPECT_NEAR(advanced, 20, 1);
    Advance(100);
    object.Update();
    // Lives of 10 seconds rule out deaths here, so the count can only grow.
    EXPECT_GT(object.GetSystem().GetParticleCount(), advanced);
    object.SetEmissionFlags(CParticleObject::kEmitStop);
    // Stopping removes the living particles at once as well as pausing the system.
    EXPECT_EQ(object.GetSystem().GetParticleCount(), 0);
    EXPECT_TRUE(object.GetSystem().IsPaused());
    Advance(100);
    object.Update();
    EXPECT_EQ(object.GetSystem().GetParticleCount(), 0);
    object.SetEmissionFlags(CParticleObject::kEmitStart);
    EXPECT_FALSE(object.GetSystem().IsPaused());
    // A start runs the advance time again, so the count is back near 20 without any Update.
    EXPECT_NEAR(object.GetSystem().GetParticleCount(), 20, 1);
}

TEST_F(ParticleDrawTest, AStartKeyPointHoldsEmissionBackUntilItIsReached)
{
    Declare(R"(<particle id="e" flags="2048" emission="100" life_time_max="10000" max_life_particles="500"/>)");
    folder.WriteFile("properties/clips.xml", R"(<?xml version="1.0"?><Clip id="c" w="100" h="100">
        <particle id="p" vis="true" p_id="e" fix_emit="true" py="-25 -25 25 -25 25 25 -25 25">
        <kp t="0" py="-25 -25 25 -25 25 25 -25 25"/><kp t="500" cf="1" py="-25 -25 25 -25 25 25 -25 25"/>
        <kp t="1000" py="-25 -25 25 -25 25 25 -25 25"/></particle></Clip>)");
    ASSERT_TRUE(CClipTable::Instance().Load());
    CClip clip;
    ASSERT_TRUE(clip.Load("c", true));
    auto& object = static_cast<CParticleObject&>(*clip.FindObject("p"));
    // 25 frames of 16 ms make 400 ms, short of the key point at 500 ms whose cf="1" starts
    // emission.
    for (int frame = 0; frame < 25; ++frame) {
        Advance(16);
        clip.Update();
    }
    EXPECT_EQ(object.GetSystem().GetParticleCount(), 0);
    // Playing again must hold emission back anew, so the same 400 ms are run a second time.
    clip.Stop();
    clip.Play();
    for (int frame = 0; frame < 25; ++frame) {
        Advance(16);
        clip.Update();
    }
    EXPECT_EQ(object.GetSystem().GetParticleCount(), 0);
    // Ten more frames reach 560 ms, past the key point.
    for (int frame = 0; frame < 10; ++frame) {
        Advance(16);
        clip.Update();
    }
    EXPECT_GT(object.GetSystem().GetParticleCount(), 0);
    EXPECT_STREQ(object.GetTypeName(), "particle");
}

// Loading a track with an advance time pre-runs nothing: the pre-run comes
// once, when the object starts, and draws its random numbers then.
TEST_F(ParticleDrawTest, ATrackWithAnAdvanceTimePreRunsOnlyWhenTheObjectStarts)
{
    Declare(R"(<particle id="e" flags="2048" emission="100" life_time_min="10000" life_time_max="10000"
               max_life_particles="500"/>)");
    folder.WriteFile("properties/clips.xml", R"(<?xml version="1.0"?><Clip id="c" w="100" h="100">
        <particle id="p" vis="true" p_id="e" adv_time="200" py="-25 -25 25 -25 25 25 -25 25"/></Clip>)");
    ASSERT_TRUE(CClipTable::Instance().Load());
    const ClipRecord* record = CClipTable::Instance().Find("c");
    ASSERT_NE(record, nullptr);
    struct NoPaths final : CClipObject::LoadPathHelper {
        // The track names no path, so there is nothing to resolve.
        CPathObject* Resolve(const vx::misc::CHashedString&) override { return nullptr; }
    } paths;

    CParticleObject object;
    // With the generator at its start, any number drawn during loading would shift the next one.
    ResetParticleRandom();
    object.LoadFromTrack(*FirstTrack(*record), paths);
    EXPECT_EQ(object.GetAdvanceTime(), 200);
    EXPECT_EQ(object.GetSystem().GetElapsed(), 0u);
    EXPECT_EQ(object.GetSystem().GetParticleCount(), 0);
    const float firstDraw = DrawParticleRandom();
    ResetParticleRandom();
    // This draw is the first of the sequence, so equality means that loading took none.
    EXPECT_EQ(firstDraw, DrawParticleRandom()) << "no random number was drawn while loading";

    object.Play();
    // The pre-run happens inside Play: 200 ms at 100 a second, with no clock movement or Update.
    EXPECT_EQ(object.GetSystem().GetElapsed(), 200u);
    EXPECT_NEAR(object.GetSystem().GetParticleCount(), 20, 1);
}

} // namespace
