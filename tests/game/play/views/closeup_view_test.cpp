// The close-up view on a real level in a game window: its layout and frame
// pictures by size (and the frame a size without its own picture gets), the
// close tests and the close button's pictures, the dimming behind it that
// follows a zooming fader, the clip at the view's corner, the minigame drawn
// between the scene's objects, the frame's draw and the point mapping.
#include "game/play/minigame/Minigame.h"
#include "game/play/minigame/MinigameManager.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/Texture.h"
#include "graphics/texture/TextureManager.h"
#include "graphics/texture/TextureTable.h"
#include "scene/scripts/CommandRegistry.h"
#include "tests/game/play/views/views_fixture.h"

#include <algorithm>
#include <set>

using namespace game;
using namespace game::test;

namespace {

// A solid picture that SetUp writes as a PNG and declares as a texture. The id gives the file name
// under "pics/" and also the image id, so the tests can compare a texture's name with it directly.
struct Picture {
    const char* id;
    std::uint32_t width, height;
};
// The frames of the listed sizes are the view grown by 96 by 80, except the
// 800 by 600 one, whose odd size shows that the frame takes the picture's.
constexpr Picture kPictures[] = {
    {"red", 10, 10},
    {"screens_closeup", 1296, 980},
    {"screens_closeup_800x600", 900, 700},
    {"screens_closeup_800x800", 896, 880},
    {"screens_closeup_1000x1000", 1096, 1080},
    {"windows_miniframe_button_closed_normal", 60, 50},
    {"windows_miniframe_button_closed_on", 60, 50},
    {"windows_miniframe_button_closed_press", 60, 50},
};

// A puzzle in the close-up "fore" that draws a marker quad at x 700 of the
// scene and names the object "front" as its foreground one, or none.
class ForegroundPuzzle final : public CMinigame {
public:
    void Init() override {}
    void Solve() override {}
    void Update() override {}
    void Draw(vx::graphics::CRenderer& renderer) override
    {
        // The x of 700 lies right of the three pictures of "fore", so the draw-order test can tell
        // the puzzle's quad from theirs by position alone.
        renderer.FillQuad(vx::misc::FloatQuad(700.0f, 10.0f, 20.0f, 20.0f), vx::misc::Color(255, 0, 255, 0));
    }
    bool OnPointerDown(const vx::misc::IntVector&) override { return false; }
    bool OnPointerMove(const vx::misc::IntVector&) override { return false; }
    ka::CSceneObject* GetForegroundObject() override
    {
        // An empty name gives null without a lookup. A name the scene lacks goes through
        // FindObject, and the draw-order test expects the same result as for no foreground object:
        // the puzzle comes last.
        return foreground.empty() ? nullptr : GetScene()->FindObject(foreground.c_str());
    }
    // Static because the registry's factory creates the puzzle and the tests hold no pointer to
    // it. The value outlives a test, so CloseupViewTest::SetUp puts it back to "front".
    inline static std::string foreground;
};

// Starts a level whose close-ups cover the sizes under test, with the frame and button pictures
// loaded. A derived fixture can withhold pictures by filling the missing set before it calls this
// SetUp.
class CloseupViewTest : public ViewsTest {
protected:
    void SetUp() override
    {
        // The base runs first since the lines below replace the textures it made. Clips, textures
        // and texture declarations are dropped before the new ones load, and the level starts
        // last, when its pictures and its minigame can be found.
        ViewsTest::SetUp();
        // The fixture's textures are only "red": build them again with the frames.
        vx::misc::anim::CClipTable::Instance().Release();
        vx::graphics::CTextureManager::Shutdown();
        vx::graphics::CTextureDeclarationTable::Instance().Release();
        std::string surfaces, images;
        for (const Picture& p : kPictures) {
            // A picture listed as missing is neither written nor declared, so the view meets an id
            // that does not exist rather than a file that fails to load.
            if (missing.count(p.id)) continue;
            const std::string path = std::string("pics/") + p.id + ".png";
            env.WriteSolidPng(path, p.width, p.height, 0xFF808080u);
            surfaces += "<surface path=\"" + path + "\"/>";
            images += std::string("<image id=\"") + p.id + "\" path=\"" + path + "\"/>";
        }
        ASSERT_TRUE(env.LoadTextures("<surfaces>" + surfaces + "</surfaces><group id=\"g\">" + images + "</group>"));
        ASSERT_TRUE(vx::misc::anim::CClipTable::Instance().Load());
        // Registered before Start, because the level's minigame block names "fore" and needs a
        // factory under that name when the puzzle is created.
        ka::CMinigameRegistry::Instance().Register(
            "fore", [](const vx::misc::CHashedString&) -> ka::CMinigameBase* { return new ForegroundPuzzle; });
        ForegroundPuzzle::foreground = "front";
        Start(Quest());
    }

