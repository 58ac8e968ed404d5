/*
 * Compiles the scripts of a quest document into one binary image and checks the levels of such an
 * image. The builder goes from level to scene to block to command tree, appends each fixed record
 * first and fills in its sizes and counts once the contents are written. The checker walks the
 * same layout in the same order and demands that each byte size equals what the contents take, so
 * a layout change has to be made in both classes. Mistakes in the document's references are
 * reported while building goes on; passing a depth, count, offset or size limit refuses the build.
 */
#include "scene/scripts/ScriptImage.h"

#include "scene/data/BuildWarnings.h"
#include "scene/data/Guid.h"
#include "scene/data/QuestXml.h"
#include "scene/scripts/CommandRegistry.h"

#include <initializer_list>
#include <limits>
#include <map>
#include <set>
#include <string_view>
#include <vector>

namespace ka {

namespace {

using vx::core::CSettingsGroup;
using vx::core::SettingsKey;

// 104 is where a level record holds its byte size, the same field the builder fills last and the
// checker takes as the level's end. Listing the levels and checking a level's head share this
// description.
constexpr data::LevelChain kScriptChain{kScriptMagic, kScriptLevelRecordSize, 104};

// Header offsets of a kind's block count and first-block offset.
constexpr std::size_t CountField(int kind) { return kind == 0 ? 8 : 12 + 8 * std::size_t(kind - 1); }
// Kind 0 has no offset field, as its blocks start right behind the header, so this must not be
// asked for it. Kind 1 has its count at 12 and its offset at 16, kind 8 has them at 68 and 72,
// just before the section's own byte size at 76.
constexpr std::size_t OffsetField(int kind) { return 16 + 8 * std::size_t(kind - 1); }

// ---- Checking ----

class CScriptChecker : public data::CImageChecker {
public:
    using CImageChecker::CImageChecker;

    // Follows the scene sections end to end from behind the level record. The level passes when
    // they finish exactly at its end and hold as many blocks as it claims.
    bool Level(std::size_t at)
    {
        if (!LevelHead(at, kScriptChain)) return false;
        const std::size_t end = at + Read32(at + 104);
        const std::uint32_t scenes = Read32(at + 96);
        std::uint64_t blocks = 0;
        std::size_t pos = at + kScriptLevelRecordSize;
        for (std::uint32_t i = 0; i < scenes; ++i) {
            // pos goes in twice, by value as the start and by reference as the result. The callee
            // works from its own copy of the start, so it can move pos on early. The calls to
            // Block and Tree use the same pattern.
            if (!Scene(pos, end, blocks, pos)) return false;
        }
        if (pos != end)
            return Fail(at, "level byte size says %zu bytes, its %u scene sections take %zu", end - at, scenes,
                        pos - at);
        // The sum is kept in 64 bits, so large counts cannot wrap round to a total that happens to
        // match the 32-bit field.
        if (blocks != Read32(at + 100))
            return Fail(at, "level block total %u, its scenes hold %llu", Read32(at + 100),
                        static_cast<unsigned long long>(blocks));
        return true;
    }

private:
    // Checks one scene section and sets next to its end. The blocks lie kind by kind behind the
    // header, without gaps.
    bool Scene(std::size_t at, std::size_t end, std::uint64_t& blocks, std::size_t& next)
    {
        if (end - at < kSceneScriptsHeaderSize) return Fail(at, "scene section is cut off by the end of its level");
        const std::uint32_t bytes = Read32(at + 76);
        // A size below the header would put next before the first block, and the room left would
        // then wrap to a huge number. The upper bound keeps the following section's start inside
        // the level.
        if (bytes < kSceneScriptsHeaderSize || bytes > end - at)
            return Fail(at, "scene section byte size %u does not fit its level", bytes);
        next = at + bytes;
        std::size_t pos = at + kSceneScriptsHeaderSize;
        for (int kind = 0; kind < kBlockKindCount; ++kind) {
            // The stored offset has to be the place where the kinds before it ended. This holds
            // for a kind without blocks too: it shares its offset with the kind that follows.
            if (kind > 0 && Read32(at + OffsetField(kind)) != pos - at)
                return Fail(at, "scene section puts block kind %d at %u, its blocks begin at %zu", kind,
                            Read32(at + OffsetField(kind)), pos - at);
            const std::uint32_t count = Read32(at + CountField(kind));
            // Every block takes at least 120 bytes, so a count too large for
            // the section fails at the block that no longer fits.
            for (std::uint32_t i = 0; i < count; ++i) {
                if (!Block(static_cast<BlockKind>(kind), pos, next, pos)) return false;
            }
            blocks += count;
        }
        if (pos != next) return Fail(at, "scene section byte size says %u bytes, its blocks take %zu", bytes, pos - at);
        return true;
    }

