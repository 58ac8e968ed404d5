// The demo quest on the real services, driven as the game will drive it: a
// small host opens the start scene, clicks by object name or position, steps
// time, keeps the save image the level asks for, reloads it and continues.
// The host stands in for the game's "open_scene", "complete_level" and
// "update_minigame" and for its "doska" puzzle, the study's notice board.
// The quest runs from its XML, from the loose images and
// from the demo's game.pack (the images used in place, read-only mapped), and
// the three runs must agree byte for byte.
#include "core/pack/PackFileSystem.h"
#include "tests/scene/block_fixture.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <string_view>

using namespace ka;
using namespace ka::test;

namespace {

enum class Source { Xml, LooseImages, Pack };

// What the game window will be to the level: the scene on screen, the saved
// image it keeps, and whether the level asked to be completed.
class QuestHost final : public CSavableState {
public:
    // The level being played (the host hands itself as the scripts' owner).
    CQuestLevel* level = nullptr;
    CScene* shown = nullptr;
    bool completed = false;
    std::vector<std::uint8_t> image;
    int saves = 0;

    void Show(CScene* scene)
    {
        if (shown) shown->Close();
        shown = scene;
        if (shown) shown->Open();
    }
    // Captures the level's whole state as the game's save file would.
    bool SaveState() override
    {
        CSaveWriter w;
        w.Allocate(level->GetStateSize());
        level->SaveState(w);
        if (w.Failed()) return false;
        image.assign(w.GetData(), w.GetData() + w.GetSize());
        ++saves;
        return true;
    }
};

QuestHost& HostOf(const scripts::CCommandBase& command) { return *static_cast<QuestHost*>(command.GetOwner()); }

// The game's exit: the scene named by the block takes the screen.
class HostOpenScene final : public scripts::CCommandBase {
public:
    HostOpenScene(const scripts::CommandNode& node, CScene* scene, void* owner) : CCommandBase(scene, owner)
    {
        HostOf(*this).Show(scene->GetLevel()->FindScene(scripts::ParameterValue(node, 0)));
        Finish();
    }
    void Update() override {}
};

class HostCompleteLevel final : public scripts::CCommandBase {
public:
    HostCompleteLevel(const scripts::CommandNode&, CScene* scene, void* owner) : CCommandBase(scene, owner)
    {
        HostOf(*this).completed = true;
        Finish();
    }
    void Update() override {}
};

// The game's way of starting a close-up's puzzle, which the test puzzle does
// not need.
class HostUpdateMinigame final : public scripts::CCommandBase {
public:
    HostUpdateMinigame(const scripts::CommandNode&, CScene* scene, void* owner) : CCommandBase(scene, owner)
    {
        Finish();
    }
    void Update() override {}
};

class DemoQuestTest : public BlockTest {
protected:
    void SetUp() override
    {
        BlockTest::SetUp();
        CCommandRegistry::Instance().Register("open_scene", Make<HostOpenScene>);
        CCommandRegistry::Instance().Register("complete_level", Make<HostCompleteLevel>);
        CCommandRegistry::Instance().Register("update_minigame", Make<HostUpdateMinigame>);
        CMinigameRegistry::Instance().Register(
            "doska", [](const vx::misc::CHashedString&) -> CMinigameBase* { return new TestPuzzle; });
    }

