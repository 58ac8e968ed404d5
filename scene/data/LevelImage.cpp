#include "scene/data/LevelImage.h"

#include "core/log/Log.h"
#include "core/pack/PackFileSystem.h"
#include "scene/SaveStream.h"
#include "scene/SceneLog.h"
#include "scene/data/ImageBytes.h"
#include "scene/data/QuestXml.h"

namespace ka::data {

using vx::core::CLog;

void CLevelImage::Load()
{
    Release();
    auto& pack = vx::core::CPackFileSystem::Instance();
    std::uint32_t size = 0;
    const void* file = pack.Read(m_Format.binaryFile, &size);
    if (file) {
        const auto* bytes = static_cast<const unsigned char*>(file);
        if (size < 4 || ReadField<std::uint32_t>(bytes, 0) != m_Format.chain.magic) {
            // The XML is not tried: a shipped image that does not fit this
            // program must not be replaced silently by other data.
            ReportWrongMagic(bytes, size);
            pack.Release(file);
            return;
        }
        m_Borrowed = file;
        ReportNewerXml();
        if (!Adopt(bytes, size)) Release();
        return;
    }
    if (pack.Exists(m_Format.binaryFile)) {
        // There but not readable: an empty loose file maps to nothing. It is
        // a shipped image that does not fit all the same, as an empty member
        // of game.pack is.
        ReportWrongMagic(nullptr, 0);
        return;
    }
    if (!m_Format.build(*LoadQuestXml(), m_Built, nullptr)) return;
    if (!Adopt(m_Built.data(), m_Built.size())) Release();
}

void CLevelImage::ReportNewerXml() const
{
    vx::core::CPackFileSystem::Instance().ReportNewerSource(kLogChannel, m_Format.what, m_Format.binaryFile,
                                                            kQuestXmlPath);
}

bool CLevelImage::Adopt(const unsigned char* image, std::size_t size)
{
    ImageFault fault;
    if (!ReadLevelChain(image, size, m_Format.chain, m_Levels, fault)) {
        ReportDamage(fault);
        return false;
    }
    m_Image = image;
    m_Size = size;
    m_States.assign(m_Levels.size(), LevelState::Unchecked);
    CLog::Instance().Write(kLogChannel, CLog::Info, "%s: %zu levels in %zu bytes (%s)", m_Format.what, m_Levels.size(),
                           size, m_Borrowed ? m_Format.binaryFile : "built from quest.xml");
    return true;
}

void CLevelImage::Release()
{
    if (m_Borrowed) vx::core::CPackFileSystem::Instance().Release(m_Borrowed);
    m_Borrowed = nullptr;
    m_Built.clear();
    m_Built.shrink_to_fit();
    m_Image = nullptr;
    m_Size = 0;
    m_Levels.clear();
    m_States.clear();
}

const unsigned char* CLevelImage::CheckedLevel(std::size_t index) const
{
    if (index >= m_Levels.size()) return nullptr;
    LevelState& state = m_States[index];
    if (state == LevelState::Unchecked) {
        ImageFault fault;
        state = m_Format.checkLevel(m_Image, m_Size, m_Levels[index], fault) ? LevelState::Good : LevelState::Bad;
        if (state == LevelState::Bad) ReportDamage(fault);
    }
    return state == LevelState::Good ? m_Image + m_Levels[index] : nullptr;
}

const unsigned char* CLevelImage::FindCheckedLevel(std::string_view id) const
{
    const KeyString key(id);
    for (std::size_t i = 0; i < m_Levels.size(); ++i) {
        // Every level's id was checked when the image was taken; the first match wins.
        if (NameField(m_Image, m_Levels[i]).Equals(key)) return CheckedLevel(i);
    }
    return nullptr;
}

} // namespace ka::data
