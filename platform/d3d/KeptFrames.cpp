#include "platform/d3d/KeptFrames.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace vx::platform::d3d::detail {

namespace {

bool SameCommand(const RecordedFrame& fa, const FrameCommand& a, const RecordedFrame& fb, const FrameCommand& b)
{
    if (a.clear != b.clear) return false;
    if (a.clear)
        return a.color == b.color && a.bounds.left == b.bounds.left && a.bounds.top == b.bounds.top &&
               a.bounds.right == b.bounds.right && a.bounds.bottom == b.bounds.bottom;
    if (a.type != b.type || a.stride != b.stride || a.count - a.first != b.count - b.first || !(a.state == b.state))
        return false;
    const std::size_t skip = static_cast<std::size_t>(a.first) * a.stride;
    return std::memcmp(fa.At(a) + skip, fb.At(b) + static_cast<std::size_t>(b.first) * b.stride,
                       static_cast<std::size_t>(a.count - a.first) * a.stride) == 0;
}

void Unite(RECT& into, const RECT& r)
{
    if (r.right <= r.left || r.bottom <= r.top) return;
    if (into.right <= into.left || into.bottom <= into.top) {
        into = r;
        return;
    }
    into.left = std::min(into.left, r.left);
    into.top = std::min(into.top, r.top);
    into.right = std::max(into.right, r.right);
    into.bottom = std::max(into.bottom, r.bottom);
}

long long Area(const RECT& r)
{
    return static_cast<long long>(std::max<LONG>(0, r.right - r.left)) * std::max<LONG>(0, r.bottom - r.top);
}

// What differs between two frames is kept as a few boxes that do not overlap,
// each redrawn under its own scissor: two small changes far apart cost what
// they cover, not the rectangle spanning both.

// Boxes closer than this merge: a scissor of its own costs a pass over the
// commands, which a strip this narrow does not repay.
constexpr LONG kMergeGap = 16;
constexpr std::size_t kMaxBoxes = 8;

bool Near(const RECT& a, const RECT& b)
{
    return a.left < b.right + kMergeGap && b.left < a.right + kMergeGap && a.top < b.bottom + kMergeGap &&
           b.top < a.bottom + kMergeGap;
}

long long BoxesArea(const std::vector<RECT>& boxes)
{
    long long a = 0;
    for (const RECT& r : boxes) a += Area(r);
    return a;
}

// Where two commands at one place of their frames differ: a batch of sprites
// of one state in which a few moved differs only where those few lie, old
// and new; otherwise the bounds of both.
void ChangedTriangles(const RecordedFrame& fa, const FrameCommand& a, const RecordedFrame& fb, const FrameCommand& b,
                      std::vector<RECT>& boxes)
{
    // More than this many moved and the batch's own bounds serve as well.
    constexpr std::size_t kMostTriangles = 16;
    const UINT count = a.count - a.first;
    if (!a.clear && !b.clear && a.type == D3DPT_TRIANGLELIST && b.type == D3DPT_TRIANGLELIST && a.stride == b.stride &&
        count == b.count - b.first && count % 3 == 0 && a.state == b.state) {
        const std::size_t triangle = static_cast<std::size_t>(a.stride) * 3;
        const BYTE* va = fa.At(a) + static_cast<std::size_t>(a.first) * a.stride;
        const BYTE* vb = fb.At(b) + static_cast<std::size_t>(b.first) * b.stride;
        std::vector<RECT> moved;
        for (UINT t = 0; t < count / 3 && moved.size() <= 2 * kMostTriangles; ++t)
            if (std::memcmp(va + t * triangle, vb + t * triangle, triangle) != 0) {
                moved.push_back(DrawBounds(va + t * triangle, 3, a.stride, fa.width, fa.height));
                moved.push_back(DrawBounds(vb + t * triangle, 3, b.stride, fb.width, fb.height));
            }
        if (moved.size() <= 2 * kMostTriangles) {
            boxes.insert(boxes.end(), moved.begin(), moved.end());
            return;
        }
    }
    boxes.push_back(a.bounds);
    boxes.push_back(b.bounds);
}

} // namespace

