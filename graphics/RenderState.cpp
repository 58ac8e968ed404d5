/*
 * Keeps transform, colour, blend mode, clip region and shader on stacks, and turns a draw's
 * vertices into clipped pixel positions. ClipToQuad stores convex regions already moved to screen
 * space, cutting a new one against the current top. TransformAndClip applies the combined
 * transform and screen matrix, then lets ClipPolygon cut lines and triangle lists against the top
 * region. Points are row vectors, so the left matrix of a product acts first. Code that changes
 * the top transform or the screen matrix must set m_CombinedDirty, or draws go on using the old
 * product.
 */
#include "graphics/RenderState.h"

#include "core/log/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vx::graphics {

using misc::FloatVector;

namespace {

// Inside and on-the-line tolerance of the clipper, in pixels times edge length.
constexpr float kEdgeTolerance = 0.1f;
// Corners closer than this are the same clip region.
constexpr float kSameCorner = 0.5f;
// Twice the area below which a triangle covers no pixel and its texture plane
// cannot be solved.
constexpr float kDegenerateArea = 1e-6f;
// Vertices one general clip may produce.
constexpr int kClipOutput = 192;

// Each warning is logged once per process; the flags are shared by all CRenderState objects, and
// Reset does not clear them.
bool g_OverflowWarned = false;
bool g_UnderflowWarned = false;
bool g_ClipWarned = false;

void WarnStack(bool overflow)
{
    bool& warned = overflow ? g_OverflowWarned : g_UnderflowWarned;
    if (warned) return;
    warned = true;
    core::CLog::Instance().Write("graphics", 2, "render state stack %s", overflow ? "overflow" : "underflow");
}

void WarnClipOverflow()
{
    if (g_ClipWarned) return;
    g_ClipWarned = true;
    core::CLog::Instance().Write("graphics", 2, "clipped draw exceeds %d vertices, the rest is dropped",
                                 CRenderState::kMaxClipVertices);
}

bool Finite(float x, float y) { return std::isfinite(x) && std::isfinite(y); }

// Twice the signed area (shoelace).
float DoubleArea(const FloatVector* p, int n)
{
    // The square (0,0), (1,0), (1,1), (0,1) gives +2, and the same corners in reverse order give
    // -2.
    float a = 0.0f;
    for (int i = 0; i < n; ++i) {
        const FloatVector& c = p[i];
        const FloatVector& d = p[(i + 1) % n];
        a += c.X * d.Y - d.X * c.Y;
    }
    return a;
}

int Orientation(const FloatVector* clip, int n)
{
    // A region whose doubled area is within the tolerance has no usable direction. Callers take 0
    // as an empty region.
    const float a = DoubleArea(clip, n);
    if (a > kEdgeTolerance) return 1;
    if (a < -kEdgeTolerance) return -1;
    return 0;
}

// The edges in the order the clipper walks them: edge i goes from a to b.
void EdgeAt(const FloatVector* c, int n, int orientation, int i, FloatVector& a, FloatVector& b)
{
    // Both branches walk the polygon so that its inside lies on the positive side of LineSide.
    // With n = 4 this one goes C0 to C3, C3 to C2, C2 to C1, C1 to C0.
    if (orientation == 1) {
        // C0 to Cn-1, then Cn-1 to Cn-2, ... down to C1 to C0.
        const int from = (n - i) % n;
        a = c[from];
        b = c[(from + n - 1) % n];
    } else {
        // Cn-1 to C0, then C0 to C1, ... up to Cn-2 to Cn-1.
        a = c[(i + n - 1) % n];
        b = c[i];
    }
}

float LineSide(const FloatVector& a, const FloatVector& b, const FloatVector& p)
{
    // A cross product: the distance of p from the line times the edge length, positive inside. For
    // a (0,0), b (0,10) and p (3,5) it is 10 * 3 = 30.
    return (b.Y - a.Y) * (p.X - a.X) - (b.X - a.X) * (p.Y - a.Y);
}

void ClipAgainstEdge(const FloatVector& a, const FloatVector& b, const ClipPolygonBuffer& in, ClipPolygonBuffer& out)
{
    // One step of Sutherland-Hodgman clipping: the polygon's edges p to q are walked once, and the
    // part on the inner side of the line a-b is written to out. The two buffers must differ,
    // because out is filled while in is still being read.
    out.Count = 0;
    const int m = in.Count;
    if (m < 2) return;
    auto emit = [&out](const FloatVector& p) {
        // Points beyond the buffer's capacity are dropped.
        if (out.Count < ClipPolygonBuffer::kMaxPoints) out.Points[out.Count++] = p;
    };
    for (int i = 0; i < m; ++i) {
        const FloatVector& p = in.Points[(i + m - 1) % m];
        const FloatVector& q = in.Points[i];
        const float fp = LineSide(a, b, p);
        const float fq = LineSide(a, b, q);
        const bool pIn = fp > -kEdgeTolerance;
        const bool qIn = fq > -kEdgeTolerance;
        const bool pOn = std::fabs(fp) < kEdgeTolerance;
        const bool qOn = std::fabs(fq) < kEdgeTolerance;
        // Points on the line are settled first and kept as they are, so no crossing is computed
        // right beside them and the division below stays well away from zero.
        if (qOn) {
            emit(q);
        } else if (pOn && !qIn) {
            // p was emitted on the line already.
        } else if (pIn && qIn) {
            emit(q);
        } else if (pIn != qIn) {
            // |fp - fq| >= 0.2 here, the division is safe.
            const float t = fp / (fp - fq);
            emit(FloatVector(p.X + (q.X - p.X) * t, p.Y + (q.Y - p.Y) * t));
            if (qIn) emit(q);
        }
    }
}

// Drops the point that matters least until the polygon fits.
void ReduceTo(ClipPolygonBuffer& poly, int maxPoints)
{
    // A point's weight is the doubled area of the triangle it forms with its neighbours, so one in
    // the middle of a straight edge weighs 0 and goes first. Dropping a corner of a convex polygon
    // can only shrink it, so the reduced region does not reach past the real one.
    while (poly.Count > maxPoints) {
        int best = 0;
        float bestArea = INFINITY;
        for (int i = 0; i < poly.Count; ++i) {
            const FloatVector& p = poly.Points[(i + poly.Count - 1) % poly.Count];
            const FloatVector& q = poly.Points[i];
            const FloatVector& r = poly.Points[(i + 1) % poly.Count];
            const float area = std::fabs((q.X - p.X) * (r.Y - p.Y) - (r.X - p.X) * (q.Y - p.Y));
            if (area < bestArea) {
                bestArea = area;
                best = i;
            }
        }
        std::copy(poly.Points + best + 1, poly.Points + poly.Count, poly.Points + best);
        --poly.Count;
    }
}

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

} // namespace

