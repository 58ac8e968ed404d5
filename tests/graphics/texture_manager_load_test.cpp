// Loading surfaces on their first draw: PNG and PVR files into device
// textures, refused files, formats without a device format, failed texture
// creation, and the per-frame load queue.
#include "texture_manager_fixture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

namespace {

using vx::graphics::CSurface;
using vx::graphics::CTexture;
using vx::test::MakePixels;
using vx::test::PatternPixel;
namespace d3d = vx::platform::d3d;
using TextureManagerLoad = vx::test::TextureManagerTest;

// Every file 16 by 16: the ".pvr" ones ARGB 4444, the rest 32-bit.
bool SixteenSquare(const char* path, std::uint32_t& w, std::uint32_t& h, std::uint8_t& format)
{
    // The size is the same for every path and no file is opened, so a table can declare pictures
    // that are missing, damaged or of another size. "pics/small.png" holds 8 by 8 pixels and is
    // still declared 16 by 16.
    w = h = 16;
    format = std::strstr(path, ".pvr") ? vx::graphics::kPixelFormatARGB4444 : vx::graphics::kPixelFormatARGB8888;
    // This check has to come last: "pics/rgba.pvr" also contains ".pvr", so it is first given ARGB
    // 4444 and then overridden here.
    if (std::strstr(path, "rgba")) format = vx::graphics::kPixelFormatRGBA8888;
    return true;
}

// Each path becomes one surface and one image, with the path doubling as the image id. Paths go
// into the XML unescaped, so they must not hold quotes, "&" or "<".
std::string Declare(const std::vector<std::string>& paths)
{
    std::string body = "<surfaces>";
    for (const auto& p : paths) body += "<surface path=\"" + p + "\"/>";
    body += "</surfaces><group id=\"g\">";
    for (const auto& p : paths) body += "<image id=\"" + p + "\" path=\"" + p + "\"/>";
    return body + "</group>";
}

// PNG stores its integers with the most significant byte first, so 13 is appended as 00 00 00 0D.
void PutU32BE(std::string& out, std::uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8) out += static_cast<char>((v >> s) & 0xFF);
}

// A well-formed PNG header that claims a picture far too large to allocate.
std::string HugePngHeader()
{
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string chunk = "IHDR";
    PutU32BE(chunk, 100000);
    PutU32BE(chunk, 100000);
    // The explicit length keeps the three zero bytes; without it the string would end after the
    // second byte. The bytes give 8 bits a channel, colour type 6 (RGBA) and the default
    // compression, filter and interlace methods.
    chunk += std::string("\x08\x06\x00\x00\x00", 5);
    // A chunk's length counts its data only: 4 + 4 + 5 = 13, without the four letters of the type.
    PutU32BE(png, 13);
    png += chunk;
    // The checksum covers the type and the data but not the length, which is why the chunk is put
    // together in a string of its own. With a matching checksum the header itself is valid, and
    // only the claimed size stands in the way.
    PutU32BE(png, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), chunk.size())));
    return png;
}