    // "hall" and a close-up of each size; "fore" (800 by 600) holds three
    // pictures at x 100 ("top", first), 300 ("front") and 500 ("back", last)
    // and the foreground puzzle.
    static std::string Quest()
    {
        std::vector<SceneSpec> scenes = {{"hall", "H", "", "", 1}};
        const struct {
            const char* name;
            const char* size;
        } sizes[] = {{"big", "1200 900"}, {"small", "800 600"}, {"square", "800 800"},
                     {"k", "1000 1000"},  {"k24", "1024 1024"}, {"odd", "640 480"}};
        for (const auto& s : sizes) scenes.push_back({s.name, std::string("G") + s.name, "", "", 2, s.size});
        // ImageXml takes the centre: 110 with a width of 20 spans x 100 to 120. The scene draws
        // its objects from last to first, so "back" is painted first and "top" ends up above the
        // others.
        scenes.push_back({"fore", "F",
                          ImageXml("top", 110, 300, 20, 20) + ImageXml("front", 310, 300, 20, 20) +
                              ImageXml("back", 510, 300, 20, 20),
                          "<minigame_block guid=\"m\" id=\"m\" minigame=\"fore\"/>", 2, "800 600"});
        // It has the size of "small" and differs from it by the added 4, so the test that draws
        // both can put a difference in the frame down to that flag.
        scenes.push_back({"frameless", "N", "", "", 2 | 4, "800 600"});
        return PlayLevelXml(scenes);
    }

    // Opens the close-up and lets its fader end.
    CMinisceneView& Open(const char* scene)
    {
        // Closes what an earlier case left open, so that a loop can call Open again and again and
        // get a fresh view each time.
        Views().CloseCloseups(nullptr);
        Views().OpenScene(Find(scene));
        Settle();
        // The newest close-up is the last in the manager's list; the check on its scene below
        // confirms that it is the one just opened.
        CMinisceneView* view = Views().GetCloseup(Views().GetCloseupCount() - 1);
        EXPECT_NE(view, nullptr);
        EXPECT_EQ(view->GetScene(), Find(scene));
        return *view;
    }
    static std::string Name(const vx::graphics::CTexture* texture)
    {
        // Both a null texture and a texture without a name become "none", which keeps a null
        // pointer out of the std::string and gives a failed comparison readable text.
        const char* name = texture ? vx::graphics::CTextureManager::GetTextureName(texture) : nullptr;
        return name ? name : "none";
    }
    static const void* Device(vx::graphics::CTexture* texture)
    {
        // Goes through the surface to the Direct3D texture, since that is what the recorded draws
        // hold. The untyped pointer serves for comparing identity; it is null if the texture or
        // its surface is absent.
        vx::graphics::CSurface* surface = texture ? texture->GetSurface() : nullptr;
        return surface ? surface->GetD3DTexture() : nullptr;
    }

