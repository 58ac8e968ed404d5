/*
 * Builds the flat quest image from the XML tree and checks such images one level at a time.
 * CQuestBuilder appends records in document order, each parent before its children, and fills in
 * byte sizes once the children are written. CQuestChecker walks the same layout and compares the
 * declared counts and sizes with the space the records really take. Both use literal field
 * offsets, so a change of layout has to be made in both and in the record definitions. Data beyond
 * the format's limits refuses the build, while other oddities of the XML are logged and the build
 * goes on.
 */
#include "scene/quest/QuestImage.h"

#include "core/math/Parse.h"
#include "core/text/Format.h"
#include "core/text/TextConversions.h"
#include "scene/SceneLog.h"
#include "scene/data/BuildWarnings.h"
#include "scene/data/Guid.h"
#include "scene/data/QuestXml.h"

#include <cstring>
#include <limits>
#include <set>
#include <string_view>

namespace ka {

namespace {

using vx::core::CSettingsGroup;
using vx::core::SettingsKey;

// ---- Checking ----

constexpr data::LevelChain kQuestChain{kQuestMagic, kLevelRecordSize, 100};

// Each nested check receives the end of its parent as its limit, so a record that runs over into
// the next scene or level is refused even if it still lies inside the image.
class CQuestChecker : public data::CImageChecker {
public:
    using CImageChecker::CImageChecker;

    bool Level(std::size_t at)
    {
        // Has to come first: it proves that the level record is readable and its byte size is in
        // range, which the two reads below and the end computed from them rely on.
        if (!LevelHead(at, kQuestChain)) return false;
        const std::size_t end = at + Read32(at + 100);
        const std::uint32_t scenes = Read32(at + 96);
        std::size_t pos = at + kLevelRecordSize;
        for (std::uint32_t i = 0; i < scenes; ++i) {
            // pos goes in by value as the start of the scene and comes back by reference as the
            // offset behind it.
            if (!Scene(pos, end, pos)) return false;
        }
        // A scene that is too long has already failed against end, so what this finds is bytes
        // left over behind the last scene.
        if (pos != end)
            return Fail(at, "level byte size says %zu bytes, its %u scenes take %zu", end - at, scenes, pos - at);
        return true;
    }

private:
    bool Scene(std::size_t at, std::size_t end, std::size_t& next)
    {
        // Cannot wrap: the level record fits before end, and no scene accepted so far reaches past
        // it.
        if (end - at < kSceneRecordSize) return Fail(at, "scene record is cut off by the end of its level");
        if (!Name(at, "scene id")) return false;
        const std::uint32_t bytes = Read32(at + 136);
        if (bytes < kSceneRecordSize || bytes > end - at)
            return Fail(at, "scene byte size %u does not fit its level", bytes);
        // From here on next is the limit for the scene's objects. It is set before they are
        // checked, so the caller may use it only when the result is true.
        next = at + bytes;
        std::size_t pos = at + kSceneRecordSize;
        if (!Objects(pos, next, Read32(at + 132), pos)) return false;
        if (pos != next) return Fail(at, "scene byte size says %u bytes, its objects take %zu", bytes, pos - at);
        return true;
    }

