// The demo data as the build lays it out: game.pack beside vxgame, the same
// files loose in demo-data. Both must give the program the same content, and
// every loader with a binary image must read the same thing from it as from
// its XML source (a folder of the loose files without any ".bindump").
#include "core/pack/PackFileSystem.h"
#include "core/resources/Declaration.h"
#include "core/text/StringTable.h"
#include "core/text/Utf.h"
#include "graphics/font/FontManager.h"
#include "graphics/texture/TextureManager.h"
#include "graphics/texture/TextureTable.h"
#include "platform/Platform.h"
#include "tests/graphics/device_fixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace vx::graphics;
using vx::core::CPackFileSystem;

constexpr const char* kPackFolder = VX_DEMO_DIR;       // game.pack, nothing loose
constexpr const char* kLooseFolder = VX_DEMO_DATA_DIR; // every file loose

// Program folders the loaders are run on.
enum class Source { Pack, Loose, XmlOnly };

// Gives the label that the failure messages print for a source. The return after the switch covers
// a value outside the three enumerators, which an enum class can still hold.
const char* SourceName(Source s)
{
    switch (s) {
    case Source::Pack: return "game.pack";
    case Source::Loose: return "loose files";
    case Source::XmlOnly: return "XML sources only";
    }
    return "?";
}

// demo-data without its binary images, made once per test process.
const std::string& XmlOnlyFolder()
{
    // The statics are initialised in this order on the first call. The folder lives until the
    // process exits, so every later test can read the same copy.
    static vx::test::TempDir dir;
    // The lambda runs once and its result is kept, so a failed copy is not tried again: the path
    // then stays empty, and the loader test asserts that it is not.
    static const bool made = [] {
        std::error_code ec;
        fs::copy(kLooseFolder, dir.Path(), fs::copy_options::recursive, ec);
        if (ec) return false;
        // The paths are gathered first and removed afterwards, because deleting files while the
        // recursive iterator walks the folder leaves it unspecified which entries it still visits.
        std::vector<fs::path> binaries;
        for (const auto& e : fs::recursive_directory_iterator(dir.Path()))
            if (e.path().extension() == ".bindump") binaries.push_back(e.path());
        for (const auto& p : binaries) fs::remove(p, ec);
        return true;
    }();
    static const std::string path = made ? dir.Utf8() : std::string();
    return path;
}

// Points the program's file system at the folder of one source. The loaders take no folder
// themselves, so this must come before each load, and the sources are read one after another,
// never side by side.
CPackFileSystem& OpenSource(Source s)
{
    const std::string folder = s == Source::Pack ? kPackFolder : s == Source::Loose ? kLooseFolder : XmlOnlyFolder();
    return CPackFileSystem::Init(folder.c_str(), "");
}

// Picks the captured lines that carry the level mark "][3]: ". The tests compare the result with
// an empty vector instead of counting it, so a failure prints the lines themselves.
std::vector<std::string> ErrorLines(const vx::test::LogCapture& log)
{
    std::vector<std::string> errors;
    for (const std::string& line : log.Lines())
        if (line.find("][3]: ") != std::string::npos) errors.push_back(line);
    return errors;
}

// ---- The pictures ----

// A PNG decoded by libpng alone, as 0xAARRGGBB pixels.
std::vector<std::uint32_t> DecodeWithLibpng(const std::string& path, std::uint32_t& width, std::uint32_t& height)
{
    // libpng's simplified API wants the structure zeroed and its version set before the first
    // call, otherwise it refuses to read.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::vector<std::uint32_t> pixels;
    // A file that cannot be opened or parsed gives an empty vector and leaves width and height as
    // the caller set them; the picture test treats an empty result as a failure.
    if (!png_image_begin_read_from_file(&image, path.c_str())) return pixels;
    // Replaces the format found in the file, so libpng converts palette, grey or opaque pictures
    // to the same four bytes per pixel and one 32-bit element holds each pixel.
    image.format = PNG_FORMAT_BGRA; // little-endian 0xAARRGGBB
    pixels.resize(std::size_t(image.width) * image.height);
    // A row stride of 0 means tightly packed rows, which is the layout ReadLevel produces too. No
    // background colour is passed because the alpha channel is kept.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    width = image.width;
    height = image.height;
    return pixels;
}

