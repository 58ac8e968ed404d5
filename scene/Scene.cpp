/*
 * Builds a scene's objects from its records and then runs them: updating, drawing, clicks, lookups
 * by name and saved state. Load makes prototypes from the records and clones them into the live
 * array, which the other methods work on; its order decides drawing, click priority and the layout
 * of the saved state. Clicks, hints, exits and the overlay are passed on to the script set, and
 * those calls do nothing or give an empty answer while none is attached. Lookups by kind fall back
 * to the level's placeholders.
 */
#include "scene/Scene.h"

#include "core/diag/MessageBox.h"
#include "core/time/TimeSystem.h"
#include "graphics/Renderer.h"
#include "scene/AreaObject.h"
#include "scene/ClipObject.h"
#include "scene/GroupObject.h"
#include "scene/ImageObject.h"
#include "scene/ObjectRecords.h"
#include "scene/QuestLevel.h"
#include "scene/SceneLog.h"
#include "scene/SceneScripts.h"
#include "scene/VideoObject.h"

namespace ka {

namespace {
// One callback shared by all scenes; null means nobody is told.
WrongItemCallback g_WrongItemCallback = nullptr;
} // namespace

void SetWrongItemCallback(WrongItemCallback callback) { g_WrongItemCallback = callback; }
WrongItemCallback GetWrongItemCallback() { return g_WrongItemCallback; }

// Members would be destroyed in reverse order of declaration, prototypes first. Clearing by hand
// makes the live clones go before the prototypes, and both while the scene's other fields still
// exist.
CScene::~CScene()
{
    m_Objects.clear();
    m_Prototypes.clear();
}

// ---- Building ----

void CScene::Load(const SceneRecord* record, CQuestLevel* level)
{
    if (!record || !level) return;
    // The scene's own fields are filled before any object is made, because each object is handed
    // this scene on construction and the log lines of CreateObjects print its name.
    m_Level = level;
    m_Name.AssignString(record->GetId());
    m_Guid = record->GetGuid();
    m_Flags = record->GetFlags();
    m_Size = record->GetSize();
    m_WorkArea = {record->GetWorkArea(0), record->GetWorkArea(1), record->GetWorkArea(2), record->GetWorkArea(3)};
    m_Objects.clear();
    m_Prototypes.clear();
    m_Prototypes.reserve(record->GetObjectCount());
    // A damaged record only ends the list early: the prototypes made before it still get their
    // live clones below.
    CreateObjects(record->GetObjects(), record->GetObjectsSize(), record->GetObjectCount(), m_Prototypes);
    m_Objects.reserve(m_Prototypes.size());
    for (std::size_t i = 0; i < m_Prototypes.size(); ++i) {
        m_Objects.push_back(m_Prototypes[i]->Clone());
        // Depth falls with the index, matching the draw order: entry 0 gets -1, entry 1 gets -2,
        // entry 9 gets -10.
        m_Objects.back()->SetDepth(-1.0f - static_cast<float>(i));
    }
}

bool CScene::CreateObjects(const unsigned char* records, std::size_t bytes, std::uint32_t count,
                           std::vector<std::unique_ptr<CSceneObject>>& out)
{
    std::size_t offset = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Size 0 marks a damaged record. It has to be caught before the cast below, and it would
        // also leave the offset standing still.
        const std::size_t size = ObjectRecordSize(records + offset, bytes - offset);
        if (size == 0) return LogRefusal("scene '%s': object record %u of %u is damaged", m_Name.CStr(), i, count);
        const auto& record = *reinterpret_cast<const ObjectRecord*>(records + offset);
        if (auto object = CreateObject(record)) out.push_back(std::move(object));
        // Advances for skipped records too, so an unknown object does not hide the ones after it.
        // Records of 40 and 60 bytes put the offset at 0, 40 and then 100.
        offset += size;
    }
    return true;
}

