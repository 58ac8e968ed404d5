#pragma once
// The base of everything a clip shows. A clip object is loaded from one track
// of a clip record and keeps pointers into the clip table (its track, its key
// points) for as long as it lives. Its clock is the time system's (or a timer
// of its own once it was paused or stopped); each frame the walk over the key
// points turns the object's time into its position, corners, rotation,
// colour, flags and emission flags, starts the sounds of the key points it
// passed and reports their key-point ids.
//
// Key points are measured from the first one, so a track whose first key
// point is not at 0 shows nothing of itself before that time. A loop or
// ping-pong track whose key points all share one time stands still (it plays
// once). Main thread only.
#include "anim/ClipRecords.h"
#include "anim/ObjectTransform.h"
#include "core/math/Color.h"
#include "core/math/Quad.h"
#include "core/math/Vector.h"
#include "core/time/TimeSystem.h"

#include <cstdint>
#include <memory>

namespace vx::graphics {
class CRenderer;
} // namespace vx::graphics

namespace vx::misc::anim {

class CPathObject;

// Receives the key-point ids of the key points an object passes.
class IKeyPointListener {
public:
    virtual void OnKeyPointId(const CHashedString& id) = 0;

protected:
    ~IKeyPointListener() = default;
};

class CClipObject {
public:
    enum EState : std::uint8_t { kPlaying = 0, kPaused = 1, kStopped = 2 };
    enum EPlayMode : std::uint8_t { kOnce = 0, kLoop = 1, kPingPong = 2 };
    // Flag bits of GetFlags.
    static constexpr std::uint32_t kFlipHorizontally = 1;
    static constexpr std::uint32_t kFlipVertically = 2;

    // How objects find the path their track names while they load.
    class LoadPathHelper {
    public:
        virtual CPathObject* Resolve(const CHashedString& name) = 0;

    protected:
        ~LoadPathHelper() = default;
    };

    // Without a group the object runs on the time system's clock; with one it
    // gets a timer there.
    explicit CClipObject(core::CTimeGroup* group = nullptr);
    virtual ~CClipObject();
    CClipObject& operator=(const CClipObject&) = delete;

    virtual void Render(graphics::CRenderer& renderer) = 0;
    virtual void Update() {}
    virtual const CHashedString& GetResourceName() const;
    virtual FloatVector GetPosition() const = 0;
    virtual void SetPosition(const FloatVector& position) = 0;
    virtual void SetQuad(const FloatQuad& corners) = 0;
    virtual FloatQuad GetQuad() const = 0;
    virtual void ResetQuad() = 0;
    virtual void SetRotation(float rotation) = 0;
    virtual float GetRotation() const = 0;
    virtual void SetColor(const Color& color) = 0;
    virtual Color GetColor() const = 0;
    virtual void SetAdditive(bool additive) = 0;
    virtual bool IsAdditive() const = 0;
    virtual std::uint32_t GetFlags() const = 0;
    virtual void SetFlags(std::uint32_t flags) = 0;
    virtual void AddFlags(std::uint32_t mask) { SetFlags(GetFlags() | mask); }
    virtual void RemoveFlags(std::uint32_t mask) { SetFlags(GetFlags() & ~mask); }
    virtual std::uint32_t GetEmissionFlags() const { return 0; }
    virtual void SetEmissionFlags(std::uint32_t) {}
    void AddEmissionFlags(std::uint32_t mask) { SetEmissionFlags(GetEmissionFlags() | mask); }
    void RemoveEmissionFlags(std::uint32_t mask) { SetEmissionFlags(GetEmissionFlags() & ~mask); }
    virtual void SetPath(CPathObject* path) { m_Path = path; }
    virtual OrientedBox GetOrientedBox() const { return {GetPosition(), GetQuad(), GetRotation()}; }
    virtual bool HitTest(const FloatVector& point) const { return GetOrientedBox().Contains(point); }
    virtual void ReloadResources() {}
    virtual void LoadFromTrack(const ClipTrack& track, LoadPathHelper& helper);
    virtual const char* GetTypeName() const = 0;
    virtual std::unique_ptr<CClipObject> Clone() const = 0;
    virtual void SetMuted(bool muted);
    virtual void StopSounds();
    virtual void SeekTo(std::int32_t time, bool apply, const CObjectTransform& transform);
    virtual void SetTime(std::int32_t time, bool apply, const CObjectTransform& transform);
    virtual void Play();
    virtual void Pause();
    virtual void Stop();

