#pragma once
// The two streams every piece of saved game state goes through: CSaveWriter
// appends primitive values to a buffer of a size fixed in advance, CSaveReader
// reads them back in the same order. There is no framing and no type
// information; each part declares its state size beforehand so that the owner
// allocates the buffer once.
//
// A saved game is outside input, so both streams are bounded by their block:
// a write that does not fit, or a read past the end (including a count larger
// than what remains), sets the stream's failure flag. After that the writer
// writes nothing more and the reader gives zeros (empty names, empty byte
// arrays), so a damaged block can never lead a caller outside it. Loaders
// check Failed() and refuse the state as a whole.
//
// Encoding, little-endian: 32-bit integers and booleans in 4 bytes, 64-bit
// values low word first, bytes as is, names as the 96-byte image of an
// 88-character key string, counted bytes as a 32-bit count and the bytes.
#include "core/strings/HashedString.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace ka {

// The fixed name of the scene engine and the game (96 bytes in memory).
using KeyString = vx::misc::THashedString<char, 88>;
inline constexpr std::size_t kSavedNameSize = sizeof(KeyString);
static_assert(kSavedNameSize == 96);
static_assert(std::is_trivially_copyable_v<KeyString>, "names are copied as their memory image");

class CSaveWriter {
public:
    CSaveWriter() = default;
    CSaveWriter(const CSaveWriter&) = delete;
    CSaveWriter& operator=(const CSaveWriter&) = delete;

    // Replaces the buffer with size zeroed bytes; the write position stays
    // (the owner rewinds before each save). A negative size gives no buffer.
    void Allocate(std::int32_t size);
    void Free();
    // Position 0 again, and the failure of the last save forgotten.
    void Rewind();

    const std::uint8_t* GetData() const { return m_Buffer.get(); }
    // The capacity, not the write position: the file is always this long.
    std::int32_t GetSize() const { return m_Capacity; }
    std::int32_t GetPosition() const { return m_Position; }
    // A write did not fit since the last Rewind.
    bool Failed() const { return m_Failed; }

    void WriteInt32(std::int32_t value);
    void WriteInt64(std::uint64_t value);
    void WriteByte(std::uint8_t value);
    void WriteBool(bool value) { WriteInt32(value ? 1 : 0); }
    // 96 bytes. A name longer than 87 characters is cut (its hash is then
    // not stored); a name of capacity 88 is copied as its memory image.
    void WriteName(const vx::misc::CHashedString& name);
    // A 32-bit count, then the bytes. A negative count is refused.
    void WriteBytes(const void* data, std::int32_t count);
    // The bytes as they are, with no count: a block another writer built.
    void WriteRaw(const void* data, std::int32_t count);

private:
    // Room for n more bytes; otherwise the stream fails.
    bool Reserve(std::size_t n);

    std::unique_ptr<std::uint8_t[]> m_Buffer;
    std::int32_t m_Capacity = 0;
    std::int32_t m_Position = 0;
    bool m_Failed = false;
};

class CSaveReader {
public:
    // Over a block the reader does not own; it must outlive the reader. A
    // null block or a negative size is an empty block.
    CSaveReader(const void* data, std::int32_t size);

    std::int32_t GetSize() const { return m_Size; }
    std::int32_t GetPosition() const { return m_Position; }
    std::int32_t GetRemaining() const { return m_Size - m_Position; }
    // A read went past the end of the block or met a damaged name or count.
    bool Failed() const { return m_Failed; }

    std::int32_t ReadInt32();
    // True for any non-zero 32-bit value.
    bool ReadBool() { return ReadInt32() != 0; }
    std::uint64_t ReadInt64();
    std::uint8_t ReadByte();
    // A copy of the 96-byte name (the block may be read-only mapped memory, and
    // may hold a name at an odd offset). A name whose header is damaged
    // (capacity other than 88, length not below it, no terminator) fails the
    // stream and reads as empty. The stored hash is not trusted.
    KeyString ReadName();
    // The count, then that many bytes. A negative count or one larger than
    // what remains fails the stream and gives an empty array.
    std::vector<std::uint8_t> ReadBytes();

private:
    // The next n bytes, or null (and the stream fails) when they are not there.
    const std::uint8_t* Take(std::size_t n);

    const std::uint8_t* m_Data = nullptr;
    std::int32_t m_Size = 0;
    std::int32_t m_Position = 0;
    bool m_Failed = false;
};

} // namespace ka
