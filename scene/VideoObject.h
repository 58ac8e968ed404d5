#pragma once
// A scene object that shows a video (optionally with a second video that
// carries the alpha channel). It holds a player only while it plays: the
// scene starts marked videos when it is opened in a view and releases every
// player when it is closed. A one-shot video that reaches its end releases
// its player and disappears; closing the scene during it clears its mark, so
// it does not play again. Looping videos keep their mark.
#include "core/math/Color.h"
#include "scene/ObjectRecords.h"
#include "scene/SceneObject.h"

#include <memory>

namespace vx::graphics {
class CVideo;
} // namespace vx::graphics

namespace ka {

class CVideoObject final : public CPlacedSceneObject {
public:
    enum VideoFlags : std::uint16_t {
        kHasAlphaVideo = 1,
        kPlayMark = 2, // start when the scene opens
        kMirrorHorizontal = 4,
        kMirrorVertical = 8,
    };
    static constexpr std::int32_t kSavedPlayBit = 0x40000000;

    explicit CVideoObject(CScene* scene);
    CVideoObject(const CVideoObject& other);
    ~CVideoObject() override;

    void LoadFromRecord(const ObjectRecord* record);

    // A player for the record's video (translucent with an alpha video); a
    // video that cannot be opened leaves the object without one (the video's
    // "Error" box has been shown).
    void StartPlayer();
    void ReleasePlayer();
    // A looping video gets the mark; either way it starts again.
    void Play();
    void Stop();
    void OnSceneOpen();
    void OnSceneClose();
    // The player's duration in ms; 0 without a player.
    std::int64_t GetDuration() const;
    bool IsLooping() const { return m_Data.at && m_Data.Loop(); }
    bool HasPlayer() const { return m_Player != nullptr; }
    vx::graphics::CVideo* GetPlayer() const { return m_Player.get(); }
    std::uint16_t GetVideoFlags() const { return m_VideoFlags; }

    void Update() override;
    // On the frame's rectangle, no pixel test; never without a player.
    bool HitTest(const vx::misc::IntVector& point) const override;
    SceneObjectType GetType() const override { return SceneObjectType::Video; }
    std::unique_ptr<CSceneObject> Clone() const override { return std::make_unique<CVideoObject>(*this); }
    // Guid, then the flags word with bit 30 for the play mark.
    void SaveState(CSaveWriter& writer) const override;
    // Starts nothing: the scene's next opening does.
    bool LoadState(CSaveReader& reader) override;
    void Draw(vx::graphics::CRenderer& renderer) override;

private:
    std::unique_ptr<vx::graphics::CVideo> m_Player;
    std::uint16_t m_VideoFlags = 0;
    VideoObjectData m_Data{nullptr};
    vx::misc::Color m_Color;
};

} // namespace ka