    // count object records from `at`, all before `end`; next := the end of the last.
    bool Objects(std::size_t at, std::size_t end, std::uint32_t count, std::size_t& next)
    {
        // Every record takes at least 216 bytes, so a count too large for the
        // space fails at the record that no longer fits.
        for (std::uint32_t i = 0; i < count; ++i) {
            // count covers only the scene's direct objects, so the size returned for a group has
            // to include everything nested in it. A size of 0 stands for a refused record and must
            // not be added, or the loop would stay on it.
            const std::size_t size = ObjectRecordSize(m_Image + at, end - at);
            if (size == 0) return Fail(at, "object record %u of %u is damaged or does not fit its scene", i, count);
            at += size;
        }
        next = at;
        return true;
    }
};

// ---- Building ----

const SettingsKey kObjects("objects");
const SettingsKey kPointTag("point");
const SettingsKey kId("id");
const SettingsKey kGuid("guid");
const SettingsKey kFlags("flags");
const SettingsKey kSize("size");
const SettingsKey kWorkArea("work_area");
const SettingsKey kObjectFlags("object_flags");
const SettingsKey kCType("ctype");
const SettingsKey kHint("hint");
const SettingsKey kImageId("image_id");
const SettingsKey kClipId("clip_id");
const SettingsKey kVideoId("video_id");
const SettingsKey kAlphaVideoId("alpha_video_id");
const SettingsKey kColor("color");
const SettingsKey kOffset("offset");
const SettingsKey kAngle("angle");
const SettingsKey kFlipH("flip_h");
const SettingsKey kFlipV("flip_v");
const SettingsKey kUseAlpha("use_alpha");
const SettingsKey kAnimationFlags("animation_flags");

// An unknown tag still gets a record, of type Other and without a payload. That keeps the stored
// object counts equal to the number of child elements.
ObjectRecordType TypeOfElement(const vx::misc::CInternedString& tag)
{
    if (tag == "group") return ObjectRecordType::Group;
    if (tag == "area") return ObjectRecordType::Area;
    if (tag == "image") return ObjectRecordType::Image;
    if (tag == "clip") return ObjectRecordType::Clip;
    if (tag == "video") return ObjectRecordType::Video;
    return ObjectRecordType::Other;
}

// Serves for one build, since Build moves the bytes out of m_Out and a refused build leaves
// partial records there. Records are remembered by offset, not by pointer, because each Append may
// move the buffer. The container must outlive the builder, which keeps references into its tree.
class CQuestBuilder {
public:
    CQuestBuilder(const CSettingsGroup& container, std::string* why)
        : m_Why(why), m_Document(data::QuestDocument(container)), m_Contents(m_Document)
    {}

    bool Build(std::vector<unsigned char>& image)
    {
        // Emptied up front, so a refused build leaves the caller no old image.
        image.clear();
        // Append returns 0 here, so the magic takes bytes 0 to 3 and the first level starts at 4,
        // where ReadLevelChain begins.
        m_Out.Put32(m_Out.Append(4), kQuestMagic);
        for (const auto& level : data::QuestLevels(m_Document)) {
            if (!Level(*level)) return false;
        }
        // Testing once at the end is enough: a 32-bit size cut short on the way can only occur in
        // an image that is larger than the limit, and that image is dropped here.
        if (m_Out.Size() > std::numeric_limits<std::uint32_t>::max())
            return data::RefuseBuild(m_Why, "quest.xml: the quest image would exceed 4 GiB");
        image = std::move(m_Out.Bytes());
        return true;
    }

private:
    bool Level(const CSettingsGroup& level)
    {
        const std::size_t at = m_Out.Append(kLevelRecordSize);
        Name(at, level.GetValue(kId));
        const auto scenes = data::LevelScenes(level);
        for (const CSettingsGroup* scene : scenes) {
            if (!Scene(*scene)) return false;
        }
        // The byte size is known only now that the scenes are written. It runs from the level's
        // own record to the end of its last scene, which is the distance to the next level.
        m_Out.Put32(at + 96, static_cast<std::uint32_t>(scenes.size()));
        m_Out.Put32(at + 100, static_cast<std::uint32_t>(m_Out.Size() - at));
        return true;
    }

