#pragma once
// The game's script commands on a test level with named objects, run for a
// real game window with the real view manager, minigame manager and HUD
// (hand, inventory, speech line, diary); the cut-scene player and the saved
// game note what reaches them. Commands are made through the registry from
// command nodes built in memory, as the script image lays them out. The
// string table holds "text <id>" for the ids the tests say.
#include "core/text/StringTable.h"
#include "game/play/commands/GameCommands.h"
#include "game/play/hud/BubbleHelp.h"
#include "game/play/hud/Hand.h"
#include "game/play/hud/Hud.h"
#include "game/play/hud/Inventory.h"
#include "game/play/music/MusicPlayer.h"
#include "game/play/saves/SavedGame.h"
#include "game/play/story/CutscenePlayer.h"
#include "game/play/views/ViewManager.h"
#include "game/play/views/ViewSwitcher.h"
#include "game/play/window/GameWindow.h"
#include "scene/scripts/CommandRegistry.h"
#include "tests/game/play/play_fixture.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace game::test {

// "room" (the start scene) holds the named objects; "nook" is a close-up of
// 800 by 600; "yard" and "porch" are main scenes, "porch" the back neighbour
// of "room" in arrows.xml.
inline std::string CommandsQuest(const std::string& roomScripts = "", const std::string& nookScripts = "")
{
    std::string room = ImageXml("key", 100, 100, 50, 50) + ImageXml("lamp", 200, 100, 50, 50, "lamp_icon") +
                       ImageXml("lamp_icon", 300, 100, 20, 20) + ImageXml("bag", 400, 100, 50, 50, "!") +
                       ClipXml("layered", "layers", "") + ClipXml("deep", "deep_layers", "") + ClipXml("bare", "", "") +
                       ClipXml("walker", "walk", "", 0, true) + ClipXml("torch_look", "layers", "") +
                       AreaXml("torch", 500, 500, 40, 40) + AreaXml("twin", 10, 10, 5, 5) +
                       AreaXml("twin", 20, 20, 5, 5) + ClipXml("glint", "layers", "hog_effect") +
                       ImageXml("clip_tort_aura", 50, 50, 10, 10) + AreaXml("nook_spot", 900, 900, 50, 50);
    // Twenty objects that fill the inventory.
    for (int i = 0; i < 20; ++i) room += AreaXml("cell" + std::to_string(i), 1000.0f + 10.0f * i, 10, 5, 5);
    // The torch's hint names the clip object it is carried as.
    const std::string torchHint = "hint=\"torch_look\" ";
    room.insert(room.find("<area id=\"torch\"") + 6, torchHint);
    return PlayLevelXml({{"room", "R", room, roomScripts, 1},
                         {"nook", "N", ImageXml("shelf", 400, 300, 50, 50), nookScripts, 2, "800 600"},
                         {"yard", "Y", ClipXml("yard_glint", "layers", "hog_effect"), ""},
                         {"porch", "P", ImageXml("step", 100, 100, 10, 10), ""}});
}

inline constexpr const char* kCommandsArrows =
    R"(<?xml version="1.0"?><arrows><scene id="room" back="porch"/></arrows>)";

// A command node of the script image: keyword, then (name, value) parameters.
class CommandBytes {
public:
    CommandBytes(const char* keyword, const std::vector<std::pair<std::string, std::string>>& parameters)
        : m_Bytes(ka::kCommandNodeSize + ka::kCommandParameterSize * (parameters.empty() ? 0 : parameters.size() - 1))
    {
        const auto size = static_cast<std::uint32_t>(m_Bytes.size()), kind = 2u,
                   count = static_cast<std::uint32_t>(parameters.size());
        std::memcpy(m_Bytes.data(), &size, 4);
        std::memcpy(m_Bytes.data() + 4, &kind, 4);
        Put(8, keyword);
        std::memcpy(m_Bytes.data() + 104, &count, 4);
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            Put(108 + ka::kCommandParameterSize * i, parameters[i].first);
            Put(108 + ka::kCommandParameterSize * i + ka::kSavedNameSize, parameters[i].second);
        }
    }
    const ka::scripts::CommandNode& Node() const
    {
        return *reinterpret_cast<const ka::scripts::CommandNode*>(m_Bytes.data());
    }

private:
    void Put(std::size_t at, const std::string& text)
    {
        ka::KeyString name(text.c_str());
        name.ComputeHash();
        std::memcpy(m_Bytes.data() + at, &name, sizeof name);
    }
    std::vector<unsigned char> m_Bytes;
};

// Parameters by position only (names empty).
inline std::vector<std::pair<std::string, std::string>> Values(const std::vector<std::string>& values)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const std::string& v : values) out.emplace_back("p", v);
    return out;
}

struct CutsceneState {
    bool busy = false;
    bool done = true;
    std::vector<std::string> played;
};