// Level 0 of a 32-bit device texture, width x height pixels.
std::vector<std::uint32_t> ReadLevel(d3d::IDirect3DTexture9* texture, std::uint32_t width, std::uint32_t height)
{
    std::vector<std::uint32_t> out;
    d3d::D3DSURFACE_DESC desc;
    // The texture may be larger than the picture but not smaller: a 100x50 picture in a 128x64
    // texture passes, while one in a 64x64 texture gives an empty result instead of a read past
    // the row.
    if (!texture || d3d::FAILED(texture->GetLevelDesc(0, &desc)) || desc.Width < width || desc.Height < height)
        return out;
    d3d::D3DLOCKED_RECT lr;
    if (d3d::FAILED(texture->LockRect(0, &lr, nullptr, d3d::D3DLOCK_READONLY))) return out;
    out.resize(std::size_t(width) * height);
    // Copied row by row because Pitch, the distance between rows in bytes, may exceed the
    // picture's width: 100 pixels take 400 bytes even where the next row starts 512 bytes further
    // on. The copy leaves that padding out.
    for (std::uint32_t y = 0; y < height; ++y)
        std::memcpy(out.data() + std::size_t(y) * width, static_cast<const std::uint8_t*>(lr.pBits) + lr.Pitch * y,
                    std::size_t(width) * 4);
    texture->UnlockRect(0);
    return out;
}

class DemoDataPictures : public vx::test::NullDeviceTest {
protected:
    // Every declared surface of the source, loaded into the null device and
    // read back, by path.
    std::map<std::string, std::vector<std::uint32_t>> LoadAll(Source source)
    {
        std::map<std::string, std::vector<std::uint32_t>> pictures;
        CPackFileSystem& pack = OpenSource(source);
        // Shows that the intended source is in use: only the pack folder opens a pack, so a stray
        // pack beside the loose files would be noticed here.
        EXPECT_EQ(pack.IsPackOpen(), source == Source::Pack);
        CTextureDeclarationTable table;
        EXPECT_TRUE(table.LoadDefault()) << SourceName(source);
        // A table that owns its data was built from the XML source; one that does not refers to
        // the binary image. Both sources used here carry that image.
        EXPECT_FALSE(table.IsOwned()) << SourceName(source) << ": the binary image was not used";
        {
            // The inner block ends the manager's life before table.Release(), since the manager
            // was built from the table's records.
            CTextureManager manager;
            // With loading on demand, building the information loads no picture. The loop checks
            // this for each surface just before asking for its texture.
            manager.SetLoadOnDemand(true);
            manager.BuildTextureInformation(table);
            for (CSurface& surface : manager.GetPool().Surfaces()) {
                EXPECT_FALSE(surface.IsLoaded()) << surface.GetPath();
                // A texture that is missing or cannot be locked is stored as an empty vector, so
                // the path stays in the map and the test reports it as a size mismatch.
                pictures[surface.GetPath()] =
                    ReadLevel(surface.GetD3DTexture(), surface.GetWidth(), surface.GetHeight());
            }
            manager.ReleaseAllSurfaces();
        }
        table.Release();
        return pictures;
    }
};

