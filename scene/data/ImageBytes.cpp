#include "scene/data/ImageBytes.h"

#include "core/strings/HashedString.h"

namespace ka::data {

bool IsNameAt(const unsigned char* base, std::size_t size, std::size_t offset)
{
    if (offset > size || size - offset < kNameSize) return false;
    const vx::misc::CHashedString* name = vx::misc::HashedStringAt(base, size, offset, 1);
    return name && name->Capacity() == KeyString::CapacityValue;
}

void CImageWriter::PutName(std::size_t at, std::string_view text, bool hashed)
{
    KeyString name(text);
    if (hashed) name.ComputeHash();
    std::memcpy(m_Bytes.data() + at, &name, kNameSize);
}

} // namespace ka::data