    // The track's name (empty before loading).
    const CHashedString& GetName() const;
    CPathObject* GetPath() const { return m_Path; }
    bool IsSnapToPath() const { return m_Track && m_Track->Snap; }
    // Snapped onto the path when the track snaps and a path is attached.
    void SetPositionOnPath(const FloatVector& position);
    bool IsVisible() const { return m_Visible; }
    void SetVisible(bool visible) { m_Visible = visible; }
    std::uint32_t GetUserFlags() const { return m_UserFlags; }
    void SetUserFlags(std::uint32_t flags) { m_UserFlags = flags; }
    bool IsMuted() const { return m_Muted; }
    EState GetState() const { return EState(m_State); }
    int GetPlayMode() const { return m_PlayMode; }
    // Values outside 0..2 (once, loop, ping-pong) are ignored.
    void SetPlayMode(std::int32_t mode);
    int GetDirection() const { return m_Direction; }
    // 0 forward, 1 reverse; other values are ignored.
    void SetDirection(std::int32_t direction);
    int GetKeyPointCount() const { return m_Track ? m_Track->KeyPointCount : 0; }
    const ClipKeyPoint* GetKeyPoints() const { return m_KeyPoints; }
    std::int32_t GetTime() const;
    std::int32_t GetLocalTime() const;
    std::int32_t GetDuration() const;
    std::int32_t GetAppliedTime() const { return m_AppliedTime; }
    void UpdateIfTimeChanged(const CObjectTransform& transform);
    void UpdateKeyState(const CObjectTransform& transform);
    void SetKeyPointListener(IKeyPointListener* listener) { m_KeyPointListener = listener; }
    const ClipKeyPoint* FindKeyPoint(std::int32_t time) const;
    // The same, after making the key points private.
    ClipKeyPoint* FindKeyPointForEdit(std::int32_t time);
    // The first sound point with that key time, or the empty name.
    const CHashedString& FindSoundName(std::int32_t keyTime) const;
    ClipKeyPoint CaptureKeyState() const;
    const ClipTrack* GetTrack() const { return m_Track; }

    // The number of (object, handle) pairs of every clip object's sounds.
    static std::size_t GetRegisteredSoundCount();

protected:
    CClipObject(const CClipObject& other);
    // Copies the track's key points to the heap, so an owner may change them.
    void MakeKeyPointsPrivate();
    ClipKeyPoint* GetPrivateKeyPoints() { return m_OwnKeyPoints.get(); }
    bool OwnsKeyPoints() const { return m_OwnKeyPoints != nullptr; }

private:
    // The walk's view of the key points: the effective mode and duration.
    int EffectiveMode() const;
    void ApplyKeyPoint(const ClipKeyPoint& key, std::int32_t keyTime, std::int32_t startTime,
                       const CObjectTransform& transform);
    void StartSound(const CHashedString& name, std::int32_t elapsed);
    void Interpolate(float x);
    float InterpolatePathPosition(float g, float h, float x) const;
    void DropFinishedSounds();
    void EnsureTimer(bool fromNow);
    void SetObjectTime(std::int32_t time);

    CPathObject* m_Path = nullptr;
    const ClipTrack* m_Track = nullptr;
    std::uint32_t m_UserFlags = 0;
    bool m_Muted = false;
    bool m_Visible = true;
    std::uint8_t m_State = kStopped;
    std::uint8_t m_PlayMode = kOnce;
    std::uint8_t m_Direction = 0;
    std::int32_t m_AppliedTime = -1;
    const ClipKeyPoint* m_KeyPoints = nullptr;
    std::unique_ptr<ClipKeyPoint[]> m_OwnKeyPoints;
    const ClipKeyPoint* m_SegmentStart = nullptr;
    const ClipKeyPoint* m_SegmentEnd = nullptr;
    ClipKeyPoint m_KeyState{};
    core::CTimerPtr m_Timer;
    std::int32_t m_StartTime = 0;
    IKeyPointListener* m_KeyPointListener = nullptr;
};

// An empty name for "none".
const CHashedString& EmptyClipName();

// A path position into 0..1: the fraction of its magnitude past 1.001, and 1
// minus that for a negative one; 0 for one that is not finite.
float NormalisePathPosition(float v);

} // namespace vx::misc::anim
