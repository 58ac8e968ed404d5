/*
 * Shows the collected pages of a book scene two at a time, and runs the button that opens it.
 * BuildPages sorts the scene's objects into pages by their names; m_Added lists page indices in
 * the order they were added, and m_FirstShown is the position in that list of the left page on
 * show. Open and Close only start an animation, which Update carries on and finishes, giving back
 * the HUD mode at the end of closing. SetScene and Load clear m_LaidOut, and the next suitable
 * Update then shows and places the pages again.
 */
#include "game/play/hud/Diary.h"

#include "core/log/Log.h"
#include "core/text/StringTable.h"
#include "core/text/Utf.h"
#include "game/play/FrameTime.h"
#include "game/play/cursors/GameCursors.h"
#include "game/play/hud/Hud.h"
#include "game/play/views/Geometry.h"
#include "game/play/window/GameWindow.h"
#include "graphics/Renderer.h"
#include "graphics/font/FontManager.h"
#include "scene/AreaObject.h"
#include "scene/Scene.h"
#include "scene/SceneObject.h"
#include "sound/AudioManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace game {

namespace {
constexpr const char* kChannel = "game";
constexpr std::uint16_t kHiddenFlag = 2;
constexpr int kCentreLift = 20;
// The book's own frame and close button; the close-up view's constants of
// the same role are other numbers, so these have names of their own.
constexpr int kBookFrameLeft = 57, kBookFrameTop = 18, kFrameGrowX = 110, kFrameGrowY = 51;
constexpr int kCloseRight = 8, kBookCloseTop = 17;

// The format must hold exactly one %ld, as one long is passed.
void Log(int level, const char* format, long value)
{
    vx::core::CLog::Instance().Write(kChannel, level, format, value);
}

bool NamedExactly(const ka::CSceneObject& object, const char* name)
{
    return std::strcmp(object.GetName().CStr(), name) == 0;
}

// A missing area yields a value-initialised vector, so PlacePage needs no check of its own.
vx::misc::IntVector AreaCorner(const ka::CAreaObject* area)
{
    if (!area) return {};
    const vx::misc::IntRect bounds = GetAreaBounds(*area);
    return {bounds.X, bounds.Y};
}
} // namespace

// Turns a name such as "page12_text" into the index 11. Reading stops after three digits, so the
// number cannot overflow: "page1234_" fails because a digit stands where the underscore must be.
// "page7" fails for want of an underscore, "page0_" and "page51_" for their range.
std::optional<std::int32_t> CDiary::PageIndexOf(std::string_view name)
{
    if (!name.starts_with("page")) return std::nullopt;
    std::size_t end = 4;
    std::int32_t number = 0;
    while (end < name.size() && end < 7 && name[end] >= '0' && name[end] <= '9')
        number = number * 10 + (name[end++] - '0');
    if (end == 4 || end >= name.size() || name[end] != '_' || number < 1 || number > kPageCount) return std::nullopt;
    return number - 1;
}

// ---- Layout and pages ----

void CDiary::SetScene(ka::CScene* scene)
{
    // The old scene is not closed: its level may be gone already.
    SetScenePointer(nullptr);
    ka::CSceneView::SetScene(scene);
    // m_Added is not cleared: pages already collected return in the new scene once Update has laid
    // them out.
    m_LaidOut = false;
    m_LeftArea = m_RightArea = m_GoLeft = m_GoRight = nullptr;
    m_Bookmark = m_LeftArrow = m_RightArrow = m_Button = m_DiaryArea = nullptr;
    // The pages hold plain pointers to objects the old scene owns, so they are emptied even when
    // no new scene follows. The fresh entries also forget how far the old objects had been
    // shifted.
    for (int i = 0; i < kPageCount; ++i) {
        m_Pages[static_cast<std::size_t>(i)] = CDiaryPage();
        m_Pages[static_cast<std::size_t>(i)].Number = i;
    }
    m_ViewRect = m_FrameRect = m_CloseRect = {};
    if (!scene) return;
    const vx::misc::IntVector size = scene->GetSize();
    // Shown at its own size: the view's scale is 1.
    const int w = size.X, h = size.Y;
    SetSize(w, h);
    const vx::misc::IntVector c{(kDesignWidth - w) / 2, (kDesignHeight - h) / 2 - kCentreLift};
    // Clicks are converted where Draw puts the pages.
    m_ViewRect = {c.X, (kDesignHeight - h) / 2 - kDrawLift, w, h};
    // The frame reaches 57 beyond the scene on the left and 110 - 57 = 53 on the right, 18 above
    // and 51 - 18 = 33 below.
    m_FrameRect = {c.X - kBookFrameLeft, c.Y - kBookFrameTop, w + kFrameGrowX, h + kFrameGrowY};
    const vx::graphics::CTexture* close = m_CloseTextures[0];
    const int closeWidth = close ? close->GetWidth() : 0, closeHeight = close ? close->GetHeight() : 0;
    // The button's right edge lies 8 inside the frame's. Without a texture the rectangle has no
    // size.
    m_CloseRect = {m_FrameRect.X + m_FrameRect.Width - closeWidth - kCloseRight, m_FrameRect.Y + kBookCloseTop,
                   closeWidth, closeHeight};
    m_CloseState = kCloseNormal;
    BuildPages();
}

