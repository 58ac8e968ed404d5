#pragma once
// The game's base of every close-up puzzle and of the hidden-object scene.
// The scene engine creates a minigame by its registered type name when a
// minigame block runs; the minigame manager keeps it, activates it while its
// scene is the top view's, feeds it pointer input in design-space pixels,
// updates, draws and saves it, and deletes it once its block has completed.
//
// The virtual operations keep their slot order: the scene engine's five
// first, then the game's. The view is not owned; it is valid while the
// minigame is active.
#include "core/math/Vector.h"
#include "scene/SaveStream.h"
#include "scene/scripts/MinigameBase.h"

#include <string>

namespace ka {
class CSceneObject;
class CSceneView;
namespace scripts {
class CMinigameBlock;
} // namespace scripts
} // namespace ka
namespace vx::graphics {
class CFont;
class CRenderer;
} // namespace vx::graphics
namespace vx::misc {
struct Color;
struct IntRect;
} // namespace vx::misc

namespace game {

class CMinigame : public ka::CMinigameBase {
public:
    ~CMinigame() override = default;
    // Init: every minigame sets itself up from its scene.
    // The first object of the minigame's scene; null without one.
    ka::CSceneObject* GetHintObject(const char* itemPath) override;
    // Solve: every minigame solves itself at once.
    // GetCheatObject: none, as the scene engine's default.

    // The top view changed away from the minigame's scene.
    virtual void OnClose() {}
    // Once a frame while active; the frame time comes from GetFrameDeltaMs.
    virtual void Update() = 0;
    virtual void Draw(vx::graphics::CRenderer&) {}
    // True: consumed.
    virtual bool OnPointerDown(const vx::misc::IntVector& point) = 0;
    virtual bool OnPointerUp(const vx::misc::IntVector&) { return false; }
    virtual bool OnPointerMove(const vx::misc::IntVector& point) = 0;
    // True when a press at the point would take or turn one of its pieces:
    // the pointer then shows that there is something to act on.
    virtual bool IsPieceAt(const vx::misc::IntVector&) { return false; }
    // It became active in the top view.
    virtual void OnActivate() {}
    virtual void SetView(ka::CSceneView* view) { m_View = view; }
    virtual void Save(ka::CSaveWriter&) const {}
    // False: the saved game cannot be restored.
    virtual bool Load(ka::CSaveReader&) { return true; }
    virtual void PrepareSave() {}
    // Asked before the hand puts a held object back; false: the minigame
    // dealt with it.
    virtual bool OnPutBack() { return true; }
    // The object drawn over the minigame in its close-up; null: none.
    virtual ka::CSceneObject* GetForegroundObject() { return nullptr; }
    // "<type>_<scene>", or the type alone when the block has no scene; cut
    // at the fixed name's capacity.
    virtual ka::KeyString GetSaveKey() const;
    // What GetSaveKey gives for a minigame of that block before a minigame
    // adds its own part: how every key of the block's minigames begins.
    static ka::KeyString GetBlockSaveKey(const ka::scripts::CMinigameBlock& block);

    // Empties the hand and starts the manager's finish effect, the first
    // time only: a puzzle is solved once, whether by play or by a skip that
    // came while its winning moves still ran.
    void OnSolved(bool leaveCloseup);
    bool IsSolved() const { return m_Solved; }
    // The string of the first "text" argument's number, or "text" without one.
    std::u16string GetTitle() const;
    ka::CSceneView* GetView() const { return m_View; }

private:
    ka::CSceneView* m_View = nullptr;
    bool m_Solved = false;
};

// The renderer's design size (1920 by 1080 while no application runs).
vx::misc::IntVector GetDesignSize();

// The text laid out in the box in one colour, no selection; nothing
// without a font.
void DrawTextBox(vx::graphics::CRenderer& renderer, const vx::graphics::CFont* font, const std::u16string& text,
                 const vx::misc::IntRect& box, std::uint32_t flags, const vx::misc::Color& color);

// The leading decimal digits of a text (after blanks and a sign); 0 when
// there are none, saturated at the int32 range.
std::int32_t ParseLeadingInt(const char* text);

} // namespace game