    // Checks one block. The guid at 0, the byte size at 8 and the id at 12 are common to the
    // kinds; their own fields start at 112. Behind the fixed part come the lists and trees, and
    // pos moves over them one by one up to next.
    bool Block(BlockKind kind, std::size_t at, std::size_t end, std::size_t& next)
    {
        const std::size_t fixed = kBlockFixedSize[static_cast<int>(kind)];
        if (end - at < fixed)
            return Fail(at, "block of kind %d is cut off by the end of its scene", static_cast<int>(kind));
        const std::uint32_t bytes = Read32(at + 8);
        if (bytes < fixed || bytes > end - at) return Fail(at, "block byte size %u does not fit its scene", bytes);
        if (!Name(at + 12, "block id")) return false;
        // The parts are measured against the block's own end rather than the scene's, so a list or
        // tree cannot run on into the following block.
        next = at + bytes;
        std::size_t pos = at + fixed;
        bool ok = true;
        switch (kind) {
        case BlockKind::Action: {
            // Bits 1 and 2 tell whether the correct and the incorrect tree are there; an absent
            // tree takes no bytes. The chain below runs from left to right and moves pos as it
            // goes, so its order is the layout itself and has to match the builder's Action.
            const std::uint16_t flags = Read16(at + 308);
            ok = Name(at + 112, "action object") && Name(at + 208, "action active_object") &&
                 Guids(pos, next, Read16(at + 304)) && Guids(pos, next, Read16(at + 306)) &&
                 (!(flags & 1) || Tree(pos, next, 0, pos)) && (!(flags & 2) || Tree(pos, next, 0, pos)) &&
                 Lists(pos, next, Read16(at + 310));
            break;
        }
        case BlockKind::Environment:
            ok = Name(at + 112, "environment object") && Guids(pos, next, Read16(at + 208)) &&
                 Guids(pos, next, Read16(at + 210)) && Lists(pos, next, Read32(at + 212));
            break;
        case BlockKind::AutoAction:
            // The tree comes before the guids here, while the other kinds with a tree put guids
            // first.
            ok = (!(Read16(at + 114) & 1) || Tree(pos, next, 0, pos)) && Guids(pos, next, Read16(at + 112));
            break;
        case BlockKind::Scene: {
            const std::uint16_t flags = Read16(at + 306);
            ok = Name(at + 112, "scene block object") && Name(at + 208, "scene block scene") &&
                 Guids(pos, next, Read16(at + 304)) && Guids(pos, next, Read16(at + 308)) &&
                 (!(flags & 1) || Tree(pos, next, 0, pos));
            // The pre-open tree follows the guids directly and needs no offset. The post-open tree
            // starts behind it at a place that depends on its size, so the block stores that place
            // and it has to agree with pos.
            if (ok && (flags & 2)) {
                if (Read16(at + 310) != pos - at)
                    return Fail(at, "post-open tree offset %u, the tree begins at %zu", Read16(at + 310), pos - at);
                ok = Tree(pos, next, 0, pos);
            }
            break;
        }
        case BlockKind::Minigame: {
            ok = Name(at + 112, "minigame name");
            // The arguments lie ahead of both guid lists, although their count field comes after
            // those of the lists. Testing ok in the loop condition stops at the first bad
            // argument.
            for (std::uint16_t i = 0; ok && i < Read16(at + 214); ++i) {
                if (next - pos < kMinigameArgumentSize) return Fail(at, "minigame argument %u is cut off", i);
                ok = Name(pos, "argument key") && Name(pos + 96, "argument value");
                pos += kMinigameArgumentSize;
            }
            ok = ok && Guids(pos, next, Read16(at + 208)) && Guids(pos, next, Read16(at + 210));
            // Only bit 1 changes the layout. Bit 2 is the hint mark, which takes no bytes and is
            // not looked at here.
            if (ok && (Read32(at + 216) & 1)) {
                if (Read16(at + 212) != pos - at)
                    return Fail(at, "minigame tree offset %u, the tree begins at %zu", Read16(at + 212), pos - at);
                ok = Tree(pos, next, 0, pos);
            }
            break;
        }
        case BlockKind::SceneEvent:
            ok = Name(at + 112, "scene-event name") && Guids(pos, next, Read16(at + 208)) &&
                 (!(Read16(at + 210) & 1) || Tree(pos, next, 0, pos));
            break;
        case BlockKind::Group:
            // A group counts its members in 32 bits at 116, a cycle in 16 bits at 118 behind the
            // count of its loop blocks.
            ok = Guids(pos, next, Read16(at + 112)) && Guids(pos, next, Read16(at + 114)) &&
                 Guids(pos, next, Read32(at + 116));
            break;
        case BlockKind::Cycle:
            ok = Guids(pos, next, Read16(at + 112)) && Guids(pos, next, Read16(at + 114)) &&
                 Guids(pos, next, Read16(at + 116)) && Guids(pos, next, Read16(at + 118));
            break;
        case BlockKind::Or: ok = Guids(pos, next, Read32(at + 112)); break;
        }
        if (!ok) return false;
        // Bytes left over behind the last part fail the block just as missing ones do.
        if (pos != next) return Fail(at, "block byte size says %u bytes, its parts take %zu", bytes, pos - at);
        return true;
    }

    bool Guids(std::size_t& pos, std::size_t end, std::uint32_t count)
    {
        // Dividing the room left, instead of multiplying the count, keeps a huge count from
        // overflowing the comparison.
        if (count > (end - pos) / kGuidSize) return Fail(pos, "list of %u guids does not fit its block", count);
        pos += kGuidSize * count;
        return true;
    }

    bool Lists(std::size_t& pos, std::size_t end, std::uint32_t count)
    {
        for (std::uint32_t i = 0; i < count; ++i) {
            if (end - pos < kCommandListRecordSize) return Fail(pos, "command list %u is cut off", i);
            // A list record holds its item's path at 0, its byte size at 96 and at 100 a mark that
            // is 1 when a tree follows, else 0. Any other mark is refused.
            const std::uint32_t bytes = Read32(pos + 96);
            const std::uint32_t tree = Read32(pos + 100);
            if (bytes < kCommandListRecordSize || bytes > end - pos || tree > 1)
                return Fail(pos, "command list of %u bytes (tree mark %u) does not fit its block", bytes, tree);
            if (!Name(pos, "command list active_object")) return false;
            std::size_t inner = pos + kCommandListRecordSize;
            if (tree && !Tree(inner, pos + bytes, 0, inner)) return false;
            // Without a tree inner still stands right behind the record, so the list must then be
            // exactly kCommandListRecordSize bytes long.
            if (inner != pos + bytes)
                return Fail(pos, "command list byte size %u, its tree takes %zu", bytes, inner - pos);
            pos += bytes;
        }
        return true;
    }