// Needs a scene, which SetScene has checked. The pointers gathered here belong to that scene and
// are good only as long as it lives.
void CDiary::BuildPages()
{
    m_LeftArea = m_Scene->GetArea("left");
    m_RightArea = m_Scene->GetArea("right");
    m_GoLeft = m_Scene->GetArea("go_left");
    m_GoRight = m_Scene->GetArea("go_right");
    m_Font = vx::core::CFontManager::Instance().FindFont(kFontName);
    if (m_Font) m_Font->SetLineGap(kLineGap);
    vx::core::CStringTable& strings = vx::core::CStringTable::Instance();
    for (const std::unique_ptr<ka::CSceneObject>& owned : m_Scene->GetObjects()) {
        ka::CSceneObject& object = *owned;
        const char* name = object.GetName().CStr();
        if (NamedExactly(object, "bookmark")) {
            m_Bookmark = &object;
            continue;
        }
        if (NamedExactly(object, "left_arrow")) {
            m_LeftArrow = &object;
            continue;
        }
        if (NamedExactly(object, "right_arrow")) {
            m_RightArrow = &object;
            continue;
        }
        if (NamedExactly(object, "button")) {
            m_Button = &object;
            continue;
        }
        if (NamedExactly(object, "diary_area")) {
            m_DiaryArea = &object;
            continue;
        }
        // This finds "page" anywhere in the name while PageIndexOf wants it at the start, so a
        // name like "homepage" ends in the warning instead of passing unnoticed.
        if (!std::strstr(name, "page")) continue;
        const std::optional<std::int32_t> index = PageIndexOf(name);
        if (!index) {
            vx::core::CLog::Instance().Write(kChannel, vx::core::CLog::Warning,
                                             "diary: '%s' is not a page name (page1_ to page50_), it is left alone",
                                             name);
            continue;
        }
        CDiaryPage& page = m_Pages[static_cast<std::size_t>(*index)];
        if (object.GetType() == ka::SceneObjectType::Area) {
            const auto& area = static_cast<const ka::CAreaObject&>(object);
            const char* hint = object.GetHint() ? object.GetHint() : "";
            // An area's hint is either the number of a string table entry or the text itself.
            // "412" looks up entry 412; a hint of plain words converts to 0, and if the answer to
            // that contains "not found", the hint itself becomes the text.
            const char16_t* text = strings.GetString(static_cast<std::int32_t>(std::strtol(hint, nullptr, 10)));
            std::u16string value = text ? std::u16string(text) : std::u16string();
            if (value.find(u"not found") != std::u16string::npos) value = vx::core::Utf8ToUtf16(hint);
            page.Texts.push_back({GetAreaBounds(area), std::move(value)});
        } else if (object.GetType() == ka::SceneObjectType::Image || object.GetType() == ka::SceneObjectType::Clip) {
            // Pictures start hidden and appear when ShowPage clears the flag. Texts are kept apart
            // because Draw writes them itself.
            page.Objects.push_back(&object);
            object.AddFlags(kHiddenFlag);
        }
    }
}

// The index is that of a page, not a position in m_Added, and must be in range. Visible is what
// switches the page's texts, which have no flag to hide them.
void CDiary::ShowPage(std::int32_t index, bool show)
{
    CDiaryPage& page = m_Pages[static_cast<std::size_t>(index)];
    page.Visible = show;
    for (ka::CSceneObject* object : page.Objects) {
        if (show)
            object->SetFlags(static_cast<std::uint16_t>(object->GetFlags() & ~kHiddenFlag));
        else
            object->AddFlags(kHiddenFlag);
    }
}

