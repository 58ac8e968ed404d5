/*
 * Implements what the kinds of scene object share: identity read through the bound record, the
 * base save state, and drawing under an alpha override. BindRecord restarts the flags from the
 * record, and LoadState later replaces them with the saved ones. Binding therefore has to come
 * first, both to keep the loaded flags and because the guid that LoadState compares comes from the
 * record.
 */
#include "scene/SceneObject.h"

#include "graphics/Renderer.h"
#include "scene/ObjectRecords.h"
#include "scene/Scene.h"

namespace ka {

const vx::misc::CHashedString& CSceneObject::GetName() const
{
    static const KeyString empty;
    return m_Record ? m_Record->Id() : empty;
}

std::uint64_t CSceneObject::GetGuid() const { return m_Record ? m_Record->Guid() : 0; }

const char* CSceneObject::GetHint() const
{
    const char* hint = m_Record ? m_Record->Hint() : nullptr;
    return hint ? hint : "";
}

KeyString CSceneObject::GetPath() const
{
    KeyString path;
    if (m_Scene) path.AssignString(m_Scene->GetName());
    path.Append("/");
    path.AppendString(GetName());
    return path;
}

void CSceneObject::BindRecord(const ObjectRecord* record)
{
    m_Record = record;
    // Bits above 15 of the record's word are dropped: 0x10004 gives 4.
    m_Flags = record ? static_cast<std::uint16_t>(record->ObjectFlags() & 0xFFFF) : 0;
}

void CSceneObject::SaveState(CSaveWriter& writer) const
{
    writer.WriteInt64(GetGuid());
    writer.WriteInt32(m_Flags);
}

bool CSceneObject::LoadState(CSaveReader& reader)
{
    // The guid is consumed even on a mismatch, and m_Flags stays untouched whenever false is
    // returned.
    if (reader.ReadInt64() != GetGuid() || reader.Failed()) return false;
    const std::int32_t flags = reader.ReadInt32();
    if (reader.Failed()) return false;
    m_Flags = static_cast<std::uint16_t>(flags & 0xFFFF);
    return true;
}

void CSceneObject::Render(vx::graphics::CRenderer& renderer)
{
    renderer.PushColor();
    // An alpha of -1 or less skips the tint. Other negative values do not: -0.5 truncates to -127,
    // is clamped to 0 and gives a fade with alpha 0.
    if (m_Alpha > -1.0f) {
        // Truncated toward zero. Modulation clamps its result to 0..255, so
        // clamping first gives the same colour and keeps the channel in 16 bits.
        std::int32_t a = vx::misc::TruncateToInt(255.0f * m_Alpha);
        a = a < 0 ? 0 : (a > 255 ? 255 : a);
        const vx::misc::Color fade(a, 255, 255, 255);
        renderer.SetColor(renderer.GetColor() * fade);
    }
    Draw(renderer);
    renderer.PopColor();
}

} // namespace ka
