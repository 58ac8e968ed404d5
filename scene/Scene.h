#pragma once
// A scene of a level: its objects, created from the object records of the
// quest image.
#include "scene/SaveStream.h"
#include "scene/SceneObject.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vx::core {
class CTimeGroup;
}

namespace ka {

class CGroupObject;
class CAreaObject;

class CScene {
public:
    CScene() = default;
    ~CScene();
    CScene(const CScene&) = delete;
    CScene& operator=(const CScene&) = delete;

    const KeyString& GetName() const { return m_Name; }
    std::uint64_t GetGuid() const { return m_Guid; }
    // The clock of the scene's frame sequences: the level's time group, the
    // time system's root group while the scene belongs to no level.
    vx::core::CTimeGroup* GetTimeGroup() const;

    // ---- Object factory ----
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

private:
    std::unique_ptr<CSceneObject> CreateGroup(const ObjectRecord& record);
    std::unique_ptr<CSceneObject> CreateArea(const ObjectRecord& record);
    std::unique_ptr<CSceneObject> CreateImage(const ObjectRecord& record);

    KeyString m_Name;
    std::uint64_t m_Guid = 0;
};

} // namespace ka