    // The command tree at `at`, inside `end`; next := its end.
    bool Tree(std::size_t at, std::size_t end, int depth, std::size_t& next)
    {
        // The root has depth 0, so kMaxCommandDepth levels pass and one more fails. This also
        // bounds the recursion, whatever the image holds. The builder's Node applies the same
        // limit.
        if (depth >= kMaxCommandDepth) return Fail(at, "command trees nest deeper than %d", kMaxCommandDepth);
        // The kind is not known yet, so the room is tested for a composite node, which is enough
        // to read the size, the kind and the child count.
        if (end - at < kCompositeNodeSize) return Fail(at, "command node is cut off");
        const std::uint32_t bytes = Read32(at);
        const std::uint32_t kind = Read32(at + 4);
        if (bytes > end - at) return Fail(at, "command node of %u bytes does not fit", bytes);
        next = at + bytes;
        if (kind == 0 || kind == 1) {
            // A smaller size would place next before the first child and make the room left wrap
            // round.
            if (bytes < kCompositeNodeSize) return Fail(at, "composite node of %u bytes", bytes);
            const std::uint32_t children = Read32(at + 8);
            std::size_t pos = at + kCompositeNodeSize;
            // Every node takes at least 12 bytes, so a count too large fails
            // at the child that no longer fits.
            for (std::uint32_t i = 0; i < children; ++i) {
                if (!Tree(pos, next, depth + 1, pos)) return false;
            }
            if (pos != next)
                return Fail(at, "composite node says %u bytes, its %u children take %zu", bytes, children, pos - at);
            return true;
        }
        if (kind != 2) return Fail(at, "command node of unknown kind %u", kind);
        if (bytes < kCommandNodeSize) return Fail(at, "command node of %u bytes", bytes);
        const std::uint32_t count = Read32(at + 104);
        // The fixed size of a command node includes one parameter slot, which stays there even
        // when the command has none. With 0 or 1 parameters the node is kCommandNodeSize long,
        // with 3 it has two further slots.
        const std::size_t slots = count ? count : 1;
        // The division comes first so that the product in the second test stays small enough not
        // to overflow. bytes is at least kCommandNodeSize here, so the subtraction cannot wrap.
        if (slots - 1 > (bytes - kCommandNodeSize) / kCommandParameterSize ||
            bytes != kCommandNodeSize + kCommandParameterSize * (slots - 1))
            return Fail(at, "command node of %u bytes holds %u parameters", bytes, count);
        if (!Name(at + 8, "command keyword")) return false;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::size_t p = at + 108 + kCommandParameterSize * i;
            if (!Name(p, "parameter name") || !Name(p + 96, "parameter value")) return false;
        }
        return true;
    }
};

// ---- Building ----

const SettingsKey kScripts("scripts");
// The tags and attributes the builder reads. CheckBlock repeats those of the blocks as plain text,
// so a new one has to be added there too or it is warned about as unknown.
const SettingsKey kColumn("column");
const SettingsKey kId("id");
const SettingsKey kGuid("guid");
const SettingsKey kObject("object");
const SettingsKey kActiveObject("active_object");
const SettingsKey kIgnoredByHint("ignored_by_hint");
const SettingsKey kConditionInputs("condition_inputs");
const SettingsKey kUnblockInputs("unblock_inputs");
const SettingsKey kBlockInputs("block_inputs");
const SettingsKey kLoopBlocks("loop_blocks");
const SettingsKey kInputs("inputs");
const SettingsKey kCorrectCommands("correct_commands");
const SettingsKey kIncorrectCommands("incorrect_commands");
const SettingsKey kCommands("commands");
const SettingsKey kPreopenCommands("preopen_commands");
const SettingsKey kPostopenCommands("postopen_commands");
const SettingsKey kScene("scene");
const SettingsKey kMinigame("minigame");
const SettingsKey kArguments("arguments");
const SettingsKey kKey("key");
const SettingsKey kValue("value");
const SettingsKey kEvent("event");
const SettingsKey kParallel("parallel");
const SettingsKey kSequence("sequence");

// Indexed by the number of the BlockKind, like the count and offset fields and kBlockFixedSize.
// Changing the order here would write blocks under the wrong kind.
const SettingsKey kBlockTags[kBlockKindCount] = {SettingsKey("action_block"),
                                                 SettingsKey("environment_block"),
                                                 SettingsKey("auto_action_block"),
                                                 SettingsKey("scene_block"),
                                                 SettingsKey("minigame_block"),
                                                 SettingsKey("scene_event_block"),
                                                 SettingsKey("group"),
                                                 SettingsKey("cycle"),
                                                 SettingsKey("or_block")};

// Only the exact text "true" counts; "True", "1" or an empty value mean false.
bool IsTrue(const CSettingsGroup& element, const SettingsKey& key) { return element.GetValue(key) == "true"; }

// Writes the image in one pass over the document. Positions are kept as offsets into the output
// rather than pointers, so they stay good while it grows, and a record's sizes are filled in after
// its contents.
class CScriptBuilder {
public:
    // m_Document and m_Contents refer to the caller's document, which therefore has to outlive the
    // builder.
    CScriptBuilder(const CSettingsGroup& container, std::string* why)
        : m_Why(why), m_Document(data::QuestDocument(container)), m_Contents(m_Document)
    {}

