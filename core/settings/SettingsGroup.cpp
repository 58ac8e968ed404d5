/*
 * Holds settings as a tree of tagged groups, each with attributes and child groups, loaded from
 * XML and searched by tag, registered name or attribute value. LoadXml maps a file and passes its
 * text to ParseXmlText, whose callbacks create the groups, append attributes unsorted and sort
 * each group's index once its start tag ends. Children are owned through shared pointers, while
 * the link to the parent is a plain pointer that the parent clears. Find methods return null when
 * nothing fits; their Get counterparts return one shared empty group, which the building methods
 * refuse to change.
 */
#include "core/settings/SettingsGroup.h"

#include "core/files/MappedFiles.h"
#include "core/files/Path.h"
#include "core/log/Log.h"
#include "core/math/Parse.h"
#include "core/text/Ascii.h"
#include "core/text/Utf.h"
#include "core/xml/XmlReader.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <charconv>
#include <limits>
#include <system_error>

namespace vx::core {

using vx::misc::CHashedString;
using vx::misc::CInternedString;

namespace {

// A lookup key with its hash cached once, so that comparing it with many
// interned names costs a length and a hash compare each.
SettingsKey HashedKey(const SettingsKey& key)
{
    SettingsKey k(key);
    k.ComputeHash();
    return k;
}

// Lets Get calls be chained without null checks: a miss yields the empty group, whose own lookups
// miss in turn.
CSettingsGroupPtr OrEmpty(CSettingsGroupPtr group) { return group ? group : CSettingsGroup::EmptyGroup(); }

// A sign the number conversion of the C library would not take: "+5" reads as 5.
std::string_view SkipPlus(std::string_view text)
{
    // A second sign keeps the plus in place, so "+-5" still fails in from_chars instead of reading
    // as -5. A lone "+" fails as well.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
    return text;
}

} // namespace

// ---- Shared empty objects ----

const CSettingsGroupPtr& CSettingsGroup::EmptyGroup()
{
    // Never destroyed: static holders may look things up during shutdown.
    static const CSettingsGroupPtr* empty = new CSettingsGroupPtr(boost::make_shared<CSettingsGroup>());
    return *empty;
}

const SettingsKey& CSettingsGroup::EmptyKey()
{
    // Never destroyed either, since GetValueName hands out references to it.
    static const SettingsKey* empty = new SettingsKey;
    return *empty;
}

// Built before the entry point runs, with the other constant objects.
namespace {
[[maybe_unused]] const bool g_EmptyObjectsBuilt =
    (CSettingsGroup::EmptyGroup(), CSettingsGroup::EmptyKey(), EmptySettingsText(), true);
} // namespace

// Identity counts, not content: another group that happens to be empty can be filled normally.
bool CSettingsGroup::IsSharedEmpty() const { return this == EmptyGroup().get(); }

// One value added to the shared group would show up in every failed lookup of the program.
bool CSettingsGroup::Refuse(const char* what) const
{
    return CLog::Instance().Fail("core", CLog::Error, "CSettingsGroup: %s refused on the shared empty group", what);
}

// ---- Construction ----

CSettingsGroup::CSettingsGroup() = default;
CSettingsGroup::CSettingsGroup(const CHashedString& tag) : m_Tag(tag) {}
CSettingsGroup::CSettingsGroup(std::string_view tag) : m_Tag(SettingsKey(tag)) {}

// The parent test matters when a child has since been added to another group: its pointer then
// names that group and must stay.
CSettingsGroup::~CSettingsGroup()
{
    // Children that outlive this group (held elsewhere) must not point back here.
    for (auto& child : m_Children)
        if (child && child->m_Parent == this) child->m_Parent = nullptr;
}

// ---- Building ----

void CSettingsGroup::AddChild(const CSettingsGroupPtr& child, const CInternedString& name)
{
    // A group that held itself would never be freed, as its own shared pointer would keep it
    // alive.
    if (!child || child.get() == this) return;
    if (IsSharedEmpty()) {
        Refuse("AddChild");
        return;
    }
    child->m_Parent = this;
    child->m_RegisteredName = name;
    m_Children.push_back(child);
    // Unnamed children are found only through m_Children. This list is the short one that
    // FindNamedChild scans when it doesn't recurse.
    if (!name.IsEmpty()) m_NamedChildren.push_back({name, child});
}

// Goes by address, not by tag or name, and does nothing when the group is not a direct child. Both
// lists have to let go of it, or the named list would keep the child alive and findable.
void CSettingsGroup::RemoveChild(const CSettingsGroup* child)
{
    auto it = std::find_if(m_Children.begin(), m_Children.end(),
                           [child](const CSettingsGroupPtr& c) { return c.get() == child; });
    if (!child || it == m_Children.end()) return;
    auto named = std::find_if(m_NamedChildren.begin(), m_NamedChildren.end(),
                              [child](const NamedChild& c) { return c.group.get() == child; });
    if (named != m_NamedChildren.end()) m_NamedChildren.erase(named);
    CSettingsGroupPtr keep = *it; // the child may be held only here
    m_Children.erase(it);
    keep->m_Parent = nullptr;
    keep->m_RegisteredName = CInternedString();
}

void CSettingsGroup::AddValue(const CInternedString& key, const CSettingsRefCountedConstString& value)
{
    if (IsSharedEmpty()) {
        Refuse("AddValue");
        return;
    }
    // The binary search below needs a sorted index, which AppendValueUnsorted may have left
    // unsorted.
    SortValues();
    // Index entries are 32-bit positions, so a further attribute could not be addressed.
    if (m_Attributes.size() >= std::numeric_limits<std::uint32_t>::max()) return;
    const auto position = static_cast<std::uint32_t>(m_Attributes.size());
    // Stored before the search, because the comparison reads the new key through its position.
    m_Attributes.push_back({key, value});
    // Attributes stay in the order they were added and only the index is sorted. upper_bound puts
    // a repeated key behind its equals: with keys b, a the index is 1, 0, and a second a at
    // position 2 makes it 1, 2, 0. Lookups therefore keep finding the first a.
    auto at = std::upper_bound(
        m_SortedIndex.begin(), m_SortedIndex.end(), position,
        [this](std::uint32_t a, std::uint32_t b) { return m_Attributes[a].key.Compare(m_Attributes[b].key) < 0; });
    m_SortedIndex.insert(at, position);
}

void CSettingsGroup::AddValue(std::string_view key, std::string_view value)
{
    AddValue(CInternedString(SettingsKey(key)), CSettingsRefCountedConstString(value));
}

// Spares the sorted insertion for each attribute during a load. The filler should call SortValues
// when done; until then FindValue scans all attributes.
void CSettingsGroup::AppendValueUnsorted(std::string_view key, std::string_view value)
{
    if (IsSharedEmpty()) {
        Refuse("AddValue");
        return;
    }
    if (m_Attributes.size() >= std::numeric_limits<std::uint32_t>::max()) return;
    m_SortedIndex.push_back(static_cast<std::uint32_t>(m_Attributes.size()));
    // The value may point into the reader's replacement buffer: the pool copies it.
    m_Attributes.push_back({CInternedString(SettingsKey(key)), CSettingsRefCountedConstString(value)});
    m_IndexSorted = false;
}

void CSettingsGroup::SortValues()
{
    if (m_IndexSorted) return;
    // Stable, so that equal keys keep the order they were added in, as with AddValue, and the
    // first one added is the one found.
    std::stable_sort(m_SortedIndex.begin(), m_SortedIndex.end(), [this](std::uint32_t a, std::uint32_t b) {
        return m_Attributes[a].key.Compare(m_Attributes[b].key) < 0;
    });
    m_IndexSorted = true;
}

// Copies the whole subtree, so later changes to either tree's groups don't reach the other. Tag,
// line and attributes replace those of the target, whereas the children are added after any it
// already has.
void CSettingsGroup::CopyTo(CSettingsGroup& target) const
{
    if (&target == this) return;
    if (target.IsSharedEmpty()) {
        Refuse("CopyTo");
        return;
    }
    target.m_Tag = m_Tag;
    target.m_Line = m_Line;
    for (const auto& child : m_Children) {
        auto copy = boost::make_shared<CSettingsGroup>();
        // The copy is filled first and then attached; AddChild sets its parent and registered
        // name, which this call does not copy.
        child->CopyTo(*copy);
        target.AddChild(copy, child->m_RegisteredName);
    }
    target.m_Attributes = m_Attributes;
    target.m_SortedIndex = m_SortedIndex;
    target.m_IndexSorted = m_IndexSorted;
    // The source is const and can't be sorted here, so a copied unsorted index is put in order on
    // the target's side.
    target.SortValues();
}

// ---- Loading ----

namespace {

// What an element's record holds in user[2].
enum : std::uintptr_t { kElementGroup = 1, kElementNamedObject = 2, kElementIgnored = 3 };

// Shared by the callbacks of one parse. Besides the kind in user[2], a group's record keeps its
// group in user[0], and a named_object's record keeps its interned name, or 0, in user[1]. Child
// elements read these slots from the records below them on the stack.
struct SLoadState {
    CSettingsGroup* root = nullptr;
    // The group whose attributes are still being appended.
    CSettingsGroup* pending = nullptr;
    // Lines are counted up to the last element start, so the whole text is
    // walked once.
    const char* counted = nullptr;
    std::uint32_t line = 1;
    std::uint32_t LineAt(const char* at)
    {
        if (counted && at > counted) line += static_cast<std::uint32_t>(std::count(counted, at, '\n'));
        if (at > counted) counted = at;
        return line;
    }
    // Harmless to repeat: with nothing pending it does nothing.
    void Flush()
    {
        if (pending) pending->SortValues();
        pending = nullptr;
    }
};

void OnSettingsElementStart(void* userData, XmlElement* stack, int depth)
{
    auto& state = *static_cast<SLoadState*>(userData);
    state.Flush();
    XmlElement& e = stack[depth];
    // The document's root element has no parent record and is treated as if it stood in a group.
    const std::uintptr_t parentKind = depth > 0 ? stack[depth - 1].user[2] : kElementGroup;

    // A subtree under a refused element is left out as a whole.
    if (parentKind == kElementIgnored) {
        // Marking this element too passes the refusal on to its own children.
        e.user[2] = kElementIgnored;
        return;
    }
    if (EqualsNoCase(e.Name(), "named_object")) {
        if (depth == 0 || parentKind == kElementNamedObject) {
            // Its children would have no enclosing group to join.
            CLog::Instance().Write("core", CLog::Warning,
                                   "CSettings: \"named_object\" at depth %d is not inside an element; "
                                   "ignored with its contents",
                                   depth);
            e.user[2] = kElementIgnored;
            return;
        }
        // Children turn this slot into a pointer, so it must hold 0 or an interned string before
        // any of them starts.
        e.user[1] = 0; // no name until its "name" attribute
        e.user[2] = kElementNamedObject;
        return;
    }

    // A named_object makes no group of its own; it only lends its name. With item inside a
    // named_object called "x" inside root, item is at depth 2, its parent is the root element's
    // group at depth 0, and it is registered there as "x". Several elements in one named_object
    // all get the same name.
    CSettingsGroup* parent = nullptr;
    CInternedString name;
    if (depth == 0) {
        // The document's root element becomes a child of the group being loaded and is not merged
        // into it, so callers reach it with GetFirstChild.
        parent = state.root;
    } else if (parentKind == kElementGroup) {
        parent = reinterpret_cast<CSettingsGroup*>(stack[depth - 1].user[0]);
    } else if (parentKind == kElementNamedObject && depth >= 2 && stack[depth - 2].user[2] == kElementGroup) {
        parent = reinterpret_cast<CSettingsGroup*>(stack[depth - 2].user[0]);
        if (const auto* n = reinterpret_cast<const CHashedString*>(stack[depth - 1].user[1])) name = *n;
    }
    if (!parent) {
        e.user[2] = kElementIgnored;
        return;
    }
    auto group = boost::make_shared<CSettingsGroup>(SettingsKey(e.Name()));
    group->SetSourceLine(state.LineAt(e.name));
    // From here on the parent's list keeps the group alive, which the plain pointer stored in
    // user[0] relies on.
    parent->AddChild(group, name);
    e.user[0] = reinterpret_cast<std::uintptr_t>(group.get());
    e.user[2] = kElementGroup;
}

void OnSettingsAttribute(void* userData, XmlElement* stack, int depth, std::string_view name, std::string_view value,
                         bool)
{
    auto& state = *static_cast<SLoadState*>(userData);
    XmlElement& e = stack[depth];
    // Attributes of ignored elements, and those of a named_object other than "name", match neither
    // branch and are dropped.
    if (e.user[2] == kElementGroup) {
        auto* group = reinterpret_cast<CSettingsGroup*>(e.user[0]);
        group->AppendValueUnsorted(name, value);
        state.pending = group;
    } else if (e.user[2] == kElementNamedObject && EqualsNoCase(name, "name")) {
        // The value may lie in the reader's replacement buffer, which the next
        // replacement overwrites: keep the interned copy, not the view.
        e.user[1] = reinterpret_cast<std::uintptr_t>(vx::misc::InternString(SettingsKey(value)));
    }
}

void OnSettingsAttributesDone(void* userData, XmlElement*, int) { static_cast<SLoadState*>(userData)->Flush(); }

} // namespace

// Loading adds to what the group already holds. When the text proves malformed, the groups and
// attributes read so far stay in the tree.
bool CSettingsGroup::ParseXmlText(const char* text, std::size_t length)
{
    // Tested before parsing: a refused AddChild would free the new group while its record still
    // pointed to it.
    if (IsSharedEmpty()) return Refuse("ParseXmlText");
    if (!text) length = 0;
    SLoadState state;
    state.root = this;
    state.counted = text;
    const bool ok = ParseXml(text ? text : "", length, &state, OnSettingsElementStart, OnSettingsAttribute,
                             OnSettingsAttributesDone, nullptr, nullptr);
    // A truncated start tag never reaches its attributes-done.
    state.Flush();
    return ok;
}

// A relative path is joined to the current folder; if that folder or the joined path comes back
// empty, the path is tried as given. A file that can't be mapped and one that fails to parse log
// the same error and both return false.
bool CSettingsGroup::LoadXml(const char16_t* path)
{
    if (!path) path = u"";
    CLog::Instance().WriteW("core", CLog::Detail, u"CSettings::LoadXml loading %ls", path);
    std::u16string full(path);
    if (IsRelativePath(path)) {
        const std::u16string folder = GetCurrentFolder();
        if (!folder.empty()) {
            std::u16string joined = JoinPath(folder, full);
            if (!joined.empty()) full = std::move(joined);
        }
    }
    std::uint32_t size = 0;
    const void* view = MapFileW(full.c_str(), &size);
    bool ok = false;
    if (view) {
        const std::string name = Utf16ToUtf8(path);
        const CXmlSourceName source(name.c_str());
        ok = ParseXmlText(static_cast<const char*>(view), size);
        // Only after the parse, because the reader's names and the line counter point into the
        // mapped text.
        UnmapFile(view);
    }
    if (!ok) CLog::Instance().WriteW("core", CLog::Error, u"CSettings::LoadXml failed on file %ls", path);
    return ok;
}

// ---- Tree lookups ----

std::size_t CSettingsGroup::CountChildren(const SettingsKey& tag) const
{
    // An empty tag counts all direct children. Deeper levels are never counted.
    if (tag.IsEmpty()) return m_Children.size();
    const SettingsKey k = HashedKey(tag);
    return static_cast<std::size_t>(std::count_if(m_Children.begin(), m_Children.end(),
                                                  [&k](const CSettingsGroupPtr& c) { return c->m_Tag == k; }));
}

namespace {

// Walks depth first: a child is tested, then its whole subtree, and only then the next sibling. A
// match inside the first child thus wins over a direct child further on.
template <typename Match>
CSettingsGroupPtr FindInTree(const std::vector<CSettingsGroupPtr>& children, bool recursive, const Match& match)
{
    for (const auto& child : children) {
        if (match(*child)) return child;
        if (recursive) {
            if (auto found = FindInTree(child->GetChildren(), true, match)) return found;
        }
    }
    return {};
}

} // namespace

CSettingsGroupPtr CSettingsGroup::FindChild(const SettingsKey& tag, bool recursive) const
{
    const SettingsKey k = HashedKey(tag);
    // An empty tag is no wildcard here, unlike in CountChildren; it is compared like any other.
    return FindInTree(m_Children, recursive, [&k](const CSettingsGroup& g) { return g.m_Tag == k; });
}

CSettingsGroupPtr CSettingsGroup::GetChild(const SettingsKey& tag, bool recursive) const
{
    return OrEmpty(FindChild(tag, recursive));
}

CSettingsGroupPtr CSettingsGroup::FindNamedChild(const SettingsKey& name, bool recursive) const
{
    const SettingsKey k = HashedKey(name);
    if (!recursive) {
        for (const auto& named : m_NamedChildren)
            if (named.name == k) return named.group;
        return {};
    }
    // The named children are the registered subsequence of the children, in the
    // same order, so walking the children visits them in registration order.
    return FindInTree(m_Children, true, [&k](const CSettingsGroup& g) {
        // Without the first test an empty name could match unnamed children, which the
        // non-recursive search never sees.
        return !g.m_RegisteredName.IsEmpty() && g.m_RegisteredName == k;
    });
}

CSettingsGroupPtr CSettingsGroup::GetNamedChild(const SettingsKey& name, bool recursive) const
{
    return OrEmpty(FindNamedChild(name, recursive));
}

CSettingsGroupPtr CSettingsGroup::FindFirstChild() const
{
    return m_Children.empty() ? CSettingsGroupPtr() : m_Children.front();
}

CSettingsGroupPtr CSettingsGroup::GetFirstChild() const { return OrEmpty(FindFirstChild()); }

CSettingsGroupPtr CSettingsGroup::FindNextSibling() const
{
    // The shared empty group has neither tag nor parent, so stepping on from it ends here.
    if (m_Tag.IsEmpty() || !m_Parent) return {};
    const auto& siblings = m_Parent->m_Children;
    // Stops one short of the end because the last child has no successor. Each step searches from
    // the front again, so walking a long list this way costs quadratic time.
    for (std::size_t i = 0; i + 1 < siblings.size(); ++i)
        if (siblings[i].get() == this) return siblings[i + 1];
    return {};
}

CSettingsGroupPtr CSettingsGroup::GetNextSibling() const { return OrEmpty(FindNextSibling()); }

CSettingsGroupPtr CSettingsGroup::FindChildWithValue(const SettingsKey& tag, const SettingsKey& key,
                                                     std::string_view value, bool recursive) const
{
    // Both keys are hashed once here, not again for every group visited.
    const SettingsKey t = HashedKey(tag);
    const SettingsKey k = HashedKey(key);
    return FindInTree(m_Children, recursive, [&](const CSettingsGroup& g) {
        if (!(g.m_Tag == t)) return false;
        // Only the attribute that FindValue picks is compared, so a repeated key with the wanted
        // value further on does not count.
        const Attribute* a = g.FindValue(k);
        return a && a->value == value;
    });
}

CSettingsGroupPtr CSettingsGroup::GetChildWithValue(const SettingsKey& tag, const SettingsKey& key,
                                                    std::string_view value, bool recursive) const
{
    return OrEmpty(FindChildWithValue(tag, key, value, recursive));
}

// ---- Attributes ----

const CSettingsGroup::Attribute* CSettingsGroup::FindValue(const SettingsKey& key) const
{
    // Sorted after loading; a group still being filled is searched in full.
    if (!m_IndexSorted) {
        for (const auto& a : m_Attributes)
            if (a.key == key) return &a;
        return nullptr;
    }
    // This comparison has to order keys just as SortValues does, or the search misses keys that
    // are there. lower_bound lands on the first of equal keys. The pointer returned leads into
    // m_Attributes and may dangle once another attribute is added.
    auto at = std::lower_bound(
        m_SortedIndex.begin(), m_SortedIndex.end(), key,
        [this](std::uint32_t i, const SettingsKey& k) { return m_Attributes[i].key.Get().CompareString(1, k) < 0; });
    if (at == m_SortedIndex.end()) return nullptr;
    const Attribute& a = m_Attributes[*at];
    // The search stops at the first key not below the wanted one, which may be a different key:
    // with a and c stored, b lands on c.
    return a.key == key ? &a : nullptr;
}

const std::string& CSettingsGroup::GetValue(const SettingsKey& key) const
{
    // A missing key and an empty value look the same to the caller; ReadValue tells them apart.
    const Attribute* a = FindValue(key);
    return a ? a->value.Text() : EmptySettingsText();
}

const CHashedString& CSettingsGroup::GetValueName(std::size_t index) const
{
    // The index counts in sorted key order, not in the order of the XML text. Past the end the
    // name is empty.
    if (index >= m_SortedIndex.size()) return EmptyKey();
    return m_Attributes[m_SortedIndex[index]].key.Get();
}

// ---- Typed readers ----

bool CSettingsGroup::ParseIntValue(std::string_view text, int& value)
{
    // Empty text counts as a valid 0, so an attribute written as "" overwrites the caller's
    // default, while a missing one leaves it alone.
    if (text.empty()) {
        value = 0;
        return true;
    }
    text = SkipPlus(text);
    int result = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), result);
    // The whole text must be a number in range: "12px" and " 5" fail. The result goes to a local
    // first, so value is unchanged on failure.
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    value = result;
    return true;
}

