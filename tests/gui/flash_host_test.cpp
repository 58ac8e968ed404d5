// The Flash host on a scripted control (pause counting, movie variables, the
// movie's end, the module's lifetime, the texture it draws into) and on this
// system, where no control exists.
#include "tests/gui/flash_fake_control.h"

#include "core/files/Path.h"
#include "core/text/Utf.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/TextureManager.h"
#include "tests/graphics/renderer_fixture.h"
#include "tests/sound/AudioFixture.h"
#include "video/Flash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace vx::test {
namespace {

namespace flash = platform::flash;
using graphics::CFlash;

// No fake provider is installed here, so the host has to cope with having no control at all, even
// with a size and a sound name given.
TEST(FlashHostWithoutControl, LoadsNothingAndEveryOperationIsHarmless)
{
    CFlash movie(u"/movies/intro.swf", 64, 32, "long");
    EXPECT_FALSE(movie.HasControl());
    EXPECT_FALSE(movie.LoadMovie(u"/movies/intro.swf", 64, 32, "long"));
    EXPECT_EQ(movie.GetTexture(true), nullptr);
    movie.Play();
    movie.Pause();
    movie.Resume();
    movie.Update();
    movie.Stop();
    CFlash::PauseAll(true);
    CFlash::PauseAll(false);
    EXPECT_EQ(movie.GetState(), CFlash::kStopped);
    // -1 is kept apart from 0, which a host with a control reports when it has no sound to play.
    EXPECT_EQ(movie.GetSoundHandle(), -1) << "the companion sound never started";
    EXPECT_EQ(movie.GetTotalFrames(), -1);
    EXPECT_EQ(movie.GetCurrentFrame(), -1);
    EXPECT_TRUE(movie.GetVariable(u"pause_count").empty());
    EXPECT_EQ(CFlash::GetFlashVersion(), 0);
}

class FlashHostTest : public testing::Test {
protected:
    // As a fixture member it is installed before the test body runs and removed after the body's
    // local hosts are destroyed.
    FakeFlashProvider provider;
};

TEST_F(FlashHostTest, ConstructionActivatesTheControlWindowlessAndPlaysTheMovie)
{
    CFlash movie(u"/movies/intro.swf", 0, 0, "");
    ASSERT_TRUE(movie.HasControl());
    const FlashScript& s = provider.Script();
    // Comparing the whole list fixes the order as well as the content: the window and scale modes
    // are set before the verb, and the movie is loaded after it. The zero size passed in shows up
    // as "rects 0x0".
    EXPECT_EQ(s.calls, (std::vector<std::string>{"wmode Transparent", "scale 2", "verb -5", "movie /movies/intro.swf",
                                                 "play", "rects 0x0"}));
    // The fake stores the site and sink without recording a call, so they are checked through the
    // script's pointers.
    EXPECT_NE(s.site, nullptr);
    EXPECT_NE(s.sink, nullptr);
    EXPECT_EQ(provider.moduleName, u"flash.ocx");
    EXPECT_EQ(movie.GetState(), CFlash::kPlaying);
    EXPECT_EQ(movie.GetSoundHandle(), 0) << "no sound name: silent";
}

TEST_F(FlashHostTest, ARelativeMovieIsLookedUpInTheCurrentFolder)
{
    CFlash movie(u"movies/intro.swf", 0, 0, "");
    // Builds the absolute path the control should receive, in the same "movie <path>" form the
    // fake records.
    const std::string expected =
        "movie " + core::Utf16ToUtf8(core::JoinPath(core::GetCurrentFolder(), u"movies/intro.swf"));
    EXPECT_EQ(provider.Script().Count(expected), 1u);
}

TEST_F(FlashHostTest, RefusedOrEmptyMoviesLoadNothing)
{
    // An empty path still creates the control, which is why the script can be fetched below; only
    // the movie and its texture are missing.
    CFlash movie(u"", 8, 8, "");
    EXPECT_EQ(movie.GetState(), CFlash::kStopped);
    EXPECT_EQ(movie.GetTexture(false), nullptr);
    // The flag can be set only now, since the script does not exist until the host has made its
    // control.
    provider.Script().refuseMovie = true;
    EXPECT_FALSE(movie.LoadMovie(u"/bad.swf", 8, 8, ""));
    EXPECT_EQ(movie.GetState(), CFlash::kStopped);
    EXPECT_EQ(movie.GetTexture(false), nullptr);
}

TEST_F(FlashHostTest, LoadingAnotherMovieStopsTheOldOneAndPlaysTheNew)
{
    CFlash movie(u"/a.swf", 0, 0, "");
    FlashScript& s = provider.Script();
    // Drops the calls made during construction, so the list below holds the reload alone: rewind,
    // stop, load, play, then the new rectangle.
    s.calls.clear();
    ASSERT_TRUE(movie.LoadMovie(u"/b.swf", 0, 0, ""));
    EXPECT_EQ(s.calls, (std::vector<std::string>{"goto 0", "stop", "movie /b.swf", "play", "rects 0x0"}));
    EXPECT_EQ(movie.GetState(), CFlash::kPlaying);
}

TEST_F(FlashHostTest, PausesAreCountedTwoPausesNeedTwoResumes)
{
    CFlash movie(u"/a.swf", 0, 0, "");
    FlashScript& s = provider.Script();
    // The count goes 1, 2, then 1 after the first resume, so the movie must still be paused; the
    // next resume brings it to 0 and restarts it.
    movie.Pause();
    movie.Pause();
    movie.Resume();
    EXPECT_EQ(movie.GetState(), CFlash::kPaused);
    EXPECT_FALSE(s.playing);
    EXPECT_EQ(s.Count("stop"), 1u) << "the second pause finds the movie paused";
    movie.Resume();
    EXPECT_EQ(movie.GetState(), CFlash::kPlaying);
    EXPECT_TRUE(s.playing);
    // One resume too many, at a count of 0. If it took the count to -1, the pause below would only
    // bring it back to 0 and the movie would keep playing.
    movie.Resume();
    EXPECT_EQ(movie.GetPauseCount(), 0) << "extra resumes do not bank";
    movie.Pause();
    EXPECT_EQ(movie.GetState(), CFlash::kPaused);
}

TEST_F(FlashHostTest, PauseAllCountsInTheMoviesVariableOfEveryLiveHost)
{
    CFlash first(u"/a.swf", 0, 0, "");
    CFlash second(u"/b.swf", 0, 0, "");
    // Gives the second movie a count of its own, so the two hosts must each read, change and write
    // back their own variable: 4 becomes 5 and returns to 4, while the first goes from empty to 1
    // and back to 0.
    provider.Script(1).variables[u"pause_count"] = u"4";
    CFlash::PauseAll(true);
    EXPECT_EQ(provider.Script(0).variables[u"pause_count"], u"1") << "empty counts as 0";
    EXPECT_EQ(provider.Script(1).variables[u"pause_count"], u"5");
    EXPECT_EQ(first.GetState(), CFlash::kPaused);
    EXPECT_EQ(second.GetState(), CFlash::kPaused);
    CFlash::PauseAll(false);
    EXPECT_EQ(provider.Script(0).variables[u"pause_count"], u"0");
    EXPECT_EQ(provider.Script(1).variables[u"pause_count"], u"4");
    // Only the first movie is checked for playing again; the second one's count is still 4.
    EXPECT_EQ(first.GetState(), CFlash::kPlaying);

    struct Case {
        std::u16string before, after;
    };
    // Covers how the variable's text is read before 1 is added. Text without a number counts as 0,
    // leading blanks and trailing letters are skipped (" 7x" is 7), negatives are kept, and values
    // at or beyond the 32-bit maximum stay at 2147483647 without wrapping.
    for (const Case& c : {Case{u"abc", u"1"}, Case{u" 7x", u"8"}, Case{u"-3", u"-2"},
                          Case{u"2147483647", u"2147483647"}, Case{u"99999999999", u"2147483647"}}) {
        SCOPED_TRACE(core::Utf16ToUtf8(c.before));
        provider.Script(0).variables[u"pause_count"] = c.before;
        CFlash::PauseAll(true);
        EXPECT_EQ(provider.Script(0).variables[u"pause_count"], c.after);
        // Pairs every pause with a resume, so no case hands a leftover pause to the next one.
        CFlash::PauseAll(false);
    }
}

TEST_F(FlashHostTest, AMovieThatEndsByItselfIsStoppedOnTheNextUpdate)
{
    CFlash movie(u"/a.swf", 0, 0, "");
    FlashScript& s = provider.Script();
    // An update in the middle of the movie must change nothing; otherwise the stop checked below
    // could come from any update.
    movie.Update();
    EXPECT_EQ(movie.GetState(), CFlash::kPlaying);
    // Only clears the script's playing flag and sends no event, so the host has to find out by
    // asking the control during Update().
    s.EndMovie();
    movie.Update();
    EXPECT_EQ(movie.GetState(), CFlash::kStopped);
    // Stopping also rewinds, which lets the Play() below start from the beginning.
    EXPECT_EQ(s.Count("goto 0"), 1u);
    movie.Play();
    EXPECT_EQ(movie.GetState(), CFlash::kPlaying) << "a stopped movie plays again";
}

TEST_F(FlashHostTest, TheModuleIsLoadedOnceWhileAnyHostLives)
{
    {
        // Hosts without a movie still need a control, so the first one loads the module and the
        // second shares it.
        CFlash a(u"", 0, 0, "");
        CFlash b(u"", 0, 0, "");
        EXPECT_EQ(provider.loads, 1);
        EXPECT_EQ(CFlash::GetLiveCount(), 2u);
    }
    // Two hosts have gone but there is one free: the module is released with the last host, not
    // with each.
    EXPECT_EQ(provider.frees, 1);
    EXPECT_EQ(CFlash::GetLiveCount(), 0u);
    {
        // The live count had dropped to 0, so this host has to load the module afresh and free it
        // again at the end of the block.
        CFlash c(u"", 0, 0, "");
    }
    EXPECT_EQ(provider.loads, 2);
    EXPECT_EQ(provider.frees, 2);
    EXPECT_EQ(provider.registered, 0);
}

TEST_F(FlashHostTest, WithoutTheModuleTheRegisteredControlIsUsed)
{
    // Must be set before the host is built, because the host chooses between module and registered
    // control while it makes its control.
    provider.moduleLoads = false;
    CFlash movie(u"/a.swf", 0, 0, "");
    EXPECT_TRUE(movie.HasControl());
    EXPECT_EQ(provider.registered, 1);
    // Now both sources fail. The new host ends up without a control, and the first one must play
    // on undisturbed.
    provider.registeredExists = false;
    CFlash none(u"/a.swf", 0, 0, "");
    EXPECT_FALSE(none.HasControl());
    EXPECT_EQ(movie.GetState(), CFlash::kPlaying);
    EXPECT_EQ(provider.frees, 0) << "a module that never loaded is not freed";
}

TEST_F(FlashHostTest, DestructionDisconnectsTheSinkAndClosesTheControl)
{
    // Held by pointer so the host can be destroyed in mid-test; its script lives in the provider
    // and stays readable.
    auto movie = std::make_unique<CFlash>(u"/a.swf", 0, 0, "");
    FlashScript& s = provider.Script();
    movie.reset();
    EXPECT_TRUE(s.closed);
    EXPECT_EQ(s.Count("unadvise 17"), 1u);
    // Close comes last, so the sink is disconnected while the control is still open.
    EXPECT_EQ(s.calls.back(), "close");
}

TEST_F(FlashHostTest, OfferedOperationsReachTheControl)
{
    CFlash movie(u"/a.swf", 0, 0, "");
    FlashScript& s = provider.Script();
    EXPECT_EQ(movie.GetTotalFrames(), 40);
    EXPECT_EQ(movie.GetCurrentFrame(), 7);
    // Quality 2 maps to "High". The next two values lie outside the range and must add no call, so
    // "High" stays the last entry.
    movie.SetQuality(2);
    movie.SetQuality(3);
    movie.SetQuality(-1);
    EXPECT_EQ(s.Count("quality High"), 1u);
    EXPECT_EQ(s.calls.back(), "quality High") << "out-of-range qualities are ignored";
    movie.SetVariable(u"score", u"12");
    EXPECT_EQ(movie.GetVariable(u"score"), u"12");
    // The host reports only the major part of the fake's 655363.
    EXPECT_EQ(CFlash::GetFlashVersion(), 10);
}

TEST(FlashSink, AnswersByDispatchId)
{
    graphics::CFlashSink sink;
    // Two text arguments and one that carries the number 3 in place of text.
    const flash::EventArgument text{true, u"quit", 0}, args{true, u"now", 0}, number{false, {}, 3};
    EXPECT_EQ(sink.Invoke(flash::kEventReadyStateChange, {}), flash::kOk);
    EXPECT_EQ(sink.Invoke(flash::kEventProgress, {number}), flash::kOk);
    // Still answered with kOk although the second argument is not text; the command is just not
    // stored.
    EXPECT_EQ(sink.Invoke(flash::kEventFsCommand, {text, number}), flash::kOk);
    EXPECT_TRUE(sink.GetLastCommand().empty()) << "a command needs two strings";
    EXPECT_EQ(sink.Invoke(flash::kEventFsCommand, {text, args}), flash::kOk);
    EXPECT_EQ(sink.GetLastCommand(), u"quit");
    // An id the sink does not handle gets an error code, unlike the three events above.
    EXPECT_EQ(sink.Invoke(42, {}), flash::kMemberNotFound);
}

// Having no window is reported as a failure, yet windowless activation is accepted. The rectangle
// call has to check its pointer, since it takes null as well.
TEST(FlashSite, AWindowlessSiteWithoutAWindow)
{
    graphics::CControlSite site;
    flash::Rect rect;
    EXPECT_EQ(site.GetWindow(), flash::kFail);
    EXPECT_EQ(site.CanWindowlessActivate(), flash::kOk);
    EXPECT_EQ(site.RequestUIActivate(), flash::kFalse);
    EXPECT_EQ(site.GetDC(), flash::kInvalidArgument);
    EXPECT_EQ(site.AdjustRect(&rect), flash::kOk);
    EXPECT_EQ(site.AdjustRect(nullptr), flash::kInvalidArgument);
    EXPECT_EQ(site.GetContainer(), flash::kNoInterface);
}

// ---- The companion sound ----

class FlashSoundTest : public AudioFixture {
protected:
    FakeFlashProvider provider;
};

TEST_F(FlashSoundTest, TheSoundPlaysPausesAndStopsWithTheMovie)
{
    CFlash movie(u"/a.swf", 0, 0, "long");
    const std::int32_t handle = movie.GetSoundHandle();
    ASSERT_GT(handle, 0);
    EXPECT_TRUE(Audio().IsSoundAlive(handle));
    EXPECT_FLOAT_EQ(Audio().GetSoundVolume(handle), 75.0f);
    // Muting sets the playing sound's volume to 0, so the host must remember the earlier 75 to be
    // able to restore it.
    movie.SetMuted(true);
    EXPECT_FLOAT_EQ(Audio().GetSoundVolume(handle), 0.0f);
    movie.SetMuted(false);
    EXPECT_FLOAT_EQ(Audio().GetSoundVolume(handle), 75.0f) << "the volume read at the start comes back";

    // A pause and resume must keep the same sound under the same handle, not end it or start
    // another.
    movie.Pause();
    movie.Resume();
    Step(10);
    EXPECT_TRUE(Audio().IsSoundAlive(handle));

    provider.Script().EndMovie();
    movie.Update();
    // The audio manager gets time to step before the handle is checked.
    Step(10);
    EXPECT_FALSE(Audio().IsSoundAlive(handle)) << "the movie's end stops its sound";
}

TEST_F(FlashSoundTest, AnUndeclaredSoundLeavesTheMovieSilent)
{
    // An unknown sound name must not stop the movie from loading; the handle is 0, just as with no
    // name at all.
    CFlash movie(u"/a.swf", 0, 0, "no_such_sound");
    EXPECT_EQ(movie.GetState(), CFlash::kPlaying);
    EXPECT_EQ(movie.GetSoundHandle(), 0);
    EXPECT_EQ(Audio().GetPlayingSoundCount(), 0);
}

// ---- The texture ----

class FlashTextureTest : public RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        ASSERT_TRUE(renderer->SetMode(false, true, 800, 600));
    }
    void TearDown() override
    {
        // Surfaces are released before the base fixture takes down what it set up in SetUp().
        graphics::CTextureManager::Instance().ReleaseAllSurfaces();
        RendererTest::TearDown();
    }
    // Reads the top-left pixel through a read-only lock. A missing texture or failed lock gives 0,
    // which cannot equal the opaque colours the tests expect, so a failure never passes as a
    // match.
    static std::uint32_t FirstPixel(graphics::CTexture* texture)
    {
        d3d::IDirect3DTexture9* device = texture->GetSurface()->PeekD3DTexture();
        d3d::D3DLOCKED_RECT locked;
        if (!device || d3d::FAILED(device->LockRect(0, &locked, nullptr, d3d::D3DLOCK_READONLY))) return 0;
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, locked.pBits, 4);
        device->UnlockRect(0);
        return pixel;
    }
    FakeFlashProvider provider;
};

