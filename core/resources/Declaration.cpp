#include "core/resources/Declaration.h"

#include "core/log/Log.h"
#include "core/text/Ascii.h"
#include "core/xml/XmlReader.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <set>
#include <system_error>

namespace vx::core {

using vx::misc::CHashedString;
using vx::misc::CInternedString;

namespace {

// A packed colour as a decimal: signed (opaque colours are negative) or, as
// some tools write it, the unsigned 32-bit value.
bool ParsePackedColor(std::string_view text, std::uint32_t& packed)
{
    if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return false;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::uint32_t>::max())
        return false;
    packed = static_cast<std::uint32_t>(value);
    return true;
}

} // namespace

// ---- Font declarations ----

void FontDeclaration::SetAttribute(std::string_view name, std::string_view value)
{
    if (EqualsNoCase(name, "id")) {
        m_Id = value;
    } else if (EqualsNoCase(name, "image")) {
        m_Image = value;
    } else if (EqualsNoCase(name, "file")) {
        m_File.assign(value);
        for (char& c : m_File)
            if (c == '\\') c = '/';
    } else if (EqualsNoCase(name, "color")) {
        std::uint32_t packed = 0;
        if (ParsePackedColor(value, packed)) m_Color = vx::misc::Color(packed);
    }
}

bool FontDeclaration::operator==(const FontDeclaration& other) const
{
    return m_Id == other.m_Id && m_Image == other.m_Image && m_File == other.m_File && m_Color == other.m_Color;
}

// ---- Groups ----

CDeclarationGroup& CDeclarationGroup::AddGroup() { return m_Groups.emplace_back(); }
FontDeclaration& CDeclarationGroup::AddFont() { return m_Fonts.emplace_back(); }

CDeclarationGroup* CDeclarationGroup::FindGroup(const CInternedString& name, bool recursive) const
{
    for (const auto& g : m_Groups)
        if (g.m_Name == name) return const_cast<CDeclarationGroup*>(&g);
    if (recursive) {
        for (const auto& g : m_Groups)
            if (CDeclarationGroup* found = g.FindGroup(name, true)) return found;
    }
    return nullptr;
}

namespace {

// What an element's record holds in user[2]; user[0] is its group or declaration.
enum : std::uintptr_t { kElementGroup = 1, kElementFont = 2, kElementIgnored = 3 };

struct SDeclarationParse {
    CDeclarationGroup* target = nullptr;
    // The ids declared so far in this text (interned, so compared by address).
    std::set<const CHashedString*> ids;
    // The declaration whose attributes are being read, and its record.
    FontDeclaration* pending = nullptr;
    XmlElement* pendingRecord = nullptr;

    void Finish()
    {
        FontDeclaration* decl = pending;
        XmlElement* record = pendingRecord;
        pending = nullptr;
        pendingRecord = nullptr;
        if (!decl) return;
        decl->Finish();
        if (ids.insert(decl->GetId().Pointer()).second) return;
        CLog::Instance().Write("resdecl", CLog::Warning, "Resource declaration \"%s\" already loaded.",
                               decl->GetId().CStr());
        // The first declaration of an id stays; this one is the newest of its group.
        CDeclarationGroup* group = decl->GetGroup();
        if (group && !group->GetFonts().empty() && &group->GetFonts().back() == decl) group->GetFonts().pop_back();
        if (record) {
            record->user[0] = 0;
            record->user[2] = kElementIgnored;
        }
    }
};

void OnDeclarationElementStart(void* userData, XmlElement* stack, int depth)
{
    auto& state = *static_cast<SDeclarationParse*>(userData);
    state.Finish();
    XmlElement& e = stack[depth];
    if (depth == 0) {
        e.user[0] = reinterpret_cast<std::uintptr_t>(state.target);
        e.user[2] = kElementGroup;
        return;
    }
    e.user[2] = kElementIgnored;
    // Only a group holds groups and fonts.
    if (stack[depth - 1].user[2] != kElementGroup) return;
    auto* parent = reinterpret_cast<CDeclarationGroup*>(stack[depth - 1].user[0]);
    if (EqualsNoCase(e.Name(), "group")) {
        e.user[0] = reinterpret_cast<std::uintptr_t>(&parent->AddGroup());
        e.user[2] = kElementGroup;
    } else if (EqualsNoCase(e.Name(), "font")) {
        FontDeclaration& font = parent->AddFont();
        font.SetGroup(parent);
        e.user[0] = reinterpret_cast<std::uintptr_t>(&font);
        e.user[2] = kElementFont;
        state.pending = &font;
        state.pendingRecord = &e;
    }
}

void OnDeclarationAttribute(void* userData, XmlElement* stack, int depth, std::string_view name, std::string_view value,
                            bool)
{
    XmlElement& e = stack[depth];
    if (e.user[2] == kElementGroup) {
        // "flags" is accepted and leaves the flags at 0.
        if (EqualsNoCase(name, "id")) reinterpret_cast<CDeclarationGroup*>(e.user[0])->SetName(value);
    } else if (e.user[2] == kElementFont) {
        reinterpret_cast<FontDeclaration*>(e.user[0])->SetAttribute(name, value);
    }
}

void OnDeclarationAttributesDone(void* userData, XmlElement*, int)
{
    static_cast<SDeclarationParse*>(userData)->Finish();
}

} // namespace

bool CDeclarationGroup::ParseXmlText(const char* text, std::size_t length, const char* groupPath)
{
    CDeclarationGroup* target = this;
    const bool named = groupPath && groupPath[0];
    if (named) {
        const CInternedString path(groupPath);
        target = FindGroup(path, false);
        if (!target) target = &AddGroup();
    }
    SDeclarationParse state;
    state.target = target;
    const bool ok = ParseXml(text ? text : "", text ? length : 0, &state, OnDeclarationElementStart,
                             OnDeclarationAttribute, OnDeclarationAttributesDone, nullptr, nullptr);
    // A start tag cut off by the end of the text never reached its attributes-done;
    // its record is gone with the parse.
    state.pendingRecord = nullptr;
    state.Finish();
    if (named) target->SetName(CInternedString(groupPath));
    return ok;
}

} // namespace vx::core
