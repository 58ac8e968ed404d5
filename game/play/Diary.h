#pragma once
// The diary: a book of up to 50 pages the scripts fill during the game, shown
// as a close-up over the game while the HUD is in diary mode; and the book
// button on the bottom panel that opens it and glows when a page was added
// without opening it. Stand-in: the diary keeps its list of added pages (and
// saves it) and opens and closes at once, drawing nothing; the book button
// keeps its glow flag and opens the diary on a press in its rectangle.
#include "core/math/Vector.h"
#include "scene/SaveStream.h"

#include <cstdint>
#include <vector>

namespace ka {
class CScene;
} // namespace ka
namespace vx::graphics {
class CRenderer;
} // namespace vx::graphics

namespace game {

class CHud;

class CDiary {
public:
    enum State : std::int32_t { kOpening = 0, kOpen = 1, kClosing = 2, kClosed = 3 };
    static constexpr int kPageCount = 50;
    // The declared size of its save fields: the count and 50 page indices.
    static constexpr std::int32_t kSaveSize = 4 + kPageCount * 4;

    virtual ~CDiary() = default;

    // The HUD whose mode the diary pushes while open.
    void SetHud(CHud* hud) { m_Hud = hud; }
    // The level's scene "Diary" (null when it has none).
    virtual void SetScene(ka::CScene*) {}
    virtual void Update() {}
    virtual void Draw(vx::graphics::CRenderer&) {}
    virtual void Open();
    virtual void Close();
    // A page number from 1; a page already added, or out of range, is left.
    virtual void AddPage(std::int32_t pageNumber);
    // Every press in diary mode is the diary's.
    virtual bool OnPointerDown(const vx::misc::IntVector&);
    virtual void OnPointerMove(const vx::misc::IntVector&) {}
    // Whether a press there closes the diary.
    virtual bool IsCloseClick(const vx::misc::IntVector&) const { return true; }

    State GetState() const { return m_State; }
    const std::vector<std::int32_t>& GetAddedPages() const { return m_Added; }

    // The count, then each added page index in order.
    virtual void Save(ka::CSaveWriter& writer) const;
    // False for a count or an index the diary cannot hold.
    virtual bool Load(ka::CSaveReader& reader);

protected:
    CHud* m_Hud = nullptr;
    State m_State = kClosed;
    std::vector<std::int32_t> m_Added;
};

class CBookButton {
public:
    enum Mode : std::int32_t { kNormal = 1, kNewPage = 3 };
    // The button's rectangle on the panel; left and top edges inside.
    static constexpr int kX = 122, kY = 955, kWidth = 103, kHeight = 133;

    virtual ~CBookButton() = default;

    void SetDiary(CDiary* diary) { m_Diary = diary; }
    virtual void SetMode(std::int32_t mode) { m_Mode = mode; }
    // The new-page glow on or off.
    virtual void SetNewPage(bool on) { SetMode(on ? kNewPage : kNormal); }
    std::int32_t GetMode() const { return m_Mode; }
    virtual void Update() {}
    virtual void Draw(vx::graphics::CRenderer&) {}
    virtual bool Contains(const vx::misc::IntVector& point) const;
    // Inside: the diary opens.
    virtual bool OnPointerDown(const vx::misc::IntVector& point);
    virtual bool OnPointerMove(const vx::misc::IntVector&) { return false; }

    // The glow as an int32 boolean.
    virtual void Save(ka::CSaveWriter& writer) const;
    virtual bool Load(ka::CSaveReader& reader);

protected:
    CDiary* m_Diary = nullptr;
    std::int32_t m_Mode = kNormal;
};

} // namespace game
