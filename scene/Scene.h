#pragma once
// One painted location of a level: its objects, built from its scene record
// in the quest image, its size and work area, its flags and its script set.
// The live objects are clones of the prototypes made from the records; the
// scripts and the game only see live objects. Entry 0 of the live array is
// drawn last (on top) and offered clicks first.
#include "core/math/Rect.h"
#include "core/math/Vector.h"
#include "scene/SaveStream.h"
#include "scene/SceneObject.h"
#include "scene/quest/QuestRecords.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace vx::core {
class CTimeGroup;
} // namespace vx::core
namespace vx::graphics {
class CRenderer;
} // namespace vx::graphics

namespace ka {

class CAreaObject;
class CClipObject;
class CGroupObject;
class CImageObject;
class CLevelPlaceholders;
class CQuestLevel;
class ISceneScripts;

// Told, with the expected item's path, when a held item is offered to an
// object whose active action block wants another one.
using WrongItemCallback = void (*)(const vx::misc::CHashedString& expectedItem);
void SetWrongItemCallback(WrongItemCallback callback);
WrongItemCallback GetWrongItemCallback();

class CScene {
public:
    CScene() = default;
    ~CScene();
    CScene(const CScene&) = delete;
    CScene& operator=(const CScene&) = delete;

    // ---- Building ----
    // Name, guid, flags, size, work area and objects from a checked scene
    // record; nothing without a level.
    void Load(const SceneRecord* record, CQuestLevel* level);
    // `count` objects from the records that start at `records`, all within
    // `bytes`, appended to `out` in record order. Each record is checked
    // against what remains (ObjectRecordSize) before it is read. A record of
    // an unknown kind or with a custom ctype is skipped with a log line; a
    // damaged record stops the walk (false, logged).
    bool CreateObjects(const unsigned char* records, std::size_t bytes, std::uint32_t count,
                       std::vector<std::unique_ptr<CSceneObject>>& out);
    // The standard object of a checked record's kind, loaded from it; null for
    // a kind that has no creator.
    std::unique_ptr<CSceneObject> CreateObject(const ObjectRecord& record);

    // ---- Views ----
    // The open count rises to at most 2; marked videos start; the scripts
    // hear of it.
    void Open();
    void Close();
    void Update();
    // The active objects from the last to the first, then the scripts' overlay.
    void Draw(vx::graphics::CRenderer& renderer);

    // ---- Clicks and cursor ----
    // Offers every object under the point, first to last, to the scripts until
    // one takes it; a refused held item tells the wrong-item callback. False
    // without scripts or when nothing took it.
    bool OnClick(const vx::misc::IntVector& point, const vx::misc::CHashedString& heldItem);
    bool UpdateCursorTarget(const vx::misc::IntVector& point, const vx::misc::CHashedString& heldItem);
    std::int32_t GetCursorTarget(CSceneObject*& object) const;
    CScene* GetCursorTargetScene() const;
    bool ClickCheatMarkers(const vx::misc::IntVector& point);
    void SetCheatOverlayVisible(bool visible);
    // Hints and exits, from the script set's navigator; null or 0 without one.
    CSceneObject* FindHintObject(const vx::misc::CHashedString& heldItem, bool thisSceneOnly) const;
    CScene* FindHintScene(const vx::misc::CHashedString& heldItem, std::int32_t* hops = nullptr) const;
    std::int32_t GetExitScenes(CScene** out, std::int32_t max) const;
    std::int32_t GetExitObjects(CSceneObject** out, std::int32_t max) const;
    std::int32_t GetCloseupObjects(CSceneObject** out, std::int32_t max) const;
    void SetScripts(ISceneScripts* scripts) { m_Scripts = scripts; }
    ISceneScripts* GetScripts() const { return m_Scripts; }

    // ---- Lookups ----
    // The first live object of that name, null when none.
    CSceneObject* FindObject(const vx::misc::CHashedString& name) const;
    CSceneObject* FindObject(const char* name) const;
    // The object of that name and kind; otherwise an "Error" box and the
    // level's placeholder of the kind, never null.
    CImageObject* GetImage(const char* name) const;
    CClipObject* GetClip(const char* name) const;
    CAreaObject* GetArea(const char* name) const;
    CGroupObject* GetGroup(const char* name) const;
    // The same without a message: false and the placeholder when absent.
    bool FindImage(const char* name, CImageObject*& out) const;
    bool FindClip(const char* name, CClipObject*& out) const;
    bool FindArea(const char* name, CAreaObject*& out) const;
    bool FindGroup(const char* name, CGroupObject*& out) const;

    std::span<const std::unique_ptr<CSceneObject>> GetObjects() const { return m_Objects; }
    std::size_t GetObjectCount() const { return m_Objects.size(); }
    const KeyString& GetName() const { return m_Name; }
    std::uint64_t GetGuid() const { return m_Guid; }
    vx::misc::IntVector GetSize() const { return m_Size; }
    const vx::misc::IntRect& GetWorkArea() const { return m_WorkArea; }
    std::uint32_t GetFlags() const { return m_Flags; }
    bool HasFlag(std::uint32_t bits) const { return (m_Flags & bits) != 0; }
    std::int32_t GetOpenCount() const { return m_OpenCount; }
    CQuestLevel* GetLevel() const { return m_Level; }
    // The clock of the scene's frame sequences: the level's time group, the
    // time system's root group while the scene belongs to no level.
    vx::core::CTimeGroup* GetTimeGroup() const;

    // ---- Saving ----
    // Object count, open count, every live object's state.
    void SaveState(CSaveWriter& writer) const;
    // False when the object count differs, an object refuses its state or the
    // stream fails; the objects read so far stay changed.
    bool LoadState(CSaveReader& reader);
    std::int32_t GetStateSize() const;

private:
    std::unique_ptr<CSceneObject> CreateGroup(const ObjectRecord& record);
    std::unique_ptr<CSceneObject> CreateArea(const ObjectRecord& record);
    std::unique_ptr<CSceneObject> CreateImage(const ObjectRecord& record);
    std::unique_ptr<CSceneObject> CreateClip(const ObjectRecord& record);
    std::unique_ptr<CSceneObject> CreateVideo(const ObjectRecord& record);
    // OnSceneOpen or OnSceneClose of every video object and of every video
    // child of a group (one level deep).
    void TellVideos(bool open);
    // The live object of that name when it has the kind, else null (no message).
    CSceneObject* FindOfType(const char* name, SceneObjectType type) const;
    void ReportMissing(const char* name, const char* kind) const;
    template <typename T>
    bool FindKind(const char* name, SceneObjectType type, T* (CLevelPlaceholders::*placeholder)() const,
                  const char* kindWord, T*& out) const;
    // The level's placeholders, or the shared empty ones without a level.
    const CLevelPlaceholders& Placeholders() const;

    KeyString m_Name;
    std::uint64_t m_Guid = 0;
    vx::misc::IntVector m_Size;
    vx::misc::IntRect m_WorkArea;
    std::uint32_t m_Flags = 0;
    std::vector<std::unique_ptr<CSceneObject>> m_Objects;
    std::vector<std::unique_ptr<CSceneObject>> m_Prototypes;
    std::int32_t m_OpenCount = 0;
    ISceneScripts* m_Scripts = nullptr;
    CQuestLevel* m_Level = nullptr;
};

} // namespace ka
