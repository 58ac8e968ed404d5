/*
 * Keeps the one quest data holder, makes levels from its checked records and reports faults in its
 * image. Instance creates the holder on first use but loads nothing; the inherited Load has to run
 * before CreateLevel can find a level. The two Report functions are called back by CLevelImage
 * while it loads an image or checks a level.
 */
#include "scene/quest/QuestData.h"

#include "core/diag/MessageBox.h"
#include "core/log/Log.h"
#include "core/time/TimeSystem.h"
#include "scene/QuestLevel.h"
#include "scene/SceneLog.h"

namespace ka {

namespace {

constexpr const char* kCorruptMessage =
    "quest.bindump is corrupted or has incompatible version.Supported version %i, version in bindump %i.\n";

// CLevelImage keeps only a reference to this, so it must outlive the holder. The 100 is the offset
// of a level's byte size and must agree with kQuestChain in QuestImage.cpp.
const data::CLevelImage::Format kQuestFormat{
    kQuestBinaryFile, {kQuestMagic, kLevelRecordSize, 100}, CheckQuestLevel, BuildQuestImage, "Quest data"};

CQuestData* g_QuestData = nullptr;

} // namespace

CQuestData& CQuestData::Instance()
{
    if (!g_QuestData) g_QuestData = new CQuestData();
    return *g_QuestData;
}

void CQuestData::Shutdown()
{
    if (!g_QuestData) return;
    // Needed before the delete: the destructors are defaulted and would not hand a borrowed file
    // back to the pack.
    g_QuestData->Release();
    delete g_QuestData;
    g_QuestData = nullptr;
}

std::unique_ptr<CQuestLevel> CQuestData::CreateLevel(std::string_view id, void* owner, CSavableState* savable) const
{
    const LevelRecord* record = FindLevelRecord(id);
    if (!record) return nullptr;
    auto level = std::make_unique<CQuestLevel>(savable);
    level->Build(record, savable, owner);
    return level;
}

CQuestData::CQuestData()
    : CLevelImage(kQuestFormat), m_ActionsGroup(vx::core::CTimeSystem::Instance().CreateGroup("ka_actions"))
{}

void CQuestData::ReportWrongMagic(const unsigned char* file, std::size_t size) const
{
    // The version is the file's fourth byte.
    vx::diag::ShowFormattedMessage("Error", kCorruptMessage, kQuestVersion, size >= 4 ? file[3] : 0);
}

void CQuestData::ReportDamage(const data::ImageFault& fault) const
{
    vx::core::CLog::Instance().Write(kLogChannel, vx::core::CLog::Error, "Quest image: %s (record at byte %zu)",
                                     fault.what.c_str(), fault.offset);
    // The magic, and with it the version, was right.
    vx::diag::ShowFormattedMessage("Error", kCorruptMessage, kQuestVersion, kQuestVersion);
}

} // namespace ka