bool Meets(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

void MergeBoxes(std::vector<RECT>& boxes)
{
    boxes.erase(std::remove_if(boxes.begin(), boxes.end(), [](const RECT& r) { return Area(r) == 0; }), boxes.end());
    for (;;) {
        std::size_t bestI = 0, bestJ = 0;
        long long bestCost = -1;
        for (std::size_t i = 0; i < boxes.size() && bestCost != 0; ++i)
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                if (Near(boxes[i], boxes[j])) {
                    bestI = i, bestJ = j, bestCost = 0;
                    break;
                }
                if (boxes.size() <= kMaxBoxes) continue;
                RECT u = boxes[i];
                Unite(u, boxes[j]);
                const long long cost = Area(u) - Area(boxes[i]) - Area(boxes[j]);
                if (bestCost < 0 || cost < bestCost) bestI = i, bestJ = j, bestCost = cost;
            }
        if (bestCost < 0) return;
        Unite(boxes[bestI], boxes[bestJ]);
        boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(bestJ));
    }
}

bool MostOf(const std::vector<RECT>& boxes, UINT width, UINT height)
{
    return BoxesArea(boxes) * 4 >= static_cast<long long>(width) * height * 3;
}

// Commands equal from the start and from the end pair up; between them,
// frames of as many commands pair up one by one. Where one frame has
// commands the other lacks (a sprite appears or goes), the two are walked
// side by side and brought back in step at the nearest pair of equal
// commands: what one frame has alone counts with its bounds, and a pair that
// differs as at one place. Any such pairing keeps every pixel outside the
// boxes drawn by the same commands in the same order; the nearest one keeps
// the boxes small where a layer over the whole target lies between the
// changes.
std::vector<RECT> FrameDamage(const RecordedFrame& now, const RecordedFrame& shown)
{
    const std::size_t n = now.commands.size(), m = shown.commands.size();
    std::size_t head = 0, tail = 0;
    while (head < n && head < m && SameCommand(now, now.commands[head], shown, shown.commands[head])) ++head;
    while (tail < n - head && tail < m - head &&
           SameCommand(now, now.commands[n - 1 - tail], shown, shown.commands[m - 1 - tail]))
        ++tail;
    std::vector<RECT> boxes;
    if (n == m) {
        for (std::size_t i = head; i < n - tail; ++i)
            if (!SameCommand(now, now.commands[i], shown, shown.commands[i]))
                ChangedTriangles(now, now.commands[i], shown, shown.commands[i], boxes);
        MergeBoxes(boxes);
        return boxes;
    }
    // How far ahead a step looks for equal commands (changed ones on both
    // sides, and a run that only one frame has, such as a panel's sprites),
    // and how many looks a frame may take: a frame that changes everything
    // costs no more than this.
    constexpr std::size_t kLookAhead = 8;
    constexpr std::size_t kLongestRun = 64;
    constexpr std::size_t kMostLooks = 4096;
    const std::size_t nEnd = n - tail, mEnd = m - tail;
    std::size_t i = head, j = head, looks = 0;
    const auto same = [&](std::size_t a, std::size_t b) {
        ++looks;
        return SameCommand(now, now.commands[a], shown, shown.commands[b]);
    };
    while (i < nEnd && j < mEnd && looks < kMostLooks) {
        if (same(i, j)) {
            ++i;
            ++j;
            continue;
        }
        // The nearest pair that agrees after skipping a commands of `now` and
        // b of `shown`; of equal distances, the even skip first (one command
        // changed in place).
        std::size_t skipNow = 0, skipShown = 0;
        bool found = false;
        const auto tryPair = [&](std::size_t a, std::size_t b) {
            if (found || i + a >= nEnd || j + b >= mEnd) return;
            if (same(i + a, j + b)) {
                skipNow = a;
                skipShown = b;
                found = true;
            }
        };
        for (std::size_t d = 1; d <= 2 * kLookAhead && !found && looks < kMostLooks; ++d)
            for (std::size_t spread = d % 2; spread <= d && !found; spread += 2) {
                if ((d + spread) / 2 > kLookAhead) break;
                tryPair((d + spread) / 2, (d - spread) / 2);
                if (spread > 0) tryPair((d - spread) / 2, (d + spread) / 2);
            }
        for (std::size_t d = kLookAhead + 1; d <= kLongestRun && !found && looks < kMostLooks; ++d) {
            tryPair(d, 0);
            tryPair(0, d);
        }
        if (!found) {
            ChangedTriangles(now, now.commands[i], shown, shown.commands[j], boxes);
            ++i;
            ++j;
            continue;
        }
        // A command skipped on both sides changed in place; the rest were
        // added or removed.
        for (; skipNow > 0 && skipShown > 0; --skipNow, --skipShown, ++i, ++j)
            ChangedTriangles(now, now.commands[i], shown, shown.commands[j], boxes);
        for (; skipNow > 0; --skipNow, ++i) boxes.push_back(now.commands[i].bounds);
        for (; skipShown > 0; --skipShown, ++j) boxes.push_back(shown.commands[j].bounds);
    }
    for (; i < nEnd; ++i) boxes.push_back(now.commands[i].bounds);
    for (; j < mEnd; ++j) boxes.push_back(shown.commands[j].bounds);
    MergeBoxes(boxes);
    return boxes;
}

