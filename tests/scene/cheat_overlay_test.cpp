// The developer overlay on real levels: marker placement and colours, the
// lists kept from activity reports, executing from a marker, a puzzle's
// marker, a hidden overlay, and the missing "cheatfont".
#include "tests/scene/block_fixture.h"

using namespace ka;
using namespace ka::test;
using scripts::CActionBlock;

namespace {

// The two-frame wait keeps a block running after it is started, so tests can look at the state
// between start and completion. extra is placed inside the block, after its commands.
std::string Action(const std::string& guid, const std::string& object, const std::string& extra = "")
{
    return "<action_block guid=\"" + guid + "\" id=\"" + guid + "\" object=\"" + object +
           "\" active_object=\"\"><correct_commands><wait n=\"2\"/></correct_commands>" + extra + "</action_block>";
}

// A puzzle whose overlay marker sits on its scene's "dial"; solving completes it.
class MarkedPuzzle final : public CMinigameBase {
public:
    void Init() override {}
    CSceneObject* GetHintObject(const char*) override { return nullptr; }
    CSceneObject* GetCheatObject() override { return GetScene()->FindObject("dial"); }
    void Solve() override { Complete(); }
};

// Adds the "marked" puzzle type on top of the base fixture's registrations; the base callback owns
// these puzzles as well.
class OverlayTest : public BlockTest {
protected:
    void SetUp() override
    {
        BlockTest::SetUp();
        CMinigameRegistry::Instance().Register(
            "marked", [](const vx::misc::CHashedString&) -> CMinigameBase* { return new MarkedPuzzle; });
    }
    const CCheatOverlay& Overlay() const { return Set().GetOverlay(); }
    std::size_t MessageCount(const char* caption) const
    {
        // The comparison adds 1 for a matching caption and 0 otherwise. Counting by caption leaves
        // boxes from other sources out.
        std::size_t n = 0;
        for (const auto& box : env.MessageBoxes()) n += box.caption == caption;
        return n;
    }
};

constexpr vx::misc::Color kWhite(255, 255, 255);
constexpr vx::misc::Color kRed(200, 0, 0);
// The fixture's areas are the triangle (0,0) (10,0) (0,10): centre 3.33.
constexpr std::int32_t kCorner = -8;

} // namespace

TEST_F(OverlayTest, ThreeMarkersOnOneObjectSpreadLeftAndRight)
{
    LoadHall({"door"}, Action("a", "door") + Action("b", "door") + Action("c", "door"));
    Frame();
    const auto& markers = Overlay().GetActiveMarkers();
    ASSERT_EQ(markers.size(), 3u);
    // The first marker is centred, the second goes left and the third right. With a width of 25
    // and a step of 27 they start at -8, -35 and 19, leaving gaps of 2.
    const std::int32_t xs[] = {kCorner, kCorner - 27, kCorner + 27};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(markers[i]->GetRect().X, xs[i]) << i;
        EXPECT_EQ(markers[i]->GetRect().Y, kCorner) << i;
        EXPECT_EQ(markers[i]->GetRect().Width, 25);
        EXPECT_EQ(markers[i]->GetColor(), kWhite);
    }
    EXPECT_TRUE(Overlay().GetInactiveMarkers().empty());
}

TEST_F(OverlayTest, ExecutingFromAMarkerReportsTheBlockInactiveAndTurnsItRed)
{
    // The waiting block's marker sits left of the centre, on the same door.
    LoadHall({"door"}, Action("open", "door") + Action("gated", "door", Inputs("condition_inputs", {"open"})));
    Frame();
    ASSERT_EQ(Overlay().GetInactiveMarkers().size(), 1u) << "inactive at start: red before it was ever active";
    EXPECT_EQ(Overlay().GetInactiveMarkers()[0]->GetColor(), kRed);
    ASSERT_EQ(Overlay().GetActiveMarkers().size(), 1u);

    ASSERT_EQ(Overlay().GetInactiveMarkers()[0]->GetRect().X, kCorner - 27);
    // Inside the first marker, which spans -8 to 17, and inside the door's triangle as well. The
    // waiting block's marker ends at -10, so it is not hit.
    const vx::misc::IntVector onMarker{2, 2};
    EXPECT_FALSE(Set().ClickOverlay(onMarker)) << "hidden: the click goes to the objects";
    EXPECT_FALSE(Get<CActionBlock>(BlockKind::Action, 0).IsRunning());

    level->SetCheatOverlayVisible(true);
    // The same point now starts the block, since a visible overlay is asked before the objects.
    ASSERT_TRUE(Set().ClickOverlay(onMarker));
    auto& open = Get<CActionBlock>(BlockKind::Action, 0);
    EXPECT_TRUE(open.IsRunning());
    EXPECT_TRUE(Set().GetNavigator().GetActiveActionBlocks().empty()) << "no longer active for cursor and hints";
    EXPECT_TRUE(Overlay().GetActiveMarkers().empty());
    ASSERT_EQ(Overlay().GetInactiveMarkers().size(), 2u);
    // Red covers both reasons for being inactive: one block is running, the other still waits for
    // its condition.
    for (const auto& m : Overlay().GetInactiveMarkers()) EXPECT_EQ(m->GetColor(), kRed);
    // The cursor and the hints have to agree with the navigator, so the door is no target for
    // either while its block runs.
    Set().UpdateCursorTarget({2, 2}, KeyString(""));
    CSceneObject* object = nullptr;
    EXPECT_EQ(Set().GetCursorTarget(object), 0);
    EXPECT_EQ(Set().FindHintObject(KeyString(""), true), nullptr);

    // The wait needs two updates, so three frames are enough to see it through.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_TRUE(open.IsDone());
    ASSERT_EQ(Overlay().GetActiveMarkers().size(), 1u) << "the waiting block became active";
    // Compared by address, to be sure the marker belongs to the second block and not to the one
    // just finished.
    EXPECT_EQ(&Overlay().GetActiveMarkers()[0]->GetBlock(), &Get<CActionBlock>(BlockKind::Action, 1));
}

