#pragma once
// Reads every record of a checked quest image through the record accessors,
// as the scenes will, so the sanitizers see any read the checks let through.
#include "scene/quest/QuestImage.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace fuzz {

inline std::uint64_t WalkObjects(const ka::ObjectRecord* object, std::uint32_t count)
{
    std::uint64_t sum = 0;
    for (std::uint32_t i = 0; i < count; ++i, object = object->GetNext()) {
        sum += object->GetId().Length() + object->GetCType().Length() + object->GetGuid() + std::strlen(object->GetHint());
        if (const auto* group = object->GetGroupData()) sum += WalkObjects(group->GetFirstChild(), group->GetChildCount());
        if (const auto* image = object->GetImageData()) sum += image->GetImageName().Length() + image->GetFlipH();
        if (const auto* clip = object->GetClipData()) sum += clip->GetClipName().Length() + clip->GetAnimation();
        if (const auto* video = object->GetVideoData()) sum += video->GetAlphaVideoName().Length() + video->GetLoop();
        if (const auto* area = object->GetAreaData()) {
            for (std::uint32_t p = 0; p < area->GetPointCount(); ++p) sum += area->GetPoint(p).X != 0.0f;
        }
    }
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
            sum += scene->GetGuid() + WalkObjects(scene->GetFirstObject(), scene->GetObjectCount());
    }
    return all;
}

} // namespace fuzz