    static std::string Demo(const char* file)
    {
        return vx::test::ReadFileBytes(std::string(VX_DEMO_DATA_DIR) + "/properties/" + file);
    }
    // Loads the quest data and the scripts from that source. A run from the
    // pack stays on it, so it is the last of a test.
    void LoadData(Source source)
    {
        NewLevel(nullptr);
        if (source == Source::Pack) {
            vx::core::CPackFileSystem::Init(VX_DEMO_DIR, "");
        } else if (source == Source::LooseImages) {
            env.WriteFile("properties/quest.bindump", Demo("quest.bindump"));
            env.WriteFile("properties/quest_script.bindump", Demo("quest_script.bindump"));
        } else {
            env.WriteFile("properties/quest.xml", Demo("quest.xml"));
        }
        CQuestData::Instance().Load();
        CScriptManager::Instance().Load();
        const bool built = source == Source::Xml;
        EXPECT_EQ(CQuestData::Instance().IsBuilt(), built);
        EXPECT_EQ(CScriptManager::Instance().IsBuilt(), built);
        if (source == Source::Pack) {
            ASSERT_TRUE(vx::core::CPackFileSystem::Instance().IsPackOpen());
        }
    }
    // The fixture's level is replaced (the old one goes first: its scenes
    // point into the data).
    void NewLevel(std::unique_ptr<CQuestLevel> next)
    {
        host.shown = nullptr;
        level = std::move(next);
        host.level = level.get();
    }
    bool StartLevel(const char* id, const char* startScene)
    {
        NewLevel(CQuestLevel::Create(id, &host, &host));
        if (!level) return false;
        level->StartScripts();
        host.Show(level->FindScene(startScene));
        return level->GetScripts() != nullptr;
    }
    // A fresh level of that id with the image loaded and started, before any
    // scene is shown; false when the image is refused.
    bool Reload(const char* id, const std::vector<std::uint8_t>& image)
    {
        NewLevel(CQuestLevel::Create(id, &host, &host));
        if (!level || !level->LoadState(image.data(), static_cast<std::int32_t>(image.size()))) return false;
        level->StartScripts();
        return true;
    }

    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Steps until the scripts are idle (at most 10 seconds of frames).
    bool Settle()
    {
        for (int i = 0; i < 600 && Busy() > 0; ++i) Frame();
        Frames(2);
        return Busy() == 0;
    }
    bool ClickName(const char* object, const char* held = "")
    {
        return Click(object, held, host.shown->GetName().CStr());
    }
    bool ClickAt(int x, int y, const char* held = "")
    {
        return host.shown->OnClick(vx::misc::IntVector{x, y}, KeyString(held));
    }
    std::string Shown() const { return host.shown ? host.shown->GetName().CStr() : "(none)"; }

    // The first level from its start to its end, by clicks; the save images
    // after taking the lantern and at the end.
    struct FirstLevelRun {
        std::vector<std::uint8_t> afterLantern, atEnd;
    };
    FirstLevelRun PlayFirstLevel()
    {
        FirstLevelRun run;
        EXPECT_TRUE(StartLevel("demo_level", "hall"));
        if (!level) return run;
        Frames(10);
        EXPECT_TRUE(ClickName("door")) << "the door is an exit to the close-up";
        EXPECT_EQ(Shown(), "lantern_closeup");
        EXPECT_FALSE(ClickName("hook", "hall/lantern")) << "the hook waits for the lantern to be taken";
        host.Show(level->FindScene("hall"));
        EXPECT_TRUE(ClickName("lantern"));
        EXPECT_FALSE(ClickName("lantern")) << "busy while the lantern fades";
        EXPECT_TRUE(Settle());
        EXPECT_GT(host.saves, 0) << "the end of the chain asked for a save";
        run.afterLantern = host.image;
        EXPECT_TRUE(ClickName("door"));
        EXPECT_TRUE(ClickName("hook", "hall/lantern"));
        EXPECT_TRUE(Settle());
        EXPECT_TRUE(host.completed) << "the hook completes the level";
        run.atEnd = host.image;
        return run;
    }

    QuestHost host;
};

TEST_F(DemoQuestTest, ClicksCompleteTheFirstLevelAlikeFromXmlLooseImagesAndThePack)
{
    std::vector<FirstLevelRun> runs;
    for (Source source : {Source::Xml, Source::LooseImages, Source::Pack}) {
        SCOPED_TRACE(static_cast<int>(source));
        LoadData(source);
        host = QuestHost{};
        runs.push_back(PlayFirstLevel());
        ASSERT_TRUE(host.completed);
        ASSERT_FALSE(runs.back().afterLantern.empty());
        EXPECT_NE(runs.back().afterLantern, runs.back().atEnd);
        // Both images are used in place from the archive's read-only
        // mapping: a write into them would have faulted by now.
        if (source == Source::Pack) {
            auto& pack = vx::core::CPackFileSystem::Instance();
            for (auto [file, image] : {std::pair{"properties/quest.bindump", CQuestData::Instance().GetImage()},
                                       {"properties/quest_script.bindump", CScriptManager::Instance().GetImage()}}) {
                const void* entry = pack.Read(file);
                EXPECT_EQ(static_cast<const void*>(image), entry) << file;
                pack.Release(entry);
            }
        }
    }
    for (std::size_t i = 1; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].afterLantern, runs[0].afterLantern) << i;
        EXPECT_EQ(runs[i].atEnd, runs[0].atEnd) << i;
    }
}