// Odd page numbers are designed for the left side, but the position in m_Added decides where a
// page goes: even positions left, odd ones right. With the areas at (100, 80) and (700, 80), page
// 4 added first belongs on the left and moves by (-600, 0); page 3 added second moves by (600, 0).
void CDiary::PlacePage(std::int32_t index, std::size_t position)
{
    CDiaryPage& page = m_Pages[static_cast<std::size_t>(index)];
    const bool designedLeft = (index + 1) % 2 == 1;
    const bool onLeft = position % 2 == 0;
    const vx::misc::IntVector left = AreaCorner(m_LeftArea), right = AreaCorner(m_RightArea);
    vx::misc::IntVector wanted;
    if (designedLeft != onLeft)
        wanted = designedLeft ? vx::misc::IntVector{right.X - left.X, right.Y - left.Y}
                              : vx::misc::IntVector{left.X - right.X, left.Y - right.Y};
    // Only the difference from the shift already applied is moved, so a repeated call changes
    // nothing and shifts never add up.
    const vx::misc::IntVector by{wanted.X - page.Shift.X, wanted.Y - page.Shift.Y};
    if (by.X == 0 && by.Y == 0) return;
    page.Shift = wanted;
    for (ka::CSceneObject* object : page.Objects) {
        const vx::misc::FloatVector at = object->GetPosition();
        object->SetPosition(at.X + static_cast<float>(by.X), at.Y + static_cast<float>(by.Y));
    }
    for (CDiaryPage::Text& text : page.Texts) {
        text.Rect.X += by.X;
        text.Rect.Y += by.Y;
    }
}

// Takes positions in m_Added and skips those outside it, so an odd number of pages simply leaves
// the right side empty.
void CDiary::ShowAt(std::int32_t first, bool show)
{
    for (std::int32_t i = first; i < first + 2; ++i)
        if (i >= 0 && i < static_cast<std::int32_t>(m_Added.size()))
            ShowPage(m_Added[static_cast<std::size_t>(i)], show);
}

void CDiary::ShowLast()
{
    const auto n = static_cast<std::int32_t>(m_Added.size());
    // Keeps the first position even, so a left page always leads: five pages give 4, four give 2,
    // none gives 0. Nothing is hidden here; callers hide the old pages first.
    m_FirstShown = n % 2 == 1 ? n - 1 : std::max(0, n - 2);
    ShowAt(m_FirstShown, true);
}

// ---- Pages ----

void CDiary::AddPage(std::int32_t pageNumber)
{
    const std::int32_t page = pageNumber - 1;
    if (page < 0 || page >= kPageCount) {
        Log(vx::core::CLog::Warning, "diary: page %ld is not one of 1 to 50, it is not added", pageNumber);
        return;
    }
    if (std::find(m_Added.begin(), m_Added.end(), page) != m_Added.end()) return;
    for (std::int32_t added : m_Added) ShowPage(added, false);
    m_Added.push_back(page);
    // Update lays the pages out once only, so a page added after that must be placed here. If the
    // scene's areas are not known yet, the later layout moves it.
    PlacePage(page, m_Added.size() - 1);
    ShowLast();
}

void CDiary::NextPages()
{
    // With five pages, position 2 may go on to 4, but 4 stays, since 6 is past the end.
    if (m_FirstShown + 2 >= static_cast<std::int32_t>(m_Added.size())) return;
    ShowAt(m_FirstShown, false);
    m_FirstShown += 2;
    ShowAt(m_FirstShown, true);
}

void CDiary::PreviousPages()
{
    if (m_FirstShown - 2 < 0) return;
    ShowAt(m_FirstShown, false);
    m_FirstShown -= 2;
    ShowAt(m_FirstShown, true);
}

// ---- Opening and closing ----

void CDiary::Open()
{
    if (m_State == kOpening || m_State == kOpen) return;
    // Mode 4 is still on the HUD's stack while the diary closes.
    const bool push = m_State == kClosed;
    // Zoom and alpha are not reset: a diary reopened while it closes grows again from its present
    // size and strength.
    m_State = kOpening;
    m_Time = 0.0f;
    if (m_Hud) {
        m_Hud->GetBookButton().SetNewPage(false);
        if (push) m_Hud->PushMode(CHud::kDiaryMode);
    }
    vx::sound::CAudioManager::Instance().PlaySound("open_diary");
    SetGameCursorUnlessBusy(0);
}

