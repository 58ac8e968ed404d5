/*
 * Connects the item list to the minigame interface: the scene's arguments become a list to search,
 * and input, frame updates, drawing and saving are passed on to it. Init has to run first, since
 * it empties the list, collects the rewards and then builds the items. Once the list is closing,
 * pointer input and drawing stop here, while Update is still passed on. The list itself calls
 * Leave at the end, which takes down the HUD mode and opens the previous scene.
 */
#include "game/play/minigame/Hog.h"

#include "core/log/Log.h"
#include "core/text/StringTable.h"
#include "game/play/views/ViewManager.h"
#include "game/play/window/GameWindow.h"
#include "graphics/font/FontManager.h"
#include "scene/QuestLevel.h"
#include "scene/Scene.h"
#include "scene/SceneObject.h"
#include "scene/scripts/ScriptRecords.h"
#include "sound/SoundPlayer.h"

#include <cstring>

namespace game {

namespace {

constexpr const char* kFontName = "font_24";
constexpr const char* kSaveTag = "Hog";

bool Contains(const ka::KeyString& text, const char* part) { return std::strstr(text.CStr(), part) != nullptr; }

} // namespace

void CHog::Init()
{
    // Restoring a scene must not sound.
    const vx::sound::CSoundPlayerSuppressor silent;
    // Emptied before the arguments are read, because AddReward appends: a second Init would
    // otherwise keep the rewards of the first.
    m_Items.Reset(*this);
    ka::CScene* scene = GetScene();
    const ka::MinigameArgument* arguments = GetArguments();
    for (std::size_t i = 0; i < GetArgumentCount(); ++i) {
        const ka::KeyString& key = arguments[i].GetKey();
        const ka::KeyString& value = arguments[i].GetValue();
        if (Contains(key, "leave_area")) {
            m_LeaveObject = scene ? scene->FindObject(value) : nullptr;
        } else if (Contains(key, "index")) {
            m_Index = ParseLeadingInt(value.CStr());
        } else if (!Contains(key, "prev_scene")) {
            bool reward = false;
            // The key only has to contain "item1" or "item2", so a longer key around it matches
            // too. A key with neither is skipped without a log line.
            for (int n = 1; n <= static_cast<int>(CHogItemManager::kMaxRewards) && !reward; ++n) {
                const std::string digit = "item" + std::to_string(n);
                reward = Contains(key, digit.c_str());
            }
            if (!reward) continue;
            ka::CSceneObject* object = scene ? scene->FindObject(value) : nullptr;
            if (!object) {
                vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning,
                                                 "hog: no reward object '%s' in the scene", value.CStr());
                continue;
            }
            const CGameWindow* window = CGameWindow::Instance();
            const char16_t* text =
                window ? vx::core::CStringTable::Instance().GetString(window->GetQuestItemLabel(value.CStr()))
                       : nullptr;
            // A reward without a label text is still given out, just with an empty caption.
            m_Items.AddReward(object, text ? text : u"");
        } else {
            const ka::CQuestLevel* level = scene ? scene->GetLevel() : nullptr;
            m_PreviousScene = level ? level->FindScene(value.ToView()) : nullptr;
        }
    }
    m_Font = vx::core::CFontManager::Instance().FindFont(kFontName);
    if (!m_Font)
        vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning, "hog: no font '%s', no labels are drawn",
                                         kFontName);
    // Built after the loop so that the order of the arguments does not matter: the index selects
    // the objects by name, and the final number of rewards sets their spacing in the panel.
    if (scene) m_Items.BuildItems(m_Index, *scene, m_Font);
}

ka::CSceneObject* CHog::GetHintObject(const char*)
{
    if (m_HintLookupLock) return nullptr;
    ka::CSceneObject* object = m_Items.GetRandomHintObject();
    return object ? object : m_LeaveObject;
}

void CHog::Update() { m_Items.Update(); }

void CHog::Draw(vx::graphics::CRenderer& renderer)
{
    if (!m_Items.IsClosing()) m_Items.Draw(renderer);
}

void CHog::DrawList(vx::graphics::CRenderer& renderer)
{
    if (!m_Items.IsClosing()) m_Items.DrawList(renderer);
}

bool CHog::OnPointerDown(const vx::misc::IntVector& point)
{
    if (m_Items.IsClosing()) return false;
    if (!m_Items.OnPointerDown(point)) return false;
    ka::CScene* scene = GetScene();
    // Asked for on every consumed press, which includes one swallowed by the click punishment, not
    // just a find.
    if (scene && scene->GetLevel()) scene->GetLevel()->RequestSave();
    return true;
}

bool CHog::OnPointerMove(const vx::misc::IntVector& point)
{
    if (m_Items.IsClosing()) return false;
    return m_Items.OnPointerMove(point);
}

void CHog::SetView(ka::CSceneView* view)
{
    CMinigame::SetView(view);
    if (CGameWindow* window = CGameWindow::Instance()) window->EnterHogMode();
}

void CHog::Save(ka::CSaveWriter& writer) const
{
    // Load reads the tag, the version and the item values in this same order, so a change here
    // needs the same change there and a new version number.
    writer.WriteName(ka::KeyString(kSaveTag));
    writer.WriteInt32(CHogItemManager::kSaveVersion);
    m_Items.Save(writer);
}

bool CHog::Load(ka::CSaveReader& reader)
{
    const ka::KeyString tag = reader.ReadName();
    const std::int32_t version = reader.ReadInt32();
    if (reader.Failed() || !(tag == kSaveTag) || version != CHogItemManager::kSaveVersion) {
        vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning,
                                         "hog: the saved state is not a \"Hog\" record of version 4");
        return false;
    }
    return m_Items.Load(reader);
}

ka::KeyString CHog::GetSaveKey() const
{
    ka::KeyString key = CMinigame::GetSaveKey();
    // Keeps the records of scenes with different indices apart: index 3 adds "3" to the base key.
    key.Append(std::to_string(m_Index).c_str());
    return key;
}

void CHog::Leave(bool popMode)
{
    CGameWindow* window = CGameWindow::Instance();
    // Done before the previous scene is checked, so the HUD leaves the mode even when the player
    // has to stay.
    if (popMode && window) window->LeaveHogMode();
    if (!m_PreviousScene) {
        vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning,
                                         "hog: no \"prev_scene\" to return to: the player stays in '%s'",
                                         GetScene() ? GetScene()->GetName().CStr() : "");
        return;
    }
    if (window) window->GetViewManager().OpenScene(m_PreviousScene);
}

} // namespace game
