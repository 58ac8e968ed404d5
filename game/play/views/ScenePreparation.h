#pragma once
// What the view manager does to every scene it shows: hard mode hides the
// clip objects hinted "hog_effect", each clip object's hidden layers (flag
// bits 8 to 15, set by "set_visible") hide the clip's "_object1" to
// "_object8", and a refused item earns one of three comments.
#include <cstdint>

namespace ka {
class CScene;
} // namespace ka
namespace vx::core {
class CRandom;
} // namespace vx::core

namespace game {

enum Difficulty : int { kDifficultyNotChosen = 0, kDifficultyNormal = 1, kDifficultyHard = 2 };

// The current profile's difficulty; normal without a profile store.
int CurrentDifficulty();
// "hog_effect", also with the one trailing blank some data has.
bool IsHogEffectHint(const char* hint);
// At hard difficulty the "hog_effect" clip objects are hidden; then every
// clip object's clip shows all its objects but the layers its flags hide.
void PrepareSceneObjects(ka::CScene& scene, int difficulty);
// Hides the shown "hog_effect" clip objects when the difficulty is hard.
void HideHogEffects(ka::CScene& scene, int difficulty);

// The comment texts on a refused item, equally likely.
inline constexpr std::int32_t kRefusalComments[3] = {396, 397, 398};
// A whole number r from 0 to 29 picks 396 below 10, 397 below 20, else 398.
std::int32_t RefusalCommentFor(int r);
// r drawn as RandomFloat (0, 30) truncated.
std::int32_t DrawRefusalComment(vx::core::CRandom& random);

} // namespace game