void CDiary::Close()
{
    if (m_State == kClosed || m_State == kClosing) return;
    m_State = kClosing;
    m_Time = 0.0f;
    // Closing starts from full size even if opening had not finished, while the alpha goes on from
    // its present value.
    m_Zoom = 1.0f;
    m_Hover = {};
}

void CDiary::Update()
{
    const CGameWindow* window = CGameWindow::Instance();
    // Where a game window exists, the layout waits until that window has a level; without a window
    // it happens at once.
    if (!m_LaidOut && m_Scene && (!window || window->GetLevel())) {
        m_LaidOut = true;
        ShowLast();
        for (std::size_t position = 0; position < m_Added.size(); ++position) PlacePage(m_Added[position], position);
    }
    const float dt = static_cast<float>(GetFrameDeltaMs()) / 1000.0f;
    if (m_State == kOpening || m_State == kClosing) m_Time += dt;
    if (m_State == kOpening) {
        m_Zoom = std::min(1.0f, m_Zoom + kZoomSpeed * dt);
        m_Alpha = std::min(1.0f, m_Alpha + kAlphaSpeed * dt);
    } else if (m_State == kClosing) {
        m_Zoom = std::max(kMinZoom, m_Zoom - kZoomSpeed * dt);
        m_Alpha = std::max(0.0f, m_Alpha - kAlphaSpeed * dt);
    }
    // The clock alone ends an animation, not zoom or alpha reaching its limit. It stands still in
    // the open and closed states, where neither branch below applies.
    if (m_Time <= kAnimationTime) return;
    if (m_State == kOpening) {
        m_State = kOpen;
    } else if (m_State == kClosing) {
        m_State = kClosed;
        // Only the diary's own mode: another part may have pushed its own since.
        if (m_Hud && m_Hud->GetMode() == CHud::kDiaryMode) m_Hud->PopMode();
    }
}

// ---- Drawing ----

void CDiary::Draw(vx::graphics::CRenderer& renderer)
{
    if (!m_Scene) return;
    using vx::misc::Color;
    using vx::misc::FloatMatrix;
    renderer.PushState();
    // Drawn before the transform, so the dimming covers the screen at every zoom. Its alpha
    // follows the fade up to 200: at m_Alpha 0.5 it is 100.
    renderer.FillQuad(vx::misc::FloatQuad(-1920.0f, -1080.0f, 5760.0f, 3240.0f),
                      Color(static_cast<int>(m_Alpha * 200.0f), 0, 0, 0));
    const vx::misc::IntVector size = m_Scene->GetSize();
    const float cx = static_cast<float>(size.X) / 2.0f, cy = static_cast<float>(size.Y) / 2.0f;
    // The scene shrinks about its own centre and is then moved to the middle of the screen, raised
    // by kDrawLift. At full zoom this offset equals the corner of m_ViewRect, so the two must be
    // changed together.
    renderer.MultiplyTransform(
        FloatMatrix::MakeTranslation(-cx, -cy) * FloatMatrix::MakeScale(m_Zoom, m_Zoom) *
        FloatMatrix::MakeTranslation(cx, cy) *
        FloatMatrix::MakeTranslation(static_cast<float>((kDesignWidth - size.X) / 2),
                                     static_cast<float>((kDesignHeight - size.Y) / 2 - kDrawLift)));
    renderer.SetColor(Color(static_cast<int>(m_Alpha * 255.0f), 255, 255, 255));
    ka::CSceneView::Draw(renderer);
    const Color black(255, 0, 0, 0), none(0, 0, 0, 0);
    for (std::int32_t i = m_FirstShown; i < m_FirstShown + 2; ++i) {
        if (i < 0 || i >= static_cast<std::int32_t>(m_Added.size())) continue;
        const CDiaryPage& page = m_Pages[static_cast<std::size_t>(m_Added[static_cast<std::size_t>(i)])];
        if (!page.Visible) continue;
        for (const CDiaryPage::Text& text : page.Texts)
            renderer.DrawText(m_Font, text.Value, text.Rect, kTextFlags, 0, black, none, none, none, -1, -1);
    }
    // Rendered after the texts so that they lie on top of them.
    for (ka::CSceneObject* object : {m_Bookmark, m_LeftArrow, m_RightArrow})
        if (object) object->Render(renderer);
    // The inner state keeps the blend mode and colour of the highlight from leaking out. A hovered
    // object is drawn once more over itself.
    renderer.PushState();
    renderer.SetBlendMode(3);
    renderer.SetColor(Color(150, 255, 255, 255));
    const std::pair<bool, ka::CSceneObject*> hovered[] = {
        {m_Hover[kHoverButton], m_Button}, {m_Hover[kHoverLeft], m_LeftArrow}, {m_Hover[kHoverRight], m_RightArrow}};
    for (const auto& [on, object] : hovered)
        if (on && object) object->Render(renderer);
    renderer.PopState();
    renderer.PopState();
}

