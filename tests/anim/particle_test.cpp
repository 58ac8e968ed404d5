// The particle table and the particle system: the shared generator, the pool
// limits, emission with remainders, life and colour, the pool kept when it
// empties, and the binary image's checks.
#include "anim_fixture.h"

#include "anim/ParticleSystem.h"
#include "anim/ParticleTable.h"

#include <cmath>
#include <string>

namespace {

using namespace vx::misc::anim;
using vx::misc::Color;
using vx::misc::FloatVector;
using vx::test::AnimTest;

class ParticleTest : public AnimTest {
protected:
    CParticleTable& table = CParticleTable::Instance();

    void TearDown() override
    {
        table.Release();
        AnimTest::TearDown();
    }
    void LoadParticles(const std::string& body)
    {
        folder.WriteFile("properties/particle.xml", "<?xml version=\"1.0\"?><particles>" + body + "</particles>");
        ASSERT_TRUE(table.Load());
    }
    // A system of one declaration "p" with these attributes, stepped by hand.
    CParticleSystem System(const std::string& attributes)
    {
        LoadParticles("<particle id=\"p\" " + attributes + "/>");
        CParticleSystem s;
        EXPECT_TRUE(s.Load("p"));
        return s;
    }
};

TEST_F(ParticleTest, TheGeneratorRepeatsItsSequence)
{
    ResetParticleRandom();
    const float expected[] = {0.0000305f, 0.92077f, 0.28922f, 0.08942f, 0.14405f};
    for (float e : expected) EXPECT_NEAR(DrawParticleRandom(), e, 5e-6f);
}

TEST_F(ParticleTest, ThePoolHoldsWhatLivesAtOnce)
{
    struct Case {
        const char* attributes;
        int limit;
        const char* why;
    } cases[] = {
        {R"(emission="50" life_time_max="2000" system_life_time="10000" max_life_particles="1000")", 150,
         "1.5 lives of emission"},
        {R"(flags="4096" emission="30" max_life_particles="20")", 20, "a burst bounded by the limit"},
        {R"(flags="4096" emission="30" max_life_particles="1000")", 30, "a burst of its emission"},
        {R"(flags="2048" emission="1000" life_time_max="60000" max_life_particles="100000")", 512, "at most 512"},
        {R"(emission="10" life_time_max="-5" max_life_particles="-3")", 512, "hostile values"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        CParticleSystem s = System(c.attributes);
        EXPECT_EQ(s.GetPoolLimit(), c.limit);
    }
}

TEST_F(ParticleTest, EmissionKeepsItsRemainderAndStopsAtTheLongestLife)
{
    CParticleSystem s = System(R"(emission="10" life_time_min="5000" life_time_max="5000" system_life_time="100000"
                                  max_life_particles="100")");
    s.Step(250);
    EXPECT_EQ(s.GetParticleCount(), 2);
    EXPECT_NEAR(s.GetRemainder(), 50.0f, 1e-3f);
    s.Step(250);
    EXPECT_EQ(s.GetParticleCount(), 5);

    CParticleSystem shortLived = System(R"(emission="10" life_time_max="500" life_time_min="500"
                                           system_life_time="100000" max_life_particles="100")");
    shortLived.Step(1000);
    EXPECT_EQ(shortLived.GetParticleCount(), 6); // born 0, 100, ... 500 ms ago
}

TEST_F(ParticleTest, StoppedEmissionDropsItsRemainder)
{
    CParticleSystem s = System(R"(flags="32768" emission="10" life_time_max="5000" system_life_time="100000"
                                  max_life_particles="100")");
    s.Step(250);
    EXPECT_EQ(s.GetParticleCount(), 0);
    EXPECT_EQ(s.GetRemainder(), 0.0f);
    s.SetFlags(0);
    s.Step(250);
    EXPECT_EQ(s.GetParticleCount(), 2);
}

TEST_F(ParticleTest, ABurstEmitsOnceUpToItsLimitAndKeepsItsPool)
{
    CParticleSystem s = System(R"(flags="4096" emission="30" max_life_particles="20" life_time_min="100"
                                  life_time_max="100")");
    s.Step(16);
    EXPECT_EQ(s.GetParticleCount(), 20);
    s.Step(16);
    EXPECT_EQ(s.GetParticleCount(), 20);
    EXPECT_FALSE(s.IsFinished());
    s.Step(200);
    EXPECT_EQ(s.GetParticleCount(), 0);
    EXPECT_TRUE(s.IsFinished());
    EXPECT_EQ(s.GetPoolCapacity(), 20u); // kept for the next burst
    s.Reset();
    s.Step(16);
    EXPECT_EQ(s.GetParticleCount(), 20);
}

TEST_F(ParticleTest, LivesOfZeroAndOneChangeWithoutDividingByZero)
{
    for (const char* life : {"0", "1"}) {
        SCOPED_TRACE(life);
        CParticleSystem s =
            System(std::string("flags=\"4096\" emission=\"3\" max_life_particles=\"3\" life_time_min=\"") + life +
                   "\" life_time_max=\"" + life + "\" size=\"1 2 3 0 0\" spin=\"0 1 2 0 0\"");
        s.Step(0);
        ASSERT_EQ(s.GetParticleCount(), 3);
        for (int i = 0; i < 3; ++i) {
            const Particle& p = s.GetParticles()[i];
            EXPECT_TRUE(std::isfinite(p.sizeRate[0]) && std::isfinite(p.sizeRate[1]));
            EXPECT_TRUE(std::isfinite(p.spinRate[0]) && std::isfinite(p.spinRate[1]));
        }
        s.Step(2);
        EXPECT_EQ(s.GetParticleCount(), 0);
    }
}

TEST_F(ParticleTest, MovingTheEmitterCarriesOriginsAndTurnsWithTheMovement)
{
    CParticleSystem s = System(R"(flags="8192" emission="1" max_life_particles="1" life_time_max="1000")");
    s.MoveTo({10, 0});
    EXPECT_NEAR(s.GetMovementAngle(), -float(M_PI / 2), 1e-5f); // moving right
    s.MoveTo({10, 0});
    EXPECT_EQ(s.GetMovementAngle(), 0.0f); // no movement
    s.MoveTo({10, 10});
    EXPECT_NEAR(s.GetMovementAngle(), 0.0f, 1e-5f); // moving down
    s.MoveTo({10, 0});
    EXPECT_NEAR(std::fabs(s.GetMovementAngle()), float(M_PI), 1e-5f); // up
}

TEST_F(ParticleTest, AnUnknownNameIsLoggedAndLeavesTheSystem)
{
    LoadParticles(R"(<particle id="p" emission="7"/>)");
    CParticleSystem s;
    ASSERT_TRUE(s.Load("p"));
    EXPECT_FALSE(s.Load("nope"));
    EXPECT_FALSE(s.Load(""));
    EXPECT_EQ(s.GetEmission(), 7.0f);
    EXPECT_EQ(log.Count("cannot load particle: nope"), 1);
}

TEST_F(ParticleTest, TheTableSortsItsRecordsAndFillsDefaults)
{
    LoadParticles(R"(<particle id="b" start_color="-16777216" spin="1 2"/><other id="x"/>
                     <particle id="a" start_color="-1" emiter_size="3 4" tex_id="t" bogus="1"/>)");
    ASSERT_EQ(table.GetCount(), 2u);
    EXPECT_STREQ(table.GetRecords()[0].id.CStr(), "a");
    const ParticleDeclaration* a = table.Find("a");
    const ParticleDeclaration* b = table.Find("b");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(table.Find("x"), nullptr);
    EXPECT_EQ(a->start_color, Color());
    EXPECT_EQ(b->start_color, Color(255, 0, 0, 0));
    EXPECT_EQ(a->emiter_size, FloatVector(3, 4));
    EXPECT_STREQ(a->tex_id.CStr(), "t");
    EXPECT_EQ(b->spin[1], 2.0f);
    EXPECT_EQ(b->spin[2], 0.0f);
    EXPECT_EQ(b->flags, 0);
    EXPECT_EQ(b->system_life_time, 0.0f);
    EXPECT_EQ(b->wind_direction, 0.0f);
    EXPECT_FLOAT_EQ(b->reserved, 0.0001f);
}

TEST_F(ParticleTest, TheImageAcceptsBytesShortOfARecordAndRefusesAWholeOne)
{
    LoadParticles(R"(<particle id="a"/><particle id="b"/>)");
    const std::string image(reinterpret_cast<const char*>(table.GetImage()), table.GetImageSize());
    ASSERT_TRUE(table.WriteImage());
    ASSERT_TRUE(table.Load());
    EXPECT_EQ(table.GetCount(), 2u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(table.GetImage()), table.GetImageSize()), image);

    EXPECT_TRUE(table.LoadFromMemory((image + std::string(383, 'x')).data(), image.size() + 383));
    EXPECT_NE(table.Find("b"), nullptr);
    EXPECT_FALSE(table.LoadFromMemory((image + std::string(384, 'x')).data(), image.size() + 384));
    EXPECT_EQ(table.Find("b"), nullptr);
    EXPECT_EQ(log.Count("'properties/particles.bindump' has wrong format version or is corrupted."), 1);
    EXPECT_EQ(log.Count("Supported format: 1, format in bindump: 1"), 1);

    std::string version2 = image;
    version2[3] = 2;
    folder.WriteFile("properties/particles.bindump", version2);
    EXPECT_TRUE(table.Load());
    EXPECT_EQ(table.GetCount(), 0u);
    EXPECT_EQ(log.Count("Supported format: 1, format in bindump: 2"), 1);
}

} // namespace
