/*
 * Tests how the factory functions pick a decoder from the file name, how they report a failed
 * open, and what size the resulting video is drawn at. Videos come from the test encoders, some of
 * them edited to be unplayable. Failures are observed through the platform's recorded message
 * boxes, and drawing through the vertices that the null device records. Both records pile up until
 * cleared, so each check has to begin with a clean one.
 */
#include "video_fixture.h"

#include "platform/Platform.h"
#include "tests/video/media_edits.h"
#include "video/TheoraVideo.h"
#include "video/WebMVideo.h"

#include <algorithm>
#include <memory>

namespace vx::test {
namespace {

using graphics::CVideo;

class VideoFactoryTest : public VideoTest {
protected:
    void SetUp() override
    {
        // The boxes are cleared after the base set-up, so that a test sees only its own messages.
        VideoTest::SetUp();
        platform::ClearRecordedMessageBoxes();
    }
    // The extent of everything drawn since the records were cleared.
    misc::FloatRect DrawnBox()
    {
        const auto vertices = Vertices();
        // Without vertices there is no first one to start the box from; the result is then an
        // all-zero rectangle.
        if (vertices.empty()) return {};
        float x0 = vertices[0].X, y0 = vertices[0].Y, x1 = x0, y1 = y0;
        for (const auto& v : vertices) {
            x0 = std::min(x0, v.X);
            y0 = std::min(y0, v.Y);
            x1 = std::max(x1, v.X);
            y1 = std::max(y1, v.Y);
        }
        // Clearing here lets the next call measure the next draw alone.
        Null()->ClearRecords();
        return {x0, y0, x1 - x0, y1 - y0};
    }
    // The recorded boxes as "caption: text", in the order they were shown.
    static std::vector<std::string> Messages()
    {
        std::vector<std::string> out;
        for (const auto& box : platform::RecordedMessageBoxes()) out.push_back(box.caption + ": " + box.text);
        return out;
    }
};

TEST_F(VideoFactoryTest, TheFileNameChoosesTheDecoder)
{
    Write("clip.webm", tools::MakeWebM(Grey(3, 0)));
    Write("clip.ogv", tools::MakeTheora(Grey(3, 0)));
    // Each file holds the format that its name should select, not the one it suggests, so a wrong
    // choice also fails to open.
    Write("clip.OGV", tools::MakeWebM(Grey(3, 0)));
    Write("clip.ogv.webm", tools::MakeTheora(Grey(3, 0)));
    struct Case {
        const char* path;
        bool theora;
        const char* why;
    } cases[] = {
        {"clip.webm", false, "anything else is WebM"},
        {"clip.ogv", true, "Theora by its extension"},
        {"clip.OGV", false, "the test is case-sensitive: capitals are WebM"},
        {"clip.ogv.webm", true, "\".ogv\" anywhere in the path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        bool ok = false;
        std::unique_ptr<CVideo> video(graphics::CreateOpaqueVideo(c.path, &ok));
        ASSERT_NE(video, nullptr);
        EXPECT_TRUE(ok);
        // The cast succeeds only for the Theora class, so a null result stands for WebM.
        EXPECT_EQ(dynamic_cast<graphics::CTheoraOpaqueVideo*>(video.get()) != nullptr, c.theora);
        EXPECT_EQ(video->GetWidth(), 32);
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(VideoFactoryTest, AFailedOpenShowsTheMessageAndClearsTheFlag)
{
    // Files that are there but cannot be shown fail as a missing one does.
    Write("vp9.webm", WithCodec(tools::MakeWebM(Grey(3, 0)), "V_VP9"));
    // The header claims 16384x16384, far over the limit of 4096 a side, while the coded data stays
    // small.
    Write("huge.ogv", WithTheoraSize(tools::MakeTheora(Grey(3, 0)), 16384, 16384));
    Write("fine.webm", tools::MakeWebM(Grey(3, 0)));
    // The pairs c and a are never written, so they fail as missing. In the pair of fine.webm and
    // vp9.webm only the alpha file is bad, and the message still names both.
    struct Case {
        bool translucent;
        const char* color;
        const char* alpha;
        const char* message;
    } cases[] = {
        {false, "missing.webm", nullptr, "Error: Can't load opaque WebM video: missing.webm"},
        {false, "missing.ogv", nullptr, "Error: Can't load opaque Theora video: missing.ogv"},
        {true, "c.webm", "a.webm", "Error: Can't load translucent WebM video: 'c.webm' and 'a.webm'"},
        {true, "c.ogv", "a.ogv", "Error: Can't load translucent Theora video: 'c.ogv' and 'a.ogv'"},
        {false, "vp9.webm", nullptr, "Error: Can't load opaque WebM video: vp9.webm"},
        {true, "fine.webm", "vp9.webm", "Error: Can't load translucent WebM video: 'fine.webm' and 'vp9.webm'"},
        {false, "huge.ogv", nullptr, "Error: Can't load opaque Theora video: huge.ogv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        platform::ClearRecordedMessageBoxes();
        // Starts as true, so a factory that leaves the flag untouched is caught.
        bool ok = true;
        std::unique_ptr<CVideo> video(c.translucent ? graphics::CreateTranslucentVideo(c.color, c.alpha, &ok)
                                                    : graphics::CreateOpaqueVideo(c.color, &ok));
        // A failed open still returns an object, so callers may go on using it without a null
        // check.
        ASSERT_NE(video, nullptr);
        EXPECT_FALSE(ok);
        // The whole list is compared: exactly one box, with nothing before or after it.
        EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
        // Nothing to draw, and no crash for updates, seeks and draws.
        StartFrame();
        video->Update();
        video->Seek(10);
        video->DrawNatural(*renderer, 0, 0);
        EXPECT_TRUE(Drawn().empty());
        EXPECT_EQ(video->GetWidth(), 0);
        renderer->EndFrame();
    }
}

TEST_F(VideoFactoryTest, DrawNaturalUsesThePictureSize)
{
    Write("clip.webm", tools::MakeWebM(Grey(3, 0)));
    bool ok = false;
    std::unique_ptr<CVideo> video(graphics::CreateOpaqueVideo("clip.webm", &ok));
    ASSERT_TRUE(ok);
    StartFrame();
    video->DrawNatural(*renderer, 100, 50);
    const misc::FloatRect natural = DrawnBox();
    // Only the extent is checked: Grey makes pictures of 32x24, which are drawn unscaled.
    EXPECT_FLOAT_EQ(natural.Width, 32.0f);
    EXPECT_FLOAT_EQ(natural.Height, 24.0f);
    // The sides are independent: the width is stretched from 32 to 64 while -1 keeps the height at
    // 24.
    video->Draw(*renderer, 0, 0, 64, -1);
    const misc::FloatRect stretched = DrawnBox();
    EXPECT_FLOAT_EQ(stretched.Width, 64.0f);
    EXPECT_FLOAT_EQ(stretched.Height, 24.0f) << "a negative height is the picture's";
    renderer->EndFrame();
}

} // namespace
} // namespace vx::test
