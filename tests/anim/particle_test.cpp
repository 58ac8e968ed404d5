// The particle table and the particle system: the shared generator, the pool
// limits, emission with remainders, life and colour, the pool given back when
// it empties, long pre-runs, emitters far away, and the binary image's checks
// (whole images and single damaged records).
#include "anim_fixture.h"

#include "anim/ParticleSystem.h"
#include "anim/ParticleTable.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace vx::misc::anim;
using vx::misc::Color;
using vx::misc::FloatVector;
using vx::test::AnimTest;

// Covers the particle system as a simulation and the particle table as its source of declarations.
// Most tests call System, which writes a single declaration, loads the table and returns a system
// ready to be stepped in milliseconds; they then look at counts, ages, positions and the emission
// remainder. The later tests take the table's binary image as bytes, damage it in chosen places
// and load it again, checking which records can be found and what is logged. The table is shared
// by the whole program, so it is released after each test.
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
        // The file is written anew each time, so the table then holds only what the body declares.
        folder.WriteFile("properties/particle.xml", "<?xml version=\"1.0\"?><particles>" + body + "</particles>");
        ASSERT_TRUE(table.Load());
    }
    // A system of one declaration "p" with these attributes, stepped by hand.
    CParticleSystem System(const std::string& attributes)
    {
        // A second call reloads the table while systems from earlier calls are still alive. Tests
        // that compare two systems rely on each one keeping its own declaration.
        LoadParticles("<particle id=\"p\" " + attributes + "/>");
        CParticleSystem s;
        // A fatal assertion cannot be used in a function that returns a value, so a failed load is
        // only recorded here.
        EXPECT_TRUE(s.Load("p"));
        return s;
    }
};

TEST_F(ParticleTest, TheGeneratorRepeatsItsSequence)
{
    // Earlier draws would shift the sequence, so it is started over first.
    ResetParticleRandom();
    const float expected[] = {0.0000305f, 0.92077f, 0.28922f, 0.08942f, 0.14405f};
    // The tolerance covers the rounding of the listed values to five decimals.
    for (float e : expected) EXPECT_NEAR(DrawParticleRandom(), e, 5e-6f);
}

TEST_F(ParticleTest, ThePoolHoldsWhatLivesAtOnce)
{
    // In the first case 50 particles a second living 2 seconds make 100 at once, and half as many
    // again gives 150. The burst cases take the smaller of emission and limit. The endless one
    // would need 90000 and is cut to 512, and negative values end at 512 as well.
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
    // Ten a second means one every 100 ms: 250 ms emits two and leaves 50 ms over.
    EXPECT_EQ(s.GetParticleCount(), 2);
    EXPECT_NEAR(s.GetRemainder(), 50.0f, 1e-3f);
    s.Step(250);
    // The 50 ms left over join the new 250, so three more are born instead of two.
    EXPECT_EQ(s.GetParticleCount(), 5);

    CParticleSystem shortLived = System(R"(emission="10" life_time_max="500" life_time_min="500"
                                           system_life_time="100000" max_life_particles="100")");
    // A step of 1000 ms covers ten periods, but particles that would already be older than their
    // 500 ms life are not created.
    shortLived.Step(1000);
    EXPECT_EQ(shortLived.GetParticleCount(), 6); // born 0, 100, ... 500 ms ago
}

TEST_F(ParticleTest, StoppedEmissionDropsItsRemainder)
{
    // Flag 32768 switches emission off.
    CParticleSystem s = System(R"(flags="32768" emission="10" life_time_max="5000" system_life_time="100000"
                                  max_life_particles="100")");
    s.Step(250);
    EXPECT_EQ(s.GetParticleCount(), 0);
    EXPECT_EQ(s.GetRemainder(), 0.0f);
    s.SetFlags(0);
    s.Step(250);
    // Only the 250 ms since emission came back count. Had the stopped time been kept, 500 ms would
    // have given five.
    EXPECT_EQ(s.GetParticleCount(), 2);
}

