/*
 * Treats a list of owned child objects as one scene object by passing calls on to them. The order
 * of the children carries meaning: the first is drawn last and so lies on top, is the first asked
 * in a hit test, and supplies the group's position, size and angle. The saved state follows the
 * same order, so SaveState, LoadState and GetStateSize must change together.
 */
#include "scene/GroupObject.h"

#include "scene/ImageObject.h"
#include "scene/ObjectRecords.h"
#include "scene/QuestLevel.h"
#include "scene/Scene.h"

namespace ka {

// Clones each child, so the copy shares no child with the source and keeps their order.
CGroupObject::CGroupObject(const CGroupObject& other) : CSceneObject(other)
{
    m_Children.reserve(other.m_Children.size());
    for (const auto& child : other.m_Children) m_Children.push_back(child->Clone());
}

void CGroupObject::LoadFromRecord(const ObjectRecord* record)
{
    BindRecord(record);
    // Cleared before the early returns, so a group loaded with a null record ends up empty and not
    // with its old children.
    m_Children.clear();
    if (!record || !GetScene()) return;
    // The record walk checked the stated size against the children.
    const GroupObjectData group{record->Payload()};
    // Keeps the subtraction below from going under zero.
    if (group.ByteSize() < kGroupPayloadSize) return;
    GetScene()->CreateObjects(group.FirstChild(), group.ByteSize() - kGroupPayloadSize, group.ChildCount(), m_Children);
}

void CGroupObject::Update()
{
    for (const auto& child : m_Children) child->Update();
}

bool CGroupObject::HitTest(const vx::misc::IntVector& point) const
{
    for (const auto& child : m_Children)
        if (child->IsInteractive() && child->HitTest(point)) return true;
    return false;
}

std::unique_ptr<CSceneObject> CGroupObject::Clone() const { return std::make_unique<CGroupObject>(*this); }

void CGroupObject::SetPosition(float x, float y)
{
    // Passes on an absolute position, not an offset: children that accept it all end up at the
    // same point, while a CAreaObject ignores it.
    for (const auto& child : m_Children) child->SetPosition(x, y);
}

vx::misc::FloatVector CGroupObject::GetPosition() const
{
    return m_Children.empty() ? vx::misc::FloatVector() : m_Children.front()->GetPosition();
}

vx::misc::FloatVector CGroupObject::GetSize() const
{
    return m_Children.empty() ? vx::misc::FloatVector() : m_Children.front()->GetSize();
}

void CGroupObject::SetSize(float width, float height)
{
    for (const auto& child : m_Children) child->SetSize(width, height);
}

float CGroupObject::GetAngle() const { return m_Children.empty() ? 0.0f : m_Children.front()->GetAngle(); }

void CGroupObject::SetAngle(float angle)
{
    for (const auto& child : m_Children) child->SetAngle(angle);
}

void CGroupObject::SaveState(CSaveWriter& writer) const
{
    CSceneObject::SaveState(writer);
    // The count lets LoadState notice that the saved group had a different number of children.
    writer.WriteInt32(static_cast<std::int32_t>(m_Children.size()));
    for (const auto& child : m_Children) child->SaveState(writer);
}

bool CGroupObject::LoadState(CSaveReader& reader)
{
    if (!CSceneObject::LoadState(reader)) return false;
    const std::int32_t count = reader.ReadInt32();
    // Children are matched by order, so the count must be equal. When a later child fails, the
    // earlier ones already hold loaded state, so false can mean a partly restored group.
    if (reader.Failed() || count != static_cast<std::int32_t>(m_Children.size())) return false;
    for (const auto& child : m_Children)
        if (!child->LoadState(reader)) return false;
    return true;
}

void CGroupObject::Draw(vx::graphics::CRenderer& renderer)
{
    // Goes backwards so that the first child is painted over the others, which matches the order
    // in which HitTest asks them.
    for (auto it = m_Children.rbegin(); it != m_Children.rend(); ++it)
        if ((*it)->IsActive()) (*it)->Render(renderer);
}

std::int32_t CGroupObject::GetStateSize() const
{
    // The extra 4 bytes are the child count that SaveState writes. Two children of the base size
    // give three base sizes plus 4.
    std::int32_t size = kBaseStateSize + 4;
    for (const auto& child : m_Children) size += child->GetStateSize();
    return size;
}

CSceneObject* CGroupObject::FindChild(const vx::misc::CHashedString& name) const
{
    // Searches direct children and not those of nested groups; with duplicate names the first
    // wins. The group still owns the result, which is invalid once the children are reloaded.
    for (const auto& child : m_Children)
        if (child->GetName().Equals(1, name)) return child.get();
    return nullptr;
}

bool CGroupObject::FindImage(const vx::misc::CHashedString& name, CImageObject*& out) const
{
    CSceneObject* child = FindChild(name);
    // The type check makes the static_cast valid. If the first child of that name is not an image,
    // the placeholder is used even when a later image shares the name.
    if (child && child->GetType() == SceneObjectType::Image) {
        out = static_cast<CImageObject*>(child);
        return true;
    }
    const CQuestLevel* level = GetScene() ? GetScene()->GetLevel() : nullptr;
    // The out value is set on this path too, so the return value tells a real image from a
    // placeholder. A group without a scene or level uses the shared empty set.
    out = (level ? level->GetPlaceholders() : CLevelPlaceholders::Empty()).Image();
    return false;
}

CSceneObject* CGroupObject::GetFirstInteractiveChild() const
{
    // The same order as HitTest, but without looking at a point, so it need not be the child under
    // the cursor.
    for (const auto& child : m_Children)
        if (child->IsInteractive()) return child.get();
    return nullptr;
}

} // namespace ka
