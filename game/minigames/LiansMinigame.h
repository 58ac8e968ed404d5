#pragma once
// The vines and flowers, registered as "lians": seven overlapping vines
// "g_lian", "o_lian", "k_lian", "v_lian", "p_lian", "b_lian", "y_lian", each
// carrying the flowers of its groups "<letter>_1", "<letter>_2", ... A vine
// is cleared when all of its flowers are picked one after the other without
// turning to another vine in between; it then fades away, and the puzzle is
// solved once every vine has faded. Inside the group of flower n the images
// are "<letter>_0<n>_1" (the flower; the bare stem when missing), "_2" (open)
// and "_3" (the bud, optional). Nothing is saved.
#include "anim/Clip.h"
#include "core/math/Vector.h"
#include "game/play/BaseEffect.h"
#include "game/play/minigame/Minigame.h"
#include "sound/SoundPlayer.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ka {
class CImageObject;
class CScene;
} // namespace ka

namespace game {

// The short clip shown where a flower was picked.
class CFlowerEffect : public CBaseEffect {
public:
    static constexpr const char* kClip = "clip_flower_kopec1";
    static constexpr float kSeconds = 1.0f;

    explicit CFlowerEffect(const vx::misc::FloatVector& position);
    void Update(float seconds) override;
    void Render(vx::graphics::CRenderer& renderer) { m_Clip.Render(renderer); }

private:
    vx::misc::anim::CClip m_Clip;
    float m_Elapsed = 0.0f;
};

class CLiansFlower {
public:
    static constexpr const char* kPickSound = "02_garden_mini_pick_flower";
    // Sizes and alphas move by this many times their full value a second.
    static constexpr float kSpeed = 2.0f;

    CLiansFlower(ka::CImageObject* flower, ka::CImageObject* open, ka::CImageObject* bud);

    // The bud shows again and the flower grows back.
    void Reset();
    // True when the flower image is hit, also for a flower picked before;
    // the first pick hides the bud and plays the pick sound.
    bool Pick(const vx::misc::IntVector& point);
    void Update(float dt);

    ka::CImageObject* GetFlower() const { return m_Flower; }
    ka::CImageObject* GetOpen() const { return m_Open; }
    ka::CImageObject* GetBud() const { return m_Bud; }
    bool IsPicked() const { return m_Picked; }
    void SetVineDone() { m_VineDone = true; }
    const vx::misc::FloatVector& GetFullSize() const { return m_FullSize; }

private:
    ka::CImageObject* m_Flower;
    ka::CImageObject* m_Open;
    ka::CImageObject* m_Bud;
    bool m_Picked = false;
    bool m_VineDone = false;
    vx::misc::FloatVector m_FullSize;
    std::unique_ptr<vx::sound::TSoundPlayer> m_PickSound;
};

class CLiansVine {
public:
    // Reads the vine's image and its flowers from the scene; depth is the
    // scene index of the vine image (0 when it is not among the objects).
    CLiansVine(ka::CScene& scene, const std::string& letter, const std::map<const ka::CSceneObject*, int>& indices);

    // Unless complete, every flower's picks are lost.
    void Reset();
    // The last flower hit, or null; a complete vine takes no press.
    CLiansFlower* Pick(const vx::misc::IntVector& point);
    // Clears the vine at once (the skip).
    void Complete();
    void Update(float dt);
    // Its image's alpha is below 0.05.
    bool IsFaded() const;

    const std::string& GetLetter() const { return m_Letter; }
    ka::CImageObject* GetImage() const { return m_Image; }
    std::size_t GetFlowerCount() const { return m_Flowers.size(); }
    CLiansFlower& GetFlower(std::size_t i) const { return *m_Flowers[i]; }
    bool IsComplete() const { return m_Complete; }
    int GetDepth() const { return m_Depth; }

private:
    std::string m_Letter;
    ka::CImageObject* m_Image;
    std::vector<std::unique_ptr<CLiansFlower>> m_Flowers;
    bool m_Complete = false;
    int m_Depth = 0;
};

class CLiansMinigame : public CMinigame {
public:
    static constexpr const char* kTypeName = "lians";
    static constexpr const char* kBranchSound = "11_Corridor_school_branch";
    static constexpr std::array<const char*, 7> kLetters = {"g", "o", "k", "v", "p", "b", "y"};

    CLiansMinigame();
    ~CLiansMinigame() override;

    void Init() override;
    // Clears every vine; Update solves the puzzle once they have faded.
    void Solve() override;
    void Update() override;
    void Draw(vx::graphics::CRenderer& renderer) override;
    bool OnPointerDown(const vx::misc::IntVector& point) override;
    bool OnPointerMove(const vx::misc::IntVector&) override { return true; }

    // Top vine first.
    std::size_t GetVineCount() const { return m_Vines.size(); }
    CLiansVine& GetVine(std::size_t i) const { return *m_Vines[i]; }
    CLiansVine* FindVine(const std::string& letter) const;
    const CLiansVine* GetSelected() const { return m_Selected; }
    std::size_t GetEffectCount() const { return m_Effects.size(); }
    bool IsSolved() const { return m_Solved; }

private:
    std::vector<std::unique_ptr<CLiansVine>> m_Vines;
    std::map<const ka::CSceneObject*, int> m_Indices;
    CLiansVine* m_Selected = nullptr;
    std::vector<std::unique_ptr<CFlowerEffect>> m_Effects;
    bool m_Solved = false;
    vx::sound::TSoundPlayer m_BranchSound;
};

} // namespace game