    bool Scene(const CSettingsGroup& scene)
    {
        const std::size_t at = m_Out.Append(kSceneRecordSize);
        Name(at, scene.GetValue(kId));
        m_SceneName = scene.GetValue(kId);
        data::WarnUnknownAttributes(scene, "scene '" + m_SceneName + "'", {"id", "guid", "flags", "size", "work_area"});
        const std::string& guid = scene.GetValue(kGuid);
        m_Out.Put64(at + 96, DecodeGuid(guid));
        // Parsed as a signed number and stored with the same bits, so -1 becomes 0xFFFFFFFF.
        m_Out.Put32(at + 104, static_cast<std::uint32_t>(scene.GetValueAs<int>(kFlags)));
        // Zeroed first, so a number the parser leaves alone is stored as 0; the same goes for area
        // below.
        std::int32_t numbers[4] = {};
        vx::misc::ParseIntegers(scene.GetValue(kSize), numbers, 2);
        // The size lands at 108 and 112, the work area below at 116, 120, 124 and 128, directly
        // before the object count at 132.
        for (std::size_t i = 0; i < 2; ++i) m_Out.Put32(at + 108 + 4 * i, static_cast<std::uint32_t>(numbers[i]));
        std::int32_t area[4] = {};
        vx::misc::ParseIntegers(scene.GetValue(kWorkArea), area, 4);
        for (std::size_t i = 0; i < 4; ++i) m_Out.Put32(at + 116 + 4 * i, static_cast<std::uint32_t>(area[i]));

        const CSettingsGroup* content = m_Contents.Find(scene);
        const CSettingsGroup* objects = content ? content->FindChild(kObjects).get() : nullptr;
        // A scene without content or objects is still written, because the level's scene count
        // includes it. Its object count keeps the 0 of the fresh record.
        if (!content) {
            data::ErrorAt(scene, "scene '%s' has no content: no <scene_content guid=\"%s\">", m_SceneName.c_str(),
                          guid.c_str());
        } else if (!objects) {
            data::WarnAt(*content, "scene '%s' has no <objects> element", m_SceneName.c_str());
        } else {
            // The count can be stored ahead of the records: Object writes exactly one for each
            // child or fails the whole build.
            m_Out.Put32(at + 132, static_cast<std::uint32_t>(objects->GetChildren().size()));
            CheckUniqueNames(*objects, "scene '" + m_SceneName + "'");
            for (const auto& object : objects->GetChildren()) {
                if (!Object(*object, 0)) return false;
            }
        }
        // Covers the scene's record and all its objects, nested ones included; the checker demands
        // an exact match.
        m_Out.Put32(at + 136, static_cast<std::uint32_t>(m_Out.Size() - at));
        return true;
    }

    bool Object(const CSettingsGroup& element, int depth)
    {
        // An object is written as a fixed record, then its padded hint, then the payload of its
        // kind. Where the payload starts therefore depends on the hint length stored at 208.
        const std::size_t at = m_Out.Append(kObjectRecordSize);
        Name(at, element.GetValue(kId));
        Name(at + 96, element.GetValue(kCType));
        m_Out.Put32(at + 192, static_cast<std::uint32_t>(element.GetValueAs<int>(kObjectFlags)));
        m_Out.Put64(at + 200, DecodeGuid(element.GetValue(kGuid)));
        const ObjectRecordType type = TypeOfElement(element.GetName());
        m_Out.Put16(at + 210, static_cast<std::uint16_t>(type));
        CheckObject(element, type);

        // Converted before it is measured, since the stored length counts ANSI bytes and not UTF-8
        // bytes.
        const std::string hint = vx::core::Utf8ToAnsi(element.GetValue(kHint));
        // An empty hint adds no bytes and leaves the length at 0. Otherwise 5 bytes of text take 8
        // (three zeros), and 8 bytes take 12 (four zeros), so the text is terminated in either
        // case.
        if (!hint.empty()) {
            // Zero-padded to the next multiple of 4, at least one zero byte.
            const std::size_t area = (hint.size() & ~std::size_t(3)) + 4;
            // The longest hint that passes has 65531 bytes and takes 65532; one byte more would
            // take 65536.
            if (area > std::numeric_limits<std::uint16_t>::max())
                return data::RefuseBuild(
                    m_Why, "quest.xml: the hint of object '%s' takes %zu bytes, more than its 16-bit length holds",
                    element.GetValue(kId).c_str(), area);
            m_Out.Put16(at + 208, static_cast<std::uint16_t>(area));
            const std::size_t text = m_Out.Append(area);
            // The buffer's address is fetched after Append, which may have moved it. The padding
            // is already zero.
            std::memcpy(m_Out.Bytes().data() + text, hint.data(), hint.size());
        }

        switch (type) {
        // Only a group can still fail here, through its depth or through an object inside it.
        case ObjectRecordType::Group: return Group(element, depth);
        case ObjectRecordType::Area: Area(element); break;
        case ObjectRecordType::Image: Image(element); break;
        case ObjectRecordType::Clip: Clip(element); break;
        case ObjectRecordType::Video: Video(element); break;
        case ObjectRecordType::Other: break;
        }
        return true;
    }