bool CSettingsGroup::ParseFloatValue(std::string_view text, float& value)
{
    if (text.empty()) {
        value = 0.0f;
        return true;
    }
    text = SkipPlus(text);
    float result = 0.0f;
    // from_chars ignores the locale, so the decimal separator is a dot everywhere. Both "1.5" and
    // "1e3" are read.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), result, std::chars_format::general);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    value = result;
    return true;
}

template <>
bool CSettingsGroup::ReadValue<bool>(const SettingsKey& key, bool& value) const
{
    const Attribute* a = FindValue(key);
    if (!a) return false;
    // Success means that the key exists. Text other than "true" gives false in value and still
    // returns true.
    value = a->value == std::string_view("true");
    return true;
}

template <>
bool CSettingsGroup::ReadValue<int>(const SettingsKey& key, int& value) const
{
    const Attribute* a = FindValue(key);
    // Returns false for a missing key as well as for bad text, and leaves value as it was in both
    // cases.
    return a && ParseIntValue(a->value.View(), value);
}

template <>
bool CSettingsGroup::ReadValue<float>(const SettingsKey& key, float& value) const
{
    const Attribute* a = FindValue(key);
    return a && ParseFloatValue(a->value.View(), value);
}

template <>
bool CSettingsGroup::ReadValue<std::string>(const SettingsKey& key, std::string& value) const
{
    const Attribute* a = FindValue(key);
    if (!a) return false;
    value = a->value.Text();
    return true;
}