// At 12 by 5 the sides differ and neither is a power of two, so swapped or rounded sides would
// show in the pixel comparison or in the 240 bytes charged. The manager's total and the surface's
// own count must agree.
TEST_F(TextureManagerLoad, TheFirstDrawLoadsThePictureAndChargesItsBytes)
{
    WritePng("pics/a.png", 12, 5);
    BuildTable(
        R"(<surfaces><surface path="pics/a.png"/></surfaces><group id="g"><image id="a" path="pics/a.png"/></group>)");
    BuildInformation();
    CSurface* s = manager->GetTexture("a")->GetSurface();

    d3d::IDirect3DTexture9* texture = s->GetD3DTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(TexturePixels(texture), MakePixels(12, 5, PatternPixel));
    EXPECT_EQ(manager->GetDeviceBytes(), 12u * 5 * 4);
    EXPECT_EQ(s->GetDeviceBytes(), 12u * 5 * 4);
    EXPECT_EQ(s->GetFlags() & CSurface::kFlagNotLoaded, 0);
    d3d::D3DSURFACE_DESC desc;
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), d3d::D3D_OK);
    EXPECT_EQ(desc.Format, d3d::D3DFMT_A8R8G8B8);
    EXPECT_EQ(desc.Pool, d3d::D3DPOOL_MANAGED);

    // Later draws use the texture as it is.
    const int calls = CreateTextureCalls();
    // The frame time moves on before the second draw, so the GetLastUsed check below tells a mark
    // renewed by that draw from one left by the first.
    NextFrame();
    EXPECT_EQ(s->GetD3DTexture(), texture);
    EXPECT_EQ(CreateTextureCalls(), calls);
    EXPECT_EQ(s->GetLastUsed(), vx::graphics::CTextureManager::CurrentTime());
    EXPECT_EQ(manager->FindSurfaceByTexture(texture), s);
    EXPECT_EQ(manager->FindSurfaceByTexture(nullptr), nullptr);
}

// The same picture is stored plain and LZO-packed, and both files must give identical texture
// bytes. Nothing is widened to 32 bits on the way: the 4444 pixels arrive as the encoder wrote
// them.
TEST_F(TextureManagerLoad, PvrFilesAreCopiedIntoTheirOwnFormat)
{
    const auto pixels = MakePixels(16, 8, PatternPixel);
    std::vector<std::uint8_t> pvr, packed;
    ASSERT_TRUE(vx::misc::imagelib::EncodePvr(pixels.data(), 16, 8, vx::misc::imagelib::kPvrTypeARGB4444, pvr));
    ASSERT_TRUE(vx::misc::imagelib::PackPvrLzo(pvr.data(), pvr.size(), packed));
    WriteBytes("pics/p.pvr", pvr);
    WriteBytes("pics/q.pvrlzo", packed);
    BuildTable(Declare({"pics/p.pvr", "pics/q.pvrlzo"}));
    BuildInformation();

    // Skipping the first 52 bytes of the file leaves its pixel data, 16 * 8 * 2 = 256 bytes, which
    // is what LevelBytes has to return for either file.
    const std::vector<std::uint8_t> expected(pvr.begin() + 52, pvr.end());
    for (const char* path : {"pics/p.pvr", "pics/q.pvrlzo"}) {
        SCOPED_TRACE(path);
        CSurface* s = Surface(path);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetFormat(), vx::graphics::kPixelFormatARGB4444);
        d3d::IDirect3DTexture9* texture = s->GetD3DTexture();
        ASSERT_NE(texture, nullptr);
        d3d::D3DSURFACE_DESC desc;
        texture->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Format, d3d::D3DFMT_A4R4G4B4);
        EXPECT_EQ(LevelBytes(texture), expected);
        EXPECT_EQ(s->GetDeviceBytes(), 16u * 8 * 2);
    }
}

