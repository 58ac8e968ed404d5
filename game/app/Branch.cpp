/*
 * Plays the splash from a list of entries whose front is the current one. The constructor decodes
 * the logos into the list; NextLogo gives the front entry its surface and shows it, and Update or
 * a click drops it and moves on. The list's size steers the rest: with one entry left Draw shows
 * the clip instead of the logo, and with none Update starts the screen fade, whose callback ends
 * the splash. The image widget points into the front entry, so it must be cleared before that
 * entry is destroyed.
 */
#include "game/app/Branch.h"

#include "core/log/Log.h"
#include "frame/Application.h"
#include "game/play/FrameTime.h"
#include "graphics/Renderer.h"
#include "graphics/imagelib/ImageLib.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/TextureManager.h"

#include <algorithm>
#include <utility>

namespace game {

namespace {

constexpr const char* kChannel = "game";
constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;
constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kClearWhite = 0x00FFFFFFu;
// A logo this small in either direction is a placeholder, not a picture.
constexpr std::uint32_t kMinLogoSide = 2;

vx::misc::Color WhiteWithAlpha(int alpha) { return vx::misc::Color(alpha, 255, 255, 255); }

} // namespace

CBranch::CBranch() : CWidget("branch", 0, kMouseDown), m_ScreenFade(this)
{
    m_ImageWidget = new vx::gui::CImageWidget("", "branch_image", 0, 0);
    AddChild(m_ImageWidget);
    for (const char* file : kLogoFiles) AddLogo(file);
    // This is the last logo that loaded, not the last file named: if only the first three load,
    // the third becomes the clip entry and its own picture is not drawn.
    if (!m_Entries.empty()) m_Entries.back().displayMs = kLastDisplayMs;
    if (!m_Clip.Load(kClipName, true))
        vx::core::CLog::Instance().Write(kChannel, vx::core::CLog::Warning,
                                         "splash: no clip \"%s\", the last logo shows white alone", kClipName);
    m_Clip.SetPosition(vx::misc::FloatVector(1920.0f / 2.0f, 1080.0f / 2.0f));
    m_Clip.Play();
    m_ElapsedMs = 0.0f;
    NextLogo();
}

CBranch::~CBranch()
{
    // The image widget may outlive the entries: it must not keep a pointer to their textures.
    m_ImageWidget->SetImage(vx::graphics::CImage());
    const bool hadEntries = !m_Entries.empty();
    m_Entries.clear();
    if (hadEntries) vx::graphics::CTextureManager::Instance().RemoveUnusedSurfaces();
}

// The size is read first, so a placeholder is skipped without being decoded: 2x600 is refused, 3x3
// goes on. An entry joins the list only after every check, and has no surface yet.
void CBranch::AddLogo(const char* fileName)
{
    vx::core::CLog& log = vx::core::CLog::Instance();
    std::uint32_t width = 0, height = 0;
    if (!vx::misc::imagelib::ReadImageSize(fileName, width, height)) {
        log.Write(kChannel, vx::core::CLog::Detail, "splash: no logo \"%s\"", fileName);
        return;
    }
    if (width <= kMinLogoSide || height <= kMinLogoSide) {
        log.Write(kChannel, vx::core::CLog::Info, "splash: logo \"%s\" is %ux%u, skipped", fileName, width, height);
        return;
    }
    vx::misc::imagelib::CImageBuffer pixels;
    if (!vx::misc::imagelib::DecodeImageFile(fileName, pixels) || pixels.IsEmpty() || pixels.GetWidth() != width ||
        pixels.GetHeight() != height) {
        log.Write(kChannel, vx::core::CLog::Warning, "splash: logo \"%s\" cannot be decoded, skipped", fileName);
        return;
    }
    LogoEntry& entry = m_Entries.emplace_back();
    entry.displayMs = kLogoDisplayMs;
    entry.fadeMs = kLogoFadeMs;
    // Only the pointer is kept, so the name must outlive the entry, as the literals in kLogoFiles
    // do.
    entry.fileName = fileName;
    entry.pixels = std::move(pixels);
}

// Does its work once; later calls return at once. The pixels leave the entry even when this fails,
// so a failed entry cannot be tried again and NextLogo drops it.
bool CBranch::MakePicture(LogoEntry& entry)
{
    if (entry.surface) return true;
    const std::uint32_t width = entry.pixels.GetWidth(), height = entry.pixels.GetHeight();
    vx::graphics::CSurface* surface =
        vx::graphics::CTextureManager::Instance().CreateSurface(static_cast<int>(width), static_cast<int>(height));
    // The decoded pixels become the copy that lets the surface come back
    // after a device reset.
    std::unique_ptr<std::uint32_t[]> words = entry.pixels.Release();
    // The width is widened before the multiplication, so a 64-bit size_t holds the full product.
    if (!surface || !surface->AdoptPixelCopy(words, std::size_t{width} * height)) {
        vx::core::CLog::Instance().Write(kChannel, vx::core::CLog::Warning,
                                         "splash: no surface for logo \"%s\", skipped", entry.fileName);
        if (surface) vx::graphics::CTextureManager::Instance().RemoveUnusedSurfaces();
        return false;
    }
    surface->UploadPixelCopy();
    entry.surface = surface;
    entry.texture.CreateFromSurface(surface);
    entry.image = vx::graphics::CImage(&entry.texture);
    return true;
}

// The order matters: the widget lets go of the image, the entry dies with its texture, and only
// then can the sweep find the surface unused. Callers go on to NextLogo to show what follows.
void CBranch::DropFront()
{
    if (m_Entries.empty()) return;
    m_ImageWidget->SetImage(vx::graphics::CImage());
    m_Entries.pop_front();
    vx::graphics::CTextureManager::Instance().RemoveUnusedSurfaces();
}

// Drops entries until one can be shown, which may empty the list. The elapsed time restarts only
// when one is shown.
void CBranch::NextLogo()
{
    while (!m_Entries.empty()) {
        if (m_Entries.size() == 1) {
            m_Clip.Restart();
        }
        LogoEntry& front = m_Entries.front();
        if (!MakePicture(front)) {
            DropFront();
            continue;
        }
        m_ImageWidget->SetImage(front.image);
        // Starts fully clear, so the logo does not show at full strength before Update sets its
        // first alpha.
        m_ImageWidget->SetColor(vx::misc::Color(kClearWhite));
        const vx::graphics::CTexture* texture = m_ImageWidget->GetImage().GetTexture();
        if (texture && texture->GetWidth() > static_cast<int>(kMinLogoSide)) {
            const float w = static_cast<float>(texture->GetWidth());
            const float h = static_cast<float>(texture->GetHeight());
            m_ImageWidget->SetSize(w, h);
            vx::misc::IntVector source(1920, 1080);
            if (const vx::core::CApplication* app = vx::core::CApplication::Instance())
                source = app->GetRenderer().GetSourceSize();
            // Centres the logo: 1280x720 in a 1920x1080 source lands at (320, 180).
            m_ImageWidget->SetPosition((static_cast<float>(source.X) - w) / 2.0f,
                                       (static_cast<float>(source.Y) - h) / 2.0f);
            m_ElapsedMs = 0.0f;
            return;
        }
        DropFront();
    }
}

// With 4000 ms shown and 1000 ms of fade, 500 ms gives 127, 2000 gives 255 and 3750 gives 63. A
// fade of 0 or less skips both divisions and stays at 255. If the two fades overlap, the fade in
// wins; the clamp holds times past the end at 0.
int CBranch::LogoAlpha(float elapsedMs, std::int32_t displayMs, std::int32_t fadeMs)
{
    int alpha = 255;
    const float t = static_cast<float>(displayMs), f = static_cast<float>(fadeMs);
    if (fadeMs > 0 && elapsedMs < f)
        alpha = static_cast<int>(elapsedMs * 255.0f / f);
    else if (fadeMs > 0 && elapsedMs > t - f)
        alpha = static_cast<int>(255.0f - (elapsedMs - (t - f)) * 255.0f / f);
    return std::clamp(alpha, 0, 255);
}

int CBranch::WhiteAlpha(float elapsedMs)
{
    // The clamp already gives 255 from kWhiteFadeMs on; returning here also keeps a huge time from
    // overflowing the cast to int.
    if (elapsedMs >= 1000.0f) return 255;
    return std::clamp(static_cast<int>(elapsedMs * 255.0f / static_cast<float>(kWhiteFadeMs)), 0, 255);
}

void CBranch::Update()
{
    CWidget::Update();
    if (m_Entries.size() == 1) m_Clip.Update();
    const std::int32_t deltaMs = GetFrameDeltaMs();
    // Runs before the test of m_Finished, so the fade keeps advancing after a click has ended the
    // splash.
    m_ScreenFade.Update(static_cast<float>(deltaMs) / 1000.0f);
    if (m_Finished) return;
    if (m_Entries.empty()) {
        if (!m_ScreenFade.IsActive()) m_ScreenFade.Start(-1);
        return;
    }
    m_ElapsedMs += static_cast<float>(deltaMs);
    const LogoEntry& front = m_Entries.front();
    // The entry behind front is gone after DropFront, hence the return. Time left over is
    // discarded: at 4010 ms the next logo starts from 0, not 10, so a long frame ends one entry at
    // most.
    if (m_ElapsedMs >= static_cast<float>(front.displayMs)) {
        DropFront();
        NextLogo();
        return;
    }
    const int alpha = LogoAlpha(m_ElapsedMs, front.displayMs, front.fadeMs);
    m_ImageWidget->SetColor(vx::misc::Color(static_cast<std::uint32_t>(alpha) << 24 | 0xFFFFFFu));
}

void CBranch::Draw(vx::graphics::CRenderer& renderer)
{
    if (m_Finished) return;
    const vx::misc::FloatQuad area(0.0f, 0.0f, GetSize().X, GetSize().Y);
    renderer.FillQuad(area, vx::misc::Color(kOpaqueBlack));
    if (m_Entries.size() == 1) {
        // The push and pop keep the white's fading colour from reaching the screen fade drawn
        // afterwards.
        renderer.PushColor();
        if (m_ElapsedMs < 1000.0f) renderer.SetColor(WhiteWithAlpha(WhiteAlpha(m_ElapsedMs)));
        renderer.FillQuad(area, vx::misc::Color(kOpaqueWhite));
        m_Clip.Render(renderer);
        renderer.PopColor();
    } else {
        CWidget::Draw(renderer);
    }
    m_ScreenFade.Draw(renderer);
}

// The parent's size is copied once, here; this method does not follow a later resize. A null
// parent leaves position and size alone.
void CBranch::SetParent(vx::gui::CBaseWidget* parent)
{
    CWidget::SetParent(parent);
    if (!parent) return;
    SetPosition(0.0f, 0.0f);
    const vx::misc::FloatVector size = parent->GetSize();
    SetSize(size.X, size.Y);
}

// Reports every press as handled. One with phase set, or one the base class takes, skips nothing.
// Skipping the last entry only empties the list; the next Update then starts the fade, and a
// further click ends the splash without waiting for it.
bool CBranch::OnMouseDown(const vx::misc::IntVector& point, int button, int modifiers, bool phase)
{
    if (phase || CWidget::OnMouseDown(point, button, modifiers, phase)) return true;
    if (m_Entries.empty()) {
        Finish();
    } else {
        DropFront();
        NextLogo();
    }
    return true;
}

void CBranch::OnCallBack(std::uintptr_t) { Finish(); }

// Can run twice, from a click and then from the fade's callback, so the flag is tested before it
// is set and the log gets one line.
void CBranch::Finish()
{
    m_ImageWidget->SetColor(vx::misc::Color(0u));
    if (!m_Finished) vx::core::CLog::Instance().Write(kChannel, vx::core::CLog::Info, "splash: over");
    m_Finished = true;
}

} // namespace game
