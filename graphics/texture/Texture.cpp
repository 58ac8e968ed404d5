/*
 * Ties one counted surface reference to an image record that is either borrowed or kept in the
 * handle's own block. Size, frame and timing queries read the record alone, while pixel access
 * applies the record's part rectangle to the surface's pixel copy. To edit pixels, allocate the
 * copy, read the device texture back into it, write through the pixel address and upload it again.
 */
#include "graphics/texture/Texture.h"

#include "graphics/texture/Surface.h"

#include <cmath>
#include <cstring>

namespace vx::graphics {

namespace {

// Field offsets of an image record.
constexpr std::size_t kAtPlayMode = 96;
constexpr std::size_t kAtFlags = 100;
constexpr std::size_t kAtWidth = 104;
constexpr std::size_t kAtHeight = 106;
// Durations are 16 bits wide, so the 64 bytes before the sequence hold 32 of them; a 33rd would
// overwrite the sequence.
constexpr std::size_t kAtDurations = 108;
constexpr std::size_t kAtSequence = 172;
constexpr std::size_t kAtColumns = 212;
constexpr std::size_t kAtRows = 213;
constexpr std::size_t kAtFrameCount = 214;
constexpr std::size_t kAtSequenceLength = 215;
constexpr std::size_t kAtTotalTime = 216;
constexpr std::size_t kAtPartCount = 218;

// T sets how many bytes are written, so callers name it: a plain int 0 at offset 216 would also
// clear the part count at 218.
template <typename T>
void Put(unsigned char* record, std::size_t at, T value)
{
    std::memcpy(record + at, &value, sizeof value);
}

// A word block big enough for `bytes` (records are 4-aligned).
std::unique_ptr<std::uint32_t[]> NewBlock(std::size_t bytes)
{
    // Rounds up to whole words, so 5 bytes take 2 words; the trailing parentheses zero the block.
    return std::unique_ptr<std::uint32_t[]>(new std::uint32_t[(bytes + 3) / 4]());
}

const TextureDeclaration* AsRecord(const std::unique_ptr<std::uint32_t[]>& block)
{
    return reinterpret_cast<const TextureDeclaration*>(block.get());
}

} // namespace

CTexture::~CTexture()
{
    if (m_Surface) m_Surface->ReleaseRef();
}

CTexture::CTexture(const CTexture& other)
{
    CopyRecordFrom(other);
    SetSurface(other.m_Surface);
}

CTexture& CTexture::operator=(const CTexture& other)
{
    // Without this check, self-assignment would turn a borrowed, unshared record into an owned
    // copy.
    if (this != &other) {
        CopyRecordFrom(other);
        SetSurface(other.m_Surface);
    }
    return *this;
}

// The surface's count stays as it is because the reference changes hands; the source is nulled so
// that its destructor does not release it again. Moving the block keeps its heap address, so a
// record pointer into it stays valid.
CTexture::CTexture(CTexture&& other) noexcept
    : m_Surface(other.m_Surface), m_Record(other.m_Record), m_OwnBlock(std::move(other.m_OwnBlock))
{
    other.m_Surface = nullptr;
    other.m_Record = nullptr;
}

CTexture& CTexture::operator=(CTexture&& other) noexcept
{
    if (this != &other) {
        if (m_Surface) m_Surface->ReleaseRef();
        m_Surface = other.m_Surface;
        m_Record = other.m_Record;
        m_OwnBlock = std::move(other.m_OwnBlock);
        other.m_Surface = nullptr;
        other.m_Record = nullptr;
    }
    return *this;
}

void CTexture::CopyRecordFrom(const CTexture& other)
{
    const TextureDeclaration* record = other.m_Record;
    if (!record) {
        m_OwnBlock.reset();
        m_Record = nullptr;
    } else if (record->Flags() & kTextureShared) {
        m_OwnBlock.reset();
        m_Record = record;
    } else {
        const std::size_t bytes = record->ByteSize();
        auto block = NewBlock(bytes);
        // Copied before the old block is replaced, so a source record lying in that block is still
        // readable.
        std::memcpy(block.get(), record, bytes);
        m_OwnBlock = std::move(block);
        m_Record = AsRecord(m_OwnBlock);
    }
}

void CTexture::SetSurface(CSurface* surface)
{
    if (surface == m_Surface) return;
    if (surface) surface->AddRef();
    // This only lowers the count; a surface that reaches zero is not destroyed here.
    if (m_Surface) m_Surface->ReleaseRef();
    m_Surface = surface;
}

void CTexture::CreateFromSurface(CSurface* surface)
{
    SetSurface(surface);
    // A null surface still leaves a record, unnamed and 0 x 0, so the handle is empty but has one
    // part.
    SetOwnRecord("", surface ? surface->GetWidth() : 0, surface ? surface->GetHeight() : 0);
}

void CTexture::SetRecord(const TextureDeclaration* record)
{
    m_OwnBlock.reset();
    m_Record = record;
}

void CTexture::SetOwnRecord(const char* name, std::uint16_t width, std::uint16_t height)
{
    auto block = NewBlock(kImageRecordSize + kPartRectSize);
    auto* bytes = reinterpret_cast<unsigned char*>(block.get());
    TextureNameKey id(name ? name : "");
    id.ComputeHash();
    // The key must end exactly where the play mode starts, or the copy below would leave a gap or
    // spill into the next field.
    static_assert(sizeof(TextureNameKey) == kAtPlayMode);
    std::memcpy(bytes, &id, sizeof id);
    Put<std::uint32_t>(bytes, kAtPlayMode, kPlayStatic);
    // With the shared flag clear, copies of the handle duplicate this block; merely pointing at it
    // would leave them dangling once this handle goes.
    Put<std::uint32_t>(bytes, kAtFlags, 0);
    Put<std::uint16_t>(bytes, kAtWidth, width);
    Put<std::uint16_t>(bytes, kAtHeight, height);
    for (std::size_t i = 0; i < kMaxFrames; ++i) {
        Put<std::int16_t>(bytes, kAtDurations + 2 * i, i == 0 ? 0 : -1);
        bytes[kAtSequence + i] = i == 0 ? 0 : 255;
    }
    bytes[kAtColumns] = 1;
    bytes[kAtRows] = 1;
    bytes[kAtFrameCount] = 1;
    bytes[kAtSequenceLength] = 1;
    Put<std::int16_t>(bytes, kAtTotalTime, 0);
    Put<std::uint16_t>(bytes, kAtPartCount, 1);
    const TexturePartRect whole{0.0f, 0.0f, 1.0f, 1.0f};
    std::memcpy(bytes + kImageRecordSize, &whole, sizeof whole);
    m_OwnBlock = std::move(block);
    m_Record = AsRecord(m_OwnBlock);
}

const char* CTexture::GetName() const { return m_Record ? m_Record->IdText() : ""; }

int CTexture::GetWidth() const { return m_Record ? m_Record->Width() : 0; }
int CTexture::GetHeight() const { return m_Record ? m_Record->Height() : 0; }
bool CTexture::IsAnimated() const { return m_Record && m_Record->FrameCount() > 1; }
int CTexture::GetPartCount() const { return m_Record ? m_Record->PartCount() : 0; }

TexturePartRect CTexture::GetPartRect(int part) const
{
    if (!m_Record || m_Record->PartCount() == 0) return {};
    if (part < 0 || part >= m_Record->PartCount()) part = 0;
    return m_Record->Part(static_cast<std::size_t>(part));
}

TexturePartRect CTexture::GetFirstPartRect() const { return GetPartRect(0); }

// Walks the sequence, taking off each entry's duration until the time turns negative. With
// durations 100, 50, 100 and total 250, time 370 wraps to 120, then 20, then -30, giving the
// second entry. The total comes from the record, so if the durations add up to less, the walk can
// run out and return -1.
int CTexture::GetFrameAtTime(int time) const
{
    if (!m_Record) return -1;
    const TextureDeclaration& r = *m_Record;
    if (r.FrameCount() == 0) return -1;
    if (r.FrameCount() == 1) return 0;
    const std::size_t length = r.SequenceLength();
    if (length == 0) return -1;
    if (length == 1) return r.SequenceEntry(0);
    const int total = r.TotalTime();
    std::int64_t t = time;
    if (t >= total) {
        if (r.PlayMode() == kPlayOnce) return r.SequenceEntry(length - 1);
        // A sequence without durations cannot be wrapped: it rests on its first frame.
        if (total <= 0) return t > 0 ? r.SequenceEntry(0) : -1;
        t %= total;
    }
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t frame = r.SequenceEntry(i);
        t -= r.Duration(frame);
        if (t < 0) return frame;
    }
    return -1;
}

