// The logo splash: which files become entries, the fades of a logo and of the
// white behind the clip, clicks that skip, the end fade, and the bad logo
// files and missing clip it shrugs off.
#include "graphics/RenderVertex.h"
#include "tests/game/app/menu_fixture.h"
#include "tests/support/ClipTime.h"

namespace game::test {
namespace {

class BranchTest : public MenuTest {
public:
    boost::intrusive_ptr<CBranch> Make()
    {
        parent.SetSize(1920, 1080);
        boost::intrusive_ptr<CBranch> branch(new CBranch);
        parent.AddChild(branch);
        return branch;
    }
    int ImageAlpha(const CBranch& branch) const { return branch.GetImageWidget().GetColor().A; }
    // The splash drawn alone; the colours of its vertices.
    std::vector<std::uint32_t> DrawnColours(CBranch& branch)
    {
        env.BeginFrame();
        branch.Render(env.Renderer());
        std::vector<std::uint32_t> colours;
        for (const vx::graphics::RenderVertex& v : env.Vertices()) colours.push_back(v.Diffuse);
        return colours;
    }

    vx::gui::CBaseWindow parent{"menu"};
};

TEST_F(BranchTest, LogosOfTwoPixelsOrLessAndMissingFilesAddNoEntry)
{
    WriteLogos();
    const auto branch = Make();
    ASSERT_EQ(branch->GetEntries().size(), 3u) << "logo1, logo3 and logo4";
    const std::int32_t times[] = {4000, 4000, 8100};
    std::size_t i = 0;
    for (const CBranch::LogoEntry& entry : branch->GetEntries()) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entry.displayMs, times[i]) << "without logo5, logo4 is the clip entry";
        EXPECT_EQ(entry.fadeMs, 1000);
        ++i;
    }
    EXPECT_EQ(branch->GetImageWidget().GetSize(), vx::misc::FloatVector(64, 32));
    EXPECT_EQ(branch->GetImageWidget().GetPosition(), vx::misc::FloatVector((1920 - 64) / 2, (1080 - 32) / 2));
    EXPECT_EQ(branch->GetSize(), vx::misc::FloatVector(1920, 1080)) << "the parent's size";
}

TEST_F(BranchTest, FilesThatAreNotUsableLogosAreSkipped)
{
    // A JPEG whose frame header claims 40000 by 40000 pixels.
    std::string huge = JpegBytes(16, 16);
    const std::size_t sof = huge.find("\xFF\xC0", 2);
    ASSERT_NE(sof, std::string::npos);
    huge[sof + 5] = static_cast<char>(0x9C);
    huge[sof + 6] = 0x40;
    huge[sof + 7] = static_cast<char>(0x9C);
    huge[sof + 8] = 0x40;
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"not a JPEG", "this is a text file, not a picture"},
        {"bytes of nothing", std::string(64, '\x89')},
        {"cut after the header", JpegBytes(16, 16).substr(0, 200)},
        {"huge", huge},
        {"one pixel high", JpegBytes(64, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        env.WriteFile("branch/logo1.jpg", c.bytes);
        env.WriteFile("branch/logo3.jpg", JpegBytes(20, 20));
        const auto branch = Make();
        ASSERT_EQ(branch->GetEntries().size(), 1u);
        EXPECT_EQ(branch->GetEntries().front().texture.GetWidth(), 20);
        parent.RemoveAllChildren();
    }
}

TEST_F(BranchTest, ALogoFadesInStaysAndFadesOut)
{
    WriteLogos();
    const auto branch = Make();
    // Elapsed time in ms -> alpha of the picture, on a 4000/1000 entry.
    const struct {
        int elapsed;
        int alpha;
    } cases[] = {{500, 127}, {1000, 255}, {2000, 255}, {3000, 255}, {3500, 127}};
    int at = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elapsed);
        Frames(parent, (c.elapsed - at) / 100, 100);
        at = c.elapsed;
        EXPECT_EQ(branch->GetElapsedMs(), c.elapsed);
        EXPECT_EQ(ImageAlpha(*branch), c.alpha);
    }
    Frames(parent, 5, 100);
    EXPECT_EQ(branch->GetEntries().size(), 2u) << "the first logo is over at 4000 ms";
    EXPECT_EQ(branch->GetElapsedMs(), 0.0f);
}

