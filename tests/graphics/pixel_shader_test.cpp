// Pixel shaders: HLSL does not compile here, and the registry of device shaders
// still releases and makes them again for byte code made otherwise.
#include "device_fixture.h"

#include "graphics/PixelShader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace vx::platform::d3d;
using vx::graphics::CD3DDevice;
using vx::graphics::CPixelShader;

// Runs CPixelShader against a null device, with the source reader and, where byte code is needed,
// the compiler replaced by lambdas. Load takes text from the reader, compiles it and asks the
// device for a shader, which a static registry then tracks. Both hooks are process-wide, so
// TearDown clears them before the base fixture shuts down; the reader captures the fixture and
// would otherwise dangle. Tests that do not call UseFakeCompiler get the platform's own compiler,
// which always fails here.
class PixelShaderTest : public vx::test::NullDeviceTest {
protected:
    void SetUp() override
    {
        NullDeviceTest::SetUp();
        CPixelShader::SetSourceReader([this](const char* path, std::string& source) {
            // Building a string from a null pointer is undefined, so Load has to turn a null path
            // away before it calls the reader.
            if (std::string(path) == "missing.psh") return false;
            source = "float4 main() : COLOR { return 1; }";
            // Counts only successful reads; "missing.psh" returns earlier and leaves the count
            // alone.
            ++reads;
            return true;
        });
    }
    void TearDown() override
    {
        CPixelShader::SetSourceReader(nullptr);
        CD3DDevice::Instance().SetShaderCompiler(nullptr);
        NullDeviceTest::TearDown();
    }
    // A compiler that makes four bytes of byte code and no constant table.
    void UseFakeCompiler()
    {
        CD3DDevice::Instance().SetShaderCompiler([](const char*, UINT, const char*, const char*, ID3DXBuffer** code,
                                                    ID3DXBuffer** errors, ID3DXConstantTable** table) {
            *errors = nullptr;
            *table = nullptr;
            return D3DXCreateBuffer(4, code);
        });
    }
    int reads = 0;
};

TEST_F(PixelShaderTest, CompilingFailsWithTheCompilersMessage)
{
    ASSERT_TRUE(CreateDevice());
    CPixelShader shader;
    EXPECT_FALSE(shader.Load("effect.psh", "main", "ps_2_0"));
    EXPECT_EQ(m_Log.Count("[graphics][3]: LoadShader failed: HLSL shaders cannot be compiled on this platform"), 1);
    EXPECT_EQ(shader.GetByteCode(), nullptr);
    EXPECT_EQ(CPixelShader::GetDeviceShader(&shader), nullptr);
    EXPECT_EQ(CPixelShader::RegistrySize(), 0);
    // The failure stops Load before the device is involved, so neither a device call nor a
    // registry entry is left behind.
    EXPECT_TRUE(Null()->CallsOf(DeviceCall::CreatePixelShader).empty());
}

TEST_F(PixelShaderTest, NoDeviceOrNoSourceLoadsNothing)
{
    CPixelShader shader;
    EXPECT_FALSE(shader.Load("effect.psh", "main", "ps_2_0"));
    // Without a device Load gives up before reading: "effect.psh" would have been counted had the
    // reader been asked.
    EXPECT_EQ(reads, 0);
    EXPECT_FALSE(CPixelShader::RecreateAll());
    ASSERT_TRUE(CreateDevice());
    EXPECT_FALSE(shader.Load("missing.psh", "main", "ps_2_0"));
    EXPECT_FALSE(shader.Load(nullptr, "main", "ps_2_0"));
    EXPECT_EQ(CPixelShader::GetDeviceShader(nullptr), nullptr);
    // A missing source or path is not a compile failure and must not be logged as one.
    EXPECT_EQ(m_Log.Count("LoadShader failed"), 0);
}

TEST_F(PixelShaderTest, TheRegistryReleasesAndRemakesDeviceShaders)
{
    ASSERT_TRUE(CreateDevice());
    UseFakeCompiler();
    CPixelShader a, b;
    ASSERT_TRUE(a.Load("a.psh", "main", "ps_2_0"));
    ASSERT_TRUE(b.Load("b.psh", "main", "ps_2_0"));
    EXPECT_EQ(CPixelShader::RegistrySize(), 2);
    EXPECT_NE(CPixelShader::GetDeviceShader(&a), nullptr);
    EXPECT_NE(CPixelShader::GetDeviceShader(&a), CPixelShader::GetDeviceShader(&b));

    CPixelShader::ReleaseAll();
    EXPECT_EQ(CPixelShader::GetDeviceShader(&a), nullptr);
    EXPECT_EQ(CPixelShader::GetDeviceShader(&b), nullptr);
    // ReleaseAll drops the device objects but keeps the entries, which RecreateAll needs to know
    // what to make again.
    EXPECT_EQ(CPixelShader::RegistrySize(), 2);

    ASSERT_TRUE(CPixelShader::RecreateAll());
    EXPECT_NE(CPixelShader::GetDeviceShader(&a), nullptr);
    EXPECT_NE(CPixelShader::GetDeviceShader(&b), nullptr);
    // Two calls from the loads and two from RecreateAll.
    EXPECT_EQ(Null()->CallsOf(DeviceCall::CreatePixelShader).size(), 4u);

    // Loading again replaces the first shader and its entry.
    ASSERT_TRUE(a.Load("a2.psh", "main", "ps_2_0"));
    EXPECT_NE(CPixelShader::GetDeviceShader(&a), nullptr);
    EXPECT_EQ(CPixelShader::RegistrySize(), 2);
    b.Release();
    EXPECT_EQ(CPixelShader::RegistrySize(), 1);
    EXPECT_EQ(CPixelShader::GetDeviceShader(&b), nullptr);
}

TEST_F(PixelShaderTest, DeviceShaderFailuresAreLogged)
{
    ASSERT_TRUE(CreateDevice());
    UseFakeCompiler();
    CPixelShader a;
    // Fails a single call, so the same Load succeeds when repeated below.
    NullBackend::Instance().FailNext(DeviceCall::CreatePixelShader, D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_FALSE(a.Load("a.psh", "main", "ps_2_0"));
    EXPECT_EQ(m_Log.Count("[graphics][3]: CreatePixelShader failed"), 1);
    EXPECT_EQ(CPixelShader::GetDeviceShader(&a), nullptr);

    ASSERT_TRUE(a.Load("a.psh", "main", "ps_2_0"));
    NullBackend::Instance().FailNext(DeviceCall::CreatePixelShader, D3DERR_OUTOFVIDEOMEMORY);
    // RecreateAll returns true even though its one shader could not be made. The log line and the
    // null device shader are the only signs, so callers cannot rely on the result alone.
    EXPECT_TRUE(CPixelShader::RecreateAll());
    EXPECT_EQ(CPixelShader::GetDeviceShader(&a), nullptr);
    // The count runs over the whole test: one failure from the first Load and one from
    // RecreateAll.
    EXPECT_EQ(m_Log.Count("CreatePixelShader failed"), 2);
}

} // namespace
