#pragma once
// Ogg Vorbis streams decoded on demand into interleaved signed 16-bit samples.
//
// The whole file is one read-only block from the pack file system (an archive
// view or a mapped loose file), handed to libogg a chunk at a time; nothing is
// copied but the chunk libogg buffers. Only mono and stereo streams open.
// Every read stays inside the block, and damaged pages or packets are logged
// on "sound" and skipped, so a bad file decodes to less sound, never to a
// crash.
//
// A decoder belongs to one slot of the source pool and is used by whichever
// thread holds that slot's lock. The length is measured once at open and may
// then be read without the lock.
#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <cstddef>
#include <cstdint>

namespace vx::sound {

// A float sample as a 16-bit one: scaled by 32768, truncated toward zero and
// clamped, so 1.0 gives 32767 and -1.0 gives -32768.
inline std::int16_t FloatToSample16(float sample)
{
    const float scaled = sample * 32768.0f;
    if (!(scaled < 32767.0f)) return scaled != scaled ? 0 : 32767; // NaN is silence
    if (scaled <= -32768.0f) return -32768;
    return static_cast<std::int16_t>(scaled);
}

// Frames of one or two planar float channels as interleaved 16-bit samples,
// each exactly as FloatToSample16 gives it; vectorised where the processor
// allows.
void ConvertToSample16(const float* const* pcm, int channels, std::size_t frames, std::int16_t* out);

// Pages and packets of one logical stream over a block in memory.
class OggPageReader {
public:
    OggPageReader();
    ~OggPageReader();
    OggPageReader(const OggPageReader&) = delete;
    OggPageReader& operator=(const OggPageReader&) = delete;

    // Starts over on a block; with pickSerial the first page's serial number
    // becomes the stream's, else the given one is kept.
    void Open(const unsigned char* data, std::size_t size, std::size_t chunkSize, bool pickSerial, int serial = 0);
    void Close();
    // Moves to a byte offset of the block; false without a block or beyond it.
    bool SetPosition(std::size_t offset);
    // The next whole page, of any stream; false at the end of the data.
    bool NextPage();
    // The next packet of the stream; false when the data ends first.
    bool NextPacket(ogg_packet& packet);

    void FixSerial(int serial);
    int GetSerial() const { return m_Serial; }
    bool IsPickingSerial() const { return m_PickSerial; }
    const ogg_page& Page() const { return m_Page; }
    bool AtDataEnd() const { return m_AtDataEnd; }

private:
    ogg_stream_state m_Stream;
    ogg_sync_state m_Sync;
    ogg_page m_Page;
    const unsigned char* m_Data = nullptr;
    std::size_t m_Size = 0;
    std::size_t m_Pos = 0;
    bool m_AtDataEnd = false;
    std::size_t m_ChunkSize = 8192;
    bool m_PickSerial = true;
    int m_Serial = 0;
};

class COggVorbisDecoder {
public:
    explicit COggVorbisDecoder(std::size_t chunkSize = 8192);
    ~COggVorbisDecoder();
    COggVorbisDecoder(const COggVorbisDecoder&) = delete;
    COggVorbisDecoder& operator=(const COggVorbisDecoder&) = delete;

    // Reads the file through the pack file system; false when it is absent or
    // not a mono or stereo Vorbis stream (nothing is logged for that).
    bool Open(const char* fileName);
    // The same on a block the caller keeps alive until Close (tests, tools).
    bool OpenMemory(const void* data, std::size_t size);
    void Close();
    // Back to the first sample; false when no file is open or the headers no
    // longer parse (the stream then stays at its end).
    bool Rewind();

    bool IsOpen() const { return m_Block != nullptr; }
    bool AtEnd() const { return m_Block == nullptr || m_AtEnd; }

    // Up to byteCount bytes of interleaved 16-bit samples into output (or
    // skipped when output is null); the count produced, always even.
    std::size_t Read(void* output, std::size_t byteCount);
    // Positions the stream at t seconds, so that the next read gives the
    // samples a decode from the start would give there. False for t below
    // 0.001 or when the stream cannot be positioned.
    bool Seek(double seconds);
    // Seconds, from the granule position of the stream's last page.
    double GetLength() const { return m_Length; }
    std::int32_t GetRate() const { return m_Rate; }
    bool IsStereo() const { return m_Stereo; }
    int GetChannels() const { return m_Stereo ? 2 : 1; }

private:
    bool OpenBlock(const void* data, std::size_t size, bool fromPack);
    bool ParseHeaders();
    void ClearCodec();
    bool DecodePacket(ogg_packet& packet);
    bool RestartAt(std::size_t offset);
    bool FindPageBefore(std::int64_t granuleLimit, std::size_t& offset, std::int64_t& granule);
    std::int64_t OutputStartAfter(std::size_t offset);
    double MeasureLength() const;

    OggPageReader m_Reader;
    const unsigned char* m_Block = nullptr;
    std::size_t m_BlockSize = 0;
    bool m_FromPack = false;
    std::size_t m_ChunkSize;
    bool m_AtEnd = false;
    vorbis_info m_Info;
    vorbis_comment m_Comment;
    vorbis_dsp_state m_Dsp;
    vorbis_block m_VorbisBlock;
    bool m_CodecReady = false; // synthesis and block states are initialised
    bool m_InfoReady = false;  // info and comment are initialised
    std::int32_t m_Rate = 0;
    bool m_Stereo = false;
    double m_Length = 0.0;
};

} // namespace vx::sound