TEST_F(DemoDataPictures, PackAndLooseFilesLoadTheSamePixelsAsLibpngDecodes)
{
    ASSERT_TRUE(CreateDevice());
    const auto packed = LoadAll(Source::Pack);
    const auto loose = LoadAll(Source::Loose);
    // Without this check an empty map would skip the loop below and the test would pass without
    // comparing a pixel.
    ASSERT_FALSE(packed.empty());
    // Equal counts, together with the lookup of every packed path among the loose ones, prove that
    // both sources declare the same set of paths.
    EXPECT_EQ(packed.size(), loose.size());
    for (const auto& [path, pixels] : packed) {
        SCOPED_TRACE(path);
        std::uint32_t w = 0, h = 0;
        // The reference always comes from the loose file, so the pack's pixels are checked against
        // libpng and the loose ones against the pack's.
        const auto reference = DecodeWithLibpng(std::string(kLooseFolder) + "/" + path, w, h);
        ASSERT_FALSE(reference.empty()) << "libpng cannot read the file";
        ASSERT_EQ(pixels.size(), reference.size()) << "the device texture is not " << w << "x" << h;
        // Compared as a whole: a mismatch would print millions of pixels.
        EXPECT_TRUE(pixels == reference) << "pixels from game.pack differ from the file";
        const auto it = loose.find(path);
        ASSERT_NE(it, loose.end());
        EXPECT_TRUE(it->second == pixels) << "pixels from the loose file differ from game.pack";
    }
    EXPECT_EQ(ErrorLines(m_Log), std::vector<std::string>());
}

// ---- Each loader from its binary image and from its XML source ----