    // What the reader of each kind takes; anything else is a misspelling or
    // a leftover, and a picture without "color" draws nothing.
    void CheckObject(const CSettingsGroup& element, ObjectRecordType type)
    {
        const std::string what = "object '" + element.GetValue(kId) + "' of scene '" + m_SceneName + "'";
        // own holds the attributes of one kind; the second list holds those that Object reads for
        // every kind.
        const auto known = [&](std::initializer_list<std::string_view> own) {
            data::WarnUnknownAttributes(element, what, own, {"id", "ctype", "object_flags", "guid", "hint"});
        };
        switch (type) {
        // The children of a group are objects themselves and are checked when Group writes them.
        case ObjectRecordType::Group: known({}); return;
        case ObjectRecordType::Area:
            known({"offset", "size", "angle"});
            for (const auto& child : element.GetChildren()) {
                if (child->GetName() == kPointTag)
                    data::WarnUnknownAttributes(*child, "a point of " + what, {"offset"});
                else
                    data::WarnAt(*child, "%s has the element <%s>, which nothing reads (an area holds points)",
                                 what.c_str(), child->GetName().CStr());
            }
            return;
        case ObjectRecordType::Image:
            known({"image_id", "color", "offset", "size", "angle", "flip_h", "flip_v"});
            break;
        case ObjectRecordType::Clip:
            known({"clip_id", "color", "offset", "size", "angle", "use_alpha", "animation_flags", "flip_h", "flip_v"});
            break;
        case ObjectRecordType::Video:
            known({"video_id", "alpha_video_id", "color", "offset", "size", "angle", "animation_flags", "flip_h",
                   "flip_v"});
            break;
        case ObjectRecordType::Other:
            data::WarnAt(element, "%s is an element <%s>, which is no kind of object (group, area, image, clip, video)",
                         what.c_str(), element.GetName().CStr());
            return;
        }
        // Only images, clips and videos get this far; the other kinds returned above because they
        // are not drawn with a colour of their own.
        if (!element.HasValue(kColor)) data::WarnAt(element, "%s has no \"color\", so it is invisible", what.c_str());
        if (const data::DeclaredNames* declared = data::GetDeclaredNames()) {
            const auto undeclared = [&](const SettingsKey& key, const std::set<std::string, std::less<>>& names,
                                        const char* where) {
                const std::string& name = element.GetValue(key);
                // An empty set of declared names switches the test off; otherwise every picture in
                // the quest would be reported.
                if (!name.empty() && !names.empty() && !names.contains(name))
                    data::ErrorAt(element, "%s shows '%s', which %s", what.c_str(), name.c_str(), where);
            };
            if (type == ObjectRecordType::Image)
                undeclared(kImageId, declared->textures, "resources.xml does not declare");
            if (type == ObjectRecordType::Clip) undeclared(kClipId, declared->clips, "no clip file declares");
        }
        data::WarnUnknownChildren(element, what, {});
    }

