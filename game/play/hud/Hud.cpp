/*
 * Connects the interface parts and hands each frame, pointer event and save request on to them.
 * Init gives the parts their links and creates the menu button, which is null until then. After
 * that the top of the mode stack selects the parts that Update, Draw and the pointer handlers
 * reach, mostly through virtual getters that a derived class can replace. The inventory's
 * rectangle flows from the panel to the inventory, and Save and Load have to keep to one common
 * order.
 */
#include "game/play/hud/Hud.h"

#include "core/log/Log.h"
#include "core/settings/SettingsGroup.h"
#include "game/play/dialogs/WindowFader.h"
#include "game/play/minigame/ClickPunishment.h"
#include "game/play/minigame/Hog.h"
#include "game/play/minigame/MinigameManager.h"
#include "game/play/views/ViewManager.h"
#include "game/play/window/GameWindow.h"
#include "game/play/window/MenuWindow.h"
#include "graphics/Renderer.h"

#include <cstdlib>
#include <cstring>

namespace game {

namespace {

// The line goes in as an argument to "%s", so a percent sign in it is not read as a format.
void Warn(const char* line) { vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning, "%s", line); }

// Optional blanks and sign, then the leading digits; 0 without digits.
std::int32_t LeadingInt(const std::string& text)
{
    // Text after the digits is ignored, so "12abc" gives 12. Values outside 32 bits are cut to the
    // nearest limit: "99999999999" gives 2147483647.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

// The tutorial's current step concerns the panel.
bool TutorPanelStep()
{
    CGameWindow* window = CGameWindow::Instance();
    // Matches "panel" anywhere in the object's name. Without a game window the answer is false.
    return window && std::strstr(window->GetTutorialObject().CStr(), "panel") != nullptr;
}

bool ViewSwitchRuns()
{
    CGameWindow* window = CGameWindow::Instance();
    return window && window->GetViewManager().HasViewSwitcher();
}

} // namespace

CHud::CHud()
{
    // The parts receive addresses inside this object, which is one reason the HUD must not be
    // copied.
    m_Diary.SetHud(this);
    m_BookButton.SetDiary(&m_Diary);
}

CHud::~CHud() = default;

void CHud::Init(CViewManager& views)
{
    m_Panel.Init(this);
    m_Hand.SetInventory(&m_Inventory);
    m_Inventory.Init(&m_Hand, &views, this);
    m_HintButton.Init(&views, &m_Inventory);
    m_Bubble.SetViewManager(&views);
    m_Arrows.Init();
    if (!m_PanelText.Load("panel_text", true)) Warn("HUD: no clip 'panel_text'");
    m_PanelText.SetPosition({960, 540});
    // OnMenuButton ignores a name other than "menu", so the name here and the test there must
    // change together.
    m_MenuButton = std::make_unique<CBaseButton<CHud>>(*this, "menu");
    m_MenuButton->SetCallback(&CHud::OnMenuButton);
    m_MenuButton->SetPosition({kMenuButtonX, kMenuButtonY});
    LoadQuestItemLabels();
}

void CHud::LoadQuestItemLabels(const char* path)
{
    // Cleared before loading, so a failed load leaves no old labels behind and each lookup falls
    // back to the default.
    m_Labels.clear();
    vx::core::CSettingsGroup tree;
    if (!tree.LoadXml(path)) {
        vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning,
                                         "HUD: %s is missing or malformed: every item has label %d", path,
                                         kDefaultItemLabel);
        return;
    }
    // Items lie two levels down, under the file's root elements. emplace keeps the first entry of
    // a repeated id. A label without digits is stored as 0 and does not fall back to 11.
    const vx::core::SettingsKey idKey("id"), labelKey("label");
    for (const vx::core::CSettingsGroupPtr& root : tree.GetChildren())
        for (const vx::core::CSettingsGroupPtr& item : root->GetChildren())
            m_Labels.emplace(item->GetValue(idKey), LeadingInt(item->GetValue(labelKey)));
}

std::int32_t CHud::GetQuestItemLabel(const char* objectName) const
{
    // A null name is looked up as an empty one, since a std::string cannot be built from null.
    const auto it = m_Labels.find(objectName ? objectName : "");
    return it == m_Labels.end() ? kDefaultItemLabel : it->second;
}

void CHud::PushMode(int mode)
{
    if (mode == GetMode()) return;
    // m_ModeTop is an index: at 4 the last of the five slots is in use. The test stands before the
    // side effects below, so a refused push changes nothing.
    if (m_ModeTop + 1 >= kModeStackSize) {
        vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning, "HUD: mode stack full, mode %d not pushed",
                                         mode);
        return;
    }
    if (mode == kMinigameMode) GetSkipButton().Restart();
    // Update forbids the light in both modes, so once put out here it does not come on again while
    // they last. The call has no effect while the panel is still moving or already dark.
    if (mode == kMinigameMode || mode == kHogMode) ResetPanelLight();
    m_Modes[++m_ModeTop] = mode;
}

