#pragma once
// "properties/quest.xml", the editor's file that both the quest data and the
// script data are built from when their binary images are missing.
#include "core/settings/SettingsGroup.h"

#include <cstddef>
#include <memory>

namespace ka::data {

// The group the document is loaded into (its first child is the document's
// root element); an empty group when the file is missing or malformed
// (logged), which both builders turn into an image without levels.
std::unique_ptr<vx::core::CSettingsGroup> LoadQuestXml();
std::unique_ptr<vx::core::CSettingsGroup> ParseQuestXml(const char* text, std::size_t length);

} // namespace ka::data
