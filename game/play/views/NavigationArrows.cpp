/*
 * Turns the arrow document into a table with one set per scene of the current level. Load reads
 * the file and hands the tree to LoadFrom, which finds the element whose id is the level's name,
 * walks its children as scenes and resolves each scene name through the level. The scene pointers
 * stay borrowed from the level and nothing here keeps them alive, so the table has to be cleared
 * or loaded again when the level changes.
 */
#include "game/play/views/NavigationArrows.h"

#include "core/diag/MessageBox.h"
#include "core/log/Log.h"
#include "core/settings/SettingsGroup.h"
#include "scene/QuestLevel.h"

#include <string>

namespace game {

namespace {
constexpr const char* kChannel = "game";
constexpr const char* kSceneMessage = "Navigation arrows: can't find scene '%s' in level '%s'.";
} // namespace

void CNavigationArrows::Init() { m_Picture.Load("guifx_screens_game_arrow", true); }

void CNavigationArrows::Clear()
{
    m_Sets.clear();
    m_SetCount = 0;
}

std::uint8_t CNavigationArrows::AngleByte(int degrees)
{
    // 90 gives 22950 / 359 = 63, 359 gives 255 and 360 gives 0. -90 gives -63, which the mask
    // stores as 193.
    const long long scaled = static_cast<long long>(degrees % 360) * 255 / 359;
    return static_cast<std::uint8_t>(scaled & 0xFF);
}

void CNavigationArrows::Load(ka::CQuestLevel& level)
{
    Clear();
    vx::core::CSettingsGroup document;
    // A missing or unreadable file leaves the table empty without a message.
    if (!document.LoadXml(kFile)) return;
    LoadFrom(document, level);
}

void CNavigationArrows::LoadFrom(const vx::core::CSettingsGroup& document, ka::CQuestLevel& level)
{
    using vx::core::SettingsKey;
    // LoadFrom can be called without Load, so it empties the table itself; otherwise the sets
    // would pile up.
    Clear();
    const char* levelName = level.GetName().CStr();
    const vx::core::CSettingsGroupPtr root = document.FindFirstChild();
    // A document without a root ends in the same message as one that lacks the level.
    const vx::core::CSettingsGroupPtr element =
        root ? root->FindChildWithValue(SettingsKey("level"), SettingsKey("id"), levelName) : nullptr;
    if (!element) {
        vx::diag::ShowFormattedMessage(
            "Error", "Naviagtion arrows: can't find level '%s' in properties/navigation_arrows.xml", levelName);
        return;
    }
    m_Sets.reserve(element->GetChildren().size());
    for (const vx::core::CSettingsGroupPtr& sceneElement : element->GetChildren()) {
        SceneSet set;
        for (const vx::core::CSettingsGroupPtr& child : sceneElement->GetChildren()) {
            if (std::string_view(child->GetName().CStr()) != "arrow") continue;
            // Tested before the arrow is read, so exactly 255 are kept and the warning comes once
            // per scene. Children of other names do not count.
            if (set.arrows.size() == kMaxArrows) {
                vx::core::CLog::Instance().Write(kChannel, vx::core::CLog::Warning,
                                                 "%s: scene '%s' has more than %zu arrows, the rest are left out",
                                                 kFile, sceneElement->GetValue(SettingsKey("id")).c_str(), kMaxArrows);
                break;
            }
            Arrow arrow;
            const std::string& target = child->GetValue(SettingsKey("crossscene_id"));
            arrow.target = level.FindScene(target);
            arrow.position = child->GetVectorValue(SettingsKey("pos"));
            arrow.angle = AngleByte(child->GetValueAs<int>(SettingsKey("angle")));
            if (!arrow.target) vx::diag::ShowFormattedMessage("Error", kSceneMessage, target.c_str(), levelName);
            // An arrow with an unknown target is kept after the message, so readers of the table
            // must expect a null target; the same goes for a set's scene.
            set.arrows.push_back(arrow);
        }
        const std::string& id = sceneElement->GetValue(SettingsKey("id"));
        set.scene = level.FindScene(id);
        if (!set.scene) vx::diag::ShowFormattedMessage("Error", kSceneMessage, id.c_str(), levelName);
        // The limit of 255 is what lets this cast keep the whole size.
        set.count = static_cast<std::uint8_t>(set.arrows.size());
        m_Sets.push_back(std::move(set));
        ++m_SetCount;
    }
}

} // namespace game
