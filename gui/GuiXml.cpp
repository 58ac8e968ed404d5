/*
 * Reads typed values from a settings group into variables that already hold their defaults, and
 * returns whether a value was read. The two number readers share ReadNumber, which adds the log
 * line.
 */
#include "gui/GuiXml.h"

#include "core/log/Log.h"

namespace vx::gui {

namespace {

template <class T>
bool ReadNumber(const core::CSettingsGroup& node, std::string_view key, T& value)
{
    const core::SettingsKey k(key);
    // Looked up first to tell a missing key, which is silent, from a malformed one, which is
    // logged; both return false.
    const core::CSettingsGroup::Attribute* a = node.FindValue(k);
    if (!a) return false;
    if (node.ReadValue<T>(k, value)) return true;
    core::CLog::Instance().Write("gui", core::CLog::Warning, "\"%s\" of <%s> is not a number: \"%s\"",
                                 std::string(key).c_str(), node.GetName().CStr(), a->value.CStr());
    return false;
}

} // namespace

bool ReadFloatKey(const core::CSettingsGroup& node, std::string_view key, float& value)
{
    return ReadNumber(node, key, value);
}

bool ReadIntKey(const core::CSettingsGroup& node, std::string_view key, int& value)
{
    return ReadNumber(node, key, value);
}

bool ReadBoolKey(const core::CSettingsGroup& node, std::string_view key, bool& value)
{
    return node.ReadValue<bool>(core::SettingsKey(key), value);
}

bool ReadColorKey(const core::CSettingsGroup& node, std::string_view key, misc::Color& value)
{
    return node.ReadColor(core::SettingsKey(key), value);
}

bool ReadInsetsChild(const core::CSettingsGroup& node, std::string_view child, float& left, float& top, float& right,
                     float& bottom)
{
    const core::CSettingsGroupPtr group = node.FindChild(core::SettingsKey(child));
    if (!group) return false;
    // Cleared only once the child is found, so its missing or malformed sides become 0: a child
    // with just left=8 gives 8, 0, 0, 0. Without the child the caller's values stay.
    left = top = right = bottom = 0.0f;
    ReadFloatKey(*group, "left", left);
    ReadFloatKey(*group, "top", top);
    ReadFloatKey(*group, "right", right);
    ReadFloatKey(*group, "bottom", bottom);
    return true;
}

} // namespace vx::gui