// ---- Pointer ----

vx::misc::IntVector CDiary::ToScene(const vx::misc::IntVector& point) const
{
    const vx::misc::FloatVector p = ViewToScene({static_cast<float>(point.X), static_cast<float>(point.Y)});
    return {static_cast<int>(p.X), static_cast<int>(p.Y)};
}

// A missing object is never hit, so callers may pass null pointers.
bool CDiary::Hit(const ka::CSceneObject* object, const vx::misc::IntVector& scenePoint) const
{
    return object && object->HitTest(scenePoint);
}

bool CDiary::OnPointerDown(const vx::misc::IntVector& point)
{
    const vx::misc::IntVector p = ToScene(point);
    // The first match wins. The bookmark leads to the last pages: each NextPages moves on by two
    // under the same condition as the loop, so it ends.
    if (Hit(m_Bookmark, p)) {
        while (m_FirstShown + 2 < static_cast<std::int32_t>(m_Added.size())) NextPages();
    } else if (Hit(m_GoLeft, p)) {
        PreviousPages();
    } else if (Hit(m_GoRight, p)) {
        NextPages();
    } else if (Hit(m_Button, p) || !Hit(m_DiaryArea, p)) {
        // A press beside the book closes it, as its button does. In a scene without "diary_area"
        // this holds for each press that met none of the targets above.
        Close();
    }
    return true;
}

void CDiary::OnPointerMove(const vx::misc::IntVector& point)
{
    const vx::misc::IntVector p = ToScene(point);
    // The order must match the kHover indices Draw uses. The left and right entries test the "go"
    // areas, though it is the arrows that light up.
    m_Hover = {Hit(m_Button, p), Hit(m_GoLeft, p), Hit(m_GoRight, p)};
}

// Answers whether OnPointerDown would close the diary at this point, without doing so. The tests
// must stay in step with the ones there.
bool CDiary::IsCloseClick(const vx::misc::IntVector& point) const
{
    const vx::misc::IntVector p = ToScene(point);
    if (Hit(m_Bookmark, p) || Hit(m_GoLeft, p) || Hit(m_GoRight, p)) return false;
    return Hit(m_Button, p) || !Hit(m_DiaryArea, p);
}

// ---- Saving ----

void CDiary::Save(ka::CSaveWriter& writer) const
{
    // The count comes first, then the indices from 0 in the order of adding, which decides each
    // page's side. The pages on show are not saved.
    writer.WriteInt32(static_cast<std::int32_t>(m_Added.size()));
    for (std::int32_t page : m_Added) writer.WriteInt32(page);
}

bool CDiary::Load(ka::CSaveReader& reader)
{
    const std::int32_t count = reader.ReadInt32();
    if (reader.Failed() || count < 0 || count > kPageCount) {
        Log(vx::core::CLog::Error, "diary: the saved game lists %ld pages, more than the diary holds", count);
        return false;
    }
    for (std::int32_t page : m_Added) ShowPage(page, false);
    // Read into a list of its own, so a stream that fails midway leaves m_Added as it was. A
    // dropped entry lets the later ones move up, which may change their side.
    std::vector<std::int32_t> added;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t page = reader.ReadInt32();
        if (reader.Failed()) return false;
        if (page < 0 || page >= kPageCount) {
            Log(vx::core::CLog::Warning, "diary: the saved page index %ld is not one of 0 to 49, it is dropped", page);
            continue;
        }
        if (std::find(added.begin(), added.end(), page) != added.end()) {
            Log(vx::core::CLog::Warning, "diary: the saved page index %ld is listed twice, the second is dropped",
                page);
            continue;
        }
        added.push_back(page);
    }
    m_Added = std::move(added);
    // The next layout in Update shows the last pages and places them all by their new positions.
    m_LaidOut = false;
    return true;
}

// ---- The book button ----

CBookButton::CBookButton() = default;

