/*
 * Builds a level's scenes and scripts from its record, finds scenes and objects in them, and saves
 * or restores their combined state. Build fixes the state size after scenes and scripts exist;
 * LoadState uses it to refuse short blocks and to size its backup. SaveState and ApplyState must
 * handle the same parts in the same order, and the size sum in Build must follow any change to
 * them.
 */
#include "scene/QuestLevel.h"

#include "scene/AreaObject.h"
#include "scene/ClipObject.h"
#include "scene/GroupObject.h"
#include "scene/ImageObject.h"
#include "scene/Scene.h"
#include "scene/SceneLog.h"
#include "scene/VideoObject.h"
#include "scene/quest/QuestData.h"
#include "scene/quest/QuestRecords.h"
#include "scene/scripts/LevelScripts.h"
#include "scene/scripts/ScriptManager.h"

namespace ka {

CLevelPlaceholders::CLevelPlaceholders(CScene* scene)
    : m_Image(std::make_unique<CImageObject>(scene)),
      m_Clip(std::make_unique<CClipObject>(scene)),
      m_Video(std::make_unique<CVideoObject>(scene)),
      m_Area(std::make_unique<CAreaObject>(scene)),
      m_Group(std::make_unique<CGroupObject>(scene))
{}

CLevelPlaceholders::~CLevelPlaceholders() = default;

const CLevelPlaceholders& CLevelPlaceholders::Empty()
{
    // Built on first use without a scene and kept until the process ends, so the returned
    // reference stays valid for every caller.
    static const CLevelPlaceholders empty(nullptr);
    return empty;
}

CQuestLevel::CQuestLevel(CSavableState* savable) : m_Savable(savable)
{
    auto& time = vx::core::CTimeSystem::Instance();
    // The group belongs to the level rather than to its record: Build leaves it alone, and only
    // the destructor removes it.
    m_TimeGroup = time.HandleOf(time.CreateGroup("", nullptr));
}

CQuestLevel::~CQuestLevel()
{
    // The scripts were created from this level with its scenes in place, so they go before those
    // scenes do.
    m_Scripts.reset();
    m_Scenes.clear();
    m_Placeholders.reset();
    vx::core::CTimeSystem::Instance().DestroyGroup(m_TimeGroup);
}

std::unique_ptr<CQuestLevel> CQuestLevel::Create(std::string_view id, CSavableState* savable, void* owner)
{
    return CQuestData::Instance().CreateLevel(id, owner, savable);
}

void CQuestLevel::Build(const LevelRecord* record, CSavableState* savable, void* owner)
{
    m_Savable = savable;
    m_Scripts.reset();
    m_Scenes.clear();
    m_Placeholders.reset();
    // A null record leaves the level without scenes, scripts or placeholders.
    if (!record) return;
    m_Name.AssignString(record->GetId());
    const SceneRecord* sceneRecord = record->GetFirstScene();
    m_Scenes.reserve(record->GetSceneCount());
    for (std::uint32_t i = 0; i < record->GetSceneCount(); ++i) {
        auto scene = std::make_unique<CScene>();
        scene->Load(sceneRecord, this);
        m_Scenes.push_back(std::move(scene));
        sceneRecord = sceneRecord->GetNext();
    }
    // The script set receives the level itself, so this has to follow the scene loop for the
    // scenes to be found.
    m_Scripts = CScriptManager::Instance().CreateLevelScripts(*this, owner);
    // Four bytes hold the scene count and eight each guid. Two scenes with states of 100 and 60
    // bytes give 4 + 108 + 68 = 180, before the scripts' share.
    m_StateSize = 4;
    for (const auto& scene : m_Scenes) m_StateSize += 8 + scene->GetStateSize();
    if (m_Scripts) m_StateSize += m_Scripts->GetStateSize();
    // Without a start scene the pointer stays null, and GetPlaceholders falls back to the shared
    // set.
    if (CScene* start = GetStartScene()) m_Placeholders = std::make_unique<CLevelPlaceholders>(start);
}

CScene* CQuestLevel::FindScene(std::string_view name) const
{
    // The key is built once for all comparisons. If two scenes share a name, the first one loaded
    // wins.
    const KeyString key(name);
    for (const auto& scene : m_Scenes)
        if (scene->GetName() == key) return scene.get();
    return nullptr;
}

CScene* CQuestLevel::FindSceneById(std::uint64_t guid) const
{
    for (const auto& scene : m_Scenes)
        if (scene->GetGuid() == guid) return scene.get();
    return nullptr;
}

CSceneObject* CQuestLevel::FindObjectByPath(std::string_view path) const
{
    // Example: "hall/door.knob.left" looks in scene "hall" for an object "door.knob.left", then
    // for a group "door" with a child "knob.left".
    const std::size_t slash = path.find('/');
    if (slash == std::string_view::npos) return nullptr;
    const CScene* scene = FindScene(path.substr(0, slash));
    if (!scene) return nullptr;
    const std::string_view name = path.substr(slash + 1);
    // The whole name first: a top-level object's name may hold a dot.
    if (CSceneObject* object = scene->FindObject(KeyString(name))) return object;
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return nullptr;
    CSceneObject* group = scene->FindObject(KeyString(name.substr(0, dot)));
    // The type check is what makes the cast below valid, since a dotted path may name an object
    // that is no group.
    if (!group || group->GetType() != SceneObjectType::Group) return nullptr;
    return static_cast<CGroupObject*>(group)->FindChild(KeyString(name.substr(dot + 1)));
}

CScene* CQuestLevel::GetStartScene() const
{
    for (const auto& scene : m_Scenes)
        if (scene->HasFlag(kSceneStart)) return scene.get();
    return nullptr;
}

void CQuestLevel::Update()
{
    if (m_Scripts) m_Scripts->Update();
}

void CQuestLevel::StartScripts()
{
    if (m_Scripts) m_Scripts->Start();
}

bool CQuestLevel::IsBusy() const { return m_Scripts && m_Scripts->IsBusy(); }
bool CQuestLevel::IsRunningChain() const { return m_Scripts && m_Scripts->IsRunningChain(); }

bool CQuestLevel::RequestSave() { return m_Savable ? m_Savable->SaveState() : false; }

void CQuestLevel::SetCheatOverlayVisible(bool visible)
{
    for (const auto& scene : m_Scenes) scene->SetCheatOverlayVisible(visible);
}

const CLevelPlaceholders& CQuestLevel::GetPlaceholders() const
{
    return m_Placeholders ? *m_Placeholders : CLevelPlaceholders::Empty();
}

void CQuestLevel::SaveState(CSaveWriter& writer) const
{
    writer.WriteInt32(static_cast<std::int32_t>(m_Scenes.size()));
    for (const auto& scene : m_Scenes) {
        // The guid ahead of each state lets loading notice scenes that were swapped or replaced
        // before their bytes are read.
        writer.WriteInt64(scene->GetGuid());
        scene->SaveState(writer);
    }
    if (m_Scripts) m_Scripts->SaveState(writer);
}

bool CQuestLevel::LoadState(const void* block, std::int32_t size)
{
    // This refusal comes before anything is changed, so it needs no backup. A longer block is
    // accepted.
    if (!block || size < m_StateSize)
        return LogRefusal("level '%s': saved state of %i bytes, %i expected", m_Name.CStr(), size, m_StateSize);
    // A state that fails half-way has already changed the earlier scenes:
    // keep what the level holds now and put it back on a refusal.
    CSaveWriter previous;
    previous.Allocate(m_StateSize);
    SaveState(previous);
    if (ApplyState(block, size)) return true;
    // The backup is applied only if it was written completely. The result is false either way,
    // since the requested state was not taken.
    if (!previous.Failed()) ApplyState(previous.GetData(), previous.GetSize());
    return false;
}

bool CQuestLevel::ApplyState(const void* block, std::int32_t size)
{
    CSaveReader reader(block, size);
    const std::int32_t count = reader.ReadInt32();
    // Checked before the first scene is touched, so a wrong count alters nothing.
    if (count != static_cast<std::int32_t>(m_Scenes.size()))
        return LogRefusal("level '%s': saved state has %i scenes, the level %zu", m_Name.CStr(), count,
                          m_Scenes.size());
    for (const auto& scene : m_Scenes) {
        // The reader's failure flag is checked as well, so a value from a failed read cannot pass
        // as a matching guid.
        if (reader.ReadInt64() != scene->GetGuid() || reader.Failed())
            return LogRefusal("level '%s': saved state names another scene in place of '%s'", m_Name.CStr(),
                              scene->GetName().CStr());
        if (!scene->LoadState(reader))
            return LogRefusal("level '%s': the saved state of scene '%s' does not fit it", m_Name.CStr(),
                              scene->GetName().CStr());
    }
    // The scripts come last, as in SaveState. A refusal here comes after every scene has changed,
    // which is when the backup in LoadState matters most.
    if (m_Scripts && !m_Scripts->LoadState(reader))
        return LogRefusal("level '%s': the saved state of its scripts does not fit them", m_Name.CStr());
    return true;
}

} // namespace ka