RECT DrawBounds(const BYTE* vertices, UINT count, UINT stride, UINT width, UINT height)
{
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (UINT i = 0; i < count; ++i) {
        float p[2];
        std::memcpy(p, vertices + static_cast<std::size_t>(i) * stride, sizeof p);
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]))
            return RECT{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
        x0 = std::min(x0, p[0]);
        x1 = std::max(x1, p[0]);
        y0 = std::min(y0, p[1]);
        y1 = std::max(y1, p[1]);
    }
    auto clampTo = [](float v, UINT limit) {
        return static_cast<LONG>(std::clamp(v, 0.0f, static_cast<float>(limit)));
    };
    return RECT{clampTo(std::floor(x0) - 1.0f, width), clampTo(std::floor(y0) - 1.0f, height),
                clampTo(std::ceil(x1) + 2.0f, width), clampTo(std::ceil(y1) + 2.0f, height)};
}

long LastCover(const BYTE* vertices, UINT count, UINT stride, UINT width, UINT height)
{
    auto at = [&](UINT i, UINT k) {
        float f;
        std::memcpy(&f, vertices + static_cast<std::size_t>(i) * stride + k * 4, sizeof f);
        return f;
    };
    for (long first = static_cast<long>(count) - 6; first >= 0; first -= 3) {
        const UINT v = static_cast<UINT>(first);
        float x0 = at(v, 0), x1 = x0, y0 = at(v, 1), y1 = y0;
        for (UINT i = v + 1; i < v + 6; ++i) {
            x0 = std::min(x0, at(i, 0));
            x1 = std::max(x1, at(i, 0));
            y0 = std::min(y0, at(i, 1));
            y1 = std::max(y1, at(i, 1));
        }
        // Pixel centres lie on integers: the rectangle must hold every one.
        if (!(x0 <= -0.25f && y0 <= -0.25f && x1 >= static_cast<float>(width) - 0.75f &&
              y1 >= static_cast<float>(height) - 0.75f))
            continue;
        // Each triangle on three corners, the two sharing a diagonal.
        int corners[2] = {0, 0};
        bool onCorners = true;
        for (UINT i = 0; i < 6 && onCorners; ++i) {
            const float x = at(v + i, 0), y = at(v + i, 1);
            onCorners = (x == x0 || x == x1) && (y == y0 || y == y1);
            corners[i / 3] |= 1 << ((x == x1 ? 1 : 0) + (y == y1 ? 2 : 0));
        }
        const int shared = corners[0] & corners[1];
        if (onCorners && std::popcount(static_cast<unsigned>(corners[0])) == 3 &&
            std::popcount(static_cast<unsigned>(corners[1])) == 3 && (shared == 0b1001 || shared == 0b0110))
            return first;
    }
    return -1;
}

bool VerticesOpaque(UINT count, const BYTE* vertices, UINT stride, DWORD fvf)
{
    if (!(fvf & D3DFVF_DIFFUSE)) return true;
    UINT at = 16;
    if (fvf & D3DFVF_PSIZE) at += 4;
    if (!vertices || stride < at + 4) return false;
    for (UINT i = 0; i < count; ++i)
        if (vertices[static_cast<std::size_t>(i) * stride + at + 3] != 0xFF) return false;
    return true;
}

