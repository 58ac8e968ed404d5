#include "scene/Scene.h"

#include "core/log/Log.h"
#include "core/time/TimeSystem.h"
#include "scene/AreaObject.h"
#include "scene/GroupObject.h"
#include "scene/ImageObject.h"
#include "scene/ObjectRecords.h"
#include "scene/SceneLog.h"

namespace ka {

CScene::~CScene() = default;

vx::core::CTimeGroup* CScene::GetTimeGroup() const { return vx::core::CTimeSystem::Instance().GetRootGroup(); }

bool CScene::CreateObjects(const unsigned char* records, std::size_t bytes, std::uint32_t count,
                           std::vector<std::unique_ptr<CSceneObject>>& out)
{
    std::size_t offset = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t size = ObjectRecordSize(records + offset, bytes - offset);
        if (size == 0)
            return LogRefusal("scene '%s': object record %u of %u is damaged", m_Name.CStr(), i, count);
        const auto& record = *reinterpret_cast<const ObjectRecord*>(records + offset);
        if (auto object = CreateObject(record)) out.push_back(std::move(object));
        offset += size;
    }
    return true;
}

std::unique_ptr<CSceneObject> CScene::CreateObject(const ObjectRecord& record)
{
    if (!record.CType().IsEmpty()) {
        LogRefusal("scene '%s': object '%s' of ctype '%s' has no creator, skipped", m_Name.CStr(),
                   record.Id().CStr(), record.CType().CStr());
        return nullptr;
    }
    switch (record.Type()) {
    case ObjectRecordType::Group: return CreateGroup(record);
    case ObjectRecordType::Area: return CreateArea(record);
    case ObjectRecordType::Image: return CreateImage(record);
    default: break;
    }
    LogRefusal("scene '%s': object '%s' of record type %u has no creator, skipped", m_Name.CStr(),
               record.Id().CStr(), static_cast<unsigned>(record.Type()));
    return nullptr;
}

std::unique_ptr<CSceneObject> CScene::CreateGroup(const ObjectRecord& record)
{
    auto group = std::make_unique<CGroupObject>(this);
    group->LoadFromRecord(&record);
    return group;
}

std::unique_ptr<CSceneObject> CScene::CreateArea(const ObjectRecord& record)
{
    auto area = std::make_unique<CAreaObject>(this);
    area->LoadFromRecord(&record);
    return area;
}

std::unique_ptr<CSceneObject> CScene::CreateImage(const ObjectRecord& record)
{
    auto image = std::make_unique<CImageObject>(this);
    image->LoadFromRecord(&record);
    return image;
}

} // namespace ka