void IntersectConvex(const FloatVector* clip, int clipCount, const FloatVector* subject, int subjectCount,
                     ClipPolygonBuffer& result)
{
    // Cuts the subject against the clip polygon's edges in turn, with two buffers trading places
    // as input and output. After the swap, in holds the newest polygon. The result stays empty
    // when the clip polygon is flat or fewer than three points survive.
    result.Count = 0;
    if (clipCount < 3 || subjectCount < 1) return;
    clipCount = std::min(clipCount, ClipPolygonBuffer::kMaxPoints);
    // The orientation of the whole polygon: the first three points alone give
    // the wrong one when they are (nearly) collinear.
    const int orientation = Orientation(clip, clipCount);
    if (orientation == 0) return;
    ClipPolygonBuffer a, b;
    a.Count = std::min(subjectCount, ClipPolygonBuffer::kMaxPoints);
    std::copy(subject, subject + a.Count, a.Points);
    ClipPolygonBuffer* in = &a;
    ClipPolygonBuffer* out = &b;
    for (int i = 0; i < clipCount; ++i) {
        FloatVector ea, eb;
        EdgeAt(clip, clipCount, orientation, i, ea, eb);
        ClipAgainstEdge(ea, eb, *in, *out);
        std::swap(in, out);
        // An emptied polygon cannot regain points, so the remaining edges are skipped.
        if (in->Count == 0) break;
    }
    if (in->Count >= 3) result = *in;
}

