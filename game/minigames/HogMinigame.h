#pragma once
// The close-up search, registered as "hog_me": the block's arguments sort
// objects of the close-up into item groups; each object pressed fades out in
// a third of a second and leaves its group, and the puzzle is solved half a
// second after the last group has emptied. Flags of the objects: 8 a target
// of this search, 16 found and fading, 32 gone (with 2, hidden). They are
// saved with the objects, so a reloaded search leaves the found ones out;
// the puzzle itself saves nothing. It takes every press on the close-up, and
// the skip leaves it alone.
#include "game/play/minigame/Minigame.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace game {

// One found object fading out where it stands.
struct FoundObjectFade {
    static constexpr float kSeconds = 0.333f;

    explicit FoundObjectFade(ka::CSceneObject* object) : Object(object) {}
    void Update(float dt);

    ka::CSceneObject* Object;
    float Elapsed = 0.0f;
    bool Done = false;
};

class CHogItemGroup {
public:
    static constexpr float kSettleSeconds = 0.5f;

    CHogItemGroup(bool system, int slot) : m_System(system), m_Slot(slot) {}

    // An object found before (flag 16 or 32) stays out; the others become
    // targets, unless the group is a system group.
    void AddObject(ka::CSceneObject* object);
    void SetLabel(const std::u16string& label);
    // Lets go of one gone object a frame, then settles once empty.
    void Update(float dt);
    bool IsDone() const { return m_Objects.empty() && !m_Settling; }

    const std::vector<ka::CSceneObject*>& GetObjects() const { return m_Objects; }
    bool IsSystem() const { return m_System; }
    int GetSlot() const { return m_Slot; }
    const std::u16string& GetLabel() const { return m_Label; }
    // "<label> (n)" while objects remain, the bare label after.
    const std::u16string& GetShownText() const { return m_Shown; }
    bool IsSettling() const { return m_Settling; }

private:
    void UpdateShownText();

    std::vector<ka::CSceneObject*> m_Objects;
    bool m_System;
    int m_Slot;
    std::u16string m_Label;
    std::u16string m_Shown;
    bool m_Settling = false;
    float m_SettleTime = 0.0f;
};

class CHogMinigame : public CMinigame {
public:
    static constexpr const char* kTypeName = "hog_me";
    static constexpr std::uint16_t kTarget = 8;
    static constexpr std::uint16_t kFound = 16;
    static constexpr std::uint16_t kGone = 32;

    CHogMinigame();
    ~CHogMinigame() override;

    void Init() override;
    // The search is never skipped.
    void Solve() override {}
    void Update() override;
    bool OnPointerDown(const vx::misc::IntVector& point) override;
    bool OnPointerMove(const vx::misc::IntVector&) override { return true; }

    // Null when the arguments made no group of that name.
    const CHogItemGroup* FindGroup(const std::string& name) const;
    std::size_t GetGroupCount() const { return m_Groups.size(); }
    std::size_t GetFadeCount() const { return m_Fades.size(); }
    bool IsSolved() const { return m_Solved; }

private:
    std::map<int, ka::CSceneObject*> m_ObjectsByIndex;
    std::map<std::string, std::unique_ptr<CHogItemGroup>> m_Groups;
    std::vector<std::unique_ptr<FoundObjectFade>> m_Fades;
    bool m_Solved = false;
};

} // namespace game
