// Fuzzes the loader of the input recording "replay" and the delivery of what
// it loads. The records must never come from beyond the input, the count must
// match what the input holds, and playing them through a window manager must
// be safe whatever their types, points and values.
#include "core/diag/MessageBox.h"
#include "frame/InputReplay.h"
#include "frame/WindowManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>

namespace {

void Check(bool ok)
{
    if (!ok) std::abort();
}

// Takes every event and looks at its arguments.
struct Sink : vx::gui::CBaseWindow {
    Sink() : CBaseWindow("sink") {}
    std::uint64_t sum = 0;
    bool OnMouseMove(const vx::misc::IntVector& p, int m, bool) override { return (sum += p.X + p.Y + m) != 0; }
    bool OnMouseDown(const vx::misc::IntVector& p, int b, int m, bool) override { return (sum += p.X + b + m) != 0; }
    bool OnMouseUp(const vx::misc::IntVector& p, int b, int m, bool) override { return (sum += p.Y + b + m) != 0; }
    bool OnMouseWheel(const vx::misc::IntVector& p, int n, int m, bool) override { return (sum += p.X + n + m) != 0; }
    bool OnChar(char16_t c, int m, std::uint32_t d, bool) override { return (sum += c + m + d) != 0; }
    bool OnKeyDown(int c, int m, std::uint32_t d, bool) override { return (sum += c + m + d) != 0; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vx::diag::SuppressMessageBoxes(true);
    std::vector<vx::core::InputRecord> records;
    const bool ok = vx::core::DecodeInputRecords(data, size, records);
    // Never more records than whole 16-byte records after the header.
    Check(records.size() <= (size > 8 ? (size - 8) / 16 : 0));
    if (ok)
        Check(size >= 8 && records.size() == (static_cast<std::size_t>(data[4]) | (data[5] << 8) | (data[6] << 16) |
                                              (static_cast<std::size_t>(data[7]) << 24)));

    vx::core::CInputPlayer& player = vx::core::CInputPlayer::Instance();
    Check(player.LoadFromMemory(data, size) == ok);
    Check(player.GetRecords().size() == records.size());

    static vx::core::FrameServices services;
    static vx::core::CWindowManager wm(services);
    static const vx::gui::WindowPtr sink(new Sink);
    wm.SetPendingMainWindow(sink);
    wm.Update();
    wm.SetViewport({10.0f, 20.0f, 960.0f, 540.0f}, {0.5f, 0.5f});
    // Any start time: the elapsed time may run past every record or wrap.
    player.Start(size > 0 ? static_cast<std::int32_t>(data[0]) * -1000000 : 0);
    player.Replay(wm, std::numeric_limits<std::int32_t>::max());
    // Everything is due but a record at the very end of time.
    Check(!player.IsPlaying() ||
          player.GetRecords()[player.GetNextRecord()].time == std::numeric_limits<std::int32_t>::max());
    return 0;
}
