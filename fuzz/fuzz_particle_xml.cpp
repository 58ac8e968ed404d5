// Fuzzes the particle XML builder: whatever records a text gives make an image
// the table takes, every record is found by name, and a system of each one
// emits, moves (also as far as a float goes) and pre-runs within its pool,
// whatever its values.
#include "anim/ParticleSystem.h"
#include "anim/ParticleTable.h"
#include "core/diag/MessageBox.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace vx::misc::anim;

namespace {

void Check(bool ok)
{
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vx::diag::SuppressMessageBoxes(true);
    std::vector<ParticleDeclaration> records;
    BuildParticleRecords(reinterpret_cast<const char*>(data), size, records, "fuzz");
    std::stable_sort(records.begin(), records.end(), [](const ParticleDeclaration& a, const ParticleDeclaration& b) {
        return a.id.Name().CompareString(1, b.id.Name()) < 0;
    });
    std::vector<std::uint32_t> image(2 + records.size() * sizeof(ParticleDeclaration) / 4);
    image[0] = kParticleTableMagic;
    image[1] = std::uint32_t(records.size());
    if (!records.empty()) std::memcpy(image.data() + 2, records.data(), records.size() * sizeof(ParticleDeclaration));
    CParticleTable& table = CParticleTable::Instance();
    Check(table.LoadFromMemory(image.data(), image.size() * 4));
    for (const ParticleDeclaration& r : records) {
        Check(table.Find(r.id.Name()) != nullptr);
        CParticleSystem system;
        if (r.id.IsEmpty() || !system.Load(r.id.Name())) continue;
        Check(system.GetPoolLimit() >= 0 && system.GetPoolLimit() <= CParticleSystem::kMaxParticles);
        system.Advance(300, 20);
        system.MoveTo({10, 20});
        system.Step(1000);
        system.MoveTo({-5, 7});
        system.Step(16);
        system.MoveTo({-3.0e38f, 3.0e38f});
        system.Step(16);
        Check(system.GetParticleCount() <= system.GetPoolLimit());
        system.IsFinished();
    }
    table.Release();
    return 0;
}