    bool Build(std::vector<unsigned char>& image)
    {
        // Cleared first and filled only at the end, so a refused build leaves the image empty.
        image.clear();
        m_Out.Put32(m_Out.Append(4), kScriptMagic);
        for (const auto& level : data::QuestLevels(m_Document)) {
            if (!Level(*level)) return false;
        }
        // Sizes and offsets are cut to 32 bits while the image is written. This test comes after
        // all of them and refuses an image so large that the cuts could have lost bits.
        if (m_Out.Size() > std::numeric_limits<std::uint32_t>::max())
            return data::RefuseBuild(m_Why, "quest.xml: the script image would exceed 4 GiB");
        image = std::move(m_Out.Bytes());
        return true;
    }

private:
    // Writes a level record and its scene sections, then tests the references between its blocks.
    // Scene names, object names, guids and references start afresh for each level.
    bool Level(const CSettingsGroup& level)
    {
        const std::size_t at = m_Out.Append(kScriptLevelRecordSize);
        m_Out.PutName(at, level.GetValue(kId));
        const auto scenes = data::LevelScenes(level);
        m_SceneNames.clear();
        m_LevelObjects.clear();
        // The names of all scenes and their objects are gathered before the first block is built,
        // because a block may name a scene or an item of a scene that comes later.
        for (const CSettingsGroup* scene : scenes) {
            m_SceneNames.insert(scene->GetValue(kId));
            CollectObjectNames(m_Contents.Find(*scene), m_LevelObjects[scene->GetValue(kId)]);
        }
        m_BlockGuids.clear();
        m_References.clear();
        std::uint64_t blocks = 0;
        for (const CSettingsGroup* scene : scenes) {
            if (!Scene(*scene, blocks)) return false;
        }
        // Inputs wire across the whole level, so they are checked once all its blocks are known.
        for (const Reference& r : m_References) {
            // Guids are compared by their decoded value, not by their text. A guid without a block
            // is reported and the level is still written.
            if (m_BlockGuids.contains(DecodeGuid(r.input->GetValue(kGuid)))) continue;
            data::ErrorAt(*r.input,
                          "block '%s' of scene '%s': its <%s> names the guid '%s', which is no block of level '%s'; "
                          "the set can never complete",
                          r.block.c_str(), r.scene.c_str(), r.list.c_str(), r.input->GetValue(kGuid).c_str(),
                          level.GetValue(kId).c_str());
        }
        m_Out.Put32(at + 96, static_cast<std::uint32_t>(scenes.size()));
        m_Out.Put32(at + 100, static_cast<std::uint32_t>(blocks));
        m_Out.Put32(at + 104, static_cast<std::uint32_t>(m_Out.Size() - at));
        return true;
    }

    bool Scene(const CSettingsGroup& scene, std::uint64_t& blocks)
    {
        // A scene without content or scripts gets a section too: the bare header, with each count
        // 0. The scene count of the level thus always equals its number of sections.
        const std::size_t at = m_Out.Append(kSceneScriptsHeaderSize);
        m_Out.Put64(at, DecodeGuid(scene.GetValue(kGuid)));
        const CSettingsGroup* content = m_Contents.Find(scene);
        const CSettingsGroup* scripts = content ? content->FindChild(kScripts).get() : nullptr;
        m_SceneName = scene.GetValue(kId);
        // Points into a map whose entries stay in place as others are added. The next level clears
        // the map, so the pointer holds only while this level is built.
        m_ObjectNames = &m_LevelObjects[m_SceneName];
        if (scripts) CheckScriptsChildren(*scripts);
        for (int kind = 0; kind < kBlockKindCount; ++kind) {
            // Measured from the section's first byte, and written for an empty kind as well. If
            // kind 0 ends 500 bytes behind the section's start and kind 1 has no blocks, kinds 1
            // and 2 both get 500.
            if (kind > 0) m_Out.Put32(at + OffsetField(kind), static_cast<std::uint32_t>(m_Out.Size() - at));
            std::uint32_t count = 0;
            if (scripts && !ForEachBlock(*scripts, kind, count)) return false;
            m_Out.Put32(at + CountField(kind), count);
            blocks += count;
        }
        m_Out.Put32(at + 76, static_cast<std::uint32_t>(m_Out.Size() - at));
        return true;
    }

    // The blocks of a kind: for every child of "scripts", the child itself
    // when its tag matches, then the matching elements of its "column" children.
    bool ForEachBlock(const CSettingsGroup& scripts, int kind, std::uint32_t& count)
    {
        const SettingsKey& tag = kBlockTags[kind];
        // This walk is repeated for each kind, since the image groups blocks by kind while the
        // document mixes them. Within a kind the document order is kept.
        for (const auto& child : scripts.GetChildren()) {
            if (child->GetName() == tag) {
                if (!Block(static_cast<BlockKind>(kind), *child)) return false;
                ++count;
            }
            for (const auto& column : child->GetChildren()) {
                if (!(column->GetName() == kColumn)) continue;
                for (const auto& block : column->GetChildren()) {
                    if (!(block->GetName() == tag)) continue;
                    if (!Block(static_cast<BlockKind>(kind), *block)) return false;
                    ++count;
                }
            }
        }
        return true;
    }

