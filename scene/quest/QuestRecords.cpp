/*
 * Turns an object record's untyped payload into typed pointers and adds up the bytes the whole
 * record takes. Nothing is copied, so the pointers stay good only while the image block does.
 */
#include "scene/quest/QuestRecords.h"

namespace ka {

namespace {

// Null when the record is of another type, so a caller can test the pointer instead of checking
// the type first.
template <typename T>
const T* PayloadOf(const ObjectRecord& record, ObjectRecordType type)
{
    return record.GetType() == type ? reinterpret_cast<const T*>(record.GetPayload()) : nullptr;
}

} // namespace

const GroupObjectData* ObjectRecord::GetGroupData() const
{
    return PayloadOf<GroupObjectData>(*this, ObjectRecordType::Group);
}
const ImageObjectData* ObjectRecord::GetImageData() const
{
    return PayloadOf<ImageObjectData>(*this, ObjectRecordType::Image);
}
const ClipObjectData* ObjectRecord::GetClipData() const
{
    return PayloadOf<ClipObjectData>(*this, ObjectRecordType::Clip);
}
const VideoObjectData* ObjectRecord::GetVideoData() const
{
    return PayloadOf<VideoObjectData>(*this, ObjectRecordType::Video);
}
const AreaObjectData* ObjectRecord::GetAreaData() const
{
    return PayloadOf<AreaObjectData>(*this, ObjectRecordType::Area);
}

std::size_t ObjectRecord::GetByteSize() const
{
    const std::size_t head = kObjectRecordSize + GetHintLength();
    switch (GetType()) {
    case ObjectRecordType::Group: return head + GetGroupData()->GetByteSize();
    // The matched case guarantees a non-null getter result here. An area of 3 points adds
    // kAreaDataSize plus 3 * kAreaPointSize.
    case ObjectRecordType::Area: return head + kAreaDataSize + kAreaPointSize * GetAreaData()->GetPointCount();
    case ObjectRecordType::Image: return head + kImageDataSize;
    case ObjectRecordType::Clip: return head + kClipDataSize;
    case ObjectRecordType::Video: return head + kVideoDataSize;
    case ObjectRecordType::Other: break;
    }
    return head;
}

} // namespace ka
