/*
 * Compiles HLSL source and keeps the resulting device shaders in a registry shared by all
 * CPixelShader objects. An object holds the byte code and constant table, and the address of its
 * byte code is the key under which GetDeviceShader finds the device shader. Since entries stay
 * when their device shaders are released, RecreateAll can fill them again from the byte code
 * without compiling.
 */
#include "graphics/PixelShader.h"

#include "core/log/Log.h"
#include "graphics/D3DDevice.h"

#include <cstdio>
#include <map>

namespace vx::graphics {

using namespace vx::platform::d3d;

namespace {

// The keys are borrowed: a CPixelShader owns the reference to its byte code and removes the entry
// before giving it up. The values own their device shaders; null marks one that is released or
// could not be made.
std::map<ID3DXBuffer*, IDirect3DPixelShader9*>& Registry()
{
    static std::map<ID3DXBuffer*, IDirect3DPixelShader9*> registry;
    return registry;
}

bool ReadLooseFile(const char* path, std::string& source)
{
    // Binary mode passes the bytes on unchanged. A read error returns false, though source may
    // then hold the part read so far.
    std::FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) return false;
    source.clear();
    char chunk[4096];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) source.append(chunk, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

CPixelShader::SourceReader& Reader()
{
    static CPixelShader::SourceReader reader = ReadLooseFile;
    return reader;
}

} // namespace

CPixelShader::~CPixelShader() { Release(); }

// An empty function brings back the loose file reader, so Load can call Reader() without testing
// it.
void CPixelShader::SetSourceReader(SourceReader reader) { Reader() = reader ? std::move(reader) : ReadLooseFile; }

int CPixelShader::RegistrySize() { return static_cast<int>(Registry().size()); }

bool CPixelShader::Load(const char* path, const char* entryPoint, const char* profile)
{
    // The old shader goes first, so it is lost even when the new one fails to load.
    Release();
    CD3DDevice& d3d = CD3DDevice::Instance();
    IDirect3DDevice9* device = d3d.GetDevice();
    if (!device || !path) return false;
    std::string source;
    if (!Reader()(path, source)) return false;

    ID3DXBuffer* errors = nullptr;
    const bool compiled = d3d.CompileShader(source.data(), static_cast<UINT>(source.size()), entryPoint, profile,
                                            &m_ByteCode, &errors, &m_ConstantTable);
    // A successful result without byte code counts as a failure too, since the byte code is both
    // the input for CreatePixelShader and the registry key.
    if (!compiled || !m_ByteCode) {
        if (errors) {
            // The message need not end in a terminator.
            const char* text = static_cast<const char*>(errors->GetBufferPointer());
            std::string message(text ? text : "", text ? errors->GetBufferSize() : 0);
            while (!message.empty() && message.back() == '\0') message.pop_back();
            core::CLog::Instance().Write("graphics", 3, "LoadShader failed: %s", message.c_str());
            errors->Release();
        }
        // Drops whichever outputs the compiler filled before it failed.
        Release();
        return false;
    }
    if (errors) errors->Release();

    IDirect3DPixelShader9* shader = nullptr;
    const HRESULT hr = device->CreatePixelShader(static_cast<const DWORD*>(m_ByteCode->GetBufferPointer()), &shader);
    // The byte code stays in the object without a registry entry, so GetDeviceShader gives null
    // for it; the next Load or Release frees it.
    if (FAILED(hr) || !shader) {
        core::CLog::Instance().Write("graphics", 3, "CreatePixelShader failed");
        return false;
    }
    // The registry takes over the reference returned by CreatePixelShader.
    Registry()[m_ByteCode] = shader;
    return true;
}

void CPixelShader::Release()
{
    if (m_ConstantTable) {
        m_ConstantTable->Release();
        m_ConstantTable = nullptr;
    }
    if (m_ByteCode) {
        // The entry must go before the buffer. Otherwise RecreateAll would read a freed buffer,
        // and a new buffer at the same address would find the old device shader.
        auto& registry = Registry();
        auto it = registry.find(m_ByteCode);
        if (it != registry.end()) {
            if (it->second) it->second->Release();
            registry.erase(it);
        }
        m_ByteCode->Release();
        m_ByteCode = nullptr;
    }
}

void CPixelShader::SetDefaults()
{
    IDirect3DDevice9* device = CD3DDevice::Instance().GetDevice();
    if (device && m_ConstantTable) m_ConstantTable->SetDefaults(device);
}

IDirect3DPixelShader9* CPixelShader::GetDeviceShader(const CPixelShader* shader)
{
    if (!shader || !shader->m_ByteCode) return nullptr;
    auto& registry = Registry();
    auto it = registry.find(shader->m_ByteCode);
    return it == registry.end() ? nullptr : it->second;
}

void CPixelShader::ReleaseAll()
{
    for (auto& entry : Registry()) {
        if (entry.second) {
            entry.second->Release();
            // With null in place GetDeviceShader cannot hand out a released shader, and a second
            // ReleaseAll skips the entry.
            entry.second = nullptr;
        }
    }
}

bool CPixelShader::RecreateAll()
{
    IDirect3DDevice9* device = CD3DDevice::Instance().GetDevice();
    if (!device) return false;
    for (auto& entry : Registry()) {
        // Releasing first avoids a leak when ReleaseAll was not called before.
        if (entry.second) {
            entry.second->Release();
            entry.second = nullptr;
        }
        IDirect3DPixelShader9* shader = nullptr;
        const HRESULT hr =
            device->CreatePixelShader(static_cast<const DWORD*>(entry.first->GetBufferPointer()), &shader);
        // One failure leaves null in its entry and the loop goes on, so a true result means that a
        // device was present, not that every shader was made.
        if (FAILED(hr) || !shader) {
            core::CLog::Instance().Write("graphics", 3, "CreatePixelShader failed");
            shader = nullptr;
        }
        entry.second = shader;
    }
    return true;
}

} // namespace vx::graphics