struct LoaderCase {
    // Also becomes the last part of the test's name, so it must be unique and hold only letters,
    // digits and underscores, as GoogleTest requires.
    const char* name;
    // Loads from the current pack set-up and describes what was loaded, one
    // line per record; fromBinary tells which path the loader took.
    std::function<std::vector<std::string>(bool& fromBinary)> load;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name; without it the
// parameter would appear as a dump of the structure's bytes.
void PrintTo(const LoaderCase& c, std::ostream* os) { *os << c.name; }

// A float with its bits: equal texts mean equal values.
std::string Hex(float v)
{
    // The bits tell apart values that %g rounds to the same six digits, and zero from minus zero:
    // 0.5 gives "0.5(3f000000)", -0 gives "-0(80000000)". Copying with memcpy avoids breaking the
    // aliasing rules.
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    char text[48];
    std::snprintf(text, sizeof text, "%g(%08x)", double(v), bits);
    return text;
}

std::vector<std::string> DescribeStrings(bool& fromBinary)
{
    auto& strings = vx::core::CStringTable::Instance();
    strings.Load();
    // Must be read before Unload, while the table still holds what it loaded.
    fromBinary = !strings.OwnsImage();
    std::vector<std::string> lines;
    const unsigned char* image = strings.Image();
    // Walks the entries of the image to learn the ids, then fetches each text through GetString,
    // so the lookup by id is tested along with the data. Without an image no line is made, and
    // Load reports that.
    for (std::size_t i = 0; image && i < strings.Count(); ++i) {
        std::int32_t id;
        std::memcpy(&id, image + vx::core::kStringsHeaderSize + vx::core::kStringsEntrySize * i, 4);
        lines.push_back(std::to_string(id) + ": " + vx::core::Utf16ToUtf8(strings.GetString(id)));
    }
    // The table is a single shared instance, so it is emptied before the next source is loaded
    // into it.
    strings.Unload();
    return lines;
}

std::vector<std::string> DescribeTextureTable(bool& fromBinary)
{
    CTextureDeclarationTable table;
    // Returning early leaves fromBinary as the caller set it, the opposite of what is expected, so
    // the failure shows in both the path check and the empty result.
    if (!table.LoadDefault()) return {};
    fromBinary = !table.IsOwned();
    const TextureTableImage& t = *table.GetData();
    std::vector<std::string> lines;
    // Groups are described by id and not by offset, so the comparison concerns the records and not
    // where they lie in the image; "-" stands for no group.
    const auto groupId = [&](std::uint32_t offset) {
        const TextureGroupDeclaration* g = t.GetGroupAt(offset);
        return std::string(g ? g->IdText() : "-");
    };
    for (std::uint32_t i = 0; i < t.SurfaceCount(); ++i) {
        const SurfaceDeclaration* s = t.GetSurface(i);
        lines.push_back("surface " + std::string(s->PathText()) + " " + std::to_string(s->Width()) + "x" +
                        std::to_string(s->Height()) + " format " + std::to_string(s->Format()) + " flags " +
                        std::to_string(s->Flags()));
    }
    for (std::uint32_t i = 0; i < t.GroupCount(); ++i) {
        const TextureGroupDeclaration* g = t.GetGroup(i);
        lines.push_back("group " + std::string(g->IdText()) + " flags " + std::to_string(g->Flags()) + " in " +
                        groupId(g->ParentOffset()));
    }
    for (std::uint32_t i = 0; i < t.ImageCount(); ++i) {
        const TextureIndexEntry* e = t.GetIndexEntry(i);
        const TextureDeclaration* r = e ? t.GetImage(*e) : nullptr;
        // A refused image still gets a line, so an image refused from one source but accepted from
        // another makes the lists differ.
        if (!r) {
            lines.push_back("image " + std::to_string(i) + " refused");
            continue;
        }
        const SurfaceDeclaration* s = t.GetSurfaceAt(r->SurfaceOffset());
        // Both the index entry and the record name an id and a group, and both are written out, so
        // a disagreement between them in one source is visible.
        std::string line = "image " + std::string(e->IdText()) + " (" + r->IdText() + ") group " +
                           groupId(e->GroupOffset()) + "/" + groupId(r->GroupOffset()) + " surface " +
                           (s ? s->PathText() : "-") + " mode " + std::to_string(r->PlayMode()) + " flags " +
                           std::to_string(r->Flags()) + " " + std::to_string(r->Width()) + "x" +
                           std::to_string(r->Height()) + " grid " + std::to_string(r->Columns()) + "x" +
                           std::to_string(r->Rows()) + " total " + std::to_string(r->TotalTime()) + " durations";
        for (std::size_t f = 0; f < r->FrameCount(); ++f) line += " " + std::to_string(r->Duration(f));
        line += " sequence";
        for (std::size_t f = 0; f < r->SequenceLength(); ++f) line += " " + std::to_string(r->SequenceEntry(f));
        line += " parts";
        for (std::size_t p = 0; p < r->PartCount(); ++p) {
            const TexturePartRect rect = r->Part(p);
            line += " [" + Hex(rect.left) + " " + Hex(rect.top) + " " + Hex(rect.right) + " " + Hex(rect.bottom) + "]";
        }
        lines.push_back(line);
    }
    table.Release();
    return lines;
}

std::vector<std::string> DescribeFonts(bool& fromBinary)
{
    CTextureDeclarationTable table;
    if (!table.LoadDefault()) return {};
    std::vector<std::string> lines;
    {
        // Locals are destroyed in reverse order: the fonts go before the texture source they point
        // to, and that before the manager it wraps. The block ends before the table is released.
        CTextureManager textures;
        textures.BuildTextureInformation(table);
        CTextureManagerFontSource source(textures);
        vx::core::CDeclarationGroup declarations;
        declarations.LoadFile("properties/fonts.xml");
        vx::core::CFontManager fonts;
        fonts.SetTextureSource(&source);
        fonts.LoadDeclarations(declarations);
        // Starts as true and is cleared by the first grouped font whose data is missing from the
        // cache or owned, so a single font built from XML marks the whole load as not binary.
        fromBinary = true;
        for (const auto& [id, font] : fonts.GetResources()) {
            const vx::misc::Color& c = font.GetColor();
            const vx::misc::Insets& pad = font.GetPadding();
            lines.push_back(
                "font " + std::string(id.ToView()) + " height " + std::to_string(font.GetPixelHeight()) + " space " +
                std::to_string(font.GetSpace()) + " line " + std::to_string(font.GetLineGap()) + " symbol " +
                std::to_string(font.GetSymbolGap()) + " baseline " + std::to_string(font.GetBaseline()) + " padding " +
                std::to_string(pad.Left) + " " + std::to_string(pad.Right) + " " + std::to_string(pad.Top) + " " +
                std::to_string(pad.Bottom) + " colour " + std::to_string(c.A) + "," + std::to_string(c.R) + "," +
                std::to_string(c.G) + "," + std::to_string(c.B) + " texture " + (font.GetTexture() ? "yes" : "none"));
            const FontData* data = font.GetData();
            // A font without glyph data keeps its heading line and simply has no glyph lines under
            // it.
            if (!data) continue;
            const FontGlyph* glyphs = data->GetGlyphs();
            for (std::uint32_t g = 0; g < data->GlyphCount(); ++g) {
                const FontGlyph& glyph = glyphs[g];
                std::string line = "  " + std::to_string(glyph.Code()) + " advance " + std::to_string(glyph.Advance()) +
                                   " top " + std::to_string(glyph.TopOffset()) + " rect " + std::to_string(glyph.X()) +
                                   " " + std::to_string(glyph.Y()) + " " + std::to_string(glyph.Width()) + " " +
                                   std::to_string(glyph.Height()) + " uv " + Hex(glyph.Left()) + " " +
                                   Hex(glyph.Top()) + " " + Hex(glyph.Right()) + " " + Hex(glyph.Bottom()) + " kerning";
                const FontKerningPair* pairs = data->GetPairs(glyph);
                for (std::uint32_t p = 0; p < glyph.PairCount(); ++p)
                    line += " " + std::to_string(pairs[p].Previous()) + ":" + std::to_string(pairs[p].Amount());
                lines.push_back(line);
            }
        }
        // Every declared font loads (the demo declares them one group deep).
        std::size_t declared = declarations.GetFonts().size();
        for (const auto& group : declarations.GetGroups()) declared += group.GetFonts().size();
        EXPECT_GT(declared, 0u);
        // A font that failed to load, or an id declared twice, would leave fewer resources than
        // declarations.
        EXPECT_EQ(fonts.GetResources().size(), declared);
        // Which path each description took: a pack block, or built here from XML.
        for (const auto& group : declarations.GetGroups())
            for (const auto& d : group.GetFonts()) {
                const auto* cached = fonts.FindCachedData(d.GetFile());
                if (!cached || cached->owned) fromBinary = false;
            }
        fonts.Reset();
    }
    table.Release();
    return lines;
}

const LoaderCase kLoaders[] = {
    {"StringTable", DescribeStrings},
    {"TextureTable", DescribeTextureTable},
    {"Fonts", DescribeFonts},
};

class DemoDataLoaders : public ::testing::TestWithParam<LoaderCase> {
protected:
    vx::test::LogCapture log;

