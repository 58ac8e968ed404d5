/*
 * Sets up a scene's clip objects for display and picks the comment for a refused item.
 * PrepareSceneObjects first hides the hinted effects at hard difficulty, then sets the visibility
 * of the objects inside each clip from the flags of the clip object that holds it. Nothing is
 * stored here: the results live in the scene's own objects.
 */
#include "game/play/views/ScenePreparation.h"

#include "anim/Clip.h"
#include "game/play/RandomFloat.h"
#include "game/play/profiles/ProfileManager.h"
#include "scene/ClipObject.h"
#include "scene/Scene.h"

#include <cstring>
#include <string_view>

namespace game {

namespace {
constexpr std::uint16_t kFirstLayerFlag = 256;
constexpr int kLayerCount = 8;

// "_object" and the layer number, 1 to 8.
bool IsLayerName(std::string_view name, int layer)
{
    constexpr std::string_view prefix = "_object";
    return name.size() == prefix.size() + 1 && name.starts_with(prefix) && name.back() == '0' + layer;
}

void ShowLayers(vx::misc::anim::CClip& clip, std::uint16_t flags)
{
    for (auto it = clip.GetObjects(); !it.IsAtEnd(); it.Next()) {
        vx::misc::anim::CClipObject* object = it.Get();
        // Shown first, so a layer whose flag was cleared since the last preparation comes back.
        object->SetVisible(true);
        const std::string_view name = object->GetName().CStr();
        for (int layer = 1; layer <= kLayerCount; ++layer) {
            // Layer 1 tests bit 256 and layer 8 tests 256 << 7 = 32768, the top bit of the 16.
            const auto bit = static_cast<std::uint16_t>(kFirstLayerFlag << (layer - 1));
            if ((flags & bit) && IsLayerName(name, layer)) object->SetVisible(false);
        }
    }
}

template <typename F>
void ForEachClipObject(ka::CScene& scene, F&& f)
{
    for (const auto& object : scene.GetObjects())
        if (object->GetType() == ka::SceneObjectType::Clip) f(static_cast<ka::CClipObject&>(*object));
}
} // namespace

int CurrentDifficulty()
{
    const CProfileManager* store = CProfileManager::Instance();
    return store ? store->GetDifficulty() : kDifficultyNormal;
}

bool IsHogEffectHint(const char* hint)
{
    return hint && (std::strcmp(hint, "hog_effect") == 0 || std::strcmp(hint, "hog_effect ") == 0);
}

void HideHogEffects(ka::CScene& scene, int difficulty)
{
    // Flags are only added: preparing the same scene later at normal difficulty does not bring a
    // hidden effect back.
    if (difficulty != kDifficultyHard) return;
    ForEachClipObject(scene, [](ka::CClipObject& clip) {
        if (IsHogEffectHint(clip.GetHint()) && !clip.HasFlag(ka::kObjectHidden)) clip.AddFlags(ka::kObjectHidden);
    });
}

void PrepareSceneObjects(ka::CScene& scene, int difficulty)
{
    HideHogEffects(scene, difficulty);
    ForEachClipObject(scene, [](ka::CClipObject& clip) { ShowLayers(clip.GetClip(), clip.GetFlags()); });
}

std::int32_t RefusalCommentFor(int r)
{
    // The tests are open at both ends, so a draw that truncated to 30 would still pick a valid
    // entry, the last.
    if (r < 10) return kRefusalComments[0];
    if (r < 20) return kRefusalComments[1];
    return kRefusalComments[2];
}

std::int32_t DrawRefusalComment(vx::core::CRandom& random)
{
    return RefusalCommentFor(static_cast<int>(RandomFloat(random, 0.0f, 30.0f)));
}

} // namespace game