TEST_F(FlashTextureTest, RedrawingDrawsTheCurrentFrameIntoTheTexture)
{
    CFlash movie(u"/a.swf", 16, 8, "");
    // Passing false returns the texture without drawing, so the draw count below is still 0.
    graphics::CTexture* texture = movie.GetTexture(false);
    ASSERT_NE(texture, nullptr);
    ASSERT_FALSE(texture->IsEmpty());
    EXPECT_EQ(texture->GetWidth(), 16);
    EXPECT_EQ(texture->GetHeight(), 8);
    EXPECT_EQ(provider.Script().Count("draw"), 0u);

    provider.Script().colour = 0xFF112233u;
    // Passing true redraws into the same texture object, so a caller may keep the pointer from
    // frame to frame while the movie stays the same.
    EXPECT_EQ(movie.GetTexture(true), texture);
    EXPECT_EQ(FirstPixel(texture), 0xFF112233u);
    // A second colour proves that each redraw fetches a fresh frame and does not reuse the first.
    provider.Script().colour = 0xFF445566u;
    movie.GetTexture(true);
    EXPECT_EQ(FirstPixel(texture), 0xFF445566u);
    // The rectangle is sent once for the movie and not again with each of the redraws.
    EXPECT_EQ(provider.Script().Count("rects 16x8"), 1u);

    ASSERT_TRUE(movie.LoadMovie(u"/b.swf", 4, 4, ""));
    EXPECT_EQ(movie.GetTexture(false)->GetWidth(), 4) << "a new movie gets a texture of its size";
}

} // namespace
} // namespace vx::test