    // Objects are found by name among their scene's or their group's, so a
    // second one of a name could never be reached.
    static void CheckUniqueNames(const CSettingsGroup& list, const std::string& owner)
    {
        // Covers one list only: an object may share its name with one inside a neighbouring group.
        // The views point at the id texts in the tree, which outlives this set.
        std::set<std::string_view> seen;
        for (const auto& object : list.GetChildren()) {
            const std::string& name = object->GetValue(kId);
            // insert gives false in second for a name already seen. Objects without a name are
            // left out, so several of them are no error.
            if (!name.empty() && !seen.insert(name).second)
                data::ErrorAt(*object, "%s has a second object '%s'", owner.c_str(), name.c_str());
        }
    }

    bool Group(const CSettingsGroup& element, int depth)
    {
        // Objects directly in a scene have depth 0, so exactly kMaxGroupDepth groups may lie
        // inside one another and the next one is refused. This also bounds the recursion between
        // Object and Group.
        if (depth >= kMaxGroupDepth)
            return data::RefuseBuild(m_Why, "quest.xml: group '%s' nests deeper than %d groups",
                                     element.GetValue(kId).c_str(), kMaxGroupDepth);
        CheckUniqueNames(element, "group '" + element.GetValue(kId) + "' of scene '" + m_SceneName + "'");
        const std::size_t at = m_Out.Append(kGroupPayloadSize);
        m_Out.Put32(at + 4, static_cast<std::uint32_t>(element.GetChildren().size()));
        for (const auto& child : element.GetChildren()) {
            if (!Object(*child, depth + 1)) return false;
        }
        // Counts the group's payload head and everything nested in it, but not the object record
        // and hint in front of them.
        m_Out.Put32(at, static_cast<std::uint32_t>(m_Out.Size() - at));
        return true;
    }

    // Colour, centre, size and angle at the offsets of the payload at `at`.
    void Placement(const CSettingsGroup& element, std::size_t at, std::size_t color, std::size_t position,
                   std::size_t angle)
    {
        // Four 16-bit channels take 8 bytes and two vectors take 16. With the offsets 96, 104 and
        // 120 of an image or clip, colour, centre, size and angle follow each other without a gap.
        const vx::misc::Color c = element.GetColorValue(kColor);
        m_Out.Put16(at + color, static_cast<std::uint16_t>(c.R));
        m_Out.Put16(at + color + 2, static_cast<std::uint16_t>(c.G));
        m_Out.Put16(at + color + 4, static_cast<std::uint16_t>(c.B));
        m_Out.Put16(at + color + 6, static_cast<std::uint16_t>(c.A));
        Vector(at + position, element.GetVectorValue(kOffset));
        Vector(at + position + 8, element.GetVectorValue(kSize));
        m_Out.PutFloat(at + angle, element.GetFloatValue(kAngle));
    }

    void Image(const CSettingsGroup& element)
    {
        const std::size_t at = m_Out.Append(kImagePayloadSize);
        Name(at, element.GetValue(kImageId));
        Placement(element, at, 96, 104, 120);
        m_Out.Put8(at + 124, element.GetValueAs<bool>(kFlipH));
        m_Out.Put8(at + 125, element.GetValueAs<bool>(kFlipV));
    }

    void Clip(const CSettingsGroup& element)
    {
        const std::size_t at = m_Out.Append(kClipPayloadSize);
        Name(at, element.GetValue(kClipId));
        Placement(element, at, 96, 104, 120);
        m_Out.Put8(at + 124, element.GetValueAs<bool>(kUseAlpha));
        // A clip without animation_flags plays.
        const int flags = element.HasValue(kAnimationFlags) ? element.GetValueAs<int>(kAnimationFlags) : 1;
        // Only bit 0 is kept, so 3 stores 1 and 2 stores 0.
        m_Out.Put8(at + 125, static_cast<std::uint8_t>(flags & 1));
        m_Out.Put8(at + 126, element.GetValueAs<bool>(kFlipH));
        m_Out.Put8(at + 127, element.GetValueAs<bool>(kFlipV));
    }

