/*
 * Runs one object along its track's key points and looks after the sounds it starts. Time comes
 * from a private timer or from the global clock minus a start time. UpdateKeyState compares it
 * with m_AppliedTime, the moment handled last, and sends the key points in between through
 * ApplyKeyPoint, which sets the pose, starts sounds and tells the listener; an interpolated pose
 * follows where one is due. Play, Pause, Stop and SeekTo steer this mainly by setting the clock,
 * the state and m_AppliedTime. Started sounds stand in one registry shared by all objects, keyed
 * by object address.
 */
#include "anim/ClipObject.h"

#include "anim/PathObject.h"
#include "sound/AudioManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace vx::misc::anim {

namespace {

core::CTimeSystem& Time() { return core::CTimeSystem::Instance(); }

// The sounds that clip objects started and may still pause, mute or stop.
struct SoundPair {
    const CClipObject* object;
    int handle;
};
std::vector<SoundPair>& Registry()
{
    static std::vector<SoundPair> pairs;
    return pairs;
}

// The callback must not add or remove registry entries, since the loop runs over the live vector.
template <typename F>
void ForEachSound(const CClipObject* object, F&& f)
{
    for (const SoundPair& p : Registry())
        if (p.object == object) f(p.handle);
}

bool HasSounds(const CClipObject* object)
{
    for (const SoundPair& p : Registry())
        if (p.object == object) return true;
    return false;
}

void RemoveSounds(const CClipObject* object)
{
    auto& pairs = Registry();
    pairs.erase(std::remove_if(pairs.begin(), pairs.end(), [&](const SoundPair& p) { return p.object == object; }),
                pairs.end());
}

// The fraction is cut off, not rounded: from 200 to 100 at 0.333 gives 166. The subtraction is
// done in int, so it can't overflow 16 bits.
std::int16_t Channel(std::int16_t a, std::int16_t b, float x)
{
    return static_cast<std::int16_t>(TruncateToInt(float(a) + float(b - a) * x));
}

} // namespace

// Brings a path position into the range 0 to about 1: 1.25 becomes 0.25 and -0.25 becomes 0.75.
// Values up to 1.001 stay as they are, so the end of a path, reached with a small rounding error,
// does not jump to its start.
float NormalisePathPosition(float v)
{
    // Not finite: no place on the path; the start stands in.
    if (!std::isfinite(v)) return 0.0f;
    float a = FloatAbs(v);
    if (a > 1.001f) a -= std::floor(a);
    return v < 0.0f ? 1.0f - a : a;
}

// Gives the getters that return a reference something lasting to refer to when there is no name.
const CHashedString& EmptyClipName()
{
    static const ClipName empty;
    return empty;
}

std::size_t CClipObject::GetRegisteredSoundCount() { return Registry().size(); }

// Without a group the object needs no timer of its own: its time is the global clock counted from
// now. EnsureTimer adds a timer once the object has to be held.
CClipObject::CClipObject(core::CTimeGroup* group)
{
    if (group)
        m_Timer.Reset(group->CreateTimer());
    else
        m_StartTime = Time().GetTime();
}

