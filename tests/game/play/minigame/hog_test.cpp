// The hidden-object scene on a small scene: building the list, finding
// objects by click, the list's drawing, hints and the saved state; the
// found-object effect, the reward panel and its button, the reward flight
// and the end of the scene, and the misclick punishment.
#include "core/log/Log.h"
#include "core/time/TimeSystem.h"
#include "game/play/minigame/Hog.h"
#include "graphics/cursor/CursorManager.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/Texture.h"
#include "graphics/texture/TextureManager.h"
#include "sound/AudioManager.h"
#include "tests/game/play/minigame/minigame_fixture.h"

#include <algorithm>

namespace game::minitest {
namespace {

using Args = std::vector<std::pair<std::string, std::string>>;

// The room's objects: two coins of one name, a clip candle, a feather whose
// picture is opaque on its left half only, an any-of pair of keys, a lamp
// whose hint id the string table lacks, and objects that are not listed.
std::string RoomObjects()
{
    // The order here fixes each item's place in the list: coins 0, candle 1, feather 2, keys 3,
    // lamp 4 and the scripts' object 5. Several tests use these numbers directly, so a new listed
    // object belongs at the end. "hog1_star*" reuses the candle's hint id and "hog2_other" the
    // feather's, so taking either in by mistake would show up as a second object of Candle or
    // Feather.
    return Image("hog1_coin_a", "red", 300, 300, 40, 40, "100") + Image("hog1_coin_b", "red", 400, 300, 40, 40, "100") +
           ClipObject("hog1_candle", 600, 300, "101") + Image("hog1_feather", "mask", 800, 300, 40, 40, "102") +
           Image("hog1_key||a", "red", 300, 600, 40, 40, "104") + Image("hog1_key||b", "red", 400, 600, 40, 40, "104") +
           Image("hog1_lamp", "red", 500, 600, 40, 40, "999") + Image("hog1_star*", "red", 600, 600, 40, 40, "101") +
           Image("hog2_other", "red", 700, 600, 40, 40, "102") +
           Image("hog1_scripted", "red", 800, 600, 40, 40, "105", 32) + Image("key", "red", 100, 900, 20, 20) +
           Image("lamp_reward", "red", 150, 900, 20, 20) + Image("exit_area", "red", 1800, 900, 20, 20);
}

// The index must stay the first pair, because the test of the scene's own index overwrites it by
// position through args[0].
Args StandardArgs()
{
    return {{"index", "1"},
            {"prev_scene", "hall"},
            {"leave_area", "exit_area"},
            {"item1", "key"},
            {"item2", "lamp_reward"}};
}

// Each test builds its scene with StartHog and then plays it through Click and Run. The hog
// pointer belongs to the latest StartHog and goes stale once the scene completes and is deleted,
// so the tests of the scene's end ask Minigames() after that.
class HogTest : public MinigameTest {
public:
    // Opens the room as a close-up, reports the view change and only then takes the active scene,
    // so the tests start in play. The recorded calls are cleared last, which leaves a test with
    // the calls its own actions cause. A test may call this again to get a fresh scene.
    void StartHog(const Args& args = StandardArgs(), const std::string& objects = RoomObjects())
    {
        MiniScenes s;
        s.roomObjects = objects;
        s.roomScripts = MinigameBlock("h", "hog", args);
        Start(s);
        views->OpenCloseup(&Scene("room"));
        Minigames().OnViewChanged();
        hog = Minigames().GetActiveHog();
        ASSERT_NE(hog, nullptr);
        Calls().clear();
    }
    CHogItemManager& Items() { return hog->GetItemManager(); }
    std::vector<std::u16string> Labels()
    {
        std::vector<std::u16string> out;
        for (std::size_t i = 0; i < Items().GetItemCount(); ++i) out.push_back(Items().GetItem(i).GetLabel());
        return out;
    }
    // True means that the click was consumed, not that something was found. During a punishment a
    // click returns true and finds nothing, while the press on the reward button returns false
    // although it acts.
    bool Click(int x, int y) { return Minigames().OnPointerDown({x, y}); }
    // What "hog_complete" does with the scripts' own object.
    void FindScripted()
    {
        // The object starts with the scripts' flag, so a click can't find it. Its flags are set to
        // enabled and done before FindByScript reports the find to the list.
        ka::CSceneObject& scripted = Object("room", "hog1_scripted");
        scripted.ClearFlags(ka::kObjectDisabled);
        scripted.AddFlags(ka::kObjectDone);
        EXPECT_TRUE(Items().FindByScript(ka::KeyString("hog1_scripted")));
    }
    // Finds every listed object and lets the effects end.
    void FindAll()
    {
        // One key is enough, since an any-of item is complete after a single find. The run of 1500
        // ms outlasts both the 0.7 s fade and the particle's one second, so the last item is
        // struck and the reward panel has opened by the time this returns.
        FindScripted();
        for (const char* name : {"hog1_coin_a", "hog1_coin_b", "hog1_candle", "hog1_key||a", "hog1_lamp"}) {
            const vx::misc::FloatVector at = Object("room", name).GetPosition();
            EXPECT_TRUE(Click(static_cast<int>(at.X), static_cast<int>(at.Y))) << name;
        }
        // The feather is not in the loop above because its position, x 800, is the border between
        // the opaque and the transparent half. A click at 790 lands on the opaque side.
        EXPECT_TRUE(Click(790, 300)) << "the feather's opaque half";
        Run(1500, 50);
    }
    static std::int32_t Now() { return vx::core::CTimeSystem::Instance().GetTime(); }