    // Writes one block: the common fields, then the parts of its kind in the order the checker's
    // Block expects, and last the byte size. The helpers append to the end of the output, so the
    // order of the calls is the order in the image.
    bool Block(BlockKind kind, const CSettingsGroup& e)
    {
        const std::size_t at = m_Out.Append(kBlockFixedSize[static_cast<int>(kind)]);
        m_Out.Put64(at, DecodeGuid(e.GetValue(kGuid)));
        m_Out.PutName(at + 12, e.GetValue(kId));
        // Set before anything is checked or written, because BlockName, the limit messages and the
        // recorded references take the block's id from here.
        m_Block = &e;
        // The insertion fails for a guid already seen in this level. The block is reported but
        // written all the same; the same guid in another level is not noticed here.
        if (!m_BlockGuids.insert(DecodeGuid(e.GetValue(kGuid))).second)
            data::ErrorAt(e, "%s has the guid '%s', which another block of the level has too", BlockName().c_str(),
                          e.GetValue(kGuid).c_str());
        CheckBlock(kind, e);
        bool ok = false;
        switch (kind) {
        case BlockKind::Action: ok = Action(e, at); break;
        case BlockKind::Environment:
            m_Out.PutName(at + 112, e.GetValue(kObject), false);
            ok = Guids16(e, kUnblockInputs, at + 208) && Guids16(e, kBlockInputs, at + 210) &&
                 CommandLists(e, at + 212, false);
            break;
        case BlockKind::AutoAction: {
            std::uint16_t flags = 0;
            // Tree sets bit 1 when it finds one, so the flags can go into the block only after it
            // has run.
            ok = Tree(e, kCommands, flags, 1) && Guids16(e, kUnblockInputs, at + 112);
            m_Out.Put16(at + 114, flags);
            break;
        }
        case BlockKind::Scene: ok = SceneBlock(e, at); break;
        case BlockKind::Minigame: ok = Minigame(e, at); break;
        case BlockKind::SceneEvent: {
            m_Out.PutName(at + 112, "");
            // Bit 2 marks the "open" event, and any other event text leaves it clear; Tree adds
            // bit 1. An "open" block with commands therefore stores 3.
            std::uint16_t flags = e.GetValue(kEvent) == "open" ? 2 : 0;
            ok = Guids16(e, kUnblockInputs, at + 208) && Tree(e, kCommands, flags, 1);
            m_Out.Put16(at + 210, flags);
            break;
        }
        case BlockKind::Group:
            ok = Guids16(e, kUnblockInputs, at + 112) && Guids16(e, kBlockInputs, at + 114);
            // Members appends the guids while it counts them, so it has to run after the two input
            // lists are written.
            if (ok) m_Out.Put32(at + 116, Members(e));
            break;
        case BlockKind::Cycle:
            ok = Guids16(e, kUnblockInputs, at + 112) && Guids16(e, kBlockInputs, at + 114) &&
                 Guids16(e, kLoopBlocks, at + 116) && Count16(Members(e), "members", at + 118);
            break;
        case BlockKind::Or:
            m_Out.Put32(at + 112, Guids(e.FindChild(kInputs).get()));
            ok = true;
            break;
        }
        m_Out.Put32(at + 8, static_cast<std::uint32_t>(m_Out.Size() - at));
        return ok;
    }

    bool Action(const CSettingsGroup& e, std::size_t at)
    {
        m_Out.PutName(at + 112, e.GetValue(kObject));
        m_Out.PutName(at + 208, e.GetValue(kActiveObject));
        // Bit 4 is the hint mark; the trees add 1 for correct and 2 for incorrect commands. An
        // ignored block with correct commands only stores 5.
        std::uint16_t flags = IsTrue(e, kIgnoredByHint) ? 4 : 0;
        const bool ok = Guids16(e, kConditionInputs, at + 304) && Guids16(e, kUnblockInputs, at + 306) &&
                        Tree(e, kCorrectCommands, flags, 1) && Tree(e, kIncorrectCommands, flags, 2) &&
                        CommandLists(e, at + 310, true);
        m_Out.Put16(at + 308, flags);
        return ok;
    }

    bool SceneBlock(const CSettingsGroup& e, std::size_t at)
    {
        m_Out.PutName(at + 112, e.GetValue(kObject), false);
        m_Out.PutName(at + 208, e.GetValue(kScene), false);
        std::uint16_t flags = 0;
        if (!Guids16(e, kUnblockInputs, at + 304) || !Guids16(e, kBlockInputs, at + 308) ||
            !Tree(e, kPreopenCommands, flags, 1))
            return false;
        const bool post = FirstTreeOf(e, kPostopenCommands) != nullptr;
        // The offset is taken before the tree is appended, as the tree begins where the output
        // ends at this moment.
        if (!Offset16(at, at + 310, post, "post-open tree") || !Tree(e, kPostopenCommands, flags, 2)) return false;
        m_Out.Put16(at + 306, flags);
        return true;
    }

    bool Minigame(const CSettingsGroup& e, std::size_t at)
    {
        m_Out.PutName(at + 112, e.GetValue(kMinigame), false);
        // The type has to be registered before the image is built, otherwise it is reported here
        // even if it is registered later. The name is written either way.
        if (!CMinigameRegistry::Instance().IsRegistered(e.GetValue(kMinigame)))
            data::ErrorAt(e, "%s names the minigame type '%s', which is not registered", BlockName().c_str(),
                          e.GetValue(kMinigame).c_str());
        std::uint32_t flags = IsTrue(e, kIgnoredByHint) ? 2 : 0;
        std::size_t arguments = 0;
        // Each child of the list becomes an argument whatever its tag is, in document order. They
        // are appended before the guid lists, which is where the checker looks for them.
        if (const auto list = e.FindChild(kArguments)) {
            for (const auto& argument : list->GetChildren()) {
                const std::size_t a = m_Out.Append(kMinigameArgumentSize);
                m_Out.PutName(a, argument->GetValue(kKey));
                m_Out.PutName(a + 96, argument->GetValue(kValue));
                ++arguments;
            }
        }
        if (!Count16(arguments, "minigame arguments", at + 214) || !Guids16(e, kConditionInputs, at + 208) ||
            !Guids16(e, kUnblockInputs, at + 210))
            return false;
        const bool tree = FirstTreeOf(e, kCommands) != nullptr;
        // Tree works on 16-bit flags while this block's field has 32, so its bit is collected
        // apart and merged below.
        std::uint16_t treeFlag = 0;
        if (!Offset16(at, at + 212, tree, "command tree") || !Tree(e, kCommands, treeFlag, 1)) return false;
        m_Out.Put32(at + 216, flags | treeFlag);
        return true;
    }