// The copy goes on from the same moment of the timeline, but sounds are registered by address, so
// those already playing stay with the original.
CClipObject::CClipObject(const CClipObject& other)
    : m_Path(other.m_Path),
      m_Track(other.m_Track),
      m_UserFlags(other.m_UserFlags),
      m_Muted(other.m_Muted),
      m_Visible(other.m_Visible),
      m_State(other.m_State),
      m_PlayMode(other.m_PlayMode),
      m_Direction(other.m_Direction),
      m_AppliedTime(other.m_AppliedTime),
      m_KeyPoints(other.m_KeyPoints),
      m_SegmentStart(other.m_SegmentStart),
      m_SegmentEnd(other.m_SegmentEnd),
      m_KeyState(other.m_KeyState),
      m_Timer(other.m_Timer),
      m_StartTime(other.m_StartTime),
      m_KeyPointListener(other.m_KeyPointListener)
{
    if (other.m_OwnKeyPoints) {
        // The copy gets its own private key points, and its pointers into them.
        const int n = GetKeyPointCount();
        m_OwnKeyPoints.reset(new ClipKeyPoint[std::size_t(n)]);
        std::memcpy(m_OwnKeyPoints.get(), other.m_OwnKeyPoints.get(), sizeof(ClipKeyPoint) * std::size_t(n));
        m_KeyPoints = m_OwnKeyPoints.get();
        // Moves a pointer to the same index in the new array: the source's key point 3 becomes the
        // copy's key point 3. Pointers outside the source's private array are left alone.
        auto repoint = [&](const ClipKeyPoint*& p) {
            if (p >= other.m_OwnKeyPoints.get() && p < other.m_OwnKeyPoints.get() + n)
                p = m_OwnKeyPoints.get() + (p - other.m_OwnKeyPoints.get());
        };
        repoint(m_SegmentStart);
        repoint(m_SegmentEnd);
    }
}

// Also clears the registry of this address, which a later object might be given.
CClipObject::~CClipObject() { StopSounds(); }

const CHashedString& CClipObject::GetResourceName() const { return EmptyClipName(); }

const CHashedString& CClipObject::GetName() const { return m_Track ? m_Track->Name.Name() : EmptyClipName(); }

// The key points are used in place, not copied, so the track must outlive the object. Private key
// points from an earlier load are dropped here.
void CClipObject::LoadFromTrack(const ClipTrack& track, LoadPathHelper& helper)
{
    m_OwnKeyPoints.reset();
    StopSounds();
    m_Track = &track;
    m_KeyPoints = track.KeyPoints();
    m_SegmentStart = m_SegmentEnd = nullptr;
    SetPositionOnPath(track.Position);
    SetQuad(track.Corners);
    SetRotation(track.Rotation);
    SetColor(track.Colour);
    SetAdditive(track.Additive != 0);
    SetFlags(track.Flags);
    m_UserFlags = track.UserFlags;
    SetVisible(track.Visible != 0);
    SetPlayMode(track.PlayMode);
    SetDirection(track.Direction);
    // If the helper finds no path it returns null, and the object then follows the plain positions
    // of its key points.
    if (!track.PathName.IsEmpty()) SetPath(helper.Resolve(track.PathName.Name()));
}

void CClipObject::SetPositionOnPath(const FloatVector& position)
{
    if (IsSnapToPath() && m_Path) {
        const CBezierPath& path = m_Path->GetBezierPath();
        SetPosition(path.PointAt(path.Project(position)));
    } else {
        SetPosition(position);
    }
}

// Values out of range are ignored and the earlier mode stays; SetDirection does the same.
void CClipObject::SetPlayMode(std::int32_t mode)
{
    if (mode >= 0 && mode <= kPingPong) m_PlayMode = std::uint8_t(mode);
}

void CClipObject::SetDirection(std::int32_t direction)
{
    if (direction == 0 || direction == 1) m_Direction = std::uint8_t(direction);
}

std::int32_t CClipObject::GetTime() const
{
    if (m_Timer) return m_Timer->Total;
    return core::time_detail::WrapSub(Time().GetTime(), m_StartTime);
}

// One full cycle: with the last key point at 500, ping-pong takes 1000 and the other modes 500.
std::int32_t CClipObject::GetDuration() const
{
    const int n = GetKeyPointCount();
    if (n == 0) return 0;
    const std::int32_t d = m_KeyPoints[n - 1].Time;
    return m_PlayMode == kPingPong ? 2 * d : d;
}

