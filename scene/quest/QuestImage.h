#pragma once
// Checking and building the quest image (the layout is in QuestRecords.h).
//
// A loaded image is checked in two steps. ReadQuestLevels, when the image is
// taken, follows the chain of level records from the magic to the end of the
// block; CheckQuestLevel, before a level's records are first handed out,
// walks every scene record of that level and checks it against the block,
// with its object records (ObjectRecordSize: hint areas a multiple of 4
// ending in a zero byte, known record types, payloads and point counts that
// fit, groups that add up exactly): names terminated inside their fields, and
// byte sizes and counts that agree exactly with the records they cover. A
// mapped image is thus never parsed as a whole, and no walk over a checked
// level can leave the block or loop.
#include "core/settings/SettingsGroup.h"
#include "scene/data/ImageCheck.h"
#include "scene/quest/QuestRecords.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ka {

using QuestImageFault = data::ImageFault;

// The offsets of the level records of an image that starts with the magic and
// whose level records chain exactly to its end. The block must be 4-aligned.
bool ReadQuestLevels(const unsigned char* image, std::size_t size, std::vector<std::uint32_t>& levels,
                     QuestImageFault& fault);

// Every scene and object record of the level record at offset (one of those
// ReadQuestLevels gave).
bool CheckQuestLevel(const unsigned char* image, std::size_t size, std::size_t offset, QuestImageFault& fault);

// The image of a quest.xml document: container is the group the document was
// loaded into (its first child is the document's root element); an empty group
// gives the magic alone. False, with a log line, for data the image cannot
// hold (a hint longer than its 16-bit length, groups nested too deep, more
// than 4 GiB); the image is then empty and why (when given) holds the line.
bool BuildQuestImage(const vx::core::CSettingsGroup& container, std::vector<unsigned char>& image,
                     std::string* why = nullptr);

// The same from XML text; malformed text counts as an empty document (logged).
bool BuildQuestImageFromXml(const char* text, std::size_t length, std::vector<unsigned char>& image,
                            std::string* why = nullptr);

} // namespace ka
