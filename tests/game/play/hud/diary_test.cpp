// The diary on a small "Diary" scene: page names, adding and turning pages,
// the clicks where the pages are drawn, opening and closing, its saved
// block; and the book button.
#include "game/play/hud/Diary.h"

#include "game/play/hud/Hud.h"
#include "game/play/views/Geometry.h"

#include "platform/d3d/NullDevice.h"
#include "tests/game/play/minigame/minigame_fixture.h"
#include "tests/game/play/play_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace game::test {
namespace {

// A 1400 by 900 book: the left half at x 100, the right half at x 800.
class DiaryTest : public PlayTest {
protected:
    // Composes the level once and leaves the loading to Reset, so a test can return to the
    // untouched scene as often as it needs.
    void SetUp() override
    {
        PlayTest::SetUp();
        // The last two areas are decoys whose names contain "page" without being page names. The
        // go_left and go_right areas surround the two arrow images, so a click at an arrow's
        // position also falls in its area.
        std::string objects = AreaXml("left", 100, 100, 500, 700) + AreaXml("right", 800, 100, 500, 700) +
                              AreaXml("go_left", 0, 800, 100, 100) + AreaXml("go_right", 1300, 800, 100, 100) +
                              AreaXml("diary_area", 50, 50, 1300, 800) + ImageXml("bookmark", 700, 20, 40, 10) +
                              ImageXml("button", 1340, 60, 20, 20) + ImageXml("left_arrow", 50, 850, 20, 20) +
                              ImageXml("right_arrow", 1350, 850, 20, 20) + AreaXml("xpage3_a", 0, 0, 5, 5) +
                              AreaXml("page3", 0, 0, 5, 5);
        // Odd pages are designed for the left half and even ones for the right, 700 apart like the
        // two halves themselves. Page 2 moved to the left therefore lands at 1000 - 700 = 300.
        for (int page = 1; page <= 4; ++page) {
            const float x = page % 2 == 1 ? 300.0f : 1000.0f;
            objects += ImageXml("page" + std::to_string(page) + "_picture", x, 400, 50, 50);
        }
        // The hint holds raw UTF-8, two bytes for the accented letter. The four points span x 120
        // to 320 and y 130 to 230, which gives the text rectangle (120, 130, 200, 100).
        objects += "<area id=\"page1_text\" guid=\"t1\" hint=\"Caf\xC3\xA9\"><point offset=\"120 130\"/>"
                   "<point offset=\"320 130\"/><point offset=\"320 230\"/><point offset=\"120 230\"/></area>";
        xml = PlayLevelXml({{"Diary", "1", objects, "", 2, "1400 900"}});
        Reset();
    }
    // A fresh level and Diary().
    void Reset()
    {
        // The old diary points into the old level's scene, so it is destroyed before Load replaces
        // that level. Reloading matters because showing and moving pages changes the scene's own
        // objects.
        owned.reset();
        Load(xml);
        owned = std::make_unique<CDiary>();
        owned->SetScene(&Scene("Diary"));
    }
    CDiary& Diary() { return *owned; }
    // Takes the page number used in object names, counted from 1. The diary's GetPage and
    // GetAddedPages count from 0.
    ka::CSceneObject& Picture(int page) const
    {
        return *Scene("Diary").FindObject(("page" + std::to_string(page) + "_picture").c_str());
    }
    bool Shown(int page) const { return owned->GetPage(page - 1).Visible; }
    // Where a scene point is drawn (zoom 1).
    static vx::misc::IntVector Screen(int x, int y) { return {(1920 - 1400) / 2 + x, (1080 - 900) / 2 - 75 + y}; }
    void Add(std::initializer_list<int> pages)
    {
        for (int page : pages) owned->AddPage(page);
    }