TEST_F(OverlayTest, APuzzleMarkerIsRedAndGoesWhenSolved)
{
    // No action block is involved: the marker's place comes from the puzzle's GetCheatObject.
    LoadHall({"dial"}, "<minigame_block guid=\"pz\" id=\"pz\" minigame=\"marked\"/>");
    Frame();
    ASSERT_EQ(Overlay().GetInactiveMarkers().size(), 1u);
    EXPECT_EQ(Overlay().GetInactiveMarkers()[0]->GetObject(), level->FindScene("hall")->FindObject("dial"));
    EXPECT_EQ(Overlay().GetInactiveMarkers()[0]->GetColor(), kRed);
    level->SetCheatOverlayVisible(true);
    // Clicks the marker's top-left corner, which counts as inside. The click solves the puzzle,
    // and a solved puzzle has no marker in either list.
    ASSERT_TRUE(Set().ClickOverlay({kCorner, kCorner}));
    Frame();
    EXPECT_TRUE(Overlay().GetInactiveMarkers().empty());
    EXPECT_TRUE(Overlay().GetActiveMarkers().empty());
}

TEST_F(OverlayTest, AMissingCheatfontWarnsOnceAndDisablesTooltips)
{
    LoadHall({"door"}, Action("open", "door"));
    Frame();
    level->SetCheatOverlayVisible(true);
    // Drops earlier boxes so that the font warning is the first one in the list.
    env.ClearMessageBoxes();
    const vx::misc::IntVector onMarker{2, 2};
    EXPECT_FALSE(Set().UpdateCursorTarget(onMarker, KeyString(""))) << "hovering reports nothing";
    EXPECT_FALSE(Set().UpdateCursorTarget(onMarker, KeyString("")));
    CSceneObject* object = nullptr;
    EXPECT_EQ(Set().GetCursorTarget(object), 3) << "the objects still answer";
    level->FindScene("hall")->GetScripts()->DrawOverlay(env.Renderer());
    // Two hovers and a draw came before this, yet one warning is expected.
    ASSERT_EQ(MessageCount("Warning"), 1u);
    EXPECT_EQ(env.MessageBoxes()[0].text, "Font 'cheatfont' is not found. Cheat's tooltips are disabled.");
    EXPECT_TRUE(Set().ClickOverlay(onMarker)) << "clicks still work";
}

TEST_F(OverlayTest, AMarkerWithoutItsObjectIsAnnouncedOnlyWhileTheOverlayShows)
{
    // "nothing" is not among the scene's objects, so the marker has no object to be placed on and
    // its X stays 0.
    LoadHall({"door"}, Action("ghost", "nothing"));
    Frame();
    ASSERT_EQ(Overlay().GetInactiveMarkers().size(), 1u);
    EXPECT_EQ(Overlay().GetInactiveMarkers()[0]->GetRect().X, 0);
    EXPECT_EQ(MessageCount("CCheat ctr"), 0u) << "hidden: the block's log line is enough";

    LoadHall({"door"}, Action("ghost", "nothing"));
    // Set before the first Frame, because that is when the missing object is announced. The second
    // load gives a new level, so nothing carries over from the hidden case.
    level->SetCheatOverlayVisible(true);
    env.ClearMessageBoxes();
    Frame();
    ASSERT_EQ(MessageCount("CCheat ctr"), 1u);
    EXPECT_EQ(env.MessageBoxes()[0].text, "Can't find scene object in block 'ghost'!");
}
