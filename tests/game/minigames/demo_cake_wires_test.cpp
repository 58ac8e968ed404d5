// The demo's cake and tangled wires from game.pack in the real game window:
// the cake decorated by its recipe card with the rose carried through the
// strip, and the wires, which wait for the police station's stairs, hung
// home by reading where each hangs.
#include "core/text/Utf.h"
#include "game/minigames/CakeMinigame.h"
#include "game/minigames/CameraProvodaMinigame.h"
#include "game/play/hud/Hand.h"
#include "game/play/hud/Hud.h"
#include "game/play/hud/Inventory.h"
#include "game/play/saves/SavedGame.h"
#include "scene/ImageObject.h"
#include "scene/QuestLevel.h"
#include "tests/game/minigames/demo_hall_fixture.h"
#include "tools/demogen/CakeWiresPictures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using vx::misc::IntVector;
namespace cake = demogen::cake;
namespace wires = demogen::wires;

using DemoCakeWires = game::demotest::DemoHallTest;

// Plays the cake and the wires through the window's own mouse events and reads the outcome from
// the puzzle, the hand, the disk and the log. Each test reaches the puzzle hall and opens a
// close-up before it calls At, which converts scene points through the open close-up and so needs
// one. The two tests played to the end fetch the block while the puzzle is open and hand it to
// Finish, which requires the finish effect to be running already. The save test stops after seven
// decorations instead and edits the written count.
TEST_F(DemoCakeWires, TheCakeIsDecoratedByItsRecipe)
{
    Click({1830, 575});
    ASSERT_TRUE(ReachScene("puzzle_hall"));
    ASSERT_TRUE(OpenCloseup({1240, 580}, "01_Cake"));
    auto* puzzle = dynamic_cast<game::CCakeMinigame*>(window->GetMinigameManager().GetActive(0));
    ASSERT_NE(puzzle, nullptr);
    ka::scripts::CMinigameBlock* block = Block("01_Cake");
    game::CHand& hand = window->GetHud().GetHand();
    for (int i = 0; i < 18; ++i) {
        SCOPED_TRACE(i);
        // Spots 0 to 4 belong to the top tier, 5 to 8 and the last one, 17, to the bottom, and 9
        // to 16 to the middle. Spot 17 must be tested before the fallback, or it would be carried
        // to the middle tier.
        const cake::Box& tier = i < 5 ? cake::kTopTier : (i < 9 || i == 17) ? cake::kBottomTier : cake::kMiddleTier;
        Click(At(cake::DecorationSpot(i).x, cake::DecorationSpot(i).y));
        ASSERT_NE(hand.GetHeldObject(), nullptr);
        Click(At(tier.Centre().x, tier.Centre().y));
        ASSERT_EQ(hand.GetHeldObject(), nullptr);
        EXPECT_EQ(puzzle->GetPlacedCount(), i + 1);
    }
    Click(At(cake::kLid.x, cake::kLid.y));
    Frames(30);
    Click(At(cake::kLid.x, cake::kLid.y));
    Frames(60);
    ka::CSceneObject* rose = window->GetLevel()->FindObjectByPath("01_Cake/rose_1");
    ASSERT_TRUE(window->GetHud().GetInventory().Contains(rose));
    // No skip is offered here, so the strip takes the press.
    EXPECT_FALSE(window->GetHud().GetSkipButton().IsEnabled());
    // The strip is part of the HUD, not of the scene, so this point is clicked as it is, without
    // At.
    const IntVector cell = window->GetHud().GetInventory().GetOrigin() + IntVector(45, 45);
    EXPECT_EQ(cell, IntVector(510 + 45, 1001 + 45)) << "the strip's first cell, where the replay presses it";
    Click(cell);
    ASSERT_EQ(hand.GetHeldObject(), rose);
    Click(At(cake::kRoseStand.Centre().x, cake::kRoseStand.Centre().y));
    // The rose is the one placement left after the loop's 18.
    EXPECT_EQ(puzzle->GetPlacedCount(), game::CCakeMinigame::kPlacements);
    Finish(block);
    EXPECT_TRUE(env.MessageBoxes().empty());
    EXPECT_EQ(env.CountLog("cake: no "), 0);
}