// ---- stacks ----

template <class T>
void CRenderState::Stack<T>::Push(const T& value)
{
    // Pushes onto a full stack are counted, so that their pops do not remove entries belonging to
    // outer levels. After two pushes too many, the first two pops just lower Overflow and the
    // third removes a real entry.
    if (TopIndex + 1 >= kStackSize) {
        ++Overflow;
        WarnStack(true);
        return;
    }
    // Copy first: value may be the current top.
    const T copy = value;
    Items[++TopIndex] = copy;
}

template <class T>
void CRenderState::Stack<T>::Pop(int keep)
{
    if (Overflow > 0) {
        --Overflow;
        return;
    }
    // keep is the number of entries that must remain. It is 1 for stacks that need a top at all
    // times, and 0 for the clip stack, where popping an empty stack is normal and gives no
    // warning.
    if (TopIndex + 1 <= keep) {
        if (keep > 0) WarnStack(false);
        return;
    }
    --TopIndex;
}

CRenderState::CRenderState() { Reset(); }

void CRenderState::Reset()
{
    // Gives each stack a base entry except the clip stack, whose emptiness means no clipping. Top,
    // PushTop and Pop(1) rely on these entries.
    m_CombinedDirty = true;
    m_Clips.Clear();
    m_Transforms.Clear();
    m_Transforms.Push(misc::FloatMatrix());
    m_Colors.Clear();
    m_Colors.Push(misc::Color());
    m_BlendModes.Clear();
    m_BlendModes.Push(2);
    m_Shaders.Clear();
    m_Shaders.Push(nullptr);
}

void CRenderState::PushState()
{
    m_Transforms.PushTop();
    m_Colors.PushTop();
    m_BlendModes.PushTop();
    // An empty clip stack has no top to copy. If ClipToQuad then sets a first region inside this
    // state, PopState finds one entry, removes it and returns to no clipping; if none was set, its
    // own test skips the pop.
    if (!m_Clips.Empty()) m_Clips.PushTop();
    m_Shaders.PushTop();
}

void CRenderState::PopState()
{
    m_CombinedDirty = true;
    m_Transforms.Pop(1);
    m_Colors.Pop(1);
    m_BlendModes.Pop(1);
    if (!m_Clips.Empty()) m_Clips.Pop(0);
    m_Shaders.Pop(1);
}

// The copied top equals the old one, so m_Combined stays valid; it is the pop that can bring back
// a different matrix.
void CRenderState::PushTransform() { m_Transforms.PushTop(); }
void CRenderState::PopTransform()
{
    m_CombinedDirty = true;
    m_Transforms.Pop(1);
}
void CRenderState::PushColor() { m_Colors.PushTop(); }
void CRenderState::PopColor() { m_Colors.Pop(1); }
void CRenderState::PushBlendMode() { m_BlendModes.PushTop(); }
void CRenderState::PopBlendMode() { m_BlendModes.Pop(1); }

void CRenderState::MultiplyTransform(const misc::FloatMatrix& matrix)
{
    // The new matrix goes on the left and so acts before the transforms already in place, which
    // puts its drawing in their coordinate space.
    m_Transforms.Top() = matrix * m_Transforms.Top();
    m_CombinedDirty = true;
}

void CRenderState::SetScreenMatrix(const FloatVector& scale, const FloatVector& offset)
{
    // Scale first, then offset: with scale 2 and offset 5, coordinate 10 lands at 25.
    m_Screen = misc::FloatMatrix::MakeScale(scale.X, scale.Y) * misc::FloatMatrix::MakeTranslation(offset.X, offset.Y);
    m_CombinedDirty = true;
}

// ---- clip region ----