void CHud::PopMode()
{
    if (m_ModeTop == 0) {
        Warn("HUD: the scene mode is the bottom of the mode stack and stays");
        return;
    }
    // Only the index moves: the mode below counts again, and what PushMode did on entry is not
    // undone.
    --m_ModeTop;
}

void CHud::AddDiaryPage(std::int32_t pageNumber, bool open)
{
    m_Diary.AddPage(pageNumber);
    if (open)
        m_Diary.Open();
    else
        m_BookButton.SetNewPage(true);
}

CHintButton& CHud::ShownButton()
{
    // Draw, OnPointerMove and OnPointerUp all choose through this method, so the visible button is
    // also the one that reacts. OnPointerDown makes the same choice itself, because the inventory
    // depends on it too.
    return GetMode() == kMinigameMode && GetSkipButton().IsEnabled() ? GetSkipButton() : GetHintButton();
}

void CHud::Update()
{
    GetHintButton().Update();
    GetSkipButton().Update();
    const int mode = GetMode();
    // The panel goes before the inventory because its update may move the rectangle that is passed
    // on below; the other way round the items would trail the rock by a frame.
    m_Panel.Update(mode != kHogMode && mode != kMinigameMode && !TutorPanelStep());
    GetHand().Update();
    GetDiary().Update();
    m_PanelText.Update();
    const vx::misc::IntRect& rect = m_Panel.GetInventoryRect();
    GetInventory().SetRect(rect.X, rect.Y, rect.Width, rect.Height);
    if (mode != kHogMode) {
        if (mode == kDiaryMode)
            GetDiary().Update();
        else
            GetBookButton().Update();
        m_Arrows.Update();
    }
    GetInventory().Update(mode != kHogMode);
    GetBookButton().Update();
    GetBubble().Update();
}

void CHud::Draw(vx::graphics::CRenderer& renderer)
{
    CGameWindow* window = CGameWindow::Instance();
    // Drawn first, so the whole interface lies over it.
    if (CHog* hog = window ? window->GetMinigameManager().GetActiveHog() : nullptr)
        hog->GetItemManager().GetClickPunishment().Draw(renderer);
    const int mode = GetMode();
    // PushMode accepts any number. In a mode outside 1 to 4 the panel base, the inventory and the
    // hint button are left out, while the rest is still drawn.
    const bool known = mode >= kSceneMode && mode <= kDiaryMode;
    if (mode == kDiaryMode) GetDiary().Draw(renderer);
    if (known) {
        // The inventory is drawn between the two panel layers, so the items cover the base and the
        // overlay covers the items.
        m_Panel.DrawBase(renderer);
        GetInventory().Draw(renderer);
    }
    if (m_MenuButton) m_MenuButton->Draw(renderer);
    m_Panel.DrawOverlay(renderer);
    if (known) ShownButton().Draw(renderer);
    GetBookButton().Draw(renderer);
    m_PanelText.Render(renderer);
    if (!ViewSwitchRuns()) GetBubble().Draw(renderer);
    // The hand comes after the other parts so that a held item lies over them; only the
    // inventory's label goes on top of it.
    GetHand().Draw(renderer);
    GetInventory().DrawLabel(renderer);
}

bool CHud::OnPointerDown(const vx::misc::IntVector& point)
{
    // The menu button is asked before the mode is looked at, so it works in each mode, the diary
    // included.
    if (m_MenuButton && m_MenuButton->OnPointerDown(point)) return true;
    // A press that opened the diary is taken even where the panel's images
    // leave the book uncovered: it would also close the close-up under it.
    bool book = false;
    switch (GetMode()) {
    case kSceneMode:
        GetBubble().OnPointerDownCheck(point);
        GetHintButton().OnPointerDown(point);
        book = GetBookButton().OnPointerDown(point);
        GetInventory().OnPointerDown(point);
        break;
    case kMinigameMode:
        GetBubble().OnPointerDownCheck(point);
        // While the skip button is enabled it replaces the hint button, and the inventory gets no
        // press either.
        if (GetSkipButton().IsEnabled()) {
            GetSkipButton().OnPointerDown(point);
        } else {
            GetHintButton().OnPointerDown(point);
            GetInventory().OnPointerDown(point);
        }
        book = GetBookButton().OnPointerDown(point);
        break;
    case kHogMode:
        book = GetBookButton().OnPointerDown(point);
        GetBubble().OnPointerDownCheck(point);
        GetHintButton().OnPointerDown(point);
        break;
    case kDiaryMode:
        GetBubble().OnPointerDownCheck(point);
        GetDiary().OnPointerDown(point);
        // The diary takes the press wherever it lands, so neither the panel nor anything below
        // reacts to it.
        return true;
    default: break;
    }
    // The panel must stay on the left of the test: its handler can also lead back to another
    // scene, and with the book first a press on the book would skip it.
    return m_Panel.OnPointerDown(point) || book;
}

