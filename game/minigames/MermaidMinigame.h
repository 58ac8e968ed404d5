#pragma once
// The mermaid stones, registered as "rusalki": coloured stones sit in
// holders, and each holder wants the two stones of its colour pair (the
// first two letters of its name, as "pbstone" wants stones whose names start
// "pb"). The player picks a stone, then another; the two fade out, trade
// places and fade in. A holder whose stones all match is complete: its
// stones lock, particles and its clip play with a chime. Once every holder
// is complete the stones show their final pictures and the finish clip
// plays.
//
// Holders are the objects whose names contain "stone" and not "clip"; stones
// the objects whose names contain none of "stone", "clip" and "_" and start
// with two of the letters p, b, y, w, g, o, r. A stone's hint names the
// holder it starts in; a stone whose hint names none is left out with a log
// line. The puzzle draws the stones itself. Nothing is saved: a reloaded
// puzzle starts from the scene's arrangement.
#include "anim/Clip.h"
#include "anim/ParticleSystem.h"
#include "core/math/Vector.h"
#include "game/play/BaseEffect.h"
#include "game/play/minigame/Minigame.h"
#include "sound/SoundPlayer.h"

#include <memory>
#include <string>
#include <vector>

namespace ka {
class CImageObject;
class CScene;
class CSceneObject;
} // namespace ka

namespace game {

class CMermaidHolder;

class CMermaidStone {
public:
    static constexpr float kFadeSeconds = 0.2f;

    CMermaidStone(const ka::CScene& scene, ka::CSceneObject& object, CMermaidHolder& place);

    bool CanPick(const vx::misc::IntVector& point) const;
    void FadeOut();
    void FadeIn();
    // One frame of the fade; true when the stone is at rest.
    bool UpdateFade(float dt);
    // Takes the other's place in the scene.
    void MoveTo(const vx::misc::FloatVector& position);

    ka::CSceneObject& GetObject() const { return *m_Object; }
    // The image object, null for a stone of another kind.
    ka::CImageObject* GetImage() const { return m_Image; }
    const std::string& GetName() const { return m_Name; }
    const vx::misc::FloatVector& GetPosition() const { return m_Position; }
    CMermaidHolder* GetPlace() const { return m_Place; }
    void SetPlace(CMermaidHolder* place) { m_Place = place; }
    ka::CImageObject* GetFinal(int which) const { return which == 1 ? m_Final1 : m_Final2; }
    float GetAlpha() const { return m_Alpha; }
    bool IsFadedOut() const { return m_FadedOut; }
    bool IsSelectable() const { return m_Selectable; }
    void SetSelectable(bool selectable) { m_Selectable = selectable; }

private:
    ka::CSceneObject* m_Object;
    ka::CImageObject* m_Image;
    std::string m_Name;
    vx::misc::FloatVector m_Position;
    CMermaidHolder* m_Place;
    ka::CImageObject* m_Final1;
    ka::CImageObject* m_Final2;
    bool m_FadingOut = false, m_FadingIn = false, m_FadedOut = false;
    float m_FadeTime = 0.0f;
    float m_Alpha = 1.0f;
    bool m_Selectable = true;
};

class CMermaidHolder {
public:
    explicit CMermaidHolder(ka::CSceneObject& object);

    void AddStone(CMermaidStone* stone) { m_Stones.push_back(stone); }
    // The entry of one stone takes the other.
    void Replace(CMermaidStone* from, CMermaidStone* to);
    void Exchange(CMermaidStone* a, CMermaidStone* b);
    // True when it became complete now: every stone of its list carries its
    // colour pair.
    bool CheckDone();
    // Both stones show their "_1" or "_2" picture by the order of the first
    // and last stone; nothing for a first stone whose name ends otherwise.
    void ShowFinalPictures() const;

