// What every shown scene goes through: hard mode hides the "hog_effect"
// clip objects, the layer flags hide a clip's "_object<n>", and a refused
// item picks one of three comments.
#include "anim/Clip.h"
#include "game/play/views/ScenePreparation.h"
#include "scene/ClipObject.h"
#include "tests/game/play/play_fixture.h"

using namespace game;
using namespace game::test;

namespace {

class ScenePreparation : public PlayTest {};

TEST_F(ScenePreparation, HogEffectClipsAreHiddenOnlyAtHardDifficulty)
{
    struct Object {
        const char* id;
        const char* hint;
        bool clip;
        bool hiddenWhenHard;
    };
    // The hint must match exactly, capitals included, except that one trailing blank is allowed
    // and two are not. "picture" has the right hint but is an image, and only clips are hidden.
    const Object objects[] = {
        {"plain", "hog_effect", true, true},
        {"blank", "hog_effect ", true, true},
        {"two_blanks", "hog_effect  ", true, false},
        {"capital", "Hog_effect", true, false},
        {"other", "hog", true, false},
        {"picture", "hog_effect", false, false},
    };
    std::string xml;
    for (const Object& o : objects)
        xml += o.clip ? ClipXml(o.id, "layers", o.hint) : ImageXml(o.id, 5, 5, 10, 10, o.hint);
    // The level is loaded afresh for each difficulty, so a hidden flag set in one round can't show
    // up in the next.
    for (int difficulty : {0, 1, 2}) {
        SCOPED_TRACE(difficulty);
        Load(PlayLevelXml({{"hall", "H", xml, "", 1}}));
        PrepareSceneObjects(Scene("hall"), difficulty);
        for (const Object& o : objects) {
            SCOPED_TRACE(o.id);
            const bool hidden = Scene("hall").FindObject(o.id)->HasFlag(ka::kObjectHidden);
            EXPECT_EQ(hidden, o.hiddenWhenHard && difficulty == 2);
        }
    }
}

TEST_F(ScenePreparation, LayerFlagsHideTheirNumberedObjectsAndShowTheRest)
{
    struct Case {
        std::uint16_t flags;
        std::vector<std::string> hidden;
    };
    // Layer n is bit 7 + n of the flags: 256 is layer 1, 512 layer 2, 1024 layer 3, and 32768 is
    // layer 8. A set bit hides "_object<n>"; a bit without such an object changes nothing.
    const Case cases[] = {
        {0, {}},
        {512, {"_object2"}},
        {256 | 1024, {"_object1", "_object3"}},
        {static_cast<std::uint16_t>(2048 | 32768), {}}, // layers 4 and 8: the clip has no such objects
        {2 | 4 | 64, {}},                               // low bits are no layers
    };
    Load(PlayLevelXml({{"hall", "H", ClipXml("layered", "layers", ""), "", 1}}));
    auto& clip = static_cast<ka::CClipObject&>(*Scene("hall").FindObject("layered"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        // The same clip goes through all the cases, so preparation has to show objects as well as
        // hide them: "_object2", hidden by 512, must be visible again in the next case.
        clip.SetFlags(c.flags);
        PrepareSceneObjects(Scene("hall"), kDifficultyNormal);
        for (const char* name : {"_object1", "_object2", "_object3", "base"}) {
            SCOPED_TRACE(name);
            const bool hidden = std::find(c.hidden.begin(), c.hidden.end(), name) != c.hidden.end();
            EXPECT_EQ(clip.GetClip().FindObject(name)->IsVisible(), !hidden);
        }
    }
}

TEST(RefusalComment, ThirtyStepsPickThreeTextsEquallyOften)
{
    // Each r is checked twice, given directly and drawn from a generator seeded through
    // SeedDrawing, so the plain mapping and the random draw have to agree on the text.
    for (const RefusalCase& c : kRefusalCases) {
        SCOPED_TRACE(c.r);
        EXPECT_EQ(RefusalCommentFor(c.r), c.text);
        vx::core::CRandom random(SeedDrawing(c.r, 30.0f));
        EXPECT_EQ(DrawRefusalComment(random), c.text);
    }
}

} // namespace
