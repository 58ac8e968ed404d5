#pragma once
// Levels for the game's view tests, made from a quest.xml on the real
// services: scenes of any size with image, area and clip objects, exits and
// close-ups from scene blocks, the clips "clip_closeup_parts" (the sparkle)
// and "layers" (objects "_object1" to "_object3"), and a current profile
// whose difficulty a test chooses.
#include "anim/ClipTable.h"
#include "core/misc/Random.h"
#include "game/play/RandomFloat.h"
#include "game/play/profiles/ProfileManager.h"
#include "scene/QuestLevel.h"
#include "scene/Scene.h"
#include "scene/quest/QuestData.h"
#include "scene/scripts/ScriptManager.h"
#include "tests/scene/block_fixture.h"
#include "tests/support/EngineEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace game::test {

struct SceneSpec {
    std::string name, guid;
    std::string objects; // object elements
    std::string scripts; // block elements
    int flags = 0;
    std::string size = "1920 1080";
};

inline std::string PlayLevelXml(const std::vector<SceneSpec>& scenes)
{
    std::string structure = "<level id=\"L\">", contents;
    for (const SceneSpec& s : scenes) {
        structure += "<scene id=\"" + s.name + "\" guid=\"" + s.guid + "\" flags=\"" + std::to_string(s.flags) +
                     "\" size=\"" + s.size + "\" work_area=\"0 0 " + s.size + "\"/>";
        contents += "<scene_content guid=\"" + s.guid + "\"><objects>" + s.objects + "</objects><scripts>" + s.scripts +
                    "</scripts></scene_content>";
    }
    return ka::test::QuestXml(structure + "</level>", contents);
}

