// The demo window declared in "properties/gui.xml" drawn by the OpenGL
// renderer on a real X display (Xvfb), read back from the back buffer and
// compared with a reference that the test draws itself from the same
// textures and font: the nine-slice background, the caption and the picture.
#include "content_fixture.h"
#include "tests/support/Xvfb.h"

#include "gui/ImageWidget.h"
#include "gui/LabelWidget.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

namespace {

using namespace vx;
namespace p = vx::platform;
using misc::Color;
using misc::FloatRect;

// The name of the environment variable that tells the two runs of the test apart: absent in the
// parent, set in the child that draws.
constexpr const char* kChild = "VX_GUI_XVFB_CHILD";
// Half the 1920 by 1080 design size in both directions, so the comparison also covers drawing at a
// scale.
constexpr int kWidth = 960;
constexpr int kHeight = 540;

struct Frame {
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
};

// Uses EXPECT because a fatal assertion cannot stand in a function that returns a value. It must
// be called between BeginFrame and EndFrame, while the picture is still in the back buffer.
Frame Capture(graphics::CRenderer& r)
{
    Frame f;
    EXPECT_TRUE(r.CaptureRegion(f.pixels, f.width, f.height, misc::IntRect(0, 0, 0, 0)));
    return f;
}

// Cuts the fraction off each coordinate. The reference truncates the window's position and the
// child's separately before adding them: 10.6 and 5.6 give 15, where truncating their sum would
// give 16 and shift the part by a unit.
misc::FloatVector Truncated(const misc::FloatVector& v)
{
    return {float(misc::TruncateToInt(v.X)), float(misc::TruncateToInt(v.Y))};
}

TEST(GuiWindowOnDisplay, TheDemoWindowDrawsLikeItsPartsDrawnByHand)
{
    // Without the variable this is the parent, which starts the display, runs this same test in a
    // child process and returns. Everything below runs in the child only.
    if (p::GetEnvironment(kChild).empty()) {
        test::XvfbServer x;
        if (!x.Start(1280, 720)) GTEST_SKIP() << "Xvfb is not available";
        EXPECT_TRUE(test::RunTestOnDisplay(x.Display(), "GuiWindowOnDisplay.TheDemoWindowDrawsLikeItsPartsDrawnByHand",
                                           VX_SOURCE_DIR "/tests/lsan.supp", kChild));
        return;
    }
    ASSERT_EQ(p::ActiveBackend(), p::Backend::Sdl);
    p::d3d::SetDeviceBackend(p::d3d::DeviceBackend::OpenGL);
    std::string error;
    p::NativeWindow* native = p::CreateHiddenGlWindow(kWidth, kHeight, &error);
    ASSERT_NE(native, nullptr) << error;
    test::FakeRendererHost host;
    // The inner scope destroys the window, content and renderer before the native window they draw
    // into.
    host.window = native;
    {
        graphics::CRenderer renderer;
        host.renderer = &renderer;
        renderer.SetHost(&host);
        renderer.SetSourceSize(1920, 1080);
        ASSERT_TRUE(renderer.SetMode(false, true, kWidth, kHeight)) << p::d3d::LastDeviceError();
        graphics::CTextRender text;
        renderer.SetTextRender(&text);
        test::DemoContent content;
        ASSERT_TRUE(content.Load());
        gui::WindowPtr window = content.LoadWindow("demo_dialog");

        ASSERT_TRUE(renderer.BeginFrame());
        renderer.Clear(Color(0xFF000000u));
        // The update comes before drawing, and the reference below reads its positions from the
        // same window afterwards. The test therefore compares how things are drawn and does not
        // judge the layout.
        window->UpdateTree();
        window->Render(renderer);
        const Frame drawn = Capture(renderer);
        renderer.EndFrame();

        // The reference: the same pictures and text at the places the layout gave.
        auto* w = dynamic_cast<gui::CWindow*>(window.get());
        ASSERT_NE(w, nullptr);
        const misc::FloatVector origin = Truncated(w->GetPosition());
        auto caption = boost::dynamic_pointer_cast<gui::CLabelWidget>(w->FindChild("caption", false));
        auto lantern = boost::dynamic_pointer_cast<gui::CImageWidget>(w->FindChild("lantern", false));
        ASSERT_TRUE(caption && lantern);
        ASSERT_TRUE(renderer.BeginFrame());
        renderer.Clear(Color(0xFF000000u));
        graphics::CImage frame = graphics::CImage::CImageFromName("ui_frame");
        frame.SetFlags(graphics::CImage::kNineSlice | graphics::CImage::kPixelSnap);
        frame.DrawInRect(renderer, FloatRect(origin.X, origin.Y, w->GetSize().X, w->GetSize().Y));
        const misc::FloatVector at = origin + Truncated(caption->GetPosition());
        // This rectangle is relative to the caption, so the caption's own place is added to it
        // below.
        const misc::IntRect r = caption->GetTextRect();
        const Color none(0, 0, 0, 0);
        renderer.DrawText(caption->GetFont(), u"The lanterns are lit",
                          misc::IntRect(r.X + int(at.X), r.Y + int(at.Y), r.Width, r.Height), caption->GetTextFlags(),
                          0, Color(), none, none, none, -1, -1);
        const misc::FloatVector picture = origin + Truncated(lantern->GetPosition());
        graphics::CImage::CImageFromName("item_lantern")
            .DrawInRect(renderer, FloatRect(picture.X, picture.Y, 128, 128));
        const Frame reference = Capture(renderer);
        renderer.EndFrame();

        ASSERT_EQ(drawn.width, reference.width);
        ASSERT_EQ(drawn.pixels.size(), reference.pixels.size());
        // The lit pixels are counted too, because two entirely black frames would also show no
        // difference.
        int differing = 0, lit = 0;
        for (std::size_t i = 0; i < drawn.pixels.size(); ++i) {
            differing += drawn.pixels[i] != reference.pixels[i];
            // The mask drops the alpha byte, which the clear colour sets to full; only a pixel
            // with some colour counts.
            lit += (drawn.pixels[i] & 0xFFFFFFu) != 0;
        }
        // The bound is 960 * 540 / 12 = 43200, below the 57600 pixels of a third by a third, which
        // leaves room for black parts within the window.
        EXPECT_EQ(differing, 0);
        // The window covers a third by a third of the picture.
        EXPECT_GT(lit, kWidth * kHeight / 12);
        window.reset();
    }
    p::DestroyNativeWindow(native);
}

} // namespace
