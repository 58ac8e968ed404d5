// The vx-texturetable tool end to end: a resources.xml and its pictures in, the
// binary image out, identical to the one the table builds from the same XML.
#include "core/pack/PackFileSystem.h"
#include "graphics/texture/TextureTable.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace vx::graphics;

// VX_BINARY_DIR comes from the build, so the test runs the tool built in the same tree.
const std::string kTool = std::string(VX_BINARY_DIR) + "/tools/texturetable/vx-texturetable";

// Runs the tool through the shell and returns its exit code, or -1 when no shell could be started.
// The arguments are pasted in unquoted, so the shell splits them at spaces.
int RunTool(const std::string& arguments)
{
    // std::system returns a wait status with the exit code in bits 8 to 15: a tool that exits with
    // 2 gives 512, and 512 >> 8 is 2.
    const int status = std::system((kTool + " " + arguments + " >/dev/null 2>&1").c_str());
    return status == -1 ? -1 : (status >> 8) & 0xFF;
}

TEST(TextureTableToolTest, WritesTheImageTheTableBuilds)
{
    ASSERT_TRUE(std::filesystem::exists(kTool)) << "build the vx-texturetable target";
    vx::test::TempDir dir;
    vx::test::PngSpec spec;
    spec.width = 48;
    spec.height = 16;
    const auto png = vx::test::EncodePng(spec, std::vector<std::uint8_t>(vx::test::PngRowBytes(spec) * 16, 7));
    dir.WriteFile("textures/strip.png", std::string(png.begin(), png.end()));
    const std::string xml = R"(<?xml version="1.0"?><resources>
        <surfaces><surface path="textures/strip.png"/></surfaces>
        <group id="g"><image id="run" path="textures/strip.png" anim_type="pingpong" cols="3"/></group>
        </resources>)";
    dir.WriteFile("properties/resources.xml", xml);

    // With two arguments the tool gets no content folder, yet the XML lies in properties/ while
    // its picture paths start one level above.
    ASSERT_EQ(RunTool(dir.Utf8("properties/resources.xml") + " " + dir.Utf8("out.bindump")), 0);
    const std::string written = vx::test::ReadFileBytes(dir.Path() / "out.bindump");

    // The expected image is built in this process from the same pictures, so the file system must
    // point at the folder before the build.
    vx::core::CPackFileSystem::Init(dir.Utf8().c_str(), "");
    std::vector<unsigned char> expected;
    ASSERT_TRUE(BuildTextureTableImage(xml.data(), xml.size(), expected));
    EXPECT_EQ(written, std::string(expected.begin(), expected.end()));
    TextureTableImage image;
    ASSERT_TRUE(image.Attach(expected.data(), expected.size()));
    const TextureDeclaration* run = image.GetImage(*image.FindImageEntry("run"));
    ASSERT_NE(run, nullptr);
    // The strip is 48 pixels wide in 3 columns, so a frame is 48 / 3 = 16 wide.
    EXPECT_EQ(run->Width(), 16);
    // Ping-pong over 3 frames runs 0, 1, 2, 1 before it repeats, which makes 4 steps.
    EXPECT_EQ(run->SequenceLength(), 4);

    // An explicit content folder; a malformed source; wrong arguments.
    dir.WriteFile("elsewhere/resources.xml", xml);
    // The third argument names the content folder, and the bytes must not depend on where the XML
    // lies.
    EXPECT_EQ(RunTool(dir.Utf8("elsewhere/resources.xml") + " " + dir.Utf8("two.bindump") + " " + dir.Utf8()), 0);
    EXPECT_EQ(vx::test::ReadFileBytes(dir.Path() / "two.bindump"), written);
    dir.WriteFile("bad.xml", "<?xml version=\"1.0\"?><resources><group");
    // A source that cannot be parsed or found exits with 1 and leaves no output behind; too few
    // arguments exit with 2.
    EXPECT_EQ(RunTool(dir.Utf8("bad.xml") + " " + dir.Utf8("bad.bindump")), 1);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "bad.bindump"));
    EXPECT_EQ(RunTool(dir.Utf8("missing.xml") + " " + dir.Utf8("x.bindump")), 1);
    EXPECT_EQ(RunTool(dir.Utf8("bad.xml")), 2);
}

} // namespace