TEST_F(DemoCakeWires, ASavedGameWithACakeCountOutOfRangeIsRefusedAndKept)
{
    Click({1830, 575});
    ASSERT_TRUE(ReachScene("puzzle_hall"));
    ASSERT_TRUE(OpenCloseup({1240, 580}, "01_Cake"));
    for (int i = 0; i < 7; ++i) {
        const cake::Box& tier = i < 5 ? cake::kTopTier : cake::kBottomTier;
        Click(At(cake::DecorationSpot(i).x, cake::DecorationSpot(i).y));
        Click(At(tier.Centre().x, tier.Centre().y));
    }
    ASSERT_TRUE(window->SaveState());
    window->WriteSaveFile();
    window->FinishSaveWrites();
    const std::filesystem::path path = vx::core::Utf16ToUtf8(game::CSavedGame::CurrentSavePath());
    std::ifstream in(path, std::ios::binary);
    std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // The entry's key is a 96-byte name (an 8-byte header, then the text); its four bytes follow.
    const std::size_t key = saved.find("cake_01_Cake");
    ASSERT_NE(key, std::string::npos);
    // The search finds the text, 8 bytes into the name. With the text at 1008, the entry starts at
    // 1000 and its count lies at 1096.
    const std::size_t count = key - 8 + 96;
    std::int32_t placed = 0;
    std::memcpy(&placed, saved.data() + count, 4);
    // Seven decorations were placed, so reading 7 here proves the offset before anything is
    // overwritten.
    ASSERT_EQ(placed, 7);
    placed = 20;
    std::memcpy(saved.data() + count, &placed, 4);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the new window reads it.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(saved.data(), static_cast<std::streamsize>(saved.size()));

    window.reset();
    game::CMusicPlayer::Destroy();
    boost::intrusive_ptr<vx::gui::CBaseWindow> owner(new vx::gui::CBaseWindow("menu"));
    window = new game::CGameWindow;
    EXPECT_FALSE(window->Init(owner.get()));
    EXPECT_EQ(env.CountLog("cake: the saved placed count 20 is not within 0 to 19"), 1);
    EXPECT_FALSE(std::filesystem::exists(path));
    // Only four bytes were replaced in place, so the length still matches. A missing file makes
    // file_size throw, which also fails the test.
    EXPECT_EQ(std::filesystem::file_size(path.string() + ".bad"), saved.size()) << "kept aside";
}

TEST_F(DemoCakeWires, TheStairsOpenTheWiresAndTheyHangHome)
{
    Click({1830, 575});
    ASSERT_TRUE(ReachScene("puzzle_hall"));
    ASSERT_TRUE(OpenCloseup({195, 400}, "19_Front_Police"));
    ka::CSceneObject* stairs = window->GetLevel()->FindObjectByPath(game::CCameraProvodaMinigame::kGatePath);
    ASSERT_NE(stairs, nullptr);
    EXPECT_TRUE(stairs->HasFlag(64));
    Click(At(wires::kStairsX, wires::kStairsY));
    Frames(5);
    EXPECT_FALSE(stairs->HasFlag(64));
    // A press beside the frame closes the stairs' close-up, so that the next click can reach a
    // door in the hall.
    Click({100, 500});
    Frames(60);
    ASSERT_TRUE(OpenCloseup({195, 580}, "19_Camera_Provoda"));
    auto* puzzle = dynamic_cast<game::CCameraProvodaMinigame*>(window->GetMinigameManager().GetActive(0));
    ASSERT_NE(puzzle, nullptr);
    ka::scripts::CMinigameBlock* block = Block("19_Camera_Provoda");
    EXPECT_GT(puzzle->GetMarkerCount(), 0u);
    EXPECT_TRUE(window->GetHud().GetSkipButton().IsEnabled());
    const auto socket = [&](int n) { return At(wires::SocketX(n), wires::kClickTop + wires::kClickHeight / 2); };
    for (int n = 1; n <= 6; ++n) {
        // Sockets and wires count from 0 in the puzzle and from 1 here: wire 3 found at index 4 is
        // taken from socket 5 and hung on socket 3. The place is looked up anew on each pass,
        // since earlier moves may have changed it.
        const int from = puzzle->FindSocket(puzzle->GetWire(n - 1)) + 1;
        if (from == n) continue;
        Click(socket(from));
        // A press that picks up another wire, or none, stops the test here rather than at the
        // final marker count.
        ASSERT_EQ(window->GetHud().GetHand().GetHeldObject(),
                  static_cast<ka::CSceneObject*>(puzzle->GetWire(n - 1).GetImage()));
        Click(socket(n));
    }
    EXPECT_EQ(puzzle->GetMarkerCount(), 0u);
    Finish(block);
    EXPECT_TRUE(env.MessageBoxes().empty());
    EXPECT_EQ(env.CountLog("camera_provoda: no object"), 0);
    EXPECT_EQ(env.CountLog("camera_provoda: no clip"), 0);
}

} // namespace
