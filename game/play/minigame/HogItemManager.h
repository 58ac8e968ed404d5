#pragma once
// The list of a hidden-object scene: the items to find (objects of the scene
// named with the scene's prefix, grouped by their hint's string id), their
// strike-through clips, the found-object effects, the reward panel and its
// rewards, the reward flight that ends the scene, and the misclick
// punishment.
//
// The list holds at most twelve items (two rows of six slots); the objects
// of further names are left out with one log line. Scene objects are not
// owned: they belong to the level, which outlives the scene's minigame.
#include "anim/Clip.h"
#include "anim/ParticleSystem.h"
#include "core/math/Vector.h"
#include "game/play/BaseEffect.h"
#include "game/play/minigame/ClickPunishment.h"
#include "game/play/minigame/HogRewardPanel.h"
#include "scene/SaveStream.h"
#include "sound/SoundPlayer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ka {
class CScene;
class CSceneObject;
} // namespace ka
namespace vx::graphics {
class CFont;
class CTexture;
} // namespace vx::graphics

namespace game {

class CHog;

// One entry of the list: the objects that share a name.
class CHogItem {
public:
    explicit CHogItem(std::u16string name) : m_Name(std::move(name)) { UpdateLabel(); }

    // An object already done (restored from a save) counts as found and hides.
    void AddObject(ka::CSceneObject* object);
    void UpdateLabel();
    // Any-of: one find; otherwise every object.
    bool IsFound() const;
    // Drawn in red: the object (every object of an any-of item) is disabled.
    bool IsBlocked() const;
    // The first open object under the scene point, marked done and pending;
    // null when none (or the item is found).
    ka::CSceneObject* HitTest(const vx::misc::FloatVector& scenePoint);
    ka::CSceneObject* GetFirstOpenObject() const;
    ka::CSceneObject* FindObjectByName(const vx::misc::CHashedString& name) const;
    // A found-object effect has ended: counted, and the oldest pending
    // object hides.
    void OnObjectArrived();
    void AddPending(ka::CSceneObject* object) { m_Pending.push_back(object); }

    const std::u16string& GetName() const { return m_Name; }
    const std::u16string& GetLabel() const { return m_Label; }
    std::int32_t GetFoundCount() const { return m_FoundCount; }
    const std::vector<ka::CSceneObject*>& GetObjects() const { return m_Objects; }
    bool IsAnyOf() const { return m_AnyOf; }

private:
    std::int32_t m_FoundCount = 0;
    std::vector<ka::CSceneObject*> m_Objects;
    std::vector<ka::CSceneObject*> m_Pending;
    std::u16string m_Label;
    bool m_Several = false;
    bool m_AnyOf = false;
    std::u16string m_Name;
};

class CHogItemManager {
public:
    static constexpr std::size_t kMaxItems = 12;
    static constexpr std::size_t kMaxRewards = 2;
    static constexpr std::int32_t kFlightMs = 700;
    static constexpr std::int32_t kSaveVersion = 4;
    static constexpr float kMaxLabelWidth = 220.0f;

    // The fade of a found object where it stands (0.7 s), a burst of
    // particles at the click point on a timer of its own, and the sound
    // "effects_Ispy"; then the object counts as found. A group object draws
    // nothing while it fades.
    class CFlyEffect final : public CBaseEffect {
    public:
        static constexpr float kFadeSeconds = 0.7f;
        static constexpr float kParticleScale = 0.6f;

        CFlyEffect(CHogItemManager& manager, ka::CSceneObject* object, CHogItem& item, std::int32_t itemIndex,
                   const vx::misc::IntVector& clickPoint);
        // Once a frame, from the item manager.
        void Step();
        void Update(float) override { Step(); }
        void Draw(vx::graphics::CRenderer& renderer) override;

        float GetElapsed() const { return m_Elapsed; }
        bool HasArrived() const { return m_Arrived; }
        bool AreParticlesVisible() const { return m_ParticlesVisible; }
        const vx::misc::anim::CParticleSystem& GetParticles() const { return m_Particles; }
        ka::CSceneObject* GetObject() const { return m_Object; }

    private:
        bool ParticlesFinished() const { return !m_ParticlesLoaded || m_Particles.IsFinished(); }

        vx::misc::anim::CParticleSystem m_Particles;
        bool m_ParticlesVisible = false;
        bool m_ParticlesLoaded = false;
        ka::CSceneObject* m_Object = nullptr;
        vx::graphics::CTexture* m_GroupTexture = nullptr;
        std::int32_t m_StartTime = 0;
        CHogItem* m_Item;
        std::int32_t m_ItemIndex;
        CHogItemManager* m_Manager;
        bool m_Arrived = false;
        vx::sound::TSoundPlayer m_Sound;
        float m_Elapsed = 0.0f;
    };

