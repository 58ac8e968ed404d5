// Fuzzes the .cur and .ani readers at both sizes the game asks for: whatever
// the input, they refuse it with a reason or give frames of exactly that size
// with their hot spots inside and steps that name frames that exist.
#include "fuzz/exact_block.h"
#include "platform/CursorFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(const vx::platform::CursorAnimation& a, int size)
{
    if (a.frames.empty() || a.steps.empty()) std::abort();
    for (const auto& f : a.frames) {
        if (f.width != size || f.height != size || f.pixels.size() != std::size_t(size) * size) std::abort();
        if (f.hotX < 0 || f.hotY < 0 || f.hotX >= size || f.hotY >= size) std::abort();
    }
    for (const auto& s : a.steps)
        if (s.frame >= a.frames.size() || s.jiffies == 0) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vx::platform;
    const fuzz::CExactBlock block(data, size);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(block.Bytes());
    for (int wanted : {32, 64}) {
        CursorAnimation animation;
        std::string reason;
        if (ReadCursorFile(bytes, size, wanted, animation, reason))
            Check(animation, wanted);
        else if (reason.empty())
            std::abort();
        // Both readers see every input, whatever its first bytes say.
        CursorPicture picture;
        if (ReadCurFile(bytes, size, wanted, picture, reason) && picture.width != wanted) std::abort();
        if (ReadAniFile(bytes, size, wanted, animation, reason)) Check(animation, wanted);
    }
    return 0;
}