// Count must stay below the sequence length: for durations 100, 50, 100, count 2 gives 150 but
// count 3 gives 0.
std::int16_t CTexture::GetSequenceTime(int count) const
{
    if (!m_Record || count <= 0 || count >= m_Record->SequenceLength()) return 0;
    int sum = 0;
    for (int i = 0; i < count; ++i) sum += m_Record->Duration(m_Record->SequenceEntry(static_cast<std::size_t>(i)));
    return static_cast<std::int16_t>(sum);
}

std::uint32_t* CTexture::GetPixelAddress(int x, int y, int frame) const
{
    if (!m_Surface || !m_Record) return nullptr;
    std::uint32_t* copy = m_Surface->GetPixelCopy();
    if (!copy || PixelFormatBits(m_Surface->GetFormat()) != 32) return nullptr;
    // The unsigned cast turns negative coordinates into huge ones, so one comparison rejects both
    // sides.
    if (static_cast<unsigned>(x) >= m_Record->Width() || static_cast<unsigned>(y) >= m_Record->Height()) return nullptr;
    const TexturePartRect rect = GetPartRect(frame);
    const double width = m_Surface->GetWidth();
    const double height = m_Surface->GetHeight();
    const double left = std::trunc(width * rect.left);
    const double top = std::trunc(height * rect.top);
    // A record from a damaged table may place its parts anywhere: the pixel
    // must lie on the surface.
    if (!std::isfinite(left) || !std::isfinite(top)) return nullptr;
    // Checked as doubles, so an out-of-range position is rejected before the casts to an index.
    const double px = left + x;
    const double py = top + y;
    if (px < 0 || py < 0 || px >= width || py >= height) return nullptr;
    // Rows are as long as the surface, not the frame. On a 256-wide surface with left 0.25 and top
    // 0, pixel (10, 3) is at 3 * 256 + 74 = 842.
    return copy + static_cast<std::size_t>(py) * m_Surface->GetWidth() + static_cast<std::size_t>(px);
}

bool CTexture::AllocatePixelCopy()
{
    if (!m_Surface) return false;
    // An existing copy keeps its pixels; a new one starts zeroed until ReadBackPixels fills it.
    return m_Surface->GetPixelCopy() ? true : m_Surface->AllocatePixelCopy();
}

bool CTexture::ReadBackPixels() { return m_Surface && m_Surface->ReadBack(); }
bool CTexture::UploadPixelCopy() { return m_Surface && m_Surface->UploadPixelCopy(); }

void CTexture::FreePixelCopy()
{
    if (m_Surface) m_Surface->FreePixelCopy();
}

// Acts on the shared surface, so every handle on it is affected; this handle keeps its reference
// and record.
void CTexture::Unload()
{
    if (m_Surface) m_Surface->Unload();
}

} // namespace vx::graphics