    std::string xml;
    std::unique_ptr<CDiary> owned;
};

TEST(DiaryPageNames, OnlyPageNumberUnderscoreNamesArePages)
{
    // A result is the page number less one, so 1 to 50 become 0 to 49 and an empty optional means
    // refused. The name must start with lower case "page", then have a number in range and an
    // underscore: "page3" fails for want of the underscore and "xpage3_a" for its first letter.
    const struct {
        const char* name;
        std::optional<std::int32_t> index;
    } cases[] = {{"page3_x", 2},   {"page1_", 0},         {"page50_end", 49}, {"page12_a", 11},
                 {"xpage3_a", {}}, {"page0_a", {}},       {"page51_a", {}},   {"page3", {}},
                 {"page_3", {}},   {"page1234567_a", {}}, {"Page3_a", {}},    {"pagex_a", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CDiary::PageIndexOf(c.name), c.index);
    }
}

TEST_F(DiaryTest, BuildsPagesFromTheScene)
{
    // The two names that only contain "page" are left alone.
    EXPECT_EQ(env.CountLog("'xpage3_a' is not a page name"), 1);
    EXPECT_EQ(env.CountLog("'page3' is not a page name"), 1);
    for (int page = 1; page <= 4; ++page) {
        SCOPED_TRACE(page);
        // Page 1 also owns the page1_text area, yet counts one object: text areas go to Texts and
        // not to Objects.
        ASSERT_EQ(Diary().GetPage(page - 1).Objects.size(), 1u);
        EXPECT_TRUE(Picture(page).GetFlags() & 2) << "hidden until shown";
    }
    ASSERT_EQ(Diary().GetPage(0).Texts.size(), 1u);
    EXPECT_EQ(Diary().GetPage(0).Texts[0].Value, u"Caf\u00e9") << "a raw hint is widened from UTF-8";
    EXPECT_EQ(Diary().GetPage(0).Texts[0].Rect, vx::misc::IntRect(120, 130, 200, 100));
}

TEST_F(DiaryTest, TheFrameAndCloseButtonAreTheBooksOwn)
{
    // A 1400 by 900 book centred 20 px high: its frame reaches 57 left and
    // 18 up of it and is 110 and 51 larger (not the close-up view's 48 and 40).
    const int left = (1920 - 1400) / 2, top = (1080 - 900) / 2 - 20;
    // With left 260 and top 70 the frame is (203, 52, 1510, 951), and the close button's top edge
    // is at 52 + 17 = 69.
    EXPECT_EQ(Diary().GetFrameRect(), vx::misc::IntRect(left - 57, top - 18, 1400 + 110, 900 + 51));
    EXPECT_EQ(Diary().GetCloseRect().Y, top - 18 + 17);
}

TEST_F(DiaryTest, AddedPagesShowOnTheirSides)
{
    // A page's side follows its place in the order of adding, not its number. The pages form
    // pairs, and adding one turns to the pair that holds it, so a third page stands alone on the
    // left. Page 2 added first takes the left half and its picture moves from 1000 to 300. Adding
    // a page again changes nothing in the list.
    const struct {
        const char* what;
        std::vector<int> adds;
        std::vector<int> shown, hidden;
        std::vector<std::int32_t> added;
        float page2X; // where page 2's picture is
    } cases[] = {
        {"1, 2, 3: page 3 alone on the left", {1, 2, 3}, {3}, {1, 2}, {0, 1, 2}, 1000},
        {"1, then 2: both on their designed sides", {1, 2}, {1, 2}, {3}, {0, 1}, 1000},
        {"2 first: moved onto the left half", {2}, {2}, {1}, {1}, 300},
        {"the same page twice", {1, 1}, {1}, {2}, {0}, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        for (int page : c.adds) Diary().AddPage(page);
        EXPECT_EQ(Diary().GetAddedPages(), c.added);
        for (int page : c.shown) {
            EXPECT_TRUE(Shown(page)) << page;
            EXPECT_FALSE(Picture(page).GetFlags() & 2) << page;
        }
        for (int page : c.hidden) EXPECT_FALSE(Shown(page)) << page;
        EXPECT_FLOAT_EQ(Picture(2).GetPosition().X, c.page2X);
    }
}

TEST_F(DiaryTest, PageMovedOnceWhateverTheLayoutRunsAfter)
{
    // AddPage has already moved the picture to 300. If each layout applied the shift of 700 again,
    // the two updates would take it to 300 - 1400 = -1100.
    Add({2});
    Diary().Update();
    Diary().Update();
    EXPECT_FLOAT_EQ(Picture(2).GetPosition().X, 300.0f);
}

TEST_F(DiaryTest, AddPageOutsideOneToFiftyIsIgnoredWithALogLine)
{
    for (int page : {0, 51, -3}) {
        SCOPED_TRACE(page);
        // The log keeps growing through the test, so the count is taken afresh before each call.
        const int before = env.CountLog("is not one of 1 to 50");
        Diary().AddPage(page);
        EXPECT_TRUE(Diary().GetAddedPages().empty());
        EXPECT_EQ(env.CountLog("is not one of 1 to 50"), before + 1);
    }
}

TEST_F(DiaryTest, TurnsThroughThreePages)
{
    // The first shown index moves in steps of two: 0 shows pages 1 and 2, and 2 shows page 3
    // alone. Both ends hold, so turning past either one leaves the index as it was.
    Add({1, 2, 3});
    Diary().NextPages();
    EXPECT_EQ(Diary().GetFirstShown(), 2) << "nothing after the last page";
    Diary().PreviousPages();
    EXPECT_EQ(Diary().GetFirstShown(), 0);
    EXPECT_TRUE(Shown(1) && Shown(2));
    EXPECT_FALSE(Shown(3));
    Diary().PreviousPages();
    EXPECT_EQ(Diary().GetFirstShown(), 0);

    // No Update follows, so the state can change only through a click. That makes kOpening after a
    // click the proof that it did not close the book, and shows that clicks count while the diary
    // is still opening.
    Diary().Open();
    // The bookmark, where it is drawn, turns to the newest pages and never closes.
    EXPECT_TRUE(Diary().OnPointerDown(Screen(700, 20)));
    EXPECT_EQ(Diary().GetFirstShown(), 2);
    EXPECT_EQ(Diary().GetState(), CDiary::kOpening);
    Diary().OnPointerDown(Screen(50, 850));
    EXPECT_EQ(Diary().GetFirstShown(), 0) << "go_left";
    Diary().OnPointerDown(Screen(1350, 850));
    EXPECT_EQ(Diary().GetFirstShown(), 2) << "go_right";
    Diary().OnPointerDown(Screen(400, 400));
    EXPECT_EQ(Diary().GetState(), CDiary::kOpening) << "inside the book";
    Diary().OnPointerDown(Screen(20, 20));
    EXPECT_EQ(Diary().GetState(), CDiary::kClosing) << "outside diary_area";
}

TEST_F(DiaryTest, CloseClickByTheObjectHit)
{
    // The bookmark lies at y 20, above diary_area, which starts at y 50. It must be recognised
    // before the rule for clicks outside, or turning to the newest pages would close the book. The
    // close button is the opposite case: it lies inside diary_area and still closes.
    const struct {
        const char* what;
        int x, y;
        bool closes;
    } cases[] = {{"bookmark", 700, 20, false},
                 {"go_left", 50, 850, false},
                 {"go_right", 1350, 850, false},
                 {"button", 1340, 60, true},
                 {"outside diary_area", 20, 20, true},
                 {"inside the book", 400, 400, false},
                 {"bookmark's lower edge", 700, 24, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Screen adds 260 and 15 to a scene point, so the bookmark at (700, 20) is clicked at
        // (960, 35).
        EXPECT_EQ(Diary().IsCloseClick(Screen(c.x, c.y)), c.closes);
    }
}

TEST_F(DiaryTest, HoverFlagsFollowThePointer)
{
    // Flag 0 belongs to the close button and flag 1 to the left arrow. Moving from one to the
    // other must clear the first as well as set the second.
    Diary().OnPointerMove(Screen(1340, 60));
    EXPECT_TRUE(Diary().IsHovered(0));
    Diary().OnPointerMove(Screen(50, 850));
    EXPECT_FALSE(Diary().IsHovered(0));
    EXPECT_TRUE(Diary().IsHovered(1));
}

TEST_F(DiaryTest, OpensAndClosesOverAThirdOfASecond)
{
    Diary().Open();
    EXPECT_EQ(Diary().GetState(), CDiary::kOpening);
    // One Step sets the frame time, and each later Update spends the same 100 ms again. The
    // updates below therefore add up to 0.1, 0.3 and 0.4 s without another Step.
    env.Step(100);
    Diary().Update();
    // Alpha runs from 0 to 1 in a third of a second, so 0.1 s gives 0.3. Zoom runs from 0.7 to 1
    // alongside it: 0.7 + 0.3 x 0.3 = 0.79.
    EXPECT_NEAR(Diary().GetZoom(), 0.79f, 1e-4f);
    EXPECT_NEAR(Diary().GetAlpha(), 0.3f, 1e-4f);
    for (int i = 0; i < 2; ++i) Diary().Update();
    EXPECT_EQ(Diary().GetState(), CDiary::kOpening) << "0.3 s";
    Diary().Update();
    EXPECT_EQ(Diary().GetState(), CDiary::kOpen) << "0.4 s";
    // Four updates would carry alpha to 1.2; both values have to stop exactly at their ends.
    EXPECT_FLOAT_EQ(Diary().GetZoom(), 1.0f);
    EXPECT_FLOAT_EQ(Diary().GetAlpha(), 1.0f);

    Diary().Close();
    EXPECT_EQ(Diary().GetState(), CDiary::kClosing);
    // Closing runs the same way backwards, and zoom ends at 0.7 rather than 0, ready for the next
    // opening.
    for (int i = 0; i < 4; ++i) Diary().Update();
    EXPECT_EQ(Diary().GetState(), CDiary::kClosed);
    EXPECT_NEAR(Diary().GetZoom(), 0.7f, 1e-4f);
    EXPECT_FLOAT_EQ(Diary().GetAlpha(), 0.0f);
}

// The HUD's own diary: mode 4 while open, and closing pops only that mode.
TEST_F(DiaryTest, OpeningPushesTheDiaryModeAndClosingPopsOnlyIt)
{
    CHud hud;
    CDiary& diary = hud.GetDiary();
    diary.SetScene(&Scene("Diary"));
    hud.AddDiaryPage(1, false);
    EXPECT_EQ(hud.GetBookButton().GetMode(), CBookButton::kNewPage) << "a page added without opening glows";
    hud.AddDiaryPage(2, true);
    EXPECT_EQ(hud.GetMode(), CHud::kDiaryMode);
    EXPECT_EQ(hud.GetBookButton().GetMode(), CBookButton::kNormal) << "opening clears the glow";
    // This depth already includes the diary mode, so a close that pops it leaves depth - 1.
    const int depth = hud.GetModeDepth();
    diary.Open();
    EXPECT_EQ(hud.GetModeDepth(), depth) << "opened twice, pushed once";

    // In the second row the diary is opened again, which restores depth, and the hidden-object
    // mode goes on top, which makes depth + 1. Closing must then leave both modes in place,
    // because the one on top is not the diary's.
    const struct {
        const char* what;
        int pushedOver; // 0: none
        int modeAfter;
        int depthAfter;
    } cases[] = {{"diary mode on top", 0, CHud::kSceneMode, depth - 1},
                 {"another mode pushed over it", CHud::kHogMode, CHud::kHogMode, depth + 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The first row starts with the diary mode still on from above; the second has to open the
        // diary again after the first row closed it.
        if (hud.GetMode() != CHud::kDiaryMode) diary.Open();
        env.Step(100);
        for (int i = 0; i < 4; ++i) diary.Update();
        ASSERT_EQ(diary.GetState(), CDiary::kOpen);
        if (c.pushedOver) hud.PushMode(c.pushedOver);
        diary.Close();
        for (int i = 0; i < 4; ++i) diary.Update();
        EXPECT_EQ(diary.GetState(), CDiary::kClosed);
        EXPECT_EQ(hud.GetMode(), c.modeAfter);
        EXPECT_EQ(hud.GetModeDepth(), c.depthAfter);
    }
}

// The diary is updated twice per frame in diary mode: it opens and closes in
// about 0.175 s of real time.
TEST_F(DiaryTest, InDiaryModeItOpensAndClosesInHalfItsTime)
{
    CHud hud;
    hud.GetDiary().SetScene(&Scene("Diary"));
    hud.AddDiaryPage(1, true);
    // Counts the 16 ms frames, each with one HUD update, until the state is reached. The limit of
    // 100 turns a state that is never reached into a wrong count instead of an endless loop.
    const auto framesUntil = [&](CDiary::State state) {
        int frames = 0;
        for (; frames < 100 && hud.GetDiary().GetState() != state; ++frames) {
            env.Step(16);
            hud.Update();
        }
        return frames;
    };
    // 11 frames of 16 ms: 22 updates, 0.352 s of diary time.
    EXPECT_EQ(framesUntil(CDiary::kOpen), 11);
    // Ten frames would give 20 updates and 0.320 s, just short of a third of a second, so the
    // eleventh is needed in both directions.
    hud.GetDiary().Close();
    EXPECT_EQ(framesUntil(CDiary::kClosed), 11);
    EXPECT_EQ(hud.GetMode(), CHud::kSceneMode);
}

// The book button is updated twice per frame but in the hidden-object and
// diary modes: its 500 ms glow takes half the real time in the scene mode.
TEST_F(DiaryTest, BookGlowTakesHalfItsRealTimeOutsideTheHiddenObjectAndDiaryModes)
{
    // The glow needs 32 updates of 16 ms, since 31 reach only 496 ms of its 500. Two updates per
    // frame make that 16 frames, and one per frame makes it 32.
    const struct {
        const char* what;
        int mode;
        int frames;
    } cases[] = {{"scene mode", CHud::kSceneMode, 16}, {"hidden-object mode", CHud::kHogMode, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new HUD for each row keeps a pushed mode or a half-finished glow from reaching the
        // next one.
        CHud hud;
        if (c.mode != CHud::kSceneMode) hud.PushMode(c.mode);
        hud.GetBookButton().SetNewPage(true);
        int frames = 0;
        for (; frames < 100 && hud.GetBookButton().IsAnimating(); ++frames) {
            env.Step(16);
            hud.Update();
        }
        // 16 frames of 16 ms: 32 updates, 512 ms of the button's time.
        EXPECT_EQ(frames, c.frames);
    }
}

TEST_F(DiaryTest, DrawsTheDarkenedBookItsTextsAndTheHoveredPartsAdded)
{
    Add({1});
    Diary().Open();
    env.Step(100);
    Diary().Update();
    ASSERT_NEAR(Diary().GetAlpha(), 0.3f, 1e-4f);
    ASSERT_NEAR(Diary().GetZoom(), 0.79f, 1e-4f);
    // Stands in for the text renderer and keeps each text with its flags, colour and transform, so
    // these can be compared without looking at pixels.
    minitest::TextRecorder texts;
    env.Renderer().SetTextRender(&texts);
    // Hovered parts are told from the rest of the book by their destination blend of one, which
    // adds them to the picture underneath.
    const auto additiveDraws = [&] {
        int count = 0;
        for (const vx::platform::d3d::DrawRecord& draw : env.Draws())
            count += draw.destBlend == vx::platform::d3d::D3DBLEND_ONE;
        return count;
    };
    env.BeginFrame();
    Diary().Draw(env.Renderer());
    EXPECT_EQ(additiveDraws(), 0) << "nothing hovered";

    // Black at alpha x 200 over far more than the screen: the whole back buffer.
    const std::vector<vx::graphics::RenderVertex> vertices = env.Vertices();
    // The darkening is drawn before the book, so its two triangles are the first six vertices.
    ASSERT_GE(vertices.size(), 6u);
    float minX = vertices[0].X, maxX = minX, minY = vertices[0].Y, maxY = minY;
    for (std::size_t i = 0; i < 6; ++i) {
        // Alpha 0.3 x 200 is 60, held in the top byte; the zero bytes below it make the colour
        // black.
        EXPECT_EQ(vertices[i].Diffuse, 60u << 24) << i;
        minX = std::min(minX, vertices[i].X), maxX = std::max(maxX, vertices[i].X);
        minY = std::min(minY, vertices[i].Y), maxY = std::max(maxY, vertices[i].Y);
    }
    EXPECT_NEAR(minX, 0.0f, 1.0f);
    EXPECT_NEAR(maxX, 1920.0f, 1.0f);
    EXPECT_NEAR(minY, 0.0f, 1.0f);
    EXPECT_NEAR(maxY, 1080.0f, 1.0f);

    // Page 1's text, in black with flags 296, scaled about the book's centre.
    ASSERT_EQ(texts.texts.size(), 1u);
    EXPECT_EQ(texts.texts[0].text, u"Caf\u00e9");
    EXPECT_EQ(texts.texts[0].flags, 296u);
    EXPECT_EQ(texts.texts[0].color, vx::misc::Color(255, 0, 0, 0));
    // Scaling about the book's centre (700, 450) puts scene x 0 at 700 - 553 = 147 and the screen
    // offset of 260 makes it 407. In the same way y is 450 - 355.5 + 15 = 109.5.
    const vx::misc::FloatVector origin = TransformPoint({0.0f, 0.0f}, texts.texts[0].transform);
    EXPECT_NEAR(origin.X, -700.0f * 0.79f + 700.0f + 260.0f, 0.01f);
    EXPECT_NEAR(origin.Y, -450.0f * 0.79f + 450.0f + 15.0f, 0.01f);
    const vx::misc::FloatVector corner = TransformPoint({1400.0f, 900.0f}, texts.texts[0].transform);
    // The distance between two transformed corners drops the offset, so this checks the scale
    // alone: 1400 x 0.79 = 1106.
    EXPECT_NEAR(corner.X - origin.X, 1400.0f * 0.79f, 0.01f);

    // The hovered button drawn again, added at alpha 150.
    Diary().OnPointerMove(Screen(1340, 60));
    env.BeginFrame();
    Diary().Draw(env.Renderer());
    ASSERT_EQ(additiveDraws(), 1);
    const std::vector<vx::graphics::RenderVertex> hovered = env.Vertices();
    // The vertices of all draws lie in one list, so the vertex counts of the draws before the
    // additive one add up to its first vertex.
    std::size_t first = 0;
    for (const vx::platform::d3d::DrawRecord& draw : env.Draws()) {
        if (draw.destBlend == vx::platform::d3d::D3DBLEND_ONE) break;
        first += draw.vertexCount;
    }
    ASSERT_LT(first, hovered.size());
    // The diary's alpha is still 0.3 here. The highlight keeps its 150 and is not faded to 45 with
    // the rest.
    EXPECT_EQ(hovered[first].Diffuse >> 24, 150u);
    // The recorder is a local object, so the renderer must let go of it before the test returns.
    env.Renderer().SetTextRender(nullptr);
}

// Packs each integer as four bytes, lowest first, as the save block holds them: 50 becomes 32 00
// 00 00 in hex. The cast to unsigned keeps the shifts well defined for -1, which becomes four FF
// bytes.
std::vector<std::uint8_t> Block(std::initializer_list<std::int32_t> ints)
{
    std::vector<std::uint8_t> b;
    for (std::int32_t v : ints)
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
    return b;
}

TEST_F(DiaryTest, SavesAndLoadsItsPages)
{
    Add({3, 1});
    ka::CSaveWriter writer;
    // The writer gets room for the largest block, and GetPosition then tells how much was used.
    // Two pages take 12 bytes: the count, then the indices 2 and 0 in the order of adding.
    writer.Allocate(CDiary::kSaveSize);
    Diary().Save(writer);
    const std::vector<std::uint8_t> saved(writer.GetData(), writer.GetData() + writer.GetPosition());
    EXPECT_EQ(saved, Block({2, 2, 0}));

    // A bad count refuses the whole block, since nothing after it can be relied on. A bad or
    // repeated index costs only itself and one log line: of 4, 50 and -1 the 4 remains, with two
    // lines. A block that ends early is refused without a line of this kind.
    const struct {
        const char* what;
        std::vector<std::uint8_t> block;
        bool accepted;
        std::vector<std::int32_t> added;
        int logged;
    } cases[] = {
        {"as saved", saved, true, {2, 0}, 0},
        {"a count above 50", Block({51, 0}), false, {}, 1},
        {"a negative count", Block({-1}), false, {}, 1},
        {"an index outside 0 to 49", Block({3, 4, 50, -1}), true, {4}, 2},
        {"an index listed twice", Block({3, 7, 7, 8}), true, {7, 8}, 1},
        {"cut short", Block({2, 7}), false, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CDiary loaded;
        const int before = env.CountLog("diary: the saved");
        ka::CSaveReader reader(c.block.data(), static_cast<std::int32_t>(c.block.size()));
        EXPECT_EQ(loaded.Load(reader), c.accepted);
        // The list is compared only after an accepted load; a refused one promises nothing about
        // it.
        if (c.accepted) {
            EXPECT_EQ(loaded.GetAddedPages(), c.added);
        }
        EXPECT_EQ(env.CountLog("diary: the saved"), before + c.logged);
    }
}

TEST_F(DiaryTest, LevelWithoutADiarySceneShowsNothing)
{
    CDiary none;
    // Without a scene the diary still keeps its list, so page 2 is recorded as index 1 although
    // there is nothing to show. Clicks still report true.
    none.SetScene(nullptr);
    none.AddPage(2);
    none.Update();
    none.Draw(env.Renderer());
    EXPECT_TRUE(none.OnPointerDown({500, 500}));
    EXPECT_EQ(none.GetAddedPages(), std::vector<std::int32_t>{1});
}

// The view manager hands the diary the next level's scene after the old level is gone.
TEST_F(DiaryTest, LetsGoOfTheSceneOfALevelThatIsGone)
{
    Add({1});
    // The level goes first, so the diary's pointers to its scene and page objects are already
    // stale when SetScene runs. SetScene must drop them without reading through them, and the
    // Update after it must find none left.
    level.reset();
    owned->SetScene(nullptr);
    owned->Update();
    EXPECT_EQ(owned->GetScene(), nullptr);
    EXPECT_TRUE(owned->GetPage(0).Objects.empty());
}

TEST(BookButton, RectangleHasInclusiveLeftAndTopEdges)
{
    CBookButton book;
    // Inside means x from 122 to 224 and y from 955 to 1087, a rectangle of 103 by 133 whose right
    // and bottom edges, 225 and 1088, are outside. CBaseButton differs: it leaves out its left and
    // top edges too.
    const struct {
        int x, y;
        bool inside;
    } cases[] = {{122, 955, true},  {121, 955, false},  {122, 954, false},
                 {224, 1087, true}, {225, 1000, false}, {150, 1088, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(book.Contains({c.x, c.y}), c.inside);
    }
}

TEST_F(DiaryTest, BookButtonGlowsAndOpensTheDiary)
{
    CBookButton book;
    book.SetDiary(&Diary());
    book.SetNewPage(true);
    EXPECT_EQ(book.GetMode(), CBookButton::kNewPage);
    EXPECT_TRUE(book.IsAnimating());
    // As with the diary, each Update below spends this same 100 ms.
    env.Step(100);
    book.Update();
    // A fifth of the 500 ms has passed, so the glow is at 0.2 x 255 = 51.
    EXPECT_EQ(book.GetGlow().GetColor().A, static_cast<int>(100.0f / 500.0f * 255.0f));
    for (int i = 0; i < 3; ++i) book.Update();
    // The book fades out during the last 200 ms, from 300 to 500. At 400 ms it is halfway, and
    // 127.5 is cut to 127.
    EXPECT_EQ(book.GetBook().GetColor().A, static_cast<int>((1.0f - 100.0f / 200.0f) * 255.0f)) << "at 400 ms";
    // These two updates bring the time to 600 ms, so the end is checked past 500 ms and not on it.
    book.Update();
    book.Update();
    EXPECT_FALSE(book.IsAnimating()) << "past 500 ms";
    EXPECT_EQ(book.GetGlow().GetColor().A, 255);

    EXPECT_FALSE(book.OnPointerDown({121, 955}));
    EXPECT_TRUE(book.OnPointerDown({122, 955}));
    EXPECT_EQ(Diary().GetState(), CDiary::kOpening);

    ka::CSaveWriter writer;
    // Four bytes are the button's whole block: a single integer.
    writer.Allocate(4);
    book.Save(writer);
    EXPECT_EQ(std::vector<std::uint8_t>(writer.GetData(), writer.GetData() + 4), Block({1}));
}

} // namespace
} // namespace game::test
