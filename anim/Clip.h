#pragma once
// One playing instance of a declared clip: a value type that scene objects,
// widgets and other clips embed. Loading creates one clip object per visible
// track of the record and one path object per path track; the clip forwards
// play control and time to its objects and draws them inside its own
// transform, colour and clipping rectangle.
//
// A clip is placed by its centre: the position is where the centre of the
// record's bounds is drawn, the size is the displayed size. In relative mode
// (the default) the objects hold coordinates of the clip's own space; in
// absolute-transform mode they hold coordinates of the clip's parent and the
// clip's setters move them.
//
// The clip owns its objects: copying clones every object and re-attaches the
// copies to the copy's own paths. Update and Render allocate nothing.
//
// Nested clip views are bounded: a clip whose record (directly or through
// nested clips) shows itself is refused, clips nest at most kMaxNesting views
// deep (a deeper view stays empty), and one load, with every clip it shows,
// builds at most kMaxLoadObjects objects and paths (the rest stay out). Each
// limit is logged once per load.
#include "anim/ClipObject.h"
#include "anim/PathObject.h"
#include "core/math/Rect.h"

#include <memory>
#include <vector>

namespace vx::misc::anim {

class CClip {
public:
    using ObjectList = std::vector<std::unique_ptr<CClipObject>>;

    // The deepest clip view a load builds: the loaded clip is level 0.
    static constexpr int kMaxNesting = 8;
    // Objects and paths of one load, its nested clips included.
    static constexpr std::size_t kMaxLoadObjects = 4096;

    // Iterates over a clip's objects in declaration order.
    class ObjectRange {
    public:
        ObjectRange() = default;
        explicit ObjectRange(const ObjectList* list) : m_List(list) {}
        bool IsAtEnd() const { return !m_List || m_Position >= m_List->size(); }
        void Next() { ++m_Position; }
        CClipObject* Get() const { return (*m_List)[m_Position].get(); }
        CClipObject* operator->() const { return Get(); }

    private:
        const ObjectList* m_List = nullptr;
        std::size_t m_Position = 0;
    };

    CClip();
    ~CClip();
    CClip(const CClip& other);
    CClip& operator=(const CClip& other);
    CClip(CClip&& other) noexcept;
    CClip& operator=(CClip&& other) noexcept;

    // Builds the clip from the table's record of that name; false when the
    // table lacks it (the clip then stays empty).
    bool Load(const CHashedString& name, bool reset);
    bool Load(const char* name, bool reset);
    void Clear();
    void ReloadResources();

    // Play control of every object, last first.
    void Play();
    void Pause();
    // Rewinds to time 0 and holds there.
    void Stop();
    // Rewinds to time 0 and runs from there: the one start of a clip. The
    // scene engine and the game call this pair "Play, then Pause" (their
    // Play holds at time 0, their Pause runs on).
    void Restart();
    void SeekTo(std::int32_t time);
    void SetTime(std::int32_t time);

    void Update();
    void Render(graphics::CRenderer& renderer);

    void SetPosition(const FloatVector& position);
    void SetSize(const FloatVector& size);
    void SetRotation(float rotation);
    void SetColor(const Color& color) { m_Color = color; }
    void SetAdditive(bool additive) { m_Additive = additive; }
    void SetMuted(bool muted);
    bool IsMuted() const { return m_Muted; }
    void StopSounds();

    // The first object (path) of that name, or null.
    CClipObject* FindObject(const char* name);
    const CClipObject* FindObject(const char* name) const;
    CPathObject* FindPath(const char* name);

    FloatVector GetPosition() const { return m_Position; }
    const FloatVector& GetPositionRef() const { return m_Position; }
    const FloatVector& GetSize() const { return m_Size; }
    FloatVector GetNaturalSize() const { return {m_Bounds.Width, m_Bounds.Height}; }
    float GetRotation() const { return m_Rotation; }
    const Color& GetColor() const { return m_Color; }
    std::uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(std::uint32_t flags) { m_Flags = flags; }
    void AddFlags(std::uint32_t mask) { m_Flags |= mask; }
    void RemoveFlags(std::uint32_t mask) { m_Flags &= ~mask; }
    bool IsAdditive() const { return m_Additive; }
    bool IsAbsolute() const { return m_Absolute; }
    const FloatRect& GetBounds() const { return m_Bounds; }
    // The record's name (empty before the first load).
    const CHashedString& GetName() const;
    ObjectRange GetObjects() { return ObjectRange(&m_Children); }
    ObjectRange GetConstObjects() const { return ObjectRange(&m_Children); }
    std::size_t GetObjectCount() const { return m_Children.size(); }
    std::size_t GetPathCount() const { return m_Paths.size(); }

    // The transform that maps the objects' key points: the clip's own in
    // absolute mode, the identity otherwise.
    CObjectTransform GetObjectTransform() const;
    // The matrix Render draws the objects with.
    FloatMatrix GetRenderMatrix() const;

    // Also makes objects of tracks whose visible byte is 0 (off by default).
    static void SetLoadHiddenTracks(bool load);

private:
    void CopyFrom(const CClip& other);
    // Everything but the objects and paths, which copy and move differently.
    void CopySettings(const CClip& other);
    void AttachPaths();

    ObjectList m_Children;
    std::vector<CPathObject> m_Paths;
    FloatRect m_Bounds;
    const ClipRecord* m_Record = nullptr;
    FloatVector m_Position;
    FloatVector m_Size;
    float m_Rotation = 0.0f;
    Color m_Color;
    std::uint32_t m_Flags = 0;
    bool m_Additive = false;
    bool m_Muted = false;
    bool m_Absolute = false;
};

} // namespace vx::misc::anim
