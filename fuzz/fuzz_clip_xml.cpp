// Fuzzes the clip XML builder: the records of any text must make an image that
// the table takes whole (every record passes its checks and is found), and
// every clip must load, play and update without fault.
#include "anim/Clip.h"
#include "anim/ClipTable.h"
#include "core/diag/MessageBox.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace vx::misc::anim;

void Check(bool ok)
{
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vx::diag::SuppressMessageBoxes(true);
    CClipRecordMap clips;
    BuildClipRecords(reinterpret_cast<const char*>(data), size, clips, "fuzz");
    std::uint32_t imageSize = 0;
    const std::vector<std::uint32_t> image = clips.MakeImage(imageSize);
    CClipTable& table = CClipTable::Instance();
    Check(table.LoadFromMemory(image.data(), imageSize));
    Check(table.GetCount() == clips.Count());
    const ClipIndexEntry* index = table.GetIndex();
    for (std::uint32_t i = 0; i < table.GetCount(); ++i) {
        Check(table.Find(index[i].Name.Name()) != nullptr);
        CClip clip;
        Check(clip.Load(index[i].Name.Name(), true));
        clip.Update();
        clip.SeekTo(1234);
        clip.Update();
        CClip copy(clip);
        copy.Stop();
        copy.Play();
        copy.Update();
    }
    table.Release();
    return 0;
}