// Maps the running time to a place on the timeline. With the last key point at 500, a loop at 1200
// gives 200, or 300 in reverse; ping-pong at 700 is on its way back and gives 300, or 200 in
// reverse.
std::int32_t CClipObject::GetLocalTime() const
{
    const int n = GetKeyPointCount();
    if (n == 0) return 0;
    const std::int32_t d = m_KeyPoints[n - 1].Time;
    if (d <= 0) return 0;
    const std::int32_t t = std::max<std::int32_t>(GetTime(), 0);
    const bool reverse = m_Direction == 1;
    switch (m_PlayMode) {
    case kLoop: {
        std::int32_t r = t % d;
        // The exact end of a cycle counts as its end, not as the start of the next: 1000 with a
        // length of 500 gives 500. Time 0 alone stays 0.
        if (t != 0 && r == 0) r = d;
        return reverse ? d - r : r;
    }
    case kPingPong: {
        std::int32_t f = std::int32_t(std::int64_t(t) % (2 * std::int64_t(d)));
        if (t != 0 && f == 0) f = 2 * d;
        if (reverse) return std::abs(d - f);
        return f <= d ? f : 2 * d - f;
    }
    default: {
        const std::int32_t c = std::min(t, d);
        return reverse ? d - c : c;
    }
    }
}

int CClipObject::EffectiveMode() const
{
    const int n = GetKeyPointCount();
    // Key points of one time give a cycle of no length: the track stands still.
    if (n >= 2 && m_KeyPoints[0].Time == m_KeyPoints[n - 1].Time) return kOnce;
    return m_PlayMode;
}

// A different time is enough, not just a later one. Stop and SeekTo leave the applied time apart
// from the clock, which makes the next call here do its work.
void CClipObject::UpdateIfTimeChanged(const CObjectTransform& transform)
{
    if (GetTime() != m_AppliedTime) UpdateKeyState(transform);
}

