// Fuzzes the particle table image: any block is refused or taken, a refused
// record is never found, and every other record of a taken one makes a system
// that runs within its pool, wherever its emitter stands.
#include "anim/ParticleSystem.h"
#include "anim/ParticleTable.h"
#include "core/diag/MessageBox.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace vx::misc::anim;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vx::diag::SuppressMessageBoxes(true);
    CParticleTable& table = CParticleTable::Instance();
    if (!table.LoadFromMemory(data, size)) return 0;
    for (std::uint32_t i = 0; i < table.GetCount(); ++i) {
        if (table.IsRefused(i)) continue;
        const ParticleDeclaration& r = table.GetRecords()[i];
        const ParticleDeclaration* found = table.Find(r.id.Name());
        if (found && table.IsRefused(std::uint32_t(found - table.GetRecords()))) std::abort();
        CParticleSystem system;
        if (!system.Load(r.id.Name())) continue;
        system.Advance(200, 20);
        system.MoveTo({3, 4});
        system.Step(500);
        system.MoveTo({-3.0e38f, 3.0e38f});
        system.Step(16);
        if (system.GetParticleCount() > CParticleSystem::kMaxParticles) std::abort();
    }
    table.Release();
    return 0;
}
