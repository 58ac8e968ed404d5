/*
 * Keeps the state, elapsed time and enabled flag behind the hint and skip buttons. Restart begins
 * a recharge at zero, and Save and Load carry state and time but not the enabled flag.
 */
#include "game/play/HintButton.h"

#include "game/play/StandIn.h"

#include <cstring>

namespace game {

namespace {
bool g_Said = false;
} // namespace

// Any kind other than kSkip becomes kHint.
CHintButton::CHintButton(int kind) : m_Kind(kind == kSkip ? kSkip : kHint) {}

void CHintButton::Init(CViewManager* views, CInventory* inventory)
{
    SayOnce(g_Said, "CHintButton: stand-in, no hint is looked for and nothing is skipped");
    m_Views = views;
    m_Inventory = inventory;
}

void CHintButton::Restart()
{
    m_State = kRecharging;
    m_Elapsed = 0;
}

void CHintButton::SetEnabledForMinigame(bool enabled, const char* minigameScene)
{
    static const char* const kNeverSkipped[] = {"06_Lock", "17_Apteka_Code", "23_Bardachek", "28_Lift_Panel"};
    // A listed name overrides a true argument; a null scene leaves it as given.
    if (minigameScene)
        for (const char* name : kNeverSkipped)
            if (std::strcmp(name, minigameScene) == 0) enabled = false;
    m_Enabled = enabled;
}

void CHintButton::Save(ka::CSaveWriter& writer) const
{
    writer.WriteInt32(m_State);
    writer.WriteInt32(m_Elapsed);
}

bool CHintButton::Load(ka::CSaveReader& reader)
{
    const std::int32_t state = reader.ReadInt32();
    const std::int32_t elapsed = reader.ReadInt32();
    // Checked before either member is assigned, so a failed read keeps the old state and time.
    if (reader.Failed()) return false;
    // A state the button does not have is read as ready.
    m_State = (state == kActivating || state == kRecharging) ? state : kReady;
    m_Elapsed = elapsed < 0 ? 0 : elapsed;
    return true;
}

} // namespace game
