/*
 * Turns integers, names and byte blocks into little-endian bytes at a moving position in a buffer,
 * and back again. Writes ask Reserve for room before they touch the buffer; reads get their bytes
 * from Take, which checks and advances in one step. Both keep a failure flag that stays set, so a
 * caller can run a whole sequence and test once at the end. Reads must repeat the order and kinds
 * of the writes, since the bytes carry no tags.
 */
#include "scene/SaveStream.h"

#include <cstring>

namespace ka {

namespace {

// Works by shifting, so the result does not depend on the machine's byte order: 0x0102 in two
// bytes becomes 02, 01. `bytes` may be at most 8, since a shift by 64 is undefined.
void StoreLe(std::uint8_t* out, std::uint64_t value, std::size_t bytes)
{
    for (std::size_t i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t LoadLe(const std::uint8_t* in, std::size_t bytes)
{
    std::uint64_t value = 0;
    // Each byte is widened before the shift; as a plain int it could not be moved past bit 31.
    for (std::size_t i = 0; i < bytes; ++i) value |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    return value;
}

// The 96-byte image of a name as it goes into a stream.
KeyString SavedImageOf(const vx::misc::CHashedString& name)
{
    KeyString image;
    // The capacity is compared first because the copy takes 96 bytes from the object itself, and
    // the length before the terminator because it is the index used there.
    if (name.Capacity() == KeyString::CapacityValue && name.Length() < KeyString::CapacityValue &&
        name.CStr()[name.Length()] == '\0') {
        // The memory image as the string holds it, tail bytes and cached hash included.
        std::memcpy(static_cast<void*>(&image), &name, sizeof image);
    } else {
        image.AssignString(name); // cut to 87 characters; the hash only when nothing was cut
    }
    return image;
}

} // namespace

// ---- Writer ----

void CSaveWriter::Allocate(std::int32_t size)
{
    // Dropping the old buffer first means a size of zero or less ends with capacity 0, and later
    // writes fail.
    Free();
    if (size <= 0) return;
    m_Buffer = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(size)); // zeroed
    m_Capacity = size;
}

void CSaveWriter::Free()
{
    m_Buffer.reset();
    m_Capacity = 0;
}

void CSaveWriter::Rewind()
{
    m_Position = 0;
    m_Failed = false;
}

bool CSaveWriter::Reserve(std::size_t n)
{
    if (m_Failed) return false;
    // Allocate leaves the position alone, so it can lie beyond a smaller new buffer: position 100
    // with capacity 40 gives room 0, not a negative difference turned into a huge unsigned one.
    const std::size_t room = m_Capacity > m_Position ? static_cast<std::size_t>(m_Capacity - m_Position) : 0;
    if (!m_Buffer || n > room) {
        m_Failed = true;
        return false;
    }
    return true;
}

void CSaveWriter::WriteInt32(std::int32_t value)
{
    if (!Reserve(4)) return;
    StoreLe(m_Buffer.get() + m_Position, static_cast<std::uint32_t>(value), 4);
    m_Position += 4;
}

void CSaveWriter::WriteInt64(std::uint64_t value)
{
    if (!Reserve(8)) return;
    StoreLe(m_Buffer.get() + m_Position, value, 8);
    m_Position += 8;
}

void CSaveWriter::WriteByte(std::uint8_t value)
{
    if (!Reserve(1)) return;
    m_Buffer[static_cast<std::size_t>(m_Position)] = value;
    m_Position += 1;
}

void CSaveWriter::WriteName(const vx::misc::CHashedString& name)
{
    if (!Reserve(kSavedNameSize)) return;
    const KeyString image = SavedImageOf(name);
    std::memcpy(m_Buffer.get() + m_Position, static_cast<const void*>(&image), kSavedNameSize);
    m_Position += static_cast<std::int32_t>(kSavedNameSize);
}

void CSaveWriter::WriteRaw(const void* data, std::int32_t count)
{
    if (count < 0 || (count > 0 && !data)) {
        m_Failed = true;
        return;
    }
    if (!Reserve(static_cast<std::size_t>(count))) return;
    if (count > 0) std::memcpy(m_Buffer.get() + m_Position, data, static_cast<std::size_t>(count));
    m_Position += count;
}

void CSaveWriter::WriteBytes(const void* data, std::int32_t count)
{
    if (count < 0 || (count > 0 && !data)) {
        m_Failed = true;
        return;
    }
    // Count and bytes are reserved together, so either both go in or neither does: 10 bytes need
    // 14. The check inside WriteInt32 then passes.
    if (!Reserve(4 + static_cast<std::size_t>(count))) return;
    WriteInt32(count);
    if (count > 0) std::memcpy(m_Buffer.get() + m_Position, data, static_cast<std::size_t>(count));
    m_Position += count;
}

// ---- Reader ----

CSaveReader::CSaveReader(const void* data, std::int32_t size)
    : m_Data(static_cast<const std::uint8_t*>(data)), m_Size(data && size > 0 ? size : 0)
{}

const std::uint8_t* CSaveReader::Take(std::size_t n)
{
    if (m_Failed) return nullptr;
    // The position moves only by amounts that passed this test, so the difference is never
    // negative.
    if (n > static_cast<std::size_t>(m_Size - m_Position)) {
        m_Failed = true;
        return nullptr;
    }
    const std::uint8_t* at = m_Data + m_Position;
    m_Position += static_cast<std::int32_t>(n);
    return at;
}

std::int32_t CSaveReader::ReadInt32()
{
    const std::uint8_t* at = Take(4);
    return at ? static_cast<std::int32_t>(static_cast<std::uint32_t>(LoadLe(at, 4))) : 0;
}

std::uint64_t CSaveReader::ReadInt64()
{
    const std::uint8_t* at = Take(8);
    return at ? LoadLe(at, 8) : 0;
}

std::uint8_t CSaveReader::ReadByte()
{
    const std::uint8_t* at = Take(1);
    return at ? *at : 0;
}

KeyString CSaveReader::ReadName()
{
    KeyString name;
    const std::uint8_t* at = Take(kSavedNameSize);
    if (!at) return name;
    // Checked in an aligned copy: the block may hold the name at any offset.
    alignas(KeyString) std::uint8_t raw[kSavedNameSize];
    std::memcpy(raw, at, sizeof raw);
    const vx::misc::CHashedString* record = vx::misc::HashedStringAt(raw, sizeof raw, 0, 1);
    // The image is about to overwrite a whole KeyString, so a record of another capacity must not
    // get through.
    if (!record || record->Capacity() != KeyString::CapacityValue) {
        m_Failed = true;
        return name;
    }
    std::memcpy(static_cast<void*>(&name), raw, sizeof raw);
    // Assigning the characters to themselves keeps the tail bytes and drops
    // the stored hash, which a damaged block could have wrong.
    name.Assign(name.CStr(), name.Length());
    return name;
}

std::vector<std::uint8_t> CSaveReader::ReadBytes()
{
    const std::int32_t count = ReadInt32();
    if (m_Failed) return {};
    if (count < 0) {
        m_Failed = true;
        return {};
    }
    // Take proves the bytes are there before the vector is allocated, so a damaged count of two
    // billion costs no memory.
    const std::uint8_t* at = Take(static_cast<std::size_t>(count));
    if (!at) return {};
    return std::vector<std::uint8_t>(at, at + count);
}

} // namespace ka