template <>
bool CSettingsGroup::ReadValue<std::u16string>(const SettingsKey& key, std::u16string& value) const
{
    const Attribute* a = FindValue(key);
    if (!a) return false;
    value = AnsiToWide(a->value.View());
    return true;
}

template <>
bool CSettingsGroup::ReadValue<vx::misc::Color>(const SettingsKey& key, vx::misc::Color& value) const
{
    const Attribute* a = FindValue(key);
    if (!a) return false;
    // The return value tells only that the key is there, not whether its text was a usable colour.
    value = vx::misc::ParseColor(a->value.View());
    return true;
}

template <>
bool CSettingsGroup::GetValueAs<bool>(const SettingsKey& key) const
{
    // An exact comparison: "True" and "1" are both false, as is a missing key.
    return GetValue(key) == "true";
}

template <>
int CSettingsGroup::GetValueAs<int>(const SettingsKey& key) const
{
    int value = 0;
    // Missing, empty and malformed values all give 0, so a caller who must tell them from a real 0
    // needs ReadValue.
    return ParseIntValue(GetValue(key), value) ? value : 0;
}

template <>
float CSettingsGroup::GetValueAs<float>(const SettingsKey& key) const
{
    float value = 0.0f;
    return ParseFloatValue(GetValue(key), value) ? value : 0.0f;
}

bool CSettingsGroup::ReadColor(const SettingsKey& key, vx::misc::Color& value) const
{
    return ReadValue<vx::misc::Color>(key, value);
}

vx::misc::Color CSettingsGroup::GetColorValue(const SettingsKey& key) const
{
    // A missing key is not singled out: the parser gets empty text and its result for that is
    // returned.
    return vx::misc::ParseColor(std::string_view(GetValue(key)));
}

vx::misc::FloatVector CSettingsGroup::GetVectorValue(const SettingsKey& key) const
{
    return vx::misc::ParseFloatVector(std::string_view(GetValue(key)));
}

std::u16string CSettingsGroup::ReadWString(const SettingsKey& key) const { return AnsiToWide(GetValue(key)); }

} // namespace vx::core