    CHog* hog = nullptr;
};

// ---- Building the list ----

TEST_F(HogTest, ItemsComeFromThePrefixedObjectsGroupedByName)
{
    StartHog();
    const struct Case {
        const char* what;
        std::u16string name;
        std::size_t objects;
        bool anyOf;
    } expected[] = {
        {"equal hint ids make one item", u"Coin", 2, false},
        {"a clip object", u"Candle", 1, false},
        {"an image with an alpha mask", u"Feather", 1, false},
        {"\"||\" makes an any-of item", u"Key", 2, true},
        {"a missing id lists the raw hint", u"999", 1, false},
        {"a scripts-handled object is listed", u"Gear", 1, false},
    };
    ASSERT_EQ(Items().GetItemCount(), std::size(expected)) << "no \"*\" name and no other prefix";
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].what);
        const CHogItem& item = Items().GetItem(i);
        EXPECT_EQ(item.GetName(), expected[i].name);
        EXPECT_EQ(item.GetObjects().size(), expected[i].objects);
        EXPECT_EQ(item.IsAnyOf(), expected[i].anyOf);
    }
    // Only the coins carry a number: they are an item of several objects that must all be found.
    // The keys are also two objects, but as an any-of pair they show none.
    EXPECT_EQ(Labels(), (std::vector<std::u16string>{u"Coin (2)", u"Candle", u"Feather", u"Key", u"999", u"Gear"}));
}

TEST_F(HogTest, OnlyTheScenesOwnIndexCounts)
{
    Args args = StandardArgs();
    // With index 2 the prefix becomes "hog2_", which fits a single object of the room. It borrows
    // the feather's hint id, hence the name. The index also ends the save key, so two scenes in
    // one room keep separate keys.
    args[0].second = "2";
    StartHog(args);
    ASSERT_EQ(Items().GetItemCount(), 1u);
    EXPECT_EQ(Items().GetItem(0).GetName(), u"Feather");
    EXPECT_STREQ(hog->GetSaveKey().CStr(), "hog_room2");
}

TEST_F(HogTest, AtMostTwelveItemsAreBuiltWithOneLogLine)
{
    // Fifteen objects with the distinct ids 900 to 914 ask for fifteen items. The three past the
    // limit are dropped, and the log is still written once, not three times.
    std::string objects;
    for (int i = 0; i < 15; ++i)
        objects += Image("hog1_thing" + std::to_string(i), "red", 100 + 60 * i, 200, 20, 20, std::to_string(900 + i));
    // Id 903 belongs to the fourth item, index 3, which was built before the limit was reached.
    // This object therefore joins it even though the list is already full.
    objects += Image("hog1_again", "red", 100, 400, 20, 20, "903");
    StartHog({{"index", "1"}}, objects);
    EXPECT_EQ(Items().GetItemCount(), 12u);
    EXPECT_EQ(env.CountLog("more than 12 names"), 1);
    EXPECT_EQ(Items().GetItem(3).GetObjects().size(), 2u) << "a listed name still takes its later objects";
    EXPECT_EQ(Items().GetSlotPosition(11), vx::misc::IntVector(1025, 40));
    ka::CSaveWriter writer;
    writer.Allocate(256);
    hog->Save(writer);
    EXPECT_FALSE(writer.Failed());
    // The tag takes a fixed 96 bytes, then come 4 for the version, 4 for the panel and 4 for each
    // of the twelve items: 152 bytes in all.
    EXPECT_EQ(writer.GetPosition(), 96 + 4 + 4 + 12 * 4) << "inside its share of the section";
}

// ---- Finding by click ----

TEST_F(HogTest, LabelsCountDownAsTheObjectsAreFound)
{
    StartHog();
    EXPECT_EQ(Items().GetItem(0).GetLabel(), u"Coin (2)");
    EXPECT_TRUE(Click(300, 300));
    Calls().clear();
    // A find is counted when its 0.7 s fade ends and not at the click, so the label is read after
    // 800 ms. It then goes from "Coin (2)" to "Coin (1)", and drops the number altogether once
    // none is left.
    Run(800, 50);
    EXPECT_EQ(Items().GetItem(0).GetLabel(), u"Coin (1)");
    EXPECT_TRUE(Click(400, 300));
    Run(800, 50);
    EXPECT_EQ(Items().GetItem(0).GetLabel(), u"Coin");
    EXPECT_TRUE(Items().GetItem(0).IsFound());

    EXPECT_TRUE(Click(300, 600));
    Run(800, 50);
    EXPECT_EQ(Items().GetItem(3).GetLabel(), u"Key") << "an any-of item never shows a count";
    EXPECT_TRUE(Items().GetItem(3).IsFound()) << "complete after one find";
    EXPECT_FALSE(Click(400, 600)) << "the other key is not wanted any more";
}

