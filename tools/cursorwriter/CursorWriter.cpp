/*
 * Builds cursor files in memory as little-endian byte vectors, and moves pictures and finished
 * bytes to and from disk. A picture decoded from PNG is encoded again as PNG or BMP, wrapped in a
 * cursor directory with its hot spot, and such whole directories become the frames of an
 * animation. Sizes and offsets must match the bytes exactly: the directory is written once its
 * pictures are encoded, while the animation's outer sizes are filled in after their contents. The
 * functions share no state, so data passes between them only through arguments and results.
 */
#include "tools/cursorwriter/CursorWriter.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace vx::tools::cursorwriter {

namespace {

// Appends the low 16 bits, low byte first, and drops anything above them: 0x1234 becomes 34 12.
void Put16(Bytes& b, std::uint32_t v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
// Byte by byte: GCC 12 takes an insert of the four bytes into an empty vector
// for an overflow (-Wstringop-overflow) in optimised code.
void PutId(Bytes& b, const char* id)
{
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(id[i]));
}
// Overwrites four bytes that already exist, so a placeholder must have been appended at that
// position first; the vector doesn't grow.
void Set32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A 32-bit BMP as icon directories hold it: the header's height counts the
// colour rows and the mask rows, both bottom row first.
Bytes EncodeBmp(const Picture& p)
{
    // The mask takes one bit per pixel, and each row is padded to a multiple of 4 bytes: width 32
    // gives 63 / 32 * 4 = 4, width 33 gives 64 / 32 * 4 = 8.
    const std::size_t maskStride = (static_cast<std::size_t>(p.width) + 31) / 32 * 4;
    Bytes b;
    Put32(b, 40);
    Put32(b, static_cast<std::uint32_t>(p.width));
    Put32(b, static_cast<std::uint32_t>(p.height * 2));
    Put16(b, 1);  // planes
    Put16(b, 32); // bits per pixel
    Put32(b, 0);  // BI_RGB
    Put32(b, static_cast<std::uint32_t>(p.width * p.height * 4 + maskStride * p.height));
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    // Low byte first, a 0xAARRGGBB word lands as B, G, R, A, the order a 32-bit BMP stores.
    for (int y = p.height - 1; y >= 0; --y)
        for (int x = 0; x < p.width; ++x) Put32(b, p.pixels[static_cast<std::size_t>(y) * p.width + x]);
    // The leftmost pixel is the highest bit of its byte: x = 10 sets 0x80 >> 2 = 0x20 in row[1].
    // The row starts zeroed, so its padding bits stay 0.
    for (int y = p.height - 1; y >= 0; --y) {
        Bytes row(maskStride, 0);
        for (int x = 0; x < p.width; ++x)
            if ((p.pixels[static_cast<std::size_t>(y) * p.width + x] >> 24) == 0)
                row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

// libpng calls this for each piece of output; the I/O pointer is the vector that EncodeRows
// registered.
void PngWrite(png_structp png, png_bytep data, std::size_t length)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
// Memory needs no flushing, but a null callback would make libpng use its default, which treats
// the I/O pointer as a FILE.
void PngFlush(png_structp) {}

// Only trivially destructible objects live across setjmp.
bool EncodeRows(Bytes* out, const Picture* p, const png_bytep* rows)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A libpng error in the calls below jumps back here with a nonzero value, so this branch
    // cleans up after both failed creation and failed encoding. The destroy call accepts null
    // pointers.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, PngWrite, PngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(p->width), static_cast<png_uint_32>(p->height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

// Returns an empty vector when encoding fails, discarding any partial output. The row pointers are
// kept here, outside the function that calls setjmp, so an error jump skips no destructor.
Bytes EncodePng(const Picture& picture)
{
    std::vector<std::uint8_t> rgba(picture.pixels.size() * 4);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        const std::uint32_t px = picture.pixels[i];
        // PNG wants R, G, B, A bytes: 0x80FF4020 becomes FF 40 20 80.
        rgba[i * 4 + 0] = static_cast<std::uint8_t>(px >> 16);
        rgba[i * 4 + 1] = static_cast<std::uint8_t>(px >> 8);
        rgba[i * 4 + 2] = static_cast<std::uint8_t>(px);
        rgba[i * 4 + 3] = static_cast<std::uint8_t>(px >> 24);
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(picture.height));
    for (int y = 0; y < picture.height; ++y) rows[y] = &rgba[static_cast<std::size_t>(y) * picture.width * 4];
    Bytes out;
    if (!EncodeRows(&out, &picture, rows.data())) out.clear();
    return out;
}

Bytes WriteCur(const std::vector<Entry>& entries)
{
    Bytes b;
    Put16(b, 0);
    Put16(b, 2); // a cursor directory
    Put16(b, static_cast<std::uint32_t>(entries.size()));
    std::vector<Bytes> pictures;
    for (const Entry& e : entries) pictures.push_back(e.png ? EncodePng(e.picture) : EncodeBmp(e.picture));
    // Picture data starts after the 6-byte header and all 16-byte entries: with two entries the
    // first picture is at 38, the second at 38 plus the first one's size.
    std::size_t offset = 6 + 16 * entries.size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        b.push_back(static_cast<std::uint8_t>(e.picture.width & 0xFF)); // 256 is written as 0
        b.push_back(static_cast<std::uint8_t>(e.picture.height & 0xFF));
        b.push_back(0); // colour count
        b.push_back(0);
        Put16(b, static_cast<std::uint32_t>(e.hotX));
        Put16(b, static_cast<std::uint32_t>(e.hotY));
        Put32(b, static_cast<std::uint32_t>(pictures[i].size()));
        Put32(b, static_cast<std::uint32_t>(offset));
        offset += pictures[i].size();
    }
    for (const Bytes& p : pictures) b.insert(b.end(), p.begin(), p.end());
    return b;
}

Bytes WriteAni(const std::vector<Bytes>& frames, const AniOptions& options)
{
    const std::size_t steps = !options.sequence.empty() ? options.sequence.size()
                              : !options.rates.empty()  ? options.rates.size()
                                                        : frames.size();
    constexpr std::uint32_t kIconFlag = 1, kSequenceFlag = 2;
    Bytes b;
    PutId(b, "RIFF");
    Put32(b, 0); // set at the end
    PutId(b, "ACON");
    PutId(b, "anih");
    Put32(b, 36);
    // The first 36 is the chunk's length; this one is the header structure's own size field, which
    // is part of those 36 bytes.
    Put32(b, 36);
    Put32(b, static_cast<std::uint32_t>(frames.size()));
    Put32(b, static_cast<std::uint32_t>(steps));
    for (int i = 0; i < 4; ++i) Put32(b, 0); // width, height, bits, planes: the frames say
    Put32(b, options.displayRate);
    Put32(b, kIconFlag | (options.sequence.empty() ? 0 : kSequenceFlag));
    auto table = [&b](const char* id, const std::vector<std::uint32_t>& values) {
        if (values.empty()) return;
        PutId(b, id);
        Put32(b, static_cast<std::uint32_t>(values.size() * 4));
        for (std::uint32_t v : values) Put32(b, v);
    };
    table("rate", options.rates);
    table("seq ", options.sequence);
    PutId(b, "LIST");
    const std::size_t listSize = b.size();
    Put32(b, 0);
    PutId(b, "fram");
    for (const Bytes& f : frames) {
        PutId(b, "icon");
        Put32(b, static_cast<std::uint32_t>(f.size()));
        b.insert(b.end(), f.begin(), f.end());
        // RIFF chunks start on even offsets. The pad byte isn't counted in the chunk's own size,
        // but it does count in the enclosing sizes set below.
        if (f.size() & 1) b.push_back(0);
    }
    // A chunk size leaves out its own id and size field, so this counts from "fram" on, and the
    // RIFF size below is the total less 8.
    Set32(b, listSize, static_cast<std::uint32_t>(b.size() - listSize - 4));
    Set32(b, 4, static_cast<std::uint32_t>(b.size() - 8));
    return b;
}

bool ReadPngFile(const std::string& path, Picture& out, std::string& error)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = path + ": " + image.message;
        return false;
    }
    if (image.width < 1 || image.height < 1 || image.width > 256 || image.height > 256) {
        png_image_free(&image);
        error = path + ": a cursor picture is 1 to 256 pixels each way";
        return false;
    }
    image.format = PNG_FORMAT_BGRA; // bytes B, G, R, A: the 0xAARRGGBB word in memory
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.pixels.assign(static_cast<std::size_t>(image.width) * image.height, 0);
    // A row stride of 0 means tightly packed rows, which matches the width * height words
    // allocated above. On failure the output already has its new size, so its contents count only
    // when true is returned.
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
        error = path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

bool WriteFileBytes(const std::string& path, const Bytes& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The close comes first so that it runs even after a short write; buffered data may fail to
    // reach the disk only at this point.
    return std::fclose(f) == 0 && written;
}

} // namespace vx::tools::cursorwriter