// Stopped objects just get the pose for t. Otherwise the walk applies, in order, each key point
// reached after m_AppliedTime and up to t, so a slow frame skips none: with key points at 200 and
// 400, going from 150 to 420 applies both.
void CClipObject::UpdateKeyState(const CObjectTransform& transform)
{
    const int n = GetKeyPointCount();
    if (n == 0 || !m_KeyPoints) return;
    const ClipKeyPoint* k = m_KeyPoints;
    // The walk expects no time before 0.
    const std::int32_t t = std::max<std::int32_t>(GetTime(), 0);

    if (m_State == kStopped) {
        // The pose at t, without sounds, ids or play modes.
        if (n == 1) {
            ApplyKeyPoint(k[0], -1, -1, transform);
        } else if (t > k[n - 1].Time) {
            // Both ends are the last key point, so 0.5 gives its exact pose. Being neither near 0
            // nor near 1, it also makes Interpolate clear the emission flags.
            m_SegmentStart = m_SegmentEnd = &k[n - 1];
            Interpolate(0.5f);
            ApplyKeyPoint(m_KeyState, -1, -1, transform);
        } else {
            // Takes the first segment that holds t. Before the first key point there is none, and
            // the pose stays as it was.
            for (int i = 0; i + 1 < n; ++i) {
                if (k[i].Time <= t && t <= k[i + 1].Time) {
                    const std::int32_t span = k[i + 1].Time - k[i].Time;
                    const float x = (k[i].Interpolate && span > 0) ? float(t - k[i].Time) / float(span) : 0.0f;
                    m_SegmentStart = &k[i];
                    m_SegmentEnd = &k[i + 1];
                    Interpolate(x);
                    ApplyKeyPoint(m_KeyState, -1, -1, transform);
                    break;
                }
            }
        }
        m_AppliedTime = t;
        return;
    }

    if (n == 1) {
        // A lone key point is applied once, when the applied time is -1, as after Play at time 0.
        // The start time of -1 makes its sound begin at the beginning.
        if (m_AppliedTime == -1) ApplyKeyPoint(k[0], k[0].Time, -1, transform);
        m_AppliedTime = t;
        return;
    }

    // The walk over the timeline. w is the object time at which the cursor's
    // key point is reached; it starts at the first key point's own time.
    const int mode = EffectiveMode();
    int first = 0;
    int last = n - 1;
    int step = 1;
    if (m_Direction == 1) {
        std::swap(first, last);
        step = -1;
    }
    const std::int64_t lead = m_Direction == 1 ? 0 : k[0].Time;
    const std::int64_t d = k[n - 1].Time;
    const std::int64_t cycle = mode == kPingPong ? 2 * d : d; // > 0 unless the mode is once
    std::int64_t w = lead;
    // Starts at the cycle that holds the applied time instead of walking from 0. Looping over key
    // points at 100, 300 and 500 with 1200 applied, w starts at 2 * 500 + 100 = 1100.
    if (m_AppliedTime != -1 && mode != kOnce) w = (m_AppliedTime / cycle) * cycle + lead;
    int c = first;
    bool moved = false; // c was reached by a step, so c - step is the key point before it

    auto advance = [&]() -> bool {
        if (c == last) {
            if (mode == kOnce) return false;
            if (mode == kLoop) {
                // The next cycle starts after the last key point; its first key point
                // comes the first key point's time later.
                c = first;
                w += k[0].Time;
                // The first key point was reached by a jump, not a step, so no pose is
                // interpolated between the last key point and the first.
                moved = false;
                return true;
            }
            // Ping-pong turns; below the first key point the track spends its time twice.
            if (c == 0) w += 2 * std::int64_t(k[0].Time);
            std::swap(first, last);
            step = -step;
        }
        const int next = c + step;
        w += (std::int64_t(k[next].Time) - k[c].Time) * step;
        c = next;
        moved = true;
        return true;
    };

    // Passes over what earlier updates have applied, without effects. In once mode the walk ends
    // here when the last key point is already behind.
    while (w <= m_AppliedTime) {
        if (!advance()) return;
    }
    // A frame that jumped many cycles walks only the last two of them.
    if (mode != kOnce && t - w > 2 * cycle) w += ((t - w) / cycle - 1) * cycle;
    while (w <= t) {
        // w tells ApplyKeyPoint when the key point was due, so a sound noticed 30 ms late starts
        // 30 ms in.
        ApplyKeyPoint(k[c], k[c].Time, std::int32_t(w), transform);
        if (!advance()) {
            m_AppliedTime = t;
            return;
        }
    }
    // c is now the first key point not yet reached and p the one before it in walking order.
    // Between 200 and 300 with t at 250, s is 200 and the factor 0.5.
    if (moved) {
        const int p = c - step;
        const std::int64_t length = std::llabs(std::int64_t(k[c].Time) - k[p].Time);
        const std::int64_t s = w - length;
        // A segment of no length is a jump; before its start nothing is interpolated.
        if (length > 0 && t > s && k[p].Interpolate) {
            m_SegmentStart = &k[p];
            m_SegmentEnd = &k[c];
            Interpolate(std::min(1.0f, float(t - s) / float(length)));
            ApplyKeyPoint(m_KeyState, -1, -1, transform);
        }
    }
    m_AppliedTime = t;
}

// Both segment pointers must be set before the call; the result goes to m_KeyState, whose time is
// left untouched.
void CClipObject::Interpolate(float x)
{
    const ClipKeyPoint& a = *m_SegmentStart;
    const ClipKeyPoint& b = *m_SegmentEnd;
    ClipKeyPoint& s = m_KeyState;
    s.Position = a.Position + (b.Position - a.Position) * x;
    for (int i = 0; i < 4; ++i) s.Corners[i] = a.Corners[i] + (b.Corners[i] - a.Corners[i]) * x;
    // A plain linear blend: the angle does not look for the shorter way round.
    s.Rotation = a.Rotation + (b.Rotation - a.Rotation) * x;
    // Without a path the old value stays, which does no harm because ApplyKeyPoint reads it just
    // for objects that have one.
    if (m_Path) s.PathPosition = InterpolatePathPosition(a.PathPosition, b.PathPosition, x);
    s.Colour.R = Channel(a.Colour.R, b.Colour.R, x);
    s.Colour.G = Channel(a.Colour.G, b.Colour.G, x);
    s.Colour.B = Channel(a.Colour.B, b.Colour.B, x);
    s.Colour.A = Channel(a.Colour.A, b.Colour.A, x);
    if (x > 0.999f) {
        s.Flags = b.Flags;
        s.EmissionFlags = b.EmissionFlags;
    } else {
        // Emission commands act at the key points only.
        s.Flags = a.Flags;
        s.EmissionFlags = x < 0.001f ? a.EmissionFlags : 0;
    }
}

