#pragma once
// What the quest data and the script data hold in the same way: one image of
// level records for the whole run, either a binary file used in place from
// the pack (read-only memory, handed back on Release) or the same bytes built
// from "properties/quest.xml" (owned). Taking an image follows its chain of
// level records; each level is checked in full the first time it is asked
// for, and a damaged level is reported once and never handed out.
#include "core/settings/SettingsGroup.h"
#include "scene/data/ImageCheck.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ka::data {

class CLevelImage {
public:
    struct Format {
        const char* binaryFile;
        LevelChain chain;
        bool (*checkLevel)(const unsigned char* image, std::size_t size, std::size_t offset, ImageFault& fault);
        bool (*build)(const vx::core::CSettingsGroup& container, std::vector<unsigned char>& image, std::string* why);
        const char* what; // for the log: "Quest data", "Script data"
    };

    CLevelImage(const CLevelImage&) = delete;
    CLevelImage& operator=(const CLevelImage&) = delete;

    // Releases the current image, then takes the binary file when it exists
    // (one with another magic, or one that is there but cannot be read, such
    // as an empty file, is reported, and the XML is not tried), else builds
    // the image from quest.xml.
    void Load();
    // Frees the image (a built one is deleted, a pack file handed back).
    void Release();

    std::size_t GetLevelCount() const { return m_Levels.size(); }
    const unsigned char* GetImage() const { return m_Image; }
    std::size_t GetImageSize() const { return m_Size; }
    // True when the image was built from XML (and is owned).
    bool IsBuilt() const { return !m_Built.empty(); }

protected:
    explicit CLevelImage(const Format& format) : m_Format(format) {}
    virtual ~CLevelImage() = default;

    // The checked level record at that position, or null.
    const unsigned char* CheckedLevel(std::size_t index) const;
    // The first level whose id equals the text, checked, or null.
    const unsigned char* FindCheckedLevel(std::string_view id) const;

    // A binary file whose magic is not the format's (size may be below 4;
    // file is null for one that is there but could not be read).
    virtual void ReportWrongMagic(const unsigned char* file, std::size_t size) const = 0;
    // A level chain or a level that fails its check.
    virtual void ReportDamage(const ImageFault& fault) const = 0;

private:
    enum class LevelState : std::uint8_t { Unchecked, Good, Bad };

    bool Adopt(const unsigned char* image, std::size_t size);
    void ReportNewerXml() const;

    const Format& m_Format;
    const unsigned char* m_Image = nullptr;
    std::size_t m_Size = 0;
    const void* m_Borrowed = nullptr;
    std::vector<unsigned char> m_Built;
    std::vector<std::uint32_t> m_Levels;
    mutable std::vector<LevelState> m_States;
};

} // namespace ka::data
