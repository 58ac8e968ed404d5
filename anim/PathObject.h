#pragma once
// Bezier paths that clip objects follow, and the path object of a path track.
// Control points are unit coordinates of the path's box (0, 0 its corner 0,
// 1, 1 its corner 2). Each segment keeps 15 samples and the cumulative
// lengths of its 16 chords, so a path position (0..1) means a fraction of the
// curve's length and PointAt and Project allocate nothing.
//
// Segments name their control points by index, so a copied path is whole by
// itself and never points into the path it was copied from.
#include "anim/ClipObject.h"
#include "core/math/Color.h"

#include <cstddef>
#include <vector>

namespace vx::misc::anim {

struct CBezierPoint {
    FloatVector m_OutHandle; // the control point after the anchor
    FloatVector m_InHandle;  // the control point before the anchor
    FloatVector m_Anchor;    // the point the curve passes through
};

struct BezierSegment {
    static constexpr int kSamples = 15;
    std::size_t Start = 0; // control point indices
    std::size_t End = 0;
    FloatVector Samples[kSamples];   // at t = 1/16 .. 15/16, unit coordinates
    float Cumulative[kSamples] = {}; // chord lengths from the start anchor to each sample
    float Length = 0.0f;
};

class CBezierPath {
public:
    CBezierPath();

    void SetClosed(bool closed);
    bool IsClosed() const { return m_Closed; }
    float GetLength() const { return m_Length; }
    const OrientedBox& GetBox() const { return m_Box; }
    void SetBox(const OrientedBox& box) { m_Box = box; }
    std::size_t GetPointCount() const { return m_Points.size(); }
    // Null outside the points.
    const CBezierPoint* GetPoint(std::ptrdiff_t index) const;
    std::size_t GetSegmentCount() const { return m_Segments.size(); }
    const BezierSegment& GetSegment(std::size_t index) const { return m_Segments[index]; }

    // Refused (nothing happens) when the anchor lies outside the unit square.
    void AddPoint(const CBezierPoint& point);
    // The point at a fraction of the length, in the parent's coordinates;
    // (-1, -1) without segments.
    FloatVector PointAt(float k) const;
    // The path position nearest to a point, and the offset from the point to
    // the nearest curve point (unchanged without segments, which give 0).
    float Project(const FloatVector& point, FloatVector* offset = nullptr) const;
    void Render(graphics::CRenderer& renderer, const Color& color) const;
    std::ptrdiff_t IndexOfPoint(const CBezierPoint* point) const;
    std::ptrdiff_t IndexOfSegment(const BezierSegment* segment) const;

    // Editing, for tools (the game never edits a path). Each ends by fitting
    // the box to the curve. Points are given in the parent's coordinates.
    void AddPointAt(const FloatVector& anchor, const FloatVector& outHandle, const FloatVector& inHandle);
    // A point on the curve at k, splitting its segment; false without one.
    bool InsertPointAt(float k);
    void RemovePoint(std::size_t index);
    void RemoveAllPoints();
    void MovePoint(std::size_t index, const FloatVector& anchor, const FloatVector& outHandle,
                   const FloatVector& inHandle);
    // The segment that holds k, or -1.
    std::ptrdiff_t SegmentAt(float k) const;
    // The segment with the chord nearest to a point, or -1.
    std::ptrdiff_t SegmentNear(const FloatVector& point) const;
    // Of the nearest segment, the end whose anchor is nearer (-1 without
    // segments), and the offset from the point to it.
    std::ptrdiff_t NearestControlPoint(const FloatVector& point, FloatVector* offset = nullptr) const;

    FloatVector ToParent(const FloatVector& unit) const;
    FloatVector ToUnit(const FloatVector& parent) const;

private:
    void BuildSegment(BezierSegment& segment) const;
    void AppendSegment(std::size_t start, std::size_t end);
    void SumLength();
    void FitBox();
    // The segments of the points as they are: each to the next, and the last
    // to the first when closed.
    void RebuildSegments();
    // The parent-space start of chord s (0..15) of a segment.
    FloatVector ChordStart(const BezierSegment& segment, int s) const;
    FloatVector ChordEnd(const BezierSegment& segment, int s) const;

    std::vector<CBezierPoint> m_Points;
    std::vector<BezierSegment> m_Segments;
    bool m_Closed = true;
    float m_Length = 0.0f;
    OrientedBox m_Box;
};

class CPathObject final : public CClipObject {
public:
    CPathObject() = default;
    CPathObject(const CPathObject& other) = default;

    void Render(graphics::CRenderer& renderer) override;
    FloatVector GetPosition() const override { return m_Path.GetBox().Position; }
    void SetPosition(const FloatVector& position) override;
    void SetQuad(const FloatQuad& corners) override;
    FloatQuad GetQuad() const override { return m_Path.GetBox().Corners; }
    void ResetQuad() override {}
    void SetRotation(float rotation) override;
    float GetRotation() const override { return m_Path.GetBox().Rotation; }
    void SetColor(const Color&) override {}
    Color GetColor() const override { return Color(); }
    void SetAdditive(bool) override {}
    bool IsAdditive() const override { return false; }
    std::uint32_t GetFlags() const override { return 0; }
    void SetFlags(std::uint32_t) override {}
    OrientedBox GetOrientedBox() const override { return m_Path.GetBox(); }
    // True within 3 units of the curve.
    bool HitTest(const FloatVector& point) const override;
    void LoadFromTrack(const ClipTrack& track, LoadPathHelper& helper) override;
    const char* GetTypeName() const override { return "path"; }
    std::unique_ptr<CClipObject> Clone() const override { return std::make_unique<CPathObject>(*this); }

    const CBezierPath& GetBezierPath() const { return m_Path; }
    CBezierPath& GetBezierPath() { return m_Path; }
    void SetClosed(bool closed) { m_Path.SetClosed(closed); }

private:
    CBezierPath m_Path;
};

} // namespace vx::misc::anim
