// The cursor manager on the null device: the built-in table, what mouse moves
// and unknown ids do to the current cursor, system cursors through the host,
// the software cursor against the viewport, hardware cursors from "_acc"
// pictures, and pictures that are missing or cannot be read.
#include "drawable_image_fixture.h"

#include "graphics/cursor/CursorManager.h"
#include "platform/Cursors.h"
#include "platform/WindowMessages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace p = vx::platform;
using vx::graphics::CCursorEntry;
using vx::graphics::CCursorManager;
using vx::misc::FloatRect;
using vx::misc::IntVector;

// The application as the manager sees it, recording what reaches the system.
struct FakeCursorHost : vx::graphics::ICursorHost {
    // Calls are kept as short texts, for example "set 32649 show", so a test can compare the kind
    // of call, the cursor and the flag in one step.
    void SetSystemCursor(const vx::core::CCursorDescription& cursor, bool showNow) override
    {
        calls.push_back("set " + std::to_string(cursor.Id) + (showNow ? " show" : ""));
    }
    void ShowSystemCursor(bool show) override { calls.push_back(show ? "show" : "hide"); }
    bool GetCursorClientPosition(IntVector& client) override
    {
        client = pointer;
        return true;
    }
    bool IsApplicationActive() override { return active; }
    bool IsFullscreen() override { return fullscreen; }

    // Before the first call there is no last element to read, so the answer is an empty text.
    std::string Last() const { return calls.empty() ? "" : calls.back(); }

    std::vector<std::string> calls;
    // The tests change these between calls; the manager asks for them through the interface. The
    // defaults are an active application in a window.
    IntVector pointer{0, 0};
    bool active = true;
    bool fullscreen = false;
};

// Of the four cursors only the hand has an "_acc" picture, so the others show what happens without
// one. "tooltip" belongs to no built-in cursor.
constexpr const char* kCursorPictures = R"(<surfaces>
      <surface path="pointer.png"/><surface path="hand.png"/><surface path="text.png"/><surface path="wait.png"/>
      <surface path="hand_acc.png"/><surface path="tooltip.png"/>
    </surfaces><group id="gui_cursors">
      <image id="gui_cursors_pointer" path="pointer.png"/>
      <image id="gui_cursors_hand" path="hand.png"/>
      <image id="gui_cursors_text" path="text.png"/>
      <image id="gui_cursors_hourglass" path="wait.png"/>
      <image id="gui_cursors_hand_acc" path="hand_acc.png"/>
      <image id="tooltip" path="tooltip.png"/>
    </group>)";

class CursorManagerTest : public vx::test::DrawableImageTest {
protected:
    void SetUp() override
    {
        DrawableImageTest::SetUp();
        for (const char* f : {"pointer.png", "hand.png", "text.png", "wait.png"}) WritePng(f, 32, 32);
        // Half the size of hand.png, so the size of a hardware cursor tells which of the two
        // pictures it was made from.
        WritePng("hand_acc.png", 16, 16);
        WritePng("tooltip.png", 20, 10);
    }
    // The manager over the process's textures, with the fake host.
    CCursorManager& Make()
    {
        // A second call destroys the manager made before, and references to it must not be used
        // after that.
        manager = std::make_unique<CCursorManager>(vx::graphics::CTextureManager::Instance());
        manager->SetHost(&host);
        return *manager;
    }
    // 1600 by 800 design units on the 800 by 600 window: scale 0.5, bars of 100 pixels.
    void Letterbox(bool fullscreen)
    {
        // The open frame is ended before the size and mode change, and a new one is begun below so
        // that the tests can draw at once.
        renderer->EndFrame();
        renderer->SetSourceSize(1600, 800);
        ASSERT_TRUE(renderer->SetMode(fullscreen, true, 800, 600));
        ASSERT_TRUE(renderer->BeginFrame());
        // Width allows 800 / 1600 = 0.5 and height 600 / 800 = 0.75. The smaller scale wins, so
        // the picture is 400 high and (600 - 400) / 2 = 100 pixels remain above and below.
        ASSERT_EQ(renderer->GetViewportRect(), FloatRect(0, 100, 800, 400));
        // The manager learns about full screen from the host, not from the renderer, so both have
        // to be told the same.
        host.fullscreen = fullscreen;
        Null()->ClearRecords();
    }

