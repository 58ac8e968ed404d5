#pragma once
// The quest data: levels, their scenes and the scenes' objects, held as one
// read-only image for the whole run (layout in QuestRecords.h and
// scene/ObjectRecords.h). The image is "properties/quest.bindump" used in
// place from the pack (archive data or a mapped loose file, both read-only),
// or, when that file is missing, the same bytes built from
// "properties/quest.xml". Scenes and scene objects keep pointers into it, so
// it stays until Release or Shutdown (which the program never calls).
//
// Every level is checked against the block before its records are first
// handed out (QuestImage.h); a damaged level shows the corruption message
// once and is never handed out.
#include "scene/data/LevelImage.h"
#include "scene/quest/QuestImage.h"
#include "scene/quest/QuestRecords.h"

#include <cstddef>
#include <memory>
#include <string_view>

namespace vx::core {
class CTimeGroup;
} // namespace vx::core

namespace ka {

class CQuestLevel;
class CSavableState;

class CQuestData : public data::CLevelImage {
public:
    static CQuestData& Instance();
    // Releases the image and destroys the holder, so the next Instance starts
    // afresh (tests run whole in one process). Before the pack and the time
    // system shut down: the image may be the pack's memory, and the actions
    // group lives in the time system.
    static void Shutdown();

    // The level at that position, in image order; null out of range or when
    // the level's records are damaged.
    const LevelRecord* GetLevelRecord(std::size_t index) const
    {
        return reinterpret_cast<const LevelRecord*>(CheckedLevel(index));
    }
    // The first level whose id equals the text; null when there is none or it
    // is damaged.
    const LevelRecord* FindLevelRecord(std::string_view id) const
    {
        return reinterpret_cast<const LevelRecord*>(FindCheckedLevel(id));
    }

    // The first level of that id, built for the owner window (handed to
    // every script command the level makes) and bound to the savable state
    // it asks for saves; null when the quest has no such level (or no image).
    std::unique_ptr<CQuestLevel> CreateLevel(std::string_view id, void* owner, CSavableState* savable) const;

    // The time group "ka_actions", created with the holder.
    vx::core::CTimeGroup* GetActionsTimeGroup() const { return m_ActionsGroup; }

private:
    CQuestData();
    ~CQuestData() override = default;

    void ReportWrongMagic(const unsigned char* file, std::size_t size) const override;
    void ReportDamage(const data::ImageFault& fault) const override;

    vx::core::CTimeGroup* m_ActionsGroup = nullptr;
};

} // namespace ka