    void Video(const CSettingsGroup& element)
    {
        const std::size_t at = m_Out.Append(kVideoPayloadSize);
        Name(at, element.GetValue(kVideoId));
        Name(at + 96, element.GetValue(kAlphaVideoId), false);
        // A second name moves everything back by 96 bytes. The vectors end at 216, where the two
        // flag bytes come first, so the angle sits at 220 and not directly behind the size.
        Placement(element, at, 192, 200, 220);
        const int flags = element.GetValueAs<int>(kAnimationFlags);
        m_Out.Put8(at + 216, static_cast<std::uint8_t>(flags & 1));
        // Bit 1 gets a byte of its own: flags of 2 store 0 at 216 and 1 at 217, flags of 3 store 1
        // in both. Unlike Clip, a missing attribute gets no special default here.
        m_Out.Put8(at + 217, static_cast<std::uint8_t>((flags >> 1) & 1));
        m_Out.Put8(at + 224, element.GetValueAs<bool>(kFlipH));
        m_Out.Put8(at + 225, element.GetValueAs<bool>(kFlipV));
    }

    void Area(const CSettingsGroup& element)
    {
        const std::size_t at = m_Out.Append(kAreaPayloadSize);
        Vector(at, element.GetVectorValue(kOffset));
        Vector(at + 8, element.GetVectorValue(kSize));
        m_Out.PutFloat(at + 16, element.GetFloatValue(kAngle));
        std::uint32_t points = 0;
        for (const auto& child : element.GetChildren()) {
            // CheckObject has already warned about other elements. They are skipped, so the number
            // of children cannot serve as the point count.
            if (!(child->GetName() == kPointTag)) continue;
            // Append runs before Vector writes, so each point lands in fresh bytes directly behind
            // the previous one.
            Vector(m_Out.Append(kAreaPointSize), child->GetVectorValue(kOffset));
            ++points;
        }
        // Patched into the payload head after the loop; the children point, label, point store 2.
        m_Out.Put32(at + 20, points);
    }

    void Vector(std::size_t at, vx::misc::FloatVector v)
    {
        m_Out.PutFloat(at, v.X);
        m_Out.PutFloat(at + 4, v.Y);
    }

    void Name(std::size_t at, std::string_view text, bool hashed = true) { m_Out.PutName(at, text, hashed); }

    std::string* m_Why;
    // Must stay declared before m_Contents, which the constructor makes from it: members are
    // initialised in the order of their declaration.
    const CSettingsGroup& m_Document;
    data::CSceneContents m_Contents;
    data::CImageWriter m_Out;
    // Set by Scene before it writes its objects and used only in messages, so that nested objects
    // can name their scene.
    std::string m_SceneName;
};

} // namespace

bool ReadQuestLevels(const unsigned char* image, std::size_t size, std::vector<std::uint32_t>& levels,
                     QuestImageFault& fault)
{
    return data::ReadLevelChain(image, size, kQuestChain, levels, fault);
}

bool CheckQuestLevel(const unsigned char* image, std::size_t size, std::size_t offset, QuestImageFault& fault)
{
    // offset should come from ReadQuestLevels or ReadLevelChain: LevelHead subtracts it from size
    // without first testing that it lies inside. fault is written only when the check fails.
    return CQuestChecker(image, size, fault).Level(offset);
}

bool BuildQuestImage(const CSettingsGroup& container, std::vector<unsigned char>& image, std::string* why)
{
    return CQuestBuilder(container, why).Build(image);
}

bool BuildQuestImageFromXml(const char* text, std::size_t length, std::vector<unsigned char>& image, std::string* why)
{
    // The parsed tree is a temporary that lives until the build has returned; the image keeps
    // nothing of it. Malformed text arrives as an empty container and so does not by itself make
    // this return false.
    return BuildQuestImage(*data::ParseQuestXml(text, length), image, why);
}

} // namespace ka
