#pragma once
// An invisible polygon that only takes clicks. The points stay in the quest
// image (clones share them); placement cannot be changed.
#include "scene/ObjectRecords.h"
#include "scene/SceneObject.h"

namespace ka {

class CAreaObject final : public CSceneObject {
public:
    explicit CAreaObject(CScene* scene) : CSceneObject(scene) {}

    // BindRecord; the polygon := the record's payload.
    void LoadFromRecord(const ObjectRecord* record);

    std::uint32_t GetPointCount() const { return m_Data.at ? m_Data.PointCount() : 0; }
    // Point i, below GetPointCount().
    vx::misc::FloatVector GetPoint(std::size_t i) const { return m_Data.Point(i); }

    void Update() override {}
    // Inside when a horizontal ray through the point crosses the outline an
    // odd number of times on each side; a point on the outline is inside.
    bool HitTest(const vx::misc::IntVector& point) const override;
    SceneObjectType GetType() const override { return SceneObjectType::Area; }
    std::unique_ptr<CSceneObject> Clone() const override { return std::make_unique<CAreaObject>(*this); }
    void SetPosition(float, float) override {}
    // The mean of the points.
    vx::misc::FloatVector GetPosition() const override;
    // The points' bounding box.
    vx::misc::FloatVector GetSize() const override;
    void SetSize(float, float) override {}
    float GetAngle() const override { return 0.0f; }
    void SetAngle(float) override {}
    void Draw(vx::graphics::CRenderer&) override {}

private:
    AreaObjectData m_Data{nullptr};
};

} // namespace ka