TEST_F(ParticleTest, ABurstEmitsOnceUpToItsLimitAndGivesItsPoolBackWhenItEmpties)
{
    CParticleSystem s = System(R"(flags="4096" emission="30" max_life_particles="20" life_time_min="100"
                                  life_time_max="100")");
    s.Step(16);
    // The declared burst is 30, but the limit of 20 cuts it.
    EXPECT_EQ(s.GetParticleCount(), 20);
    s.Step(16);
    // The burst is not repeated on later steps.
    EXPECT_EQ(s.GetParticleCount(), 20);
    // A burst that emits nothing more is still not finished while its particles live.
    EXPECT_FALSE(s.IsFinished());
    s.Step(200);
    EXPECT_EQ(s.GetParticleCount(), 0);
    EXPECT_TRUE(s.IsFinished());
    EXPECT_EQ(s.GetPoolCapacity(), 0u); // the last particle took the pool's memory with it
    // Reset allows the burst to happen again, and the pool given back above has to be allocated
    // anew.
    s.Reset();
    s.Step(16);
    EXPECT_EQ(s.GetParticleCount(), 20);
    EXPECT_EQ(s.GetPoolCapacity(), 20u);
}

TEST_F(ParticleTest, LivesOfZeroAndOneChangeWithoutDividingByZero)
{
    // A life of 1 ms is tried because half of it is 0 in whole milliseconds, which a rate per half
    // of the life would divide by.
    for (const char* life : {"0", "1"}) {
        SCOPED_TRACE(life);
        CParticleSystem s =
            System(std::string("flags=\"4096\" emission=\"3\" max_life_particles=\"3\" life_time_min=\"") + life +
                   "\" life_time_max=\"" + life + "\" size=\"1 2 3 0 0\" spin=\"0 1 2 0 0\"");
        // Emitting without ageing keeps even the particles with no life in the pool, so their
        // rates can be read.
        s.Step(0);
        ASSERT_EQ(s.GetParticleCount(), 3);
        for (int i = 0; i < 3; ++i) {
            const Particle& p = s.GetParticles()[i];
            EXPECT_TRUE(std::isfinite(p.sizeRate[0]) && std::isfinite(p.sizeRate[1]));
            EXPECT_TRUE(std::isfinite(p.spinRate[0]) && std::isfinite(p.spinRate[1]));
        }
        // Two milliseconds are past both lives.
        s.Step(2);
        EXPECT_EQ(s.GetParticleCount(), 0);
    }
}

TEST_F(ParticleTest, MovingTheEmitterCarriesOriginsAndTurnsWithTheMovement)
{
    CParticleSystem s = System(R"(flags="8192" emission="1" max_life_particles="1" life_time_max="1000")");
    s.MoveTo({10, 0});
    // The angle is 0 for movement down the screen, where Y grows, so a move to the right is a
    // quarter turn negative.
    EXPECT_NEAR(s.GetMovementAngle(), -float(M_PI / 2), 1e-5f); // moving right
    s.MoveTo({10, 0});
    // Staying in place has no direction, and the angle goes back to 0 instead of keeping the last
    // one.
    EXPECT_EQ(s.GetMovementAngle(), 0.0f); // no movement
    s.MoveTo({10, 10});
    EXPECT_NEAR(s.GetMovementAngle(), 0.0f, 1e-5f); // moving down
    s.MoveTo({10, 0});
    // Straight up may come out as plus or minus pi, which is the same direction, so the sign is
    // ignored.
    EXPECT_NEAR(std::fabs(s.GetMovementAngle()), float(M_PI), 1e-5f); // up
}

// The sorted ages of the live particles: the state a pre-run leaves, apart
// from the random parts.
std::vector<int> Ages(const CParticleSystem& s)
{
    std::vector<int> ages;
    for (int i = 0; i < s.GetParticleCount(); ++i) ages.push_back(s.GetParticles()[i].age);
    // The order within the pool may differ between two runs, so only the sorted ages can be
    // compared.
    std::sort(ages.begin(), ages.end());
    return ages;
}

