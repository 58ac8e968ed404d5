// Fuzzes the saved state of a quest level: a level of two scenes (groups,
// areas, images without textures, a clip and a video that never open) is
// built once from a quest.xml text; each input is offered to
// CQuestLevel::LoadState as a saved level block. A refused block leaves the
// level usable: its own state must still save and load back.
#include "scene/QuestLevel.h"
#include "scene/SaveStream.h"
#include "scene/quest/QuestImage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

void Check(bool ok)
{
    if (!ok) std::abort();
}

const char* kQuest = R"(<?xml version="1.0"?><quest><Structure><level id="l">
  <scene id="a" guid="1" flags="1" size="100 100" work_area="0 0 100 100"/>
  <scene id="b" guid="2" size="100 100" work_area="0 0 100 100"/></level></Structure>
  <scene_content guid="1"><objects>
    <area id="door" guid="3"><point offset="0 0"/><point offset="10 0"/><point offset="0 10"/></area>
    <group id="g" guid="4"><image id="i" guid="5" image_id="none" size="1 1"/>
      <group id="h" guid="6"><clip id="c" guid="7" clip_id="none" size="1 1"/></group></group>
  </objects></scene_content>
  <scene_content guid="2"><objects><video id="v" guid="8" video_id="none.webm" animation_flags="3"/></objects>
  </scene_content></quest>)";

struct Level {
    std::vector<unsigned char> image;
    std::unique_ptr<ka::CQuestLevel> level;
    Level()
    {
        std::vector<std::uint32_t> levels;
        ka::QuestImageFault fault;
        Check(ka::BuildQuestImageFromXml(kQuest, std::strlen(kQuest), image));
        Check(ka::ReadQuestLevels(image.data(), image.size(), levels, fault) && levels.size() == 1);
        Check(ka::CheckQuestLevel(image.data(), image.size(), levels[0], fault));
        level = std::make_unique<ka::CQuestLevel>();
        level->Build(reinterpret_cast<const ka::LevelRecord*>(image.data() + levels[0]), nullptr);
        Check(level->GetSceneCount() == 2);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Level built;
    ka::CQuestLevel& level = *built.level;
    if (size > 0x7FFFFFFF) return 0;
    // Exactly the input's bytes on the heap, so a read past them is caught.
    auto block = std::make_unique<std::uint8_t[]>(size ? size : 1);
    if (size) std::memcpy(block.get(), data, size);
    level.LoadState(block.get(), static_cast<std::int32_t>(size));

    ka::CSaveWriter writer;
    writer.Allocate(level.GetStateSize());
    level.SaveState(writer);
    Check(!writer.Failed() && writer.GetPosition() == level.GetStateSize());
    Check(level.LoadState(writer.GetData(), writer.GetSize()));
    return 0;
}