bool CHud::OnPointerMove(const vx::misc::IntVector& point)
{
    // The panel, the menu button and the inventory follow the pointer in each mode; only the parts
    // below depend on it.
    m_Panel.OnPointerMove(point);
    if (m_MenuButton) m_MenuButton->OnPointerMove(point);
    GetInventory().OnPointerMove(point);
    switch (GetMode()) {
    case kSceneMode:
    case kMinigameMode:
        GetBubble().OnPointerMoveCheck(point);
        ShownButton().OnPointerMove(point);
        return true;
    case kHogMode:
        GetBubble().OnPointerMoveCheck(point);
        GetHintButton().OnPointerMove(point);
        return true;
    case kDiaryMode:
        GetBubble().OnPointerMoveCheck(point);
        GetDiary().OnPointerMove(point);
        return true;
    default: return false;
    }
}

bool CHud::OnPointerUp(const vx::misc::IntVector& point)
{
    if (m_MenuButton && m_MenuButton->OnPointerUp(point)) return true;
    switch (GetMode()) {
    case kSceneMode:
    case kHogMode: GetHintButton().OnPointerUp(point); break;
    case kMinigameMode: ShownButton().OnPointerUp(point); break;
    default: break;
    }
    // A release counts as taken in each mode, even where no part receives it.
    return true;
}

bool CHud::OnMenuButtonDown(const vx::misc::IntVector& point)
{
    return m_MenuButton && m_MenuButton->OnPointerDown(point);
}

void CHud::OnShow()
{
    const vx::misc::IntRect& rect = m_Panel.GetInventoryRect();
    GetInventory().SetRect(rect.X, rect.Y, rect.Width, rect.Height);
}

void CHud::OnMenuButton(CHud&, const ka::KeyString& name)
{
    if (!(name == "menu")) return;
    CGameWindow* window = CGameWindow::Instance();
    if (!window) return;
    const vx::gui::WindowPtr modal = window->GetModalWindow();
    if (!modal) {
        window->ShowModal(vx::gui::WindowPtr(new CWindowFader(vx::gui::WindowPtr(new CMenuWindow))));
        return;
    }
    const auto* fader = dynamic_cast<const CWindowFader*>(modal.get());
    // A modal window that is not in a fader blocks the menu.
    if (!fader) return;
    const vx::gui::WindowPtr dialog = fader->GetDialog();
    // The menu is already open, so a second one is not stacked on it.
    if (!dialog || dynamic_cast<const CMenuWindow*>(dialog.get())) return;
    // The menu centres itself on the design screen: the fader moves it onto
    // the dialog's centre.
    const vx::misc::FloatVector at = dialog->GetAbsolutePosition(true);
    const vx::misc::FloatVector size = dialog->GetSize();
    vx::gui::WindowPtr menuFader(new CWindowFader(vx::gui::WindowPtr(new CMenuWindow)));
    // A dialog of 600 by 400 at (400, 300) has its centre at (700, 500), so the fader goes to
    // (-260, -40). A dialog centred on the screen gives (0, 0).
    menuFader->SetPosition(at.X + size.X / 2 - 960.0f, at.Y + size.Y / 2 - 540.0f);
    dialog->ShowModal(menuFader);
}

bool CHud::IsMenuButtonHit(const vx::misc::IntVector& point) const
{
    return m_MenuButton && m_MenuButton->Contains(point);
}

bool CHud::IsBookHit(const vx::misc::IntVector& point) const { return m_BookButton.Contains(point); }

bool CHud::IsCloseNotesHit(const vx::misc::IntVector& point) const
{
    return GetMode() != kDiaryMode || m_Diary.IsCloseClick(point);
}

bool CHud::IsHintButtonHit(const vx::misc::IntVector& point) const { return m_HintButton.Contains(point); }

ka::KeyString CHud::GetInventoryItemNameAt(const vx::misc::IntVector& point) const
{
    return m_Inventory.GetItemNameAt(point);
}

void CHud::Save(ka::CSaveWriter& writer) const
{
    // The parts are written without any marks between them, so Load must read them in this very
    // order. The mode stack and the skip button are not part of the block.
    writer.WriteInt32(m_Aura);
    m_Inventory.Save(writer);
    m_HintButton.Save(writer);
    m_Diary.Save(writer);
    m_BookButton.Save(writer);
}

void CHud::ForgetLevelObjects()
{
    GetHand().Forget();
    GetInventory().Clear();
    m_Panel.ForgetBackScene();
}

bool CHud::Load(ka::CSaveReader& reader, ka::CQuestLevel& level)
{
    // Held aside until each part has been read, so a damaged block leaves m_Aura unchanged. Parts
    // already read are not put back.
    const std::int32_t aura = reader.ReadInt32();
    if (reader.Failed() || !m_Inventory.Load(reader, level)) return false;
    // The tests run from left to right, which is the order of the block, and the first failure
    // stops the reading.
    if (!m_HintButton.Load(reader) || !m_Diary.Load(reader) || !m_BookButton.Load(reader)) return false;
    m_Aura = aura;
    // The arrows take their state from the level, not from the saved game.
    m_Arrows.Load(level);
    return true;
}

} // namespace game
