#include "scene/quest/QuestData.h"

#include "core/diag/MessageBox.h"
#include "core/log/Log.h"
#include "core/pack/PackFileSystem.h"
#include "core/time/TimeSystem.h"
#include "scene/SceneLog.h"
#include "scene/data/QuestXml.h"

namespace ka {

namespace {

using vx::core::CLog;

constexpr const char* kCorruptMessage =
    "quest.bindump is corrupted or has incompatible version.Supported version %i, version in bindump %i.\n";

} // namespace

CQuestData& CQuestData::Instance()
{
    static CQuestData* instance = new CQuestData();
    return *instance;
}

CQuestData::CQuestData() : m_ActionsGroup(vx::core::CTimeSystem::Instance().CreateGroup("ka_actions")) {}

void CQuestData::Load()
{
    Release();
    auto& pack = vx::core::CPackFileSystem::Instance();
    std::uint32_t size = 0;
    const void* file = pack.Read(kQuestBinaryFile, &size);
    if (file) {
        const auto* bytes = static_cast<const unsigned char*>(file);
        if (size < 4 || data::ReadField<std::uint32_t>(bytes, 0) != kQuestMagic) {
            const int version = size >= 4 ? bytes[3] : 0;
            pack.Release(file);
            // The XML is not tried: a shipped image that does not fit this
            // program must not be replaced silently by other data.
            vx::diag::ShowFormattedMessage("Error", kCorruptMessage, kQuestVersion, version);
            return;
        }
        m_Borrowed = file;
        if (!Adopt(bytes, size)) Release();
        return;
    }

    if (!BuildQuestImage(*data::LoadQuestXml(), m_Built)) return;
    if (!Adopt(m_Built.data(), m_Built.size())) Release();
}

bool CQuestData::Adopt(const unsigned char* image, std::size_t size)
{
    QuestImageFault fault;
    if (!ReadQuestLevels(image, size, m_Levels, fault)) {
        m_Image = image;
        m_Size = size;
        ReportCorrupt(fault);
        return false;
    }
    m_Image = image;
    m_Size = size;
    m_States.assign(m_Levels.size(), LevelState::Unchecked);
    CLog::Instance().Write(kLogChannel, CLog::Info, "Quest data: %zu levels in %zu bytes (%s)", m_Levels.size(), size,
                           m_Borrowed ? "quest.bindump" : "built from quest.xml");
    return true;
}

void CQuestData::Release()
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

void CQuestData::ReportCorrupt(const QuestImageFault& fault) const
{
    CLog::Instance().Write(kLogChannel, CLog::Error, "Quest image: %s (record at byte %zu)", fault.what.c_str(),
                           fault.offset);
    vx::diag::ShowFormattedMessage("Error", kCorruptMessage, kQuestVersion, m_Size >= 4 ? m_Image[3] : 0);
}

const LevelRecord* CQuestData::GetLevelRecord(std::size_t index) const
{
    if (index >= m_Levels.size()) return nullptr;
    LevelState& state = m_States[index];
    if (state == LevelState::Unchecked) {
        QuestImageFault fault;
        state = CheckQuestLevel(m_Image, m_Size, m_Levels[index], fault) ? LevelState::Good : LevelState::Bad;
        if (state == LevelState::Bad) ReportCorrupt(fault);
    }
    if (state != LevelState::Good) return nullptr;
    return reinterpret_cast<const LevelRecord*>(m_Image + m_Levels[index]);
}

const LevelRecord* CQuestData::FindLevelRecord(std::string_view id) const
{
    const KeyString key(id);
    for (std::size_t i = 0; i < m_Levels.size(); ++i) {
        // The id of every level was checked when the image was taken.
        if (data::NameField(m_Image, m_Levels[i]).Equals(key)) return GetLevelRecord(i);
    }
    return nullptr;
}

} // namespace ka
