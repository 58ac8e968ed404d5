#pragma once
// A scene object of the tests' own: it keeps its placement, answers hit tests
// inside a square around its position and records what the group or scene
// asked of it.
#include "graphics/Renderer.h"
#include "scene/SceneObject.h"

#include <string>
#include <vector>

namespace ka::test {

class ProbeObject final : public CSceneObject {
public:
    ProbeObject(CScene* scene, std::string tag, std::vector<std::string>* calls = nullptr)
        : CSceneObject(scene), tag(std::move(tag)), calls(calls)
    {}

    void Update() override { Note("update"); }
    bool HitTest(const vx::misc::IntVector& p) const override
    {
        return p.X >= position.X - 5 && p.X < position.X + 5 && p.Y >= position.Y - 5 && p.Y < position.Y + 5;
    }
    SceneObjectType GetType() const override { return SceneObjectType::Image; }
    std::unique_ptr<CSceneObject> Clone() const override { return std::make_unique<ProbeObject>(*this); }
    void SetPosition(float x, float y) override { position = {x, y}; }
    vx::misc::FloatVector GetPosition() const override { return position; }
    vx::misc::FloatVector GetSize() const override { return size; }
    void SetSize(float w, float h) override { size = {w, h}; }
    float GetAngle() const override { return angle; }
    void SetAngle(float a) override { angle = a; }
    void Draw(vx::graphics::CRenderer& renderer) override
    {
        drawnColor = renderer.GetColor();
        Note("draw");
    }

    std::string tag;
    std::vector<std::string>* calls;
    vx::misc::FloatVector position, size;
    float angle = 0.0f;
    vx::misc::Color drawnColor{0, 0, 0, 0};

private:
    void Note(const char* what) const
    {
        if (calls) calls->push_back(std::string(what) + " " + tag);
    }
};

} // namespace ka::test
