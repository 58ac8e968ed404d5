#include "game/play/views/MinisceneView.h"

#include "core/math/Matrix.h"
#include "core/math/Quad.h"
#include "game/play/cursors/GameCursors.h"
#include "game/play/views/ViewFader.h"
#include "game/play/window/GameWindow.h"
#include "graphics/Renderer.h"
#include "graphics/texture/TextureManager.h"
#include "scene/Scene.h"
#include "scene/SceneScripts.h"

#include <algorithm>
#include <cstring>

namespace game {

namespace {
constexpr std::uint32_t kFramelessSceneFlag = 4;

struct FramePicture {
    int width, height;
    const char* name;
};
constexpr FramePicture kFramePictures[] = {
    {1200, 900, "screens_closeup"},
    {800, 600, "screens_closeup_800x600"},
    {800, 800, "screens_closeup_800x800"},
    {1024, 1024, "screens_closeup_1000x1000"},
    {1000, 1000, "screens_closeup_1000x1000"},
};

// Inclusive left and top edges, exclusive right and bottom ones.
bool Contains(const vx::misc::IntRect& r, int x, int y)
{
    return x >= r.X && y >= r.Y && x < r.X + r.Width && y < r.Y + r.Height;
}

vx::graphics::CTexture* FindTexture(const char* name)
{
    return vx::graphics::CTextureManager::Instance().GetTexture(name);
}

// One axis of a frame drawn into a rectangle of another size: where each
// piece lands (from, size) and which part of the picture it shows (as
// fractions of its width or height).
struct FramePiece {
    float from, size, uFrom, uTo;
};

// Narrower than the picture: each half shows the picture's own edge at its
// own size. Wider: the edges' thirds at their size, the middle third
// stretched between them. Either way the border keeps its width.
int FramePieces(float source, float target, FramePiece (&pieces)[3])
{
    if (target <= source) {
        const float half = target / 2.0f;
        pieces[0] = {0.0f, half, 0.0f, half / source};
        pieces[1] = {half, target - half, 1.0f - (target - half) / source, 1.0f};
        return 2;
    }
    const float third = source / 3.0f;
    pieces[0] = {0.0f, third, 0.0f, 1.0f / 3.0f};
    pieces[1] = {third, target - 2.0f * third, 1.0f / 3.0f, 2.0f / 3.0f};
    pieces[2] = {target - third, third, 2.0f / 3.0f, 1.0f};
    return 3;
}

// The frame picture in a rectangle smaller than itself in width or height,
// which a nine-slice would stretch, its border with it.
void DrawFrameKeepingBorder(vx::graphics::CRenderer& renderer, vx::graphics::CTexture* texture,
                            const vx::misc::IntRect& rect, const vx::misc::Color& color)
{
    const vx::graphics::UvRect uv = texture->GetPartRect(0);
    FramePiece across[3], down[3];
    const int columns = FramePieces(static_cast<float>(texture->GetWidth()), static_cast<float>(rect.Width), across);
    const int rows = FramePieces(static_cast<float>(texture->GetHeight()), static_cast<float>(rect.Height), down);
    for (int row = 0; row < rows; ++row) {
        const FramePiece& r = down[row];
        for (int column = 0; column < columns; ++column) {
            const FramePiece& c = across[column];
            const vx::graphics::UvRect part{
                uv.left + (uv.right - uv.left) * c.uFrom, uv.top + (uv.bottom - uv.top) * r.uFrom,
                uv.left + (uv.right - uv.left) * c.uTo, uv.top + (uv.bottom - uv.top) * r.uTo};
            renderer.DrawTextureRect(texture,
                                     vx::misc::FloatRect(static_cast<float>(rect.X) + c.from,
                                                         static_cast<float>(rect.Y) + r.from, c.size, r.size),
                                     part, color);
        }
    }
}
} // namespace

const char* CMinisceneView::FramePictureFor(int width, int height)
{
    for (const FramePicture& p : kFramePictures)
        if (p.width == width && p.height == height) return p.name;
    return nullptr;
}

void CMinisceneView::Layout()
{
    const vx::misc::IntVector size = m_Scene->GetSize();
    const auto w = static_cast<std::int32_t>(static_cast<float>(size.X) * m_DisplayScale);
    const auto h = static_cast<std::int32_t>(static_cast<float>(size.Y) * m_DisplayScale);
    SetSize(w, h);
    m_ViewRect = {(kDesignWidth - w) / 2, (kDesignHeight - kBottomBand - h) / 2 + kTopOffset, w, h};

    // A picture of its own gives the frame its size; without one the frame
    // is grown from the view by the same margins, so clicks inside it stay
    // inside the close-up.
    const char* picture = FramePictureFor(w, h);
    m_FrameTexture = picture ? FindTexture(picture) : nullptr;
    if (m_FrameTexture) {
        m_FrameRect = {m_ViewRect.X - kFrameLeft, m_ViewRect.Y - kFrameTop, m_FrameTexture->GetWidth(),
                       m_FrameTexture->GetHeight()};
    } else {
        // The borrowed frame is grown by its own border, which is lower
        // under its view than above it.
        m_FrameTexture = FindTexture(kFallbackFrame);
        const int growX = m_FrameTexture ? m_FrameTexture->GetWidth() - kFallbackViewWidth : 2 * kFrameLeft;
        const int growY = m_FrameTexture ? m_FrameTexture->GetHeight() - kFallbackViewHeight : 2 * kFrameTop;
        m_FrameRect = {m_ViewRect.X - kFrameLeft, m_ViewRect.Y - kFrameTop, w + growX, h + growY};
    }

    for (std::size_t i = 0; i < m_CloseTextures.size(); ++i) m_CloseTextures[i] = FindTexture(kCloseTextureNames[i]);
    const vx::graphics::CTexture* close = m_CloseTextures[kCloseNormal];
    const int closeWidth = close ? close->GetWidth() : 0;
    const int closeHeight = close ? close->GetHeight() : 0;
    m_CloseRect = {m_FrameRect.X + m_FrameRect.Width - closeWidth - kCloseRightMargin, m_FrameRect.Y + kCloseTop,
                   closeWidth, closeHeight - kCloseHeightCut};
    m_CloseState = kCloseNormal;
}

void CMinisceneView::SetScene(ka::CScene* scene)
{
    CSceneView::SetScene(scene);
    if (m_Scene) {
        Layout();
    } else {
        m_ViewRect = {};
        m_FrameRect = {};
        m_CloseRect = {};
    }
}

vx::misc::FloatVector CMinisceneView::SceneToView(const vx::misc::FloatVector& p) const
{
    const vx::misc::FloatVector v = CSceneView::SceneToView(p);
    return {v.X + static_cast<float>(m_ViewRect.X), v.Y + static_cast<float>(m_ViewRect.Y)};
}

vx::misc::FloatVector CMinisceneView::ViewToScene(const vx::misc::FloatVector& p) const
{
    return CSceneView::ViewToScene({p.X - static_cast<float>(m_ViewRect.X), p.Y - static_cast<float>(m_ViewRect.Y)});
}

void CMinisceneView::DrawScene(vx::graphics::CRenderer& renderer)
{
    CGameWindow* window = CGameWindow::Instance();
    const ka::CSceneObject* foreground = window ? window->GetMinigameForeground() : nullptr;
    const auto objects = m_Scene->GetObjects();
    const auto split = std::find_if(objects.begin(), objects.end(),
                                    [foreground](const auto& object) { return object.get() == foreground; });
    if (!foreground || split == objects.end()) {
        CSceneView::Draw(renderer);
        if (window) window->DrawMinigamesInScene(renderer, m_Scene);
        return;
    }

    // The scene draws from its last object to its first: those behind the
    // foreground object, the minigame, then the object and those before it.
    renderer.PushTransform();
    renderer.MultiplyTransform(GetSceneTransform());
    const auto drawActive = [&renderer](const auto& object) {
        if (object->IsActive()) object->Render(renderer);
    };
    std::for_each(objects.rbegin(), std::make_reverse_iterator(split + 1), drawActive);
    window->DrawMinigamesInScene(renderer, m_Scene);
    std::for_each(std::make_reverse_iterator(split + 1), objects.rend(), drawActive);
    if (ka::ISceneScripts* scripts = m_Scene->GetScripts()) scripts->DrawOverlay(renderer);
    renderer.PopTransform();
}

void CMinisceneView::Draw(vx::graphics::CRenderer& renderer)
{
    if (!m_Scene) return;
    // The dimming covers the whole design space; while a fader zooms the
    // close-up, the rectangle is mapped back through its zoom so it still does.
    const vx::misc::Color dim(kDimAlpha, 0, 0, 0);
    vx::misc::FloatQuad screen(0.0f, 0.0f, static_cast<float>(kDesignWidth), static_cast<float>(kDesignHeight));
    if (const CViewFader* fader = CViewFader::GetCurrent())
        screen *= ZoomAbout(fader->GetCentre(), fader->GetScale()).Inverse();
    renderer.FillQuad(screen, dim);

    renderer.PushState();
    renderer.MultiplyTransform(
        vx::misc::FloatMatrix::MakeTranslation(static_cast<float>(m_ViewRect.X), static_cast<float>(m_ViewRect.Y)));
    renderer.ClipToRect(
        vx::misc::FloatQuad(0.0f, 0.0f, static_cast<float>(m_ViewRect.Width), static_cast<float>(m_ViewRect.Height)));
    DrawScene(renderer);
    renderer.PopState();
}

void CMinisceneView::DrawFrame(vx::graphics::CRenderer& renderer)
{
    if (CGameWindow* window = CGameWindow::Instance()) window->DrawMinigameFinishEffect(renderer);
    const vx::misc::Color white(255, 255, 255, 255);
    renderer.PushState();
    if (m_FrameTexture &&
        (m_FrameRect.Width < m_FrameTexture->GetWidth() || m_FrameRect.Height < m_FrameTexture->GetHeight()))
        DrawFrameKeepingBorder(renderer, m_FrameTexture, m_FrameRect, white);
    else
        renderer.DrawFrameNineSlice(m_FrameTexture, vx::misc::FloatRect(m_FrameRect), 0, white);
    renderer.DrawFrameAt(GetCloseTexture(), static_cast<float>(m_CloseRect.X), static_cast<float>(m_CloseRect.Y), 0,
                         white);
    renderer.PopState();
}

void CMinisceneView::ResetScale()
{
    m_DisplayScale = 1.0f;
    if (m_Scene) Layout();
}

bool CMinisceneView::IsCloseButtonHit(int x, int y) const { return Contains(m_CloseRect, x, y); }

bool CMinisceneView::IsCloseClick(int x, int y) const
{
    return m_Scene && (IsCloseButtonHit(x, y) || !Contains(m_FrameRect, x, y));
}

bool CMinisceneView::OnClick(int x, int y)
{
    if (!IsCloseClick(x, y)) return false;
    m_CloseState = kClosePressed;
    return true;
}

bool CMinisceneView::OnHover(int x, int y)
{
    if (!m_Scene) return false;
    if (IsCloseButtonHit(x, y)) {
        SetGameCursorUnlessBusy(kCursorClose);
        m_CloseState = kCloseHovered;
        return true;
    }
    m_CloseState = kCloseNormal;
    if (Contains(m_FrameRect, x, y)) return false;
    SetGameCursorUnlessBusy(kCursorClose);
    return true;
}

bool CMinisceneView::IsFrameless() const { return m_Scene && m_Scene->HasFlag(kFramelessSceneFlag); }

} // namespace game
