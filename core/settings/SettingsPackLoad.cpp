// The settings loaders that read content files through the pack file system.
#include "core/settings/SettingsGroup.h"

#include "core/files/Files.h"
#include "core/log/Log.h"
#include "core/pack/PackFileSystem.h"
#include "core/text/Utf.h"
#include "core/xml/XmlReader.h"

#include <boost/make_shared.hpp>

#include <string>
#include <vector>

namespace vx::core {

bool CSettingsGroup::LoadXml(const char* path)
{
    // A null path becomes empty text, because both log calls print it with %s.
    if (!path) path = "";
    CLog::Instance().Write("core", CLog::Detail, "CSettings::LoadXml loading %s", path);
    CPackFileSystem& pack = CPackFileSystem::Instance();
    std::uint32_t size = 0;
    const void* data = pack.Read(path, &size);
    bool ok = false;
    if (data) {
        const CXmlSourceName source(path, pack.LooseFileTime(path) >= 0);
        ok = ParseXmlText(static_cast<const char*>(data), size);
        // ParseXmlText works on the pack's buffer, so it is released only after parsing; a failed
        // read leaves nothing to release.
        pack.Release(data);
    }
    if (!ok) CLog::Instance().Write("core", CLog::Error, "CSettings::LoadXml failed on file %s", path);
    return ok;
}

std::size_t CSettingsGroup::LoadXmlFileList(CSettingsGroup& group, const char16_t* pattern, const char16_t* second)
{
    std::vector<std::u16string> files;
    if (pattern) EnumerateFiles(files, pattern);
    // The two patterns are not combined: second is tried when pattern is null or lists nothing,
    // not when its files fail to load.
    if (files.empty() && second) EnumerateFiles(files, second);
    for (const auto& file : files) group.LoadXml(WideToAnsi(file).c_str());
    return files.size();
}

bool CSettingsGroup::LoadMergedXmlFileList(CSettingsGroup& target, const char16_t* patternA, const char16_t* patternB,
                                           const SettingsKey& tag, const SettingsKey& childTag, bool aFirst)
{
    CSettingsGroup loaded;
    if (aFirst)
        LoadXmlFileList(loaded, patternA, patternB);
    else
        LoadXmlFileList(loaded, patternB, patternA);

    auto merged = boost::make_shared<CSettingsGroup>(tag);
    // Added before any copying, so target gains this group even when no file was found.
    target.AddChild(merged);
    for (const auto& root : loaded.GetChildren()) {
        for (const auto& child : root->GetChildren()) {
            // Matches sit one level below each file's root: two roots with three matching children
            // each give six groups in merged.
            if (!(child->GetName() == childTag)) continue;
            auto copy = boost::make_shared<CSettingsGroup>();
            child->CopyTo(*copy);
            // No name is passed, so the copy is not registered among merged's named children.
            merged->AddChild(copy);
        }
    }
    return true;
}

} // namespace vx::core
