#pragma once
// A texture handle: a surface (one reference held on it) and the image record
// that tells its size, part rectangles, frames and durations. A record with
// the shared flag (2) is only pointed at; any other record is copied when the
// handle is copied and belongs to the copy. The texture manager's own handles
// point at the table's records without owning them.
#include "graphics/texture/TextureTable.h"

#include <cstdint>
#include <memory>

namespace vx::graphics {

class CSurface;

class CTexture {
public:
    CTexture() = default;
    ~CTexture();
    CTexture(const CTexture& other);
    CTexture& operator=(const CTexture& other);
    CTexture(CTexture&& other) noexcept;
    CTexture& operator=(CTexture&& other) noexcept;

    // Takes a reference on the surface and a record of its own: one part over
    // the whole surface, one frame of duration 0, the surface's size.
    void CreateFromSurface(CSurface* surface);
    // Moves only the surface reference.
    void SetSurface(CSurface* surface);
    CSurface* GetSurface() const { return m_Surface; }

    // Points at a record without owning it (it must outlive the handle).
    void SetRecord(const TextureDeclaration* record);
    // A record of the handle's own: the name, one part (0, 0, 1, 1), one
    // frame of duration 0, the given size.
    void SetOwnRecord(const char* name, std::uint16_t width, std::uint16_t height);
    const TextureDeclaration* GetRecord() const { return m_Record; }
    bool OwnsRecord() const { return m_OwnBlock != nullptr; }
    // The record's image id ("" without a record).
    const char* GetName() const;

    bool IsEmpty() const { return m_Surface == nullptr; }
    // One frame, or the first part.
    int GetWidth() const;
    int GetHeight() const;
    bool IsAnimated() const;
    int GetPartCount() const;
    // That part, part 0 for a number outside the parts, all zero without parts.
    TexturePartRect GetPartRect(int part) const;
    TexturePartRect GetFirstPartRect() const;
    // The frame shown at a time (ms); -1 when the record names none.
    int GetFrameAtTime(int time) const;
    // The durations of the first count frames of the sequence.
    std::int16_t GetSequenceTime(int count) const;

    // The pixel (x, y) of a frame (-1: part 0) in the surface's pixel copy;
    // null without a copy or outside the frame or the surface.
    std::uint32_t* GetPixelAddress(int x, int y, int frame = -1) const;

    bool AllocatePixelCopy();
    bool ReadBackPixels();
    bool UploadPixelCopy();
    void FreePixelCopy();
    void Unload();

private:
    void CopyRecordFrom(const CTexture& other);

    CSurface* m_Surface = nullptr;
    const TextureDeclaration* m_Record = nullptr;
    std::unique_ptr<std::uint32_t[]> m_OwnBlock; // the record when it is the handle's own
};

} // namespace vx::graphics
