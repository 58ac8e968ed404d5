/*
 * Composes records as plain byte strings and then places them in aligned memory where they can be
 * read through the record types. Each object builder starts with the common header and appends the
 * payload of its kind. Groups, scenes and levels join their children first, because the counts and
 * byte sizes stored in front depend on them. The finished bytes go into a RecordBlock, which must
 * outlive whatever still points into it. Saved states can also be spoiled here to test that
 * loading refuses them.
 */
#pragma once
// Object records of the quest image written by hand, byte for byte, for the
// scene-object tests: a record, its hint area and its payload.
#include "scene/ObjectRecords.h"
#include "scene/SaveStream.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace ka::test {

// An append-only buffer whose calls chain. The order of the calls is the record layout: no padding
// is added between values, so gaps must be written with Zeros.
class RecordBytes {
public:
    std::vector<std::uint8_t> bytes;

    // Copies the value's memory as it stands, so the argument's type decides how many bytes are
    // written. That is why callers cast counts and flags to a fixed width; a bare size_t would
    // shift every field after it.
    template <typename T>
    RecordBytes& Put(const T& value)
    {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
        bytes.insert(bytes.end(), p, p + sizeof value);
        return *this;
    }
    // Stores the whole fixed-size key, 96 bytes, with its hash filled in, so that lookups
    // comparing hashes can match it.
    RecordBytes& Name(const char* text)
    {
        KeyString name(text);
        name.ComputeHash();
        return Put(name);
    }
    RecordBytes& Zeros(std::size_t n)
    {
        bytes.insert(bytes.end(), n, 0);
        return *this;
    }
    RecordBytes& Append(const RecordBytes& other)
    {
        bytes.insert(bytes.end(), other.bytes.begin(), other.bytes.end());
        return *this;
    }
};

// The 216-byte record and its hint area.
inline RecordBytes ObjectHeader(ObjectRecordType type, const char* id, std::uint64_t guid, std::uint32_t flags = 0,
                                const std::string& hint = {}, const char* ctype = "")
{
    // Leaves room for a terminator and keeps the next part 4-aligned: "abc" takes 4 bytes, "four"
    // takes 8. The result is stored in 16 bits, so a hint may have at most 65531 characters.
    const std::size_t hintArea = hint.empty() ? 0 : (hint.size() & ~std::size_t(3)) + 4;
    RecordBytes r;
    // Two 96-byte names, the flags and a zero word put the guid at offset 200. The fields on the
    // next line end the record at 216.
    r.Name(id).Name(ctype).Put(flags).Put(std::uint32_t{0}).Put(guid);
    r.Put(static_cast<std::uint16_t>(hintArea)).Put(static_cast<std::uint16_t>(type)).Put(std::uint32_t{0});
    r.bytes.insert(r.bytes.end(), hint.begin(), hint.end());
    r.Zeros(hintArea - hint.size());
    return r;
}

inline RecordBytes AreaRecord(const char* id, std::uint64_t guid, const std::vector<std::pair<float, float>>& points,
                              std::uint32_t flags = 0)
{
    RecordBytes r = ObjectHeader(ObjectRecordType::Area, id, guid, flags);
    // The 20 zero bytes and the point count form the 24-byte area head; each point then adds two
    // floats, 8 bytes.
    r.Zeros(20).Put(static_cast<std::uint32_t>(points.size()));
    for (const auto& [x, y] : points) r.Put(x).Put(y);
    return r;
}

inline RecordBytes GroupRecord(const char* id, std::uint64_t guid, const std::vector<RecordBytes>& children,
                               std::uint32_t flags = 0)
{
    RecordBytes body;
    for (const RecordBytes& c : children) body.Append(c);
    RecordBytes r = ObjectHeader(ObjectRecordType::Group, id, guid, flags);
    // The size covers this 8-byte head and the children, but not the object header before it. A
    // nested group counts as one child, however many it holds itself.
    r.Put(static_cast<std::uint32_t>(8 + body.bytes.size())).Put(static_cast<std::uint32_t>(children.size()));
    return r.Append(body);
}

struct Placement {
    float x = 0, y = 0, w = 0, h = 0, angle = 0;
    vx::misc::Color color{}; // opaque white
    bool flipH = false, flipV = false;
};

// Channels are written one by one, which fixes the stored order as R, G, B, A whatever the order
// of the members in Color.
inline RecordBytes& PutColor(RecordBytes& r, const vx::misc::Color& c) { return r.Put(c.R).Put(c.G).Put(c.B).Put(c.A); }

inline RecordBytes ImageRecord(const char* id, std::uint64_t guid, const char* image, const Placement& p,
                               std::uint32_t flags = 0)
{
    RecordBytes r = ObjectHeader(ObjectRecordType::Image, id, guid, flags);
    // The payload is 128 bytes: 96 for the name, 8 for the colour, 20 for five floats, then two
    // flag bytes and two of padding.
    r.Name(image);
    PutColor(r, p.color).Put(p.x).Put(p.y).Put(p.w).Put(p.h).Put(p.angle);
    r.Put(static_cast<std::uint8_t>(p.flipH)).Put(static_cast<std::uint8_t>(p.flipV)).Zeros(2);
    return r;
}

