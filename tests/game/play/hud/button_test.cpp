// The HUD's image buttons: the strict rectangle, the picture of each state
// and when the owner's callback fires.
#include "game/play/hud/Button.h"
#include "graphics/texture/TextureManager.h"
#include "tests/support/EngineEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace game::test {
namespace {

using vx::misc::IntVector;

// Presses, moves and releases a pointer over CBaseButton and checks three results: the hit test,
// the image reported for the state, and the callback. The fixture registers five image ids that
// share one 100 by 50 picture, and a button's name selects its set among them, so the ids that
// exist decide which states can be drawn. Owner is the callback's target and records the name it
// is handed, which lets the tests count clicks.
struct Owner {
    std::vector<std::string> calls;
    static void OnClick(Owner& owner, const ka::KeyString& name) { owner.calls.emplace_back(name.CStr()); }
};

class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.WriteSolidPng("pics/b.png", 100, 50, 0xFFFF0000u);
        std::string images;
        // The bare set deliberately lacks an _over id: MissingImagesDrawNothing needs a hovered
        // state without a picture.
        for (const char* id : {"gui_buttons_full_off", "gui_buttons_full_on", "gui_buttons_full_over",
                               "gui_buttons_bare_off", "gui_buttons_bare_on"})
            images += std::string("<image id=\"") + id + "\" path=\"pics/b.png\"/>";
        ASSERT_TRUE(env.LoadTextures(R"(<surfaces><surface path="pics/b.png"/></surfaces><group id="g">)" + images +
                                     "</group>"));
    }
    vx::graphics::CTexture* Image(const char* id) { return vx::graphics::CTextureManager::Instance().GetTexture(id); }
    // A button of 100 by 50 at (10, 20).
    CBaseButton<Owner> Make(const char* name)
    {
        CBaseButton<Owner> button(owner, name);
        button.SetCallback(&Owner::OnClick);
        button.SetPosition({10, 20});
        return button;
    }

    vx::test::EngineEnvironment env;
    // Buttons call back into this object, so it is a fixture member that outlives the ones Make
    // returns.
    Owner owner;
};

TEST_F(ButtonTest, ContainsIsStrictlyInside)
{
    const CBaseButton<Owner> button = Make("full");
    ASSERT_EQ(button.GetSize().X, 100);
    struct Case {
        IntVector point;
        bool inside;
    };
    // The right edge is 10 + 100 = 110 and the bottom edge 20 + 50 = 70. Points on any of the four
    // edges are outside, so the first accepted row is y 21.
    const Case cases[] = {
        {{10, 40}, false},  // the left edge
        {{110, 40}, false}, // the right edge
        {{11, 40}, true},   // position.x + 1
        {{109, 40}, true},  {{50, 20}, false}, {{50, 70}, false}, {{50, 21}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.X << ", " << c.point.Y);
        EXPECT_EQ(button.Contains(c.point), c.inside);
    }
}

TEST_F(ButtonTest, ImagesFollowHoverPressAndRelease)
{
    CBaseButton<Owner> button = Make("full");
    EXPECT_EQ(button.GetImage(), Image("gui_buttons_full_off"));
    EXPECT_TRUE(button.OnPointerMove({50, 40}));
    EXPECT_EQ(button.GetImage(), Image("gui_buttons_full_over")) << "moving in";
    EXPECT_TRUE(button.OnPointerDown({50, 40}));
    EXPECT_EQ(button.GetImage(), Image("gui_buttons_full_on"));
    // This move stays inside the button, so hover and press both apply; the pressed image has to
    // win.
    button.OnPointerMove({60, 40});
    EXPECT_EQ(button.GetImage(), Image("gui_buttons_full_on")) << "pressed until the release";
    EXPECT_TRUE(button.OnPointerUp({60, 40}));
    // The pointer is still inside at the release, yet the image returns to the normal one and not
    // to the hover one.
    EXPECT_EQ(button.GetImage(), Image("gui_buttons_full_off"));
    EXPECT_EQ(owner.calls, std::vector<std::string>{"full"}) << "one call with the button's name";
}

TEST_F(ButtonTest, CallbackFiresOnlyForAClickInside)
{
    struct Case {
        const char* what;
        IntVector down, up;
        bool fired, upResult;
    };
    const Case cases[] = {
        {"press and release inside", {50, 40}, {55, 45}, true, true},
        {"press inside, release outside", {50, 40}, {500, 40}, false, false},
        // A press on the scene dragged onto the button is not a click of it.
        {"press outside, release inside", {500, 40}, {50, 40}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        owner.calls.clear();
        CBaseButton<Owner> button = Make("full");
        button.OnPointerDown(c.down);
        // The result tells whether the release was inside, not whether the callback ran: the third
        // case returns true without a call.
        EXPECT_EQ(button.OnPointerUp(c.up), c.upResult);
        EXPECT_EQ(owner.calls.size(), c.fired ? 1u : 0u);
        EXPECT_EQ(button.GetState(), CBaseButton<Owner>::kNormal) << "the normal image after every release";
    }
    // A release without any press before it.
    owner.calls.clear();
    CBaseButton<Owner> button = Make("full");
    EXPECT_TRUE(button.OnPointerUp({50, 40}));
    EXPECT_TRUE(owner.calls.empty());
}

TEST_F(ButtonTest, MissingImagesDrawNothing)
{
    CBaseButton<Owner> bare = Make("bare");
    // BeginFrame restarts the quad count, so each expectation covers just the Draw after it.
    env.BeginFrame();
    bare.Draw(env.Renderer());
    EXPECT_EQ(env.QuadCount(), 1u) << "the normal image";
    bare.OnPointerMove({50, 40});
    env.BeginFrame();
    bare.Draw(env.Renderer());
    EXPECT_EQ(env.QuadCount(), 0u) << "no _over image while hovered";

    CBaseButton<Owner> none = Make("nothing");
    EXPECT_EQ(none.GetSize().X, 0);
    env.BeginFrame();
    none.Draw(env.Renderer());
    EXPECT_EQ(env.QuadCount(), 0u);
    EXPECT_FALSE(none.OnPointerDown({10, 20})) << "a button without images has no inside";
}

} // namespace
} // namespace game::test
