/*
 * Keeps a clickable marker for each reported script block and draws them over the scene.
 * ReportActivity moves a block between the active and inactive lists as its state changes, whether
 * or not the overlay is visible, so the lists are current when it is shown. Hover picks the marker
 * whose block id is drawn as a tooltip, and Click executes the block under the pointer. Markers
 * refer to blocks and objects without owning them, so both must outlive their marker.
 */
#include "scene/scripts/CheatOverlay.h"

#include "core/diag/MessageBox.h"
#include "core/text/Utf.h"
#include "graphics/Renderer.h"
#include "graphics/font/FontManager.h"
#include "graphics/text/TextRender.h"
#include "scene/SceneObject.h"
#include "scene/scripts/blocks/ActionBlock.h"
#include "scene/scripts/blocks/MinigameBlock.h"
#include "scene/scripts/blocks/SceneBlocks.h"

#include <algorithm>
#include <cmath>

namespace ka {

using vx::misc::Color;
using vx::misc::IntVector;

namespace {

constexpr Color kActiveColor(255, 255, 255);
constexpr Color kInactiveColor(200, 0, 0);
constexpr Color kBlack(0, 0, 0);

// Once missing, the font stays off for the run: one warning, then squares
// without tooltips.
bool g_FontMissing = false;

const vx::graphics::CFont* CheatFont()
{
    // The latch keeps the warning box from coming back on every hover and draw.
    if (g_FontMissing) return nullptr;
    const vx::graphics::CFont* font = vx::core::CFontManager::Instance().FindFont("cheatfont");
    if (!font) {
        g_FontMissing = true;
        vx::diag::ShowMessageBox("Warning", "Font 'cheatfont' is not found. Cheat's tooltips are disabled.");
    }
    return font;
}

vx::graphics::CTextRender& MeasuringText()
{
    static vx::graphics::CTextRender text;
    return text;
}

} // namespace

// ---- Marker ----

CCheat::CCheat(scripts::CBlockBase& block, CSceneObject* object, bool active, std::int32_t index, bool announce)
    : m_Block(block), m_Object(object), m_Active(active), m_Rect(0, 0, kSize, kSize)
{
    // Without an object the marker still exists and can be clicked; its square stays at the
    // origin.
    if (!object) {
        if (announce)
            vx::diag::ShowFormattedMessage("CCheat ctr", "Can't find scene object in block '%s'!",
                                           block.GetId().CStr());
        return;
    }
    switch (object->GetType()) {
    case SceneObjectType::Area:
    case SceneObjectType::Image:
    case SceneObjectType::Clip: {
        // A clip object's position is its clip's.
        const auto position = object->GetPosition();
        m_Rect.X = static_cast<std::int32_t>(position.X - 12.0f);
        m_Rect.Y = static_cast<std::int32_t>(position.Y - 12.0f);
        break;
    }
    default: break;
    }
    // Spreads markers that share an object: the first sits on the position, the next four go left,
    // right, up and down. From the sixth on they land on the first again.
    switch (index) {
    case 1: m_Rect.X -= kSpread; break;
    case 2: m_Rect.X += kSpread; break;
    case 3: m_Rect.Y -= kSpread; break;
    case 4: m_Rect.Y += kSpread; break;
    default: break;
    }
}

Color CCheat::GetColor() const { return m_Active ? kActiveColor : kInactiveColor; }

void CCheat::DrawSquare(vx::graphics::CRenderer& renderer) const
{
    const vx::misc::FloatRect rect(static_cast<float>(m_Rect.X), static_cast<float>(m_Rect.Y),
                                   static_cast<float>(m_Rect.Width), static_cast<float>(m_Rect.Height));
    renderer.FillQuad(vx::misc::FloatQuad(rect), GetColor());
    renderer.DrawRect(rect, kBlack);
}

void CCheat::DrawTooltip(vx::graphics::CRenderer& renderer) const
{
    if (!m_Hovered) return;
    const vx::graphics::CFont* font = CheatFont();
    if (!font) return;
    renderer.DrawTextAtOutlined(font, vx::core::AnsiToWide(m_Block.GetId().CStr()), static_cast<float>(m_Tooltip.X),
                                static_cast<float>(m_Tooltip.Y), -1, -1, kActiveColor, kBlack);
}

bool CCheat::Hover(const IntVector& point)
{
    m_Hovered = m_Rect.Contains(point);
    if (!m_Hovered) return false;
    // Without the font the hover is reported as false, and DrawTooltip makes the same check, so
    // only squares remain.
    const vx::graphics::CFont* font = CheatFont();
    if (!font) return false;
    m_Tooltip = point;
    IntVector size;
    if (MeasuringText().MeasureText(font, vx::core::AnsiToWide(m_Block.GetId().CStr()),
                                    vx::misc::IntRect(0, 0, 1000, 100), 0, size)) {
        // Above and left of the pointer unless that leaves the screen.
        if (m_Tooltip.X - size.X > 0) m_Tooltip.X -= size.X;
        if (m_Tooltip.Y - size.Y > 0) m_Tooltip.Y -= size.Y;
    }
    return true;
}

// ---- Overlay ----

bool CCheatOverlay::Contains(const std::vector<std::unique_ptr<CCheat>>& list, const scripts::CBlockBase& block)
{
    return std::any_of(list.begin(), list.end(), [&](const auto& m) { return &m->GetBlock() == &block; });
}

void CCheatOverlay::Remove(std::vector<std::unique_ptr<CCheat>>& list, const scripts::CBlockBase& block)
{
    std::erase_if(list, [&](const auto& m) { return &m->GetBlock() == &block; });
}

void CCheatOverlay::Add(std::vector<std::unique_ptr<CCheat>>& list, scripts::CBlockBase& block, CSceneObject* object,
                        bool active)
{
    // A repeated report of the same state keeps the existing marker and its place.
    if (Contains(list, block)) return;
    std::int32_t index = 0;
    if (object) {
        // Both lists count, because active and inactive markers of one object share the space
        // around it. With two already there the new one gets index 2 and goes to the right.
        for (const auto* markers : {&m_Active, &m_Inactive})
            for (const auto& m : *markers)
                if (m->GetObject() == object) ++index;
    }
    // The block logged its missing object when it was made; the box is for
    // the developer looking at the overlay, never for the player.
    list.push_back(std::make_unique<CCheat>(block, object, active, index, m_Visible));
}

void CCheatOverlay::ReportActivity(scripts::CBlockBase& block, bool active)
{
    CSceneObject* object = nullptr;
    switch (block.GetKind()) {
    case BlockKind::Action: object = static_cast<scripts::CActionBlock&>(block).GetObject(); break;
    case BlockKind::Scene: object = static_cast<scripts::CSceneBlock&>(block).GetObject(); break;
    case BlockKind::Minigame: {
        CSceneObject* cheat = static_cast<scripts::CMinigameBlock&>(block).GetCheatObject();
        // A minigame is marked only while it is active and has a cheat object, and its marker
        // lives in the inactive list, so it is drawn in that colour.
        if (active && cheat) {
            Add(m_Inactive, block, cheat, false);
        } else {
            Remove(m_Inactive, block);
        }
        return;
    }
    default: return;
    }
    if (active) {
        // Removing first keeps a block in one list at a time. It also matters for placement: Add
        // counts the markers on the object, and the block's own old one would push the new one a
        // step aside.
        Remove(m_Inactive, block);
        Add(m_Active, block, object, true);
    } else {
        Remove(m_Active, block);
        Add(m_Inactive, block, object, false);
    }
}

void CCheatOverlay::Draw(vx::graphics::CRenderer& renderer)
{
    if (!m_Visible) return;
    for (const auto* list : {&m_Inactive, &m_Active})
        for (const auto& m : *list) m->DrawSquare(renderer);
    // A second pass, so that no square drawn later can cover a tooltip.
    for (const auto* list : {&m_Inactive, &m_Active})
        for (const auto& m : *list) m->DrawTooltip(renderer);
}

bool CCheatOverlay::Hover(const IntVector& point)
{
    if (!m_Visible) return false;
    for (const auto* list : {&m_Inactive, &m_Active})
        for (const auto& m : *list)
            if (m->Hover(point)) return true;
    return false;
}

bool CCheatOverlay::Click(const IntVector& point)
{
    if (!m_Visible) return false;
    // Executing reports the block and may delete this very marker.
    for (const auto* list : {&m_Inactive, &m_Active})
        for (const auto& m : *list)
            if (m->GetRect().Contains(point)) {
                // Nothing may touch m or the lists after this call: a report can erase from or add
                // to the vector being walked, which invalidates the loop. Hence the immediate
                // return.
                m->GetBlock().Execute();
                return true;
            }
    return false;
}

} // namespace ka