TEST_F(DemoQuestTest, ASavedFirstLevelReloadsSavesTheSameAndPlaysOn)
{
    LoadData(Source::Xml);
    const FirstLevelRun run = PlayFirstLevel();
    ASSERT_FALSE(run.afterLantern.empty());

    host = QuestHost{};
    ASSERT_TRUE(Reload("demo_level", run.afterLantern));
    EXPECT_EQ(Save(), run.afterLantern) << "save, load and save again";
    host.Show(level->FindScene("hall"));
    EXPECT_FALSE(ClickName("lantern")) << "the lantern was taken before the save";
    EXPECT_TRUE(ClickName("door"));
    EXPECT_TRUE(ClickName("hook", "hall/lantern"));
    EXPECT_TRUE(Settle());
    EXPECT_TRUE(host.completed);
    EXPECT_EQ(host.image, run.atEnd);
}

// The manor: nested groups, both logic blocks, an exit with commands, a
// cycle, a video and the study's board, whose puzzle is made when its
// close-up opens and whose end takes the paper off the study's wall, from
// the XML and the images alike.
TEST_F(DemoQuestTest, TheManorRunsAlikeFromXmlAndImagesAndItsStateRoundTrips)
{
    std::vector<std::vector<std::uint8_t>> states;
    for (Source source : {Source::Xml, Source::LooseImages}) {
        SCOPED_TRACE(static_cast<int>(source));
        LoadData(source);
        host = QuestHost{};
        ASSERT_TRUE(StartLevel("demo_manor", "gallery"));
        for (const char* scene : {"gallery", "cellar", "study", "chest_closeup"})
            EXPECT_NE(level->FindScene(scene), nullptr) << scene;
        Settle();
        const std::vector<std::uint8_t> before = Save();
        EXPECT_TRUE(ClickName("lantern"));
        EXPECT_TRUE(Settle());
        EXPECT_TRUE(ClickName("button")) << "a member of the shelf group";
        EXPECT_TRUE(Settle());
        EXPECT_TRUE(ClickName("study_door"));
        EXPECT_TRUE(Settle());
        EXPECT_EQ(Shown(), "study");
        EXPECT_TRUE(Puzzles().empty()) << "the board's puzzle waits for its close-up";
        EXPECT_TRUE(ClickName("puzzle"));
        EXPECT_TRUE(Settle());
        EXPECT_EQ(Shown(), "study_papers");
        auto& board = Get<scripts::CMinigameBlock>(BlockKind::Minigame, 0, "study_papers");
        ASSERT_EQ(Puzzles().size(), 1u);
        EXPECT_EQ(board.GetMinigame(), Puzzles().back().get());
        TestPuzzle::completeOnSolve = true;
        board.Execute();
        TestPuzzle::completeOnSolve = false;
        EXPECT_TRUE(Settle());
        EXPECT_TRUE(board.IsCompleted());
        host.Show(level->FindScene("study"));
        EXPECT_TRUE(level->FindObjectByPath("study/puzzle")->HasFlag(kObjectHidden));
        EXPECT_FALSE(ClickName("puzzle")) << "the paper is gone with its board";
        Puzzles().clear();
        states.push_back(Save());
        EXPECT_NE(states.back(), before) << "the clicks are in the saved state";
    }
    EXPECT_EQ(states[1], states[0]);

    host = QuestHost{};
    ASSERT_TRUE(Reload("demo_manor", states[0]));
    EXPECT_EQ(Save(), states[0]);
}

