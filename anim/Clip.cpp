/*
 * Builds a clip's objects and paths from a table record, then drives, places and draws them as one
 * unit. Load finds the record, makes the paths first and the objects second, and leaves the clip
 * at time 0 and playing. From then on Update moves each object along its key points and Render
 * draws them. A nested clip view comes back into Load while the outer call is still running, so
 * the recursion guard and the object budget sit in one static LoadState shared by the whole chain.
 * Objects hold raw pointers into the clip's path list, which is why copying, moving and clearing
 * follow a fixed order.
 */
#include "anim/Clip.h"

#include "anim/ClipTable.h"
#include "anim/ClipViewObject.h"
#include "anim/ImageObject.h"
#include "anim/ParticleObject.h"
#include "anim/TextObject.h"
#include "core/log/Log.h"
#include "graphics/Renderer.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vx::misc::anim {

namespace {

// Read during each Load, so a change leaves clips that are already loaded as they are.
bool g_LoadHiddenTracks = false;

// The load under way, with the loads of the clips it shows.
struct LoadState {
    // The records being loaded right now, outermost first: a nested clip view
    // that names one of them would load without end.
    std::vector<const ClipRecord*> records;
    std::size_t objects = 0; // objects and paths built so far
    bool tooDeepLogged = false;
    bool tooManyLogged = false;
};

// Nested loads get no state passed in; they find the outer load's here. There is no lock, so two
// loads must not run at the same time on different threads.
LoadState& CurrentLoad()
{
    static LoadState state;
    return state;
}

// Counts one more object of the load; false (logged once) past the limit.
bool TakeObject(LoadState& load)
{
    if (load.objects < CClip::kMaxLoadObjects) {
        ++load.objects;
        return true;
    }
    if (!load.tooManyLogged) {
        load.tooManyLogged = true;
        // front() needs at least one record, so Load pushes its own before it first asks for an
        // object. The name logged is the outermost clip's, whichever nested clip went over the
        // limit.
        const ClipRecord* outer = load.records.front();
        core::CLog::Instance().Write(kAnimLogChannel, core::CLog::Error,
                                     "Clip '%s' builds more than %i objects; the rest stay out", outer->Name.CStr(),
                                     int(CClip::kMaxLoadObjects));
    }
    return false;
}

class CPathResolver final : public CClipObject::LoadPathHelper {
public:
    explicit CPathResolver(std::vector<CPathObject>& paths) : m_Paths(paths) {}
    // The result points into the clip's vector and holds just as long as that vector does not
    // reallocate. An empty or unknown name gives null, which leaves the object without a path.
    CPathObject* Resolve(const CHashedString& name) override
    {
        if (name.IsEmpty()) return nullptr;
        for (CPathObject& p : m_Paths)
            if (p.GetName().Equals(1, name)) return &p;
        return nullptr;
    }

private:
    std::vector<CPathObject>& m_Paths;
};

// Path tracks and unknown kinds give null; Load skips those before it counts them against the
// limit.
std::unique_ptr<CClipObject> MakeObject(std::uint32_t kind)
{
    switch (kind) {
    case kTrackImage: return std::make_unique<CImageObject>();
    case kTrackClipView: return std::make_unique<CClipViewObject>();
    case kTrackParticle: return std::make_unique<CParticleObject>();
    case kTrackText: return std::make_unique<CTextObject>();
    default: return nullptr;
    }
}

FloatVector Scaled(const FloatVector& v, float fx, float fy) { return {v.X * fx, v.Y * fy}; }

} // namespace

void CClip::SetLoadHiddenTracks(bool load) { g_LoadHiddenTracks = load; }

CClip::CClip() = default;

// Members are destroyed in reverse order of declaration, which would take the paths before the
// objects that point at them. Clear drops the objects first.
CClip::~CClip() { Clear(); }

CClip::CClip(const CClip& other) { CopyFrom(other); }

CClip& CClip::operator=(const CClip& other)
{
    // Without this test a self-assignment would clear the source before copying it.
    if (this != &other) {
        Clear();
        CopyFrom(other);
    }
    return *this;
}

// Moving a vector keeps its elements where they are, so the objects' paths
// stay valid.
CClip::CClip(CClip&& other) noexcept { *this = std::move(other); }

CClip& CClip::operator=(CClip&& other) noexcept
{
    if (this != &other) {
        Clear();
        // The unique_ptrs change hands but the objects keep their addresses, so the sounds
        // registered under those addresses still belong to them.
        m_Children = std::move(other.m_Children);
        m_Paths = std::move(other.m_Paths);
        CopySettings(other);
        other.m_Children.clear();
        other.m_Paths.clear();
    }
    return *this;
}

