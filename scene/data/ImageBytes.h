#pragma once
// Little-endian fields of the scene engine's binary images (quest and script
// data): checked reads for the loaders and a growable writer for the builders
// and the content tools. Records are overlays of an image's bytes; numbers are
// read with memcpy so no record needs more alignment than its names (2).
#include "scene/SaveStream.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace ka::data {

template <typename T>
T ReadField(const unsigned char* bytes, std::size_t at)
{
    T value;
    std::memcpy(&value, bytes + at, sizeof value);
    return value;
}

inline constexpr std::size_t kNameSize = sizeof(KeyString); // 96

// The name at `at` of a checked record (IsNameAt held).
inline const KeyString& NameField(const unsigned char* bytes, std::size_t at)
{
    return *reinterpret_cast<const KeyString*>(bytes + at);
}

// True when the 96 bytes at offset lie inside the block and hold an
// 88-character name whose length and terminator are sound. The block must be
// 2-aligned in memory.
bool IsNameAt(const unsigned char* base, std::size_t size, std::size_t offset);

// A builder's refusal of data its image cannot hold: logged as an error on the
// scene engine's channel and kept in why (when given). Returns false.
bool RefuseBuild(std::string* why, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// Appends records zero-filled and patches fields in place. Offsets are from
// the start of the image.
class CImageWriter {
public:
    std::size_t Size() const { return m_Bytes.size(); }
    std::vector<unsigned char>& Bytes() { return m_Bytes; }
    const std::vector<unsigned char>& Bytes() const { return m_Bytes; }

    // count zero bytes at the end; their offset.
    std::size_t Append(std::size_t count)
    {
        const std::size_t at = m_Bytes.size();
        m_Bytes.resize(at + count);
        return at;
    }
    void AppendBytes(const void* data, std::size_t count)
    {
        const std::size_t at = Append(count);
        if (count != 0) std::memcpy(m_Bytes.data() + at, data, count);
    }

    void Put8(std::size_t at, std::uint8_t v) { m_Bytes[at] = v; }
    void Put16(std::size_t at, std::uint16_t v) { std::memcpy(m_Bytes.data() + at, &v, 2); }
    void Put32(std::size_t at, std::uint32_t v) { std::memcpy(m_Bytes.data() + at, &v, 4); }
    void Put64(std::size_t at, std::uint64_t v) { std::memcpy(m_Bytes.data() + at, &v, 8); }
    void PutFloat(std::size_t at, float v) { std::memcpy(m_Bytes.data() + at, &v, 4); }
    // A 96-byte name; hashed stores the hash, otherwise the field keeps 0 and
    // readers compute it. Longer texts are cut at 87 characters (logged).
    void PutName(std::size_t at, std::string_view text, bool hashed = true);

private:
    std::vector<unsigned char> m_Bytes;
};

} // namespace ka::data