float CClipObject::InterpolatePathPosition(float g, float h, float x) const
{
    g = NormalisePathPosition(g);
    h = NormalisePathPosition(h);
    if (m_Path && !m_Path->GetBezierPath().IsClosed()) return g + (h - g) * x;
    // On a closed path the shorter way round; equal distances go backwards.
    const float forward = (g <= h && h <= 1.001f) ? h - g : (1.0f - g) + h;
    const float backward = (h >= 0.0f && g >= h) ? g - h : (1.0f - h) + g;
    // From 0.9 to 0.1 the way forward is 0.2 and the way back 0.8, so it goes forward: at 0.75 the
    // sum is 1.05, which normalises to 0.05.
    return NormalisePathPosition(forward < backward ? g + forward * x : g - backward * x);
}

// A keyTime of -1 means pose only, as used for interpolated and stopped poses. The pose is set
// before the sound and the listener call, so a listener already sees the object in its new place.
void CClipObject::ApplyKeyPoint(const ClipKeyPoint& key, std::int32_t keyTime, std::int32_t startTime,
                                const CObjectTransform& transform)
{
    if (IsSnapToPath() && m_Path)
        SetPosition(transform.TransformPoint(m_Path->GetBezierPath().PointAt(key.PathPosition)));
    else
        SetPosition(transform.TransformPoint(key.Position));
    SetQuad(transform.TransformQuad(key.Corners, key.Rotation));
    SetRotation(transform.TransformRotation(key.Rotation));
    SetColor(key.Colour);
    SetFlags(key.Flags);
    SetEmissionFlags(key.EmissionFlags);
    if (keyTime == -1 || !m_Track) return;
    // A sound point passed while muted is not started at all, so unmuting later does not bring it
    // in.
    if (!m_Muted) {
        const ClipSoundPoint* sounds = m_Track->SoundPoints();
        for (int i = 0; i < m_Track->SoundPointCount; ++i) {
            if (sounds[i].KeyTime == keyTime && !sounds[i].Name.IsEmpty()) {
                StartSound(sounds[i].Name.Name(), startTime == -1 ? 0 : GetTime() - startTime);
                // One sound per key time: the first match with a name wins.
                break;
            }
        }
    }
    if (m_KeyPointListener) {
        const ClipSoundPoint* ids = m_Track->KeyPointIds();
        for (int i = 0; i < m_Track->KeyPointIdCount; ++i) {
            if (ids[i].KeyTime == keyTime && !ids[i].Name.IsEmpty()) {
                m_KeyPointListener->OnKeyPointId(ids[i].Name.Name());
                break;
            }
        }
    }
}

// Starts a sound that was due elapsed milliseconds ago and registers it if it is still worth
// hearing. The length is asked before playing where it can be, so a sound that has run out is
// never started.
void CClipObject::StartSound(const CHashedString& name, std::int32_t elapsed)
{
    sound::CAudioManager& audio = sound::CAudioManager::Instance();
    sound::SoundId id;
    id.AssignString(name);
    double length = -1.0;
    if (audio.GetSoundTypeRepeat(id) != -1) {
        length = audio.GetSoundTypeLength(id);
        // Over already: not started at all.
        if (length != -1.0 && double(elapsed) >= length) return;
    }
    const std::int32_t handle = audio.PlaySound(id);
    if (handle == 0) return;
    // The type's length was not known or not asked, so the playing sound is asked instead.
    if (length == -1.0) length = audio.GetSoundLength(handle);
    if (length <= 0.001) return;
    if (double(elapsed) > length) {
        audio.StopSound(handle, 0.0f);
        return;
    }
    const std::int32_t whole = TruncateToInt(float(length));
    // Lengths are in milliseconds but the seek takes seconds: 250 ms into a 1000 ms sound seeks to
    // 0.25.
    if (whole > 0 && elapsed % whole != 0) audio.SeekSound(handle, float(elapsed % whole) / 1000.0f);
    Registry().push_back({this, handle});
}

