#pragma once
// The cut-scene player of the running game: the story videos of
// "properties/cutscenes.xml" with their sound and subtitle clip, a skip
// button, and a black cover or a zoom of the play area around each video.
// The game window owns it, updates it every frame, routes input through it
// and draws it; the script command "show_film" starts one (Play) and waits
// for IsDone.
//
// Each video runs the states 1 (fade in), 2 (video fading in), 6 (playing),
// 3 (video fading out) and 4 (fade back), one second each but 6, which lasts
// until the video ends or is skipped; after the last video the player is in
// 5 (finished). "video01" starts its first video in 6. While a cut-scene
// runs the scene music is stopped, the game cursor is locked to the arrow
// and every click and move is the player's.
//
// Every way a cut-scene cannot play (no such name, no videos, a video that
// does not open) shows its message and still ends: done is set, the cursor
// unlocked and the music resumed, so "show_film" never waits for good.
//
// The file and the font are read when the first cut-scene plays, so a
// window that never plays one reads neither.
#include "anim/Clip.h"
#include "core/math/Rect.h"
#include "core/math/Vector.h"
#include "core/settings/SettingsGroup.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vx::graphics {
class CFont;
class CRenderer;
class CTexture;
class CVideo;
} // namespace vx::graphics

namespace game {

class CCutscenePlayer {
public:
    enum State : int {
        kIdle = 0,
        kFadeIn = 1,
        kVideoIn = 2,
        kVideoOut = 3,
        kFadeOut = 4,
        kFinished = 5,
        kPlaying = 6,
    };
    static constexpr const char* kFile = "properties/cutscenes.xml";
    static constexpr const char* kFontName = "font_24";
    static constexpr const char* kStripTexture = "gui_video_sub";
    static constexpr const char* kButtonTexture = "gui_video_button";
    // The cut-scene that starts playing at once, without a fade in.
    static constexpr const char* kInstantName = "video01";
    static constexpr std::size_t kMaxVideos = 7;
    static constexpr int kDesignWidth = 1920;
    static constexpr int kDesignHeight = 1080;
    static constexpr int kSkipRight = 170; // the skip label's left edge from the right
    static constexpr int kSkipTop = 50;
    static constexpr float kStripY = 1012.0f;
    static constexpr float kSubtitleDrop = 35.0f;
    // The zoom makes the play area this much narrower at its strongest.
    static constexpr float kZoomShrink = 388.0f;
    static constexpr std::uint32_t kLabelFlags = 4096;
    static constexpr std::uint32_t kHoverColor = 0xFFFFD24Au;

    struct Entry {
        std::string Path, Sound, Subtitles;
        bool Skippable = false;
    };

    CCutscenePlayer();
    virtual ~CCutscenePlayer();
    CCutscenePlayer(const CCutscenePlayer&) = delete;
    CCutscenePlayer& operator=(const CCutscenePlayer&) = delete;

    virtual void Play(const char* name);
    // The last video ended or was skipped (or the cut-scene could not play).
    virtual bool IsDone() const { return m_Done; }
    // Between the start and the end of a cut-scene: scene switches run at once.
    virtual bool IsBusy() const { return m_State != kIdle && m_State != kFinished; }
    // A video of the cut-scene plays.
    virtual bool IsPlaying() const { return m_Index >= 0 && m_Index < static_cast<int>(m_Entries.size()); }
    // The play area is being zoomed before or after a video.
    virtual bool IsZooming() const { return !m_Cover && IsBusy(); }
    // True: the press (or release) belongs to the cut-scene.
    virtual bool OnClick(const vx::misc::IntVector& point);
    virtual bool OnMouseMove(const vx::misc::IntVector& point);
    virtual void Update();
    virtual void Draw(vx::graphics::CRenderer& renderer);
    // The zoom's transform and clip, inside a state the caller saved.
    virtual void BeginZoom(vx::graphics::CRenderer& renderer);
    // The zoom's fade colour over the rest of the play area.
    virtual void FadePlayArea(vx::graphics::CRenderer& renderer);
    // The cursor free, the video, clip and sound gone, no entries.
    void Stop();

    // ---- The state, as the window and tests read it ----
    State GetState() const { return m_State; }
    float GetElapsed() const { return m_Elapsed; }
    int GetIndex() const { return m_Index; }
    const std::vector<Entry>& GetEntries() const { return m_Entries; }
    const std::string& GetName() const { return m_Name; }
    const vx::misc::IntRect& GetSkipRect() const { return m_SkipRect; }
    bool IsCover() const { return m_Cover; }
    bool IsSkipHovered() const { return m_Hovered; }
    std::int32_t GetSoundHandle() const { return m_Sound; }
    const vx::misc::anim::CClip& GetSubtitles() const { return m_Subtitles; }
    const vx::graphics::CVideo* GetVideo() const { return m_Video.get(); }
    // k of the transitions: elapsed in 1, 1 - elapsed in 4, 1 otherwise.
    float GetTransition() const;
    // The zoom's scale of the play area at the transition.
    float GetZoomScale() const { return (kDesignWidth - kZoomShrink * GetTransition()) / kDesignWidth; }

protected:
    // The video of the file, opened; null when it cannot be opened.
    virtual std::unique_ptr<vx::graphics::CVideo> OpenVideo(const char* path);

private:
    void LoadContent();
    bool StartNextVideo();
    void CloseVideo();
    // A cut-scene that cannot play: after its message, it ends at once.
    void GiveUp();
    void EndVideo();
    bool IsSkippable() const { return IsPlaying() && m_Entries[static_cast<std::size_t>(m_Index)].Skippable; }

    bool m_Loaded = false;
    vx::core::CSettingsGroup m_Document;
    bool m_HasDocument = false;
    vx::graphics::CFont* m_Font = nullptr;
    vx::graphics::CTexture* m_Strip = nullptr;
    vx::graphics::CTexture* m_Button = nullptr;

    std::string m_Name;
    std::u16string m_Label;
    vx::misc::IntRect m_SkipRect;
    std::vector<Entry> m_Entries;
    int m_Index = -1;
    State m_State = kIdle;
    float m_Elapsed = 0.0f;
    bool m_Done = false;
    bool m_Cover = true;
    bool m_Hovered = false;
    // The last video has ended: the scene's music comes back next update.
    bool m_MusicDue = false;

    std::unique_ptr<vx::graphics::CVideo> m_Video;
    vx::misc::anim::CClip m_Subtitles;
    std::int32_t m_Sound = 0;
};

} // namespace game
