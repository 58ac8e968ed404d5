// The binary images of the string, sound and texture tables win over their
// XML sources; an author who edited a loose source after building the image
// beside it is told which file is played, so the edit is not lost unawares.
#include "core/pack/PackFileSystem.h"
#include "core/text/StringTable.h"
#include "graphics/texture/TextureTable.h"
#include "sound/SoundTable.h"
#include "tests/core/pack_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// All three sources start with this declaration, so each is a complete XML document both for its
// image builder and on disk.
constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

class StaleImageTest : public vx::test::PackFixture {
protected:
    // Counts the places in the log text where the line occurs, moving on by one character after
    // each hit. The log also holds what earlier loads wrote, so a caller compares the counts
    // before and after a load instead of expecting an absolute number.
    std::size_t Count(const std::string& line)
    {
        const std::string log = LogText();
        std::size_t n = 0;
        for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
        return n;
    }
};

TEST_F(StaleImageTest, ALooseSourceNewerThanItsImageIsNamedForEveryTable)
{
    const std::string strings = std::string(kDeclaration) + "<strings><s id=\"1\">OK</s></strings>";
    std::vector<vx::core::StringTableText> texts{{1, u"OK"}};
    const std::vector<unsigned char> stringImage = vx::core::BuildStringImage(texts, vx::core::kStringsBinaryMagic);
    const std::string sounds = std::string(kDeclaration) + "<sounds><sound id=\"a\" file=\"a.ogg\"/></sounds>";
    std::vector<unsigned char> soundImage;
    ASSERT_TRUE(vx::sound::BuildSoundTableImage(sounds.data(), sounds.size(), soundImage));
    const std::string textures = std::string(kDeclaration) + "<resources><surfaces/></resources>";
    std::vector<unsigned char> textureImage;
    ASSERT_TRUE(vx::graphics::BuildTextureTableImage(textures.data(), textures.size(), textureImage));

    // The bytes and text members are references to the locals above, which must outlive this
    // array. Each load entry hides how its table is reached: two go through a shared instance, the
    // sound table is a fresh temporary each time.
    const struct {
        const char* image;
        const std::vector<unsigned char>& bytes;
        const char* xml;
        const std::string& text;
        std::function<void()> load;
    } tables[] = {
        {vx::core::kStringsBinaryFile, stringImage, vx::core::kStringsXmlFile, strings,
         [] { vx::core::CStringTable::Instance().Load(); }},
        {vx::sound::kSoundTableBinary, soundImage, vx::sound::kSoundTableXml, sounds,
         [] { vx::sound::CSoundDeclarationTable().Load(); }},
        {vx::graphics::kTextureBinaryFile, textureImage, vx::graphics::kTextureXmlFile, textures,
         [] { vx::graphics::CTextureDeclarationTable::Instance().LoadDefault(); }},
    };
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const auto& table : tables) {
        SCOPED_TRACE(table.image);
        const std::string line = std::string(table.image) + " is used; " + table.xml + " beside it is newer";
        // With 60 the XML is dated a minute before the image and no line is expected; with -60 the
        // subtraction puts it a minute after and exactly one new line is.
        for (const int xmlAge : {60, -60}) { // seconds before the image's time
            WriteBytes(table.image, table.bytes);
            folder.WriteFile(table.xml, table.text);
            // The times are set after both files are written, because writing a file would stamp
            // it with the current time again.
            std::filesystem::last_write_time(folder.Path() / table.image, now);
            std::filesystem::last_write_time(folder.Path() / table.xml, now - std::chrono::seconds(xmlAge));
            const std::size_t before = Count(line);
            Open("");
            table.load();
            EXPECT_EQ(Count(line), before + (xmlAge < 0 ? 1 : 0)) << xmlAge;
        }
    }
}

} // namespace