bool SourceOverIsCopy(const DrawState& d)
{
    if (d.separate || d.srcBlend != D3DBLEND_SRCALPHA || d.destBlend != D3DBLEND_INVSRCALPHA ||
        d.blendOp != D3DBLENDOP_ADD || d.shader || d.stage[1].colorOp != D3DTOP_DISABLE)
        return false;
    // Stage 0's alpha is the texture's, the vertices', or their product.
    auto plain = [](DWORD arg) { return arg == D3DTA_TEXTURE || arg == D3DTA_DIFFUSE || arg == D3DTA_CURRENT; };
    const DWORD op = d.stage[0].alphaOp;
    const DWORD a1 = d.stage[0].alphaArg1, a2 = d.stage[0].alphaArg2;
    return (op == D3DTOP_MODULATE && plain(a1) && plain(a2)) || (op == D3DTOP_SELECTARG1 && plain(a1)) ||
           (op == D3DTOP_SELECTARG2 && plain(a2));
}

bool Replaces(const DrawState& d, bool opaqueSource)
{
    if (d.shader || (d.colorWrite & 0x7) != 0x7 || (d.alphaTest && d.alphaFunc != D3DCMP_ALWAYS) ||
        (d.cull != D3DCULL_NONE))
        return false;
    if (!d.blendEnable) return true;
    return opaqueSource && SourceOverIsCopy(d);
}

std::vector<FrameCommand> CutCovered(RecordedFrame& frame, UINT width, UINT height)
{
    auto& commands = frame.commands;
    for (std::size_t i = commands.size(); i-- > 0;) {
        FrameCommand& c = commands[i];
        if (c.clear) {
            if (c.bounds.left != 0 || c.bounds.top != 0 || static_cast<UINT>(c.bounds.right) != width ||
                static_cast<UINT>(c.bounds.bottom) != height)
                continue;
        } else {
            if (c.type != D3DPT_TRIANGLELIST || c.count < 6) continue;
            const long first = LastCover(frame.At(c), c.count, c.stride, width, height);
            if (first < 0) continue;
            // Untextured, the texture stage reads white: the vertices alone give the alpha.
            const bool textured = c.state.stage[0].content != 0;
            const BYTE* pair = frame.At(c) + static_cast<std::size_t>(first) * c.stride;
            const bool opaqueSource = (!textured || c.textureOpaque) && VerticesOpaque(6, pair, c.stride, c.state.fvf);
            if (!Replaces(c.state, opaqueSource)) continue;
            if (textured &&
                (c.state.stage[0].addressU == D3DTADDRESS_BORDER || c.state.stage[0].addressV == D3DTADDRESS_BORDER))
                continue;
            c.first = static_cast<UINT>(first);
        }
        const auto hidden = commands.begin() + static_cast<std::ptrdiff_t>(i);
        std::vector<FrameCommand> cut(commands.begin(), hidden);
        commands.erase(commands.begin(), hidden);
        return cut;
    }
    return {};
}

SwapProbe JudgeSwap(const std::vector<BYTE>& before, const std::vector<BYTE>& after, const std::vector<BYTE>& last)
{
    if (after != before) return SwapProbe::NotKept;
    bool oneColour = true;
    for (std::size_t i = 4; i + 4 <= before.size() && oneColour; i += 4)
        oneColour = std::memcmp(&before[i], &before[0], 4) == 0;
    return !oneColour && !last.empty() && before != last ? SwapProbe::Kept : SwapProbe::Unknown;
}

FrameCommand& KeptFrames::Record(const FrameCommand& command, const BYTE* vertices, std::size_t bytes)
{
    FrameCommand& c = m_Recorded.commands.emplace_back(command);
    c.offset = m_Recorded.vertices.size();
    if (bytes) m_Recorded.vertices.insert(m_Recorded.vertices.end(), vertices, vertices + bytes);
    return c;
}

void KeptFrames::ClearRecorded()
{
    m_Recorded.commands.clear();
    m_Recorded.vertices.clear();
}

