#pragma once
// The diary: a book of up to 50 pages the scripts fill during the game, shown
// over the game as an open book of two pages while the HUD is in diary mode;
// and the book button on the bottom panel that opens it and glows when a page
// was added without opening it. The pages are drawn in the level's scene
// "Diary": a page's pictures are its scene objects, its texts are areas whose
// hint is a string id.
#include "anim/Clip.h"
#include "core/math/Rect.h"
#include "core/math/Vector.h"
#include "game/play/views/MinisceneView.h"
#include "scene/SaveStream.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ka {
class CScene;
class CSceneObject;
class CAreaObject;
} // namespace ka
namespace vx::graphics {
class CRenderer;
class CFont;
} // namespace vx::graphics

namespace game {

class CHud;

struct CDiaryPage {
    struct Text {
        vx::misc::IntRect Rect;
        std::u16string Value;
    };
    std::vector<ka::CSceneObject*> Objects;
    std::vector<Text> Texts;
    std::int32_t Number = 0;
    bool Visible = false;
    // How far the content is moved from where it was designed.
    vx::misc::IntVector Shift;
};

class CDiary : public CMinisceneView {
public:
    enum State : std::int32_t { kOpening = 0, kOpen = 1, kClosing = 2, kClosed = 3 };
    static constexpr int kPageCount = 50;
    // The declared size of its save fields: the count and 50 page indices.
    static constexpr std::int32_t kSaveSize = 4 + kPageCount * 4;
    static constexpr const char* kFontName = "segoe_scriptbold_25";
    static constexpr std::int32_t kLineGap = -8;
    static constexpr float kAnimationTime = 0.35f;
    static constexpr float kMinZoom = 0.7f;
    static constexpr float kZoomSpeed = 0.9f;
    static constexpr float kAlphaSpeed = 3.0f;
    static constexpr std::uint32_t kTextFlags = 296;
    // Where Draw puts the scene above the centre; clicks are converted the same way.
    static constexpr int kDrawLift = 75;

    // The page index of a scene object's name: "page", a number from 1 to 50,
    // then "_"; none for any other name.
    static std::optional<std::int32_t> PageIndexOf(std::string_view name);

    // The HUD whose mode the diary pushes while open.
    void SetHud(CHud* hud) { m_Hud = hud; }
    // The level's scene "Diary" (null when it has none): the layout and the pages.
    void SetScene(ka::CScene* scene) override;
    void Update() override;
    void Draw(vx::graphics::CRenderer& renderer) override;
    virtual void Open();
    virtual void Close();
    // A page number from 1; a page already added is left, one out of range is logged.
    virtual void AddPage(std::int32_t pageNumber);
    void NextPages();
    void PreviousPages();
    // Every press in diary mode is the diary's.
    virtual bool OnPointerDown(const vx::misc::IntVector& point);
    virtual void OnPointerMove(const vx::misc::IntVector& point);
    // Whether a press there closes the diary.
    using CMinisceneView::IsCloseClick;
    virtual bool IsCloseClick(const vx::misc::IntVector& point) const;

    State GetState() const { return m_State; }
    float GetTime() const { return m_Time; }
    float GetAlpha() const { return m_Alpha; }
    float GetZoom() const { return m_Zoom; }
    std::int32_t GetFirstShown() const { return m_FirstShown; }
    const std::vector<std::int32_t>& GetAddedPages() const { return m_Added; }
    const CDiaryPage& GetPage(int index) const { return m_Pages[static_cast<std::size_t>(index)]; }
    bool IsHovered(int which) const { return m_Hover[static_cast<std::size_t>(which)]; }

    // The count, then each added page index in order.
    virtual void Save(ka::CSaveWriter& writer) const;
    // False for a count above 50 (the rest of the block would be misread); a
    // bad or repeated index is dropped with a log line.
    virtual bool Load(ka::CSaveReader& reader);

protected:
    CHud* m_Hud = nullptr;
    State m_State = kClosed;

private:
    enum Hover : int { kHoverButton = 0, kHoverLeft = 1, kHoverRight = 2 };
    void BuildPages();
    void ShowPage(std::int32_t index, bool show);
    // Moves a page's content onto the half its position in the added list wants.
    void PlacePage(std::int32_t index, std::size_t position);
    void ShowLast();
    void ShowAt(std::int32_t first, bool show);
    bool Hit(const ka::CSceneObject* object, const vx::misc::IntVector& scenePoint) const;
    vx::misc::IntVector ToScene(const vx::misc::IntVector& point) const;

    float m_Time = 0.0f;
    float m_Alpha = 0.0f;
    float m_Zoom = kMinZoom;
    std::int32_t m_FirstShown = 0;
    std::array<bool, 3> m_Hover{};
    std::array<CDiaryPage, kPageCount> m_Pages{};
    std::vector<std::int32_t> m_Added;
    vx::graphics::CFont* m_Font = nullptr;
    ka::CAreaObject* m_LeftArea = nullptr;
    ka::CAreaObject* m_RightArea = nullptr;
    ka::CAreaObject* m_GoLeft = nullptr;
    ka::CAreaObject* m_GoRight = nullptr;
    bool m_LaidOut = false;
    ka::CSceneObject* m_Bookmark = nullptr;
    ka::CSceneObject* m_LeftArrow = nullptr;
    ka::CSceneObject* m_RightArrow = nullptr;
    ka::CSceneObject* m_Button = nullptr;
    ka::CSceneObject* m_DiaryArea = nullptr;
};

class CBookButton {
public:
    enum Mode : std::int32_t { kNormal = 1, kNewPage = 3 };
    // The button's rectangle on the panel; left and top edges inside.
    static constexpr int kX = 122, kY = 955, kWidth = 103, kHeight = 133;
    static constexpr float kGlowMs = 500.0f, kFadeStartMs = 300.0f, kFadeMs = 200.0f;

    CBookButton();
    virtual ~CBookButton() = default;

    void SetDiary(CDiary* diary) { m_Diary = diary; }
    virtual void SetMode(std::int32_t mode);
    // The new-page glow on or off.
    virtual void SetNewPage(bool on) { SetMode(on ? kNewPage : kNormal); }
    std::int32_t GetMode() const { return m_Mode; }
    bool IsAnimating() const { return m_Animating; }
    virtual void Update();
    virtual void Draw(vx::graphics::CRenderer& renderer);
    virtual bool Contains(const vx::misc::IntVector& point) const;
    // Inside: the diary opens.
    virtual bool OnPointerDown(const vx::misc::IntVector& point);
    virtual bool OnPointerMove(const vx::misc::IntVector&) { return false; }
    const vx::misc::anim::CClip& GetBook() const { return m_Book; }
    const vx::misc::anim::CClip& GetGlow() const { return m_Glow; }
    const vx::misc::anim::CClip& GetOpenClip() const { return m_OpenClip; }

    // The glow as an int32 boolean.
    virtual void Save(ka::CSaveWriter& writer) const;
    virtual bool Load(ka::CSaveReader& reader);

protected:
    CDiary* m_Diary = nullptr;
    bool m_Animating = false;
    float m_Elapsed = 0.0f;
    std::int32_t m_Mode = kNormal;

private:
    bool m_Loaded = false;
    void LoadClips();
    vx::misc::anim::CClip m_Book, m_Glow, m_OpenClip;
};

} // namespace game