inline std::string Num(float v)
{
    std::string s = std::to_string(v);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// A rectangle polygon from (x, y), width by height.
inline std::string AreaXml(const std::string& id, float x, float y, float w, float h)
{
    const auto point = [](float px, float py) { return "<point offset=\"" + Num(px) + " " + Num(py) + "\"/>"; };
    return "<area id=\"" + id + "\" guid=\"" + id + "\">" + point(x, y) + point(x + w, y) + point(x + w, y + h) +
           point(x, y + h) + "</area>";
}

// The red picture centred at (x, y), shown width by height.
inline std::string ImageXml(const std::string& id, float x, float y, float w, float h, const std::string& hint = "")
{
    return "<image id=\"" + id + "\" guid=\"" + id + "\" image_id=\"red\" hint=\"" + hint +
           "\" color=\"#255 255 255 255\" offset=\"" + Num(x) + " " + Num(y) + "\" size=\"" + Num(w) + " " + Num(h) +
           "\"/>";
}

inline std::string ClipXml(const std::string& id, const std::string& clip, const std::string& hint, int flags = 0,
                           bool playing = false)
{
    return "<clip id=\"" + id + "\" guid=\"" + id + "\" clip_id=\"" + clip + "\" hint=\"" + hint +
           "\" object_flags=\"" + std::to_string(flags) +
           "\" color=\"#255 255 255 255\" offset=\"500 500\" size=\"100 100\" animation_flags=\"" +
           (playing ? "1" : "0") + "\"/>";
}

inline std::string ExitXml(const std::string& guid, const std::string& object, const std::string& scene)
{
    return "<scene_block guid=\"" + guid + "\" id=\"" + guid + "\" object=\"" + object + "\" scene=\"" + scene + "\"/>";
}

// A whole number r from 0 to 29 and the comment it picks: both ends of each third.
struct RefusalCase {
    int r;
    std::int32_t text;
};
inline constexpr RefusalCase kRefusalCases[] = {{0, 396}, {9, 396}, {10, 397}, {19, 397}, {20, 398}, {29, 398}};

// A seed whose first RandomFloat (0, range) truncates to r.
inline std::uint32_t SeedDrawing(int r, float range)
{
    for (std::uint32_t seed = 0;; ++seed) {
        vx::core::CRandom random(seed);
        if (static_cast<int>(RandomFloat(random, 0.0f, range)) == r) return seed;
    }
}

class PlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The texture table loads once: a fixture adds its pictures before.
        std::string surfaces = R"(<surface path="pics/red.png"/>)", images = R"(<image id="red" path="pics/red.png"/>)";
        env.WriteSolidPng("pics/red.png", 10, 10, 0xFFFF0000u);
        for (const std::string& id : extraPictures) {
            env.WriteSolidPng("pics/" + id + ".png", 16, 16, 0xFF00FF00u);
            surfaces += "<surface path=\"pics/" + id + ".png\"/>";
            images += "<image id=\"" + id + "\" path=\"pics/" + id + ".png\"/>";
        }
        ASSERT_TRUE(env.LoadTextures("<surfaces>" + surfaces + "</surfaces><group id=\"g\">" + images + "</group>"));
        const auto object = [](const char* id) {
            return std::string("<image id=\"") + id +
                   "\" vis=\"true\" i_id=\"red\"><kp t=\"0\" p=\"5 5\" py=\"-5 -5 5 -5 5 5 -5 5\" c=\"-1\"/></image>";
        };
        // "deep_layers": "_object0" and "_object9", layers without a flag bit.
        env.WriteFile("properties/clips.xml", "<?xml version=\"1.0\"?>\n<Clips><Clip id=\"" + std::string(kSparkle) +
                                                  "\" w=\"10\" h=\"10\">" + object("spark") +
                                                  "</Clip><Clip id=\"layers\" w=\"10\" h=\"10\">" + object("_object1") +
                                                  object("_object2") + object("_object3") + object("base") + "</Clip>" +
                                                  "<Clip id=\"deep_layers\" w=\"10\" h=\"10\">" + object("_object0") +
                                                  object("_object9") + "</Clip>" + kWalkClip + "</Clips>");
        ASSERT_TRUE(vx::misc::anim::CClipTable::Instance().Load());
        vx::core::CRandom::Instance().Seed(1);
    }
    void TearDown() override
    {
        level.reset();
        vx::misc::anim::CClipTable::Instance().Release();
    }

    // Writes the quest and loads both images.
    void LoadQuest(const std::string& xml)
    {
        level.reset();
        env.WriteFile("properties/quest.xml", xml);
        ka::CQuestData::Instance().Load();
        ka::CScriptManager::Instance().Load();
    }
    // The same, and builds level "L".
    void Load(const std::string& xml)
    {
        LoadQuest(xml);
        level = ka::CQuestLevel::Create("L", &saver);
        ASSERT_NE(level, nullptr);
    }
    ka::CScene& Scene(const char* name) const
    {
        ka::CScene* scene = level->FindScene(name);
        EXPECT_NE(scene, nullptr) << name;
        return *scene;
    }
    // A current profile of that difficulty.
    void UseDifficulty(int difficulty)
    {
        CProfileManager::Create(env.Folder().Path().u16string() + u"/saves");
        CProfileManager& store = *CProfileManager::Instance();
        store.SelectProfile(store.CreateProfile(u"tester"));
        store.SetDifficulty(difficulty);
    }

    static constexpr const char* kSparkle = "clip_closeup_parts";
    // "walk": its object "step" moves from x 0 to 100 over a second, looping.
    static constexpr const char* kWalkClip =
        "<Clip id=\"walk\" w=\"100\" h=\"10\"><image id=\"step\" vis=\"true\" at=\"1\" i_id=\"red\">"
        "<kp t=\"0\" p=\"0 5\" py=\"-5 -5 5 -5 5 5 -5 5\" c=\"-1\" itpl=\"true\"/>"
        "<kp t=\"1000\" p=\"100 5\" py=\"-5 -5 5 -5 5 5 -5 5\" c=\"-1\"/></image></Clip>";

    // Solid 16 by 16 pictures declared beside "red" (set before SetUp).
    std::vector<std::string> extraPictures;
    vx::test::EngineEnvironment env;
    ka::test::Saver saver;
    std::unique_ptr<ka::CQuestLevel> level;
};

} // namespace game::test