    // Declared before the manager, so it is destroyed after it and the manager's pointer to it
    // stays valid to the end.
    FakeCursorHost host;
    std::unique_ptr<CCursorManager> manager;
};

TEST_F(CursorManagerTest, TheBuiltInTableHasFourCursors)
{
    // The textures are built before the manager, which can then look up its pictures without
    // waiting for an update.
    Build(kCursorPictures);
    CCursorManager& m = Make();
    EXPECT_TRUE(m.IsInitialised());
    EXPECT_EQ(m.GetCursor(), 100);
    EXPECT_EQ(m.GetCursorCount(), 4u);
    const struct {
        int id;
        const char* picture;
        std::uint32_t system;
    } cases[] = {{100, "gui_cursors_pointer", 32512},
                 {101, "gui_cursors_hand", 32649},
                 {102, "gui_cursors_text", 32513},
                 {103, "gui_cursors_hourglass", 32514}};
    for (const auto& c : cases) {
        CCursorEntry* e = m.FindCursor(c.id);
        ASSERT_NE(e, nullptr) << c.id;
        EXPECT_EQ(e->Picture, c.picture);
        EXPECT_EQ(e->Description.Id, c.system);
        EXPECT_TRUE(e->Description.Name.IsEmpty());
        EXPECT_TRUE(e->Prepared);
        EXPECT_EQ(e->SoftwarePicture.GetTexture(), Texture(c.picture));
        EXPECT_EQ(e->WindowsModePicture.GetTexture(), nullptr);
        // Centred on the hot spot.
        EXPECT_FLOAT_EQ(e->SoftwarePicture.GetMatrix().m20, -16.0f);
        // Half of the 32 pixels of the picture, to the left and upwards.
        EXPECT_FLOAT_EQ(e->SoftwarePicture.GetMatrix().m21, -16.0f);
    }
    // The hardware picture is optional: a cursor without one holds null, and nothing is logged.
    EXPECT_EQ(m.FindCursor(101)->HardwarePicture, Texture("gui_cursors_hand_acc"));
    EXPECT_EQ(m.FindCursor(100)->HardwarePicture, nullptr);
    EXPECT_EQ(m.FindCursor(104), nullptr);
    EXPECT_EQ(m_Log.Count("not found"), 0) << "a missing \"_acc\" picture is no fault";
}

TEST_F(CursorManagerTest, AMouseMoveGoesBackToThePointer)
{
    Build(kCursorPictures);
    CCursorManager& m = Make();
    m.SetCursor(101);
    // SetCursor by itself is not checked against the system here; the host is told when the
    // manager is updated.
    m.Update();
    EXPECT_EQ(host.Last(), "set 32649 show");
    m.OnMouseMove({30, 40});
    EXPECT_EQ(m.GetCursor(), 100);
    EXPECT_EQ(m.GetMousePosition(), IntVector(30, 40));
    m.Refresh();
    EXPECT_EQ(host.Last(), "set 32512 show");

    // A visible cursor falls back to 100 on a mouse move, except 103, the hourglass, which stays.
    // While hidden, the cursor is kept whichever it is.
    const struct {
        int id;
        bool hidden;
        int after;
    } cases[] = {{101, false, 100}, {102, false, 100}, {103, false, 103}, {101, true, 101}, {103, true, 103}};
    for (const auto& c : cases) {
        // Set anew for each case, because the manager keeps the flag from the case before.
        m.SetHidden(c.hidden);
        m.SetCursor(c.id);
        m.OnMouseMove({1, 2});
        EXPECT_EQ(m.GetCursor(), c.after) << c.id << (c.hidden ? " hidden" : "");
    }
}