// Expects an empty clip, since it appends. The source must stay alive until AttachPaths is done:
// the fresh clones still point at the source's paths, and their names are read from there.
void CClip::CopyFrom(const CClip& other)
{
    m_Paths.reserve(other.m_Paths.size());
    for (const CPathObject& p : other.m_Paths) m_Paths.push_back(p);
    m_Children.reserve(other.m_Children.size());
    for (const auto& child : other.m_Children) m_Children.push_back(child->Clone());
    CopySettings(other);
    AttachPaths();
}

void CClip::CopySettings(const CClip& other)
{
    m_Bounds = other.m_Bounds;
    // The record is shared, not owned, so it has to outlive each clip that was loaded or copied
    // from it.
    m_Record = other.m_Record;
    m_Position = other.m_Position;
    m_Size = other.m_Size;
    m_Rotation = other.m_Rotation;
    m_Color = other.m_Color;
    m_Flags = other.m_Flags;
    m_Additive = other.m_Additive;
    m_Muted = other.m_Muted;
    m_Absolute = other.m_Absolute;
}

// Points every object that follows a path at this clip's path of that name.
void CClip::AttachPaths()
{
    for (auto& child : m_Children) {
        if (!child->GetPath()) continue;
        // The lookup goes by name, so of two paths with the same name the copy's object gets the
        // first.
        child->SetPath(FindPath(child->GetPath()->GetName().CStr()));
    }
}

const CHashedString& CClip::GetName() const { return m_Record ? m_Record->Name.Name() : EmptyClipName(); }

// Objects go before the paths they point at, and destroying an object stops its sounds. The
// record, bounds and placement stay, so GetName still gives the last loaded name.
void CClip::Clear()
{
    m_Children.clear();
    m_Paths.clear();
}

bool CClip::Load(const char* name, bool reset)
{
    ClipName key(name ? name : "");
    key.ComputeHash();
    return Load(key, reset);
}

bool CClip::Load(const CHashedString& name, bool reset)
{
    Clear();
    const ClipRecord* record = CClipTable::Instance().Find(name);
    if (!record) return false;
    LoadState& load = CurrentLoad();
    auto& loading = load.records;
    // An empty list means this is the outermost load, and just that one resets the budget and the
    // log flags. A nested load goes on counting where its parent stands.
    if (loading.empty()) {
        load.objects = 0;
        load.tooDeepLogged = load.tooManyLogged = false;
    }
    if (std::find(loading.begin(), loading.end(), record) != loading.end()) {
        core::CLog::Instance().Write(kAnimLogChannel, core::CLog::Error,
                                     "Clip '%s' shows itself; the nested view stays empty", name.CStr());
        return false;
    }
    // The list holds the outer records without this one, so its size is this clip's level. Levels
    // 0 to 8 load, and a clip that finds nine records here is refused.
    if (loading.size() > std::size_t(kMaxNesting)) {
        if (!load.tooDeepLogged) {
            load.tooDeepLogged = true;
            core::CLog::Instance().Write(kAnimLogChannel, core::CLog::Error,
                                         "Clip '%s' is shown more than %i clip views deep; the nested view stays empty",
                                         name.CStr(), kMaxNesting);
        }
        return false;
    }
    // Must be matched by the pop below. The loops leave with break and not return for that reason:
    // a record left behind would make later loads of it look recursive and keep the counters from
    // being reset.
    loading.push_back(record);

    m_Record = record;
    m_Absolute = (record->Flags & kClipAbsoluteTransform) != 0;
    m_Bounds = FloatRect(record->X, record->Y, record->Width, record->Height);

    // Every path exists before any object resolves one, and the list never
    // grows afterwards, so the objects' pointers into it stay valid.
    std::size_t paths = 0;
    // Counts the path tracks; the comparison adds 1 or 0.
    for (const ClipTrack* t = FirstTrack(*record); t; t = NextTrack(*t)) paths += t->Kind == kTrackPath;
    m_Paths.reserve(paths);
    CPathResolver resolver(m_Paths);
    for (const ClipTrack* t = FirstTrack(*record); t; t = NextTrack(*t)) {
        if (t->Kind != kTrackPath) continue;
        if (!TakeObject(load)) break;
        m_Paths.emplace_back();
        m_Paths.back().LoadFromTrack(*t, resolver);
    }
    for (const ClipTrack* t = FirstTrack(*record); t; t = NextTrack(*t)) {
        // By default a track needs a visible byte of exactly 1, so other non-zero values are left
        // out too.
        if (t->Visible != 1 && !g_LoadHiddenTracks) continue;
        std::unique_ptr<CClipObject> object = MakeObject(t->Kind);
        if (!object) continue;
        if (!TakeObject(load)) break;
        object->LoadFromTrack(*t, resolver);
        m_Children.push_back(std::move(object));
    }
    loading.pop_back();

    if (reset) {
        // The fields are set directly because in absolute mode the setters would also shift, turn
        // and scale the objects just loaded. Without reset the old size stays and meets the new
        // bounds: a kept width of 100 over bounds 200 wide draws at half scale.
        m_Position = {};
        m_Size = GetNaturalSize();
        m_Rotation = 0.0f;
        m_Color = Color();
        m_Additive = false;
        m_Flags = 0;
        m_Muted = false;
    }
    // Time comes first because an object's Play marks the moment just before its current time as
    // applied. At time 0 that is -1, so key points at 0 are still due on the first update.
    SetTime(0);
    Play();
    return true;
}

