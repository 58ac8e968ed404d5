#pragma once
// Shows one scene inside a rectangle of the screen: opens and closes the
// scene when the shown one changes, updates and draws it, and maps points
// between view pixels and scene pixels with a scale and an offset computed
// from the view size, the scene size and a fit mode (0 stretch the scene to
// the view, 1 fit the scene's work area). The scene is not owned.
#include "core/math/Matrix.h"
#include "core/math/Vector.h"

#include <cstdint>

namespace vx::graphics {
class CRenderer;
} // namespace vx::graphics

namespace ka {

class CScene;

class CSceneView {
public:
    enum ScaleMode : std::int32_t { kStretch = 0, kFitWorkArea = 1 };

    CSceneView() = default;
    CSceneView(const CSceneView&) = delete;
    CSceneView& operator=(const CSceneView&) = delete;

    // The shown scene is not closed by it.
    virtual ~CSceneView() = default;
    virtual void Draw(vx::graphics::CRenderer& renderer);
    virtual void Update();
    virtual vx::misc::FloatVector SceneToView(const vx::misc::FloatVector& p) const;
    // While a scale component is 0 (no view size yet) the point stays as it is.
    virtual vx::misc::FloatVector ViewToScene(const vx::misc::FloatVector& p) const;
    // Closes the shown scene, shows and opens the new one (null shows none)
    // and recomputes the transform. The same scene again is closed and reopened.
    virtual void SetScene(CScene* scene);

    // What Draw applies: scene pixels to view pixels (the offset, then the scale).
    vx::misc::FloatMatrix GetSceneTransform() const;

    void SetSize(std::int32_t width, std::int32_t height);
    void SetScaleMode(std::int32_t mode);
    CScene* GetScene() const { return m_Scene; }
    vx::misc::IntVector GetSize() const { return m_Size; }
    vx::misc::FloatVector GetScale() const { return m_Scale; }
    vx::misc::IntVector GetOffset() const { return m_Offset; }
    std::int32_t GetScaleMode() const { return m_Mode; }
    // Replaces the shown scene without closing, opening or recomputing (a
    // close-up view taking over a scene that is already open).
    void SetScenePointer(CScene* scene) { m_Scene = scene; }

protected:
    void UpdateTransform();

    CScene* m_Scene = nullptr;
    vx::misc::IntVector m_Size;
    vx::misc::FloatVector m_Scale{1.0f, 1.0f};
    vx::misc::IntVector m_Offset;
    std::int32_t m_Mode = kStretch;
};

} // namespace ka