TEST_F(ParticleTest, ALongPreRunEndsAsAShortOneOfTheSamePhase)
{
    // Pairs of spans with the same phase of the 100 ms emission period and of
    // the 20 ms steps; the longer would take minutes step by step, and the
    // longest overflowed the step count.
    struct Case {
        // Equal smallest and longest lives keep chance out of which particles survive. For the
        // phase, 2147483647 and 5047 both leave 47 when divided by 100 and 7 when divided by 20.
        // The short spans are long enough to reach the same end: the timed system emits for 5000
        // ms and its last particles die by 6000, before 7047.
        const char* attributes;
        std::int32_t longSpan;
        std::int32_t shortSpan;
        bool finished;
        const char* why;
    } cases[] = {
        {R"(flags="2048" emission="10" life_time_min="1000" life_time_max="1000" max_life_particles="100")", 2000000000,
         5000, false, "an endless system keeps the particles of its last life"},
        {R"(flags="2048" emission="10" life_time_min="1000" life_time_max="1000" max_life_particles="100")", 2147483647,
         5047, false, "the longest span, ending in a part step"},
        {R"(emission="10" life_time_min="1000" life_time_max="1000" system_life_time="5000"
            max_life_particles="100")",
         2147483647, 7047, true, "a timed system has ended"},
        {R"(flags="4096" emission="5" life_time_min="300" life_time_max="300" max_life_particles="100")", 2000000000,
         2000, true, "a burst has died"},
        {R"(flags="2048")", 2147483647, 47, false, "nothing declared"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        CParticleSystem longRun = System(c.attributes);
        // Both systems have the same declaration, so only the span can make them differ.
        CParticleSystem shortRun = System(c.attributes);
        // The second argument is the step length in milliseconds.
        longRun.Advance(c.longSpan, 20);
        shortRun.Advance(c.shortSpan, 20);
        EXPECT_EQ(Ages(longRun), Ages(shortRun));
        EXPECT_FLOAT_EQ(longRun.GetRemainder(), shortRun.GetRemainder());
        EXPECT_EQ(longRun.IsFinished(), c.finished);
        // The elapsed time counts the whole span, however few steps were really run.
        EXPECT_EQ(longRun.GetElapsed(), std::uint32_t(c.longSpan));
    }
}

TEST_F(ParticleTest, APreRunMovesTheTimerOnWithoutOverflow)
{
    CParticleSystem s = System(R"(flags="2048" emission="10" life_time_max="1000" max_life_particles="100")");
    s.SetTimer(vx::core::CTimeSystem::Instance().CreateTimer());
    // Starting at 100 means that adding the largest 32 bit signed span would pass the top of the
    // timer.
    s.GetTimer()->SetTime(100);
    s.Advance(2147483647, 20);
    EXPECT_EQ(s.GetTimer()->Total, 2147483647); // held at the top instead of wrapping
    s.Advance(2147483647, 20);
    // Three spans are needed: two add up to 4294967294, one below the top of the unsigned counter,
    // and the third would wrap it.
    s.Advance(2147483647, 20);
    EXPECT_EQ(s.GetElapsed(), 0xFFFFFFFFu); // held at the top too
    // An endless system does not end, even with its elapsed time held at the top.
    EXPECT_FALSE(s.IsFinished());
}

