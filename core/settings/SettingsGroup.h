#pragma once
// The settings tree: the in-memory form of an XML document, one group per
// element. A group has its tag, its child groups in document order (some of them
// also registered under a name through a "named_object" element), and its
// attributes. The application keeps one root into which "game.xml" and the GUI
// files are loaded; the toolkit builds windows and widgets from its groups.
//
// Attributes are kept twice over: in document order (the scene engine's script
// builder reads command parameters by position) and as an index sorted by key,
// byte by byte, for lookups by halving. Tags and keys are interned, so a lookup
// compares by length and cached hash first; values live in the shared pool of
// CSettingsRefCountedConstString. Settings tags and keys are case-sensitive.
//
// Lookups never fail: the Find forms give null, the Get forms the shared empty
// group, so chains of lookups on missing groups end in empty values. Never add
// anything to the shared empty group; the building operations refuse it.
//
// Main thread only.
#include "core/math/Color.h"
#include "core/math/Vector.h"
#include "core/settings/SettingsValue.h"
#include "core/strings/HashedString.h"
#include "core/strings/InternedString.h"

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx::core {

// Tags, names and keys of lookups: texts longer than 87 characters are cut.
using SettingsKey = vx::misc::THashedString<char, 88>;

class CSettingsGroup;
using CSettingsGroupPtr = boost::shared_ptr<CSettingsGroup>;

class CSettingsGroup {
public:
    struct Attribute {
        vx::misc::CInternedString key;
        CSettingsRefCountedConstString value;
    };
    struct NamedChild {
        vx::misc::CInternedString name;
        CSettingsGroupPtr group;
    };

    // A group without a tag (a document root made by the program).
    CSettingsGroup();
    explicit CSettingsGroup(const vx::misc::CHashedString& tag);
    explicit CSettingsGroup(std::string_view tag);
    ~CSettingsGroup();
    CSettingsGroup(const CSettingsGroup&) = delete;
    CSettingsGroup& operator=(const CSettingsGroup&) = delete;

    // The shared empty objects: the group returned by the Get lookups, and the
    // key returned as the name of an attribute that does not exist.
    static const CSettingsGroupPtr& EmptyGroup();
    static const SettingsKey& EmptyKey();

    // ---- Building ----
    // Makes this group the child's parent and appends it; a non-empty name also
    // registers it among the named children.
    void AddChild(const CSettingsGroupPtr& child, const vx::misc::CInternedString& name = {});
    // Takes the child out of both lists and clears its parent; nothing happens
    // when it is not a child of this group.
    void RemoveChild(const CSettingsGroup* child);
    // Adds an attribute in its sorted place; after an attribute of the same key
    // already present, which lookups then find.
    void AddValue(const vx::misc::CInternedString& key, const CSettingsRefCountedConstString& value);
    void AddValue(std::string_view key, std::string_view value);
    // Deep copy into target: its tag, a new group for every child (registered
    // under the same name), then its attributes become this group's (the same
    // pooled values).
    void CopyTo(CSettingsGroup& target) const;

    // ---- Loading ----
    // A content file through the pack file system.
    bool LoadXml(const char* path);
    // A file on disk (the player's settings and profiles); a relative path is
    // taken from the current folder. The file is mapped, parsed and unmapped.
    bool LoadXml(const char16_t* path);
    // A document in memory; its root element becomes a child of this group.
    // False when the text has no declaration or is malformed (the groups built
    // until then stay).
    bool ParseXmlText(const char* text, std::size_t length);
    bool ParseXmlText(std::string_view text) { return ParseXmlText(text.data(), text.size()); }
    // Loads every file matching pattern (or, when it matches none, second) with
    // the narrow LoadXml into group; the number of files listed.
    static std::size_t LoadXmlFileList(CSettingsGroup& group, const char16_t* pattern, const char16_t* second);
    // Loads the files of one pattern into a temporary group (patternA, or patternB
    // when A matches none; the other way round unless aFirst), adds a new group
    // tagged tag to target and copies into it every child tagged childTag of every
    // loaded root.
    static bool LoadMergedXmlFileList(CSettingsGroup& target, const char16_t* patternA, const char16_t* patternB,
                                      const SettingsKey& tag, const SettingsKey& childTag, bool aFirst);

    // ---- Tree lookups ---- (recursive: depth first, each child before its own
    // children and those before the next sibling)
    const vx::misc::CInternedString& GetName() const { return m_Tag; }
    CSettingsGroup* GetParent() const { return m_Parent; }
    // The line of the element's start tag in the text it was parsed from; 0
    // for a group made in code.
    std::uint32_t GetSourceLine() const { return m_Line; }
    void SetSourceLine(std::uint32_t line) { m_Line = line; }
    // The children in document order; the named ones in registration order.
    const std::vector<CSettingsGroupPtr>& GetChildren() const { return m_Children; }
    const std::vector<NamedChild>& GetNamedChildren() const { return m_NamedChildren; }

    // Children with that tag; all children for an empty tag.
    std::size_t CountChildren(const SettingsKey& tag = EmptyKey()) const;
    CSettingsGroupPtr FindChild(const SettingsKey& tag, bool recursive = false) const;
    CSettingsGroupPtr GetChild(const SettingsKey& tag, bool recursive = false) const;
    CSettingsGroupPtr FindNamedChild(const SettingsKey& name, bool recursive = false) const;
    CSettingsGroupPtr GetNamedChild(const SettingsKey& name, bool recursive = false) const;
    CSettingsGroupPtr FindFirstChild() const;
    CSettingsGroupPtr GetFirstChild() const;
    // The child after this one in its parent's list; none for a group without a
    // tag or without a parent.
    CSettingsGroupPtr FindNextSibling() const;
    CSettingsGroupPtr GetNextSibling() const;
    // The first group with the tag whose attribute key has exactly that value.
    CSettingsGroupPtr FindChildWithValue(const SettingsKey& tag, const SettingsKey& key, std::string_view value,
                                         bool recursive = false) const;
    CSettingsGroupPtr GetChildWithValue(const SettingsKey& tag, const SettingsKey& key, std::string_view value,
                                        bool recursive = false) const;

    // ---- Attributes ----
    bool HasValue(const SettingsKey& key) const { return FindValue(key) != nullptr; }
    // By halving over the sorted index; null when absent.
    const Attribute* FindValue(const SettingsKey& key) const;
    // The value's text (zero-terminated), or the shared empty text.
    const std::string& GetValue(const SettingsKey& key) const;
    std::size_t GetValueCount() const { return m_Attributes.size(); }
    // The key at an index in sorted order; the shared empty key out of range.
    const vx::misc::CHashedString& GetValueName(std::size_t index) const;
    // The attributes in document order, for reading parameters by position.
    const std::vector<Attribute>& GetAttributesInDocumentOrder() const { return m_Attributes; }
    // The attribute at a position in document order; null out of range.
    const Attribute* GetAttributeAt(std::size_t index) const
    {
        return index < m_Attributes.size() ? &m_Attributes[index] : nullptr;
    }

    // ---- Typed readers ----
    // Read forms leave value unchanged, and give false, when the key is absent
    // or its text is not a number; Get forms give a fixed result (0, false, all
    // channels 0) instead. An empty value reads as 0; a boolean is true exactly
    // for "true" (case-sensitive). Numbers read as the whole text in C notation
    // with an optional sign, independent of the locale.
    template <typename T>
    bool ReadValue(const SettingsKey& key, T& value) const;
    template <typename T>
    T GetValueAs(const SettingsKey& key) const;

    bool ReadInt(const SettingsKey& key, int& value) const;
    bool ReadFloat(const SettingsKey& key, float& value) const;
    float GetFloatValue(const SettingsKey& key) const;
    // ParseColor of the value.
    bool ReadColor(const SettingsKey& key, vx::misc::Color& value) const;
    vx::misc::Color GetColorValue(const SettingsKey& key) const;
    // ParseFloatVector of the value ("x y").
    vx::misc::FloatVector GetVectorValue(const SettingsKey& key) const;
    // A copy of the value; empty when absent.
    std::string ReadString(const SettingsKey& key) const { return GetValue(key); }
    // The value widened from UTF-8; empty when absent.
    std::u16string ReadWString(const SettingsKey& key) const;

    // The text conversions behind the typed readers: false when the text is not
    // a whole number in range (value untouched); an empty text gives 0.
    static bool ParseIntValue(std::string_view text, int& value);
    static bool ParseFloatValue(std::string_view text, float& value);

    // Loader support: adds an attribute at the end without sorting; SortValues
    // puts the index in order once for all of them.
    void AppendValueUnsorted(std::string_view key, std::string_view value);
    void SortValues();

private:
    bool IsSharedEmpty() const;
    bool Refuse(const char* what) const;

    vx::misc::CInternedString m_Tag;
    CSettingsGroup* m_Parent = nullptr;
    std::vector<CSettingsGroupPtr> m_Children;
    std::vector<NamedChild> m_NamedChildren;
    // Document order.
    std::vector<Attribute> m_Attributes;
    // Positions in m_Attributes, sorted by key (stable among equal keys).
    std::vector<std::uint32_t> m_SortedIndex;
    // The name under which this group is registered in its parent (empty when none).
    vx::misc::CInternedString m_RegisteredName;
    std::uint32_t m_Line = 0;
    bool m_IndexSorted = true;
};

template <>
bool CSettingsGroup::ReadValue<bool>(const SettingsKey& key, bool& value) const;
template <>
bool CSettingsGroup::ReadValue<int>(const SettingsKey& key, int& value) const;
template <>
bool CSettingsGroup::ReadValue<float>(const SettingsKey& key, float& value) const;
template <>
bool CSettingsGroup::ReadValue<std::string>(const SettingsKey& key, std::string& value) const;
template <>
bool CSettingsGroup::ReadValue<std::u16string>(const SettingsKey& key, std::u16string& value) const;
template <>
bool CSettingsGroup::ReadValue<vx::misc::Color>(const SettingsKey& key, vx::misc::Color& value) const;
template <>
bool CSettingsGroup::GetValueAs<bool>(const SettingsKey& key) const;
template <>
int CSettingsGroup::GetValueAs<int>(const SettingsKey& key) const;
template <>
float CSettingsGroup::GetValueAs<float>(const SettingsKey& key) const;

inline bool CSettingsGroup::ReadInt(const SettingsKey& key, int& value) const { return ReadValue<int>(key, value); }
inline bool CSettingsGroup::ReadFloat(const SettingsKey& key, float& value) const
{
    return ReadValue<float>(key, value);
}
inline float CSettingsGroup::GetFloatValue(const SettingsKey& key) const { return GetValueAs<float>(key); }

} // namespace vx::core