std::unique_ptr<CSceneObject> CScene::CreateObject(const ObjectRecord& record)
{
    // A custom ctype is refused before the record type is looked at, so such an object is skipped
    // even when its type is one of the five below.
    if (!record.CType().IsEmpty()) {
        LogRefusal("scene '%s': object '%s' of ctype '%s' has no creator, skipped", m_Name.CStr(), record.Id().CStr(),
                   record.CType().CStr());
        return nullptr;
    }
    switch (record.Type()) {
    case ObjectRecordType::Group: return CreateGroup(record);
    case ObjectRecordType::Area: return CreateArea(record);
    case ObjectRecordType::Image: return CreateImage(record);
    case ObjectRecordType::Clip: return CreateClip(record);
    case ObjectRecordType::Video: return CreateVideo(record);
    default: break;
    }
    LogRefusal("scene '%s': object '%s' of record type %u has no creator, skipped", m_Name.CStr(), record.Id().CStr(),
               static_cast<unsigned>(record.Type()));
    return nullptr;
}

// This and the four creators below work alike: the object is constructed with this scene, then
// filled from a record that the caller has already checked.
std::unique_ptr<CSceneObject> CScene::CreateGroup(const ObjectRecord& record)
{
    auto group = std::make_unique<CGroupObject>(this);
    group->LoadFromRecord(&record);
    return group;
}

std::unique_ptr<CSceneObject> CScene::CreateArea(const ObjectRecord& record)
{
    auto area = std::make_unique<CAreaObject>(this);
    area->LoadFromRecord(&record);
    return area;
}

std::unique_ptr<CSceneObject> CScene::CreateImage(const ObjectRecord& record)
{
    auto image = std::make_unique<CImageObject>(this);
    image->LoadFromRecord(&record);
    return image;
}

std::unique_ptr<CSceneObject> CScene::CreateClip(const ObjectRecord& record)
{
    auto clip = std::make_unique<CClipObject>(this);
    clip->LoadFromRecord(&record);
    return clip;
}

std::unique_ptr<CSceneObject> CScene::CreateVideo(const ObjectRecord& record)
{
    auto video = std::make_unique<CVideoObject>(this);
    video->LoadFromRecord(&record);
    return video;
}

// ---- Views ----

void CScene::TellVideos(bool open)
{
    auto tell = [open](CSceneObject& object) {
        // The type test is what makes the static_cast valid; other kinds are passed over.
        if (object.GetType() != SceneObjectType::Video) return;
        auto& video = static_cast<CVideoObject&>(object);
        open ? video.OnSceneOpen() : video.OnSceneClose();
    };
    for (const auto& object : m_Objects) {
        tell(*object);
        if (object->GetType() == SceneObjectType::Group)
            for (const auto& child : static_cast<CGroupObject&>(*object).GetChildren()) tell(*child);
    }
}

void CScene::Open()
{
    // Counted before anyone is told, so code that asks during the first opening sees 1. Every
    // later opening sees 2, which makes the value a "first time or not" mark rather than a total.
    if (m_OpenCount < 2) ++m_OpenCount;
    TellVideos(true);
    if (m_Scripts) m_Scripts->SendSceneEvent(true);
}

void CScene::Close()
{
    // The open count is not lowered here; it records past openings, not whether the scene is open
    // now.
    TellVideos(false);
    if (m_Scripts) m_Scripts->SendSceneEvent(false);
}

void CScene::Update()
{
    // Inactive objects are updated as well; only Draw tests for activity.
    for (const auto& object : m_Objects) object->Update();
}

void CScene::Draw(vx::graphics::CRenderer& renderer)
{
    // Runs backwards so that entry 0 is painted last and covers the others. The overlay follows
    // the whole array and so lies above every object.
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        if ((*it)->IsActive()) (*it)->Render(renderer);
    if (m_Scripts) m_Scripts->DrawOverlay(renderer);
}

// ---- Clicks and cursor ----

