#include "core/log/Log.h"

#include "core/text/Format.h"
#include "core/text/Utf.h"
#include "platform/Platform.h"

#include <charconv>
#include <cstdarg>

namespace vx::core {

namespace {
// `value` in decimal, zero-padded to at least `digits`.
char* Padded(char* out, std::uint32_t value, int digits)
{
    char digitsOf[16];
    char* end = std::to_chars(digitsOf, digitsOf + sizeof digitsOf, value).ptr;
    for (int n = static_cast<int>(end - digitsOf); n < digits; ++n) *out++ = '0';
    for (const char* d = digitsOf; d < end; ++d) *out++ = *d;
    return out;
}

struct ThreadMute {
    bool on = false;
    std::uint32_t lines = 0;
};
thread_local ThreadMute t_Mute;

// True when the calling thread's line is dropped (and counted).
bool Muted()
{
    if (!t_Mute.on) return false;
    ++t_Mute.lines;
    return true;
}
} // namespace

void CLog::BeginThreadMute() { t_Mute = ThreadMute{true, 0}; }

std::uint32_t CLog::EndThreadMute()
{
    const std::uint32_t lines = t_Mute.lines;
    t_Mute = ThreadMute{};
    return lines;
}

CLog& CLog::Instance()
{
    // Never destroyed: threads and static destructors may still log at exit.
    static CLog* log = new CLog();
    return *log;
}

void CLog::Shutdown()
{
    CLog& log = Instance();
    std::lock_guard<std::recursive_mutex> lock(log.m_Lock);
    if (log.m_File) std::fclose(log.m_File);
    log.m_File = nullptr;
    log.m_Opened = false;
    log.m_Held.clear();
    log.m_HeldBytes = 0;
    log.m_Quiet = false;
    log.m_TickSource = nullptr;
}

std::uint32_t CLog::Ticks() const { return m_TickSource ? m_TickSource() : platform::GetTickCountMs(); }

bool CLog::Open(const char16_t* path)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (m_File) {
        std::fclose(m_File);
        m_File = nullptr;
    }
    m_OpenTicks = Ticks();
    std::vector<HeldLine> held;
    if (!m_Opened) held.swap(m_Held);
    m_Opened = true;
    m_HeldBytes = 0;
    if (!path) return false;
    m_File = std::fopen(Utf16ToUtf8(path).c_str(), "w");
    if (!m_File) return false; // stays silent for the rest of the run
    WriteLine("log", Info, "log created");
    for (const HeldLine& line : held) WriteLine(line.channel.c_str(), line.level, line.message.c_str());
    return true;
}

void CLog::Hold(const char* channel, int level, std::string message)
{
    // Caller holds m_Lock.
    HeldLine line{channel ? channel : "", level, std::move(message)};
    const std::size_t bytes = line.channel.size() + line.message.size();
    if (m_HeldBytes + bytes > kMaxHeldBytes) return;
    m_HeldBytes += bytes;
    m_Held.push_back(std::move(line));
}

void CLog::Close()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (!m_File) return;
    WriteLine("log", Info, "log destroyed");
    std::fclose(m_File);
    m_File = nullptr;
}

bool CLog::IsOpen() const
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    return m_File != nullptr;
}

void CLog::SetQuiet(bool quiet)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_Quiet = quiet;
}

void CLog::SetTickSource(TickSource source)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_TickSource = std::move(source);
}

void CLog::Flush()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (m_File) std::fflush(m_File);
}

void CLog::BeginLine(const char* channel, int level)
{
    // Caller holds m_Lock. The line is put together by hand in a buffer kept
    // for the next one and goes out in one write: printf's parsing of the
    // prefix and a write per part cost more than the rest of a line.
    const std::uint32_t t = Ticks() - m_OpenTicks;
    std::string& line = m_Line;
    line.clear();
    char digits[32];
    char* p = digits;
    *p++ = '[';
    p = Padded(p, t / 3600000u, 2);
    *p++ = ':';
    p = Padded(p, (t / 60000u) % 60u, 2);
    *p++ = ':';
    p = Padded(p, (t / 1000u) % 60u, 2);
    *p++ = ':';
    p = Padded(p, t % 1000u, 3);
    *p++ = ']';
    *p++ = '[';
    line.append(digits, p);
    if (channel) line.append(channel);
    p = digits;
    *p++ = ']';
    *p++ = '[';
    p = std::to_chars(p, digits + 16, level).ptr;
    *p++ = ']';
    *p++ = ':';
    *p++ = ' ';
    line.append(digits, p);
}

void CLog::EndLine(int level, std::size_t prefix)
{
    // A message that brings its own line end gets no second one (no empty line after it).
    std::string& line = m_Line;
    if (line.size() == prefix || line.back() != '\n') line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), m_File);
    if (level >= Error) std::fflush(m_File);
}

void CLog::WriteLine(const char* channel, int level, const char* message)
{
    // Caller holds m_Lock.
    if (!m_File) return;
    if (level <= Detail && m_Quiet) return;
    BeginLine(channel, level);
    const std::size_t prefix = m_Line.size();
    m_Line.append(message);
    EndLine(level, prefix);
}

void CLog::WriteV(const char* channel, int level, const char* format, std::va_list args)
{
    if (Muted()) return;
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if ((!m_File && m_Opened) || (level <= Detail && m_Quiet)) return;
    if (!m_File) {
        std::string message;
        FormatAppendV(message, format, args);
        Hold(channel, level, std::move(message));
        return;
    }
    // Formatted straight after its prefix, into room kept from the last line.
    BeginLine(channel, level);
    const std::size_t prefix = m_Line.size();
    FormatAppendV(m_Line, format, args);
    EndLine(level, prefix);
}

void CLog::Write(const char* channel, int level, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    WriteV(channel, level, format, args);
    va_end(args);
}

bool CLog::Fail(const char* channel, int level, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    WriteV(channel, level, format, args);
    va_end(args);
    return false;
}

void CLog::WriteW(const char* channel, int level, const char16_t* format, ...)
{
    if (Muted()) return;
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if ((!m_File && m_Opened) || (level <= Detail && m_Quiet)) return;
    std::va_list args;
    va_start(args, format);
    const std::u16string message = FormatWV(format, args);
    va_end(args);
    if (m_File)
        WriteLine(channel, level, Utf16ToUtf8(message).c_str());
    else
        Hold(channel, level, Utf16ToUtf8(message));
}

} // namespace vx::core