    // Every "commands" child as a command list; the count into its field.
    bool CommandLists(const CSettingsGroup& e, std::size_t countAt, bool sixteenBits)
    {
        std::size_t count = 0;
        for (const auto& list : e.GetChildren()) {
            if (!(list->GetName() == kCommands)) continue;
            const std::size_t at = m_Out.Append(kCommandListRecordSize);
            CheckHeldItem(*list);
            m_Out.PutName(at, list->GetValue(kActiveObject));
            // The first child element is the tree; further children of the list are not written. A
            // list without children keeps only its record.
            if (const CSettingsGroup* tree = list->GetChildren().empty() ? nullptr : list->GetChildren()[0].get()) {
                m_Out.Put32(at + 100, 1);
                if (!Node(*tree, 0)) return false;
            }
            m_Out.Put32(at + 96, static_cast<std::uint32_t>(m_Out.Size() - at));
            ++count;
        }
        // Environment blocks hold this count in 32 bits, action blocks in 16, where too many lists
        // refuse the build.
        if (!sixteenBits) {
            m_Out.Put32(countAt, static_cast<std::uint32_t>(count));
            return true;
        }
        return Count16(count, "command lists", countAt);
    }

    static const CSettingsGroup* FirstTreeOf(const CSettingsGroup& e, const SettingsKey& tag)
    {
        // A holder that is missing and one without children both count as no tree. The pointer
        // returned reaches into the document, so it is good only as long as that lives.
        const auto holder = e.FindChild(tag);
        return holder && !holder->GetChildren().empty() ? holder->GetChildren()[0].get() : nullptr;
    }

    // The tree held by the child `tag` (its first child element), when there is one.
    bool Tree(const CSettingsGroup& e, const SettingsKey& tag, std::uint16_t& flags, std::uint16_t flag)
    {
        const CSettingsGroup* tree = FirstTreeOf(e, tag);
        // No tree is a success that writes nothing and leaves the flag clear.
        if (!tree) return true;
        flags = static_cast<std::uint16_t>(flags | flag);
        return Node(*tree, 0);
    }

    // Appends one node of a command tree, with its children behind it. "parallel" becomes kind 0,
    // "sequence" kind 1, and any other tag is taken as a command of kind 2 with the tag as its
    // keyword.
    bool Node(const CSettingsGroup& e, int depth)
    {
        if (depth >= kMaxCommandDepth)
            return data::RefuseBuild(m_Why, "quest.xml: the command trees of block '%s' nest deeper than %d",
                                     m_Block->GetValue(kId).c_str(), kMaxCommandDepth);
        const bool parallel = e.GetName() == kParallel;
        if (parallel || e.GetName() == kSequence) {
            const std::size_t at = m_Out.Append(kCompositeNodeSize);
            m_Out.Put32(at + 4, parallel ? 0 : 1);
            m_Out.Put32(at + 8, static_cast<std::uint32_t>(e.GetChildren().size()));
            for (const auto& child : e.GetChildren()) {
                if (!Node(*child, depth + 1)) return false;
            }
            // The children vary in length, so the size of a composite node is known only now. A
            // sequence with two children of 300 bytes gets 12 plus 600 if its own record takes 12.
            m_Out.Put32(at, static_cast<std::uint32_t>(m_Out.Size() - at));
            return true;
        }
        CheckCommand(e);
        // Parameters by position: the attributes in document order, then one
        // per child element (its first attribute).
        const auto& attributes = e.GetAttributesInDocumentOrder();
        // Two attributes and one child element make 3 parameters and a node with two slots beyond
        // the fixed size. Without parameters the size still includes the one slot built into the
        // record.
        const std::size_t count = attributes.size() + e.GetChildren().size();
        const std::size_t size = kCommandNodeSize + kCommandParameterSize * (count ? count - 1 : 0);
        const std::size_t at = m_Out.Append(size);
        m_Out.Put32(at, static_cast<std::uint32_t>(size));
        m_Out.Put32(at + 4, 2);
        m_Out.PutName(at + 8, e.GetName().ToView());
        m_Out.Put32(at + 104, static_cast<std::uint32_t>(count));
        std::size_t p = at + 108;
        for (const auto& a : attributes) {
            m_Out.PutName(p, a.key.ToView());
            m_Out.PutName(p + 96, a.value.View());
            p += kCommandParameterSize;
        }
        // A child without attributes still fills its slot, with an empty name and value, so that
        // the parameters after it keep their positions and the count stays right.
        for (const auto& child : e.GetChildren()) {
            if (const auto* a = child->GetAttributeAt(0)) {
                m_Out.PutName(p, a->key.ToView());
                m_Out.PutName(p + 96, a->value.View());
            } else {
                m_Out.PutName(p, "");
                m_Out.PutName(p + 96, "");
            }
            p += kCommandParameterSize;
        }
        return true;
    }

