// Fuzzes the saved state of a level's scripts: one scene with a block of every
// kind wired to each other is built once from a quest.xml text; each input is
// offered to a freshly built CLevelScripts as its saved state, and the
// scripts then start and run a few frames (the restoring notifications and
// the flags bytes drive them). The state they then save must load back.
#include "scene/QuestLevel.h"
#include "scene/SaveStream.h"
#include "scene/quest/QuestImage.h"
#include "scene/quest/QuestRecords.h"
#include "scene/scripts/CommandRegistry.h"
#include "scene/scripts/LevelScripts.h"
#include "scene/scripts/ScriptImage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

void Check(bool ok)
{
    if (!ok) std::abort();
}

// Guids by the image's digits: "1" is 2, "2" is 3, ... "A" is 11.
const char* kQuest = R"(<?xml version="1.0"?><quest><Structure><level id="l">
  <scene id="a" guid="1" flags="1" size="100 100"/></level></Structure>
  <scene_content guid="1"><objects>
    <area id="door"><point offset="0 0"/><point offset="10 0"/><point offset="0 10"/></area>
  </objects><scripts>
    <action_block guid="2" id="act" object="door"><correct_commands><hide t="door"/></correct_commands>
      <condition_inputs><i guid="A"/></condition_inputs></action_block>
    <environment_block guid="3" id="env" object="door"><unblock_inputs><i guid="2"/></unblock_inputs>
      <commands active_object=""><show t="door"/></commands></environment_block>
    <auto_action_block guid="4" id="auto"><commands><sleep t="20"/></commands>
      <unblock_inputs><i guid="3"/></unblock_inputs></auto_action_block>
    <scene_block guid="5" id="exit" object="door" scene="a"><unblock_inputs><i guid="4"/></unblock_inputs>
      </scene_block>
    <minigame_block guid="6" id="pz" minigame="p"><unblock_inputs><i guid="5"/></unblock_inputs></minigame_block>
    <scene_event_block guid="7" id="ev" event="open"><unblock_inputs><i guid="6"/></unblock_inputs>
      </scene_event_block>
    <group guid="8" id="grp"><unblock_inputs><i guid="7"/></unblock_inputs><column><m guid="2"/></column></group>
    <cycle guid="9" id="cyc"><loop_blocks><i guid="2"/></loop_blocks><column><m guid="4"/></column></cycle>
    <or_block guid="A" id="or"><inputs><i guid="9"/><i guid="3"/></inputs></or_block>
  </scripts></scene_content></quest>)";

struct Level {
    std::vector<unsigned char> quest, script;
    std::unique_ptr<ka::CQuestLevel> level;
    Level()
    {
        Check(ka::BuildQuestImageFromXml(kQuest, std::strlen(kQuest), quest));
        Check(ka::BuildScriptImageFromXml(kQuest, std::strlen(kQuest), script));
        std::vector<std::uint32_t> levels;
        ka::data::ImageFault fault;
        Check(ka::ReadScriptLevels(script.data(), script.size(), levels, fault) && levels.size() == 1);
        Check(ka::CheckScriptLevel(script.data(), script.size(), levels[0], fault));
        level = std::make_unique<ka::CQuestLevel>();
        level->Build(reinterpret_cast<const ka::LevelRecord*>(quest.data() + 4), nullptr);
        // A puzzle type whose factory makes none: the block stays without a puzzle.
        ka::CMinigameRegistry::Instance().Register(
            "p", [](const vx::misc::CHashedString&) -> ka::CMinigameBase* { return nullptr; });
    }
    std::unique_ptr<ka::CLevelScripts> Make() const
    {
        const auto& section = *reinterpret_cast<const ka::ScriptLevelRecord*>(script.data() + 4);
        return std::make_unique<ka::CLevelScripts>(section, *level, nullptr);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Level built;
    if (size > 0x7FFFFFFF) return 0;
    // Exactly the input's bytes on the heap, so a read past them is caught.
    auto block = std::make_unique<std::uint8_t[]>(size ? size : 1);
    if (size) std::memcpy(block.get(), data, size);
    auto scripts = built.Make();
    ka::CSaveReader reader(block.get(), static_cast<std::int32_t>(size));
    scripts->LoadState(reader);
    scripts->Start();
    for (int frame = 0; frame < 3; ++frame) scripts->Update();
    Check(scripts->GetBusyCount() >= 0);

    ka::CSaveWriter writer;
    writer.Allocate(scripts->GetStateSize());
    scripts->SaveState(writer);
    Check(!writer.Failed() && writer.GetPosition() == scripts->GetStateSize());
    auto again = built.Make();
    ka::CSaveReader back(writer.GetData(), writer.GetSize());
    Check(again->LoadState(back));
    return 0;
}
