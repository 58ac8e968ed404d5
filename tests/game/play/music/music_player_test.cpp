// The music player's lists, line, fades and saved block on recording tracks.
#include "game/play/music/MusicLine.h"
#include "game/play/music/MusicPlayer.h"
#include "tests/game/play/music/music_fixture.h"

#include <array>
#include <cstdint>
#include <vector>

namespace game::test {
namespace {

// ---- Volumes and track choice ----

TEST_F(MusicTest, ListsPlayAtTheLineLevelTimesTheirFileVolume)
{
    StartGame("hall");
    Run(0.1f);
    ASSERT_TRUE(Track("hall_a") && Track("hall_a")->sounding);
    EXPECT_FLOAT_EQ(Track("hall_a")->volume, 50.0f) << "vol 0.5 at level 100";

    // Events lists get no level: they play at their factor.
    IPlayList* events = Music().GetEvents();
    ASSERT_NE(events, nullptr);
    // A first event comes 10 to 30 s after its list is set and a second at least 13 s after that,
    // so 31 s holds one play of ev_1 and cannot reach a second. Frames stay at 0.1 s because a
    // longer frame counts as only 100 ms.
    Run(31.0f, 0.1f);
    ASSERT_EQ(Plays("ev_1"), 1);
    EXPECT_FLOAT_EQ(Track("ev_1")->volume, 40.0f);
    EXPECT_FLOAT_EQ(Track("ev_1")->fade, 0.0f) << "set at once";

    // The old list needs half a second to fade out before porch starts, so one second reaches the
    // new list's volume.
    Music().SetBack("porch");
    Run(1.0f);
    EXPECT_FLOAT_EQ(Track("porch_a")->volume, 100.0f) << "no vol is 1";
}

// The seed whose next number is r, so every output of the generator can be drawn once.
vx::core::CRandom GeneratorGiving(std::uint32_t r)
{
    // The generator steps its state by state * a + 2531011 modulo 2^32 and gives out the bits from
    // 16 up. Because a is odd it has an inverse in that arithmetic.
    constexpr std::uint32_t a = 214013u;
    std::uint32_t inverse = a;
    // Each turn doubles the number of correct low bits. An odd number is its own inverse modulo 8,
    // so the start has 3 right bits, then 6, 12, 24 and 48, which is past the 32 needed.
    for (int i = 0; i < 5; ++i) inverse *= 2u - a * inverse;
    // Undoes one step: multiplying this seed by a and adding 2531011 gives r << 16, whose upper
    // bits are r. r stays at or below 32767, so the shift keeps it within 31 bits.
    return vx::core::CRandom((((r << 16) - 2531011u) * inverse));
}

TEST(MusicTrackChoice, SharesOverTheGeneratorsWholeRange)
{
    // Checks the inversion first. With other constants in the generator the loop below would not
    // visit each output once, and its counts would mean nothing.
    ASSERT_EQ(GeneratorGiving(12345).Next(), 12345);
    struct Case {
        std::size_t tracks;
        std::vector<double> shares;
    };
    // rand() mod 10000 over 0..32767 gives the low 2768 steps four times,
    // the rest three times: the low half wins.
    const Case cases[] = {{1, {1.0}}, {2, {0.5422, 0.4578}}, {3, {0.3055, 0.4660, 0.2285}}};
    // For two tracks the low half gets 2768 * 4 + 2232 * 3 = 17768 of the 32768 outputs, which is
    // 0.5422, and the high half 5000 * 3 = 15000, which is 0.4578. With three tracks the middle
    // one has the largest share, so the choice is not an even split into thirds.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tracks);
        std::vector<int> counts(c.tracks, 0);
        // Each possible output is drawn exactly once, so the counts are exact and do not depend on
        // a lucky seed.
        for (std::uint32_t r = 0; r <= static_cast<std::uint32_t>(vx::core::CRandom::kMax); ++r) {
            vx::core::CRandom random = GeneratorGiving(r);
            const std::size_t index = CMusicPlayList::ChooseTrack(c.tracks, random);
            ASSERT_LT(index, c.tracks);
            ++counts[index];
        }
        // The tolerance of 0.0005 is about 16 of the 32768 draws.
        for (std::size_t i = 0; i < c.tracks; ++i) EXPECT_NEAR(counts[i] / 32768.0, c.shares[i], 0.0005) << i;
    }
}

// ---- The pattern of the line ----

TEST_F(MusicTest, TheBackgroundLoopsAndEveryTwoMinutesAMusicTrackPlaysOverIt)
{
    StartGame("porch");
    Run(0.2f);
    FakeTrack* back = Track("porch_a");
    ASSERT_TRUE(back && back->sounding);
    EXPECT_FLOAT_EQ(back->volume, 100.0f);
    EXPECT_FLOAT_EQ(back->fade, 0.5f);

    // The music track is drawn at random, so the tests add up the plays of all three and do not
    // expect a certain one.
    auto musicPlays = [&] { return Plays("m_1") + Plays("m_2") + Plays("m_3"); };
    // Frames longer than 100 ms count as 100 ms, so 119 s of frames of 1 s are
    // only 11.9 s; the background ends and replays meanwhile.
    for (int i = 0; i < 119; ++i) Music().Update(1.0f);
    EXPECT_TRUE(back->looping && back->loopMs <= 0.0f) << "the first track loops in its source, without a gap";
    // An endless FakeTrack that reaches its end keeps sounding and does not call its listener, so
    // the line hears nothing of the loop.
    back->End();
    Run(0.1f);
    EXPECT_TRUE(back->sounding);
    EXPECT_EQ(back->plays, 1) << "a loop is no new start";
    EXPECT_EQ(Plays("porch_b"), 0) << "a background plays only its first track";
    EXPECT_EQ(musicPlays(), 0);

    // So far 0.2 + 11.9 + 0.1 = 12.2 s have counted. This run stops about 0.1 s short of 120 s,
    // and the next 0.3 s cross it.
    Run(120.0f - 12.2f - 0.1f, 0.1f);
    EXPECT_EQ(musicPlays(), 0) << "two minutes are not up";
    Run(0.3f, 0.1f);
    ASSERT_EQ(musicPlays(), 1);
    EXPECT_FLOAT_EQ(back->volume, 20.0f);
    EXPECT_FLOAT_EQ(back->fade, 0.5f);

    FakeTrack* music = nullptr;
    for (const char* id : {"m_1", "m_2", "m_3"})
        if (Plays(id)) music = Track(id);
    // A music track does not loop endlessly, so its next Update calls the listener. That call is
    // what brings the background up again.
    music->End();
    Run(0.1f);
    EXPECT_FLOAT_EQ(back->volume, 100.0f) << "back to full when the track ends";
    EXPECT_FLOAT_EQ(back->fade, 0.5f);
    EXPECT_EQ(back->plays, 1) << "the background rises, it does not start again";
    EXPECT_TRUE(Music().GetLine()->IsBackTimerOn());
    // The two minutes count anew from the end of the music track: 119 s are too few, and 1.5 s
    // more pass the mark.
    Run(119.0f, 0.1f);
    EXPECT_EQ(musicPlays(), 1);
    Run(1.5f, 0.1f);
    EXPECT_EQ(musicPlays(), 2) << "the next two minutes";
}

TEST_F(MusicTest, ARestartBeforeAnyListIsGivenWaitsForTheLists)
{
    // A new game: the restart after the (missing) saved game, then the level's music and first scene.
    Music().RestartMusic();
    // Two frames pass with no list in place, so the early restart meets an empty line before the
    // scene hands over its lists.
    Run(0.1f);
    StartGame("porch");
    Run(0.2f);
    ASSERT_NE(Track("porch_a"), nullptr);
    EXPECT_TRUE(Track("porch_a")->sounding) << "the first scene's background plays";
    EXPECT_TRUE(Music().GetLine()->IsBackTimerOn());
    EXPECT_EQ(Plays("m_1") + Plays("m_2") + Plays("m_3"), 0);
}

// ---- Switching lists ----

TEST_F(MusicTest, ASwitchFadesTheOldListOutAndStartsTheLastListGivenWhenItEnds)
{
    struct Case {
        const char* name;
        // The steps of 0.1 s are shorter than the half-second fade, so a second switch always
        // arrives while the first list is still fading out.
        std::vector<const char*> switches; // each 0.1 s after the last
        const char* playing;
        std::vector<const char*> neverPlayed;
    };
    const Case cases[] = {
        {"one switch", {"porch"}, "porch", {}},
        {"two switches retarget the fade", {"porch", "cellar"}, "cellar", {"porch_a"}},
        {"there and back", {"porch", "hall"}, "hall", {"porch_a"}},
        {"an unknown name is ignored", {"porch", "nowhere"}, "porch", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new player for each case: the old one's tracks are deleted with it, so Track finds
        // only this case's tracks and the hall pointer must be fetched again.
        Make(kMusicXml);
        StartGame("hall");
        Run(1.0f);
        FakeTrack* hall = Track("hall_a");
        ASSERT_EQ(hall->plays, 1);
        for (const char* scene : c.switches) {
            Music().SetBack(scene);
            Run(0.1f);
        }
        // FakeTrack keeps the volume it was last told to reach, not a level on the way there, so 0
        // shows up as soon as the fade begins. This holds for "there and back" too: hall fades out
        // fully before it starts again.
        EXPECT_FLOAT_EQ(hall->volume, 0.0f) << "the old list fades out";
        EXPECT_FLOAT_EQ(hall->fade, 0.5f);
        Run(1.0f);
        EXPECT_EQ(Music().GetBackName(), c.playing);
        const FakeTrack* now = Track(std::string(c.playing) + "_a");
        EXPECT_TRUE(now->sounding);
        EXPECT_FLOAT_EQ(now->volume, std::string(c.playing) == "hall" ? 50.0f : 100.0f);
        for (const char* id : c.neverPlayed) EXPECT_EQ(Plays(id), 0) << id;
        // When hall is also the last list given, the same track sounds again, so silence is
        // expected only in the other cases.
        if (std::string(c.playing) != "hall") {
            EXPECT_FALSE(hall->sounding);
        }
        EXPECT_FALSE(Music().GetLine()->HasFades());
    }
}

TEST_F(MusicTest, TheNewListStartsOnlyAfterTheHalfSecondFade)
{
    StartGame("hall");
    Run(1.0f);
    Music().SetBack("porch");
    // Nine frames of 0.05 s end just before the half second; the two frames of the next run end
    // just after it.
    Run(0.45f);
    EXPECT_EQ(Plays("porch_a"), 0);
    EXPECT_TRUE(Track("hall_a")->sounding);
    Run(0.1f);
    EXPECT_EQ(Plays("porch_a"), 1);
    EXPECT_FALSE(Track("hall_a")->sounding) << "stopped once silent";
}

// ---- Stop and resume (cut-scenes) ----

TEST_F(MusicTest, AResumeComesBackWithTheRememberedMusicAndEachTrackStartedOnce)
{
    struct Case {
        const char* name;
        // Measured against the half-second fade: 2 s is past its end, 0.2 s is inside it, and 0
        // runs no frame at all between stop and resume.
        float pause; // between the stop and the resume
    };
    const Case cases[] = {{"after the fades", 2.0f}, {"during the fades", 0.2f}, {"at once", 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(kMusicXml);
        StartGame("porch");
        Run(1.0f);
        ASSERT_EQ(Plays("porch_a"), 1);

        Music().SetStopped(true);
        EXPECT_TRUE(Music().IsStopped());
        Run(c.pause);
        // Resume passes the player's own music name back to it, so the name has to outlive the
        // stop although the stop empties the line's music slot.
        Resume("porch");
        Run(2.0f);
        EXPECT_FALSE(Music().IsStopped());
        EXPECT_EQ(Music().GetMusicName(), CMusicPlayer::kDefaultMusic);
        ASSERT_NE(Music().GetLine()->GetMusicList(), nullptr);
        EXPECT_STREQ(Music().GetLine()->GetMusicList()->GetName().CStr(), CMusicPlayer::kDefaultMusic);
        FakeTrack* back = Track("porch_a");
        EXPECT_TRUE(back->sounding) << "the line plays again";
        // One play is from StartGame and one from the resume. A third would mean that both the
        // fade's end and the restart had started the track.
        EXPECT_EQ(back->plays, 2) << "started once by the resume";
        // Play clears this record, so the two entries are all that the second start was told:
        // silence at once, then full volume over 0.5 s.
        EXPECT_EQ(back->volumesSincePlay, (std::vector<std::pair<float, float>>{{0.0f, 0.0f}, {100.0f, 0.5f}}))
            << "in from silence over half a second";
        EXPECT_EQ(Plays("m_1") + Plays("m_2") + Plays("m_3"), 0) << "the music waits for its two minutes";
        EXPECT_EQ(Music().GetEventsName(), "porch_events");
        EXPECT_FALSE(Music().IsRestartPending());
    }
}

TEST_F(MusicTest, AnEventsListSetWhileTheEventsFadeOutIsKept)
{
    struct Case {
        const char* name;
        const char* first;
        const char* during; // given 0.2 s into the fade-out
    };
    const Case cases[] = {{"the same list", "hall_events", "hall_events"},
                          {"another list", "hall_events", "porch_events"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(kMusicXml);
        Music().SetEvents(c.first);
        // With a list in place, an unknown name clears the place by fading that list out. The fade
        // belongs to the player, not to the line.
        Music().SetEvents("nowhere_events");
        EXPECT_TRUE(Music().HasFades());
        Run(0.2f);
        // The new list arrives before the fade is over. The end of the fade must then neither
        // empty the place again nor silence the list, even when it is the very list that was
        // fading.
        Music().SetEvents(c.during);
        Run(1.0f);
        ASSERT_NE(Music().GetEvents(), nullptr);
        EXPECT_STREQ(Music().GetEvents()->GetName().CStr(), c.during);
        EXPECT_TRUE(Music().GetEvents()->IsPlaying());
        EXPECT_FALSE(Music().HasFades());
    }
    // An unknown name with nothing in the place does nothing.
    Make(kMusicXml);
    Music().SetEvents("nowhere_events");
    EXPECT_FALSE(Music().HasFades());
}

TEST_F(MusicTest, AnEventComesAfterTheLastOnesLengthAndTenToThirtySeconds)
{
    Music().SetEvents("hall_events");
    // The cast holds because the hall_events list is declared with type "events"; the next time
    // and the elapsed time are read through this class.
    auto* events = static_cast<CEventPlayList*>(Music().GetEvents());
    ASSERT_GE(events->GetNextTime(), 10.0f);
    ASSERT_LT(events->GetNextTime(), 30.0f);
    float first = 0.0f;
    // Stops in the frame that plays ev_1, so first is the list's elapsed time at that moment,
    // exact to one frame. The 31 s limit ends the loop if no event comes.
    for (float t = 0.0f; t < 31.0f && Plays("ev_1") == 0; t += 0.1f) {
        Music().Update(0.1f);
        first = events->GetElapsed();
    }
    ASSERT_EQ(Plays("ev_1"), 1);
    // The next time is at most this play plus 3 s of length plus 30 s of pause, so taking 33 s off
    // cannot land after it. The small addend absorbs float rounding.
    EXPECT_GE(first + 1e-3f, events->GetNextTime() - 30.0f - 3.0f);
    // For example, a play at 20 s with a drawn pause of 15 s sets the next time to 20 + 3 + 15 =
    // 38 s, a wait of 18 s.
    const float wait = events->GetNextTime() - first;
    EXPECT_GE(wait, 3.0f + 10.0f) << "ev_1 lasts 3 s";
    EXPECT_LT(wait, 3.0f + 30.0f);
    // Ends two frames before the event is due; the 0.4 s after it end two frames past it, so
    // rounding in the summed frames does not matter.
    Run(wait - 0.2f, 0.1f);
    EXPECT_EQ(Plays("ev_2"), 0);
    Run(0.4f, 0.1f);
    EXPECT_EQ(Plays("ev_2"), 1) << "the next track in file order";
}

// ---- Loop sounds ----

TEST_F(MusicTest, LoopSoundsAreKeptOnceAndFadeOutBeforeTheyStop)
{
    StartGame("hall");
    Music().SetLoopSound(true, "hall", "wind", true, false);
    // The second call names the same list and sound and must not add another track.
    Music().SetLoopSound(true, "hall", "wind", true, false);
    Music().SetLoopSound(true, "nowhere", "rain", true, false);
    IPlayList* hall = Music().FindBackList("hall");
    ASSERT_EQ(hall->GetLoopSoundCount(), 1u);
    EXPECT_EQ(Track("rain"), nullptr);
    FakeTrack* wind = Track("wind");
    EXPECT_TRUE(wind->looping);
    EXPECT_LE(wind->loopMs, 0.0f) << "endless";
    // FakeTrack drops a volume given before Play, so this value proves the order of the two calls.
    // It is 100 although hall is declared with vol 0.5.
    EXPECT_FLOAT_EQ(wind->volume, 100.0f) << "set once it plays";

    // A track that loops for a time counts it in the sound player's milliseconds.
    CPlayList timed("timed", &Music(), 1.0f);
    timed.AddTrack("timed_1", 2.5f);
    EXPECT_TRUE(Track("timed_1")->looping);
    EXPECT_FLOAT_EQ(Track("timed_1")->loopMs, 2500.0f);

    Music().SetLoopSound(false, "hall", "wind", true, false);
    EXPECT_EQ(hall->GetLoopSoundCount(), 0u);
    // The list has let go of the sound, but the same object lives on in the fade, so the pointer
    // is still valid here. After the fade has ended only a lookup by id is allowed.
    ASSERT_EQ(Track("wind"), wind) << "the fade holds it";
    EXPECT_FLOAT_EQ(wind->volume, 0.0f);
    EXPECT_FLOAT_EQ(wind->fade, 0.5f);
    Run(0.45f);
    EXPECT_EQ(wind->stops, 0);
    Run(0.2f);
    EXPECT_EQ(Track("wind"), nullptr) << "stopped and deleted";
}

TEST_F(MusicTest, LoadedLoopSoundsStayPausedUntilTheirListStarts)
{
    // No scene has been entered, so porch is only a list that holds a sound. The block is saved
    // and loaded in that state.
    Music().SetLoopSound(true, "porch", "wind", true, false);
    ka::CSaveWriter writer;
    writer.Allocate(Music().GetSaveBytes());
    Music().Save(writer);
    ASSERT_FALSE(writer.Failed());

    Make(kMusicXml);
    ka::CSaveReader reader(writer.GetData(), writer.GetSize());
    ASSERT_TRUE(Music().Load(reader));
    FakeTrack* wind = Track("wind");
    ASSERT_NE(wind, nullptr);
    // The load starts the sound and pauses it at once, so it waits ready and silent.
    EXPECT_EQ(wind->plays, 1);
    EXPECT_TRUE(wind->paused);
    Run(1.0f);
    EXPECT_TRUE(wind->paused);
    // Starting the list is what lets the sound go on; the second that passed before did not.
    EnterScene("porch");
    Run(0.1f);
    EXPECT_FALSE(wind->paused);
    EXPECT_FLOAT_EQ(wind->volume, 100.0f);
    EXPECT_FLOAT_EQ(wind->fade, 0.5f);
}

// ---- The saved block ----

TEST_F(MusicTest, TheBlockIsAsLongAsItsLoopSoundsAndSaveBytesSaysSoExactly)
{
    struct Case {
        // The block has 96 bytes for the music name and 4 for the list count. Each list with loop
        // sounds adds 100 for its name and count plus 96 for each sound: hall with wind makes 100
        // + 100 + 96 = 296.
        std::vector<std::pair<const char*, const char*>> loops; // list, sound
        std::int32_t bytes;
    };
    const Case cases[] = {
        {{}, 100},
        {{{"hall", "wind"}}, 296},
        {{{"hall", "wind"}, {"porch", "rain"}, {"porch", "owl"}}, 100 + 196 + 292},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        Make(kMusicXml);
        StartGame("hall");
        for (const auto& [list, sound] : c.loops) Music().SetLoopSound(true, list, sound, true, false);
        EXPECT_EQ(Music().GetSaveBytes(), c.bytes);
        EXPECT_EQ(Music().GetSaveSize(), 128) << "the header's reserve is unchanged";
        ka::CSaveWriter writer;
        writer.Allocate(c.bytes);
        Music().Save(writer);
        EXPECT_FALSE(writer.Failed());
        // An exact match matters in both directions: a size too small would fail the writer, and
        // one too large would leave bytes that Load does not read.
        EXPECT_EQ(writer.GetPosition(), c.bytes);

        Make(kMusicXml);
        ka::CSaveReader reader(writer.GetData(), writer.GetSize());
        ASSERT_TRUE(Music().Load(reader));
        EXPECT_EQ(reader.GetRemaining(), 0);
        EXPECT_EQ(Music().GetMusicName(), CMusicPlayer::kDefaultMusic);
        for (const auto& [list, sound] : c.loops) EXPECT_NE(Track(sound), nullptr) << sound;
    }
}

// Writes a block by hand: the music name, then (list, sounds) entries.
std::vector<std::uint8_t> Block(const char* music,
                                const std::vector<std::pair<const char*, std::vector<const char*>>>& lists,
                                std::int32_t countBias = 0)
{
    std::int32_t size = 100;
    for (const auto& l : lists) size += 100 + 96 * static_cast<std::int32_t>(l.second.size());
    ka::CSaveWriter writer;
    writer.Allocate(size);
    writer.WriteName(ka::KeyString(music));
    // The bias makes the count claim more lists than are written, while the block keeps its true
    // size.
    writer.WriteInt32(static_cast<std::int32_t>(lists.size()) + countBias);
    for (const auto& [name, sounds] : lists) {
        writer.WriteName(ka::KeyString(name));
        writer.WriteInt32(static_cast<std::int32_t>(sounds.size()));
        for (const char* s : sounds) writer.WriteName(ka::KeyString(s));
    }
    return std::vector<std::uint8_t>(writer.GetData(), writer.GetData() + writer.GetSize());
}

TEST_F(MusicTest, LoadTakesTheDefaultForAnEmptyNameAndDropsUnknownLists)
{
    // The unknown list comes first on purpose. If its two sounds were not read over, the entry for
    // cellar would be read from the wrong place.
    const auto block = Block("", {{"no_such_list", {"wind", "rain"}}, {"cellar", {"drip"}}});
    ka::CSaveReader reader(block.data(), static_cast<std::int32_t>(block.size()));
    ASSERT_TRUE(Music().Load(reader));
    EXPECT_EQ(reader.GetRemaining(), 0) << "the unknown list's sounds are read";
    EXPECT_EQ(Music().GetMusicName(), CMusicPlayer::kDefaultMusic);
    EXPECT_EQ(Track("wind"), nullptr);
    EXPECT_EQ(Track("rain"), nullptr);
    EXPECT_NE(Track("drip"), nullptr);
    EXPECT_EQ(Music().FindBackList("cellar")->GetLoopSoundCount(), 1u);
}

TEST_F(MusicTest, ADamagedBlockIsRefusedWithoutReadingOutsideItOrChangingAnything)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> block;
    };
    auto bigSoundCount = Block("calm", {{"cellar", {"drip"}}});
    // Offsets: music name 0 to 95, list count 96 to 99, list name 100 to 195, sound count 196 to
    // 199, then the sound names.
    bigSoundCount[196] = 0xFF; // the sound count's low byte: 255 names in 96 bytes
    auto negativeCount = Block("calm", {});
    // Byte 99 is the high byte of the list count, stored low byte first, so 0x80 sets the sign bit
    // and makes the count negative.
    negativeCount[96 + 3] = 0x80;
    auto cut = Block("calm", {{"cellar", {"drip"}}});
    // The block shrinks from 296 to 286 bytes, so the last sound name has only 86 of its 96 bytes.
    cut.resize(cut.size() - 10);
    auto badName = Block("calm", {});
    badName[2] = 7; // the name's capacity
    const Case cases[] = {
        {"a list count beyond the block", Block("calm", {{"cellar", {"drip"}}}, 1)},
        {"a sound count beyond the block", bigSoundCount},
        {"a negative list count", negativeCount},
        {"a cut block", cut},
        {"a damaged name", badName},
        {"no block", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(kMusicXml);
        StartGame("hall");
        // The reader sees only the block: a copy of exactly its bytes.
        std::vector<std::uint8_t> bytes = c.block;
        ka::CSaveReader reader(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        EXPECT_FALSE(Music().Load(reader));
        EXPECT_LE(reader.GetPosition(), reader.GetSize());
        // The damaged blocks name "calm" while the player holds the default, so an early use of
        // the name would show here, even where the name itself reads well and the damage comes
        // later.
        EXPECT_EQ(Music().GetMusicName(), CMusicPlayer::kDefaultMusic) << "nothing applied";
        EXPECT_EQ(Track("drip"), nullptr);
    }
}

TEST_F(MusicTest, TheSavedNameIsTheRememberedOneWhileStopped)
{
    StartGame("hall");
    Music().SetMusic("calm");
    Music().SetStopped(true);
    // One second lets the fade-out finish, since the slot is emptied by its end and not by the
    // call.
    Run(1.0f);
    EXPECT_EQ(Music().GetLine()->GetMusicList(), nullptr) << "the slot was emptied";
    ka::CSaveWriter writer;
    writer.Allocate(Music().GetSaveBytes());
    Music().Save(writer);
    ka::CSaveReader reader(writer.GetData(), writer.GetSize());
    // The music name is the first thing in the block, so a single read reaches it.
    EXPECT_STREQ(reader.ReadName().CStr(), "calm");
}

// ---- Declarations and lifetime ----

TEST_F(MusicTest, BadDeclarationsLeaveTheLineSilent)
{
    struct Case {
        const char* name;
        const char* xml;
    };
    const Case cases[] = {
        {"malformed", "<?xml version=\"1.0\"?><music><list type=\"back\" name=\"hall\"><t name=\"hall_a\"/>"},
        {"no document", ""},
        {"no lists", "<?xml version=\"1.0\"?><music/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(c.xml);
        StartGame("hall");
        Run(1.0f);
        EXPECT_EQ(Music().GetBackName(), "");
        // The default music name is given to SetMusic, but a name without a declared list is not
        // taken over.
        EXPECT_EQ(Music().GetMusicName(), "");
    }
    // Without the file at all (no content folder): the loader logs, nothing plays.
    CMusicPlayer::Destroy();
    CMusicPlayer::Create();
    StartGame("hall");
    Run(1.0f);
    EXPECT_EQ(Music().GetBackName(), "");
}

TEST_F(MusicTest, UnknownTypesAndEmptyListsMakeNoSound)
{
    EXPECT_EQ(Music().FindBackList("odd"), nullptr) << "types are exact";
    EXPECT_EQ(Track("odd_1"), nullptr);
    auto musicPlays = [&] { return Plays("m_1") + Plays("m_2") + Plays("m_3"); };
    // "silent" is declared but has no tracks. It still counts as a background in place, unlike the
    // undeclared "nowhere" further down.
    StartGame("silent");
    Run(1.0f);
    EXPECT_EQ(Music().GetBackName(), "silent");
    EXPECT_FALSE(Music().FindBackList("silent")->IsPlaying());
    EXPECT_EQ(musicPlays(), 0) << "the empty background holds the line";

    // A scene without a background list of its own: the music list plays.
    Make(kMusicXml);
    StartGame("nowhere");
    Run(1.0f);
    EXPECT_EQ(Music().GetBackName(), "");
    EXPECT_EQ(musicPlays(), 1);
}

// Without a background the music list runs on by itself: 80 ms before a
// track ends the next starts at full volume, no fade, and the ending one's
// end is no longer the list's business. Under a background nothing chains.
TEST_F(MusicTest, AMusicListAloneStartsItsNextTrackJustBeforeTheCurrentOneEnds)
{
    StartGame("nowhere");
    Run(1.0f);
    // The fixture's maker creates every track, so the cast to FakeTrack holds. The call needs a
    // music list in the line.
    const auto current = [&] { return static_cast<FakeTrack*>(Music().GetLine()->GetMusicList()->GetCurrentTrack()); };
    FakeTrack* first = current();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->plays, 1);
    // A FakeTrack's position does not move by itself, so the test places it: 2900 of 3000 ms
    // leaves 100, still outside the 80 ms, and 2940 leaves 60, inside them. Each run after that is
    // one frame.
    first->positionMs = first->lengthMs - 100;
    Run(0.05f);
    EXPECT_EQ(current(), first) << "100 ms before its end";
    first->positionMs = first->lengthMs - 60;
    const int playsBefore = Plays("m_1") + Plays("m_2") + Plays("m_3");
    Run(0.05f);
    EXPECT_EQ(Plays("m_1") + Plays("m_2") + Plays("m_3"), playsBefore + 1) << "the next track started";
    FakeTrack* next = current();
    ASSERT_NE(next, nullptr);
    // Play does not rewind a FakeTrack, so a track drawn twice in a row would still stand 60 ms
    // before its end.
    next->positionMs = 0;
    EXPECT_EQ(next->volumesSincePlay.back(), (std::pair<float, float>{100.0f, 0.0f})) << "at once, no fade";
    // The random choice may take the same track again; then there is no ending track to look at.
    if (next != first) {
        EXPECT_EQ(first->stops, 0) << "the ending one plays out";
        // Without a listener its end can no longer reach the list and start one more track.
        EXPECT_EQ(first->listener, nullptr);
    }

    // Over a background (the music's two minutes have passed) its track's
    // end goes back to the background: nothing chains.
    Make(kMusicXml);
    StartGame("hall");
    // The background must have played its two minutes before a music track comes, and one second
    // more lets it start.
    Run(121.0f);
    FakeTrack* over = current();
    ASSERT_NE(over, nullptr);
    ASSERT_TRUE(over->sounding) << "the music plays over the hall";
    // 10 ms before the end is well inside the 80 ms that would start the next track without a
    // background.
    over->positionMs = over->lengthMs - 10;
    const int overPlays = Plays("m_1") + Plays("m_2") + Plays("m_3");
    Run(0.05f);
    EXPECT_EQ(Plays("m_1") + Plays("m_2") + Plays("m_3"), overPlays);
}

TEST_F(MusicTest, DestroyEndsThePlayersFadesButNotTheLines)
{
    StartGame("hall");
    Music().SetLoopSound(true, "hall", "wind", true, false);
    Run(1.0f);
    // This fade is kept by the player, the one from SetBack by the line, and the unknown events
    // name gives the player a second one. All are still running when the player is destroyed.
    Music().SetLoopSound(false, "hall", "wind", true, false);
    Music().SetBack("porch");
    Music().SetEvents("nowhere");
    ASSERT_TRUE(Music().HasFades());
    ASSERT_TRUE(Music().GetLine()->HasFades());
    // The record is static and shared by all tests in the process, so deletions from before have
    // to go first.
    FakeTrack::Deleted().clear();
    CMusicPlayer::Destroy();
    EXPECT_EQ(CMusicPlayer::Instance(), nullptr);
    EXPECT_TRUE(FakeTrack::Registry().empty()) << "every track went with its list or fade";
    const auto& deleted = FakeTrack::Deleted();
    // Reads copies made when each track was deleted, since the tracks themselves are gone. The
    // result -1 means that no such track was deleted, which differs from 0 stops.
    auto stopsOf = [&](const std::string& id) {
        for (const auto& [name, stops] : deleted)
            if (name == id) return stops;
        return -1;
    };
    EXPECT_EQ(stopsOf("wind"), 1) << "the player's loop fade ran its end";
    EXPECT_EQ(stopsOf("hall_a"), 0) << "the line's fade went without its end";
    // The removed loop sound's fade ended before the lists went.
    EXPECT_LT(std::find_if(deleted.begin(), deleted.end(), [](const auto& d) { return d.first == "wind"; }) -
                  deleted.begin(),
              std::find_if(deleted.begin(), deleted.end(), [](const auto& d) { return d.first == "hall_a"; }) -
                  deleted.begin());
}

} // namespace
} // namespace game::test