TEST_F(ParticleTest, EmittersFarAwayAreHeldAtThePositionLimit)
{
    // A burst of particles that move with the emitter, far off and back, as
    // the table or an owner may ask.
    constexpr float kLimit = CParticleSystem::kPositionLimit;
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        // Each axis is held by itself: a value beyond the limit or infinite goes to the limit on
        // its side, and one that is not a number becomes 0 while the other axis keeps its 5. The
        // origin has only 16 bits per axis, so it stops at 32767 or -32768, long before the
        // position does.
        FloatVector target;
        FloatVector held;
        std::int16_t origin[2];
        const char* why;
    } cases[] = {
        {{6.5e6f, 4.3e11f}, {kLimit, kLimit}, {32767, 32767}, "a far table position"},
        {{-3.0e38f, 3.0e38f}, {-kLimit, kLimit}, {-32768, 32767}, "the float range"},
        {{inf, -inf}, {kLimit, -kLimit}, {32767, -32768}, "infinities"},
        {{std::nanf(""), 5.0f}, {0.0f, 5.0f}, {0, 5}, "not a number"},
        {{100.0f, -100.0f}, {100.0f, -100.0f}, {100, -100}, "back near the start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The flags are 4096 for the burst plus 8388608, with which particles move along with the
        // emitter.
        CParticleSystem s = System(R"(flags="8392704" emission="4" max_life_particles="4" life_time_max="10000")");
        // The particles must exist before the move, as it is their origins that are carried along.
        s.Step(0);
        ASSERT_EQ(s.GetParticleCount(), 4);
        s.MoveTo(c.target);
        EXPECT_EQ(s.GetPosition(), c.held);
        for (int i = 0; i < 4; ++i) {
            const Particle& p = s.GetParticles()[i];
            EXPECT_EQ(p.origin[0], c.origin[0]);
            EXPECT_EQ(p.origin[1], c.origin[1]);
            // The particle's position is kept in floats and follows to the full limit, unlike its
            // origin.
            EXPECT_EQ(p.position, c.held);
        }
        // And back from there: the origins saturate again instead of overflowing.
        s.MoveTo({-c.target.X, -c.target.Y});
        s.Step(16);
        // No particle may be lost on the way back, whatever the origins saturated to.
        EXPECT_EQ(s.GetParticleCount(), 4);
    }

    // A declaration placed far off starts at the limit.
    CParticleSystem far = System(R"(pos="6500000 430000000000" flags="4096" emission="1" max_life_particles="1"
                                    life_time_max="1000")");
    EXPECT_EQ(far.GetPosition(), FloatVector(kLimit, kLimit));
    // The particle is born at the position limit, so its origin already stands at 32767 before the
    // move.
    far.Step(0);
    far.MoveTo({3, 4});
    EXPECT_EQ(far.GetParticles()[0].origin[0], -32768); // 32767 moved by 3 - 1e6
    EXPECT_EQ(far.GetParticles()[0].origin[1], -32768);
}

TEST_F(ParticleTest, AnUnknownNameIsLoggedAndLeavesTheSystem)
{
    LoadParticles(R"(<particle id="p" emission="7"/>)");
    CParticleSystem s;
    ASSERT_TRUE(s.Load("p"));
    // A failed load must leave the earlier declaration in force, which the emission of 7 shows
    // below.
    EXPECT_FALSE(s.Load("nope"));
    // An empty name fails too; the count below belongs to "nope" alone.
    EXPECT_FALSE(s.Load(""));
    EXPECT_EQ(s.GetEmission(), 7.0f);
    EXPECT_EQ(log.Count("cannot load particle: nope"), 1);
}

