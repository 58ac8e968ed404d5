// Loading declarations from content files through the pack file system.
#include "core/resources/Declaration.h"

#include "core/pack/PackFileSystem.h"
#include "core/xml/XmlReader.h"

namespace vx::core {

void CDeclarationGroup::LoadFile(const char* path, const char* groupPath)
{
    if (!path) return;
    CPackFileSystem& pack = CPackFileSystem::Instance();
    std::uint32_t size = 0;
    const void* data = pack.Read(path, &size);
    if (!data) return; // the font manager reports the fonts it cannot find
    const CXmlSourceName source(path, pack.LooseFileTime(path) >= 0);
    ParseXmlText(static_cast<const char*>(data), size, groupPath);
    pack.Release(data);
}

} // namespace vx::core