TEST_F(BranchTest, TheClipEntryShowsTheClipOnWhiteThatFadesIn)
{
    env.WriteFile("branch/logo1.jpg", JpegBytes(40, 40));
    const auto branch = Make();
    ASSERT_EQ(branch->GetEntries().size(), 1u);
    EXPECT_EQ(branch->GetEntries().front().displayMs, 8100);
    EXPECT_FALSE(branch->GetClip().GetName().IsEmpty());
    // Elapsed ms -> the white's alpha: elapsed x 255 / 500, full from 500 ms on.
    const struct {
        int elapsed;
        std::uint32_t white;
    } cases[] = {{250, 0x7FFFFFFFu}, {500, 0xFFFFFFFFu}, {900, 0xFFFFFFFFu}, {3000, 0xFFFFFFFFu}};
    int at = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elapsed);
        Frames(parent, (c.elapsed - at) / 50, 50);
        at = c.elapsed;
        const std::vector<std::uint32_t> colours = DrawnColours(*branch);
        // Black behind everything, then the white quad, then the clip (six vertices a quad).
        ASSERT_GE(colours.size(), 12u);
        EXPECT_EQ(colours[0], 0xFF000000u);
        EXPECT_EQ(colours[6], c.white);
        EXPECT_GT(colours.size(), 12u) << "the clip's picture is drawn";
    }
    // Started with the entry, the clip has run on since.
    EXPECT_GT(vx::test::ClipTime(branch->GetClip()), 2000) << "frozen";
}

TEST_F(BranchTest, WithoutTheClipTheLastEntryShowsWhiteAlone)
{
    env.WriteFile("clips/logo.xml", "<?xml version=\"1.0\"?>\n<Clip id=\"another_clip\" w=\"10\" h=\"10\"/>\n");
    vx::misc::anim::CClipTable::Instance().Load();
    env.WriteFile("branch/logo1.jpg", JpegBytes(40, 40));
    const int logged = env.CountLog("splash: no clip \"clip_logo_clip2\"");
    const auto branch = Make();
    EXPECT_EQ(env.CountLog("splash: no clip \"clip_logo_clip2\""), logged + 1);
    Frames(parent, 12, 50);
    const std::vector<std::uint32_t> colours = DrawnColours(*branch);
    ASSERT_EQ(colours.size(), 12u) << "black and white, nothing else";
    EXPECT_EQ(colours[6], 0xFFFFFFFFu);
}

TEST_F(BranchTest, AClickSkipsAnEntryAndAClickAfterTheLastFinishesAtOnce)
{
    WriteLogos();
    const auto branch = Make();
    Frames(parent, 3, 100);
    // Each logo that comes to the front shows its own picture, centred.
    const vx::misc::FloatVector sizes[] = {{48, 48}, {32, 16}};
    for (std::size_t left : {2u, 1u, 0u}) {
        SCOPED_TRACE(left);
        EXPECT_TRUE(branch->OnMouseDown({10, 10}, 0, 0, false));
        EXPECT_EQ(branch->GetEntries().size(), left);
        EXPECT_EQ(branch->GetElapsedMs(), 0.0f);
        EXPECT_FALSE(branch->IsFinished());
        if (left > 0) {
            const vx::misc::FloatVector size = sizes[2 - left];
            const vx::graphics::CTexture* texture = branch->GetImageWidget().GetImage().GetTexture();
            ASSERT_NE(texture, nullptr);
            EXPECT_EQ(texture->GetWidth(), static_cast<int>(size.X));
            EXPECT_EQ(texture->GetHeight(), static_cast<int>(size.Y));
            EXPECT_EQ(branch->GetImageWidget().GetSize(), size);
            EXPECT_EQ(branch->GetImageWidget().GetPosition(),
                      vx::misc::FloatVector((1920 - size.X) / 2, (1080 - size.Y) / 2));
        }
        // Drawn with no entry left, the picture of the dropped one is not touched (AddressSanitizer).
        DrawnColours(*branch);
    }
    EXPECT_TRUE(branch->OnMouseDown({10, 10}, 1, 0, false)) << "any button";
    EXPECT_TRUE(branch->IsFinished());
    EXPECT_EQ(ImageAlpha(*branch), 0);
    EXPECT_TRUE(DrawnColours(*branch).empty()) << "a finished splash draws nothing";
    // Phase 1 and the other mouse operations are taken and change nothing.
    EXPECT_TRUE(branch->OnMouseMove({5, 5}, 0, false));
    EXPECT_TRUE(branch->OnMouseUp({5, 5}, 0, 0, false));
    EXPECT_TRUE(branch->OnMouseDoubleClick({5, 5}, 0, false));
}

TEST_F(BranchTest, WithoutAnyLogoTheSplashGoesStraightToItsEndFade)
{
    const auto branch = Make();
    EXPECT_TRUE(branch->GetEntries().empty());
    Frame(parent, 16);
    EXPECT_TRUE(branch->GetScreenFade().IsActive());
    Frames(parent, 3, 100);
    EXPECT_FALSE(branch->IsFinished()) << "the fade lasts 0.35 s";
    Frames(parent, 2, 100);
    EXPECT_TRUE(branch->IsFinished());
}

} // namespace
} // namespace game::test
