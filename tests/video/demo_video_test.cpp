/*
 * Plays the same videos once from the demo's pack and once from its loose files, and compares what
 * reached the screen frame by frame. Each run mounts its folder, opens a fresh video and steps the
 * fixture's clock, so both runs see identical play times.
 */
#include "video_fixture.h"

#include "video/TheoraVideo.h"
#include "video/WebMVideo.h"

#include <memory>

namespace vx::test {
namespace {

// The demo's videos play from its "game.pack" as from its loose files.
class DemoVideoTest : public VideoTest {
protected:
    std::vector<std::uint64_t> PlayFrom(const char* folder, const char* color, const char* alpha)
    {
        core::CPackFileSystem::Init(folder, "");
        bool ok = false;
        std::unique_ptr<graphics::CVideo> video(alpha ? graphics::CreateTranslucentVideo(color, alpha, &ok)
                                                      : graphics::CreateOpaqueVideo(color, &ok));
        EXPECT_TRUE(ok);
        std::vector<std::uint64_t> shown;
        // 30 steps of 33 ms cover 990 ms of play.
        for (int i = 0; i < 30; ++i) {
            Step(33);
            video->Update();
            video->DrawNatural(*renderer, 0, 0);
            shown.push_back(ShownChecksum(*video));
        }
        return shown;
    }
};

TEST_F(DemoVideoTest, PackAndLooseFilesShowTheSameFrames)
{
    struct Case {
        const char* color;
        const char* alpha;
    } cases[] = {{"videos/glow.webm", "videos/glow_alpha.webm"}, {"videos/hall.ogv", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.color);
        const auto packed = PlayFrom(VX_DEMO_DIR, c.color, c.alpha);
        // This must come before the second run, which mounts the loose folder in place of the
        // pack.
        ASSERT_TRUE(core::CPackFileSystem::Instance().IsPackOpen());
        EXPECT_EQ(packed, PlayFrom(VX_DEMO_DATA_DIR, c.color, c.alpha));
        EXPECT_NE(packed.front(), packed.back()) << "the video plays";
    }
}

} // namespace
} // namespace vx::test