// Damaged, missing and hostile files are refused with a line naming them; the
// surface keeps an empty (transparent) texture, so it draws nothing, and later
// draws neither retry nor log again.
TEST_F(TextureManagerLoad, BadFilesAreRefusedWithALogLineAndDrawNothing)
{
    // The good picture has the declared 16 by 16 size, so its truncated half is refused for the
    // missing data and not for a size mismatch.
    const std::string good = vx::test::PngOf(16, 16, PatternPixel);
    folder.WriteFile("pics/garbage.png", std::string(300, '\x5a'));
    folder.WriteFile("pics/truncated.png", good.substr(0, good.size() / 2));
    // 100000 by 100000 pixels at 4 bytes each would take 40 billion bytes, and no pixel data
    // follows the header.
    folder.WriteFile("pics/huge.png", HugePngHeader());
    folder.WriteFile("pics/small.png", vx::test::PngOf(8, 8, PatternPixel));
    // The first four bytes are a real JPEG start, so the file fails in its contents and not at its
    // signature.
    folder.WriteFile("pics/garbage.jpg", std::string("\xFF\xD8\xFF\xE0") + std::string(64, '\x01'));
    folder.WriteFile("pics/empty.png", "");
    folder.WriteFile("pics/notpvr.pvr", std::string(80, '\x33'));
    folder.WriteFile("pics/short.pvr", std::string("\x10\x00\x00\x00", 4));
    struct Case {
        const char* path;
        const char* line;
    };
    // "small.png" expects another line than the rest because it decodes well and is refused only
    // for differing from its declared size.
    const Case cases[] = {
        {"pics/garbage.png", "Cannot load surface data with imagelib: \"pics/garbage.png\""},
        {"pics/truncated.png", "Cannot load surface data with imagelib: \"pics/truncated.png\""},
        {"pics/huge.png", "Cannot load surface data with imagelib: \"pics/huge.png\""},
        {"pics/missing.png", "Cannot load surface data with imagelib: \"pics/missing.png\""},
        {"pics/empty.png", "Cannot load surface data with imagelib: \"pics/empty.png\""},
        {"pics/garbage.jpg", "Cannot load surface data with imagelib: \"pics/garbage.jpg\""},
        {"pics/small.png", "Surface \"pics/small.png\" is declared 16x16"},
        {"pics/notpvr.pvr", "Cannot load surface data with pvrimagecontainer: \"pics/notpvr.pvr\""},
        {"pics/short.pvr", "Cannot load surface data with pvrimagecontainer: \"pics/short.pvr\""},
    };
    std::vector<std::string> paths;
    for (const Case& c : cases) paths.push_back(c.path);
    // The sizes come from SixteenSquare because BuildTable would read them from these files, and a
    // file that cannot be measured leaves its surface without a size. Such a surface gets no
    // texture at all, which is another case than the one tested here.
    BuildTableWith(Declare(paths), SixteenSquare);
    BuildInformation();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CSurface* s = Surface(c.path);
        ASSERT_NE(s, nullptr);
        d3d::IDirect3DTexture9* texture = s->GetD3DTexture();
        ASSERT_NE(texture, nullptr);
        // AllZero is false for an empty vector, so a texture that could not be read back does not
        // pass as transparent.
        EXPECT_TRUE(AllZero(LevelBytes(texture)));
        EXPECT_EQ(m_Log.Count(c.line), 1);
    }
    const int calls = CreateTextureCalls();
    // A new frame is needed for this check, since a failed creation is retried only in a later
    // frame; staying in the same one would hide a retry.
    NextFrame();
    for (const Case& c : cases) EXPECT_NE(Surface(c.path)->GetD3DTexture(), nullptr);
    EXPECT_EQ(CreateTextureCalls(), calls);
    for (const Case& c : cases) EXPECT_EQ(m_Log.Count(c.line), 1) << c.path;
}

TEST_F(TextureManagerLoad, AFormatWithoutADeviceFormatIsLoggedOnceAndChargesNothing)
{
    BuildTableWith(Declare({"pics/rgba.pvr"}), SixteenSquare);
    BuildInformation();
    CSurface* s = Surface("pics/rgba.pvr");
    ASSERT_EQ(s->GetFormat(), vx::graphics::kPixelFormatRGBA8888);
    // Two draws in each of three frames make six refusals. One log line for all six shows that
    // neither a repeat within a frame nor a new frame logs again.
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(s->GetD3DTexture(), nullptr);
        EXPECT_EQ(s->GetD3DTexture(), nullptr);
        NextFrame();
    }
    EXPECT_EQ(m_Log.Count("[texman][3]: unknown format for windows texture: 2"), 1);
    EXPECT_EQ(m_Log.Count("[texman][3]: Can't create surface"), 1);
    EXPECT_EQ(manager->GetDeviceBytes(), 0u);
    EXPECT_EQ(s->GetDeviceBytes(), 0u);
    EXPECT_EQ(CreateTextureCalls(), 0) << "the device is never asked";
}

