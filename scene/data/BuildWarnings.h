#pragma once
// Faults of "properties/quest.xml" that the image builders pass by (the image
// is still made, the game plays on). Warnings: an attribute or element no
// reader uses, an object without "color". Errors: what leaves the game
// unfinishable or a reference dangling (an input naming no block, a name no
// object, scene, command or minigame has); the tools refuse to write an image
// that has any. Each is one line "quest.xml line N: ..." in the log and, when a
// tool asked for them, on its sink as well.
#include "core/settings/SettingsGroup.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>

namespace ka::data {

// The line of the element concerned (0: not known), whether it is an error and
// the text after "quest.xml line N: ".
using WarningSink = void (*)(std::uint32_t line, bool error, const std::string& text);
// Null: the log only.
void SetWarningSink(WarningSink sink);
// The warnings and the errors given since the process started.
std::size_t GetWarningCount();
std::size_t GetErrorCount();

// The texture and clip ids the content declares, for the quest builder to
// check image_id and clip_id against; null (the default) checks neither. The
// tools fill them from resources.xml and the clip files; the game reports a
// missing texture or clip itself when the scene loads.
struct DeclaredNames {
    std::set<std::string, std::less<>> textures, clips;
};
void SetDeclaredNames(const DeclaredNames* names);
const DeclaredNames* GetDeclaredNames();

void WarnAt(const vx::core::CSettingsGroup& element, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
void ErrorAt(const vx::core::CSettingsGroup& element, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// One warning per attribute of the element whose key is not among `known`;
// `what` names the element ("object 'lamp' of scene 'hall'").
void WarnUnknownAttributes(const vx::core::CSettingsGroup& element, const std::string& what,
                           std::initializer_list<std::string_view> known,
                           std::initializer_list<std::string_view> alsoKnown = {});

// One warning per child element whose tag is not among `known`.
void WarnUnknownChildren(const vx::core::CSettingsGroup& element, const std::string& what,
                         std::initializer_list<std::string_view> known);

} // namespace ka::data