    // The guids of a list element's children; the count.
    std::size_t Guids(const CSettingsGroup* list)
    {
        if (!list) return 0;
        for (const auto& input : list->GetChildren()) {
            m_Out.Put64(m_Out.Append(kGuidSize), DecodeGuid(input->GetValue(kGuid)));
            // The names are copied because the current block and scene change before the level
            // ends. Only the element is kept as a pointer, for the place in the error message.
            m_References.push_back({input.get(), m_Block->GetValue(kId), m_SceneName, list->GetName().CStr()});
            // A column holds whole blocks, which are checked as blocks.
            if (!(list->GetName() == kColumn))
                data::WarnUnknownAttributes(*input, "an input of " + BlockName(), {"guid"});
        }
        return list->GetChildren().size();
    }
    bool Guids16(const CSettingsGroup& e, const SettingsKey& tag, std::size_t countAt)
    {
        // The guids are appended before their count is tested, which does no harm as a refused
        // build does not hand out its bytes.
        return Count16(Guids(e.FindChild(tag).get()), tag.CStr(), countAt);
    }
    // The guids of every child of every "column" child.
    std::uint32_t Members(const CSettingsGroup& e)
    {
        std::size_t count = 0;
        // Several columns run together into one list, in document order; the image does not keep
        // which column a member came from.
        for (const auto& column : e.GetChildren()) {
            if (column->GetName() == kColumn) count += Guids(column.get());
        }
        return static_cast<std::uint32_t>(count);
    }

    bool Count16(std::size_t count, const char* what, std::size_t at)
    {
        // 65535 still fits and 65536 is refused, as the field would otherwise wrap to 0 and no
        // longer agree with the entries already written.
        if (count > std::numeric_limits<std::uint16_t>::max())
            return data::RefuseBuild(m_Why, "quest.xml: block '%s' has %zu %s, more than its 16-bit count holds",
                                     m_Block->GetValue(kId).c_str(), count, what);
        m_Out.Put16(at, static_cast<std::uint16_t>(count));
        return true;
    }
    // The offset of a tree that starts here from the block's first byte.
    bool Offset16(std::size_t block, std::size_t at, bool present, const char* what)
    {
        // With the block at 1000 and the output 1600 bytes long, the tree starts at offset 600. A
        // value is stored even when no tree follows; the flag bit tells whether it means anything.
        const std::size_t offset = m_Out.Size() - block;
        if (offset <= std::numeric_limits<std::uint16_t>::max()) {
            m_Out.Put16(at, static_cast<std::uint16_t>(offset));
            return true;
        }
        // An absent tree's offset is never read; it stays 0 rather than wrap.
        if (!present) return true;
        return data::RefuseBuild(m_Why, "quest.xml: the %s of block '%s' starts %zu bytes in, beyond its 16-bit offset",
                                 what, m_Block->GetValue(kId).c_str(), offset);
    }

    // ---- What is checked on the way (warnings; the image is made all the same) ----

    std::string BlockName() const { return "block '" + m_Block->GetValue(kId) + "' of scene '" + m_SceneName + "'"; }

    // The names of every object of a scene's content, groups' children included.
    static void CollectObjectNames(const CSettingsGroup* content, std::set<std::string, std::less<>>& names)
    {
        const auto objects = content ? content->FindChild(SettingsKey("objects")) : nullptr;
        if (!objects) return;
        // A lambda cannot name itself, so it receives itself as an argument to recurse. Scenes
        // that share an id add their objects to the same set.
        const auto walk = [&names](const CSettingsGroup& list, const auto& self) -> void {
            for (const auto& object : list.GetChildren()) {
                names.insert(object->GetValue(kId));
                self(*object, self);
            }
        };
        walk(*objects, walk);
    }

    // A child of "scripts" is a block, or holds blocks in its columns.
    void CheckScriptsChildren(const CSettingsGroup& scripts)
    {
        for (const auto& child : scripts.GetChildren()) {
            bool block = false;
            // Such an element contributes nothing to the image, because ForEachBlock picks only
            // matching tags and columns. Without this warning a misspelt tag would drop out
            // silently.
            for (const SettingsKey& tag : kBlockTags) block = block || child->GetName() == tag;
            if (!block && !child->FindChild(kColumn))
                data::WarnAt(*child, "the scripts of scene '%s' have the element <%s>, which is no kind of block",
                             m_SceneName.c_str(), child->GetName().CStr());
        }
    }

    void CheckBlock(BlockKind kind, const CSettingsGroup& e)
    {
        const std::string what = BlockName();
        // Lists what the kind may have; "guid" and "id" are allowed for each of them. The names
        // must cover what Block and its helpers read for that kind.
        const auto known = [&](std::initializer_list<std::string_view> attributes,
                               std::initializer_list<std::string_view> children) {
            data::WarnUnknownAttributes(e, what, attributes, {"guid", "id"});
            data::WarnUnknownChildren(e, what, children);
        };
        switch (kind) {
        case BlockKind::Action:
            known({"object", "active_object", "ignored_by_hint"},
                  {"condition_inputs", "unblock_inputs", "correct_commands", "incorrect_commands", "commands"});
            CheckHeldItem(e);
            break;
        case BlockKind::Environment: known({"object"}, {"unblock_inputs", "block_inputs", "commands"}); break;
        case BlockKind::AutoAction: known({}, {"commands", "unblock_inputs"}); break;
        case BlockKind::Scene:
            known({"object", "scene"}, {"unblock_inputs", "block_inputs", "preopen_commands", "postopen_commands"});
            CheckScene(e, e.GetValue(kScene));
            break;
        case BlockKind::Minigame:
            known({"minigame", "ignored_by_hint"}, {"arguments", "condition_inputs", "unblock_inputs", "commands"});
            break;
        case BlockKind::SceneEvent: known({"event"}, {"unblock_inputs", "commands"}); break;
        case BlockKind::Group: known({}, {"unblock_inputs", "block_inputs", "column"}); break;
        case BlockKind::Cycle: known({}, {"unblock_inputs", "block_inputs", "loop_blocks", "column"}); break;
        case BlockKind::Or: known({}, {"inputs"}); break;
        }
        // The clicked object of an action or environment block, the object
        // that opens a scene block's scene, are ones of its scene's.
        const bool clicked = kind == BlockKind::Action || kind == BlockKind::Scene || kind == BlockKind::Environment;
        // An empty object name is accepted without a report. m_ObjectNames is the set of the scene
        // being built, so an object of another scene does not count.
        if (clicked && !e.GetValue(kObject).empty() && !m_ObjectNames->contains(e.GetValue(kObject)))
            data::ErrorAt(e, "%s waits for the object '%s', which scene '%s' does not have", what.c_str(),
                          e.GetValue(kObject).c_str(), m_SceneName.c_str());
    }