void CClip::ReloadResources()
{
    for (auto& child : m_Children) child->ReloadResources();
    for (CPathObject& p : m_Paths) p.ReloadResources();
}

void CClip::Play()
{
    for (auto it = m_Children.rbegin(); it != m_Children.rend(); ++it) (*it)->Play();
}

void CClip::Pause()
{
    for (auto it = m_Children.rbegin(); it != m_Children.rend(); ++it) (*it)->Pause();
}

void CClip::Stop()
{
    for (auto it = m_Children.rbegin(); it != m_Children.rend(); ++it) (*it)->Stop();
}

void CClip::Restart()
{
    // Stopping first means the seek below sets the pose without starting sounds. Play then puts
    // the applied time back to -1, and the next update runs the key point at 0 in full.
    Stop();
    // The first frame's pose at once, so a draw before the next update shows it.
    SeekTo(0);
    Play();
}

void CClip::SeekTo(std::int32_t time)
{
    const CObjectTransform transform = GetObjectTransform();
    for (auto it = m_Children.rbegin(); it != m_Children.rend(); ++it) (*it)->SeekTo(time, true, transform);
}

void CClip::SetTime(std::int32_t time)
{
    const CObjectTransform transform = GetObjectTransform();
    for (auto it = m_Children.rbegin(); it != m_Children.rend(); ++it) (*it)->SetTime(time, true, transform);
}

void CClip::Update()
{
    // Computed once per frame, so all objects are mapped with the same placement.
    const CObjectTransform transform = GetObjectTransform();
    for (auto& child : m_Children) {
        child->Update();
        child->UpdateIfTimeChanged(transform);
    }
}

// Scale is displayed size over record size, negated by a flip: bounds 200 wide shown 100 wide and
// flipped horizontally give -0.5. A bounds side of 0 gives factor 1 instead of a division by zero.
CObjectTransform CClip::GetObjectTransform() const
{
    if (!m_Absolute) return CObjectTransform();
    const float sx = (m_Flags & CClipObject::kFlipHorizontally) ? -1.0f : 1.0f;
    const float sy = (m_Flags & CClipObject::kFlipVertically) ? -1.0f : 1.0f;
    const float fx = m_Bounds.Width != 0.0f ? m_Size.X / m_Bounds.Width : 1.0f;
    const float fy = m_Bounds.Height != 0.0f ? m_Size.Y / m_Bounds.Height : 1.0f;
    // (X - W/2, Y - H/2): the render matrix's centring, -X - W/2, agrees with
    // it only for bounds that start at (0, 0). Absolute clips' key points
    // are laid out for this pivot, so the two stay apart.
    const FloatVector pivot(m_Bounds.X - m_Bounds.Width / 2.0f, m_Bounds.Y - m_Bounds.Height / 2.0f);
    return CObjectTransform({fx * sx, fy * sy}, m_Position, pivot, m_Rotation);
}

FloatMatrix CClip::GetRenderMatrix() const
{
    const float sx = (m_Flags & CClipObject::kFlipHorizontally) ? -1.0f : 1.0f;
    const float sy = (m_Flags & CClipObject::kFlipVertically) ? -1.0f : 1.0f;
    const float fx = m_Bounds.Width != 0.0f ? m_Size.X / m_Bounds.Width : 1.0f;
    const float fy = m_Bounds.Height != 0.0f ? m_Size.Y / m_Bounds.Height : 1.0f;
    // Applied left to right: centre to the origin, scale, rotate, move to the position. With
    // bounds (10, 20, 100, 50), size (200, 50), no rotation and position (300, 300), the corner
    // (10, 20) becomes (-50, -25), then (-100, -25), then (200, 275).
    return FloatMatrix::MakeTranslation(-m_Bounds.X - m_Bounds.Width / 2.0f, -m_Bounds.Y - m_Bounds.Height / 2.0f) *
           FloatMatrix::MakeScale(fx * sx, fy * sy) * FloatMatrix::MakeRotation(m_Rotation) *
           FloatMatrix::MakeTranslation(m_Position.X, m_Position.Y);
}

