/*
 * Holds the one script image of the run and turns a level's section of it into a live script set.
 * The base class gets the image format and its check and build functions from a constant here, and
 * calls back when the magic or a section is bad.
 */
#include "scene/scripts/ScriptManager.h"

#include "core/diag/MessageBox.h"
#include "core/log/Log.h"
#include "scene/QuestLevel.h"
#include "scene/SceneLog.h"
#include "scene/scripts/LevelScripts.h"

namespace ka {

namespace {

constexpr const char* kVersionMessage = "quest_script.bindump has incompatible version.";

// 104 is the offset of the byte size inside the 108-byte level record.
const data::CLevelImage::Format kScriptFormat{
    kScriptBinaryFile, {kScriptMagic, kScriptLevelRecordSize, 104}, CheckScriptLevel, BuildScriptImage, "Script data"};

CScriptManager* g_ScriptManager = nullptr;

} // namespace

CScriptManager& CScriptManager::Instance()
{
    if (!g_ScriptManager) g_ScriptManager = new CScriptManager();
    return *g_ScriptManager;
}

void CScriptManager::Shutdown()
{
    if (!g_ScriptManager) return;
    // Blocks and commands point into the image, so no script set may be used past this point.
    g_ScriptManager->Release();
    delete g_ScriptManager;
    g_ScriptManager = nullptr;
}

CScriptManager::CScriptManager() : CLevelImage(kScriptFormat) {}

std::unique_ptr<CLevelScripts> CScriptManager::CreateLevelScripts(CQuestLevel& level, void* owner) const
{
    // Null covers both a level without a section and a damaged one.
    const ScriptLevelRecord* section = FindLevelScripts(level.GetName().ToView());
    if (!section) return nullptr;
    return std::make_unique<CLevelScripts>(*section, level, owner);
}

void CScriptManager::ReportWrongMagic(const unsigned char*, std::size_t) const
{
    vx::diag::ShowMessageBox("Error", kVersionMessage);
}

void CScriptManager::ReportDamage(const data::ImageFault& fault) const
{
    vx::core::CLog::Instance().Write(kLogChannel, vx::core::CLog::Error, "Script image: %s (record at byte %zu)",
                                     fault.what.c_str(), fault.offset);
    // The player sees only the version text; the cause and byte offset go to the log.
    vx::diag::ShowMessageBox("Error", kVersionMessage);
}

} // namespace ka