TEST_F(HogTest, ClicksHitClipsThroughTheirPicturesAndImagesThroughTheirMasks)
{
    const struct Case {
        const char* what;
        int x, y;
        bool found;
    } cases[] = {
        {"the clip's picture", 610, 310, true},
        {"beside the clip", 640, 340, false},
        {"the feather's opaque left half", 790, 300, true},
        {"its transparent right half", 810, 300, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh scene for each case, since a find in one case would change what the next click
        // can hit.
        StartHog();
        EXPECT_EQ(Click(c.x, c.y), c.found);
    }
}

TEST_F(HogTest, DisabledDoneAndScriptHandledObjectsAreNeverFoundByAClick)
{
    const struct Case {
        const char* what;
        const char* object;
        std::uint16_t flags;
    } cases[] = {
        {"disabled", "hog1_candle", 1},
        {"done", "hog1_lamp", 4},
        {"handled by the scripts", "hog1_scripted", 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartHog();
        ka::CSceneObject& object = Object("room", c.object);
        object.AddFlags(c.flags);
        const vx::misc::FloatVector at = object.GetPosition();
        // Five pixels off the object's position is still well inside a 40 by 40 picture, so the
        // refusal comes from the flag and not from a click that misses.
        EXPECT_FALSE(Click(static_cast<int>(at.X) + 5, static_cast<int>(at.Y) + 5)) << "the click goes on to the scene";
        EXPECT_EQ(Items().GetEffectCount(), 0u);
    }
}

TEST_F(HogTest, AFindAsksForASaveCaptureAndEntersNoModeTwice)
{
    StartHog();
    EXPECT_EQ(hud->GetMode(), CHud::kHogMode);
    EXPECT_EQ(Minigames().GetFadeDirection(), 0) << "a hidden-object scene leaves the title panel alone";
    EXPECT_TRUE(Click(300, 300));
    EXPECT_TRUE(Called("window.save_state"));
    // The done flag goes on with the click itself, while the item's count rises only after the
    // fade. The two must not be taken for each other when the state is read in between.
    EXPECT_TRUE(Object("room", "hog1_coin_a").HasFlag(ka::kObjectDone)) << "saved as found at once";
}

TEST_F(HogTest, UpdateRemovesAtMostOneFinishedEffectPerFrame)
{
    StartHog();
    EXPECT_TRUE(Click(300, 300));
    EXPECT_TRUE(Click(400, 300));
    ASSERT_EQ(Items().GetEffectCount(), 2u);
    // Both particles end in the same frame.
    while (!Items().GetEffect(0).IsFinished() && Items().GetEffectCount() == 2) {
        // Clock and list are driven by hand, so each pass makes exactly one Update. The loop's
        // condition reads effect 0 before it looks at the count, which needs at least one effect
        // to be left. That holds because a single Update removes no more than one: the count goes
        // from 2 to 1 and the loop ends.
        env.Step(50);
        Items().Update();
    }
    EXPECT_EQ(Items().GetEffectCount(), 1u);
    env.Step(50);
    Items().Update();
    EXPECT_EQ(Items().GetEffectCount(), 0u);
}

TEST_F(HogTest, ScriptsFindTheirOwnObjects)
{
    StartHog();
    ka::CSceneObject& scripted = Object("room", "hog1_scripted");
    FindScripted();
    EXPECT_FALSE(Items().FindByScript(ka::KeyString("hog1_nothing")));
    // A find by script ends like one by click: after 800 ms, past the fade, the item is complete
    // and its object hidden.
    Run(800, 50);
    EXPECT_TRUE(Items().GetItem(5).IsFound());
    EXPECT_TRUE(scripted.HasFlag(ka::kObjectHidden));
}

// ---- Drawing the list ----

TEST_F(HogTest, ListSlotsNamesAndColours)
{
    // The slots form two rows of six. Column steps are 195 and the row step is 45, so slot i
    // stands at x = 50 + 195 * (i % 6) and y = -5 + 45 * (i / 6). Slot 7, for example, is column 1
    // of row 1, at 245, 40.
    const vx::misc::IntVector slots[] = {{50, -5}, {245, -5}, {440, -5}, {635, -5}, {830, -5}, {1025, -5},
                                         {50, 40}, {245, 40}, {440, 40}, {635, 40}, {830, 40}, {1025, 40}};
    for (std::size_t i = 0; i < std::size(slots); ++i) EXPECT_EQ(CHogItemManager::GetSlotPosition(i), slots[i]) << i;

    // The object with the long name is added last, so its item is the last label drawn and can be
    // read with back() below.
    std::string objects = RoomObjects() + Image("hog1_long", "red", 900, 900, 20, 20, "103");
    StartHog(StandardArgs(), objects);
    Object("room", "hog1_candle").AddFlags(ka::kObjectDisabled);
    EXPECT_TRUE(Click(300, 600)); // a key: the any-of item is found
    Run(1000, 50);
    TextRecorder texts;
    env.Renderer().SetTextRender(&texts);
    env.BeginFrame();
    hog->DrawList(env.Renderer());
    ASSERT_EQ(texts.texts.size(), Items().GetItemCount());
    // Sends the origin and the point one unit to its right through the label's transform and takes
    // the difference in x. The shift cancels out, which leaves the horizontal scale of an
    // unrotated label.
    const auto scaleOf = [](const DrawnText& t) {
        const vx::misc::FloatVector o = vx::misc::FloatVector(0.0f, 0.0f) * t.transform;
        const vx::misc::FloatVector u = vx::misc::FloatVector(1.0f, 0.0f) * t.transform;
        return u.X - o.X;
    };
    const DrawnText& coin = texts.texts[0];
    EXPECT_EQ(coin.text, u"Coin (2)");
    EXPECT_EQ(coin.color.R, 255);
    EXPECT_EQ(coin.color.G, 225);
    EXPECT_EQ(coin.color.B, 160);
    EXPECT_EQ(coin.color.A, 255);
    EXPECT_NEAR(scaleOf(coin), 1.15f, 1e-4f) << "the list's own scale";
    const vx::misc::FloatVector coinAt = vx::misc::FloatVector(0.0f, 0.0f) * coin.transform;
    // The scale applies to the slot's position as well as to the letters: slot 0 at 50, -5 is
    // drawn at 57.5, -5.75. The text's rectangle starts half its width to the left, so the name is
    // centred on that point.
    EXPECT_NEAR(coinAt.X, 50.0f * 1.15f, 1e-3f);
    EXPECT_NEAR(coinAt.Y, -5.0f * 1.15f, 1e-3f);
    EXPECT_EQ(coin.rect.X, -coin.rect.Width / 2);

    const DrawnText& candle = texts.texts[1];
    EXPECT_EQ(candle.color.G, 60) << "a blocked item is red";
    EXPECT_EQ(candle.color.B, 50);
    EXPECT_EQ(texts.texts[3].color.A, 80) << "struck once its clip has run";

    const DrawnText& longest = texts.texts.back();
    EXPECT_GT(longest.rect.Width, 220);
    // The shrinking comes on top of the list's own scale. A name 440 wide would be drawn at 1.15 *
    // 220 / 440 = 0.575, and scale times width comes to 253 whatever the natural width is.
    EXPECT_NEAR(scaleOf(longest) * static_cast<float>(longest.rect.Width), 220.0f * 1.15f, 0.5f)
        << "a wide name is scaled down to 220";
}

// ---- Hints ----

TEST_F(HogTest, HintsPointAtAnOpenObjectThenAtTheWayOut)
{
    StartHog();
    // Which open object is named is not fixed here. The test asks only that it is one of the
    // scene's own and not yet done, so a change in the choice among them does not break it.
    ka::CSceneObject* hint = hog->GetHintObject("");
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->HasFlag(ka::kObjectDone));
    EXPECT_NE(std::string(hint->GetName().CStr()).find("hog1_"), std::string::npos);
    // The lock gives null even though there are open objects, so callers of GetHintObject have to
    // expect null. Once it is released and everything is found, the hint is the object named by
    // "leave_area".
    hog->SetHintLookupLock(true);
    EXPECT_EQ(hog->GetHintObject(""), nullptr);
    hog->SetHintLookupLock(false);
    FindAll();
    EXPECT_EQ(hog->GetHintObject(""), &Object("room", "exit_area"));
}

// ---- Saving ----

TEST_F(HogTest, SavedStateIsTagVersionPanelAndOneValuePerItem)
{
    StartHog();
    EXPECT_TRUE(Click(300, 600)); // the keys
    // The run takes the find past its fade. The fourth value, the item of the keys, is then 1
    // although the item holds two objects.
    Run(1000, 50);
    ka::CSaveWriter writer;
    writer.Allocate(512);
    hog->Save(writer);
    ka::CSaveReader reader(writer.GetData(), writer.GetSize());
    EXPECT_STREQ(reader.ReadName().CStr(), "Hog");
    EXPECT_EQ(reader.ReadInt32(), 4);
    EXPECT_EQ(reader.ReadInt32(), 0) << "the panel was not shown";
    for (int found : {0, 0, 0, 1, 0, 0}) EXPECT_EQ(reader.ReadInt32(), found);
    EXPECT_EQ(reader.GetPosition(), writer.GetPosition());
}

TEST_F(HogTest, DamagedStatesAreRefused)
{
    StartHog();
    const std::size_t items = Items().GetItemCount();
    const struct Case {
        const char* what;
        const char* tag;
        std::int32_t version;
        std::size_t values;
        bool loads;
    } cases[] = {
        {"as written", "Hog", 4, items, true},
        {"another tag", "Gho", 4, items, false},
        {"another version", "Hog", 3, items, false},
        {"fewer values than items", "Hog", 4, items - 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ka::CSaveWriter writer;
        // The buffer is cut to fit exactly: 128 bytes for six items, and 124 when one value is
        // missing. In the short case reading a sixth value would run past the end, so Load has to
        // refuse and the reader has to stay within its size.
        writer.Allocate(static_cast<std::int32_t>(96 + 8 + 4 * c.values));
        writer.WriteName(ka::KeyString(c.tag));
        writer.WriteInt32(c.version);
        writer.WriteInt32(0);
        for (std::size_t i = 0; i < c.values; ++i) writer.WriteInt32(0);
        ka::CSaveReader reader(writer.GetData(), writer.GetSize());
        EXPECT_EQ(hog->Load(reader), c.loads);
        EXPECT_LE(reader.GetPosition(), reader.GetSize());
    }
}

TEST_F(HogTest, ASaveWithEverythingFoundAndThePanelUnusedShowsThePanelAgain)
{
    StartHog();
    FindAll();
    ASSERT_TRUE(Items().IsRewardPanelShown());
    ka::CQuestLevel& level = *window->GetLevel();
    ka::CSaveWriter levelState;
    levelState.Allocate(level.GetStateSize());
    level.SaveState(levelState);
    ka::CSaveWriter section;
    section.Allocate(Minigames().GetSaveSize());
    Minigames().Save(section);

    // Resume: the level first (the objects' flags), then the section.
    ASSERT_TRUE(window->StartLevel("L", "hall"));
    ASSERT_TRUE(window->GetLevel()->LoadState(levelState.GetData(), levelState.GetSize()));
    // The restarted level creates its hidden-object scene during this frame. Without it there
    // would be nothing for the section to be loaded into.
    Frame();
    ASSERT_EQ(Minigames().GetCreatedCount(), 1u);
    ka::CSaveReader reader(section.GetData(), section.GetSize());
    ASSERT_TRUE(Minigames().Load(reader));
    // The member hog still points at the scene from before the restart, so the new one is fetched
    // from the list of created minigames.
    auto* restored = static_cast<CHog*>(Minigames().GetCreated(0));
    EXPECT_EQ(restored->GetItemManager().GetStruckCount(),
              static_cast<std::int32_t>(restored->GetItemManager().GetItemCount()));
    EXPECT_TRUE(restored->GetItemManager().IsRewardPanelShown());
    EXPECT_TRUE(restored->GetItemManager().GetRewardPanel().IsVisible());
}

// ---- The found-object effect ----

TEST_F(HogTest, AFoundObjectFadesWhereItStandsWhileParticlesBurstAtTheClick)
{
    StartHog();
    // The click is off the coin's centre at 300, 300 on purpose. That way the test can tell a
    // burst at the click point from one at the object's position.
    ASSERT_TRUE(Click(305, 310));
    const auto drawn = [this] {
        env.BeginFrame();
        Minigames().DrawHogs(env.Renderer());
        return env.Vertices();
    };
    // Before any frame: opaque.
    std::vector<vx::graphics::RenderVertex> v = drawn();
    ASSERT_FALSE(v.empty());
    EXPECT_EQ(v[0].Diffuse >> 24, 255u);
    // Seven frames of 50 ms make 350 ms, half of the 0.7 s fade, so alpha is half of 255. The
    // object is drawn before its particle, which is why the first vertex carries the fade.
    for (int i = 0; i < 7; ++i) Frame(50);
    v = drawn();
    EXPECT_NEAR(static_cast<int>(v[0].Diffuse >> 24), 127, 1) << "half-way at 0.35 s";
    // The particle, drawn last, at 0.6 of its declared size about the click point.
    ASSERT_GE(v.size(), 12u);
    const auto width = [](const std::vector<vx::graphics::RenderVertex>& all, std::size_t from, float& centreX,
                          float& centreY) {
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (std::size_t i = from; i < all.size(); ++i) {
            minX = std::min(minX, all[i].X), maxX = std::max(maxX, all[i].X);
            minY = std::min(minY, all[i].Y), maxY = std::max(maxY, all[i].Y);
        }
        centreX = (minX + maxX) / 2.0f;
        centreY = (minY + maxY) / 2.0f;
        return maxX - minX;
    };
    float cx = 0.0f, cy = 0.0f;
    // The particle is a single quad of six vertices at the end of the buffer, so measuring starts
    // six from the end. Its width is compared with the same particle system loaded directly and
    // drawn at its natural size.
    const float scaled = width(v, v.size() - 6, cx, cy);
    EXPECT_NEAR(cx, 305.0f, 0.01f);
    EXPECT_NEAR(cy, 310.0f, 0.01f);
    vx::misc::anim::CParticleSystem plain;
    ASSERT_TRUE(plain.Load("02_05_hint_activate01"));
    plain.MoveToXY(305.0f, 310.0f);
    plain.Step(16);
    env.BeginFrame();
    plain.Render(env.Renderer());
    const std::vector<vx::graphics::RenderVertex> natural = env.Vertices();
    ASSERT_EQ(natural.size(), 6u);
    EXPECT_NEAR(scaled, 0.6f * width(natural, 0, cx, cy), 0.01f);

    // Counted in the first frame after 0.7 s: 0.69 s not yet, 0.72 s yes.
    StartHog();
    ASSERT_TRUE(Click(600, 300)); // the candle, an item of one object
    // 23 frames of 30 ms make 690 ms, just short of the fade's end. The alpha left is 255 * 10 /
    // 700, about 3.6, which is why up to 4 is accepted. One more frame makes 720 ms and the find
    // counts.
    for (int i = 0; i < 23; ++i) Frame(30);
    EXPECT_EQ(Items().GetItem(1).GetFoundCount(), 0);
    v = drawn();
    ASSERT_FALSE(v.empty());
    EXPECT_LE(v[0].Diffuse >> 24, 4u) << "almost gone";
    Frame(30);
    EXPECT_EQ(Items().GetItem(1).GetFoundCount(), 1);
    EXPECT_EQ(Items().GetStruckCount(), 1);
    EXPECT_TRUE(Object("room", "hog1_candle").HasFlag(ka::kObjectHidden));
    // The effect stays until its particle (one second) has died.
    EXPECT_EQ(Items().GetEffectCount(), 1u);
    // These frames bring the effect's age to 960 ms, still short of the particle's one second. The
    // 120 ms after that make it 1080 ms, and the effect is gone.
    Run(240, 30);
    EXPECT_EQ(Items().GetEffectCount(), 1u);
    Run(120, 30);
    EXPECT_EQ(Items().GetEffectCount(), 0u);
}

TEST_F(HogTest, TheSoundOfAFindPlays)
{
    StartHog();
    vx::sound::CAudioManager& audio = vx::sound::CAudioManager::Instance();
    // Other sounds may already be playing when the click comes, so the test compares with this
    // count instead of expecting exactly one.
    const int before = audio.GetPlayingSoundCount();
    ASSERT_TRUE(Click(300, 300));
    EXPECT_EQ(audio.GetPlayingSoundCount(), before + 1);
}

TEST_F(HogTest, WithoutParticlesOrClipsAFindStillEndsAfterTheFade)
{
    for (const char* missing : {"particles", "clips"}) {
        SCOPED_TRACE(missing);
        writeParticles = std::string(missing) != "particles";
        writeClips = std::string(missing) != "clips";
        // The write flags matter only when the content files are written. If that has already
        // happened, as after the first pass, the animations are written again so that this pass
        // runs with its own flags.
        if (contentWritten) WriteAnimations();
        StartHog();
        ASSERT_TRUE(Click(600, 300));
        for (int i = 0; i < 24; ++i) Frame(30);
        EXPECT_EQ(Items().GetItem(1).GetFoundCount(), 1) << "counted after the 0.7 s fade";
        Run(600, 30);
        EXPECT_EQ(Items().GetEffectCount(), 0u);
    }
}

TEST_F(HogTest, ThePanelOpensOnlyAfterTheLastStrikeAndDropsTheRunningEffects)
{
    StartHog();
    FindScripted();
    for (const char* name : {"hog1_coin_a", "hog1_coin_b", "hog1_candle", "hog1_key||a"}) {
        const vx::misc::FloatVector at = Object("room", name).GetPosition();
        ASSERT_TRUE(Click(static_cast<int>(at.X), static_cast<int>(at.Y)));
    }
    ASSERT_TRUE(Click(790, 300));
    Run(300, 50);
    ASSERT_TRUE(Click(500, 600)); // the last one, while the others still burst
    Run(300, 50);
    EXPECT_FALSE(Items().IsRewardPanelShown());
    EXPECT_GE(Items().GetEffectCount(), 2u);
    // The last find is now 750 ms old: past its fade, so the final item is struck, but short of
    // its particle's one second. That no effect is left therefore shows that opening the panel
    // drops the running ones.
    Run(450, 50);
    EXPECT_TRUE(Items().IsRewardPanelShown());
    EXPECT_EQ(Items().GetEffectCount(), 0u);
}

// ---- The reward panel ----

TEST_F(HogTest, PanelAlphaFollowsItsTime)
{
    StartHog();
    CHogRewardPanel& panel = Items().GetRewardPanel();
    // Alpha runs linearly over a third of a second and is cut to a whole number. After 100 ms, 255
    // * 0.1 / 0.3333 is about 76.5, which gives 76 when showing, and the remaining 178.5 gives 178
    // when hiding.
    const struct Case {
        const char* what;
        bool hide;
        int ms;
        int alpha;
    } cases[] = {{"showing 0.1 s", false, 100, 76},
                 {"showing past 0.3333 s", false, 400, 255},
                 {"hiding 0.1 s", true, 100, 178},
                 {"hiding past 0.3333 s", true, 400, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        panel.Show();
        // The panel is first shown in full, so that hiding starts from alpha 255 and the expected
        // values hold.
        if (c.hide) {
            for (int t = 0; t < 400; t += 100) {
                env.Step(100);
                panel.Update();
            }
            panel.Hide();
        }
        for (int t = 0; t < c.ms; t += 100) {
            env.Step(100);
            panel.Update();
        }
        EXPECT_EQ(panel.GetAlpha(), c.alpha);
    }
}

TEST_F(HogTest, PanelLayoutFromItsBackground)
{
    StartHog();
    EXPECT_EQ(Items().GetRewardPanel().GetPosition(), vx::misc::FloatVector(560.0f, 200.0f));
    ASSERT_EQ(Items().GetRewardCount(), 2u);
    // The row of rewards is centred on x 810. Two of them stand 50 to either side, at 760 and 860,
    // and a lone one, checked at the end of the test, stands at 810 itself.
    EXPECT_EQ(Items().GetReward(0).Start, vx::misc::IntVector(760, 400));
    EXPECT_EQ(Items().GetReward(1).Start, vx::misc::IntVector(860, 400));
    Items().ShowRewardPanel();
    Run(500, 50);
    TextRecorder texts;
    env.Renderer().SetTextRender(&texts);
    env.BeginFrame();
    Minigames().DrawHogs(env.Renderer());
    ASSERT_GE(texts.texts.size(), 2u);
    const auto rectIs = [](const DrawnText& t, int x, int y, int w, int h) {
        return t.rect.X == x && t.rect.Y == y && t.rect.Width == w && t.rect.Height == h && t.flags == 72;
    };
    EXPECT_EQ(texts.texts[0].text, u"All found");
    EXPECT_TRUE(rectIs(texts.texts[0], 690, 240, 300, 100));
    EXPECT_EQ(texts.texts[1].text, u"Take");
    EXPECT_TRUE(rectIs(texts.texts[1], 695, 550, 300, 100));

    StartHog({{"index", "1"}, {"item1", "key"}});
    ASSERT_EQ(Items().GetRewardCount(), 1u);
    EXPECT_EQ(Items().GetReward(0).Start, vx::misc::IntVector(810, 400));
}

TEST_F(HogTest, TheEndPicturesLoadWithTheRoom)
{
    // Decoded in the frame the last find opens the panel, they made that
    // frame a long one: the room's start loads them.
    StartHog();
    // The panel must still be closed at this point, or the check would not show that the pictures
    // were loaded ahead of it. There are four of them: the background, the button and one icon for
    // each of the two rewards.
    ASSERT_FALSE(Items().IsRewardPanelShown());
    std::vector<const vx::graphics::CTexture*> pictures;
    for (const char* name : {"screens_hog_background", "screens_hog_button"})
        pictures.push_back(vx::graphics::CTextureManager::Instance().GetTexture(name));
    for (std::size_t i = 0; i < Items().GetRewardCount(); ++i) pictures.push_back(Items().GetReward(i).Icon);
    ASSERT_EQ(pictures.size(), 4u);
    for (const vx::graphics::CTexture* picture : pictures) {
        ASSERT_NE(picture, nullptr);
        ASSERT_NE(picture->GetSurface(), nullptr) << picture->GetName();
        EXPECT_TRUE(picture->GetSurface()->IsLoaded()) << picture->GetName();
    }
}

TEST_F(HogTest, ALoneSecondRewardTakesTheFirstSlot)
{
    StartHog({{"index", "1"}, {"prev_scene", "hall"}, {"item2", "lamp_reward"}});
    ASSERT_EQ(Items().GetRewardCount(), 1u);
    EXPECT_EQ(Items().GetReward(0).Object, &Object("room", "lamp_reward"));
    EXPECT_EQ(Items().GetReward(0).Label, u"Reward");
    Items().ShowRewardPanel();
    Items().GetRewardPanel().OnPointerMove({0, 0}, true);
    // Hovering is worked out when the pointer moves, so the pointer goes onto the button before
    // the click.
    Items().OnPointerMove({910, 540});
    ASSERT_TRUE(Items().GetRewardPanel().IsButtonHovered());
    Calls().clear();
    Click(910, 540);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"inventory.add lamp_reward"})) << "never a null object";
}

