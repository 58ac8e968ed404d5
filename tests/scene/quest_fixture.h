#pragma once
// Quest XML texts for the quest-data tests and a walk over a built image.
#include "scene/quest/QuestImage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ka::test {

// A document: Structure with the given level elements, then the scene_content elements.
inline std::string QuestXml(const std::string& levels, const std::string& contents)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<quest><Structure>" + levels + "</Structure>" + contents +
           "</quest>\n";
}

// One level "L" with one scene "s" (guid "S") holding these object elements.
inline std::string OneSceneXml(const std::string& objects)
{
    return QuestXml("<level id=\"L\"><scene id=\"s\" guid=\"S\" size=\"640 480\"/></level>",
                    "<scene_content guid=\"S\"><objects>" + objects + "</objects></scene_content>");
}

inline std::vector<unsigned char> BuildFromXml(const std::string& xml)
{
    std::vector<unsigned char> image;
    std::string why;
    EXPECT_TRUE(BuildQuestImageFromXml(xml.data(), xml.size(), image, &why)) << why;
    return image;
}

// The level offsets of an image, every level checked.
inline std::vector<std::uint32_t> CheckedLevels(const std::vector<unsigned char>& image)
{
    std::vector<std::uint32_t> levels;
    QuestImageFault fault;
    EXPECT_TRUE(ReadQuestLevels(image.data(), image.size(), levels, fault)) << fault.what;
    for (std::uint32_t at : levels) {
        EXPECT_TRUE(CheckQuestLevel(image.data(), image.size(), at, fault)) << fault.what << " at " << fault.offset;
    }
    return levels;
}

inline const LevelRecord& LevelAt(const std::vector<unsigned char>& image, std::uint32_t offset)
{
    return *reinterpret_cast<const LevelRecord*>(image.data() + offset);
}

// One record of a checked list, with the bytes it takes.
struct Record {
    const ObjectRecord* record;
    std::size_t size;
    const ObjectRecord* operator->() const { return record; }
    std::string Id() const { return record->Id().CStr(); }
};

inline std::vector<Record> Records(const unsigned char* at, std::size_t bytes, std::uint32_t count)
{
    std::vector<Record> out;
    std::size_t offset = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t size = ObjectRecordSize(at + offset, bytes - offset);
        EXPECT_NE(size, 0u) << "record " << i;
        if (size == 0) break;
        out.push_back({reinterpret_cast<const ObjectRecord*>(at + offset), size});
        offset += size;
    }
    return out;
}
inline std::vector<Record> SceneObjects(const SceneRecord& scene)
{
    return Records(scene.GetObjects(), scene.GetObjectsSize(), scene.GetObjectCount());
}
inline std::vector<Record> GroupChildren(const ObjectRecord& group)
{
    const GroupObjectData data{group.Payload()};
    return Records(data.FirstChild(), data.ByteSize() - kGroupPayloadSize, data.ChildCount());
}

// The first object of the first scene of the first level.
inline const ObjectRecord& FirstObject(const std::vector<unsigned char>& image)
{
    return *LevelAt(image, 4).GetFirstScene()->GetFirstObject();
}

} // namespace ka::test