bool CScene::OnClick(const vx::misc::IntVector& point, const vx::misc::CHashedString& heldItem)
{
    if (!m_Scripts) return false;
    std::vector<KeyString> expected;
    // By index: a click may run commands that change the objects' flags, never the array.
    for (std::size_t i = 0; i < m_Objects.size(); ++i) {
        CSceneObject& object = *m_Objects[i];
        if (!object.HitTest(point)) continue;
        // An interactive object gets the click before the scripts do; if it declines, the scripts
        // are still asked about the same object.
        if (object.IsInteractive() && object.OnClick(point)) return true;
        if (m_Scripts->DispatchClick(object, heldItem)) return true;
        // Reached only when the object did not take the click. The walk goes on afterwards, so
        // with two overlapping objects that both refuse the held item, the expected items of both
        // are reported.
        if (!heldItem.IsEmpty() && g_WrongItemCallback) {
            // The vector is reused between objects; without this, items of an earlier object could
            // be reported again.
            expected.clear();
            m_Scripts->GetExpectedItems(object, expected);
            for (const KeyString& item : expected) g_WrongItemCallback(item);
        }
    }
    return false;
}

bool CScene::UpdateCursorTarget(const vx::misc::IntVector& point, const vx::misc::CHashedString& heldItem)
{
    return m_Scripts ? m_Scripts->UpdateCursorTarget(point, heldItem) : false;
}

std::int32_t CScene::GetCursorTarget(CSceneObject*& object) const
{
    // Cleared first, so the caller never keeps an old pointer when there are no scripts.
    object = nullptr;
    return m_Scripts ? m_Scripts->GetCursorTarget(object) : 0;
}

CScene* CScene::GetCursorTargetScene() const { return m_Scripts ? m_Scripts->GetCursorTargetScene() : nullptr; }

bool CScene::ClickCheatMarkers(const vx::misc::IntVector& point)
{
    return m_Scripts ? m_Scripts->ClickOverlay(point) : false;
}

void CScene::SetCheatOverlayVisible(bool visible)
{
    if (m_Scripts) m_Scripts->SetOverlayVisible(visible);
}

CSceneObject* CScene::FindHintObject(const vx::misc::CHashedString& heldItem, bool thisSceneOnly) const
{
    return m_Scripts ? m_Scripts->FindHintObject(heldItem, thisSceneOnly) : nullptr;
}

CScene* CScene::FindHintScene(const vx::misc::CHashedString& heldItem, std::int32_t* hops) const
{
    // Set to 0 up front so that the caller has a defined value even without scripts.
    if (hops) *hops = 0;
    return m_Scripts ? m_Scripts->FindHintScene(heldItem, hops) : nullptr;
}

std::int32_t CScene::GetExitScenes(CScene** out, std::int32_t max) const
{
    // A null array or a maximum below 1 gives 0 without asking the scripts; the two methods below
    // apply the same guard.
    return m_Scripts && out && max > 0 ? m_Scripts->GetExitScenes(out, max) : 0;
}

std::int32_t CScene::GetExitObjects(CSceneObject** out, std::int32_t max) const
{
    return m_Scripts && out && max > 0 ? m_Scripts->GetExitObjects(out, max) : 0;
}

std::int32_t CScene::GetCloseupObjects(CSceneObject** out, std::int32_t max) const
{
    return m_Scripts && out && max > 0 ? m_Scripts->GetCloseupObjects(out, max) : 0;
}

// ---- Lookups ----

CSceneObject* CScene::FindObject(const vx::misc::CHashedString& name) const
{
    // With duplicate names the lowest index wins. Only the scene's own array is searched, not the
    // children of groups.
    for (const auto& object : m_Objects)
        if (object->GetName().Equals(1, name)) return object.get();
    return nullptr;
}

CSceneObject* CScene::FindObject(const char* name) const { return FindObject(KeyString(name)); }

CSceneObject* CScene::FindOfType(const char* name, SceneObjectType type) const
{
    CSceneObject* object = FindObject(name);
    // The kind is tested on the first match only: if an image and a later clip share a name,
    // asking for the clip gives null.
    return object && object->GetType() == type ? object : nullptr;
}

void CScene::ReportMissing(const char* name, const char* kind) const
{
    vx::diag::ShowFormattedMessage(
        "Error", "Can't find object or object has different type.\nId: '%s'  Type: '%s'  Scene: '%s'.",
        name ? name : "", kind, m_Name.CStr());
}

const CLevelPlaceholders& CScene::Placeholders() const
{
    return m_Level ? m_Level->GetPlaceholders() : CLevelPlaceholders::Empty();
}