TEST_F(ParticleTest, TheTableSortsItsRecordsAndFillsDefaults)
{
    LoadParticles(R"(<particle id="b" start_color="-16777216" spin="1 2"/><other id="x"/>
                     <particle id="a" start_color="-1" emiter_size="3 4" tex_id="t" bogus="1"/>)");
    ASSERT_EQ(table.GetCount(), 2u);
    // The XML lists b first. Records are kept in order of their ids, so a comes first here.
    EXPECT_STREQ(table.GetRecords()[0].id.CStr(), "a");
    const ParticleDeclaration* a = table.Find("a");
    const ParticleDeclaration* b = table.Find("b");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Elements other than particle are passed over, as is the unknown attribute of a.
    EXPECT_EQ(table.Find("x"), nullptr);
    // -1 sets all 32 bits, opaque white, which is also the default colour.
    EXPECT_EQ(a->start_color, Color());
    // -16777216 is 0xFF000000: full alpha and no colour, so opaque black.
    EXPECT_EQ(b->start_color, Color(255, 0, 0, 0));
    EXPECT_EQ(a->emiter_size, FloatVector(3, 4));
    EXPECT_STREQ(a->tex_id.CStr(), "t");
    EXPECT_EQ(b->spin[1], 2.0f);
    // Only two values were given for spin; the ones left out are 0.
    EXPECT_EQ(b->spin[2], 0.0f);
    EXPECT_EQ(b->flags, 0);
    EXPECT_EQ(b->system_life_time, 0.0f);
    EXPECT_EQ(b->wind_direction, 0.0f);
    EXPECT_FLOAT_EQ(b->reserved, 0.0001f);
}

TEST_F(ParticleTest, TheImageAcceptsBytesShortOfARecordAndRefusesAWholeOne)
{
    LoadParticles(R"(<particle id="a"/><particle id="b"/>)");
    // The bytes are copied because the table replaces its own image with every load below.
    const std::string image(reinterpret_cast<const char*>(table.GetImage()), table.GetImageSize());
    ASSERT_TRUE(table.WriteImage());
    ASSERT_TRUE(table.Load());
    EXPECT_EQ(table.GetCount(), 2u);
    // Writing the image and loading it back must give the same bytes, which the later cases build
    // on.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(table.GetImage()), table.GetImageSize()), image);

    // A record takes 384 bytes, so 383 extra bytes cannot hold one and are ignored.
    EXPECT_TRUE(table.LoadFromMemory((image + std::string(383, 'x')).data(), image.size() + 383));
    EXPECT_NE(table.Find("b"), nullptr);
    // With 384 extra bytes the image holds three records, but its header still counts two.
    EXPECT_FALSE(table.LoadFromMemory((image + std::string(384, 'x')).data(), image.size() + 384));
    // A refused image leaves the table empty; it does not keep the records loaded before.
    EXPECT_EQ(table.Find("b"), nullptr);
    EXPECT_EQ(log.Count("'properties/particles.bindump' has wrong format version or is corrupted."), 1);
    // The message gives the version even when the size is at fault, so both numbers are 1 here.
    EXPECT_EQ(log.Count("Supported format: 1, format in bindump: 1"), 1);

    std::string version2 = image;
    // Byte 3 of the header holds the format version.
    version2[3] = 2;
    folder.WriteFile("properties/particles.bindump", version2);
    // The binary image is taken before the XML, which is still in the folder. Load returns true
    // even though the image is refused and no record is left.
    EXPECT_TRUE(table.Load());
    EXPECT_EQ(table.GetCount(), 0u);
    EXPECT_EQ(log.Count("Supported format: 1, format in bindump: 2"), 1);
}

