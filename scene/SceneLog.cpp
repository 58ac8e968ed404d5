/*
 * Expands the whole message before logging and passes it as a "%s" argument, so a percent sign in
 * the finished text is not interpreted again.
 */
#include "scene/SceneLog.h"

#include "core/log/Log.h"
#include "core/text/Format.h"

#include <cstdarg>

namespace ka {

bool LogRefusal(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    const std::string line = vx::core::FormatV(format, args);
    va_end(args);
    vx::core::CLog::Instance().Write(kLogChannel, vx::core::CLog::Warning, "%s", line.c_str());
    return false;
}

} // namespace ka