// The typed lookups: the object of that kind, else the placeholder; with a
// kind word, a failed lookup also shows the message.
template <typename T>
bool CScene::FindKind(const char* name, SceneObjectType type, T* (CLevelPlaceholders::*placeholder)() const,
                      const char* kindWord, T*& out) const
{
    // A null result stays null through the cast, so one test covers both a missing name and a
    // wrong kind.
    out = static_cast<T*>(FindOfType(name, type));
    if (out) return true;
    out = (Placeholders().*placeholder)();
    if (kindWord) ReportMissing(name, kindWord);
    return false;
}

// The result of FindKind can be ignored here and in the other Get methods, because it fills `out`
// on failure too. Passing a kind word is what turns the message on.
CImageObject* CScene::GetImage(const char* name) const
{
    CImageObject* out = nullptr;
    FindKind(name, SceneObjectType::Image, &CLevelPlaceholders::Image, "Image", out);
    return out;
}

CClipObject* CScene::GetClip(const char* name) const
{
    CClipObject* out = nullptr;
    FindKind(name, SceneObjectType::Clip, &CLevelPlaceholders::Clip, "Clip", out);
    return out;
}

CAreaObject* CScene::GetArea(const char* name) const
{
    CAreaObject* out = nullptr;
    FindKind(name, SceneObjectType::Area, &CLevelPlaceholders::Area, "Area", out);
    return out;
}

CGroupObject* CScene::GetGroup(const char* name) const
{
    CGroupObject* out = nullptr;
    FindKind(name, SceneObjectType::Group, &CLevelPlaceholders::Group, "Group", out);
    return out;
}

// The Find methods pass no kind word, so a miss is silent and shows only in the return value.
bool CScene::FindImage(const char* name, CImageObject*& out) const
{
    return FindKind(name, SceneObjectType::Image, &CLevelPlaceholders::Image, nullptr, out);
}

bool CScene::FindClip(const char* name, CClipObject*& out) const
{
    return FindKind(name, SceneObjectType::Clip, &CLevelPlaceholders::Clip, nullptr, out);
}

bool CScene::FindArea(const char* name, CAreaObject*& out) const
{
    return FindKind(name, SceneObjectType::Area, &CLevelPlaceholders::Area, nullptr, out);
}

bool CScene::FindGroup(const char* name, CGroupObject*& out) const
{
    return FindKind(name, SceneObjectType::Group, &CLevelPlaceholders::Group, nullptr, out);
}

vx::core::CTimeGroup* CScene::GetTimeGroup() const
{
    if (m_Level && m_Level->GetTimeGroup()) return m_Level->GetTimeGroup();
    return vx::core::CTimeSystem::Instance().GetRootGroup();
}

// ---- Saving ----

void CScene::SaveState(CSaveWriter& writer) const
{
    // This order is the format: LoadState must read the same fields in the same sequence, and
    // GetStateSize must count the same bytes.
    writer.WriteInt32(static_cast<std::int32_t>(m_Objects.size()));
    writer.WriteInt32(m_OpenCount);
    for (const auto& object : m_Objects) object->SaveState(writer);
}

bool CScene::LoadState(CSaveReader& reader)
{
    const std::int32_t count = reader.ReadInt32();
    const std::int32_t openCount = reader.ReadInt32();
    if (reader.Failed()) return false;
    // Taken over before the object count is compared, so it stays changed even if the state is
    // then refused.
    m_OpenCount = openCount;
    // Objects are matched by position alone, with no names in the stream, so a different count
    // means the states cannot be assigned.
    if (count != static_cast<std::int32_t>(m_Objects.size())) return false;
    for (const auto& object : m_Objects)
        if (!object->LoadState(reader)) return false;
    // After a failure the reader hands out zeros, which an object might accept, so the flag is
    // tested once more at the end.
    return !reader.Failed();
}

std::int32_t CScene::GetStateSize() const
{
    // The two 32-bit counts at the head take 8 bytes; with objects of 20 and 30 bytes the total is
    // 58. A total that is too small would make the writer fail.
    std::int32_t size = 8;
    for (const auto& object : m_Objects) size += object->GetStateSize();
    return size;
}

} // namespace ka