void CClipObject::DropFinishedSounds()
{
    // Objects without sounds never reach the audio manager (nor open it).
    if (!HasSounds(this)) return;
    const sound::CAudioManager& audio = sound::CAudioManager::Instance();
    auto& pairs = Registry();
    for (std::size_t i = 0; i < pairs.size();) {
        if (pairs[i].object == this && !audio.IsSoundAlive(pairs[i].handle)) {
            // The last pair fills the gap, so i stays put and that pair is checked next. The order
            // of the registry is not kept.
            pairs[i] = pairs.back();
            pairs.pop_back();
        } else {
            ++i;
        }
    }
}

void CClipObject::StopSounds()
{
    DropFinishedSounds();
    if (!HasSounds(this)) return;
    sound::CAudioManager& audio = sound::CAudioManager::Instance();
    // Stopping and removing are two steps because the registry must not change while it is being
    // walked.
    ForEachSound(this, [&](int handle) { audio.StopSound(handle, 0.0f); });
    RemoveSounds(this);
}

// Muted sounds run on at volume 0, so unmuting comes back in at the right place. The volume
// restored is the one declared for the sound type, not one remembered here.
void CClipObject::SetMuted(bool muted)
{
    if (m_Muted == muted) return;
    m_Muted = muted;
    DropFinishedSounds();
    if (!HasSounds(this)) return;
    sound::CAudioManager& audio = sound::CAudioManager::Instance();
    ForEachSound(this, [&](int handle) {
        audio.SetSoundVolume(handle, muted ? 0.0f : audio.GetSoundTypeVolume(handle), 0.0f, 0.0f);
    });
}

// An object on the global clock can't be held, since that clock runs on. This gives it a timer of
// its own, starting at its present time or at 0.
void CClipObject::EnsureTimer(bool fromNow)
{
    if (m_Timer) return;
    // Read before the timer exists, because GetTime turns to the timer as soon as there is one.
    const std::int32_t now = fromNow ? GetTime() : 0;
    m_Timer.Reset(Time().CreateTimer());
    m_Timer->SetTime(now);
}

void CClipObject::SetObjectTime(std::int32_t time)
{
    if (m_Timer)
        m_Timer->SetTime(time);
    else
        m_StartTime = core::time_detail::WrapSub(Time().GetTime(), time);
}

void CClipObject::Play()
{
    if (m_State == kPaused) {
        DropFinishedSounds();
        if (HasSounds(this)) {
            sound::CAudioManager& audio = sound::CAudioManager::Instance();
            ForEachSound(this, [&](int handle) { audio.PauseSound(handle, false); });
        }
    }
    if (m_Timer && m_Timer->IsPaused()) m_Timer->Pause(false);
    // One below the present time, so a key point that lies exactly there is still applied by the
    // next update.
    m_AppliedTime = GetTime() - 1;
    m_State = kPlaying;
}

void CClipObject::Pause()
{
    DropFinishedSounds();
    if (HasSounds(this)) {
        sound::CAudioManager& audio = sound::CAudioManager::Instance();
        ForEachSound(this, [&](int handle) { audio.PauseSound(handle, true); });
    }
    // Without key points there is no timeline to hold, so clock and state stay as they are.
    if (GetKeyPointCount() == 0) return;
    EnsureTimer(true);
    if (!m_Timer->IsPaused()) m_Timer->Pause(true);
    m_State = kPaused;
}