TEST_F(HogTest, TheRewardButton)
{
    StartHog();
    FindAll();
    ASSERT_TRUE(Items().IsRewardPanelShown());
    // The button (200 by 60) at (770, 520); its hover test is a quarter of
    // its width to the left of it.
    const struct Case {
        // The left and top edges count as inside, the right and bottom ones do not. The range is x
        // 720 to 919 and y 520 to 579: the button's full width of 200, shifted left by 50.
        int x, y;
        bool hovered;
    } hovers[] = {{720, 520, true}, {719, 520, false}, {919, 579, true}, {920, 520, false}, {760, 580, false}};
    for (const Case& c : hovers) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_FALSE(Minigames().OnPointerMove({c.x, c.y})) << "a move is never consumed";
        EXPECT_EQ(Items().GetRewardPanel().IsButtonHovered(), c.hovered);
    }
    EXPECT_FALSE(Click(100, 100)) << "off the button nothing happens";
    EXPECT_TRUE(Items().IsRewardPanelShown());

    vx::sound::CAudioManager& audio = vx::sound::CAudioManager::Instance();
    const int sounds = audio.GetPlayingSoundCount();
    Minigames().OnPointerMove({760, 540});
    Calls().clear();
    EXPECT_FALSE(Click(760, 540)) << "the press is not consumed";
    EXPECT_EQ(audio.GetPlayingSoundCount(), sounds + 2) << "one \"button_press\" per reward";
    EXPECT_EQ(Calls(), (std::vector<std::string>{"inventory.add key", "inventory.add lamp_reward"}));
    EXPECT_FALSE(Items().IsRewardPanelShown());
    EXPECT_TRUE(Items().GetRewardPanel().IsHiding());

    // Runs frames by the clock until the rewards have flown for 350 ms. The first one has then
    // moved 100 to the right and 365 down from its start at 760, 400.
    const std::int32_t start = Now();
    while (Now() - start < 350) Frame(50);
    EXPECT_EQ(Items().GetReward(0).Current, vx::misc::IntVector(860, 765));
    Calls().clear();
    Run(400, 50);
    EXPECT_TRUE(Items().IsClosing());
    // Exactly one call is expected, since the frames that follow the end of the flight must not
    // open the previous scene again.
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "views.open hall"), 1);
    EXPECT_EQ(hud->GetMode(), CHud::kSceneMode);
    // This frame completes the script block and deletes the scene. The member hog must not be used
    // after it, so the last checks go through Minigames().
    Frame();
    EXPECT_TRUE(Called("1.deleted") || Minigames().GetCreatedCount() == 0) << "the block completed and Reap ran";
    EXPECT_EQ(Minigames().GetActiveHog(), nullptr);
}