class NotingCutscenes final : public CCutscenePlayer {
public:
    explicit NotingCutscenes(CutsceneState& s) : S(s) {}
    void Play(const char* name) override
    {
        S.played.emplace_back(name);
        S.done = false;
    }
    bool IsDone() const override { return S.done; }
    bool IsBusy() const override { return S.busy; }
    CutsceneState& S;
};

class NotingSaves final : public CSavedGame {
public:
    explicit NotingSaves(int& builds) : m_Builds(builds) {}
    bool Build(const Game&, ka::CSaveWriter&) override { return ++m_Builds, true; }
    void Write(const ka::CSaveWriter&, vx::gui::CBaseWindow*) override {}
    LoadResult Load(const Game&) override { return LoadResult::None; }

private:
    int& m_Builds;
};

class CommandsTest : public PlayTest {
public:
    void SetUp() override
    {
        // The hand's fallback icon.
        extraPictures = {"icons_test"};
        PlayTest::SetUp();
        ka::test::Marks().clear();
        ka::CCommandRegistry::Instance().Register("mark", ka::test::Make<ka::test::MarkCommand>);
        RegisterGameCommands();
        env.WriteFile("properties/arrows.xml", kCommandsArrows);
        std::string strings = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<strings>";
        for (int id : {1, 2, 3, 5, 6, 7, 12, 55, 56, 396, 397, 398})
            strings += "<string id=\"" + std::to_string(id) + "\">text " + std::to_string(id) + "</string>";
        env.WriteFile("properties/strings.xml", strings + "</strings>\n");
        vx::core::CStringTable::Instance().Load();
    }
    void TearDown() override
    {
        window.reset();
        CMusicPlayer::Destroy();
        PlayTest::TearDown();
    }

    void Start(const std::string& quest = CommandsQuest())
    {
        window.reset();
        LoadQuest(quest);
        CGameWindow::Parts parts;
        parts.Cutscenes = std::make_unique<NotingCutscenes>(cutscenes);
        parts.SavedGame = std::make_unique<NotingSaves>(saveBuilds);
        window = new CGameWindow(std::move(parts));
        ASSERT_TRUE(window->StartLevel("L"));
        Frame();
        hud = &window->GetHud();
    }
    void Frame(int ms = 16)
    {
        env.Step(ms);
        window->Update();
    }

    // The command of the keyword, made in that scene for the window; null
    // when the registry made none.
    std::unique_ptr<ka::scripts::CCommandBase> Make(const char* keyword,
                                                    const std::vector<std::pair<std::string, std::string>>& parameters,
                                                    const char* scene = "room")
    {
        const CommandBytes bytes(keyword, parameters);
        return ka::CCommandRegistry::Instance().CreateCommand(bytes.Node(), &Scene(scene), window.get());
    }
    std::unique_ptr<ka::scripts::CCommandBase> Run(const char* keyword, const std::vector<std::string>& values,
                                                   const char* scene = "room")
    {
        return Make(keyword, Values(values), scene);
    }
    // Updates the command once per frame of ms; the frames it took to finish
    // (0: at once), or -1 when it had not after `limit`.
    int FramesToFinish(ka::scripts::CCommandBase& command, int ms, int limit = 200)
    {
        for (int frame = 0; frame <= limit; ++frame) {
            if (command.IsFinished()) return frame;
            env.Step(ms);
            command.Update();
        }
        return -1;
    }
    ka::CScene& Scene(const char* name) const
    {
        ka::CScene* scene = window->GetLevel()->FindScene(name);
        EXPECT_NE(scene, nullptr) << name;
        return *scene;
    }
    ka::CSceneObject& Object(const char* name, const char* scene = "room") const
    {
        ka::CSceneObject* object = Scene(scene).FindObject(name);
        EXPECT_NE(object, nullptr) << name;
        return *object;
    }
    CViewManager& Views() { return window->GetViewManager(); }
    std::string TopScene()
    {
        const ka::CScene* s = Views().GetTopView()->GetScene();
        return s ? s->GetName().CStr() : "none";
    }
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> out;
        // The test levels carry no hint marker clip, whose box the HUD shows.
        for (const auto& box : env.MessageBoxes())
            if (box.text != "Can't load clip 'clip_hint_bum'.") out.push_back(box.caption + " / " + box.text);
        return out;
    }

    // What the speech line shows now ("" when nothing), the bubble marked.
    std::string Shown()
    {
        CBubbleHelp& bubble = hud->GetBubble();
        if (!bubble.HasText()) return "";
        std::string text;
        for (char16_t c : bubble.GetText()) text += static_cast<char>(c);
        return (bubble.GetMode() == CBubbleHelp::kBubble ? "bubble " : "") + text;
    }
    void Hush() { hud->GetBubble().Hide(); }
    CInventory& Inventory() { return hud->GetInventory(); }
    CHand& Hand() { return hud->GetHand(); }

    CutsceneState cutscenes;
    int saveBuilds = 0;
    CHud* hud = nullptr;
    boost::intrusive_ptr<CGameWindow> window;
};

} // namespace game::test