void CClipObject::Stop()
{
    StopSounds();
    if (GetKeyPointCount() == 0) return;
    EnsureTimer(false);
    m_Timer->SetTime(0);
    if (!m_Timer->IsPaused()) m_Timer->Pause(true);
    // -1 stands for nothing applied yet. It differs from time 0, so the next update shows the
    // first pose, silently because of the stopped state.
    m_AppliedTime = -1;
    m_State = kStopped;
}

// Jumps without playing what lies between: going from 100 to 500 leaves out a sound point at 300,
// while a key point at exactly 500 is applied.
void CClipObject::SeekTo(std::int32_t time, bool apply, const CObjectTransform& transform)
{
    if (GetKeyPointCount() == 0) return;
    SetObjectTime(time);
    m_AppliedTime = GetTime() - 1;
    if (apply) UpdateKeyState(transform);
}

// Leaves m_AppliedTime alone, so a playing object moved from 100 to 500 walks through the key
// point at 300 and starts its sound.
void CClipObject::SetTime(std::int32_t time, bool apply, const CObjectTransform& transform)
{
    if (GetKeyPointCount() == 0) return;
    SetObjectTime(time);
    if (apply) UpdateKeyState(transform);
}

// The track's key points are shared by all objects loaded from it, so an edit needs a copy. The
// segment pointers still refer to the shared ones and are cleared; UpdateKeyState sets them again
// before it interpolates.
void CClipObject::MakeKeyPointsPrivate()
{
    if (m_OwnKeyPoints || !m_KeyPoints) return;
    const int n = GetKeyPointCount();
    m_OwnKeyPoints.reset(new ClipKeyPoint[std::size_t(n)]);
    std::memcpy(m_OwnKeyPoints.get(), m_KeyPoints, sizeof(ClipKeyPoint) * std::size_t(n));
    m_KeyPoints = m_OwnKeyPoints.get();
    m_SegmentStart = m_SegmentEnd = nullptr;
}

const ClipKeyPoint* CClipObject::FindKeyPoint(std::int32_t time) const
{
    for (int i = 0; i < GetKeyPointCount(); ++i)
        if (m_KeyPoints[i].Time == time) return &m_KeyPoints[i];
    return nullptr;
}

// Makes the key points private even if none matches the time. Edits must keep the times ascending,
// because the walk and the duration take the last key point as the latest. The pointer is good
// until the next LoadFromTrack.
ClipKeyPoint* CClipObject::FindKeyPointForEdit(std::int32_t time)
{
    MakeKeyPointsPrivate();
    for (int i = 0; i < GetKeyPointCount(); ++i)
        if (m_OwnKeyPoints[i].Time == time) return &m_OwnKeyPoints[i];
    return nullptr;
}

const CHashedString& CClipObject::FindSoundName(std::int32_t keyTime) const
{
    if (!m_Track) return EmptyClipName();
    const ClipSoundPoint* sounds = m_Track->SoundPoints();
    for (int i = 0; i < m_Track->SoundPointCount; ++i)
        if (sounds[i].KeyTime == keyTime) return sounds[i].Name.Name();
    return EmptyClipName();
}

// Takes the values as the object holds them now, so with an absolute clip they are in the parent's
// space. Time and the interpolate flag stay 0 for the caller to fill in.
ClipKeyPoint CClipObject::CaptureKeyState() const
{
    ClipKeyPoint k{};
    k.Position = GetPosition();
    k.Corners = GetQuad();
    k.Rotation = GetRotation();
    k.Colour = GetColor();
    k.Flags = GetFlags();
    k.EmissionFlags = GetEmissionFlags();
    if (IsSnapToPath() && m_Path) k.PathPosition = m_Path->GetBezierPath().Project(k.Position);
    return k;
}

} // namespace vx::misc::anim
