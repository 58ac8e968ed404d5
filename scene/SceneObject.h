#pragma once
// The common base of the objects of a scene: identity from the object record
// (name, guid, hint), the flags word that scripts and the game switch, an
// alpha override, the owning scene and a depth key. Coordinates are scene
// pixels, angles radians.
//
// The record lies in the quest image, which outlives every level; objects
// keep a pointer to it and never write into it (the image may be read-only
// mapped memory). Objects built without a record (the level's placeholders)
// have an empty name, guid 0 and an empty hint.
#include "core/math/Vector.h"
#include "scene/SaveStream.h"

#include <cstdint>
#include <memory>

namespace vx::graphics {
class CRenderer;
} // namespace vx::graphics

namespace ka {

class CScene;
struct ObjectRecord;

// Bits of the flags word. 8 and above belong to the game: kept, copied, saved.
enum SceneObjectFlags : std::uint16_t {
    kObjectDisabled = 1, // not interactive
    kObjectHidden = 2,   // neither drawn nor interactive
    kObjectDone = 4,     // a found hidden object, a finished zone: neither drawn nor interactive
};

enum class SceneObjectType : std::int32_t { Area = 0, Group = 1, Image = 2, Clip = 3, Video = 4 };

class CSceneObject {
public:
    explicit CSceneObject(CScene* scene) : m_Scene(scene) {}
    CSceneObject(const CSceneObject&) = default;
    CSceneObject& operator=(const CSceneObject&) = delete;

    // ---- Every kind, in this order ----
    virtual ~CSceneObject() = default;
    virtual void Update() = 0;
    virtual bool HitTest(const vx::misc::IntVector& point) const = 0;
    virtual SceneObjectType GetType() const = 0;
    virtual std::unique_ptr<CSceneObject> Clone() const = 0;
    virtual void SetPosition(float x, float y) = 0;
    virtual vx::misc::FloatVector GetPosition() const = 0;
    virtual vx::misc::FloatVector GetSize() const = 0;
    virtual void SetSize(float width, float height) = 0;
    virtual float GetAngle() const = 0;
    virtual void SetAngle(float angle) = 0;
    // Guid and flags (12 bytes); kinds with more state add theirs after it.
    virtual void SaveState(CSaveWriter& writer) const;
    // False, after reading only the guid, when the guid is not this object's;
    // false when the stream failed.
    virtual bool LoadState(CSaveReader& reader);
    // Clicks are decided by the scene's scripts: false.
    virtual bool OnClick(const vx::misc::IntVector& point) { return false; }
    virtual void Draw(vx::graphics::CRenderer& renderer) = 0;
    // The bytes SaveState writes.
    virtual std::int32_t GetStateSize() const { return kBaseStateSize; }

    static constexpr std::int32_t kBaseStateSize = 12;

    // ---- Identity ----
    const vx::misc::CHashedString& GetName() const;
    std::uint64_t GetGuid() const;
    // The hint text after the record; empty when there is none (the game
    // reads hint texts, so it never gets null).
    const char* GetHint() const;
    // The scene's name, "/", the object's name.
    KeyString GetPath() const;
    const ObjectRecord* GetRecord() const { return m_Record; }
    // Record := record; flags := the low 16 bits of its object_flags.
    void BindRecord(const ObjectRecord* record);

    // ---- Flags ----
    std::uint16_t GetFlags() const { return m_Flags; }
    void SetFlags(std::uint16_t flags) { m_Flags = flags; }
    void AddFlags(std::uint16_t flags) { m_Flags = static_cast<std::uint16_t>(m_Flags | flags); }
    void ClearFlags(std::uint16_t flags) { m_Flags = static_cast<std::uint16_t>(m_Flags & ~flags); }
    bool HasFlag(std::uint16_t flags) const { return (m_Flags & flags) != 0; }
    bool IsInteractive() const { return !HasFlag(kObjectDisabled | kObjectHidden | kObjectDone); }
    bool IsActive() const { return !HasFlag(kObjectHidden | kObjectDone); }

    // -1 (the initial value) leaves the render colour alone.
    void SetAlpha(float alpha) { m_Alpha = alpha; }
    float GetAlpha() const { return m_Alpha; }
    CScene* GetScene() const { return m_Scene; }
    void SetDepth(float depth) { m_Depth = depth; }
    float GetDepth() const { return m_Depth; }

    // Draw under the alpha override: scenes and groups draw their objects
    // only through this.
    void Render(vx::graphics::CRenderer& renderer);

private:
    std::uint16_t m_Flags = 0;
    float m_Alpha = -1.0f;
    CScene* m_Scene = nullptr;
    float m_Depth = 0.0f;
    const ObjectRecord* m_Record = nullptr;
};

// The kinds whose centre, size and angle are fields of their own (images and
// videos), read and written directly.
class CPlacedSceneObject : public CSceneObject {
public:
    using CSceneObject::CSceneObject;

    void SetPosition(float x, float y) override { m_Position = {x, y}; }
    vx::misc::FloatVector GetPosition() const override { return m_Position; }
    vx::misc::FloatVector GetSize() const override { return m_Size; }
    void SetSize(float width, float height) override { m_Size = {width, height}; }
    float GetAngle() const override { return m_Angle; }
    void SetAngle(float angle) override { m_Angle = angle; }

protected:
    vx::misc::FloatVector m_Position;
    vx::misc::FloatVector m_Size;
    float m_Angle = 0.0f;
};

} // namespace ka