TEST_F(CursorManagerTest, AnUnknownIdMakesUpdatesDoNothing)
{
    Build(kCursorPictures);
    CCursorManager& m = Make();
    m.SetCursor(101);
    m.Update();
    // The hand has been applied by now; from here on the number of calls must stand still while
    // the id is unknown.
    const std::size_t calls = host.calls.size();
    for (int i = 0; i < 3; ++i) {
        m.SetCursor(555);
        m.Update();
    }
    EXPECT_EQ(host.calls.size(), calls);
    EXPECT_EQ(m_Log.Count("unknown cursor 555"), 1) << "asked for again and again, said once";
    // The unknown id leaves no lasting state: the next known one reaches the system as usual.
    m.SetCursor(102);
    m.Update();
    EXPECT_EQ(host.Last(), "set 32513 show");
}

TEST_F(CursorManagerTest, ADisabledManagerKeepsOnlyTheWindowsModePicture)
{
    Build(kCursorPictures);
    CCursorManager& m = Make();
    // The fourth argument names the Windows-mode picture, which the built-in cursors do without.
    m.AddCursors({CCursorEntry(200, "gui_cursors_hand", p::IDC_ARROW, "tooltip")});
    ASSERT_EQ(m.GetCursorCount(), 5u);
    m.SetCursor(200);
    m.Update();
    m.SetDisabled(true);
    // The id changes, but the disabled update does not pass it on, so the picture of cursor 200
    // remains the one to draw.
    m.SetCursor(101);
    m.Update();
    EXPECT_EQ(host.Last(), "set 32512 show") << "disabled: no update";

    // Mode 0 draws the Windows-mode picture beside the pointer, disabled or not.
    m.OnMouseMove({100, 50});
    m.Draw(*renderer);
    auto rects = TakeRects();
    ASSERT_EQ(rects.size(), 1u);
    // The picture starts 9 units right of and below the pointer at (100, 50) and keeps its size of
    // 20 by 10: it ends at 109 + 20 and 59 + 10.
    EXPECT_FLOAT_EQ(rects[0].left, 109);
    EXPECT_FLOAT_EQ(rects[0].top, 59);
    EXPECT_FLOAT_EQ(rects[0].right, 129);
    EXPECT_FLOAT_EQ(rects[0].bottom, 69);

    // The built-in cursors have none.
    m.SetDisabled(false);
    m.SetCursor(100);
    m.Update();
    m.Draw(*renderer);
    EXPECT_TRUE(TakeRects().empty());

    // A disabled manager draws no software cursor either.
    m.SetMode(1);
    host.pointer = {400, 300};
    m.Update();
    m.SetDisabled(true);
    m.Draw(*renderer);
    EXPECT_TRUE(TakeRects().empty());
    // Enabling is enough: the cursor prepared by the earlier update is drawn again without another
    // one.
    m.SetDisabled(false);
    m.Draw(*renderer);
    EXPECT_EQ(TakeRects().size(), 1u);
}