TEST_F(HogTest, WithoutRewardsTheButtonStillClosesTheScene)
{
    StartHog({{"index", "1"}, {"prev_scene", "hall"}});
    FindAll();
    Minigames().OnPointerMove({760, 540});
    Calls().clear();
    Click(760, 540);
    EXPECT_TRUE(Calls().empty()) << "nothing for the inventory";
    Run(800, 50);
    EXPECT_TRUE(Called("views.open hall"));
    EXPECT_EQ(Minigames().GetCreatedCount(), 0u);
}

TEST_F(HogTest, WithoutAPreviousSceneTheEndStillCompletesAndStays)
{
    StartHog({{"index", "1"}, {"item1", "key"}});
    FindAll();
    Minigames().OnPointerMove({760, 540});
    Click(760, 540);
    // Cleared after the click, so that the reward's inventory call is left out and only what the
    // end of the scene does is recorded.
    Calls().clear();
    Run(800, 50);
    EXPECT_EQ(env.CountLog("no \"prev_scene\""), 1);
    EXPECT_FALSE(Called("views.open none"));
    EXPECT_EQ(hud->GetMode(), CHud::kSceneMode) << "the mode still goes";
    EXPECT_EQ(Minigames().GetCreatedCount(), 0u) << "completed and deleted";
    EXPECT_EQ(views->GetTopView()->GetScene(), &Scene("room")) << "the player stays in the scene";
}