void CRenderState::ClipToQuad(const misc::FloatQuad& quad)
{
    // Regions are stored in screen pixels, so later changes to the transform do not move them.
    const misc::FloatMatrix m = m_Transforms.Top() * m_Screen;
    CPolygon p;
    bool finite = true;
    for (const FloatVector& c : quad.Corners) {
        const FloatVector t = c * m;
        finite = finite && Finite(t.X, t.Y);
        p.Append(t);
    }
    // An empty polygon on the stack means that everything is clipped away, unlike an empty stack,
    // which means no clipping.
    if (!finite) p.Clear();
    if (m_Clips.Empty()) {
        m_Clips.Push(p);
        return;
    }
    CPolygon& top = m_Clips.Top();
    // An empty region stays empty, since a further clip can only shrink it.
    if (top.Count() == 0) return;
    // A region almost equal to the current one replaces it without a clipping pass. Corners are
    // compared index by index, so the same quad begun at another corner takes the full
    // intersection.
    if (top.Count() == p.Count()) {
        bool same = true;
        for (int i = 0; i < p.Count() && same; ++i)
            same = std::fabs(top.Points[i].X - p.Points[i].X) < kSameCorner &&
                   std::fabs(top.Points[i].Y - p.Points[i].Y) < kSameCorner;
        if (same) {
            top = p;
            return;
        }
    }
    if (p.Count() == 0) {
        top.Clear();
        return;
    }
    // The result needs its own buffer because the top region is itself an input. It is copied back
    // once reduced to the number of points that CPolygon holds.
    ClipPolygonBuffer r;
    IntersectConvex(top.Points, top.Count(), p.Points, p.Count(), r);
    if (r.Count < 3) {
        top.Clear();
        return;
    }
    ReduceTo(r, CPolygon::kMaxPoints);
    top.Clear();
    for (int i = 0; i < r.Count; ++i) top.Append(r.Points[i]);
}

// ---- vertices ----

void CRenderState::UpdateCombined()
{
    m_Combined = m_Transforms.Top() * m_Screen;
    m_CombinedDirty = false;
}

// A draw has a handful of vertices, written field by field just before: a
// vectorised loop would load them in wide pieces that the preceding narrow
// stores cannot forward, and stall on every draw.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-vectorize")))
#endif
void CRenderState::TransformAndClip(RenderVertex* vertices, int& count, bool clippingOff, int capacity)
{
    // count is input and output, and 0 on return means there is nothing to draw. capacity is the
    // size of the array, which may exceed count because clipping can add vertices: a triangle cut
    // to four corners comes back as 6.
    if (!vertices || count <= 0 || capacity <= 0) {
        count = 0;
        return;
    }
    count = std::min(count, capacity);
    if (m_CombinedDirty) UpdateCombined();
    const misc::FloatMatrix& m = m_Combined;
    // Without a clip region the half-pixel shift joins the transform.
    const bool clip = !clippingOff && !m_Clips.Empty();
    // Clip regions are stored without the half-pixel shift, so with a region active it has to wait
    // until the vertices are cut.
    const float shift = clip ? 0.0f : -0.5f;
    const float tx = m.m20 + shift, ty = m.m21 + shift;
    // One test for the whole draw: a sum of the coordinates is infinite or NaN
    // when any of them is (or, harmlessly, when they are near the float limit).
    float sumX = 0.0f, sumY = 0.0f;
    if (m.m01 == 0.0f && m.m10 == 0.0f) {
        // No rotation or shear, the usual case: a scale and a move per axis.
        for (int i = 0; i < count; ++i) {
            RenderVertex& v = vertices[i];
            v.X = v.X * m.m00 + tx;
            v.Y = v.Y * m.m11 + ty;
            sumX += v.X;
            sumY += v.Y;
        }
    } else {
        for (int i = 0; i < count; ++i) {
            RenderVertex& v = vertices[i];
            // Both results are computed before either is stored, since y still needs the old v.X.
            const float x = v.X * m.m00 + v.Y * m.m10 + tx;
            const float y = v.X * m.m01 + v.Y * m.m11 + ty;
            sumX += x;
            sumY += y;
            v.X = x;
            v.Y = y;
        }
    }
    // One bad coordinate drops the whole draw, so neither the clipper nor the caller receives it.
    if (!std::isfinite(sumX) || !std::isfinite(sumY)) {
        count = 0;
        return;
    }
    if (!clip) return;
    ClipPolygon(vertices, count, capacity);
    // Applies the shift held back above, now that the vertices have been compared with the region.
    for (int i = 0; i < count; ++i) {
        vertices[i].X -= 0.5f;
        vertices[i].Y -= 0.5f;
    }
}

