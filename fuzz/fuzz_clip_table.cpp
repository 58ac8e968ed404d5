// Fuzzes the clip table image: any block is refused or taken, and every clip
// it then finds passed its checks, so loading, playing and updating it reads
// nothing outside the image.
#include "anim/Clip.h"
#include "anim/ClipTable.h"
#include "core/diag/MessageBox.h"

#include <cstddef>
#include <cstdint>

using namespace vx::misc::anim;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vx::diag::SuppressMessageBoxes(true);
    CClipTable& table = CClipTable::Instance();
    if (!table.LoadFromMemory(data, size)) return 0;
    const ClipIndexEntry* index = table.GetIndex();
    for (std::uint32_t i = 0; i < table.GetCount(); ++i) {
        const vx::misc::CHashedString* name = index[i].Name.Checked();
        if (!name) continue;
        CClip clip;
        if (!clip.Load(*name, true)) continue;
        clip.Update();
        clip.SeekTo(777);
        clip.Update();
        clip.Stop();
        clip.Update();
    }
    table.Release();
    return 0;
}
