/*
 * Sorts scene objects into named groups from the arguments and lets the player empty them.
 * Progress travels as flags on the objects: a press sets kFound and starts a fade, the end of the
 * fade sets kGone, and the object's group sees that flag in a later update and drops the object.
 * An emptied group settles for a moment, and once all groups are done Update solves the puzzle,
 * one time.
 */
#include "game/minigames/HogMinigame.h"

#include "core/log/Log.h"
#include "core/text/StringTable.h"
#include "game/minigames/PuzzleCommon.h"
#include "scene/Scene.h"
#include "scene/SceneObject.h"
#include "scene/scripts/ScriptRecords.h"
#include "sound/SoundPlayer.h"

#include <algorithm>
#include <cstring>

namespace game {

namespace {

constexpr std::uint16_t kHidden = 2;

std::u16string Widen(const std::string& text)
{
    // Counts are ASCII digits.
    return std::u16string(text.begin(), text.end());
}

} // namespace

// ---- A fade ----

void FoundObjectFade::Update(float dt)
{
    Elapsed += dt;
    // Alpha is 0.7 after 0.1 seconds. A long last frame can take it below 0, as 0.35 seconds gives
    // -0.05, but the same call then hides the object.
    Object->SetAlpha(1.0f - 3.0f * Elapsed);
    if (Elapsed <= kSeconds) return;
    Object->AddFlags(CHogMinigame::kGone | kHidden);
    Done = true;
}

// ---- A group ----

void CHogItemGroup::AddObject(ka::CSceneObject* object)
{
    if (object->HasFlag(CHogMinigame::kFound | CHogMinigame::kGone)) return;
    m_Objects.push_back(object);
    // A system group does not make its objects pressable. They still count, though: the group is
    // not done until each of them has kGone.
    if (!m_System) object->AddFlags(CHogMinigame::kTarget);
}

void CHogItemGroup::SetLabel(const std::u16string& label)
{
    m_Label = label;
    UpdateShownText();
}

void CHogItemGroup::UpdateShownText()
{
    m_Shown = m_Objects.empty() ? m_Label : m_Label + u" (" + Widen(std::to_string(m_Objects.size())) + u")";
}

void CHogItemGroup::Update(float dt)
{
    const auto gone = std::find_if(m_Objects.begin(), m_Objects.end(),
                                   [](const ka::CSceneObject* o) { return o->HasFlag(CHogMinigame::kGone); });
    // One object leaves per call, so two that went together take two frames. A group that never
    // held an object does not settle and is done from the start.
    if (gone != m_Objects.end()) {
        m_Objects.erase(gone);
        UpdateShownText();
        if (m_Objects.empty()) m_Settling = true;
    }
    if (!m_Settling) return;
    m_SettleTime += dt;
    if (m_SettleTime > kSettleSeconds) {
        m_SettleTime = 0.0f;
        m_Settling = false;
    }
}

// ---- The search ----

CHogMinigame::CHogMinigame() = default;

CHogMinigame::~CHogMinigame() = default;

void CHogMinigame::Init()
{
    const vx::sound::CSoundPlayerSuppressor silent;
    ka::CScene* scene = GetScene();
    if (!scene) return;
    int index = 0;
    for (const auto& object : scene->GetObjects()) m_ObjectsByIndex[index++] = object.get();

    const ka::MinigameArgument* arguments = GetArguments();
    for (std::size_t i = 0; i < GetArgumentCount(); ++i) {
        const char* key = arguments[i].GetKey().CStr();
        const std::string value = arguments[i].GetValue().CStr();
        // The title, as every puzzle has one, names no object.
        if (std::strcmp(key, "text") == 0) continue;
        if (!std::strstr(key, "item") && !std::strstr(key, "system")) {
            auto& group = m_Groups[value];
            // The lookup above has already inserted the entry, so the size includes the new group
            // and the first one gets slot 0.
            if (!group)
                group = std::make_unique<CHogItemGroup>(value.find("system") != std::string::npos,
                                                        static_cast<int>(m_Groups.size()) - 1);
            ka::CSceneObject* object = scene->FindObject(key);
            if (!object) {
                vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning,
                                                 "hog_me: no object '%s' in scene '%s'; group '%s' goes without it",
                                                 key, scene->GetName().CStr(), value.c_str());
                continue;
            }
            // Found less than a fade before a save: it was saved with 16 alone.
            if (object->HasFlag(kFound) && !object->HasFlag(kGone)) object->AddFlags(kGone | kHidden);
            group->AddObject(object);
            continue;
        }
        // Here the key names a group and the value is the number of its label: after key_1 =
        // item_1, the argument item_1 = 12 gives that group string 12. The label has to follow an
        // object argument of its group, as an unknown group is skipped.
        const auto group = m_Groups.find(key);
        if (group == m_Groups.end()) continue;
        const char16_t* label = vx::core::CStringTable::Instance().GetString(ParseLeadingInt(value.c_str()));
        group->second->SetLabel(label ? label : u"");
    }
}

const CHogItemGroup* CHogMinigame::FindGroup(const std::string& name) const
{
    const auto it = m_Groups.find(name);
    return it == m_Groups.end() ? nullptr : it->second.get();
}

bool CHogMinigame::OnPointerDown(const vx::misc::IntVector& point)
{
    const vx::misc::IntVector at = ToScenePoint(*this, point);
    for (const auto& [index, object] : m_ObjectsByIndex) {
        if (!object->HasFlag(kTarget) || object->HasFlag(kFound | kGone) || !object->HitTest(at)) continue;
        // Set at once, so a second press during the fade passes this object over and starts no
        // second fade.
        object->AddFlags(kFound);
        m_Fades.push_back(std::make_unique<FoundObjectFade>(object));
        break;
    }
    return true;
}

void CHogMinigame::Update()
{
    const float dt = FrameSeconds();
    // Groups go before fades, so an object whose fade ends in this frame leaves its group in the
    // next one at the earliest.
    for (const auto& [name, group] : m_Groups) group->Update(dt);
    if (!m_Solved &&
        std::all_of(m_Groups.begin(), m_Groups.end(), [](const auto& entry) { return entry.second->IsDone(); })) {
        m_Solved = true;
        SolvePuzzle(*this, kTypeName);
    }
    for (auto it = m_Fades.begin(); it != m_Fades.end(); ++it) {
        (*it)->Update(dt);
        if ((*it)->Done) {
            // The later fades wait for the next frame.
            m_Fades.erase(it);
            break;
        }
    }
}

} // namespace game
