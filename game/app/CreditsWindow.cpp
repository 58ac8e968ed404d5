/*
 * Reads the credits into sections once, then scrolls them by moving a single offset. ReadCredits
 * counts the rows, Update lowers m_Offset.Y until it passes the limit GetWrapY derives from that
 * count, and Draw lays the rows out from the same offset. The count and the rows drawn must
 * therefore agree. If the file cannot be read, the count stays 0 and only the window itself is
 * drawn.
 */
#include "game/app/CreditsWindow.h"

#include "core/math/Matrix.h"
#include "core/settings/SettingsGroup.h"
#include "game/app/DialogParts.h"
#include "game/play/FrameTime.h"
#include "graphics/Renderer.h"
#include "graphics/font/FontManager.h"
#include "gui/LabelWidget.h"

namespace game {

namespace {

constexpr float kDesignWidth = 1920.0f;
constexpr float kDesignHeight = 1080.0f;
const vx::misc::Color kTitleColor(255, 255, 200, 100);
const vx::misc::Color kLineColor(255, 255, 225, 255);
const vx::misc::Color kClear(0, 0, 0, 0);

std::u16string TextOf(const vx::core::CSettingsGroup& element, const char* key)
{
    // An absent attribute, or one that is no number, reads as id 0.
    return StringText(element.GetValueAs<int>(vx::core::SettingsKey(key)));
}

} // namespace

CCreditsWindow::CCreditsWindow()
{
    LoadDialogDeclaration(*this, kWindowId);
    const vx::misc::FloatVector size = GetSize();
    SetPosition((kDesignWidth - size.X) / 2.0f, (kDesignHeight - size.Y) / 2.0f);
    ReadCredits();
    m_Offset = m_Start;
    m_Font = vx::core::CFontManager::Instance().FindFont(kFont);
    if (auto* hat = FindDialogPart<vx::gui::CLabelWidget>(*this, kWindowId, "hat"))
        hat->SetText(StringText(kHatString));
    // Any class of widget will do as "ok", because only its address is compared with the sender.
    m_Ok = FindDialogPart(*this, kWindowId, "ok", [](const vx::gui::CBaseWidget*) { return true; });
}

void CCreditsWindow::ReadCredits()
{
    m_LineCount = 0;
    vx::core::CSettingsGroup file;
    if (!file.LoadXml(kFile)) return;
    // The document's root holds the sections.
    const vx::core::CSettingsGroupPtr root = file.FindFirstChild();
    if (!root) return;
    for (const vx::core::CSettingsGroupPtr& element : root->GetChildren()) {
        Section& section = m_Sections.emplace_back();
        section.title = TextOf(*element, "id");
        // Titles take a row like the lines do. Two sections with 3 and 4 lines make 9 rows, so
        // GetWrapY gives 120 - 37.5 * 9 = -217.5.
        ++m_LineCount;
        for (const vx::core::CSettingsGroupPtr& line : element->GetChildren()) {
            section.lines.push_back(TextOf(*line, "val"));
            ++m_LineCount;
        }
    }
}

void CCreditsWindow::OnShow()
{
    // Without its button nothing could close it.
    if (!m_Ok) AddFlags(kRemoved);
}

void CCreditsWindow::OnEvent(const char* name, vx::gui::CBaseWidget* sender)
{
    if (sender && sender == m_Ok && vx::gui::EventIs(name, "pressed")) AddFlags(kRemoved);
}

void CCreditsWindow::Update()
{
    CWindow::Update();
    // Milliseconds become seconds, so the speed does not depend on the frame rate: a 20 ms frame
    // moves the rows by 0.5 units.
    const float dt = static_cast<float>(GetFrameDeltaMs()) / 1000.0f;
    m_Time += dt;
    if (m_Time > kPauseSeconds) m_Offset.Y -= kSpeed * dt;
    if (m_Offset.Y < GetWrapY()) {
        // Set to the pause length and not to 0, so the next frame with time in it is past the
        // pause and scrolling goes on.
        m_Time = kPauseSeconds;
        m_Offset.Y = kRestartY;
    }
}

void CCreditsWindow::Draw(vx::graphics::CRenderer& renderer)
{
    CWindow::Draw(renderer);
    renderer.PushState();
    renderer.ClipToRect(vx::misc::FloatQuad(kClipX, kClipY, kClipWidth, kClipHeight));
    // The rows are scaled but the offset is in window units, which is how GetWrapY and kRestartY
    // measure it.
    renderer.MultiplyTransform(vx::misc::FloatMatrix::MakeScale(kScale, kScale) *
                               vx::misc::FloatMatrix::MakeTranslation(m_Offset.X, m_Offset.Y));
    const auto row = [&](const std::u16string& text, int y, const vx::misc::Color& color) {
        renderer.DrawText(m_Font, text,
                          vx::misc::IntRect(0, y, static_cast<int>(kTextWidth), static_cast<int>(kRowHeight)),
                          vx::graphics::CRenderer::kTextCenter, 0, color, kClear, kClear, kClear, -1, -1);
    };
    int y = 0;
    for (const Section& section : m_Sections) {
        row(section.title, y, kTitleColor);
        // Each row advances y by the unscaled 25; the transform turns that into 37.5.
        y += static_cast<int>(kRowHeight);
        for (const std::u16string& line : section.lines) {
            row(line, y, kLineColor);
            y += static_cast<int>(kRowHeight);
        }
    }
    renderer.PopState();
}

} // namespace game