inline RecordBytes ClipRecord(const char* id, std::uint64_t guid, const char* clip, const Placement& p, bool useAlpha,
                              bool animation, std::uint32_t flags = 0)
{
    RecordBytes r = ObjectHeader(ObjectRecordType::Clip, id, guid, flags);
    r.Name(clip);
    PutColor(r, p.color).Put(p.x).Put(p.y).Put(p.w).Put(p.h).Put(p.angle);
    // Same size as an image payload, but all four closing bytes carry flags, with the flips last.
    r.Put(static_cast<std::uint8_t>(useAlpha)).Put(static_cast<std::uint8_t>(animation));
    r.Put(static_cast<std::uint8_t>(p.flipH)).Put(static_cast<std::uint8_t>(p.flipV));
    return r;
}

inline RecordBytes VideoRecord(const char* id, std::uint64_t guid, const char* video, const char* alpha,
                               const Placement& p, bool play, bool loop, std::uint32_t flags = 0)
{
    RecordBytes r = ObjectHeader(ObjectRecordType::Video, id, guid, flags);
    r.Name(video);
    KeyString alphaName(alpha); // stored without its hash
    r.Put(alphaName);
    PutColor(r, p.color).Put(p.x).Put(p.y).Put(p.w).Put(p.h);
    // Here the angle follows the play and loop bytes, not the size as in images and clips. The two
    // zero bytes keep it 4-aligned.
    r.Put(static_cast<std::uint8_t>(play)).Put(static_cast<std::uint8_t>(loop)).Zeros(2).Put(p.angle);
    r.Put(static_cast<std::uint8_t>(p.flipH)).Put(static_cast<std::uint8_t>(p.flipV)).Zeros(2);
    return r;
}

// A scene record (144 bytes) followed by its top-level object records.
inline RecordBytes SceneRecordBytes(const char* id, std::uint64_t guid, std::uint32_t flags, std::int32_t width,
                                    std::int32_t height, const std::vector<RecordBytes>& objects,
                                    std::array<std::int32_t, 4> workArea = {0, 0, 0, 0})
{
    RecordBytes body;
    for (const RecordBytes& o : objects) body.Append(o);
    RecordBytes r;
    r.Name(id).Put(guid).Put(flags).Put(width).Put(height);
    for (std::int32_t v : workArea) r.Put(v);
    // Counts top-level objects only, while the byte size also takes in everything nested in
    // groups. A reader uses that size to step to the next scene.
    r.Put(static_cast<std::uint32_t>(objects.size())).Put(static_cast<std::uint32_t>(144 + body.bytes.size()));
    r.Put(std::uint32_t{0});
    return r.Append(body);
}

// A level record (104 bytes) followed by its scene records.
inline RecordBytes LevelRecordBytes(const char* id, const std::vector<RecordBytes>& scenes)
{
    // With no scenes the size is just 104: the 96-byte name and two 32-bit fields. Four scenes
    // without objects make it 104 + 4 * 144 = 680.
    RecordBytes body;
    for (const RecordBytes& s : scenes) body.Append(s);
    RecordBytes r;
    r.Name(id).Put(static_cast<std::uint32_t>(scenes.size())).Put(static_cast<std::uint32_t>(104 + body.bytes.size()));
    return r.Append(body);
}

// A saved state spoiled for a refusal case: one byte replaced (when size is
// the whole block's), or cut to size.
struct Damage {
    const char* why;
    std::size_t at;
    std::uint8_t value;
    std::size_t size;
};
inline std::vector<std::uint8_t> Damaged(const std::vector<std::uint8_t>& saved, const Damage& d)
{
    // The size must not exceed the saved block; 0 gives an empty state. For a cut state the offset
    // and value are ignored, otherwise the offset must lie inside the block.
    std::vector<std::uint8_t> bad(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(d.size));
    if (d.size == saved.size()) bad[d.at] = d.value;
    return bad;
}

// A block that holds records in 4-aligned memory of exactly their size.
class RecordBlock {
public:
    // Rounds up to whole 32-bit words, so 5 bytes take two words. The word type is what gives the
    // 4-byte alignment that a byte vector does not promise.
    explicit RecordBlock(const RecordBytes& r) : m_Size(r.bytes.size()), m_Words((m_Size + 3) / 4)
    {
        // An empty vector may return a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (m_Size) std::memcpy(m_Words.data(), r.bytes.data(), m_Size);
    }
    const unsigned char* Data() const { return reinterpret_cast<const unsigned char*>(m_Words.data()); }
    std::size_t Size() const { return m_Size; }
    // Valid only when the block begins with an object record; for a level, callers cast Data()
    // instead. The reference lives as long as the block.
    const ObjectRecord& Record() const { return *reinterpret_cast<const ObjectRecord*>(Data()); }

private:
    // Must stay declared before the words: members are initialised in this order, and the word
    // count is computed from the size.
    std::size_t m_Size;
    std::vector<std::uint32_t> m_Words;
};

} // namespace ka::test
