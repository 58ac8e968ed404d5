#include "frame/InputReplay.h"

#include "core/diag/MessageBox.h"
#include "core/files/Files.h"
#include "core/files/WholeFile.h"
#include "core/log/Log.h"
#include "core/math/Quad.h"
#include "core/time/TimeSystem.h"
#include "frame/Application.h"
#include "frame/StandaloneApplicationWindows.h"
#include "frame/WindowManager.h"
#include "graphics/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace vx::core {

namespace {

// The engine's message for a recording it cannot use, in Russian ("Error" /
// "Cannot load the data file! The file is damaged or was saved by another
// version of the engine").
constexpr const char* kDamagedCaption = "Ошибка";
constexpr const char* kDamagedText =
    "Невозможно загрузить файл с данными!\n Файл испорчен либо сохранен другой версией движка";

std::uint32_t ReadU32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void WriteU32(unsigned char* p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

std::int32_t CurrentRootTime() { return CTimeSystem::Instance().GetRootGroupTime(); }

std::uint32_t PackPoint(const misc::IntVector& p)
{
    // Coordinates are cut to 16 bits each.
    return (static_cast<std::uint32_t>(p.X) & 0xFFFFu) | ((static_cast<std::uint32_t>(p.Y) & 0xFFFFu) << 16);
}

} // namespace

std::vector<unsigned char> EncodeInputRecords(const std::vector<InputRecord>& records)
{
    std::vector<unsigned char> out(8 + records.size() * kInputRecordSize, 0);
    WriteU32(out.data(), kInputRecordSize);
    WriteU32(out.data() + 4, static_cast<std::uint32_t>(records.size()));
    unsigned char* p = out.data() + 8;
    for (const InputRecord& r : records) {
        WriteU32(p, static_cast<std::uint32_t>(r.time));
        p[4] = r.typeAndModifiers;
        p[5] = 0;
        p[6] = static_cast<unsigned char>(r.value);
        p[7] = static_cast<unsigned char>(r.value >> 8);
        WriteU32(p + 8, r.data);
        WriteU32(p + 12, 0);
        p += kInputRecordSize;
    }
    return out;
}

bool DecodeInputRecords(const unsigned char* data, std::size_t size, std::vector<InputRecord>& records)
{
    records.clear();
    if (!data || size < 4 || ReadU32(data) != kInputRecordSize) return false;
    if (size < 8) return false;
    const std::uint32_t count = ReadU32(data + 4);
    // Trust the count only as far as the data goes.
    const std::size_t available = (size - 8) / kInputRecordSize;
    const std::size_t n = count < available ? count : available;
    records.reserve(n);
    const unsigned char* p = data + 8;
    for (std::size_t i = 0; i < n; ++i, p += kInputRecordSize) {
        InputRecord r;
        r.time = static_cast<std::int32_t>(ReadU32(p));
        r.typeAndModifiers = p[4];
        r.value = static_cast<std::uint16_t>(p[6] | (p[7] << 8));
        r.data = ReadU32(p + 8);
        records.push_back(r);
    }
    return n == count;
}

// ---- Player ----

CInputPlayer& CInputPlayer::Instance()
{
    static CInputPlayer player;
    return player;
}

bool CInputPlayer::Load(const char16_t* path)
{
    std::FILE* f = path ? OpenFileW(path, u"rb") : nullptr;
    if (!f) return false; // the records loaded before stay
    m_Records.clear();
    m_Next = 0;
    // The header, then records in chunks for as long as the file has them:
    // memory follows the data, never the count the file claims.
    std::vector<unsigned char> bytes(8);
    bytes.resize(std::fread(bytes.data(), 1, 8, f));
    if (bytes.size() == 8 && ReadU32(bytes.data()) == kInputRecordSize) {
        const std::uint64_t count = ReadU32(bytes.data() + 4);
        std::uint64_t have = 0;
        unsigned char chunk[kInputRecordSize * 256];
        while (have < count) {
            const std::uint64_t want = count - have < 256 ? count - have : 256;
            const std::size_t got = std::fread(chunk, 1, static_cast<std::size_t>(want * kInputRecordSize), f);
            bytes.insert(bytes.end(), chunk, chunk + got);
            have += got / kInputRecordSize;
            if (got < want * kInputRecordSize) break;
        }
    }
    std::fclose(f);
    return LoadFromMemory(bytes.data(), bytes.size());
}

bool CInputPlayer::LoadFromMemory(const unsigned char* data, std::size_t size)
{
    m_Next = 0;
    const bool ok = DecodeInputRecords(data, size, m_Records);
    if (!ok) {
        if (!m_Records.empty())
            CLog::Instance().Write("app", CLog::Warning, "replay: the file holds only %u complete records",
                                   static_cast<unsigned>(m_Records.size()));
        diag::ShowMessageBox(kDamagedCaption, kDamagedText);
    }
    return ok;
}

void CInputPlayer::Start() { Start(CurrentRootTime()); }

void CInputPlayer::Start(std::int32_t rootGroupTime)
{
    m_Playing = true;
    m_StartTime = static_cast<float>(rootGroupTime);
    m_Next = 0;
}

void CInputPlayer::Replay(CWindowManager& windowManager) { Replay(windowManager, CurrentRootTime()); }

void CInputPlayer::Replay(CWindowManager& windowManager, std::int32_t rootGroupTime)
{
    if (!m_Playing) return;
    // Truncated toward zero, held inside the 32-bit range.
    const double difference = std::trunc(static_cast<double>(rootGroupTime) - m_StartTime);
    const std::int32_t elapsed = difference >= 2147483647.0    ? std::numeric_limits<std::int32_t>::max()
                                 : difference <= -2147483648.0 ? std::numeric_limits<std::int32_t>::min()
                                                               : static_cast<std::int32_t>(difference);
    while (m_Next < m_Records.size() && m_Records[m_Next].time < elapsed) {
        // The delivery may stop the player (a key that the main window handles).
        const InputRecord r = m_Records[m_Next++];
        Deliver(windowManager, r);
        if (!m_Playing) return;
    }
    if (m_Next >= m_Records.size()) m_Playing = false;
}

void CInputPlayer::Deliver(CWindowManager& wm, const InputRecord& r)
{
    const misc::IntVector pt = r.Point();
    const int mods = r.Modifiers();
    switch (static_cast<InputRecordType>(r.Type())) {
    case InputRecordType::MouseDown: wm.SendMouseDown(pt, r.value, mods, 0); break;
    case InputRecordType::MouseUp: wm.SendMouseUp(pt, r.value, mods, 0); break;
    case InputRecordType::MouseMove: {
        wm.SendPointerMove(pt, mods);
        // The system pointer follows the recorded one.
        const misc::FloatVector k = wm.GetScale();
        const misc::FloatRect& v = wm.GetViewport();
        misc::IntVector screen(misc::TruncateToInt(static_cast<float>(pt.X) * k.X) + misc::TruncateToInt(v.X),
                               misc::TruncateToInt(static_cast<float>(pt.Y) * k.Y) + misc::TruncateToInt(v.Y));
        CApplication* app = CApplication::Instance();
        if (CStandaloneApplicationWindows* s = app ? app->GetSystemIntegration() : nullptr) {
            s->ClientToScreen(screen);
            s->SetCursorPosition(screen);
        }
        break;
    }
    case InputRecordType::DoubleClick: wm.SendMouseDoubleClick(pt, mods); break;
    case InputRecordType::Wheel: wm.SendMouseWheel(pt, static_cast<std::int16_t>(r.value), mods); break;
    case InputRecordType::KeyDown: wm.SendKeyDown(r.value, mods, r.data); break;
    case InputRecordType::KeyUp: wm.SendKeyUp(r.value, mods, r.data); break;
    case InputRecordType::Char: wm.SendChar(r.value, mods, r.data); break;
    default: break; // unknown types are skipped
    }
}

void CInputPlayer::DrawMarker(graphics::CRenderer& renderer) const
{
    if (!m_Playing) return;
    const misc::FloatQuad triangle({0.0f, 0.0f}, {40.0f, 25.0f}, {40.0f, 25.0f}, {0.0f, 50.0f});
    renderer.FillQuad(triangle, misc::Color(0xFF00FF00u));
}

// ---- Recorder ----

CInputRecorder& CInputRecorder::Instance()
{
    static CInputRecorder recorder;
    return recorder;
}

void CInputRecorder::Start() { Start(CurrentRootTime()); }

void CInputRecorder::Start(std::int32_t rootGroupTime)
{
    m_StartTime = rootGroupTime;
    m_Recording = true;
}

bool CInputRecorder::Save(const char16_t* path) const
{
    if (!path || !*path) return false;
    const std::vector<unsigned char> bytes = EncodeInputRecords(m_Records);
    return WriteFileAtomically(path, bytes.data(), bytes.size());
}

void CInputRecorder::Draw(graphics::CRenderer& renderer) const
{
    if (!m_Recording) return;
    renderer.FillQuad(misc::FloatQuad(0.0f, 0.0f, 50.0f, 50.0f), misc::Color(0xFFFF0000u));
}

void CInputRecorder::Append(InputRecordType type, int modifiers, int value, std::uint32_t data)
{
    if (!m_Recording) return;
    InputRecord r;
    r.time = static_cast<std::int32_t>(static_cast<std::uint32_t>(CurrentRootTime()) -
                                       static_cast<std::uint32_t>(m_StartTime));
    r.typeAndModifiers = static_cast<std::uint8_t>((static_cast<unsigned>(type) & 0x0Fu) | ((modifiers & 0x0F) << 4));
    r.value = static_cast<std::uint16_t>(value);
    r.data = data;
    m_Records.push_back(r);
}

void CInputRecorder::RecordMouseDown(const misc::IntVector& point, int button, int modifiers)
{
    Append(InputRecordType::MouseDown, modifiers, button, PackPoint(point));
}
void CInputRecorder::RecordMouseUp(const misc::IntVector& point, int button, int modifiers)
{
    Append(InputRecordType::MouseUp, modifiers, button, PackPoint(point));
}
void CInputRecorder::RecordMouseMove(const misc::IntVector& point, int modifiers)
{
    Append(InputRecordType::MouseMove, modifiers, 0, PackPoint(point));
}
void CInputRecorder::RecordDoubleClick(const misc::IntVector& point, int modifiers)
{
    Append(InputRecordType::DoubleClick, modifiers, 0, PackPoint(point));
}
void CInputRecorder::RecordWheel(const misc::IntVector& point, int notches, int modifiers)
{
    Append(InputRecordType::Wheel, modifiers, notches, PackPoint(point));
}
void CInputRecorder::RecordKeyDown(int keyCode, int modifiers, std::uint32_t keyData)
{
    Append(InputRecordType::KeyDown, modifiers, keyCode, keyData);
}
void CInputRecorder::RecordKeyUp(int keyCode, int modifiers, std::uint32_t keyData)
{
    Append(InputRecordType::KeyUp, modifiers, keyCode, keyData);
}
void CInputRecorder::RecordChar(int character, int modifiers, std::uint32_t keyData)
{
    Append(InputRecordType::Char, modifiers, character, keyData);
}

} // namespace vx::core
