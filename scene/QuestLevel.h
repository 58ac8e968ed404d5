#pragma once
// The running form of one level of the quest data: all its scenes, built once
// from the level's record, its own time group (image objects run their frame
// sequences on it), the placeholder objects that failed typed lookups return,
// and the link to whatever saves the game. The game creates one level at a
// time and destroys it when the next one starts.
//
// The level's script set comes from the script data when the level is built;
// a level without a script section has none: it is never busy, its script
// state is 0 bytes and loading it always succeeds.
#include "core/time/TimeSystem.h"
#include "scene/SaveStream.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace ka {

class CAreaObject;
class CClipObject;
class CVideoObject;
class CGroupObject;
class CImageObject;
class CLevelScripts;
class CScene;
class CSceneObject;
struct LevelRecord;

// What captures the whole game state when the level asks for a save (the
// game window).
class CSavableState {
public:
    virtual bool SaveState() = 0;

protected:
    ~CSavableState() = default;
};

// One standard object per kind, bound to no record: empty name, guid 0, no
// image, no points, no children. A command or minigame that asked for a
// missing object gets one of these and can go on.
class CLevelPlaceholders {
public:
    explicit CLevelPlaceholders(CScene* scene);
    ~CLevelPlaceholders();
    CLevelPlaceholders(const CLevelPlaceholders&) = delete;
    CLevelPlaceholders& operator=(const CLevelPlaceholders&) = delete;

    // The placeholders of a level without a start scene (and of scenes
    // outside a level): shared by the whole process, never null.
    static const CLevelPlaceholders& Empty();

    CImageObject* Image() const { return m_Image.get(); }
    CClipObject* Clip() const { return m_Clip.get(); }
    CVideoObject* Video() const { return m_Video.get(); }
    CAreaObject* Area() const { return m_Area.get(); }
    CGroupObject* Group() const { return m_Group.get(); }

private:
    std::unique_ptr<CImageObject> m_Image;
    std::unique_ptr<CClipObject> m_Clip;
    std::unique_ptr<CVideoObject> m_Video;
    std::unique_ptr<CAreaObject> m_Area;
    std::unique_ptr<CGroupObject> m_Group;
};

class CQuestLevel {
public:
    explicit CQuestLevel(CSavableState* savable = nullptr);
    // The script set, the scenes, then the placeholders; the time group last.
    ~CQuestLevel();
    CQuestLevel(const CQuestLevel&) = delete;
    CQuestLevel& operator=(const CQuestLevel&) = delete;

    // CQuestData::CreateLevel with the arguments in the level's order.
    static std::unique_ptr<CQuestLevel> Create(std::string_view id, CSavableState* savable, void* owner = nullptr);
    // Every scene of a checked level record, then the level's script set
    // (owner is handed to every script command); the state size is fixed here.
    void Build(const LevelRecord* record, CSavableState* savable, void* owner = nullptr);

    const KeyString& GetName() const { return m_Name; }
    std::size_t GetSceneCount() const { return m_Scenes.size(); }
    CScene* GetScene(std::size_t index) const { return index < m_Scenes.size() ? m_Scenes[index].get() : nullptr; }
    CScene* FindScene(std::string_view name) const;
    CScene* FindSceneById(std::uint64_t guid) const;
    // "scene/object", "scene/group.child": split at the first "/"; the whole
    // text after it names an object of the scene, and when no object has that
    // name, its first "." splits a group's name from its child's (further dots
    // belong to the child's name); null when the path has no "/" or a part is
    // missing.
    CSceneObject* FindObjectByPath(std::string_view path) const;
    // The first scene with the start flag; null when none.
    CScene* GetStartScene() const;

    // The scripts' frame; they start on the first one.
    void Update();
    // Starts the scripts at once (after a saved state was loaded).
    void StartScripts();
    // A command chain of the scripts runs.
    bool IsBusy() const;
    // Busy with more than the minigames' requested completions (see
    // CLevelScripts::IsRunningChain): a state saved otherwise resumes well.
    bool IsRunningChain() const;
    // Null for a level without scripts.
    CLevelScripts* GetScripts() const { return m_Scripts.get(); }
    // Asks the savable state for a save; false without one.
    bool RequestSave();
    void SetCheatOverlayVisible(bool visible);

    // The level's placeholders; the shared empty ones without a start scene.
    const CLevelPlaceholders& GetPlaceholders() const;
    // 4 + for every scene 8 + its state size, + the scripts' state.
    std::int32_t GetStateSize() const { return m_StateSize; }
    vx::core::CTimeGroup* GetTimeGroup() const { return m_TimeGroup.Get(); }

    // Scene count, then per scene its guid and its state, then the scripts'.
    void SaveState(CSaveWriter& writer) const;
    // False (logged) for a block shorter than the state, another scene count,
    // another guid at any place, or a scene or the scripts refusing their
    // state; the level then keeps the state it had, so the game goes on.
    bool LoadState(const void* block, std::int32_t size);

private:
    // Scenes and scripts take their parts one after another; false at the
    // first part that refuses, with the earlier parts already taken.
    bool ApplyState(const void* block, std::int32_t size);

    std::vector<std::unique_ptr<CScene>> m_Scenes;
    KeyString m_Name;
    std::unique_ptr<CLevelScripts> m_Scripts;
    CSavableState* m_Savable = nullptr;
    std::int32_t m_StateSize = 4;
    std::unique_ptr<CLevelPlaceholders> m_Placeholders;
    vx::core::CTimeGroupHandle m_TimeGroup;
};

} // namespace ka
