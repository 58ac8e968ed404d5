// Linked into every test executable: after each test the process's services
// are shut down, so that a binary run whole in one process gives every test
// the fresh services a process of its own would (CTest also runs each case in
// its own process).
#include "anim/ParticleTable.h"
#include "core/log/Log.h"
#include "core/mt/ThreadPool.h"
#include "core/pack/PackFileSystem.h"
#include "core/settings/SettingsValue.h"
#include "core/text/StringTable.h"
#include "core/time/FrameTimer.h"
#include "core/time/TimeSystem.h"
#include "frame/InputReplay.h"
#include "game/play/cursors/GameCursors.h"
#include "game/play/profiles/ProfileManager.h"
#include "game/play/saves/SavedGame.h"
#include "graphics/D3DDevice.h"
#include "graphics/RenderStatistics.h"
#include "graphics/cursor/CursorManager.h"
#include "graphics/font/FontManager.h"
#include "graphics/texture/AlphaMasks.h"
#include "graphics/texture/TextureManager.h"
#include "graphics/texture/TextureTable.h"
#include "platform/Cursors.h"
#include "platform/FileSystem.h"
#include "platform/Platform.h"
#include "platform/Window.h"
#include "platform/WindowTesting.h"
#include "platform/d3d/NullDevice.h"
#include "scene/quest/QuestData.h"
#include "scene/scripts/ScriptManager.h"
#include "sound/AudioManager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ServiceReset final : public ::testing::EmptyTestEventListener {
public:
    ServiceReset()
        : m_Folder(vx::platform::CurrentFolder()),
          m_Backend(vx::platform::ActiveBackend()),
          m_DeviceBackend(vx::platform::d3d::ActiveDeviceBackend())
    {}

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        using namespace vx;
        core::CFrameTimer::Instance().SetFrameRate(0);
        mt::CThreadPool::Destroy();
        core::CInputPlayer::Shutdown();
        core::CInputRecorder::Shutdown();
        game::CProfileManager::Shutdown();
        game::CSavedGame::ResetDiskFullNotice();
        game::ShutdownGameCursors();
        sound::CAudioManager::Reset();
        // Users before what they use: cursors and fonts hold textures, the
        // texture manager points into the table, the table into the pack,
        // and every image's timer lives in the time system; the quest and
        // script images may be pack memory, the quest's actions group lives in
        // the time system.
        // The particle table may point into the pack.
        misc::anim::CParticleTable::Instance().Release();
        ka::CScriptManager::Shutdown();
        ka::CQuestData::Shutdown();
        graphics::CCursorManager::Shutdown();
        core::CFontManager::Shutdown();
        graphics::CTextureManager::Shutdown();
        graphics::CD3DDevice::Instance().Release(false);
        graphics::CTextureDeclarationTable::Shutdown();
        graphics::CAlphaMaskTable::Shutdown();
        graphics::CRenderStatistics::Instance().Reset();
        core::CStringTable::Shutdown();
        core::CPackFileSystem::Shutdown();
        core::CTimeSystem::Shutdown();
        core::CSettingsRefCountedConstString::ResetPool();
        core::CLog::Shutdown();
        platform::d3d::NullBackend::Instance().Restore();
        platform::d3d::SetDeviceBackend(m_DeviceBackend);
        platform::ReleaseHardwareCursor();
        platform::headless::Reset();
        platform::ForceBackend(m_Backend);
        if (!m_Folder.empty()) platform::SetCurrentFolder(m_Folder);
    }

private:
    std::string m_Folder;
    vx::platform::Backend m_Backend;
    vx::platform::d3d::DeviceBackend m_DeviceBackend;
};

const bool g_Installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ServiceReset());
    return true;
}();

} // namespace