    // An "active_object" is the path of an item in the hand: its scene's
    // name, "/" and its name; empty for an empty hand.
    void CheckHeldItem(const CSettingsGroup& e)
    {
        const std::string& path = e.GetValue(kActiveObject);
        if (path.empty()) return;
        // The first slash divides the path: "attic/key" gives the scene "attic" and the object
        // "key". Later slashes stay part of the object's name.
        const std::size_t slash = path.find('/');
        const std::string scene = slash == std::string::npos ? std::string() : path.substr(0, slash);
        const auto objects = m_LevelObjects.find(scene);
        // The missing slash has to be ruled out first, because the last branch takes the text
        // behind it and would otherwise look up the whole path as a name.
        if (slash == std::string::npos)
            data::ErrorAt(e, "%s expects the item '%s', which is no path of an object (its scene, \"/\" and its name)",
                          BlockName().c_str(), path.c_str());
        else if (objects == m_LevelObjects.end())
            data::ErrorAt(e, "%s expects the item '%s', but '%s' is no scene of its level", BlockName().c_str(),
                          path.c_str(), scene.c_str());
        else if (!objects->second.contains(std::string_view(path).substr(slash + 1)))
            data::ErrorAt(e, "%s expects the item '%s', which scene '%s' does not have", BlockName().c_str(),
                          path.c_str(), scene.c_str());
    }

    void CheckScene(const CSettingsGroup& e, const std::string& scene)
    {
        // An empty name passes without a report, so a command that leaves the scene out is not
        // reported here.
        if (!scene.empty() && !m_SceneNames.contains(scene))
            data::ErrorAt(e, "%s names the scene '%s', which is no scene of its level", BlockName().c_str(),
                          scene.c_str());
    }

    void CheckCommand(const CSettingsGroup& e)
    {
        const std::string_view keyword = e.GetName().ToView();
        // Keywords have to be registered before the image is built. An unknown one is reported and
        // its node still written; its scene is then not tested, as its arguments have no known
        // meaning.
        if (!CCommandRegistry::Instance().IsRegistered(keyword)) {
            data::ErrorAt(e, "%s runs the command <%s>, which is no registered command keyword", BlockName().c_str(),
                          e.GetName().CStr());
            return;
        }
        if (keyword == "open_scene" || keyword == "close_miniscene") CheckScene(e, e.GetValue(kScene));
    }

    // One guid named in a list, with the block, scene and list it stood in, kept until all blocks
    // of the level are known.
    struct Reference {
        const CSettingsGroup* input;
        std::string block, scene, list;
    };

    std::string* m_Why;
    // Declared before m_Contents, which is made from it: members are initialised in the order of
    // declaration.
    const CSettingsGroup& m_Document;
    data::CSceneContents m_Contents;
    // The block being written, null until the first one starts. Messages and references depend on
    // it.
    const CSettingsGroup* m_Block = nullptr;
    data::CImageWriter m_Out;
    std::string m_SceneName;
    // The transparent comparison of this and the following sets allows a lookup by string view,
    // without making a string first.
    std::set<std::string, std::less<>> m_SceneNames;
    // Per scene of the level, the names of its objects; those of the scene being built.
    std::map<std::string, std::set<std::string, std::less<>>, std::less<>> m_LevelObjects;
    const std::set<std::string, std::less<>>* m_ObjectNames = nullptr;
    // Decoded guids of the blocks written so far in this level. It finds duplicates at once and
    // resolves the references at the level's end.
    std::set<std::uint64_t> m_BlockGuids;
    std::vector<Reference> m_References;
};

} // namespace

// Lists where the levels start. What is inside a level is left to CheckScriptLevel.
bool ReadScriptLevels(const unsigned char* image, std::size_t size, std::vector<std::uint32_t>& levels,
                      data::ImageFault& fault)
{
    return data::ReadLevelChain(image, size, kScriptChain, levels, fault);
}

// Checks one level, whose record starts at offset from the image's first byte; a failure is
// described in fault. Other levels are not looked at, so each needs its own call before its
// contents are relied on.
bool CheckScriptLevel(const unsigned char* image, std::size_t size, std::size_t offset, data::ImageFault& fault)
{
    return CScriptChecker(image, size, fault).Level(offset);
}

// False means a limit was passed, with the reason handed to why and the image left empty. Reported
// mistakes in names or guids still give true.
bool BuildScriptImage(const CSettingsGroup& container, std::vector<unsigned char>& image, std::string* why)
{
    return CScriptBuilder(container, why).Build(image);
}

bool BuildScriptImageFromXml(const char* text, std::size_t length, std::vector<unsigned char>& image, std::string* why)
{
    // The parsed document is a temporary that lives until the whole return expression is done,
    // which covers the build. The image holds no pointer into it.
    return BuildScriptImage(*data::ParseQuestXml(text, length), image, why);
}

} // namespace ka