    ka::CSceneObject& GetObject() const { return *m_Object; }
    const std::string& GetName() const { return m_Name; }
    const std::string& GetClipName() const { return m_ClipName; }
    const vx::misc::FloatVector& GetPosition() const { return m_Position; }
    bool IsComplete() const { return m_Complete; }
    const std::vector<CMermaidStone*>& GetStones() const { return m_Stones; }
    void PlayChime() { m_Chime.Play(); }

private:
    ka::CSceneObject* m_Object;
    std::string m_Name;
    std::string m_ClipName;
    vx::misc::FloatVector m_Position;
    bool m_Complete = false;
    std::vector<CMermaidStone*> m_Stones;
    vx::sound::TSoundPlayer m_Chime;
};

// The particles over a holder that has just been completed; finished once
// they have run out. Its particle timer goes with it.
class CStoneEffect final : public CBaseEffect {
public:
    explicit CStoneEffect(const CMermaidHolder& holder);
    ~CStoneEffect() override;
    void Draw(vx::graphics::CRenderer& renderer) override;
    void Update(float seconds) override;

    const vx::misc::anim::CParticleSystem& GetParticles() const { return m_Particles; }

private:
    vx::misc::anim::CParticleSystem m_Particles;
    bool m_Loaded = false;
    bool m_HasRun = false;
};

class CMermaidMinigame : public CMinigame {
public:
    static constexpr const char* kTypeName = "rusalki";
    static constexpr const char* kChimeSound = "effects_magic_particle_cut_1";
    static constexpr const char* kParticles = "rusalki_stone_effect";
    static constexpr const char* kFinishClip = "clip_minigame_ok";
    static constexpr float kFinishX = 600.0f, kFinishY = 450.0f;
    static constexpr float kEmitterShare = 0.8f;

    CMermaidMinigame();
    ~CMermaidMinigame() override;

    void Init() override;
    // Nothing is rearranged and no final picture shows.
    void Solve() override;
    void Update() override;
    void Draw(vx::graphics::CRenderer& renderer) override;
    bool OnPointerDown(const vx::misc::IntVector& point) override;
    bool OnPointerMove(const vx::misc::IntVector& point) override;
    bool IsPieceAt(const vx::misc::IntVector& point) override;

    // A holder's or a stone's name, as the puzzle tells them apart.
    static bool IsHolderName(const std::string& name);
    static bool IsStoneName(const std::string& name);

    std::size_t GetStoneCount() const { return m_Stones.size(); }
    CMermaidStone& GetStone(std::size_t index) const { return *m_Stones[index]; }
    std::size_t GetHolderCount() const { return m_Holders.size(); }
    CMermaidHolder& GetHolder(std::size_t index) const { return *m_Holders[index]; }
    CMermaidStone* FindStone(const std::string& name) const;
    const CMermaidStone* GetFirstPick() const { return m_FirstPick; }
    const CMermaidStone* GetHovered() const { return m_Hovered; }
    bool IsReady() const { return m_Ready; }
    bool IsFinishing() const { return m_Finishing; }
    std::size_t GetEffectCount() const { return m_Effects.size(); }
    const CStoneEffect& GetEffect(std::size_t index) const { return *m_Effects[index]; }
    const vx::misc::anim::CClip& GetFinishClip() const { return m_FinishClip; }

private:
    CMermaidStone* StoneAt(const vx::misc::IntVector& point) const;
    void Exchange();

    std::vector<std::unique_ptr<CMermaidStone>> m_Stones;
    std::vector<std::unique_ptr<CMermaidHolder>> m_Holders;
    CMermaidStone* m_FirstPick = nullptr;
    CMermaidStone* m_SecondPick = nullptr;
    CMermaidStone* m_Hovered = nullptr;
    bool m_Ready = true;
    bool m_AllComplete = false;
    bool m_Finishing = false;
    bool m_Solved = false;
    bool m_FirstUpdate = true;
    vx::misc::anim::CClip m_FinishClip;
    std::vector<std::unique_ptr<CStoneEffect>> m_Effects;
};

} // namespace game