// Damaged quest data: the system's message or a log line, the program goes
// on without the level, and nothing is saved.
TEST_F(DemoQuestTest, DamagedQuestDataIsRefusedWithItsMessage)
{
    const std::string quest = Demo("quest.bindump"), scripts = Demo("quest_script.bindump");
    const std::string xml = Demo("quest.xml");
    std::string wrongMagic = quest;
    wrongMagic[0] ^= 0x5a;
    std::string wrongScriptMagic = scripts;
    wrongScriptMagic[0] ^= 0x5a;
    struct Case {
        const char* what;
        const char* file;
        std::string bytes;
        const char* message; // in a box; in the log for the XML
    };
    const Case cases[] = {
        {"truncated quest image", "properties/quest.bindump", quest.substr(0, quest.size() / 2), "corrupt"},
        {"quest image of another magic", "properties/quest.bindump", wrongMagic, "corrupt"},
        {"truncated script image", "properties/quest_script.bindump", scripts.substr(0, scripts.size() / 2),
         "quest_script.bindump has incompatible version."},
        {"script image of another magic", "properties/quest_script.bindump", wrongScriptMagic,
         "quest_script.bindump has incompatible version."},
        {"malformed XML", "properties/quest.xml", xml.substr(0, xml.find("<scene_content guid=\"2\">") + 30),
         "stopped at line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewLevel(nullptr);
        env.ClearMessageBoxes();
        std::filesystem::remove_all(env.Folder().Path() / "properties");
        if (std::string_view(c.file).ends_with(".bindump")) {
            env.WriteFile("properties/quest.bindump", quest);
            env.WriteFile("properties/quest_script.bindump", scripts);
        }
        env.WriteFile(c.file, c.bytes);
        CQuestData::Instance().Load();
        CScriptManager::Instance().Load();
        host = QuestHost{};
        const bool started = StartLevel("demo_level", "hall");
        EXPECT_FALSE(started);
        if (level) {
            // A level without its scripts plays nothing and is never busy.
            EXPECT_FALSE(level->IsBusy());
            EXPECT_FALSE(ClickAt(700, 640)) << "the lantern";
            for (int i = 0; i < 5; ++i) {
                env.Step(16);
                level->Update();
            }
        }
        EXPECT_EQ(host.saves, 0);
        std::string shown;
        for (const auto& box : env.MessageBoxes()) shown += box.text + "\n";
        if (std::string_view(c.file).ends_with(".xml"))
            EXPECT_GT(env.CountLog(c.message), 0);
        else
            EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
    }
}

// A save image cut short is refused whole: the level stays as it was, plays
// on, and the host's save is only ever replaced by a whole state.
TEST_F(DemoQuestTest, ASaveCutShortLeavesTheLevelAndTheSaveAsTheyWere)
{
    LoadData(Source::Xml);
    const FirstLevelRun run = PlayFirstLevel();
    ASSERT_FALSE(run.afterLantern.empty());
    for (std::size_t cut : {std::size_t{0}, std::size_t{1}, run.afterLantern.size() / 2, run.afterLantern.size() - 1}) {
        SCOPED_TRACE(cut);
        host = QuestHost{};
        NewLevel(CQuestLevel::Create("demo_level", &host, &host));
        ASSERT_NE(level, nullptr);
        const std::vector<std::uint8_t> fresh = Save();
        const std::vector<std::uint8_t> shortImage(run.afterLantern.begin(), run.afterLantern.begin() + cut);
        EXPECT_FALSE(level->LoadState(shortImage.data(), static_cast<std::int32_t>(shortImage.size())));
        EXPECT_EQ(Save(), fresh) << "the refused load changed nothing";
        EXPECT_EQ(host.saves, 0);
        level->StartScripts();
        host.Show(level->FindScene("hall"));
        EXPECT_TRUE(ClickName("lantern")) << "the level plays on";
        EXPECT_TRUE(Settle());
        ASSERT_GT(host.saves, 0);
        const std::vector<std::uint8_t> saved = host.image;
        EXPECT_TRUE(Reload("demo_level", saved)) << "the next save is a whole state";
        EXPECT_EQ(Save(), saved);
    }
}

} // namespace
