/*
 * Gathers how many screen and source pixels the particle effects use. BeginFrame opens a fresh
 * slot 0 in the histories, the two Add calls sum into that slot for the total and for the effect
 * name, and the averages and WriteReport read the whole window. Names enter the maps on first use
 * and stay there until Reset, so an effect that stopped drawing fades to an average of 0 but keeps
 * its row in the report.
 */
#include "graphics/RenderStatistics.h"

#include "core/log/Log.h"
#include "graphics/ReportFile.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace vx::graphics {

CRenderStatistics& CRenderStatistics::Instance()
{
    static CRenderStatistics instance;
    return instance;
}

// Divides by the full window however many frames have run, so the figure climbs during the first
// 32 frames: a single frame of 3200 pixels averages 100. The frame still being filled counts too.
float CRenderStatistics::Average(const History& h)
{
    float sum = 0.0f;
    for (float v : h) sum += v;
    return sum / static_cast<float>(kFrames);
}

void CRenderStatistics::Shift(History& h)
{
    // Runs from the oldest slot down, so each value is copied before it is overwritten; going
    // upwards would spread slot 0 over the whole history.
    for (int i = kFrames - 1; i > 0; --i) h[static_cast<std::size_t>(i)] = h[static_cast<std::size_t>(i - 1)];
    h[0] = 0.0f;
}

void CRenderStatistics::BeginFrame()
{
    Shift(m_FillRate);
    Shift(m_SourcePixels);
    for (auto& [name, history] : m_FillRateByName) Shift(history);
    for (auto& [name, history] : m_SourcePixelsByName) Shift(history);
}

void CRenderStatistics::Add(NameMap& map, Cache& cache, History& total, const Name& name, float amount)
{
    total[0] += amount;
    // Consecutive particles mostly belong to one effect: skip the lookup then.
    if (!cache.Valid || !(cache.Entry->first == name)) {
        auto it = map.find(name);
        if (it == map.end()) it = map.emplace(name, History{}).first;
        // Inserting into a std::map leaves its iterators valid, so the remembered entry survives
        // new names. Clearing the map does not, which is why Reset empties the caches as well.
        cache.Entry = it;
        cache.Valid = true;
    }
    cache.Entry->second[0] += amount;
}

void CRenderStatistics::AddFillRate(const Name& name, float pixels, unsigned count)
{
    Add(m_FillRateByName, m_FillRateCache, m_FillRate, name, pixels * static_cast<float>(count));
}

void CRenderStatistics::AddSourcePixels(const Name& name, float pixels, unsigned count)
{
    Add(m_SourcePixelsByName, m_SourcePixelsCache, m_SourcePixels, name, pixels * static_cast<float>(count));
}

void CRenderStatistics::Reset()
{
    m_FillRate.fill(0.0f);
    m_SourcePixels.fill(0.0f);
    m_FillRateByName.clear();
    m_SourcePixelsByName.clear();
    m_FillRateCache = {};
    m_SourcePixelsCache = {};
}

bool CRenderStatistics::WriteReport(const std::u16string& folder, std::string* writtenPath) const
{
    std::string path;
    std::FILE* f = CreateReportFile(folder, "vx_particles_workload_stat", ".txt", path);
    if (!f) {
        core::CLog::Instance().Write("graphics", core::CLog::Warning,
                                     "particle workload report: cannot create a file in the user folder");
        return false;
    }
    auto section = [f](const char* heading, const NameMap& map) {
        std::vector<std::pair<const Name*, float>> rows;
        rows.reserve(map.size());
        for (const auto& [name, history] : map) rows.emplace_back(&name, Average(history));
        // Rows come out of the map in name order, and the stable sort keeps that order among equal
        // averages.
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        std::fputs(heading, f);
        // Names are UTF-8, the system's code page, so they go out as they are.
        for (const auto& [name, average] : rows)
            std::fprintf(f, "%30s - %.0f\n", name->CStr(), static_cast<double>(average));
    };
    section("==== Fillrate statistics ===\n", m_FillRateByName);
    section("\n==== Source pixels usage statistics ===\n", m_SourcePixelsByName);
    // Read before fclose, after which the stream may no longer be used. fclose itself can still
    // fail while writing out buffered text, so both results decide.
    const bool ok = std::ferror(f) == 0;
    if (std::fclose(f) != 0 || !ok) return false;
    if (writtenPath) *writtenPath = path;
    return true;
}

} // namespace vx::graphics