KeptFrames::Decision KeptFrames::Resolve(UINT width, UINT height, bool compare, bool needPixels, bool offScreen,
                                         const BufferAge& age)
{
    Decision d;
    d.cut = CutCovered(m_Recorded, width, height);
    RecordedFrame& now = m_Recorded;
    now.width = width;
    now.height = height;
    const bool comparable = compare && m_ShownValid && m_Shown.width == now.width && m_Shown.height == now.height;
    std::vector<RECT> damage;
    if (comparable) damage = FrameDamage(now, m_Shown);
    // An equal picture stays on screen; a read needs it in the buffer.
    d.changes = !comparable || !damage.empty();
    if (!d.changes && !needPixels) return d;
    // What the back buffer lacks: the new boxes, and those of the pictures
    // shown since the one it holds.
    std::vector<RECT> redraw = damage;
    bool whole = !comparable || !DamageSince(BackBufferHolds(offScreen, age), redraw);
    if (!whole) {
        MergeBoxes(redraw);
        whole = MostOf(redraw, now.width, now.height);
    }
    d.redraw = whole ? Redraw::Everything : redraw.empty() ? Redraw::Nothing : Redraw::Boxes;
    if (d.redraw == Redraw::Boxes) d.boxes = std::move(redraw);
    if (d.changes) {
        m_PresentParts = comparable && !MostOf(damage, now.width, now.height);
        m_PresentBoxes = damage;
        NewPicture(std::move(damage), !comparable);
    }
    m_BackHolds = static_cast<std::int64_t>(m_Picture);
    return d;
}

void KeptFrames::Keep()
{
    std::swap(m_Recorded, m_Shown);
    ClearRecorded();
    m_ShownValid = true;
}

std::vector<RECT> KeptFrames::Present(bool drawn)
{
    if (!m_ShownValid && drawn) {
        NewPicture({}, true);
        m_PresentParts = false;
    }
    std::vector<RECT> boxes;
    if (m_PresentParts) boxes.swap(m_PresentBoxes);
    m_PresentParts = false;
    m_PresentBoxes.clear();
    return boxes;
}

void KeptFrames::Swapped()
{
    m_SwapPictures.push_back(m_Picture);
    while (m_SwapPictures.size() > 6) m_SwapPictures.pop_front();
    m_BackHolds = kAfterSwap;
}

void KeptFrames::BufferChanged()
{
    ForgetShown();
    m_BackHolds = kUnknown;
}

void KeptFrames::Reset()
{
    ForgetShown();
    m_History.clear();
    m_SwapPictures.clear();
    m_BackHolds = kUnknown;
    m_PresentParts = false;
}

std::int64_t KeptFrames::BackBufferHolds(bool offScreen, const BufferAge& age)
{
    if (!m_ShownValid) return kUnknown;
    // The off-screen back buffer is never swapped.
    if (offScreen) return static_cast<std::int64_t>(m_Picture);
    if (m_BackHolds == kAfterSwap) {
        const int a = age();
        const std::size_t swaps = m_SwapPictures.size();
        if (a <= 0 || static_cast<std::size_t>(a) > swaps)
            m_BackHolds = kUnknown;
        else
            m_BackHolds = static_cast<std::int64_t>(m_SwapPictures[swaps - static_cast<std::size_t>(a)]);
    }
    return m_BackHolds;
}

bool KeptFrames::DamageSince(std::int64_t held, std::vector<RECT>& boxes) const
{
    if (held < 0 || static_cast<std::uint64_t>(held) > m_Picture) return false;
    for (std::uint64_t p = static_cast<std::uint64_t>(held) + 1; p <= m_Picture; ++p) {
        auto d = std::find_if(m_History.begin(), m_History.end(), [p](const Damage& h) { return h.picture == p; });
        if (d == m_History.end() || d->whole) return false;
        boxes.insert(boxes.end(), d->boxes.begin(), d->boxes.end());
    }
    return true;
}

void KeptFrames::NewPicture(std::vector<RECT> damage, bool whole)
{
    ++m_Picture;
    m_History.push_back(Damage{m_Picture, std::move(damage), whole});
    // Drivers hand back buffers a few presents old at most.
    while (m_History.size() > 6) m_History.pop_front();
}

} // namespace vx::platform::d3d::detail
