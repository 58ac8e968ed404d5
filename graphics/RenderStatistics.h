#pragma once
// The particle workload: screen pixels covered and texture pixels read by the
// particle systems, per frame, per effect name and in total, over the last 32
// frames. The particle system feeds it while "debug" is above 1; the
// developer overlay reads the averages. Main thread only.
#include "core/strings/HashedString.h"

#include <array>
#include <map>
#include <string>

namespace vx::graphics {

class CRenderStatistics {
public:
    static constexpr int kFrames = 32;
    using Name = misc::THashedString<char, 88>;
    using History = std::array<float, kFrames>; // [0] the current frame

    static CRenderStatistics& Instance();

    // Every history moves back one frame; the current frame starts at 0.
    void BeginFrame();
    void EndFrame() {}

    // pixels * count into the current frame of the total and of the name.
    void AddFillRate(const Name& name, float pixels, unsigned count);
    void AddSourcePixels(const Name& name, float pixels, unsigned count);

    float GetAverageFillRate() const { return Average(m_FillRate); }
    float GetAverageSourcePixels() const { return Average(m_SourcePixels); }

    // "vx_particles_workload_stat.txt" (or a numbered name when that is taken),
    // made new in the folder: per name the 32-frame averages, in increasing
    // order. False when the file cannot be made. Nothing else is opened.
    bool WriteReport(const std::u16string& folder, std::string* writtenPath = nullptr) const;

    // Back to empty histories and maps (tests).
    void Reset();

private:
    using NameMap = std::map<Name, History>;
    struct Cache {
        NameMap::iterator Entry;
        bool Valid = false;
    };

    CRenderStatistics() = default;
    static float Average(const History& h);
    static void Shift(History& h);
    static void Add(NameMap& map, Cache& cache, History& total, const Name& name, float amount);

    History m_FillRate{};
    History m_SourcePixels{};
    NameMap m_FillRateByName;
    NameMap m_SourcePixelsByName;
    Cache m_FillRateCache;
    Cache m_SourcePixelsCache;
};

} // namespace vx::graphics