// A damaged record is refused alone, with a line that names it; the others
// are found, also past a damaged name in the middle of the search.
TEST_F(ParticleTest, ADamagedRecordIsRefusedAloneAndNamed)
{
    LoadParticles(R"(<particle id="a"/><particle id="b" tex_id="tb"/><particle id="c" tex_id="tc"/>)");
    const std::string image(reinterpret_cast<const char*>(table.GetImage()), table.GetImageSize());
    constexpr std::size_t kRecord = sizeof(ParticleDeclaration);
    constexpr std::size_t kTexture = offsetof(ParticleDeclaration, tex_id);
    // A name field: length, capacity, hash, reserved (16 bits each), then 88
    // cells, which a damaged record may fill to the end with its letter.
    struct Case {
        // The record is an index in id order, so 0, 1 and 2 are a, b and c. The field is an offset
        // within the record, 0 for the id. With 88 cells the longest name is 87 letters and a
        // terminator, which is why a length of 88 is over-long, while 87 is allowed but fails when
        // the last cell is not zero.
        std::uint32_t record;
        std::size_t field;
        int length;
        bool fillCells;
        const char* reason;
    } cases[] = {
        {1, 0, 87, true, "its name is not terminated"},
        {1, 0, 88, false, "its name is over-long"},
        {0, 0, 300, true, "its name is over-long"},
        {2, kTexture, 95, false, "its texture name is over-long"},
        {1, kTexture, 2, true, "its texture name is not terminated"},
    };
    const char letters[] = "abc";
    for (const Case& c : cases) {
        const char letter = letters[c.record];
        // A damaged name is quoted as far as its cells go.
        const std::string name = c.field == 0 && c.fillCells ? std::string(88, letter) : std::string(1, letter);
        const std::string line =
            "Particle refused: '" + name + "' in 'memory' (record " + std::to_string(c.record) + ": " + c.reason + ")";
        SCOPED_TRACE(line);
        // Each case starts from the intact bytes, so just one record is damaged at a time.
        std::string damaged = image;
        // The header takes 8 bytes, then the records follow without gaps.
        char* field = damaged.data() + 8 + kRecord * c.record + c.field;
        // The cells start after four 16 bit values, at byte 8, and end at byte 96.
        if (c.fillCells) std::fill(field + 8, field + 96, letter);
        // The length is stored low byte first: 300 becomes 44 and 1.
        field[0] = char(c.length & 0xFF);
        field[1] = char(c.length >> 8);
        const int before = log.Count(line);
        ASSERT_TRUE(table.LoadFromMemory(damaged.data(), damaged.size()));
        EXPECT_EQ(log.Count(line) - before, 1);
        // A refused record keeps its place and still counts, so the indices of the others do not
        // shift.
        EXPECT_EQ(table.GetCount(), 3u);
        for (std::uint32_t i = 0; i < 3; ++i) {
            const char key[2] = {letters[i], 0};
            EXPECT_EQ(table.IsRefused(i), i == c.record) << key;
            // The search must go on past the damaged record. With b refused in the middle, a and c
            // on either side are still found.
            EXPECT_EQ(table.Find(key) == nullptr, i == c.record) << key;
        }
    }
    // One bad record must not bring up the message for a whole image that was refused.
    EXPECT_EQ(log.Count("wrong format version"), 0);
}

TEST_F(ParticleTest, ARefusedImageSaysWhatIsWrong)
{
    LoadParticles(R"(<particle id="a"/><particle id="b"/>)");
    const std::string image(reinterpret_cast<const char*>(table.GetImage()), table.GetImageSize());
    // Each variant changes one thing in the header: the version in byte 3, the first byte of its
    // mark, or the low byte of the record count in byte 4.
    std::string version2 = image;
    version2[3] = 2;
    std::string other = image;
    other[0] = 'X';
    std::string counted = image;
    counted[4] = 3;
    const struct {
        // The first case cuts the image to 6 bytes, less than the 8 byte header, so it is refused
        // before any field is compared.
        std::string bytes;
        const char* why;
        const char* found;
    } cases[] = {
        {image.substr(0, 6), "it is shorter than its header", "format in bindump: 1"},
        {other, "it is not a particle table", "format in bindump: 1"},
        {version2, "its format version is 2", "format in bindump: 2"},
        {counted, "it counts 3 records but holds 2", "format in bindump: 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The reason in a line of its own, then the message the player sees.
        const std::string line = std::string("Particle table refused: 'memory' (") + c.why + ")";
        // Three cases share the text for format 1, so only the increase is checked, while each
        // reason line is unique and can be counted outright.
        const int messages = log.Count(c.found);
        EXPECT_FALSE(table.LoadFromMemory(c.bytes.data(), c.bytes.size()));
        EXPECT_EQ(table.GetCount(), 0u);
        EXPECT_EQ(log.Count(line), 1);
        EXPECT_EQ(log.Count(c.found) - messages, 1);
    }
}

} // namespace