    // Message boxes are recorded for the whole process, so those of earlier tests are dropped
    // before the final check that none appeared.
    void SetUp() override { vx::platform::ClearRecordedMessageBoxes(); }

    std::vector<std::string> Load(Source source, bool expectBinary)
    {
        OpenSource(source);
        // Seeded with the wrong answer, so a loader that never reports its path cannot pass the
        // check below by accident.
        bool fromBinary = !expectBinary;
        std::vector<std::string> lines = GetParam().load(fromBinary);
        EXPECT_EQ(fromBinary, expectBinary) << SourceName(source) << ": the loader took the wrong path";
        EXPECT_FALSE(lines.empty()) << SourceName(source) << ": nothing was loaded";
        return lines;
    }
};

TEST_P(DemoDataLoaders, BinaryImageAndXmlSourceGiveTheSameRecords)
{
    // Stops here if the copy without binary images could not be made, since the XML run would
    // otherwise open an empty path.
    ASSERT_FALSE(XmlOnlyFolder().empty());
    // The two binary runs must report the binary path and the last one the XML path; without those
    // checks three equal lists could all come from the same loader branch.
    const auto packed = Load(Source::Pack, true);
    const auto loose = Load(Source::Loose, true);
    const auto xml = Load(Source::XmlOnly, false);
    EXPECT_EQ(packed, loose);
    EXPECT_EQ(xml, loose);
    EXPECT_EQ(ErrorLines(log), std::vector<std::string>());
    EXPECT_TRUE(vx::platform::RecordedMessageBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoDataLoaders, ::testing::ValuesIn(kLoaders),
                         [](const ::testing::TestParamInfo<LoaderCase>& info) { return std::string(info.param.name); });

} // namespace
