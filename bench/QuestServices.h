#pragma once
// The services a benchmark over one pack folder's quest needs: the pack, the
// texture table and information, a renderer on the null device, the clip
// table (the HUD's hint marker "clip_hint_bum" among its clips), and the
// quest and script data. They end in the order the pack's in-place views require,
// so a later benchmark of the same process starts from nothing.
#include "anim/ClipTable.h"
#include "bench/NullRendererHost.h"
#include "core/pack/PackFileSystem.h"
#include "graphics/D3DDevice.h"
#include "graphics/Renderer.h"
#include "graphics/texture/AlphaMasks.h"
#include "graphics/texture/TextureManager.h"
#include "graphics/texture/TextureTable.h"
#include "scene/quest/QuestData.h"
#include "scene/scripts/ScriptManager.h"

#include <memory>

namespace vx::bench {

inline std::unique_ptr<graphics::CRenderer> OpenQuestServices(NullRendererHost& host, const char* folder)
{
    core::CPackFileSystem::Init(folder, "");
    graphics::CTextureDeclarationTable& table = graphics::CTextureDeclarationTable::Instance();
    table.LoadDefault();
    graphics::CTextureManager::Instance().BuildTextureInformation(table);
    std::unique_ptr<graphics::CRenderer> renderer = host.OpenRenderer();
    misc::anim::CClipTable::Instance().Load();
    ka::CQuestData::Instance().Load();
    ka::CScriptManager::Instance().Load();
    return renderer;
}

// Call once whatever was built on the quest (levels, windows) is gone.
inline void CloseQuestServices(std::unique_ptr<graphics::CRenderer>& renderer)
{
    ka::CScriptManager::Shutdown();
    ka::CQuestData::Shutdown();
    misc::anim::CClipTable::Instance().Release();
    graphics::CTextureManager::Instance().ReleaseAllSurfaces();
    renderer.reset();
    graphics::CD3DDevice::Instance().Release(false);
    graphics::CTextureManager::Shutdown();
    graphics::CTextureDeclarationTable::Shutdown();
    // The hit masks are read in place from the pack: they go before it.
    graphics::CAlphaMaskTable::Shutdown();
    core::CPackFileSystem::Shutdown();
}

} // namespace vx::bench
