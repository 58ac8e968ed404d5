#pragma once
// The clip table: every animation clip of the game, declared once by name.
// Loaded once at start-up from "properties/clips.bindump" (used in place,
// straight from the pack) or, when that file is missing, built in memory from
// the loose XML sources "properties/clips.xml" or "clips/*.xml". Afterwards it
// never changes, and clip objects keep pointers into its records for as long
// as the process lives.
//
// Every record is checked once when the image is taken (ValidateClipRecord):
// a damaged record is refused with a log line and Find does not return it, so
// the other clips still play. Find is a halving search over the index.
#include "anim/ClipRecords.h"
#include "anim/TableImage.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vx::misc::anim {

class CClipTable {
public:
    static CClipTable& Instance();

    CClipTable() = default;
    ~CClipTable();
    CClipTable(const CClipTable&) = delete;
    CClipTable& operator=(const CClipTable&) = delete;

    // Loads the binary image, or builds it from the XML sources when the image
    // is missing. Always true; a damaged image leaves the table empty.
    bool Load();
    // The record of that name; null when it is absent or was refused.
    const ClipRecord* Find(const CHashedString& name) const;
    const ClipRecord* Find(const char* name) const;
    // Writes an image built from XML to "properties/clips.bindump"; false
    // when the image came from that file or the file cannot be written.
    bool Save() const;
    // Gives the image back (freed, or handed back to the pack).
    void Release();

    // Takes an image in memory (copied). False with the version message when
    // its first word or its index is wrong.
    bool LoadFromMemory(const void* data, std::size_t size);
    // Builds the image from the XML sources (the step Load takes when the
    // binary image is missing).
    void BuildFromXml();

    const unsigned char* GetImage() const { return m_Image.Data(); }
    std::uint32_t GetImageSize() const { return m_Image.Size(); }
    std::uint32_t GetCount() const { return m_Count; }
    const ClipIndexEntry* GetIndex() const;
    bool IsOwned() const { return m_Image.IsBuilt(); }

private:
    // Checks the header, the index and every record of the image now held.
    bool Attach(const char* source);
    void ShowFormatMessage(std::uint32_t firstWord) const;

    CTableImage m_Image;
    std::uint32_t m_Count = 0;
    std::vector<std::uint8_t> m_Valid; // per index entry
};

// The XML builder: the clip records of one source text, added to `clips`
// (a later clip of the same name replaces an earlier one). Malformed clips are
// refused with a log line; the others are kept. `source` names the text in
// log lines.
class CClipRecordMap;
bool BuildClipRecords(const char* xml, std::size_t length, CClipRecordMap& clips, const char* source);

// Clip records by name, in the order of their names' characters.
class CClipRecordMap {
public:
    void Put(const ClipName& name, std::vector<std::uint32_t> record, std::size_t bytes);
    std::size_t Count() const { return m_Entries.size(); }
    // The table image of every clip, index sorted by name.
    std::vector<std::uint32_t> MakeImage(std::uint32_t& size) const;

private:
    struct Entry {
        ClipName name;
        std::vector<std::uint32_t> words;
        std::size_t bytes;
    };
    std::vector<Entry> m_Entries; // sorted by name
};

} // namespace vx::misc::anim