TEST_F(CursorManagerTest, TheSoftwareCursorStaysInsideTheViewport)
{
    Build(kCursorPictures);
    CCursorManager& m = Make();
    m.SetMode(1);
    m.Update();
    EXPECT_EQ(host.Last(), "hide") << "the system pointer gives way to the drawn one";
    ASSERT_NE(m.GetSoftwarePicture(), nullptr);

    // Pixels of the pointer's picture on screen: its 32 design units are 16
    // pixels, centred on the pointer.
    const struct {
        bool fullscreen;
        IntVector pointer;
        bool drawn;
        float left, top;
    } cases[] = {
        {false, {400, 300}, true, 392, 292}, {false, {400, 20}, false, 0, 0},  // on the top bar
        {false, {400, 590}, false, 0, 0},                                      // on the bottom bar
        {false, {400, 100}, true, 392, 92},                                    // the picture's edge counts as inside
        {true, {400, 300}, true, 392, 292},  {true, {400, 20}, true, 392, 92}, // clamped to the top edge
        {true, {-50, 700}, true, -8, 492},                                     // and to the bottom-left corner
    };
    for (const auto& c : cases) {
        Letterbox(c.fullscreen);
        // No update follows, so the position has to be asked from the host at the moment of
        // drawing.
        host.pointer = c.pointer;
        m.Draw(*renderer);
        const auto rects = TakeRects();
        if (!c.drawn) {
            EXPECT_TRUE(rects.empty()) << c.pointer.X << "," << c.pointer.Y;
            continue;
        }
        ASSERT_EQ(rects.size(), 1u) << c.fullscreen << " " << c.pointer.X << "," << c.pointer.Y;
        EXPECT_NEAR(rects[0].left, c.left, 0.05f);
        EXPECT_NEAR(rects[0].top, c.top, 0.05f);
        EXPECT_NEAR(rects[0].right - rects[0].left, 16, 0.05f);
    }

    // Hidden, or with the application inactive from the start, nothing is drawn.
    m.SetHidden(true);
    m.Draw(*renderer);
    EXPECT_TRUE(TakeRects().empty());
    // This destroys the first manager, so m must not be used from here on. The new one finds the
    // application inactive at its first update and has no earlier cursor to fall back on.
    CCursorManager& other = Make();
    host.active = false;
    other.SetMode(1);
    other.Update();
    other.Draw(*renderer);
    EXPECT_TRUE(TakeRects().empty());
}

TEST_F(CursorManagerTest, HardwareCursorsTakeTheAccPicture)
{
    Build(kCursorPictures);
    CCursorManager& m = Make();
    m.SetMode(1);
    m.SetHardwareCursor(true);
    m.SetCursor(101);
    m.Update();
    // A copy of the state, which later serves to compare the picture count.
    p::HardwareCursorState s = p::GetHardwareCursorState();
    ASSERT_TRUE(s.hasPicture);
    EXPECT_TRUE(s.shown);
    // The size of hand_acc.png, not the 32 of the drawn hand.
    EXPECT_EQ(s.width, 16);
    EXPECT_EQ(s.height, 16);
    EXPECT_EQ(s.hotX, 0);
    ASSERT_EQ(s.pixels.size(), 256u);
    // Index 17 is 1 * 16 + 1, the pixel at (1, 1). A wrong row length or a shifted picture would
    // put another pixel there.
    EXPECT_EQ(s.pixels[17], vx::test::PatternPixel(1, 1));
    EXPECT_EQ(m.GetLastAppliedId(), 101);

    // Set once; a change of full-screen state sets it again.
    m.Update();
    EXPECT_EQ(p::GetHardwareCursorState().pictureCount, s.pictureCount);
    host.fullscreen = true;
    m.Update();
    // The cursor id is the same as before, so the change of the host's answer alone must cause the
    // second set.
    EXPECT_EQ(p::GetHardwareCursorState().pictureCount, s.pictureCount + 1);

    // The pointer has no "_acc" picture: it is drawn instead.
    m.SetCursor(100);
    m.Update();
    // The manager hands out a pointer into its own table entry, not a copy.
    EXPECT_EQ(m.GetSoftwarePicture(), &m.FindCursor(100)->SoftwarePicture);
    // Another mode forgets what was applied.
    m.SetMode(0);
    EXPECT_EQ(m.GetLastAppliedId(), -1);
}

