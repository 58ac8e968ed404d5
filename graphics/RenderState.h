#pragma once
// The stacks every drawing operation reads (transform, colour, clip polygon,
// blend mode, pixel shader), the screen matrix, and the transformation and
// clipping of each draw's vertices. Main thread only.
//
// The stacks hold 32 entries. A push beyond that is counted instead of stored
// and undone by the matching pop; a pop below the base entry is ignored. Both
// are logged once.
#include "core/math/Color.h"
#include "core/math/Matrix.h"
#include "core/math/Quad.h"
#include "core/math/Vector.h"
#include "graphics/RenderVertex.h"

#include <cmath>
#include <cstdint>

namespace vx::graphics {

class CPixelShader;

// A convex polygon of at most 12 points; the index of the last point is -1
// when it is empty.
struct CPolygon {
    static constexpr int kMaxPoints = 12;
    misc::FloatVector Points[kMaxPoints];
    std::int32_t Last = -1;

    int Count() const { return Last + 1; }
    void Clear() { Last = -1; }
    bool Append(const misc::FloatVector& p)
    {
        if (Last + 1 >= kMaxPoints) return false;
        Points[++Last] = p;
        return true;
    }
};

// Working polygon of the clipper: room for every point a convex intersection
// can have (subject points plus one per clip edge).
struct ClipPolygonBuffer {
    static constexpr int kMaxPoints = 32;
    misc::FloatVector Points[kMaxPoints];
    int Count = 0;
};

// Sutherland-Hodgman intersection of a convex subject with a convex clip
// polygon. The clip polygon's orientation is taken from its signed area; a clip
// polygon without area, or an intersection of fewer than 3 points, gives an
// empty result.
void IntersectConvex(const misc::FloatVector* clip, int clipCount, const misc::FloatVector* subject, int subjectCount,
                     ClipPolygonBuffer& result);

class CRenderState {
public:
    static constexpr int kStackSize = 32;
    // The clipped vertices of one draw.
    static constexpr int kMaxClipVertices = 64;

    CRenderState();

    void Reset();

    void PushState();
    void PopState();
    void PushTransform();
    void PopTransform();
    void PushColor();
    void PopColor();
    void PushBlendMode();
    void PopBlendMode();

    const misc::FloatMatrix& GetTransform() const { return m_Transforms.Top(); }
    const misc::Color& GetColor() const { return m_Colors.Top(); }
    int GetBlendMode() const { return m_BlendModes.Top(); }
    CPixelShader* GetPixelShader() const { return m_Shaders.Top(); }
    void SetColor(const misc::Color& color) { m_Colors.Top() = color; }
    void SetBlendMode(int mode) { m_BlendModes.Top() = mode; }
    void SetPixelShader(CPixelShader* shader) { m_Shaders.Top() = shader; }
    // The top becomes matrix * top: the new matrix applies first.
    void MultiplyTransform(const misc::FloatMatrix& matrix);

    // A point p maps to p * scale + offset.
    void SetScreenMatrix(const misc::FloatVector& scale, const misc::FloatVector& offset);
    const misc::FloatMatrix& GetScreenMatrix() const { return m_Screen; }

    // Narrows the clip region to a quad in local coordinates. It changes the top
    // in place (it pushes only onto an empty stack), so callers bracket it with
    // PushState and PopState. A quad with a NaN or infinite corner clips
    // everything away until the pop.
    void ClipToQuad(const misc::FloatQuad& quad);
    // Null when there is no clip region.
    const CPolygon* GetClipPolygon() const { return m_Clips.Empty() ? nullptr : &m_Clips.Top(); }
    int ClipDepth() const { return m_Clips.Depth(); }

    // Transforms positions by top transform * screen matrix, clips them unless
    // clippingOff, and shifts them by -0.5 so texel centres fall on pixel
    // centres. A vertex that lands on NaN or infinity drops the whole draw.
    // vertices has room for capacity entries; count is in and out.
    void TransformAndClip(RenderVertex* vertices, int& count, bool clippingOff, int capacity = kMaxClipVertices);
    // The same for an axis-aligned rectangle's edges when nothing could bend
    // or cut it (no clip region, no rotation or shear): left and right become
    // device x, top and bottom device y, half-pixel shift included. False,
    // with nothing changed, when the rectangle needs TransformAndClip.
    bool TransformRectEdges(float& left, float& top, float& right, float& bottom, bool clippingOff)
    {
        if (!clippingOff && !m_Clips.Empty()) return false;
        if (m_CombinedDirty) UpdateCombined();
        const misc::FloatMatrix& m = m_Combined;
        if (m.m01 != 0.0f || m.m10 != 0.0f) return false;
        const float l = left * m.m00 + (m.m20 - 0.5f), r = right * m.m00 + (m.m20 - 0.5f);
        const float t = top * m.m11 + (m.m21 - 0.5f), b = bottom * m.m11 + (m.m21 - 0.5f);
        // Infinite or NaN edges draw nothing, as TransformAndClip drops them.
        if (!std::isfinite(l + r + t + b)) return false;
        left = l;
        right = r;
        top = t;
        bottom = b;
        return true;
    }

    // Clips a vertex list against the top clip polygon. Two vertices are a line
    // and stay a line (clipped to the region); any other list is taken as
    // triangles, each clipped triangle coming back as a fan of triangles whose
    // texture coordinates follow the original triangle's plane. Degenerate
    // triangles, which cover no pixel, are dropped.
    void ClipPolygon(RenderVertex* vertices, int& count, int capacity = kMaxClipVertices);

private:
    template <class T>
    struct Stack {
        T Items[kStackSize];
        std::int32_t TopIndex = -1;
        std::int32_t Overflow = 0;

        bool Empty() const { return TopIndex < 0; }
        int Depth() const { return TopIndex + 1 + Overflow; }
        T& Top() { return Items[TopIndex < 0 ? 0 : TopIndex]; }
        const T& Top() const { return Items[TopIndex < 0 ? 0 : TopIndex]; }
        void Clear()
        {
            TopIndex = -1;
            Overflow = 0;
        }
        void Push(const T& value);
        void PushTop() { Push(Top()); }
        // keep: entries that must stay (1 for the stacks with a base entry).
        void Pop(int keep);
    };

    void ClipLine(RenderVertex* vertices, int& count);

    Stack<misc::FloatMatrix> m_Transforms;
    Stack<misc::Color> m_Colors;
    Stack<CPolygon> m_Clips;
    Stack<std::int32_t> m_BlendModes;
    Stack<CPixelShader*> m_Shaders;
    misc::FloatMatrix m_Screen;
    // Top transform * screen matrix, made again after either changes.
    void UpdateCombined();

    misc::FloatMatrix m_Combined;
    bool m_CombinedDirty = true;
};

} // namespace vx::graphics