    struct Reward {
        vx::misc::IntVector Start;
        vx::misc::IntVector Current;
        ka::CSceneObject* Object = nullptr;
        vx::graphics::CTexture* Icon = nullptr;
        // Each reward is named by its own object's label: one shared label
        // would name every reward after the last.
        std::u16string Label;
    };

    CHogItemManager();
    ~CHogItemManager();
    CHogItemManager(const CHogItemManager&) = delete;
    CHogItemManager& operator=(const CHogItemManager&) = delete;

    // Back to an empty list for the owner.
    void Reset(CHog& owner);
    // The next reward slot takes the object, in the order the arguments come.
    void AddReward(ka::CSceneObject* object, const std::u16string& label);
    // The objects named "hog<index>_..." of the scene, then the strike clips,
    // the reward panel and the rewards' places.
    void BuildItems(std::int32_t index, const ka::CScene& scene, const vx::graphics::CFont* font);

    // ---- Play ----
    // A press in design-space pixels: true when it found an object (or the
    // punishment swallowed it).
    bool OnPointerDown(const vx::misc::IntVector& point);
    // Never consumed.
    bool OnPointerMove(const vx::misc::IntVector& point);
    bool TryFind(std::size_t itemIndex, const vx::misc::IntVector& point);
    // The find of an object the scripts handle ("hog_complete"), with the
    // effect's burst at the view manager's last click point (or the given one).
    bool FindByScript(const vx::misc::CHashedString& objectName);
    bool FindByScript(const vx::misc::CHashedString& objectName, const vx::misc::IntVector& point);
    // The held object shows in the scene again and the hand is emptied.
    void DropHeldObject();
    ka::CSceneObject* GetRandomHintObject() const;
    void StrikeItem(std::size_t index);
    void CheckAllFound();
    void ShowRewardPanel();
    void Update();
    void UpdateRewardFlight();

    // ---- Drawing ----
    // The reward panel and rewards while they show, then the found effects.
    void Draw(vx::graphics::CRenderer& renderer);
    // The list, in the inventory's transform.
    void DrawList(vx::graphics::CRenderer& renderer);

    // ---- Saving ----
    void Save(ka::CSaveWriter& writer) const;
    bool Load(ka::CSaveReader& reader);

    // ---- State ----
    static vx::misc::IntVector GetSlotPosition(std::size_t index);
    std::size_t GetItemCount() const { return m_Items.size(); }
    const CHogItem& GetItem(std::size_t index) const { return m_Items[index]; }
    const vx::misc::anim::CClip& GetStrikeClip(std::size_t index) const { return m_StrikeClips[index]; }
    std::size_t GetEffectCount() const { return m_Effects.size(); }
    CFlyEffect& GetEffect(std::size_t index) const { return *m_Effects[index]; }
    std::size_t GetRewardCount() const { return m_RewardCount; }
    const Reward& GetReward(std::size_t index) const { return m_Rewards[index]; }
    bool IsRewardPanelShown() const { return m_RewardPanelShown; }
    bool IsFlightRunning() const { return m_FlightStart != -1; }
    bool IsClosing() const { return m_Closing; }
    std::int32_t GetStruckCount() const { return m_StruckCount; }
    CHogRewardPanel& GetRewardPanel() { return m_RewardPanel; }
    CClickPunishment& GetClickPunishment() { return m_ClickPunishment; }
    CHog* GetOwner() const { return m_Owner; }

private:
    CHogItem* FindItemByName(const std::u16string& name);
    void StartEffect(ka::CSceneObject* object, std::size_t itemIndex, const vx::misc::IntVector& point);

    vx::graphics::CTexture* m_ListBackground = nullptr;
    std::vector<CHogItem> m_Items;
    std::int32_t m_FlightStart = -1;
    std::array<vx::misc::anim::CClip, kMaxItems> m_StrikeClips;
    std::array<Reward, kMaxRewards> m_Rewards;
    std::size_t m_RewardCount = 0;
    bool m_Closing = false;
    CHog* m_Owner = nullptr;
    bool m_RewardPanelShown = false;
    std::int32_t m_StruckCount = 0;
    CHogRewardPanel m_RewardPanel;
    CClickPunishment m_ClickPunishment;
    float m_FlightProgress = 0.0f;
    std::vector<std::unique_ptr<CFlyEffect>> m_Effects;
};

} // namespace game
