/*
 * Checks and writes the fixed-size name fields of a binary image and reports refused builds.
 * IsNameAt tells whether a name can be read at an offset, and PutName stores one. RefuseBuild logs
 * an error, copies the text to the caller if asked and returns false, so a builder can return its
 * result directly.
 */
#include "scene/data/ImageBytes.h"

#include "core/log/Log.h"
#include "core/strings/HashedString.h"
#include "core/text/Format.h"
#include "scene/SceneLog.h"

#include <algorithm>
#include <cstdarg>

namespace ka::data {

using vx::core::CLog;

bool IsNameAt(const unsigned char* base, std::size_t size, std::size_t offset)
{
    // Compares by subtraction because offset + kNameSize could wrap for a huge offset; the first
    // test keeps the subtraction itself from wrapping.
    if (offset > size || size - offset < kNameSize) return false;
    const vx::misc::CHashedString* name = vx::misc::HashedStringAt(base, size, offset, 1);
    return name && name->Capacity() == KeyString::CapacityValue;
}

bool RefuseBuild(std::string* why, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    const std::string line = vx::core::FormatV(format, args);
    va_end(args);
    CLog::Instance().Write(kLogChannel, CLog::Error, "%s", line.c_str());
    if (why) *why = line;
    return false;
}

void CImageWriter::PutName(std::size_t at, std::string_view text, bool hashed)
{
    if (text.size() > KeyString::CapacityValue - 1) {
        // The name's start is enough to find it, and an int precision must not wrap.
        CLog::Instance().Write(kLogChannel, CLog::Warning, "quest.xml: name '%.*s' is cut at %zu characters",
                               static_cast<int>(std::min<std::size_t>(text.size(), 256)), text.data(),
                               KeyString::CapacityValue - 1);
    }
    KeyString name(text);
    if (hashed) name.ComputeHash();
    // The object's bytes are copied as they are, so the hash has to be computed before this. The
    // buffer is not grown here: m_Bytes must already reach at + kNameSize.
    std::memcpy(m_Bytes.data() + at, &name, kNameSize);
}

} // namespace ka::data
