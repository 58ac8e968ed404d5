#pragma once
// A container of scene objects. What is set on a group (position, size,
// angle) is set on every child as is; what is read comes from the first child.
// The children are owned; clones hold clones of them.
#include "scene/SceneObject.h"

#include <span>
#include <vector>

namespace ka {

class CImageObject;

class CGroupObject final : public CSceneObject {
public:
    explicit CGroupObject(CScene* scene) : CSceneObject(scene) {}
    CGroupObject(const CGroupObject& other);

    // BindRecord, then one child per child record, made by the scene's object
    // factory. Without a scene the group stays empty.
    void LoadFromRecord(const ObjectRecord* record);

    void Update() override;
    bool HitTest(const vx::misc::IntVector& point) const override;
    SceneObjectType GetType() const override { return SceneObjectType::Group; }
    std::unique_ptr<CSceneObject> Clone() const override;
    void SetPosition(float x, float y) override;
    vx::misc::FloatVector GetPosition() const override;
    vx::misc::FloatVector GetSize() const override;
    void SetSize(float width, float height) override;
    float GetAngle() const override;
    void SetAngle(float angle) override;
    // Base state, child count, then every child's state.
    void SaveState(CSaveWriter& writer) const override;
    bool LoadState(CSaveReader& reader) override;
    void Draw(vx::graphics::CRenderer& renderer) override;
    std::int32_t GetStateSize() const override;

    // The first child of that name, null when none.
    CSceneObject* FindChild(const vx::misc::CHashedString& name) const;
    // True and the child when a child of that name is an image; otherwise
    // false and the level's placeholder image (no message).
    bool FindImage(const vx::misc::CHashedString& name, CImageObject*& out) const;
    CSceneObject* GetFirstInteractiveChild() const;
    std::span<const std::unique_ptr<CSceneObject>> GetChildren() const { return m_Children; }
    std::size_t GetChildCount() const { return m_Children.size(); }
    // For groups built in code (tests, tools); takes ownership.
    void AddChild(std::unique_ptr<CSceneObject> child) { m_Children.push_back(std::move(child)); }

private:
    std::vector<std::unique_ptr<CSceneObject>> m_Children;
};

} // namespace ka