void CRenderState::ClipPolygon(RenderVertex* vertices, int& count, int capacity)
{
    if (m_Clips.Empty()) return;
    if (!vertices || count < 0) {
        count = 0;
        return;
    }
    const CPolygon& c = m_Clips.Top();
    // A region of two points or fewer encloses nothing, so the whole draw is removed.
    if (c.Count() <= 2) {
        count = 0;
        return;
    }
    if (count < 2) return;

    const FloatVector* P = c.Points;
    // Detects an upright rectangle: sides 0-1 and 2-3 level, sides 0-3 and 1-2 vertical, within
    // half a pixel. Taking the minimum and maximum below also admits mirrored quads. For such a
    // region most of the work can be settled by comparisons.
    if (c.Count() == 4 && std::fabs(P[0].Y - P[1].Y) < kSameCorner && std::fabs(P[2].Y - P[3].Y) < kSameCorner &&
        std::fabs(P[0].X - P[3].X) < kSameCorner && std::fabs(P[1].X - P[2].X) < kSameCorner) {
        const float left = std::min(P[0].X, P[1].X), right = std::max(P[0].X, P[1].X);
        const float top = std::min(P[0].Y, P[2].Y), bottom = std::max(P[0].Y, P[2].Y);
        if (right - left < kSameCorner || bottom - top < kSameCorner) {
            count = 0;
            return;
        }
        // A draw wholly inside returns unchanged, and one wholly beyond a single side is dropped.
        // Anything else, such as a draw straddling a corner, goes on to the exact cut. inside is
        // tested first, so a line lying on the border is kept.
        bool inside = true, allLeft = true, allRight = true, allAbove = true, allBelow = true;
        for (int i = 0; i < count; ++i) {
            const float x = vertices[i].X, y = vertices[i].Y;
            inside = inside && left <= x && x <= right && top <= y && y <= bottom;
            allLeft = allLeft && x <= left;
            allRight = allRight && x >= right;
            allAbove = allAbove && y <= top;
            allBelow = allBelow && y >= bottom;
        }
        if (inside) return;
        if (allLeft || allRight || allAbove || allBelow) {
            count = 0;
            return;
        }
    }

    // Exactly two vertices are taken as a line; larger counts are read as a triangle list, and
    // vertices beyond a multiple of three are lost.
    if (count == 2) {
        ClipLine(vertices, count);
        return;
    }

    // A separate array is needed because one triangle can yield several, and writing in place
    // would overwrite triangles not yet read.
    RenderVertex out[kClipOutput];
    const int room = std::min(capacity, kClipOutput);
    int n = 0;
    // Source of the fields other than position and texture coordinates, so a cut draw carries the
    // first vertex's colour throughout.
    const RenderVertex first = vertices[0];
    const int triangles = count / 3;
    bool full = false;
    for (int t = 0; t < triangles && !full; ++t) {
        const RenderVertex& v0 = vertices[3 * t];
        const RenderVertex& v1 = vertices[3 * t + 1];
        const RenderVertex& v2 = vertices[3 * t + 2];
        if (!Finite(v0.X, v0.Y) || !Finite(v1.X, v1.Y) || !Finite(v2.X, v2.Y)) continue;
        const float dx1 = v1.X - v0.X, dy1 = v1.Y - v0.Y;
        const float dx2 = v2.X - v0.X, dy2 = v2.Y - v0.Y;
        const float det = dx1 * dy2 - dx2 * dy1;
        // No area: nothing to draw, and the texture plane has no solution.
        if (!(std::fabs(det) > kDegenerateArea)) continue;
        const FloatVector subject[3] = {{v0.X, v0.Y}, {v1.X, v1.Y}, {v2.X, v2.Y}};
        ClipPolygonBuffer r;
        IntersectConvex(P, c.Count(), subject, 3, r);
        if (r.Count < 3) continue;
        // u(x, y) = u0 + ua (x - x0) + ub (y - y0), the same for v.
        const float du1 = v1.U - v0.U, du2 = v2.U - v0.U;
        const float dv1 = v1.V - v0.V, dv2 = v2.V - v0.V;
        // Solves the texture plane by Cramer's rule. With corners (0,0), (10,0), (0,10) and U
        // values 0, 1, 0, det is 100, ua is 0.1 and ub is 0, so a cut at x = 4 gets U = 0.4.
        const float ua = (du1 * dy2 - du2 * dy1) / det, ub = (dx1 * du2 - dx2 * du1) / det;
        const float va = (dv1 * dy2 - dv2 * dy1) / det, vb = (dx1 * dv2 - dx2 * dv1) / det;
        auto make = [&](const FloatVector& q) {
            RenderVertex v = first;
            v.X = q.X;
            v.Y = q.Y;
            // The clamp keeps tolerance and rounding from reaching past the texture's edge. It
            // also means that coordinates beyond 0 to 1 do not survive a cut.
            v.U = Clamp01(v0.U + ua * (q.X - v0.X) + ub * (q.Y - v0.Y));
            v.V = Clamp01(v0.V + va * (q.X - v0.X) + vb * (q.Y - v0.Y));
            return v;
        };
        // The convex result is split into a fan around its first point: five points give the
        // triangles 0-1-2, 0-2-3 and 0-3-4, nine vertices in all.
        for (int k = 1; k + 1 < r.Count; ++k) {
            // Room is tested for a whole triangle, so the output remains a multiple of three.
            if (n + 3 > room) {
                WarnClipOverflow();
                full = true;
                break;
            }
            out[n++] = make(r.Points[0]);
            out[n++] = make(r.Points[k]);
            out[n++] = make(r.Points[k + 1]);
        }
    }
    std::copy(out, out + n, vertices);
    count = n;
}

