/*
 * Keeps the diary's page list and open state in step with the HUD's mode, and links the book
 * button to both. A press on the button opens the diary, which clears the button's glow and pushes
 * diary mode; the next press handed to the diary closes it and pops that mode.
 */
#include "game/play/Diary.h"

#include "game/play/Hud.h"
#include "game/play/StandIn.h"

#include <algorithm>

namespace game {

namespace {
bool g_Said = false;
void Say() { SayOnce(g_Said, "CDiary: stand-in, the diary keeps its pages but shows none"); }
} // namespace

void CDiary::Open()
{
    Say();
    // A second Open must not push diary mode again, since Close pops it only once.
    if (m_State == kOpen) return;
    m_State = kOpen;
    if (m_Hud) {
        m_Hud->GetBookButton().SetNewPage(false);
        m_Hud->PushMode(CHud::kDiaryMode);
    }
}

void CDiary::Close()
{
    if (m_State != kOpen) return;
    m_State = kClosed;
    // Pops only its own mode: if another mode lies on top by now, that one stays.
    if (m_Hud && m_Hud->GetMode() == CHud::kDiaryMode) m_Hud->PopMode();
}

void CDiary::AddPage(std::int32_t pageNumber)
{
    // Scripts count from 1, the list from 0: page 1 is stored as 0, page 50 as 49, and 51 is
    // refused.
    const std::int32_t page = pageNumber - 1;
    if (page < 0 || page >= kPageCount) return;
    if (std::find(m_Added.begin(), m_Added.end(), page) != m_Added.end()) return;
    m_Added.push_back(page);
}

bool CDiary::OnPointerDown(const vx::misc::IntVector& point)
{
    if (IsCloseClick(point)) Close();
    return true;
}

void CDiary::Save(ka::CSaveWriter& writer) const
{
    writer.WriteInt32(static_cast<std::int32_t>(m_Added.size()));
    for (std::int32_t page : m_Added) writer.WriteInt32(page);
}

bool CDiary::Load(ka::CSaveReader& reader)
{
    const std::int32_t count = reader.ReadInt32();
    if (reader.Failed() || count < 0 || count > kPageCount) return false;
    // Read into a local list first, so a failure halfway leaves the pages held before untouched.
    std::vector<std::int32_t> added;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t page = reader.ReadInt32();
        if (reader.Failed() || page < 0 || page >= kPageCount) return false;
        added.push_back(page);
    }
    m_Added = std::move(added);
    return true;
}

bool CBookButton::Contains(const vx::misc::IntVector& point) const
{
    // Right and bottom edges are outside: X runs from 122 to 224, Y from 955 to 1087.
    return point.X >= kX && point.X < kX + kWidth && point.Y >= kY && point.Y < kY + kHeight;
}

bool CBookButton::OnPointerDown(const vx::misc::IntVector& point)
{
    if (!Contains(point)) return false;
    if (m_Diary) m_Diary->Open();
    return true;
}

void CBookButton::Save(ka::CSaveWriter& writer) const { writer.WriteBool(m_Mode == kNewPage); }

bool CBookButton::Load(ka::CSaveReader& reader)
{
    const bool glow = reader.ReadBool();
    if (reader.Failed()) return false;
    SetNewPage(glow);
    return true;
}

} // namespace game
