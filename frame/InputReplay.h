#pragma once
// Recorded mouse and keyboard input for developers: Ctrl+Alt+P (or
// Ctrl+Alt+F1) loads the file "replay" from the program folder and feeds its
// events to the window manager at their recorded times while real input is
// ignored and a green marker shows; the same keys stop it. The recorder writes
// the same format; nothing in the running game starts it.
//
// "replay" (little-endian): record size (uint32, 16), record count (uint32),
// then the records in the order of their times. A record: time (int32, ms of
// the root time group since the recording started), type in bits 0-3 and
// modifiers in bits 4-7 of byte 4, 0, value (16 bits: button, signed wheel
// notches, key code or UTF-16 unit), then x and y (two int16) for pointer
// types or the key data (uint32) for key types, then 4 zero bytes.
#include "core/math/Vector.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vx::graphics {
class CRenderer;
} // namespace vx::graphics

namespace vx::core {

class CWindowManager;

enum class InputRecordType : std::uint8_t {
    MouseDown = 0,
    MouseUp = 1,
    MouseMove = 2,
    DoubleClick = 3,
    Wheel = 4,
    KeyDown = 5,
    KeyUp = 6,
    Char = 7,
};

struct InputRecord {
    std::int32_t time = 0;
    std::uint8_t typeAndModifiers = 0;
    std::uint16_t value = 0;
    std::uint32_t data = 0; // x and y (low and high 16 bits) or the key data

    int Type() const { return typeAndModifiers & 0x0F; }
    int Modifiers() const { return (typeAndModifiers >> 4) & 0x0F; }
    misc::IntVector Point() const
    {
        return {static_cast<std::int16_t>(data & 0xFFFFu), static_cast<std::int16_t>(data >> 16)};
    }
};

inline constexpr std::uint32_t kInputRecordSize = 16;
inline constexpr const char16_t* kReplayFileName = u"replay";

// The file's bytes for these records.
std::vector<unsigned char> EncodeInputRecords(const std::vector<InputRecord>& records);
// Only records wholly inside the data are read. False, with records holding
// the complete ones, when the header is short, the record size is not 16 or
// the count promises more records than the data holds.
bool DecodeInputRecords(const unsigned char* data, std::size_t size, std::vector<InputRecord>& records);

class CInputPlayer {
public:
    static CInputPlayer& Instance();
    // Stopped, with no records (tests run whole in one process this way).
    static void Shutdown() { Instance() = CInputPlayer(); }

    // Reads a recording. A file that cannot be opened gives false and keeps the
    // records loaded before; any other failure shows the "file is damaged"
    // message box and keeps only the complete records the file holds.
    bool Load(const char16_t* path);
    // Loads from memory the same way (no file to open).
    bool LoadFromMemory(const unsigned char* data, std::size_t size);
    // Plays from the first record, timed from the root group's time now.
    void Start();
    void Start(std::int32_t rootGroupTime);
    bool IsPlaying() const { return m_Playing; }
    // Stops playing; the records stay.
    void Stop() { m_Playing = false; }

    // Once per frame before the rest of the update: every record whose time is
    // below the time since Start is delivered; playing ends after the last.
    void Replay(CWindowManager& windowManager);
    void Replay(CWindowManager& windowManager, std::int32_t rootGroupTime);
    // While playing: a green triangle in the top-left corner.
    void DrawMarker(graphics::CRenderer& renderer) const;

    const std::vector<InputRecord>& GetRecords() const { return m_Records; }
    std::size_t GetNextRecord() const { return m_Next; }

private:
    CInputPlayer() = default;
    void Deliver(CWindowManager& windowManager, const InputRecord& record);

    bool m_Playing = false;
    std::vector<InputRecord> m_Records;
    std::size_t m_Next = 0;
    float m_StartTime = 0.0f;
};

class CInputRecorder {
public:
    static CInputRecorder& Instance();
    static void Shutdown() { Instance() = CInputRecorder(); }

    void Start();
    void Start(std::int32_t rootGroupTime);
    void Stop() { m_Recording = false; }
    bool IsRecording() const { return m_Recording; }
    // Writes the records (the file is replaced only once it is complete).
    bool Save(const char16_t* path) const;
    // While recording: a red square in the top-left corner.
    void Draw(graphics::CRenderer& renderer) const;

    // Each does nothing unless recording.
    void RecordMouseDown(const misc::IntVector& point, int button, int modifiers);
    void RecordMouseUp(const misc::IntVector& point, int button, int modifiers);
    void RecordMouseMove(const misc::IntVector& point, int modifiers);
    void RecordDoubleClick(const misc::IntVector& point, int modifiers);
    void RecordWheel(const misc::IntVector& point, int notches, int modifiers);
    void RecordKeyDown(int keyCode, int modifiers, std::uint32_t keyData);
    void RecordKeyUp(int keyCode, int modifiers, std::uint32_t keyData);
    void RecordChar(int character, int modifiers, std::uint32_t keyData);

    const std::vector<InputRecord>& GetRecords() const { return m_Records; }
    void Clear() { m_Records.clear(); }

private:
    CInputRecorder() = default;
    void Append(InputRecordType type, int modifiers, int value, std::uint32_t data);

    bool m_Recording = false;
    std::int32_t m_StartTime = 0;
    std::vector<InputRecord> m_Records;
};

} // namespace vx::core
