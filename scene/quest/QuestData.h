#pragma once
// The quest data: levels, their scenes and the scenes' objects, held as one
// read-only image for the whole run (layout in QuestRecords.h). The image is
// "properties/quest.bindump" used in place from the pack (archive data or a
// mapped loose file, both read-only), or, when that file is missing, the same
// bytes built from "properties/quest.xml". Scenes and scene objects keep
// pointers into it, so it stays until Release (which the program never calls).
//
// Every level is checked against the block before its records are first
// handed out (QuestImage.h); a damaged level shows the corruption message
// once and is never handed out.
#include "scene/quest/QuestImage.h"
#include "scene/quest/QuestRecords.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vx::core {
class CTimeGroup;
}

namespace ka {

class CQuestData {
public:
    static CQuestData& Instance();

    CQuestData(const CQuestData&) = delete;
    CQuestData& operator=(const CQuestData&) = delete;

    // Releases the current image and loads the quest afresh.
    void Load();
    // Frees the image (a built one is deleted, a pack file handed back).
    void Release();

    std::size_t GetLevelCount() const { return m_Levels.size(); }
    // The level at that position, in image order; null out of range or when
    // the level's records are damaged.
    const LevelRecord* GetLevelRecord(std::size_t index) const;
    // The first level whose id equals the text; null when there is none or it
    // is damaged.
    const LevelRecord* FindLevelRecord(std::string_view id) const;

    const unsigned char* GetImage() const { return m_Image; }
    std::size_t GetImageSize() const { return m_Size; }
    // True when the image was built from XML (and is owned).
    bool IsBuilt() const { return !m_Built.empty(); }

    // The time group "ka_actions", created with the holder.
    vx::core::CTimeGroup* GetActionsTimeGroup() const { return m_ActionsGroup; }

private:
    enum class LevelState : std::uint8_t { Unchecked, Good, Bad };

    CQuestData();
    ~CQuestData() = default;

    bool Adopt(const unsigned char* image, std::size_t size);
    void ReportCorrupt(const QuestImageFault& fault) const;

    const unsigned char* m_Image = nullptr;
    std::size_t m_Size = 0;
    // The pack file in use, or null.
    const void* m_Borrowed = nullptr;
    std::vector<unsigned char> m_Built;
    std::vector<std::uint32_t> m_Levels;
    mutable std::vector<LevelState> m_States;
    vx::core::CTimeGroup* m_ActionsGroup = nullptr;
};

} // namespace ka