// A texture that could not be created must not be charged to the budget.
TEST_F(TextureManagerLoad, AFailedCreationChargesNothingAndIsRetriedInALaterFrame)
{
    WritePng("pics/a.png", 16, 16);
    BuildTable(Declare({"pics/a.png"}));
    BuildInformation();
    CSurface* s = Surface("pics/a.png");

    // Only the next creation fails. The draw in the following frame therefore succeeds without any
    // clean-up here.
    d3d::NullBackend::Instance().FailNext(d3d::DeviceCall::CreateTexture, d3d::D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(s->GetD3DTexture(), nullptr);
    EXPECT_EQ(manager->GetDeviceBytes(), 0u);
    EXPECT_EQ(s->GetDeviceBytes(), 0u);
    EXPECT_EQ(m_Log.Count("[texman][3]: Can't create surface"), 1);
    EXPECT_EQ(m_Log.Count("[graphics][3]: Create texture failed, result: 8876017c"), 1);

    // Not again within the frame.
    EXPECT_EQ(s->GetD3DTexture(), nullptr);
    // The refused call is counted too, so 1 means that the second draw did not reach the device.
    EXPECT_EQ(CreateTextureCalls(), 1);

    NextFrame();
    ASSERT_NE(s->GetD3DTexture(), nullptr);
    // The 1024 bytes are charged once, for the attempt that succeeded.
    EXPECT_EQ(manager->GetDeviceBytes(), 16u * 16 * 4);
    EXPECT_EQ(TexturePixels(s->PeekD3DTexture()), MakePixels(16, 16, PatternPixel));
}

// A picture file missing when the table was built leaves its surface without
// a size; the log names the file instead of the device's refusal.
TEST_F(TextureManagerLoad, AMissingPictureIsLoggedByItsFileName)
{
    // No file is written beforehand, and BuildTable looks for the real one, so the surface ends up
    // without a size. With SixteenSquare it would be 16 by 16 and fail later, while loading.
    BuildTable(Declare({"pics/gone.png"}));
    BuildInformation();
    CSurface* s = Surface("pics/gone.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetD3DTexture(), nullptr);
    NextFrame();
    EXPECT_EQ(s->GetD3DTexture(), nullptr);
    EXPECT_EQ(m_Log.Count("[texman][3]: surface \"pics/gone.png\" has no size: its picture file is missing"), 1);
    EXPECT_EQ(m_Log.Count("[texman][3]: Can't create surface \"pics/gone.png\""), 1);
    EXPECT_EQ(m_Log.Count("Create texture failed"), 0);
    EXPECT_EQ(CreateTextureCalls(), 0) << "the device is never asked for a texture of no size";
}

TEST_F(TextureManagerLoad, SurfacesMadeInMemoryAreCreatedAtOnceAndFilledByUpload)
{
    CSurface* s = manager->CreateSurface(4, 3);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->IsLoaded());
    EXPECT_EQ(manager->GetDeviceBytes(), 4u * 3 * 4);
    const auto pixels = MakePixels(4, 3, PatternPixel);
    // 3 by 4 has the same 12 pixels as 4 by 3, so comparing pixel counts would let it through;
    // width and height have to match separately.
    EXPECT_FALSE(s->Upload(pixels.data(), 3, 4)) << "another size";
    ASSERT_TRUE(s->Upload(pixels.data(), 4, 3));
    EXPECT_EQ(TexturePixels(s->GetD3DTexture()), pixels);

    // A zero side, a negative side and a width that does not fit in 16 bits are each refused with
    // a null surface.
    for (auto size : {std::pair{0, 4}, std::pair{4, -1}, std::pair{70000, 2}})
        EXPECT_EQ(manager->CreateSurface(size.first, size.second), nullptr);
    d3d::NullBackend::Instance().FailNext(d3d::DeviceCall::CreateTexture, d3d::D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(manager->CreateSurface(4, 4), nullptr);
    EXPECT_EQ(manager->GetPool().Count(), 1u) << "a failed surface is not kept";

    // A handle on it keeps it past RemoveUnusedSurfaces; a surface without one goes.
    CTexture handle;
    handle.CreateFromSurface(s);
    // The returned pointer is no reference: nothing holds this surface, so RemoveUnusedSurfaces
    // drops it and its 16 bytes, leaving the 48 of the surface held by the handle.
    CSurface* loose = manager->CreateSurface(2, 2);
    ASSERT_NE(loose, nullptr);
    manager->RemoveUnusedSurfaces();
    EXPECT_EQ(manager->GetPool().Count(), 1u);
    EXPECT_EQ(manager->GetDeviceBytes(), 4u * 3 * 4);
    EXPECT_EQ(Null()->LiveTextureCount(), 1);
}

// Replaces the time system's clock with one that advances only when it is read. Time then depends
// on how often the code looks at it, not on the speed of the machine, and the load budget can be
// tested exactly.
class TextureManagerQueue : public vx::test::TextureManagerTest {
protected:
    double step = 0.0; // ms the clock moves at every reading
    double clock = 0.0;
    void SetUp() override
    {
        TextureManagerTest::SetUp();
        // The clock goes in after the base set-up, and with step still 0 it stands still until the
        // test sets a step.
        vx::core::CTimeSystem::Instance().SetClock([this] { return clock += step; });
    }
    void TearDown() override
    {
        // The clock captures this object, so it is taken off before the fixture and its members
        // are destroyed.
        vx::core::CTimeSystem::Instance().SetClock({});
        TextureManagerTest::TearDown();
    }
};

TEST_F(TextureManagerQueue, LoadsAtLeastOneSurfacePerFrameAndMoreUntilTenMilliseconds)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 6; ++i) {
        paths.push_back("queue/s" + std::to_string(i) + ".png");
        WritePng(paths.back(), 4, 4);
    }
    WritePng("other/t.png", 4, 4);
    paths.push_back("other/t.png");
    BuildTable(Declare(paths));
    BuildInformation();

    manager->Update(); // no queue: nothing happens
    EXPECT_EQ(manager->GetDeviceBytes(), 0u);

    // Surfaces are picked by the start of their path: six of the seven declared match, and
    // "other/t.png" stays out.
    manager->QueueSurfaces("queue/");
    ASSERT_EQ(manager->QueuedSurfaces(), 6u);
    // Counts with IsLoaded over all seven paths. GetD3DTexture would not do here, because it loads
    // a surface that is not loaded yet and would change what is being counted.
    auto loaded = [&] {
        int n = 0;
        for (const auto& p : paths) n += Surface(p.c_str())->IsLoaded();
        return n;
    };
    step = 4.0; // three loads reach 12 ms
    manager->Update();
    EXPECT_EQ(loaded(), 3);
    step = 25.0; // one load is over the budget, and still happens
    manager->Update();
    EXPECT_EQ(loaded(), 4);
    // With the clock standing still the budget is never used up, so one update loads both
    // remaining surfaces and empties the queue.
    step = 0.0;
    manager->Update();
    EXPECT_EQ(loaded(), 6);
    EXPECT_EQ(manager->QueuedSurfaces(), 0u);
    EXPECT_FALSE(Surface("other/t.png")->IsLoaded());
    EXPECT_EQ(TexturePixels(Surface("queue/s5.png")->PeekD3DTexture()), MakePixels(4, 4, PatternPixel));

    manager->QueueSurfaces("nothing/");
    EXPECT_EQ(manager->QueuedSurfaces(), 0u);
}

} // namespace