TEST_F(HogTest, WithoutTheButtonPictureAnyClickOnThePanelIsTheButton)
{
    // Has to be set before StartHog, which builds the scene that looks for the picture.
    writeButton = false;
    StartHog();
    EXPECT_EQ(env.CountLog("no texture 'screens_hog_button'"), 1);
    FindAll();
    Calls().clear();
    // No pointer move comes first, and 5, 5 lies well outside the usual button area. Without the
    // picture, neither hovering nor the place of the click matters.
    Click(5, 5);
    EXPECT_TRUE(Called("inventory.add key"));
    Run(800, 50);
    EXPECT_TRUE(Called("views.open hall"));
}

TEST_F(HogTest, WithoutAFontNoLabelIsDrawnAndPlayGoesOn)
{
    writeFont = false;
    StartHog();
    TextRecorder texts;
    env.Renderer().SetTextRender(&texts);
    env.BeginFrame();
    hog->DrawList(env.Renderer());
    EXPECT_TRUE(texts.texts.empty());
    FindAll();
    EXPECT_TRUE(Items().IsRewardPanelShown());
}

// ---- The misclick punishment ----

TEST_F(HogTest, FiveQuickMissesArePunished)
{
    // Five misses in a row are needed, each at most 500 ms after the one before. At 600 ms even
    // seven do not add up. In the last case there are five misses in all, but the find after the
    // third starts the count again and only two follow it.
    const struct Case {
        const char* what;
        std::vector<int> gaps; // ms before each miss; -1: a find instead
        bool punished;
    } cases[] = {
        {"400 ms apart", {0, 400, 400, 400, 400}, true},
        {"exactly 500 ms apart", {0, 500, 500, 500, 500}, true},
        {"600 ms apart", {0, 600, 600, 600, 600, 600, 600}, false},
        {"a find between", {0, 300, 300, -1, 300, 300}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartHog();
        UseDifficulty(2);
        for (int gap : c.gaps) {
            if (gap < 0) {
                EXPECT_TRUE(Click(300, 300));
                continue;
            }
            env.Step(gap);
            Minigames().OnMissedClick({10, 10});
        }
        EXPECT_EQ(Items().GetClickPunishment().IsActive(), c.punished);
        EXPECT_EQ(vx::graphics::CCursorManager::Instance().IsHidden(), c.punished);
        CProfileManager::Shutdown();
        // Ending the window ends the scene as well. The cursor manager is a single shared
        // instance, so a cursor left hidden here would spoil the next case.
        window.reset();
        EXPECT_FALSE(vx::graphics::CCursorManager::Instance().IsHidden()) << "the scene's end shows the cursor";
    }
}

TEST_F(HogTest, DuringThePunishmentEveryClickIsSwallowed)
{
    StartHog();
    UseDifficulty(2);
    for (int i = 0; i < 5; ++i) {
        env.Step(100);
        Minigames().OnMissedClick({10, 10});
    }
    ASSERT_TRUE(Items().GetClickPunishment().IsActive());
    // The same point is a valid find when no punishment runs, and the click returns true either
    // way. The effect count is what tells a swallowed click from a find.
    EXPECT_TRUE(Click(300, 300)) << "swallowed";
    EXPECT_EQ(Items().GetEffectCount(), 0u) << "nothing found";
    // 7900 ms is just short of the 8000 ms punishment, and the 200 ms run further down brings the
    // total to 8100 and ends it.
    Run(7900, 100);
    EXPECT_TRUE(Click(10, 10)) << "still swallowed before 8000 ms";
    Run(200, 100);
    EXPECT_FALSE(Items().GetClickPunishment().IsActive());
    EXPECT_FALSE(vx::graphics::CCursorManager::Instance().IsHidden());
    EXPECT_TRUE(Click(300, 300)) << "a find again";
    EXPECT_EQ(Items().GetEffectCount(), 1u);
}

} // namespace
} // namespace game::minitest
