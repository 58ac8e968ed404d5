/*
 * Measures and edits chains of cubic curves by length rather than by curve parameter. Control
 * points live in unit coordinates of a box, and ToParent and ToUnit convert between those and the
 * parent's space, where distances are taken. BuildSegment turns a pair of points into samples and
 * running chord lengths, and SumLength adds up the segments; PointAt, Project and the searches
 * then read these tables. An edit changes the points, rebuilds the segments and only then calls
 * FitBox, which needs current samples. CPathObject wraps such a path as a clip object and fills it
 * from a track.
 */
#include "anim/PathObject.h"

#include "core/math/Geometry.h"
#include "core/math/Rect.h"
#include "graphics/Renderer.h"

#include <algorithm>

namespace vx::misc::anim {

namespace {

float Distance(const FloatVector& a, const FloatVector& b) { return (b - a).Length(); }

} // namespace

// Starts with a box 1 wide and 1 high, since a box without area could not map a parent point back
// to unit coordinates.
CBezierPath::CBezierPath() { m_Box.Corners = FloatQuad(0.0f, 0.0f, 1.0f, 1.0f); }

const CBezierPoint* CBezierPath::GetPoint(std::ptrdiff_t index) const
{
    if (index < 0 || std::size_t(index) >= m_Points.size()) return nullptr;
    return &m_Points[std::size_t(index)];
}

FloatVector CBezierPath::ToParent(const FloatVector& unit) const { return MapUnitPointToQuad(m_Box.WorldQuad(), unit); }

FloatVector CBezierPath::ToUnit(const FloatVector& parent) const
{
    return MapQuadPointToUnit(m_Box.WorldQuad(), parent);
}

// Measures in the parent's space, because the unit box may be stretched unevenly and unit
// distances would then be wrong. The samples are stored as unit coordinates so that they follow
// the box when it moves, while the lengths stay in parent units.
void CBezierPath::BuildSegment(BezierSegment& segment) const
{
    const CBezierPoint& s = m_Points[segment.Start];
    const CBezierPoint& e = m_Points[segment.End];
    const FloatVector a = ToParent(s.m_Anchor);
    const FloatVector b = ToParent(e.m_Anchor);
    const FloatVector c1 = ToParent(s.m_OutHandle);
    const FloatVector c2 = ToParent(e.m_InHandle);
    FloatVector previous = a;
    float sum = 0.0f;
    for (int q = 1; q <= BezierSegment::kSamples; ++q) {
        // The divisor is kSamples + 1: 15 samples cut the curve into 16 chords, so the two numbers
        // must change together.
        const FloatVector sample = BezierPoint(a, b, c1, c2, float(q) / 16.0f);
        sum += Distance(previous, sample);
        previous = sample;
        segment.Samples[q - 1] = ToUnit(sample);
        segment.Cumulative[q - 1] = sum;
    }
    // The sixteenth chord, from the last sample to the end anchor, has no Cumulative entry of its
    // own; PointAt uses Length as its end.
    segment.Length = sum + Distance(previous, b);
}

void CBezierPath::AppendSegment(std::size_t start, std::size_t end)
{
    BezierSegment segment;
    segment.Start = start;
    segment.End = end;
    BuildSegment(segment);
    m_Segments.push_back(segment);
}

void CBezierPath::SumLength()
{
    m_Length = 0.0f;
    for (const BezierSegment& s : m_Segments) m_Length += s.Length;
}

// Adds to the segments in place instead of rebuilding them, and leaves the box alone. Only the
// anchor is range-checked; the handles may lie outside the unit square.
void CBezierPath::AddPoint(const CBezierPoint& point)
{
    const FloatVector& a = point.m_Anchor;
    // Written as a negated "inside" test so that a NaN coordinate is refused too.
    if (!(a.X >= 0.0f && a.X <= 1.0f && a.Y >= 0.0f && a.Y <= 1.0f)) return;
    m_Points.push_back(point);
    const std::size_t n = m_Points.size();
    if (n < 2) return;
    // The closing segment is the last one and ends at point 0, so it goes before the new point is
    // linked. Adding a third point to a closed path turns 0-1, 1-0 into 0-1, 1-2, 2-0.
    if (m_Closed && !m_Segments.empty()) m_Segments.pop_back();
    AppendSegment(n - 2, n - 1);
    if (m_Closed) AppendSegment(n - 1, 0);
    SumLength();
}

// Adds or drops just the closing segment, and does so only when the state changes. With fewer than
// two points there is no segment to touch and only the flag is stored; AddPoint makes the closing
// segment later.
void CBezierPath::SetClosed(bool closed)
{
    if (m_Closed && !closed && !m_Segments.empty()) {
        m_Segments.pop_back();
        FitBox();
    } else if (!m_Closed && closed && m_Points.size() >= 2) {
        AppendSegment(m_Points.size() - 1, 0);
        FitBox();
    }
    m_Closed = closed;
    SumLength();
}

// Shrinks or grows the box to the curve without moving the curve in the parent's space. The extent
// comes from anchors and samples, not handles, so handles can end up outside 0..1.
void CBezierPath::FitBox()
{
    if (m_Points.empty()) return;
    FloatVector lo = ToParent(m_Points[0].m_Anchor);
    FloatVector hi = lo;
    auto take = [&](const FloatVector& p) {
        lo = {std::min(lo.X, p.X), std::min(lo.Y, p.Y)};
        hi = {std::max(hi.X, p.X), std::max(hi.Y, p.Y)};
    };
    for (const BezierSegment& s : m_Segments) {
        take(ToParent(m_Points[s.Start].m_Anchor));
        take(ToParent(m_Points[s.End].m_Anchor));
        for (const FloatVector& sample : s.Samples) take(ToParent(sample));
    }
    const FloatVector size = hi - lo;
    // A single point or a straight horizontal or vertical path has no usable extent in one
    // direction, and dividing by it below would fail. The old box stays, and the points stay valid
    // in it.
    if (size.X < 0.001f || size.Y < 0.001f) return;
    auto toRect = [&](const FloatVector& unit) {
        const FloatVector p = ToParent(unit);
        return FloatVector((p.X - lo.X) / size.X, (p.Y - lo.Y) / size.Y);
    };
    // Must run before m_Box changes, as toRect still reads the points through the old box. With
    // lo.X = 10 and a width of 20, a parent X of 15 becomes 0.25.
    for (CBezierPoint& p : m_Points) {
        p.m_Anchor = toRect(p.m_Anchor);
        p.m_OutHandle = toRect(p.m_OutHandle);
        p.m_InHandle = toRect(p.m_InHandle);
    }
    // The corners are kept relative to the position. An extent from (10, 20) to (30, 60) gives
    // position (20, 40) and corners that start at (-10, -20) with size 20 by 40. The extent was
    // taken along the parent's axes, so the rotation becomes 0.
    const FloatVector centre = lo + size * 0.5f;
    m_Box.Position = centre;
    m_Box.Corners = FloatQuad(lo.X - centre.X, lo.Y - centre.Y, size.X, size.Y);
    m_Box.Rotation = 0.0f;
    // The stored samples are still unit coordinates of the old box, so they are computed anew.
    for (BezierSegment& s : m_Segments) BuildSegment(s);
    SumLength();
}

// Chord s runs from sample s - 1 to sample s, with the segment's anchors standing in at the outer
// ends: chord 0 starts at the start anchor, chord 15 ends at the end anchor.
FloatVector CBezierPath::ChordStart(const BezierSegment& segment, int s) const
{
    return s == 0 ? ToParent(m_Points[segment.Start].m_Anchor) : ToParent(segment.Samples[s - 1]);
}

FloatVector CBezierPath::ChordEnd(const BezierSegment& segment, int s) const
{
    return s == BezierSegment::kSamples ? ToParent(m_Points[segment.End].m_Anchor) : ToParent(segment.Samples[s]);
}

// Walks the segments to the one that holds the distance, then its chords, and turns the share of
// the chord into a curve parameter. The result is evaluated on the curve itself, not on the chord.
FloatVector CBezierPath::PointAt(float k) const
{
    k = ClampFloat(k, 0.0f, 1.0f);
    const float d = k * m_Length;
    float before = 0.0f;
    for (const BezierSegment& segment : m_Segments) {
        // A distance exactly on a joint belongs to the earlier segment. SumLength adds the lengths
        // in this same order, so k = 1 reaches the end of the last segment.
        if (d <= before + segment.Length) {
            const float local = d - before;
            for (int s = 0; s <= BezierSegment::kSamples; ++s) {
                const float from = s == 0 ? 0.0f : segment.Cumulative[s - 1];
                const float to = s == BezierSegment::kSamples ? segment.Length : segment.Cumulative[s];
                // The small tolerance absorbs rounding in the subtraction above, which could put
                // local just past the last chord; t is clamped for the same reason.
                if (local <= to + 0.001f) {
                    const float part = to > from ? (local - from) / (to - from) : 0.0f;
                    // Halfway along chord 3, part is 0.5 and t is 3.5 / 16 = 0.21875.
                    const float t = ClampFloat((part + float(s)) / 16.0f, 0.0f, 1.0f);
                    const CBezierPoint& a = m_Points[segment.Start];
                    const CBezierPoint& b = m_Points[segment.End];
                    return BezierPoint(ToParent(a.m_Anchor), ToParent(b.m_Anchor), ToParent(a.m_OutHandle),
                                       ToParent(b.m_InHandle), t);
                }
            }
            return {-1.0f, -1.0f};
        }
        before += segment.Length;
    }
    return {-1.0f, -1.0f};
}

// Tests the point against each chord, so the result is as fine as the chords are.
float CBezierPath::Project(const FloatVector& point, FloatVector* offset) const
{
    if (m_Segments.empty()) return 0.0f;
    const FloatVector start = ToParent(m_Points[m_Segments[0].Start].m_Anchor);
    float best = Distance(point, start);
    float result = 0.0f;
    FloatVector bestOffset = start - point;
    float before = 0.0f;
    for (const BezierSegment& segment : m_Segments) {
        for (int s = 0; s <= BezierSegment::kSamples; ++s) {
            const FloatVector a = ChordStart(segment, s);
            const FloatVector near = ClosestPointOnSegment(a, ChordEnd(segment, s), point);
            const float distance = Distance(point, near);
            // On a tie the earlier place wins. Near the joint of a closed path, the start anchor
            // therefore gives 0 and not 1.
            if (distance < best) {
                best = distance;
                bestOffset = near - point;
                const float along = s == 0 ? 0.0f : segment.Cumulative[s - 1];
                // With 60 units of earlier segments, a chord that starts 10 into this one, a hit 5
                // along it and a total of 100, the position is 0.75.
                result = m_Length > 0.0f ? (before + along + Distance(a, near)) / m_Length : 0.0f;
            }
        }
        before += segment.Length;
    }
    if (offset) *offset = bestOffset;
    return result;
}

void CBezierPath::Render(graphics::CRenderer& renderer, const Color& color) const
{
    for (const BezierSegment& segment : m_Segments)
        for (int s = 0; s <= BezierSegment::kSamples; ++s)
            renderer.DrawLine(ChordStart(segment, s), ChordEnd(segment, s), color);
    for (const CBezierPoint& p : m_Points) {
        const FloatVector a = ToParent(p.m_Anchor);
        renderer.DrawRect(FloatRect(a.X - 2.0f, a.Y - 2.0f, 4.0f, 4.0f), color);
    }
}

// Compares addresses, not values: a copy of a point gives -1, and a pointer taken before an edit
// may no longer match, since the vector can move its elements.
std::ptrdiff_t CBezierPath::IndexOfPoint(const CBezierPoint* point) const
{
    for (std::size_t i = 0; i < m_Points.size(); ++i)
        if (&m_Points[i] == point) return std::ptrdiff_t(i);
    return -1;
}

std::ptrdiff_t CBezierPath::IndexOfSegment(const BezierSegment* segment) const
{
    for (std::size_t i = 0; i < m_Segments.size(); ++i)
        if (&m_Segments[i] == segment) return std::ptrdiff_t(i);
    return -1;
}

void CBezierPath::RebuildSegments()
{
    m_Segments.clear();
    const std::size_t n = m_Points.size();
    for (std::size_t i = 0; i + 1 < n; ++i) AppendSegment(i, i + 1);
    if (m_Closed && n >= 2) AppendSegment(n - 1, 0);
    SumLength();
}

// The unit coordinates are taken in the present box and may fall outside 0..1, which AddPoint
// would refuse; FitBox then brings the anchors inside, unless the curve is too flat to fit.
void CBezierPath::AddPointAt(const FloatVector& anchor, const FloatVector& outHandle, const FloatVector& inHandle)
{
    m_Points.push_back({ToUnit(outHandle), ToUnit(inHandle), ToUnit(anchor)});
    RebuildSegments();
    FitBox();
}

std::ptrdiff_t CBezierPath::SegmentAt(float k) const
{
    const float d = ClampFloat(k, 0.0f, 1.0f) * m_Length;
    float before = 0.0f;
    for (std::size_t i = 0; i < m_Segments.size(); ++i) {
        if (d <= before + m_Segments[i].Length) return std::ptrdiff_t(i);
        before += m_Segments[i].Length;
    }
    return -1;
}

// Shortens the two handles that face the new point by the share of the segment on their side, and
// gives the new point handles that lie on its anchor.
bool CBezierPath::InsertPointAt(float k)
{
    const std::ptrdiff_t index = SegmentAt(k);
    if (index < 0) return false;
    const BezierSegment& segment = m_Segments[std::size_t(index)];
    float before = 0.0f;
    for (std::ptrdiff_t i = 0; i < index; ++i) before += m_Segments[std::size_t(i)].Length;
    // The share of the segment's length before k. If the segment starts at 60 of 100 and is 40
    // long, k = 0.7 gives 0.25: the start handle keeps a quarter, the end handle three quarters.
    const float f = segment.Length > 0.0f ? (ClampFloat(k, 0.0f, 1.0f) * m_Length - before) / segment.Length : 0.0f;
    // Taken before the handles change, because PointAt evaluates the curve from them.
    const FloatVector at = ToUnit(PointAt(k));
    CBezierPoint& start = m_Points[segment.Start];
    CBezierPoint& end = m_Points[segment.End];
    start.m_OutHandle = start.m_Anchor + (start.m_OutHandle - start.m_Anchor) * f;
    end.m_InHandle = end.m_Anchor + (end.m_InHandle - end.m_Anchor) * (1.0f - f);
    // Between the segment's ends: after the start, or at the end for the closing segment.
    const std::size_t position = segment.End == 0 ? m_Points.size() : segment.End;
    // The references to the segment and its points are not to be used from here on: the insert can
    // move the points, and the rebuild clears the segments.
    m_Points.insert(m_Points.begin() + std::ptrdiff_t(position), CBezierPoint{at, at, at});
    RebuildSegments();
    FitBox();
    return true;
}

void CBezierPath::RemovePoint(std::size_t index)
{
    if (index >= m_Points.size()) return;
    m_Points.erase(m_Points.begin() + std::ptrdiff_t(index));
    RebuildSegments();
    FitBox();
}

// The box and the closed flag are kept, as FitBox returns at once without points.
void CBezierPath::RemoveAllPoints()
{
    m_Points.clear();
    m_Segments.clear();
    m_Length = 0.0f;
    FitBox();
}

void CBezierPath::MovePoint(std::size_t index, const FloatVector& anchor, const FloatVector& outHandle,
                            const FloatVector& inHandle)
{
    if (index >= m_Points.size()) return;
    m_Points[index] = {ToUnit(outHandle), ToUnit(inHandle), ToUnit(anchor)};
    RebuildSegments();
    FitBox();
}

// The first chord is taken whatever its distance, so -1 means that there are no segments. Equal
// distances keep the earlier segment, for instance at a shared anchor.
std::ptrdiff_t CBezierPath::SegmentNear(const FloatVector& point) const
{
    std::ptrdiff_t best = -1;
    float bestDistance = 0.0f;
    for (std::size_t i = 0; i < m_Segments.size(); ++i) {
        for (int s = 0; s <= BezierSegment::kSamples; ++s) {
            const FloatVector near =
                ClosestPointOnSegment(ChordStart(m_Segments[i], s), ChordEnd(m_Segments[i], s), point);
            const float distance = Distance(point, near);
            if (best < 0 || distance < bestDistance) {
                best = std::ptrdiff_t(i);
                bestDistance = distance;
            }
        }
    }
    return best;
}

// Looks only at the ends of the nearest segment, so an anchor of another segment may be closer. A
// tie goes to the start, and the offset is left untouched when -1 is returned.
std::ptrdiff_t CBezierPath::NearestControlPoint(const FloatVector& point, FloatVector* offset) const
{
    const std::ptrdiff_t segment = SegmentNear(point);
    if (segment < 0) return -1;
    const BezierSegment& s = m_Segments[std::size_t(segment)];
    const FloatVector a = ToParent(m_Points[s.Start].m_Anchor);
    const FloatVector b = ToParent(m_Points[s.End].m_Anchor);
    const bool start = Distance(point, a) <= Distance(point, b);
    if (offset) *offset = (start ? a : b) - point;
    return std::ptrdiff_t(start ? s.Start : s.End);
}

void CPathObject::Render(graphics::CRenderer& renderer)
{
    if (IsVisible()) m_Path.Render(renderer, Color(255, 255, 0));
}

// Changes one part of a copy of the box and puts it back. The samples need no rebuild, being unit
// coordinates of that box.
void CPathObject::SetPosition(const FloatVector& position)
{
    OrientedBox box = m_Path.GetBox();
    box.Position = position;
    m_Path.SetBox(box);
}

void CPathObject::SetQuad(const FloatQuad& corners)
{
    OrientedBox box = m_Path.GetBox();
    box.Corners = corners;
    m_Path.SetBox(box);
}

void CPathObject::SetRotation(float rotation)
{
    OrientedBox box = m_Path.GetBox();
    box.Rotation = rotation;
    m_Path.SetBox(box);
}

bool CPathObject::HitTest(const FloatVector& point) const
{
    // Project leaves the offset as it is when there are no segments, so its value would say
    // nothing about a hit.
    if (m_Path.GetSegmentCount() == 0) return false;
    FloatVector offset;
    m_Path.Project(point, &offset);
    // Compares squares to avoid the root: an offset of (2, 2) gives 8 and hits, (3, 1) gives 10
    // and misses.
    return offset.X * offset.X + offset.Y * offset.Y <= 9.0f;
}

void CPathObject::LoadFromTrack(const ClipTrack& track, LoadPathHelper& helper)
{
    CClipObject::LoadFromTrack(track, helper);
    const PathTrackData& data = track.Path();
    // Set before the points arrive: on a path with two or more points, a change of the flag would
    // refit the box.
    m_Path.SetClosed(data.Closed != 0);
    const ClipPathPoint* points = data.Points();
    for (int i = 0; i < data.PointCount; ++i) {
        CBezierPoint p;
        p.m_Anchor = points[i].Anchor;
        p.m_OutHandle = points[i].OutHandle;
        p.m_InHandle = points[i].InHandle;
        // A point whose anchor is outside the unit square is dropped here, so the path can hold
        // fewer points than the track.
        m_Path.AddPoint(p);
    }
}

} // namespace vx::misc::anim