TEST_F(CursorManagerTest, BadPicturesAreLoggedOnceAndDrawNothing)
{
    // No cursor pictures at all, and a hardware picture that is not a picture.
    folder.WriteFile("hand_acc.png", "garbage");
    Build(R"(<surfaces><surface path="hand_acc.png"/></surfaces><group id="gui_cursors">
        <image id="gui_cursors_hand_acc" path="hand_acc.png"/></group>)");
    CCursorManager& m = Make();
    // One line for each built-in cursor, since none of their drawn pictures is declared. The
    // "_acc" picture is declared and adds none.
    EXPECT_EQ(m_Log.Count("not found"), 4);
    EXPECT_EQ(m_Log.Count("picture \"gui_cursors_text\" not found"), 1);

    m.SetMode(1);
    host.pointer = {400, 300};
    m.Update();
    m.Draw(*renderer);
    EXPECT_TRUE(TakeRects().empty());

    m.SetHardwareCursor(true);
    m.SetCursor(101);
    // Repeated updates must not repeat the message, as a program updates its cursor over and over.
    for (int i = 0; i < 3; ++i) m.Update();
    EXPECT_EQ(m_Log.Count("hardware cursor"), 1);
    EXPECT_FALSE(p::GetHardwareCursorState().hasPicture);
    // The hand's drawn picture is missing as well, so there is nothing to take the place of the
    // hardware cursor.
    m.Draw(*renderer);
    EXPECT_TRUE(TakeRects().empty());
}

TEST_F(CursorManagerTest, PreparingWaitsForTheTextureInformation)
{
    // Made without textures on purpose: the table is filled at once, and the pictures are looked
    // up later.
    CCursorManager& m = Make();
    EXPECT_FALSE(m.IsInitialised());
    EXPECT_EQ(m.GetCursorCount(), 4u);
    EXPECT_FALSE(m.FindCursor(100)->Prepared);
    EXPECT_EQ(m_Log.Count("not found"), 0) << "no lookups before there is anything to look up";
    m.Update();
    EXPECT_EQ(host.Last(), "set 32512 show") << "system cursors need no pictures";

    Build(kCursorPictures);
    // Choosing a cursor is enough to make up for the lookup; no update is needed between this and
    // the checks.
    m.SetCursor(102);
    EXPECT_TRUE(m.IsInitialised());
    EXPECT_EQ(m.FindCursor(102)->SoftwarePicture.GetTexture(), Texture("gui_cursors_text"));
}

TEST_F(CursorManagerTest, TheTableHoldsThirtyTwoCursors)
{
    Build(kCursorPictures);
    CCursorManager& m = Make();
    std::vector<CCursorEntry> many;
    // Four places are taken by the built-in cursors, so 28 of these 40 fit. Ids 200 to 227 go in,
    // 228 is the first left out, and the twelve refusals share one log line.
    for (int i = 0; i < 40; ++i) many.emplace_back(200 + i, "gui_cursors_hand", p::IDC_HAND);
    m.AddCursors(many);
    EXPECT_EQ(m.GetCursorCount(), CCursorManager::kMaxCursors);
    EXPECT_NE(m.FindCursor(227), nullptr);
    EXPECT_EQ(m.FindCursor(228), nullptr);
    EXPECT_EQ(m_Log.Count("cursor table full"), 1);

    // A cursor is in use while the table is exchanged, so whatever the manager holds from the old
    // entries has to go with them.
    m.SetCursor(101);
    m.Update();
    // The built-in cursors are replaced too, not just the added ones. The texture information is
    // already there, so the new entry is prepared at once.
    m.ReplaceCursors({CCursorEntry(7, "gui_cursors_text", p::IDC_IBEAM)});
    EXPECT_EQ(m.GetCursorCount(), 1u);
    EXPECT_EQ(m.FindCursor(100), nullptr);
    EXPECT_EQ(m.GetWindowsModePicture(), nullptr) << "the old table's pictures are gone";
    EXPECT_TRUE(m.FindCursor(7)->Prepared);
    m.SetCursor(7);
    m.Update();
    EXPECT_EQ(host.Last(), "set 32513 show");
}

} // namespace