void CClip::Render(graphics::CRenderer& renderer)
{
    renderer.PushState();
    const FloatMatrix m = GetRenderMatrix();
    const FloatQuad bounds(m_Bounds);
    if (!m_Absolute) {
        renderer.MultiplyTransform(m);
        renderer.ClipToRect(bounds);
    } else {
        // The bounds clip, but the objects already stand in the parent's space.
        renderer.PushTransform();
        renderer.MultiplyTransform(m);
        renderer.ClipToRect(bounds);
        renderer.PopTransform();
    }
    // Multiplies into the colour already set, so a clip inside another is tinted by both.
    renderer.SetColor(renderer.GetColor() * m_Color);
    // A clip that is not additive leaves the current blend mode alone and so takes on its
    // parent's.
    if (m_Additive) renderer.SetBlendMode(graphics::CRenderer::BlendAdditive);
    for (auto& child : m_Children) child->Render(renderer);
    renderer.PopState();
}

// In absolute mode the objects move by the difference, so m_Position must still hold the old value
// here. An object whose key point is applied later is placed afresh through GetObjectTransform,
// which uses the new position.
void CClip::SetPosition(const FloatVector& position)
{
    if (m_Absolute) {
        const FloatVector d = position - m_Position;
        for (auto& child : m_Children) child->SetPositionOnPath(child->GetPosition() + d);
    }
    m_Position = position;
}

void CClip::SetRotation(float rotation)
{
    if (m_Absolute) {
        const float d = rotation - m_Rotation;
        for (auto& child : m_Children) {
            child->SetRotation(child->GetRotation() + d);
            // Turns the object around the clip's position by the change in angle, on top of its
            // own turn above.
            child->SetPositionOnPath(Rotate(child->GetPosition() - m_Position, d) + m_Position);
        }
    }
    m_Rotation = rotation;
}

void CClip::SetSize(const FloatVector& size)
{
    // From a size of 0 no factor can be had: the objects keep their geometry.
    if (m_Absolute && m_Size.X != 0.0f && m_Size.Y != 0.0f) {
        const float fx = size.X / m_Size.X;
        const float fy = size.Y / m_Size.Y;
        for (auto& child : m_Children) {
            // Corners lie in the object's own axes but the scaling runs along the clip's, so each
            // corner is turned by the angle between them, scaled and turned back. When a clip
            // doubles in width, an object at a right angle to it grows along its own height.
            const float c = child->GetRotation() - m_Rotation;
            FloatQuad q = child->GetQuad();
            for (int i = 0; i < 4; ++i) q[i] = Rotate(Scaled(Rotate(q[i], c), fx, fy), -c);
            child->SetQuad(q);
            // The same for the position: the offset from the clip's centre is scaled in the clip's
            // axes. In an unrotated clip of doubled width, an object 30 right of the centre ends
            // up 60 right of it.
            const FloatVector local = Scaled(Rotate(child->GetPosition() - m_Position, -m_Rotation), fx, fy);
            child->SetPositionOnPath(Rotate(local, m_Rotation) + m_Position);
        }
    }
    m_Size = size;
}

void CClip::SetMuted(bool muted)
{
    m_Muted = muted;
    for (auto& child : m_Children) child->SetMuted(muted);
}

void CClip::StopSounds()
{
    for (auto& child : m_Children) child->StopSounds();
}

// Compares case-sensitively. The clip keeps ownership, and the pointer is good until the clip is
// loaded, cleared or assigned again.
CClipObject* CClip::FindObject(const char* name)
{
    if (!name) return nullptr;
    for (auto& child : m_Children)
        if (std::strcmp(child->GetName().CStr(), name) == 0) return child.get();
    return nullptr;
}

const CClipObject* CClip::FindObject(const char* name) const { return const_cast<CClip*>(this)->FindObject(name); }

CPathObject* CClip::FindPath(const char* name)
{
    if (!name) return nullptr;
    for (CPathObject& p : m_Paths)
        if (std::strcmp(p.GetName().CStr(), name) == 0) return &p;
    return nullptr;
}

} // namespace vx::misc::anim
