#pragma once
// Checking and building the script image (the layout is in ScriptRecords.h).
//
// As with the quest image, taking an image follows only the chain of level
// sections (ReadScriptLevels); CheckScriptLevel, before a level's section is
// first handed out, walks every scene section, block, guid list, command list
// and command tree of it against the block: names terminated inside their
// fields, counts that fit the bytes left, header offsets and the stored tree
// offsets equal to where their parts really begin, command nodes of exactly
// 300 + 192 (k - 1) bytes, composites whose children fill them exactly, trees
// nested at most kMaxCommandDepth deep, and every byte size equal to what its
// parts take. No walk over a checked section can leave the block or loop.
#include "core/settings/SettingsGroup.h"
#include "scene/data/ImageCheck.h"
#include "scene/scripts/ScriptRecords.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ka {

bool ReadScriptLevels(const unsigned char* image, std::size_t size, std::vector<std::uint32_t>& levels,
                      data::ImageFault& fault);
bool CheckScriptLevel(const unsigned char* image, std::size_t size, std::size_t offset, data::ImageFault& fault);

// The script image of a quest.xml document: container is the group the
// document was loaded into; an empty group gives the magic alone. False, with
// a log line, for data the image cannot hold (a count or a tree offset beyond
// its 16-bit field, trees nested too deep, more than 4 GiB); the image is then
// empty and why (when given) holds the line.
bool BuildScriptImage(const vx::core::CSettingsGroup& container, std::vector<unsigned char>& image,
                      std::string* why = nullptr);
// The same from XML text; malformed text counts as an empty document (logged).
bool BuildScriptImageFromXml(const char* text, std::size_t length, std::vector<unsigned char>& image,
                             std::string* why = nullptr);

} // namespace ka
