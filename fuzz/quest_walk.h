#pragma once
// Reads every record of a checked quest image through the record accessors,
// as the scenes will, so the sanitizers see any read the checks let through.
#include "scene/ObjectRecords.h"
#include "scene/quest/QuestImage.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace fuzz {

// count records from `records`, which the check found to take `bytes`.
inline std::uint64_t WalkObjects(const unsigned char* records, std::size_t bytes, std::uint32_t count)
{
    std::uint64_t sum = 0;
    std::size_t offset = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t size = ka::ObjectRecordSize(records + offset, bytes - offset);
        if (size == 0) std::abort(); // the level check let a bad record through
        const auto& record = *reinterpret_cast<const ka::ObjectRecord*>(records + offset);
        sum += record.Id().Length() + record.CType().Length() + record.Guid();
        if (record.Hint()) sum += std::strlen(record.Hint());
        const unsigned char* payload = record.Payload();
        switch (record.Type()) {
        case ka::ObjectRecordType::Group: {
            const ka::GroupObjectData group{payload};
            sum += WalkObjects(group.FirstChild(), group.ByteSize() - ka::kGroupPayloadSize, group.ChildCount());
            break;
        }
        case ka::ObjectRecordType::Image: sum += ka::ImageObjectData{payload}.ImageName().Length(); break;
        case ka::ObjectRecordType::Clip: sum += ka::ClipObjectData{payload}.Animation(); break;
        case ka::ObjectRecordType::Video: sum += ka::VideoObjectData{payload}.AlphaVideoName().Length(); break;
        case ka::ObjectRecordType::Area: {
            const ka::AreaObjectData area{payload};
            for (std::uint32_t p = 0; p < area.PointCount(); ++p) sum += area.Point(p).X != 0.0f;
            break;
        }
        case ka::ObjectRecordType::Other: break;
        }
        offset += size;
    }
    if (offset != bytes) std::abort();
    return sum;
}

// Every level that passes its check is walked; true when all of them passed.
inline bool WalkQuestImage(const unsigned char* image, std::size_t size, std::uint64_t& sum)
{
    std::vector<std::uint32_t> levels;
    ka::QuestImageFault fault;
    if (!ka::ReadQuestLevels(image, size, levels, fault)) return false;
    bool all = true;
    for (std::uint32_t at : levels) {
        if (!ka::CheckQuestLevel(image, size, at, fault)) {
            all = false;
            continue;
        }
        const auto* level = reinterpret_cast<const ka::LevelRecord*>(image + at);
        const ka::SceneRecord* scene = level->GetFirstScene();
        for (std::uint32_t s = 0; s < level->GetSceneCount(); ++s, scene = scene->GetNext())
            sum += scene->GetGuid() + scene->GetId().Length() +
                   WalkObjects(scene->GetObjects(), scene->GetObjectsSize(), scene->GetObjectCount());
    }
    return all;
}

} // namespace fuzz