    // Ids from kPictures to leave out. SetUp reads the set while it builds the textures, so
    // filling it in a test's body would come too late.
    std::set<std::string> missing;
};

// Takes away both the square's own frame and the general one, so "square" and "odd" have nothing
// left to borrow. The frames of the other listed sizes stay.
class CloseupWithoutFramesTest : public CloseupViewTest {
protected:
    void SetUp() override
    {
        missing = {"screens_closeup_800x800", "screens_closeup"};
        CloseupViewTest::SetUp();
    }
};

// Takes away the square's own frame but keeps "screens_closeup", so the view has a picture to fall
// back on.
class CloseupWithoutSquareFrameTest : public CloseupViewTest {
protected:
    void SetUp() override
    {
        missing = {"screens_closeup_800x800"};
        CloseupViewTest::SetUp();
    }
};

vx::misc::IntRect CloseRectOf(const vx::misc::IntRect& frame)
{
    // The button's right edge lies 20 inside the frame's and its top 28 below the frame's. The
    // clickable height is 8 less than the picture's 50. For the frame (512, 165, 900, 700) that
    // gives x 512 + 900 - 80 = 1332, y 193 and a size of 60 by 42.
    return {frame.X + frame.Width - 60 - 20, frame.Y + 28, 60, 50 - 8};
}

// Bounding box of the six vertices of quad i.
vx::misc::FloatRect QuadBox(const std::vector<vx::graphics::RenderVertex>& v, std::size_t i)
{
    // Quad i owns the vertices 6i to 6i + 5, as two triangles without shared vertices. Nothing
    // here checks the range, so callers first assert that enough vertices were drawn.
    float x0 = v[6 * i].X, x1 = x0, y0 = v[6 * i].Y, y1 = y0;
    for (std::size_t k = 6 * i; k < 6 * i + 6; ++k) {
        x0 = std::min(x0, v[k].X), x1 = std::max(x1, v[k].X);
        y0 = std::min(y0, v[k].Y), y1 = std::max(y1, v[k].Y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// ---- Layout ----

TEST_F(CloseupViewTest, EachSizeIsPlacedAndFramedByItsOwnPictureAndOthersByTheFallback)
{
    const struct {
        const char* scene;
        // The views are centred in a width of 1920 and in a height of 810 that begins at y 100:
        // "small" gets (1920 - 800) / 2 = 560 and (810 - 600) / 2 + 100 = 205. The frame starts 48
        // left of the view and 40 above it. With a picture for the size, its width and height are
        // the picture's.
        vx::misc::IntRect view, frame;
        const char* picture;
    } cases[] = {
        {"big", {360, 55, 1200, 900}, {312, 15, 1296, 980}, "screens_closeup"},
        {"small", {560, 205, 800, 600}, {512, 165, 900, 700}, "screens_closeup_800x600"},
        {"square", {560, 105, 800, 800}, {512, 65, 896, 880}, "screens_closeup_800x800"},
        {"k", {460, 5, 1000, 1000}, {412, -35, 1096, 1080}, "screens_closeup_1000x1000"},
        // (810 - 1024) / 2 truncates toward zero to -107.
        {"k24", {448, -7, 1024, 1024}, {400, -47, 1096, 1080}, "screens_closeup_1000x1000"},
        // No picture of its own: the view grown by 48 and 40 on each side.
        {"odd", {640, 265, 640, 480}, {592, 225, 736, 560}, "screens_closeup"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        CMinisceneView& view = Open(c.scene);
        EXPECT_EQ(view.GetViewRect(), c.view);
        EXPECT_EQ(view.GetViewPosition(), vx::misc::IntVector(c.view.X, c.view.Y));
        EXPECT_EQ(view.GetFrameRect(), c.frame);
        EXPECT_EQ(view.GetCloseRect(), CloseRectOf(c.frame));
        EXPECT_EQ(Name(view.GetFrameTexture()), c.picture);
        EXPECT_EQ(view.GetSize(), vx::misc::IntVector(c.view.Width, c.view.Height));
    }
}

TEST_F(CloseupWithoutSquareFrameTest, AMissingFramePictureFallsBackToTheGrownViewInScreensCloseup)
{
    CMinisceneView& view = Open("square");
    // The size is 800 + 96 by 800 + 80, from the view. The borrowed picture measures 1296 by 980
    // and must not lend its size to the frame.
    EXPECT_EQ(view.GetFrameRect(), vx::misc::IntRect(512, 65, 896, 880));
    EXPECT_EQ(Name(view.GetFrameTexture()), "screens_closeup");
    EXPECT_FALSE(view.IsCloseClick(960, 505)) << "the middle of the view is inside the frame";
}

TEST_F(CloseupWithoutFramesTest, WithoutAnyFramePictureClicksInsideStillStayInTheCloseup)
{
    for (const char* scene : {"square", "odd"}) {
        SCOPED_TRACE(scene);
        CMinisceneView& view = Open(scene);
        const vx::misc::IntRect& v = view.GetViewRect();
        EXPECT_EQ(view.GetFrameRect(), vx::misc::IntRect(v.X - 48, v.Y - 40, v.Width + 96, v.Height + 80));
        EXPECT_EQ(view.GetFrameTexture(), nullptr);
        // An empty frame rectangle would make the view's middle count as outside and close the
        // close-up. The grown rectangle has to hold even with no picture to draw.
        EXPECT_FALSE(Click(v.X + v.Width / 2, v.Y + v.Height / 2));
        EXPECT_EQ(Views().GetCloseupCount(), 1);
        EXPECT_FALSE(Views().HasViewFader()) << "the click did not start a close";
        // The frame is still drawn by nothing, and drawing it does no harm.
        env.BeginFrame();
        view.DrawFrame(env.Renderer());
        EXPECT_EQ(env.QuadCount(), 1u) << "only the close button";
    }
}

TEST_F(CloseupViewTest, WithoutASceneEveryRectangleIsZeroAndNothingCloses)
{
    CMinisceneView& view = Open("small");
    // The view stays in the manager's list with no scene, a state it must survive until
    // CloseCloseups removes it at the end of the test.
    view.SetScene(nullptr);
    EXPECT_EQ(view.GetViewRect(), vx::misc::IntRect());
    EXPECT_EQ(view.GetFrameRect(), vx::misc::IntRect());
    EXPECT_EQ(view.GetCloseRect(), vx::misc::IntRect());
    // With a scene, a click at (10, 10) is outside the frame and closes. Here the zero rectangles
    // would also put it outside, so the answer must come from the absent scene.
    EXPECT_FALSE(view.IsCloseClick(10, 10));
    EXPECT_FALSE(view.OnHover(10, 10));
    Views().CloseCloseups(nullptr);
}

// ---- Clicks and hover ----

TEST_F(CloseupViewTest, ClicksOutsideTheFrameOrOnTheCloseButtonClose)
{
    // small: frame (512, 165, 900, 700), close button (1332, 193, 60, 42).
    const struct {
        const char* what;
        // The edge cases come from the rectangles: 512 + 900 = 1412 and 165 + 700 = 865 are the
        // first pixels past the frame. The button's last pixel is (1332 + 59, 193 + 41), and y 235
        // is the first row below it.
        int x, y;
        bool closes;
    } cases[] = {
        {"far outside", 10, 10, true},
        {"the view's middle", 960, 505, false},
        {"the frame's border, left of the view", 520, 505, false},
        {"the frame's top-left corner (inclusive)", 512, 165, false},
        {"just right of the frame (exclusive)", 1412, 505, true},
        {"just below the frame (exclusive)", 960, 865, true},
        {"the close button's corner", 1332, 193, true},
        {"the close button's last pixel", 1391, 234, true},
        {"under the close button (its height less 8)", 1340, 235, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Opened anew for each case, because a closing click in the case before has ended that
        // view.
        CMinisceneView& view = Open("small");
        EXPECT_EQ(view.IsCloseClick(c.x, c.y), c.closes);
        EXPECT_EQ(Click(c.x, c.y), c.closes);
        EXPECT_EQ(Views().HasViewFader(Find("small"), true), c.closes) << "a closing fader";
        if (c.closes) {
            // The button goes to its pressed state for any click that closes, including those
            // outside the frame that never touch it.
            EXPECT_EQ(view.GetCloseState(), CMinisceneView::kClosePressed);
        }
        // Lets a closing fader run out, so that the next case does not find it still there.
        Settle();
    }
}

TEST_F(CloseupViewTest, TheCloseButtonShowsOnWhenHoveredAndPressWhenPressed)
{
    CMinisceneView& view = Open("small");
    const struct {
        const char* what;
        int x, y;
        // Whether the hover is taken, the cursor and the picture are separate answers. Outside the
        // frame the cursor already announces a close, while the button keeps its normal picture
        // because the pointer is not on it.
        bool taken;
        int cursor;
        const char* picture;
    } hovers[] = {
        {"on the button", 1340, 200, true, CMinisceneView::kCursorClose, "windows_miniframe_button_closed_on"},
        {"inside the frame", 960, 505, false, kCursorDefault, "windows_miniframe_button_closed_normal"},
        {"outside the frame", 10, 10, true, CMinisceneView::kCursorClose, "windows_miniframe_button_closed_normal"},
    };
    for (const auto& h : hovers) {
        SCOPED_TRACE(h.what);
        // Reset for each case, or the close cursor set by the one before could remain and hide a
        // hover that sets nothing.
        SetGameCursor(kCursorDefault);
        EXPECT_EQ(Views().OnHover({h.x, h.y}, ka::KeyString()), h.taken);
        EXPECT_EQ(GetGameCursor(), h.cursor);
        EXPECT_EQ(Name(view.GetCloseTexture()), h.picture);
    }
    // The click starts the closing fader, but no frame runs after it, so the view still exists and
    // can be asked for its picture and drawn.
    EXPECT_TRUE(Click(1340, 200));
    EXPECT_EQ(Name(view.GetCloseTexture()), "windows_miniframe_button_closed_press");

    // The frame draws the picture of the state at the button's corner.
    env.BeginFrame();
    view.DrawFrame(env.Renderer());
    const auto& draws = env.Draws();
    ASSERT_EQ(draws.size(), 2u) << "the frame, then the button";
    EXPECT_EQ(static_cast<const void*>(draws[1].textures[0]), Device(view.GetCloseTexture()));
    EXPECT_EQ(static_cast<const void*>(draws[0].textures[0]), Device(view.GetFrameTexture()));
}

TEST_F(CloseupViewTest, ABusyCursorStaysWhileHoveringTheButton)
{
    Open("small");
    SetGameCursor(kCursorBusy);
    // The hover is still taken while the cursor is busy; it is the change of cursor alone that is
    // held back.
    EXPECT_TRUE(Views().OnHover({1340, 200}, ka::KeyString()));
    EXPECT_EQ(GetGameCursor(), kCursorBusy);
}

// ---- Drawing ----

// A nine-slice would stretch a picture larger than its rectangle, border
// and all, leaving a gap between the border and the view: each piece shows
// the picture at its own size instead.
TEST_F(CloseupViewTest, ABorrowedFrameLargerThanItsRectangleKeepsItsBorderAtItsOwnSize)
{
    // The frame of "odd" is 736 by 560 and borrows a picture of 1296 by 980, so the picture is
    // larger in both directions.
    CMinisceneView& view = Open("odd");
    env.BeginFrame();
    view.DrawFrame(env.Renderer());
    const std::vector<vx::graphics::RenderVertex> v = env.Vertices();
    const std::size_t quads = v.size() / 6;
    ASSERT_EQ(quads, 5u) << "four corners of the picture, then the button";
    // Stops before the last quad, which is the button. Written as i + 1 because quads is unsigned
    // and quads - 1 would wrap at zero.
    for (std::size_t i = 0; i + 1 < quads; ++i) {
        SCOPED_TRACE(i);
        const vx::misc::FloatRect b = QuadBox(v, i);
        float u0 = v[6 * i].U, u1 = u0, v0 = v[6 * i].V, v1 = v0;
        for (std::size_t k = 6 * i; k < 6 * i + 6; ++k) {
            u0 = std::min(u0, v[k].U), u1 = std::max(u1, v[k].U);
            v0 = std::min(v0, v[k].V), v1 = std::max(v1, v[k].V);
        }
        // The share of U times the picture's width is the number of texels shown, which must equal
        // the pixels covered. A piece 368 wide, for example, has to span 368 / 1296, about 0.284.
        EXPECT_NEAR((u1 - u0) * 1296.0f, b.Width, 0.01f);
        EXPECT_NEAR((v1 - v0) * 980.0f, b.Height, 0.01f);
    }
}

TEST_F(CloseupViewTest, TheFrameIsANineSliceOverTheFrameRectangleAndTheButtonAtItsNaturalSize)
{
    for (const char* scene : {"small", "odd"}) {
        SCOPED_TRACE(scene);
        CMinisceneView& view = Open(scene);
        env.BeginFrame();
        view.DrawFrame(env.Renderer());
        const std::vector<vx::graphics::RenderVertex> v = env.Vertices();
        ASSERT_GE(v.size(), 12u);
        const std::size_t quads = v.size() / 6;
        // The frame's slices span the frame rectangle; textured draws sit half a pixel up and left.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        // Joins the boxes of the slices and leaves out the last quad, the button, which is
        // measured on its own below.
        for (std::size_t i = 0; i + 1 < quads; ++i) {
            const vx::misc::FloatRect b = QuadBox(v, i);
            x0 = std::min(x0, b.X), y0 = std::min(y0, b.Y);
            x1 = std::max(x1, b.X + b.Width), y1 = std::max(y1, b.Y + b.Height);
        }
        const vx::misc::IntRect& f = view.GetFrameRect();
        EXPECT_FLOAT_EQ(x0, static_cast<float>(f.X) - 0.5f);
        // The clamp stands for a frame that begins above the screen, as that of "k" does at -35.
        // For the two scenes here it changes nothing: their frames begin at 165 and 225.
        EXPECT_FLOAT_EQ(y0, std::max(0.0f, static_cast<float>(f.Y)) - 0.5f);
        EXPECT_FLOAT_EQ(x1, static_cast<float>(f.X + f.Width) - 0.5f);
        EXPECT_FLOAT_EQ(y1, static_cast<float>(f.Y + f.Height) - 0.5f);
        const vx::misc::FloatRect button = QuadBox(v, quads - 1);
        EXPECT_FLOAT_EQ(button.X, static_cast<float>(view.GetCloseRect().X) - 0.5f);
        EXPECT_FLOAT_EQ(button.Y, static_cast<float>(view.GetCloseRect().Y) - 0.5f);
        EXPECT_FLOAT_EQ(button.Width, 60.0f) << "its natural size, not the close rectangle's";
        EXPECT_FLOAT_EQ(button.Height, 50.0f);
        EXPECT_EQ(v.back().Diffuse, 0xFFFFFFFFu) << "in white";
    }
}

TEST_F(CloseupViewTest, TheDimmingCoversTheScreenAndFollowsTheFadersZoom)
{
    CMinisceneView& view = Open("fore");
    ForegroundPuzzle::foreground.clear();
    // Settled: black at alpha 200 over the design rectangle, first.
    env.BeginFrame();
    view.Draw(env.Renderer());
    std::vector<vx::graphics::RenderVertex> v = env.Vertices();
    ASSERT_GE(v.size(), 6u);
    // Kept on the screen, whose last pixel centre is half a pixel in.
    EXPECT_EQ(QuadBox(v, 0), vx::misc::FloatRect(0.0f, 0.0f, 1919.5f, 1079.5f));
    // The top byte is the alpha, 0xC8 = 200, and the three colour bytes are zero.
    EXPECT_EQ(v[0].Diffuse, 0xC8000000u);

    // Opening: inside the fader's zoom the dimming still covers the screen.
    Views().CloseCloseups(nullptr);
    Views().OpenScene(Find("fore"));
    // Five frames bring the fader partway. The test needs it unfinished, as at full scale an
    // uncorrected dimming would cover the screen too; the scale check below guards this.
    for (int i = 0; i < 5; ++i) Frame();
    CViewFader* fader = FaderOf("fore");
    ASSERT_NE(fader, nullptr);
    ASSERT_LT(fader->GetScale(), 0.8f) << "still zooming";
    CMinisceneView& opening = *Views().GetCloseup(0);
    env.BeginFrame();
    // What is drawn between BeginDraw and EndDraw gets the fader's zoom and alpha. The dimming has
    // to cancel the zoom and still take the alpha.
    fader->BeginDraw(env.Renderer());
    opening.Draw(env.Renderer());
    fader->EndDraw(env.Renderer());
    v = env.Vertices();
    ASSERT_GE(v.size(), 6u);
    const vx::misc::FloatRect dim = QuadBox(v, 0);
    EXPECT_NEAR(dim.X, 0.0f, 0.01f);
    EXPECT_NEAR(dim.Y, 0.0f, 0.01f);
    EXPECT_NEAR(dim.Width, 1919.5f, 0.01f) << "not 0.77 of the screen about the close-up's centre";
    EXPECT_NEAR(dim.Height, 1079.5f, 0.01f);
    // Worked in whole numbers: at a fader alpha of 0.5 the cast gives 127, and 200 * 127 / 255 is
    // 99. The check below allows a difference of 1 for rounding.
    const auto fadedAlpha = static_cast<std::uint32_t>(200 * static_cast<int>(fader->GetAlpha() * 255.0f) / 255);
    EXPECT_NEAR(static_cast<double>(v[0].Diffuse >> 24), fadedAlpha, 1.0) << "modulated by the fader's alpha";
}

TEST_F(CloseupViewTest, TheSceneIsDrawnAtTheViewsCornerClippedToItsSize)
{
    // A picture half outside the scene's left edge, at (-10, 290)-(10, 310).
    CMinisceneView& view = Open("fore");
    ForegroundPuzzle::foreground.clear();
    // The position is the picture's centre, so x 0 leaves its left half outside the scene.
    Find("fore")->FindObject("top")->SetPosition(0.0f, 300.0f);
    env.BeginFrame();
    view.Draw(env.Renderer());
    const std::vector<vx::graphics::RenderVertex> v = env.Vertices();
    // The dimming, "back", "front", then "top" cut into three triangles, the puzzle.
    ASSERT_EQ(v.size(), 6u + 6u + 6u + 9u + 6u);
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f;
    // Three whole quads take the vertices 0 to 17, so the cut picture has 18 to 26. The vertical
    // cut leaves one of its two triangles a triangle and turns the other into a four-sided piece,
    // which needs two.
    for (std::size_t i = 18; i < 27; ++i)
        x0 = std::min(x0, v[i].X), x1 = std::max(x1, v[i].X), y0 = std::min(y0, v[i].Y);
    EXPECT_NEAR(x0, 560.0f, 0.5f) << "cut at the view's left edge, not at 549.5";
    EXPECT_NEAR(x1, 560.0f + 10.0f - 0.5f, 0.01f);
    // The top edge is well inside the view and is not cut, so it is the plain sum of the view's
    // corner, the object's edge and the half-pixel shift: 494.5.
    EXPECT_NEAR(y0, 205.0f + 290.0f - 0.5f, 0.01f);
}

TEST_F(CloseupViewTest, TheMinigameDrawsBetweenTheObjectsBehindAndInFrontOfItsForegroundObject)
{
    const struct {
        const char* foreground;
        // Without the puzzle the order is back, front, top. The puzzle goes in directly before its
        // foreground object, or after the last object if there is none to be found.
        std::vector<std::string> order;
    } cases[] = {
        {"front", {"back", "puzzle", "front", "top"}},
        {"top", {"back", "front", "puzzle", "top"}},
        {"back", {"puzzle", "back", "front", "top"}},
        {"", {"back", "front", "top", "puzzle"}},
        {"nothing of the scene", {"back", "front", "top", "puzzle"}},
    };
    CMinisceneView& view = Open("fore");
    ASSERT_NE(window->GetMinigameManager().GetSingleActive(), nullptr) << "the puzzle is active";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.foreground);
        // The view asks the puzzle for its foreground object at each draw, so the new name takes
        // effect without reopening the close-up.
        ForegroundPuzzle::foreground = c.foreground;
        env.BeginFrame();
        view.Draw(env.Renderer());
        const std::vector<vx::graphics::RenderVertex> v = env.Vertices();
        ASSERT_EQ(v.size(), 5u * 6u);
        std::vector<std::string> order;
        // Quad 0 is the dimming, which covers the screen and has no place in the order.
        for (std::size_t i = 1; i < 5; ++i) {
            // Taking off the view's left edge gives scene positions near 100, 300, 500 and 700.
            // The limits 200, 400 and 600 lie midway, so the half-pixel shift cannot move a quad
            // into the wrong group.
            const float x = QuadBox(v, i).X - 560.0f;
            order.push_back(x < 200.0f ? "top" : x < 400.0f ? "front" : x < 600.0f ? "back" : "puzzle");
        }
        EXPECT_EQ(order, c.order);
    }
}

TEST_F(CloseupViewTest, AHiddenObjectIsNotDrawnOnEitherSideOfTheMinigame)
{
    CMinisceneView& view = Open("fore");
    ForegroundPuzzle::foreground = "front";
    // One object from each side of the puzzle: "back" is drawn before it, and "front" is the
    // foreground object itself. Hiding the latter must not take the puzzle or "top" with it.
    for (const char* name : {"back", "front"}) {
        ka::CSceneObject* object = Find("fore")->FindObject(name);
        // Adds the hidden bit and keeps the object's other flags. The cast is there because the OR
        // yields an int.
        object->SetFlags(static_cast<std::uint16_t>(object->GetFlags() | ka::kObjectHidden));
    }
    env.BeginFrame();
    view.Draw(env.Renderer());
    EXPECT_EQ(env.QuadCount(), 3u) << "the dimming, the puzzle, top";
}

TEST_F(CloseupViewTest, TheViewManagerDrawsTheFrameUnlessTheCloseupIsFrameless)
{
    for (const auto& [scene, framed] : {std::pair{"small", true}, std::pair{"frameless", false}}) {
        SCOPED_TRACE(scene);
        CMinisceneView& view = Open(scene);
        EXPECT_EQ(view.IsFrameless(), !framed);
        env.BeginFrame();
        // Drawn through the manager, since the choice to leave out the frame is made there;
        // calling DrawFrame directly would bypass it.
        Views().Draw(env.Renderer());
        const auto& draws = env.Draws();
        // The button belongs to the frame's drawing, so finding its texture among the draws shows
        // whether the frame was drawn, whatever else the manager draws.
        const bool buttonDrawn = std::any_of(draws.begin(), draws.end(), [&](const auto& d) {
            return static_cast<const void*>(d.textures[0]) == Device(view.GetCloseTexture());
        });
        EXPECT_EQ(buttonDrawn, framed);
    }
}

// ---- Mapping ----

TEST_F(CloseupViewTest, SceneToViewAddsTheViewsCornerAndViewToSceneTakesItAway)
{
    for (const char* scene : {"big", "small", "odd"}) {
        SCOPED_TRACE(scene);
        CMinisceneView& view = Open(scene);
        const vx::misc::IntRect& r = view.GetViewRect();
        const vx::misc::FloatVector p(12.0f, 34.0f);
        EXPECT_EQ(view.SceneToView(p),
                  vx::misc::FloatVector(12.0f + static_cast<float>(r.X), 34.0f + static_cast<float>(r.Y)));
        // Exact equality works because these are small whole numbers, which floats hold without
        // rounding: for "big", 12 + 360 = 372 and back to 12.
        EXPECT_EQ(view.ViewToScene(view.SceneToView(p)), p);
    }
}

} // namespace