// Runs its work once, on the first call from SetMode, Update or Draw. The three clips share one
// centre; the glow and the opening clip start with alpha 0, so at first only the book is seen.
void CBookButton::LoadClips()
{
    if (m_Loaded) return;
    m_Loaded = true;
    const vx::misc::FloatVector centre{960.0f, 540.0f};
    m_Book.Load("panel_book", true);
    m_Glow.Load("clip_book_idle", true);
    m_Glow.Play();
    m_Glow.SetColor(vx::misc::Color(0, 255, 255, 255));
    m_OpenClip.Load("clip_panel_book_open", true);
    m_OpenClip.SetColor(vx::misc::Color(0, 255, 255, 255));
    for (vx::misc::anim::CClip* clip : {&m_Book, &m_Glow, &m_OpenClip}) clip->SetPosition(centre);
}

void CBookButton::SetMode(std::int32_t mode)
{
    // A repeated mode must not restart the animation. A real change does start it from 0, even in
    // the middle of the other one.
    if (mode == m_Mode) return;
    LoadClips();
    m_Mode = mode;
    m_Animating = true;
    m_Elapsed = 0.0f;
    if (mode == kNewPage) {
        m_OpenClip.SetColor(vx::misc::Color(255, 255, 255, 255));
        m_OpenClip.Restart();
    }
}

void CBookButton::Update()
{
    LoadClips();
    using vx::misc::Color;
    if (m_Animating) {
        m_Elapsed += static_cast<float>(GetFrameDeltaMs());
        // For a new page the glow rises over kGlowMs, with an alpha of 127 at half that time, and
        // the book starts to fade out once kFadeStartMs has passed.
        if (m_Mode == kNewPage) {
            if (m_Elapsed > kGlowMs) {
                m_Animating = false;
                m_Glow.SetColor(Color(255, 255, 255, 255));
                m_Elapsed = 0.0f;
                return;
            }
            m_Glow.SetColor(Color(static_cast<int>(m_Elapsed / kGlowMs * 255.0f), 255, 255, 255));
            if (m_Elapsed > kFadeStartMs)
                m_Book.SetColor(
                    Color(static_cast<int>((1.0f - (m_Elapsed - kFadeStartMs) / kFadeMs) * 255.0f), 255, 255, 255));
        } else {
            if (m_Elapsed > kGlowMs) {
                // The final values are set outright, since the last frame rarely lands on kGlowMs
                // exactly.
                m_Animating = false;
                m_Glow.SetColor(Color(0, 255, 255, 255));
                m_Book.SetColor(Color(255, 255, 255, 255));
                m_Elapsed = 0.0f;
                return;
            }
            // On the way back the opening clip vanishes at once, while the glow fades over kGlowMs
            // and the book returns within kFadeMs.
            m_OpenClip.SetColor(Color(0, 255, 255, 255));
            m_Glow.SetColor(Color(static_cast<int>((1.0f - m_Elapsed / kGlowMs) * 255.0f), 255, 255, 255));
            if (m_Elapsed < kFadeMs)
                m_Book.SetColor(Color(static_cast<int>(m_Elapsed / kFadeMs * 255.0f), 255, 255, 255));
        }
    }
    m_Book.Update();
    m_Glow.Update();
    m_OpenClip.Update();
}

void CBookButton::Draw(vx::graphics::CRenderer& renderer)
{
    LoadClips();
    // The order is the stacking: the book lies lowest, the glow over it and the opening clip on
    // top.
    m_Book.Render(renderer);
    m_Glow.Render(renderer);
    m_OpenClip.Render(renderer);
}

bool CBookButton::Contains(const vx::misc::IntVector& point) const
{
    // The left and top edges belong to the button, the right and bottom ones do not.
    return point.X >= kX && point.X < kX + kWidth && point.Y >= kY && point.Y < kY + kHeight;
}

bool CBookButton::OnPointerDown(const vx::misc::IntVector& point)
{
    if (!Contains(point)) return false;
    // The press is taken even when no diary is attached.
    if (m_Diary) m_Diary->Open();
    return true;
}

void CBookButton::Save(ka::CSaveWriter& writer) const { writer.WriteBool(m_Mode == kNewPage); }

bool CBookButton::Load(ka::CSaveReader& reader)
{
    const bool glow = reader.ReadBool();
    // Checked before use, so a failed read leaves the present mode alone.
    if (reader.Failed()) return false;
    SetNewPage(glow);
    return true;
}

} // namespace game
