/*
 * Reads names and colours straight from record bytes and measures a record together with all it
 * contains. The measuring walk checks each length against the bytes left before it reads what lies
 * behind it, and a zero from any nested record makes the whole result zero.
 */
#include "scene/ObjectRecords.h"

#include "scene/SaveStream.h"

namespace ka {

namespace record_detail {

const vx::misc::CHashedString& NameAt(const void* base, std::size_t at)
{
    // The function returns a reference, so the fallback has to outlive the call.
    static const KeyString empty;
    const vx::misc::CHashedString* name =
        vx::misc::HashedStringAt(static_cast<const unsigned char*>(base) + at, kRecordNameSize, 0, 1);
    return name ? *name : empty;
}

vx::misc::Color ColorAt(const void* base, std::size_t at)
{
    vx::misc::Color c;
    c.R = Read<std::int16_t>(base, at);
    c.G = Read<std::int16_t>(base, at + 2);
    c.B = Read<std::int16_t>(base, at + 4);
    c.A = Read<std::int16_t>(base, at + 6);
    return c;
}

} // namespace record_detail

namespace {

std::size_t RecordSizeAt(const unsigned char* record, std::size_t available, int depth)
{
    if (available < kObjectRecordSize) return 0;
    const auto* head = reinterpret_cast<const ObjectRecord*>(record);
    // The raw number is tested because Type() turns unknown values into Other, which would pass
    // here as a record without payload.
    const std::uint16_t rawType = record_detail::Read<std::uint16_t>(record, 210);
    if (rawType > 5) return 0;
    const std::size_t hint = head->HintLength();
    std::size_t used = kObjectRecordSize + hint;
    if (used > available) return 0;
    if (hint % 4 != 0) return 0;
    if (hint != 0 && record[used - 1] != 0) return 0; // the hint text must end inside its area
    const std::size_t left = available - used;
    const unsigned char* payload = record + used;

    switch (head->Type()) {
    case ObjectRecordType::Other: return used; // no payload
    case ObjectRecordType::Image: return left >= kImagePayloadSize ? used + kImagePayloadSize : 0;
    case ObjectRecordType::Clip: return left >= kClipPayloadSize ? used + kClipPayloadSize : 0;
    case ObjectRecordType::Video: return left >= kVideoPayloadSize ? used + kVideoPayloadSize : 0;
    case ObjectRecordType::Area: {
        if (left < kAreaPayloadSize) return 0;
        const std::size_t points = AreaObjectData{payload}.PointCount();
        // Dividing avoids overflow from a huge count: with 104 bytes left, (104 - 24) / 8 allows
        // 10 points.
        if (points > (left - kAreaPayloadSize) / kAreaPointSize) return 0;
        return used + kAreaPayloadSize + points * kAreaPointSize;
    }
    case ObjectRecordType::Group: {
        if (left < kGroupPayloadSize || depth >= kMaxGroupDepth) return 0;
        const GroupObjectData group{payload};
        // The stated size includes its own 8 bytes. One child of type Other without a hint makes
        // it 8 + 216 = 224, and the whole group record 440.
        const std::size_t size = group.ByteSize();
        if (size < kGroupPayloadSize || size > left) return 0;
        // The children must fill the stated size exactly.
        std::size_t offset = kGroupPayloadSize;
        for (std::uint32_t i = 0; i < group.ChildCount(); ++i) {
            // A child sees only the rest of its group's bytes, so it cannot reach into the group's
            // neighbour. An excessive child count fails once those bytes run out.
            const std::size_t child = RecordSizeAt(payload + offset, size - offset, depth + 1);
            if (child == 0) return 0;
            offset += child;
        }
        return offset == size ? used + size : 0;
    }
    }
    return 0;
}

} // namespace

std::size_t ObjectRecordSize(const unsigned char* record, std::size_t available)
{
    return record ? RecordSizeAt(record, available, 0) : 0;
}

} // namespace ka
