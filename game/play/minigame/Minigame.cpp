/*
 * Gives the puzzles their shared behaviour: a default hint object, a save key, a title read from
 * the block's arguments and the one-time step from solved to finish effect. OnSolved passes
 * control to the minigame manager, which also matches saved entries by the save key. The free
 * functions serve the puzzles and their panels with the design size, text drawing and number
 * parsing.
 */
#include "game/play/minigame/Minigame.h"

#include "core/text/StringTable.h"
#include "frame/Application.h"
#include "game/play/minigame/MinigameManager.h"
#include "game/play/window/GameWindow.h"
#include "graphics/Renderer.h"
#include "scene/Scene.h"
#include "scene/scripts/ScriptRecords.h"
#include "scene/scripts/blocks/MinigameBlock.h"

#include <cctype>
#include <cstring>
#include <limits>

namespace game {

std::int32_t ParseLeadingInt(const char* text)
{
    if (!text) return 0;
    while (*text == ' ' || *text == '\t') ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    std::int64_t value = 0;
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    // isdigit is undefined for a negative char, hence the cast.
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
        value = value * 10 + (*text - '0');
        // Capped after each digit, so a long run cannot overflow 64 bits: "-99999999999" gives
        // -2147483648, and the same digits without the sign give 2147483647.
        if (value > kLimit) value = kLimit;
    }
    if (negative) return static_cast<std::int32_t>(-value);
    return static_cast<std::int32_t>(value < kLimit ? value : kLimit - 1);
}

vx::misc::IntVector GetDesignSize()
{
    const vx::core::CApplication* app = vx::core::CApplication::Instance();
    return app ? app->GetRenderer().GetSourceSize() : vx::misc::IntVector(1920, 1080);
}

void DrawTextBox(vx::graphics::CRenderer& renderer, const vx::graphics::CFont* font, const std::u16string& text,
                 const vx::misc::IntRect& box, std::uint32_t flags, const vx::misc::Color& color)
{
    if (!font) return;
    const vx::misc::Color none(0, 0, 0, 0);
    renderer.DrawText(font, text, box, flags, 0, color, none, none, none, -1, -1);
}

ka::CSceneObject* CMinigame::GetHintObject(const char*)
{
    const ka::CScene* scene = GetScene();
    if (!scene || scene->GetObjectCount() == 0) return nullptr;
    return scene->GetObjects()[0].get();
}

ka::KeyString CMinigame::GetSaveKey() const
{
    const ka::scripts::CMinigameBlock* block = GetBlock();
    return block ? GetBlockSaveKey(*block) : ka::KeyString();
}

ka::KeyString CMinigame::GetBlockSaveKey(const ka::scripts::CMinigameBlock& block)
{
    ka::KeyString key;
    key.AssignString(block.GetRecord().GetMinigame());
    if (const ka::CScene* scene = block.GetScene()) {
        key.Append("_");
        key.AppendString(scene->GetName());
    }
    return key;
}

void CMinigame::OnSolved(bool leaveCloseup)
{
    if (m_Solved) return;
    // Set before the calls below, so a second call made from within them returns at once.
    m_Solved = true;
    if (CGameWindow* window = CGameWindow::Instance()) window->ReleaseHand();
    if (CMinigameManager* manager = CMinigameManager::Instance()) manager->StartFinishEffect(this, leaveCloseup);
}

std::u16string CMinigame::GetTitle() const
{
    const ka::MinigameArgument* arguments = GetArguments();
    for (std::size_t i = 0; i < GetArgumentCount(); ++i) {
        const ka::MinigameArgument& argument = arguments[i];
        // The first "text" argument decides: "12" asks for string 12 and a value without digits
        // for string 0. A null string gives an empty title, not the fallback.
        if (argument.GetKey() == "text") {
            const char16_t* text =
                vx::core::CStringTable::Instance().GetString(ParseLeadingInt(argument.GetValue().CStr()));
            return text ? text : u"";
        }
    }
    return u"text";
}

} // namespace game
