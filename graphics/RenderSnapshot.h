#pragma once
// The frame snapshot: while the batcher records one frame, every texture
// change, blend change and batch drawn is logged with per-surface costs, and
// at the present the whole record goes into "render_snapshot_at_<time>" in the
// user folder. A developer aid without a caller in the game. Main thread only.
#include "graphics/VertexBatcher.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vx::graphics {

// What the snapshot knows of the surface behind a device texture.
struct SnapshotSurface {
    const void* Key = nullptr; // null: no texture
    int Width = 0;
    int Height = 0;
    int VideoMemory = 0;
    std::string Name;
};

class RenderSnapshot final : public IRenderSnapshotSink {
public:
    using SurfaceResolver = std::function<SnapshotSurface(d3d::IDirect3DTexture9*)>;
    using FolderSource = std::function<std::u16string()>;
    using Clock = std::function<std::time_t()>;

    RenderSnapshot();
    ~RenderSnapshot();

    // The surface of a device texture; by default the texture manager's.
    void SetSurfaceResolver(SurfaceResolver resolver) { m_Resolver = std::move(resolver); }
    // Where the file goes; without a folder nothing is written.
    void SetFolderSource(FolderSource source) { m_Folder = std::move(source); }
    void SetClock(Clock clock) { m_Clock = std::move(clock); }

    void OnSnapshotBegin() override { Begin(); }
    void OnTextureChange(d3d::IDirect3DTexture9* texture) override;
    void OnBlendChange(int mode) override;
    void OnDraw(int primitiveType, const void* vertices, int count) override;
    void OnSnapshotWrite() override;

    void Begin();
    // Writes the record into the folder and drops it; false when there is no
    // record or the file cannot be made (logged).
    bool Write(const std::u16string& folder, std::time_t now);
    bool IsRecording() const { return m_Record != nullptr; }
    // The name of the file written last (UTF-8 path), empty before.
    const std::string& LastFile() const { return m_LastFile; }

    // "Wed_Jan_02_02_03_55_1980": the local time in its 24-character text form
    // with colons and spaces as underscores.
    static std::string TimeStamp(std::time_t now);

    struct Record;

private:
    std::unique_ptr<Record> m_Record;
    SurfaceResolver m_Resolver;
    FolderSource m_Folder;
    Clock m_Clock;
    std::string m_LastFile;
};

} // namespace vx::graphics
