// Flash widgets: a declared one has no movie; an opened one takes the movie's
// size, draws the control's current frame stretched over itself and stops
// the movie at its end. Without a control nothing is drawn.
#include "gui_fixture.h"

#include "graphics/texture/TextureManager.h"
#include "gui/FlashWidget.h"
#include "gui/WidgetFactory.h"
#include "tests/graphics/renderer_fixture.h"
#include "tests/gui/flash_fake_control.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace vx;
using gui::CFlashWidget;
using misc::FloatVector;

// Registers the widget types so the factory can make them by name, and starts a frame so that
// Drawn() reports what the test renders.
class FlashWidgetTest : public test::RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        gui::RegisterStandardWidgets();
        StartFrame();
    }
    void TearDown() override
    {
        graphics::CTextureManager::Instance().ReleaseAllSurfaces();
        RendererTest::TearDown();
    }
    // Optional so that a test can remove the provider by resetting it. It is built in place
    // because its constructor installs its own address, which has to stay the same.
    std::optional<test::FakeFlashProvider> provider{std::in_place};
};

TEST_F(FlashWidgetTest, ADeclaredWidgetShowsNoMovieUntilOpened)
{
    boost::intrusive_ptr<gui::CWidget> w(gui::CWidgetFactoryRegistry::Instance().Create("flash_widget"));
    ASSERT_NE(w, nullptr);
    // The empty settings group means no template can supply a movie or size; the widget has only
    // its own attributes.
    w->Load(*test::ParseElement(R"(<flash_widget id="f" x="5"/>)"), *core::CSettingsGroup::EmptyGroup());
    auto& flash = static_cast<CFlashWidget&>(*w);
    EXPECT_EQ(flash.GetFlash().GetState(), graphics::CFlash::kStopped);
    w->Render(*renderer);
    EXPECT_TRUE(Drawn().empty());

    EXPECT_TRUE(flash.Open(u"/movie.swf", 32, 16, ""));
    // The node gave no size, so 32 by 16 can come only from the Open() call.
    EXPECT_EQ(w->GetSize(), FloatVector(32, 16));
    EXPECT_EQ(provider->Script().movie, u"/movie.swf");
}

TEST_F(FlashWidgetTest, DrawsTheCurrentFrameStretchedOverTheWidget)
{
    boost::intrusive_ptr<CFlashWidget> w(new CFlashWidget(u"/movie.swf", 32, 16, "", "f", 0, 0));
    // Differs from the 32 by 16 movie in both size and proportions, so the picture must be scaled
    // by 2 across and 4 down.
    w->SetSize(64, 64);
    w->Render(*renderer);
    const auto batches = Drawn();
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_NE(batches[0].texture, nullptr);
    // Collects the far corner of the drawn shape in pixels and in texture coordinates. Reaching 64
    // with coordinates of 1.0 means the whole texture covers the whole widget, not a tile or a
    // part of it.
    float maxX = 0, maxY = 0, maxU = 0, maxV = 0;
    for (const auto& v : batches[0].vertices) {
        maxX = std::max(maxX, v.X), maxY = std::max(maxY, v.Y);
        maxU = std::max(maxU, v.U), maxV = std::max(maxV, v.V);
    }
    EXPECT_NEAR(maxX, 64, 1);
    EXPECT_NEAR(maxY, 64, 1);
    EXPECT_FLOAT_EQ(maxU, 1.0f) << "the whole movie";
    EXPECT_FLOAT_EQ(maxV, 1.0f);
    EXPECT_EQ(provider->Script().Count("draw"), 1u) << "the control drew the frame first";
}

TEST_F(FlashWidgetTest, UpdatingStopsTheMovieAtItsEnd)
{
    boost::intrusive_ptr<CFlashWidget> w(new CFlashWidget(u"/movie.swf", 8, 8, "", "f", 0, 0));
    // The first update runs while the movie plays and must leave it alone; the one after
    // EndMovie() notices the end.
    w->UpdateTree();
    EXPECT_EQ(w->GetFlash().GetState(), graphics::CFlash::kPlaying);
    provider->Script().EndMovie();
    w->UpdateTree();
    EXPECT_EQ(w->GetFlash().GetState(), graphics::CFlash::kStopped);
}

TEST_F(FlashWidgetTest, WithoutAControlNothingIsDrawn)
{
    // Must come before the widget is made, as its host asks for a control on construction. The
    // script is gone from here on, so only the widget and the drawn batches can be checked.
    provider.reset();
    boost::intrusive_ptr<CFlashWidget> w(new CFlashWidget(u"/movie.swf", 32, 16, "", "f", 0, 0));
    // The size comes from the arguments, so the layout stays the same even when there is no movie
    // to show.
    EXPECT_EQ(w->GetSize(), FloatVector(32, 16));
    w->UpdateTree();
    w->Render(*renderer);
    EXPECT_TRUE(Drawn().empty());
}

} // namespace
