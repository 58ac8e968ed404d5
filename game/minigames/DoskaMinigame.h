#pragma once
// The notice board of numbered papers, registered as "doska": the player
// clicks one paper, then another of the same number, and the pair fades away
// with a sparkle; a paper of another number takes the choice instead. When
// every paper is gone the puzzle is solved. The papers are the scene's
// objects whose names start with a number above 0; the scene hides them and
// the puzzle draws them. A removed paper keeps the scene's done flag, so a
// restored game leaves it gone.
#include "anim/ParticleSystem.h"
#include "game/play/minigame/Minigame.h"
#include "sound/SoundPlayer.h"

#include <memory>
#include <vector>

namespace ka {
class CImageObject;
} // namespace ka

namespace game {

class CDoskaPaper {
public:
    static constexpr float kFadeSeconds = 0.333f;
    static constexpr float kMaxHighlight = 0.25f;

    // Its particle system runs on a timer of its own in the root time group,
    // which goes with the paper.
    explicit CDoskaPaper(ka::CSceneObject& object);
    ~CDoskaPaper();
    CDoskaPaper(const CDoskaPaper&) = delete;
    CDoskaPaper& operator=(const CDoskaPaper&) = delete;

    // Gone (the done flag) or fading: not to be clicked or hovered.
    bool CanBeHit(const vx::misc::IntVector& point) const;
    bool IsGone() const;
    // Starts the fade and, when they are declared, the particles.
    void Remove(bool withParticles);
    void Update(float dt);
    // The paper in its fade's colour with its hover highlight over it.
    void Draw(vx::graphics::CRenderer& renderer) const;
    // The paper once more, additive in that colour.
    void DrawGlow(vx::graphics::CRenderer& renderer, const vx::misc::Color& color) const;
    void DrawParticles(vx::graphics::CRenderer& renderer) { m_Particles.Render(renderer); }
    void SetHover(bool hover) { m_Hover = hover; }

    ka::CSceneObject& GetObject() const { return *m_Object; }
    int GetNumber() const { return m_Number; }
    bool IsRemoving() const { return m_Removing; }
    float GetElapsed() const { return m_Elapsed; }
    float GetHighlight() const { return m_Highlight; }
    const vx::misc::anim::CParticleSystem& GetParticles() const { return m_Particles; }

private:
    // The texture at the object's centre less the integer halves of its size.
    void DrawTexture(vx::graphics::CRenderer& renderer) const;

    ka::CSceneObject* m_Object;
    // Null when the object is not an image: it draws nothing.
    ka::CImageObject* m_Image;
    int m_Number;
    bool m_Removing = false;
    float m_Elapsed = 0.0f;
    bool m_Hover = false;
    float m_Highlight = 0.0f;
    bool m_ParticlesLoaded = false;
    // Restarted and not stepped since: a burst system counts as finished
    // until its burst is out.
    bool m_ParticlesFresh = false;
    vx::misc::anim::CParticleSystem m_Particles;
};

class CDoskaMinigame : public CMinigame {
public:
    static constexpr const char* kTypeName = "doska";
    static constexpr const char* kMatchSound = "11_corridor_school_paper_move";
    static constexpr const char* kSparkle = "selection_hog copy1";
    // The glows of the chosen and of the hovered paper.
    static constexpr int kSelectedGlowAlpha = 128;
    static constexpr int kHoverGlowAlpha = 64;

    CDoskaMinigame();
    ~CDoskaMinigame() override;

    void Init() override;
    void Solve() override { OnSolved(false); }
    void Update() override;
    // Every paper, again in reverse order, then the glows of the chosen and
    // the hovered paper over both passes, then each sparkle once.
    void Draw(vx::graphics::CRenderer& renderer) override;
    bool OnPointerDown(const vx::misc::IntVector& point) override;
    bool OnPointerMove(const vx::misc::IntVector& point) override;
    bool IsPieceAt(const vx::misc::IntVector& point) override;

    std::size_t GetPaperCount() const { return m_Papers.size(); }
    CDoskaPaper& GetPaper(std::size_t index) const { return *m_Papers[index]; }
    const CDoskaPaper* GetSelected() const { return m_Selected; }
    const CDoskaPaper* GetHovered() const { return m_Hovered; }
    bool IsSolved() const { return m_Solved; }

private:
    CDoskaPaper* FindHit(const vx::misc::IntVector& scenePoint) const;

    std::vector<std::unique_ptr<CDoskaPaper>> m_Papers;
    CDoskaPaper* m_Selected = nullptr;
    CDoskaPaper* m_Hovered = nullptr;
    bool m_Solved = false;
    bool m_SparkleDeclared = false;
    vx::sound::TSoundPlayer m_MatchSound;
};

} // namespace game
