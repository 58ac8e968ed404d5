#pragma once
// Ambient sparkles on the main scene's close-up spots: at normal difficulty,
// every 20 s of play one spot (never the same one twice in a row when there
// are two or more) shows the clip "clip_closeup_parts" for 3 s, fading in
// and out. The view manager gives it the main scene and stops it whenever a
// scene opens.
#include "anim/Clip.h"
#include "scene/quest/QuestRecords.h"

namespace ka {
class CScene;
} // namespace ka

namespace game {

class CSceneSparkles {
public:
    static constexpr const char* kClipName = "clip_closeup_parts";
    static constexpr float kInterval = 20.0f;
    static constexpr float kFadeInEnd = 0.35f;
    static constexpr float kFadeOutStart = 2.65f;
    static constexpr float kDuration = 3.0f;
    static constexpr float kAlphaSpeed = 765.0f;
    // The first spots count; a scene with more has the rest ignored.
    static constexpr int kMaxSpots = 10;
    // Draws after the first while the pick has the last sparkle's name; the
    // pick is kept after them (every spot may share one name).
    static constexpr int kMaxRedraws = 10;

    // Builds the clip; false (one log line) when the clip table lacks it,
    // and then nothing ever sparkles.
    bool Init();
    void SetScene(ka::CScene* scene) { m_Scene = scene; }
    ka::CScene* GetScene() const { return m_Scene; }
    // A running sparkle goes out at once.
    void Stop();
    // The clock runs only at normal difficulty.
    void Update(float seconds, int difficulty);
    void Draw(vx::graphics::CRenderer& renderer);

    bool IsRunning() const { return m_Running; }
    float GetTime() const { return m_Time; }
    const ka::KeyString& GetLastName() const { return m_LastName; }
    vx::misc::anim::CClip& GetClip() { return m_Clip; }

private:
    void Start();

    vx::misc::anim::CClip m_Clip;
    bool m_Loaded = false;
    ka::KeyString m_LastName;
    float m_Time = 0.0f;
    bool m_Running = false;
    ka::CScene* m_Scene = nullptr;
};

} // namespace game
