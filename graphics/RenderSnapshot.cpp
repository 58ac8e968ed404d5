/*
 * Collects what one frame draws and writes it out as a text report. Begin makes an empty record;
 * while it exists, the texture, blend and draw callbacks add to its totals, per-surface figures
 * and log lines, and without it they do nothing. A draw is charged to the surface of the latest
 * texture change, so the callbacks must come in drawing order. OnSnapshotWrite fetches the folder
 * and the time, and Write takes the record away, which ends the recording whether or not the file
 * succeeds.
 */
#include "graphics/RenderSnapshot.h"

#include "core/log/Log.h"
#include "core/text/Format.h"
#include "graphics/RenderVertex.h"
#include "graphics/ReportFile.h"
#include "graphics/SnapshotSurfaces.h"

#include <cmath>
#include <cstdio>

namespace vx::graphics {

namespace {

constexpr const char* kChannel = "graphics";

// Heron's formula; 0 for a degenerate or non-finite triangle.
float TriangleArea(float x0, float y0, float x1, float y1, float x2, float y2)
{
    const float a = std::hypot(x1 - x0, y1 - y0);
    const float b = std::hypot(x2 - x1, y2 - y1);
    const float c = std::hypot(x0 - x2, y0 - y2);
    const float s = (a + b + c) * 0.5f;
    // Sides 3, 4 and 5 give s = 6 and q = 6 * 3 * 2 * 1 = 36, so the area is 6. Rounding can push
    // q just below zero for a flat triangle; the test below then returns 0 where the root would be
    // NaN.
    const float q = s * (s - a) * (s - b) * (s - c);
    return std::isfinite(q) && q > 0.0f ? std::sqrt(q) : 0.0f;
}

// Float totals reach the report as whole numbers.
unsigned Whole(float v)
{
    // The negated comparison also catches NaN. Both limits are tested before the cast, because
    // converting a float outside the range of unsigned is undefined. 12.9 becomes 12.
    if (!(v > 0.0f)) return 0;
    if (v >= 4294967295.0f) return 4294967295u;
    return static_cast<unsigned>(v);
}

} // namespace

// The state of one recording. Surfaces stays in order of first use, and a surface's index plus one
// is its # in both the log and the list.
struct RenderSnapshot::Record {
    struct Used {
        SnapshotSurface Surface;
        int Changes = 0;
        float Pixels = 0.0f;
        float Texels = 0.0f;
        int Vertices = 0;
    };
    std::vector<Used> Surfaces;
    std::vector<std::string> Log;
    int TextureChanges = 0;
    int BlendChanges = 0;
    // A surface's memory is added once, at its first use, however often it is selected again.
    int VideoMemory = 0;
    int Triangles = 0;
    float Pixels = 0.0f;
    // Counts changes back to a surface used earlier in the frame: the order A, B, A gives 1, as
    // drawing both A batches together would save one change.
    int SubOptimal = 0;
    float Texels = 0.0f;
    // An index and not a pointer, because Surfaces may move its elements as it grows; -1 until the
    // first texture change.
    int Current = -1;
};

RenderSnapshot::RenderSnapshot() : m_Resolver(SnapshotSurfaceOf), m_Clock([] { return std::time(nullptr); }) {}

// Defined where Record is complete, which unique_ptr needs in order to delete it.
RenderSnapshot::~RenderSnapshot() = default;

// A record still in progress is discarded.
void RenderSnapshot::Begin() { m_Record = std::make_unique<Record>(); }

void RenderSnapshot::OnTextureChange(d3d::IDirect3DTexture9* texture)
{
    if (!m_Record) return;
    Record& r = *m_Record;
    // A null texture or a missing resolver gives a null key. Such changes share one entry,
    // reported as "zero texture".
    SnapshotSurface surface = texture && m_Resolver ? m_Resolver(texture) : SnapshotSurface{};
    int index = -1;
    // Entries are matched by the resolver's key, not by the texture pointer, so two textures with
    // the same key count as one surface.
    for (std::size_t i = 0; i < r.Surfaces.size(); ++i)
        if (r.Surfaces[i].Surface.Key == surface.Key) {
            index = static_cast<int>(i);
            break;
        }
    if (index < 0) {
        // A resolver may fill other fields while leaving the key null; clearing them keeps that
        // entry from adding memory or a size.
        if (!surface.Key) surface = SnapshotSurface{};
        r.VideoMemory += surface.VideoMemory;
        r.Surfaces.push_back(Record::Used{std::move(surface)});
        index = static_cast<int>(r.Surfaces.size()) - 1;
    }
    r.Current = index;
    Record::Used& used = r.Surfaces[static_cast<std::size_t>(index)];
    if (++used.Changes > 1) ++r.SubOptimal;
    const SnapshotSurface& s = used.Surface;
    r.Log.push_back(core::Format("texture change: #%d(%dx%d): %s", index + 1, s.Width, s.Height,
                                 s.Key ? s.Name.c_str() : "zero texture"));
    ++r.TextureChanges;
}

void RenderSnapshot::OnBlendChange(int mode)
{
    if (!m_Record) return;
    static const char* const kNames[] = {nullptr, "BlendNone", "BlendNormal", "BlendAdditive"};
    // A mode outside 1 to 3 has no name and gets no log line, but is still counted below.
    if (mode >= 1 && mode <= 3) m_Record->Log.push_back(std::string("blend mode change: ") + kNames[mode]);
    ++m_Record->BlendChanges;
}

void RenderSnapshot::OnDraw(int type, const void* vertices, int count)
{
    if (!m_Record || count < 0) return;
    Record& r = *m_Record;
    static const char* const kNames[] = {nullptr,        "PointList",     "LineList",         "LineStrip",
                                         "TriangleList", "TriangleStrip", "RenderTriangleFan"};
    if (type >= 1 && type <= 6)
        r.Log.push_back(core::Format("push a %s with %u vertices:", kNames[type], static_cast<unsigned>(count)));
    // The pointer holds for the whole call because nothing is added to Surfaces here. It is null
    // when a draw comes before any texture change.
    Record::Used* used = r.Current >= 0 ? &r.Surfaces[static_cast<std::size_t>(r.Current)] : nullptr;
    // Counted before the buffer test, so the total also includes draws whose vertices are not
    // read.
    if (used) used->Vertices += count;
    // The batcher's buffer holds the renderer's 32-byte vertices; a count that
    // cannot be such vertices is not read.
    if (!vertices || count > CVertexBatcher::kBufferBytes / static_cast<int>(sizeof(RenderVertex))) return;
    const auto* v = static_cast<const RenderVertex*>(vertices);
    // Triangles, pixels and texels are measured for triangle lists only. Seven vertices make two
    // triangles, and the leftover vertex is ignored.
    if (type == 4) {
        r.Triangles += count / 3;
        for (int i = 0; i + 2 < count; i += 3) {
            const RenderVertex &a = v[i], &b = v[i + 1], &c = v[i + 2];
            const float area = TriangleArea(a.X, a.Y, b.X, b.Y, c.X, c.Y);
            // This is the geometric area, so overlapping triangles are counted once for each
            // layer.
            r.Pixels += area;
            if (!used) continue;
            used->Pixels += area;
            if (!used->Surface.Key) continue;
            // Scaling the coordinates by the texture size turns the area into texels: corners
            // (0,0), (1,0) and (0,1) on a 64x32 texture cover 64 * 32 / 2 = 1024.
            const float w = static_cast<float>(used->Surface.Width);
            const float h = static_cast<float>(used->Surface.Height);
            const float texels = TriangleArea(a.U * w, a.V * h, b.U * w, b.V * h, c.U * w, c.V * h);
            r.Texels += texels;
            used->Texels += texels;
        }
    }
    // Vertices per primitive, used to put ">" before the first vertex of each. Strips and fans get
    // 0, which marks just the first vertex of the batch.
    const int perPrimitive = type == 1 ? 1 : type == 2 ? 2 : type == 4 ? 3 : 0;
    for (int i = 0; i < count; ++i) {
        const RenderVertex& x = v[i];
        const bool first = perPrimitive ? i % perPrimitive == 0 : i == 0;
        // Diffuse holds alpha in its top byte, then red, green and blue: 0xFF804020 prints a=255
        // r=128 g=64 b=32.
        r.Log.push_back(core::Format("%sx=%6.1f y=%6.1f u=%2.2f v=%2.2f a=%3d r=%3d g=%3d b=%3d",
                                     first ? "    >" : "     ", static_cast<double>(x.X), static_cast<double>(x.Y),
                                     static_cast<double>(x.U), static_cast<double>(x.V),
                                     static_cast<int>(x.Diffuse >> 24), static_cast<int>((x.Diffuse >> 16) & 0xFF),
                                     static_cast<int>((x.Diffuse >> 8) & 0xFF), static_cast<int>(x.Diffuse & 0xFF)));
    }
}

void RenderSnapshot::OnSnapshotWrite()
{
    if (!m_Record) return;
    const std::u16string folder = m_Folder ? m_Folder() : std::u16string();
    Write(folder, m_Clock ? m_Clock() : std::time(nullptr));
}

std::string RenderSnapshot::TimeStamp(std::time_t now)
{
    // Fixed English names: the stamp must not follow the C library's locale.
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // localtime returns shared static storage, so the fields are read at once. Null means the time
    // has no calendar form, and a fixed stamp is used.
    const std::tm* t = std::localtime(&now);
    if (!t) return "Thu_Jan_01_00_00_00_1970";
    const int day = t->tm_wday >= 0 && t->tm_wday < 7 ? t->tm_wday : 0;
    const int month = t->tm_mon >= 0 && t->tm_mon < 12 ? t->tm_mon : 0;
    // tm_year counts from 1900, so 80 prints as 1980.
    return core::Format("%s_%s_%02d_%02d_%02d_%02d_%d", kDays[day], kMonths[month], t->tm_mday, t->tm_hour, t->tm_min,
                        t->tm_sec, t->tm_year + 1900);
}

bool RenderSnapshot::Write(const std::u16string& folder, std::time_t now)
{
    if (!m_Record) return false;
    // Moved out before anything can fail, so the record is freed on every path and later callbacks
    // find no recording.
    std::unique_ptr<Record> record = std::move(m_Record);
    std::string path;
    std::FILE* f = CreateReportFile(folder, "render_snapshot_at_" + TimeStamp(now), "", path);
    if (!f) {
        core::CLog::Instance().Write(kChannel, core::CLog::Warning,
                                     "render snapshot: cannot create a file in the user folder");
        return false;
    }
    const Record& r = *record;
    std::fprintf(f, "General statistics:\n");
    std::fprintf(f, "Total video memory used to draw this frame: %d bytes\n", r.VideoMemory);
    std::fprintf(f, "Total texture state changes occurs: %d\n", r.TextureChanges);
    std::fprintf(f, "Total texture blend state changes occurs: %d\n", r.BlendChanges);
    std::fprintf(f, "Total triangles drawn: %d\n", r.Triangles);
    std::fprintf(f, "Total sub-optimal texture changes (non-batching): %d\n", r.SubOptimal);
    std::fprintf(f, "Total pixels rasterized: %d\n", static_cast<int>(Whole(r.Pixels)));
    std::fprintf(f, "Total texels fetched: %d\n\n", static_cast<int>(Whole(r.Texels)));
    std::fputs("Used surfaces list:\n"
               "# - order of appearance\n"
               "sx - texture dimension, width\n"
               "sy - texture dimension, height\n"
               "vmem - texture size in video memory\n"
               "tc - amount of texture state changes to this texture\n"
               "vp - amount of vertices pushed with this texture\n"
               "pr - total pixels rendered with this texture\n"
               "tf - total texels fetched from this texture\n"
               "bf - total bytes fetched from this texture\n"
               "  #,   sx,   sy,    vmem, tc,     vp,     pr,     tf,      bf, bf/vmem, filename\n",
               f);
    for (std::size_t i = 0; i < r.Surfaces.size(); ++i) {
        const Record::Used& u = r.Surfaces[i];
        const SnapshotSurface& s = u.Surface;
        const bool none = !s.Key;
        const std::uint64_t texels = Whole(u.Texels);
        const std::uint64_t area = static_cast<std::uint64_t>(s.Width > 0 ? s.Width : 0) *
                                   static_cast<std::uint64_t>(s.Height > 0 ? s.Height : 0);
        const std::uint64_t vmem = static_cast<std::uint64_t>(s.VideoMemory > 0 ? s.VideoMemory : 0);
        // Bytes fetched are the texture's share by area: 1024 texels of a 64x64 surface of 16384
        // bytes give 1024 * 16384 / 4096 = 4096, and the ratio below is 0.25. Multiplying first
        // keeps the fraction, and 64 bits hold the product. The area test avoids a division by
        // zero.
        const std::uint64_t bf = none || area == 0 ? 0 : texels * vmem / area;
        const double ratio = none || vmem == 0 ? 0.0 : static_cast<double>(bf) / static_cast<double>(vmem);
        std::fprintf(f, "%3d, %4d, %4d, %7d, %2d, %6u, %6u, %6u, %7llu, %7.2f, %s\n", static_cast<int>(i + 1),
                     none ? 0 : s.Width, none ? 0 : s.Height, s.VideoMemory, u.Changes,
                     static_cast<unsigned>(u.Vertices), Whole(u.Pixels), Whole(u.Texels),
                     static_cast<unsigned long long>(bf), ratio, none ? "zero texture" : s.Name.c_str());
    }
    std::fputs("\nRender log:\n", f);
    for (const std::string& line : r.Log) {
        std::fputs(line.c_str(), f);
        std::fputc('\n', f);
    }
    std::fputs("End of render log.\n", f);
    // The error flag must be read before fclose ends the stream. fclose is tested as well, since
    // the last buffered bytes may fail only when they are flushed.
    const bool ok = std::ferror(f) == 0;
    if (std::fclose(f) != 0 || !ok) {
        core::CLog::Instance().Write(kChannel, core::CLog::Warning, "render snapshot: writing \"%s\" failed",
                                     path.c_str());
        return false;
    }
    // Set after a complete write, so a failed one leaves the name of the previous report.
    m_LastFile = path;
    return true;
}

} // namespace vx::graphics