void CRenderState::ClipLine(RenderVertex* vertices, int& count)
{
    const RenderVertex a = vertices[0];
    const RenderVertex b = vertices[1];
    const CPolygon& c = m_Clips.Top();
    const int orientation = Orientation(c.Points, c.Count());
    if (!Finite(a.X, a.Y) || !Finite(b.X, b.Y) || orientation == 0) {
        count = 0;
        return;
    }
    // The part of the segment inside every edge, as parameters along a-b.
    float t0 = 0.0f, t1 = 1.0f;
    // The segment is narrowed edge by edge: t0 moves forward where it enters the region and t1
    // moves back where it leaves. Working with parameters leaves both end points untouched until
    // the end.
    const FloatVector pa(a.X, a.Y), pb(b.X, b.Y);
    for (int i = 0; i < c.Count(); ++i) {
        FloatVector ea, eb;
        EdgeAt(c.Points, c.Count(), orientation, i, ea, eb);
        const float fa = LineSide(ea, eb, pa);
        const float fb = LineSide(ea, eb, pb);
        const bool aIn = fa > -kEdgeTolerance, bIn = fb > -kEdgeTolerance;
        // With both ends outside the same edge, no part of the line can reach a convex region.
        if (!aIn && !bIn) {
            count = 0;
            return;
        }
        if (aIn && bIn) continue;
        // The crossing as a fraction of a-b: fa = -10 and fb = 30 give -10 / -40 = 0.25, and as a
        // is outside, t0 rises to 0.25.
        const float t = fa / (fa - fb); // fa and fb differ in sign here
        if (!aIn)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        // The line enters one edge's inner side only after leaving another's, so it passes the
        // region by, for instance beyond a corner.
        if (t0 > t1) {
            count = 0;
            return;
        }
    }
    auto at = [&](float t) {
        // Starting from a copy of a gives both new ends its colour; position and texture
        // coordinates are interpolated.
        RenderVertex v = a;
        v.X = a.X + (b.X - a.X) * t;
        v.Y = a.Y + (b.Y - a.Y) * t;
        v.U = Clamp01(a.U + (b.U - a.U) * t);
        v.V = Clamp01(a.V + (b.V - a.V) * t);
        return v;
    };
    vertices[0] = at(t0);
    vertices[1] = at(t1);
    count = 2;
}

} // namespace vx::graphics
