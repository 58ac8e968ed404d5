#pragma once
// The script data: per level, per scene, the script blocks with their guid
// lists and command trees, held as one image for the whole run (layout in
// ScriptRecords.h). The image is "properties/quest_script.bindump" used in
// place from the pack (read-only memory), or, when that file is missing, the
// same bytes built from the scripts of "properties/quest.xml". Blocks and
// commands keep pointers into it, and nothing ever writes into it: names
// whose hash field is 0 are compared through CHashedString::Equals, which
// computes the hash on the side.
//
// Every level section is checked against the block before it is first handed
// out (ScriptImage.h); a damaged section shows the version message once and
// its level runs without scripts.
#include "scene/data/LevelImage.h"
#include "scene/scripts/ScriptImage.h"
#include "scene/scripts/ScriptRecords.h"

#include <cstddef>
#include <memory>
#include <string_view>

namespace ka {

class CLevelScripts;
class CQuestLevel;

class CScriptManager : public data::CLevelImage {
public:
    static CScriptManager& Instance();
    // Releases the image and destroys the holder, so the next Instance starts
    // afresh (tests run whole in one process). Before the pack shuts down:
    // the image may be the pack's memory.
    static void Shutdown();

    // The section at that position; null out of range or when it is damaged.
    const ScriptLevelRecord* GetLevelRecord(std::size_t index) const
    {
        return reinterpret_cast<const ScriptLevelRecord*>(CheckedLevel(index));
    }
    // The first section whose level id equals the text (the level's name);
    // null when there is none or it is damaged.
    const ScriptLevelRecord* FindLevelScripts(std::string_view levelId) const
    {
        return reinterpret_cast<const ScriptLevelRecord*>(FindCheckedLevel(levelId));
    }

    // The script set of the level from the first section whose id equals the
    // level's name; null when no image is held or no section matches (the
    // level then runs without scripts). owner is handed to every command.
    std::unique_ptr<CLevelScripts> CreateLevelScripts(CQuestLevel& level, void* owner) const;

private:
    CScriptManager();
    ~CScriptManager() override = default;

    void ReportWrongMagic(const unsigned char* file, std::size_t size) const override;
    void ReportDamage(const data::ImageFault& fault) const override;
};

} // namespace ka
