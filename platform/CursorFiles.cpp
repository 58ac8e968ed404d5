/*
 * Turns Windows cursor files held in memory into square ARGB pictures of the wanted size.
 * ReadCursorFile tells the kinds apart: RIFF data goes to ReadAniFile, which gathers the chunks,
 * builds the steps and decodes each frame through ReadCurFile; other data goes to ReadCurFile
 * directly and becomes an animation of one frame. ReadCurFile picks a directory entry, decodes it
 * as BMP or PNG, places the hot spot and scales both. Offsets and sizes from the file are checked
 * against the bytes present before they are followed. A failure returns false with a reason and
 * leaves the result empty.
 */
#include "platform/CursorFiles.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vx::platform {

namespace {

constexpr std::uint32_t kAniIconFlag = 1; // AF_ICON: the frames are icon or cursor files

// These readers build values byte by byte, so neither the alignment of the data nor the byte order
// of the host matters.
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Le32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint32_t Be32(const std::uint8_t* p)
{
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

// length bytes from offset lie inside size bytes (no overflow on the way).
bool Fits(std::size_t offset, std::size_t length, std::size_t size)
{
    // Compares with what is left after offset, because offset + length could wrap; the first test
    // keeps the subtraction from going below zero.
    return offset <= size && length <= size - offset;
}

// Declared apart from the definition because GCC takes the attribute only on a declaration; it
// makes the compiler check the arguments against the format.
bool Fail(std::string& reason, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
// The result is always false, so a caller can set the reason and fail in one return statement.
// Text beyond 255 characters is cut.
bool Fail(std::string& reason, const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    reason = text;
    return false;
}

bool SizeAllowed(long long w, long long h)
{
    // The wide parameters keep both signed BMP and unsigned PNG sizes intact: a PNG width of
    // 4294967295 stays too large instead of turning into -1.
    return w >= 1 && h >= 1 && w <= kMaxHardwareCursorSize && h <= kMaxHardwareCursorSize;
}

// ---- BMP entries: colour rows and the AND mask, both bottom row first ----

bool ReadBmpEntry(const std::uint8_t* p, std::size_t n, CursorPicture& out, std::string& reason)
{
    // The entry starts directly with the info header; the file header of a standalone BMP is
    // absent.
    if (n < 40) return Fail(reason, "a BMP entry of %zu bytes is shorter than its 40-byte header", n);
    const std::uint32_t headerSize = Le32(p);
    const auto width = static_cast<std::int32_t>(Le32(p + 4));
    const auto doubleHeight = static_cast<std::int32_t>(Le32(p + 8));
    const std::uint16_t bits = Le16(p + 14);
    const std::uint32_t compression = Le32(p + 16);
    const std::uint32_t colours = Le32(p + 32);
    if (headerSize < 40 || headerSize > n)
        return Fail(reason, "a BMP header of %u bytes does not fit its entry of %zu", headerSize, n);
    // The height counts the colour rows and the mask rows.
    const long long height = doubleHeight / 2;
    // A 32-pixel picture states a height of 64. A negative height, the mark of top-down rows,
    // fails here too, so the code below may rely on bottom-first rows.
    if (!SizeAllowed(width, height))
        return Fail(reason, "a BMP picture of %dx%lld pixels is outside 1 to %d", width, height,
                    kMaxHardwareCursorSize);
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return Fail(reason, "BMP pictures of %u bits per pixel are not read", bits);
    if (compression != 0) return Fail(reason, "compressed BMP pictures (method %u) are not read", compression);
    std::size_t palette = 0;
    if (bits <= 8) {
        const std::uint32_t most = 1u << bits;
        if (colours > most) return Fail(reason, "a palette of %u colours for %u bits per pixel", colours, bits);
        // Zero stands for the full palette: 16 colours at 4 bits per pixel.
        palette = colours ? colours : most;
    } else if (colours > 256) {
        return Fail(reason, "a colour table of %u entries", colours);
    } else {
        palette = colours; // an optional table that true-colour pictures may carry
    }
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    // Rows are padded to whole 32-bit words. Ten pixels at 24 bits make 240 bits, or 30 bytes,
    // stored in 32; their mask row takes 4 bytes.
    const std::size_t stride = (w * bits + 31) / 32 * 4;
    const std::size_t maskStride = (w + 31) / 32 * 4;
    const std::size_t colourAt = headerSize + palette * 4;
    const std::size_t maskAt = colourAt + stride * h;
    // The palette lies between the header and the colour rows, so passing this test also proves
    // that the palette is inside the entry.
    if (!Fits(colourAt, stride * h, n))
        return Fail(reason, "the colour rows of a %zux%zu picture end past its entry of %zu bytes", w, h, n);
    // A 32-bit picture carries its own alpha and may leave the mask out.
    const bool hasMask = Fits(maskAt, maskStride * h, n);
    if (!hasMask && bits != 32)
        return Fail(reason, "the AND mask of a %zux%zu picture ends past its entry of %zu bytes", w, h, n);

    out.width = width;
    out.height = static_cast<int>(height);
    out.pixels.assign(w * h, 0);
    bool anyAlpha = false;
    for (std::size_t y = 0; y < h; ++y) {
        // Row 0 of the output is the top one, which the file stores last.
        const std::uint8_t* row = p + colourAt + (h - 1 - y) * stride;
        for (std::size_t x = 0; x < w; ++x) {
            std::uint32_t argb = 0;
            if (bits == 32) {
                // Stored as blue, green, red, alpha, so the little-endian read gives ARGB at once.
                argb = Le32(row + x * 4);
                // Some 32-bit pictures leave every alpha at zero; the mask then has to decide what
                // is visible.
                anyAlpha = anyAlpha || (argb >> 24) != 0;
            } else if (bits == 24) {
                const std::uint8_t* q = row + x * 3;
                argb = 0xFF000000u | (static_cast<std::uint32_t>(q[2]) << 16) | (q[1] << 8) | q[0];
            } else {
                // Pixels are packed from the high bit down. At 4 bits, x = 3 starts at bit 12:
                // byte 1 with shift 0, the low half of that byte.
                const std::size_t bit = x * bits;
                const unsigned shift = 8 - bits - static_cast<unsigned>(bit % 8);
                const std::size_t index = (row[bit / 8] >> shift) & ((1u << bits) - 1);
                // An index past a short palette is black, as no colour was given.
                if (index < palette)
                    argb = 0xFF000000u | (Le32(p + headerSize + index * 4) & 0xFFFFFFu);
                else
                    argb = 0xFF000000u;
            }
            out.pixels[y * w + x] = argb;
        }
    }
    // With real alpha present the mask is not consulted.
    if (bits == 32 && anyAlpha) return true;
    // Only a 32-bit picture with all alphas zero gets here without a mask; it is made opaque, as
    // it would otherwise be invisible.
    if (!hasMask) {
        for (std::uint32_t& px : out.pixels) px |= 0xFF000000u;
        return true;
    }
    // A set mask bit lets the screen through. Where the colour is not black
    // Windows inverts the screen; an inverted pixel shows as opaque black.
    for (std::size_t y = 0; y < h; ++y) {
        const std::uint8_t* row = p + maskAt + (h - 1 - y) * maskStride;
        for (std::size_t x = 0; x < w; ++x) {
            // A clear mask bit means opaque. This matters for 32-bit pixels, whose alpha is still
            // zero; the other depths were made opaque above.
            if (!((row[x / 8] >> (7 - x % 8)) & 1)) {
                out.pixels[y * w + x] |= 0xFF000000u;
                continue;
            }
            std::uint32_t& px = out.pixels[y * w + x];
            px = (px & 0xFFFFFFu) ? 0xFF000000u : 0;
        }
    }
    return true;
}

// ---- PNG entries ----

struct PngSource {
    // One object serves libpng as both input and error sink: PngRead advances at, and PngFail
    // leaves its text in message for ReadPngEntry.
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t at = 0;
    char message[128] = {};
};

// libpng does not allow its error handler to return, so this jumps back to the setjmp in
// DecodePngRows after saving the message.
void PngFail(png_structp png, png_const_charp message)
{
    auto* s = static_cast<PngSource*>(png_get_error_ptr(png));
    if (s) std::snprintf(s->message, sizeof s->message, "%s", message ? message : "");
    png_longjmp(png, 1);
}

// Warnings are dropped and decoding goes on.
void PngQuiet(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep out, std::size_t length)
{
    auto* s = static_cast<PngSource*>(png_get_io_ptr(png));
    // png_error does not return, so the copy below runs only when all the bytes are there.
    if (!Fits(s->at, length, s->size)) png_error(png, "the PNG entry ends early");
    std::memcpy(out, s->data + s->at, length);
    s->at += length;
}

// Decodes into rows of RGBA bytes sized beforehand (width and height are the
// IHDR's, already bounded). Only trivially destructible objects live here, so
// the long jump skips no destructor.
bool DecodePngRows(PngSource& source, std::uint32_t width, std::uint32_t height, std::uint8_t* rgba)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, PngFail, PngQuiet);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // A fixed array instead of a vector, as the jump may not skip a destructor; the caller has
    // already bounded the height by the same constant.
    png_bytep rows[kMaxHardwareCursorSize];
    // Each later png_error lands here with a nonzero value, and everything is freed in this one
    // place. png and info are not changed between the setjmp and such a jump, so their values
    // still hold.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    png_set_user_limits(png, kMaxHardwareCursorSize, kMaxHardwareCursorSize);
    png_set_read_fn(png, &source, PngRead);
    png_read_info(png, info);
    // The buffer was sized from the header bytes that ReadPngEntry read itself; if libpng saw
    // another size, the rows could run past it.
    if (png_get_image_width(png, info) != width || png_get_image_height(png, info) != height)
        png_error(png, "the PNG size changed");
    // These requests bring every PNG form to 8-bit RGBA: palettes, low-depth grey and transparency
    // entries are expanded, 16-bit samples cut to 8, grey spread to three channels, and opaque
    // alpha added where there is none. They must come before png_read_update_info, which applies
    // them to the row size tested below.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != width * 4) png_error(png, "unexpected PNG row size");
    for (std::uint32_t y = 0; y < height; ++y) rows[y] = rgba + static_cast<std::size_t>(y) * width * 4;
    png_read_image(png, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool ReadPngEntry(const std::uint8_t* p, std::size_t n, CursorPicture& out, std::string& reason)
{
    // The IHDR chunk comes first: its size is checked before libpng allocates.
    if (n < 33 || std::memcmp(p + 12, "IHDR", 4) != 0)
        return Fail(reason, "a PNG entry of %zu bytes has no picture header", n);
    // Eight signature bytes, the chunk's length and its name come first, which puts the width at
    // 16 and the height at 20, both big-endian.
    const std::uint32_t width = Be32(p + 16);
    const std::uint32_t height = Be32(p + 20);
    if (!SizeAllowed(width, height))
        return Fail(reason, "a PNG picture of %ux%u pixels is outside 1 to %d", width, height, kMaxHardwareCursorSize);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    PngSource source;
    source.data = p;
    source.size = n;
    if (!DecodePngRows(source, width, height, rgba.data()))
        return Fail(reason, "the PNG entry cannot be decoded: %s", source.message);
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.pixels.resize(static_cast<std::size_t>(width) * height);
    // Repacks the R, G, B, A bytes into the same ARGB words that ReadBmpEntry produces.
    for (std::size_t i = 0; i < out.pixels.size(); ++i) {
        const std::uint8_t* q = &rgba[i * 4];
        out.pixels[i] = (static_cast<std::uint32_t>(q[3]) << 24) | (static_cast<std::uint32_t>(q[0]) << 16) |
                        (static_cast<std::uint32_t>(q[1]) << 8) | q[2];
    }
    return true;
}

// ---- Scaling: each target pixel averages the source area it covers ----

void ScalePicture(CursorPicture& picture, int size)
{
    // The result is always a square, so a picture with unequal sides is stretched.
    if (picture.width == size && picture.height == size) return;
    const int sw = picture.width, sh = picture.height;
    std::vector<std::uint32_t> scaled(static_cast<std::size_t>(size) * size);
    for (int y = 0; y < size; ++y) {
        // Each target row covers source rows y0 up to but not including y1, at least one. From 48
        // to 32, row 1 covers rows 1 and 2; from 16 to 32, rows 0 and 1 both repeat row 0. Columns
        // work the same way.
        const int y0 = y * sh / size;
        const int y1 = std::max(y0 + 1, (y + 1) * sh / size);
        for (int x = 0; x < size; ++x) {
            const int x0 = x * sw / size;
            const int x1 = std::max(x0 + 1, (x + 1) * sw / size);
            // Colours weighted by alpha, so transparent pixels lend no colour.
            std::uint64_t a = 0, r = 0, g = 0, b = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    const std::uint32_t px = picture.pixels[static_cast<std::size_t>(sy) * sw + sx];
                    const std::uint32_t pa = px >> 24;
                    a += pa;
                    r += pa * ((px >> 16) & 0xFF);
                    g += pa * ((px >> 8) & 0xFF);
                    b += pa * (px & 0xFF);
                }
            const std::uint64_t count = static_cast<std::uint64_t>(y1 - y0) * (x1 - x0);
            std::uint32_t out = 0;
            // Alpha is averaged over all covered pixels, colour over the alpha sum. One opaque red
            // and one transparent pixel give alpha (255 + 1) / 2 = 128 and still full red. A zero
            // sum leaves the pixel at 0 and avoids the division.
            if (a) {
                out = static_cast<std::uint32_t>((a + count / 2) / count) << 24 |
                      static_cast<std::uint32_t>(r / a) << 16 | static_cast<std::uint32_t>(g / a) << 8 |
                      static_cast<std::uint32_t>(b / a);
            }
            scaled[static_cast<std::size_t>(y) * size + x] = out;
        }
    }
    // The hot spot moves with the picture: 10 of 48 becomes 6 of 32. sw and sh hold the old size,
    // which is overwritten just below.
    picture.hotX = std::min(size - 1, picture.hotX * size / sw);
    picture.hotY = std::min(size - 1, picture.hotY * size / sh);
    picture.width = size;
    picture.height = size;
    picture.pixels = std::move(scaled);
}

bool SizeWanted(int size, std::string& reason)
{
    if (size >= 1 && size <= kMaxHardwareCursorSize) return true;
    return Fail(reason, "a cursor size of %d pixels is outside 1 to %d", size, kMaxHardwareCursorSize);
}

// ---- RIFF chunks ----

struct Chunk {
    // Both pointers lead into the caller's file bytes, so a Chunk is usable only while those live.
    // The id is four characters without a terminator.
    const std::uint8_t* id = nullptr;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

// Walks the chunks of [p, p + n); false with a reason when one claims more
// bytes than there are. A missing pad byte after the last chunk is forgiven.
template <typename Visit>
bool WalkChunks(const std::uint8_t* p, std::size_t n, std::string& reason, Visit&& visit)
{
    std::size_t at = 0;
    // at never passes n, so the subtraction cannot wrap. A rest of fewer than 8 bytes cannot hold
    // a chunk header and is ignored.
    while (n - at >= 8) {
        Chunk c;
        c.id = p + at;
        c.size = Le32(p + at + 4);
        if (!Fits(at + 8, c.size, n))
            return Fail(reason, "the chunk \"%.4s\" claims %zu bytes, only %zu follow",
                        reinterpret_cast<const char*>(c.id), c.size, n - at - 8);
        c.data = p + at + 8;
        // A visitor that returns false ends the walk and must have set the reason itself.
        if (!visit(c)) return false;
        at += 8 + c.size;
        // Chunks start at even offsets: one with 5 data bytes takes 8 + 5 + 1 = 14. Stopping at n
        // keeps at from stepping past the end when the pad byte is absent.
        if (c.size & 1) {
            if (at == n) break;
            ++at;
        }
    }
    return true;
}

bool Is(const std::uint8_t* id, const char* name) { return std::memcmp(id, name, 4) == 0; }

} // namespace

bool ReadCurFile(const std::uint8_t* data, std::size_t length, int size, CursorPicture& out, std::string& reason)
{
    out = CursorPicture();
    if (!SizeWanted(size, reason)) return false;
    if (!data || length < 6) return Fail(reason, "a cursor file of %zu bytes is shorter than its directory", length);
    if (length > kMaxCursorFileSize) return Fail(reason, "a cursor file of %zu bytes is too large", length);
    const std::uint16_t type = Le16(data + 2);
    const std::uint16_t count = Le16(data + 4);
    // Type 1 is an icon and type 2 a cursor; both are read, since animated cursors may hold
    // either.
    if (Le16(data) != 0 || (type != 1 && type != 2)) return Fail(reason, "not a cursor file (directory type %u)", type);
    if (count == 0) return Fail(reason, "the cursor directory has no entries");
    if (!Fits(6, std::size_t(count) * 16, length))
        return Fail(reason, "the directory's %u entries end past the file (%zu bytes)", count, length);

    // The entry of the wanted size, else the nearest (the larger of two as
    // near, since shrinking keeps more of the drawing).
    int best = -1, bestDistance = 0, bestSide = 0;
    // Every entry is checked, not only the chosen one, so a single bad entry rejects the file and
    // the chosen one needs no second check.
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* e = data + 6 + i * 16;
        const std::uint32_t bytes = Le32(e + 8);
        const std::uint32_t offset = Le32(e + 12);
        if (offset < 6 || !Fits(offset, bytes, length))
            return Fail(reason, "entry %d (%u bytes at %u) lies outside the file (%zu bytes)", i, bytes, offset,
                        length);
        // The directory has one byte per side, in which 0 stands for 256.
        const int w = e[0] ? e[0] : 256;
        const int h = e[1] ? e[1] : 256;
        const int side = std::max(w, h);
        // An exact match gets -1 and so beats a 32x16 entry, whose longer side also has distance 0
        // from 32. For a wanted 32, entries of 24 and 40 are equally near and 40 wins.
        const int distance = (w == size && h == size) ? -1 : std::abs(side - size);
        if (best < 0 || distance < bestDistance || (distance == bestDistance && side > bestSide)) {
            best = i;
            bestDistance = distance;
            bestSide = side;
        }
    }
    const std::uint8_t* e = data + 6 + best * 16;
    const std::uint8_t* picture = data + Le32(e + 12);
    const std::size_t bytes = Le32(e + 8);
    static constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The directory does not say which format an entry has; only its first bytes tell.
    const bool png = bytes >= 8 && std::memcmp(picture, kPngSignature, 8) == 0;
    if (!(png ? ReadPngEntry(picture, bytes, out, reason) : ReadBmpEntry(picture, bytes, out, reason))) {
        out = CursorPicture();
        return false;
    }
    // Only cursors keep a hot spot at bytes 4 and 6 of the entry. Icons use them for colour planes
    // and bit depth, so an icon gets its centre instead.
    if (type == 2) {
        // A hot spot outside the picture is held at its edge.
        out.hotX = std::min<int>(Le16(e + 4), out.width - 1);
        out.hotY = std::min<int>(Le16(e + 6), out.height - 1);
    } else {
        out.hotX = out.width / 2;
        out.hotY = out.height / 2;
    }
    // Comes after the hot spot is set, because scaling moves it too.
    ScalePicture(out, size);
    return true;
}

bool ReadAniFile(const std::uint8_t* data, std::size_t length, int size, CursorAnimation& out, std::string& reason)
{
    out = CursorAnimation();
    if (!SizeWanted(size, reason)) return false;
    if (!data || length < 12 || !Is(data, "RIFF") || !Is(data + 8, "ACON"))
        return Fail(reason, "not an animated cursor (no RIFF \"ACON\" header)");
    if (length > kMaxCursorFileSize) return Fail(reason, "an animated cursor of %zu bytes is too large", length);
    // The RIFF size counts from byte 8 and includes the four letters "ACON", hence the minimum of
    // 4 and the walk over riffSize - 4 bytes from 12. Bytes after the RIFF chunk are ignored.
    const std::uint32_t riffSize = Le32(data + 4);
    if (riffSize < 4 || !Fits(8, riffSize, length))
        return Fail(reason, "the RIFF chunk claims %u bytes, the file holds %zu", riffSize, length - 8);

    // Found during the walk and evaluated after it, so the chunks may come in any order. The first
    // chunk of each kind counts and repeats are passed over.
    const std::uint8_t* header = nullptr;
    const std::uint8_t* rates = nullptr;
    std::size_t rateBytes = 0;
    const std::uint8_t* sequence = nullptr;
    std::size_t sequenceBytes = 0;
    std::vector<Chunk> icons;
    bool framesSeen = false;
    const bool walked = WalkChunks(data + 12, riffSize - 4, reason, [&](const Chunk& c) {
        if (Is(c.id, "anih") && !header) {
            if (c.size < 36) return Fail(reason, "the \"anih\" header has %zu bytes, not 36", c.size);
            header = c.data;
        } else if (Is(c.id, "rate") && !rates) {
            rates = c.data;
            rateBytes = c.size;
        } else if (Is(c.id, "seq ") && !sequence) {
            sequence = c.data;
            sequenceBytes = c.size;
        } else if (Is(c.id, "LIST") && c.size >= 4 && Is(c.data, "fram") && !framesSeen) {
            framesSeen = true;
            // The frames are chunks of their own inside the list, after its four-letter type, so
            // the same walk runs once more over the rest.
            return WalkChunks(c.data + 4, c.size - 4, reason, [&](const Chunk& f) {
                if (!Is(f.id, "icon")) return true;
                // Frames past the most a header may name are never shown.
                if (icons.size() < static_cast<std::size_t>(kMaxCursorFrames)) icons.push_back(f);
                return true;
            });
        }
        return true;
    });
    if (!walked) return false;
    if (!header) return Fail(reason, "the animated cursor has no \"anih\" header");
    const std::uint32_t frameCount = Le32(header + 4);
    std::uint32_t stepCount = Le32(header + 8);
    const std::uint32_t displayRate = Le32(header + 28);
    const std::uint32_t flags = Le32(header + 32);
    if (frameCount < 1 || frameCount > static_cast<std::uint32_t>(kMaxCursorFrames))
        return Fail(reason, "%u frames, outside 1 to %d", frameCount, kMaxCursorFrames);
    if (!(flags & kAniIconFlag)) return Fail(reason, "the frames are raw pictures, not cursor files");
    // Surplus icons are tolerated, but each frame the header names must exist.
    if (icons.size() < frameCount)
        return Fail(reason, "\"anih\" names %u frames, the file holds %zu", frameCount, icons.size());
    // A header without a step count plays each frame once.
    if (stepCount == 0) stepCount = frameCount;
    if (stepCount > static_cast<std::uint32_t>(kMaxCursorSteps))
        return Fail(reason, "%u steps, more than %d", stepCount, kMaxCursorSteps);
    // Table entries are 4 bytes, so 16 bytes serve four steps. A longer table is accepted and its
    // rest ignored.
    if (sequence && sequenceBytes / 4 < stepCount)
        return Fail(reason, "the \"seq \" table holds %zu of %u steps", sequenceBytes / 4, stepCount);
    if (rates && rateBytes / 4 < stepCount)
        return Fail(reason, "the \"rate\" table holds %zu of %u steps", rateBytes / 4, stepCount);

    out.steps.resize(stepCount);
    for (std::uint32_t i = 0; i < stepCount; ++i) {
        // Without a sequence table the frames repeat in order: 3 frames and 5 steps give 0, 1, 2,
        // 0, 1.
        const std::uint32_t frame = sequence ? Le32(sequence + i * 4) : i % frameCount;
        // Tested before the value is narrowed to 16 bits, where 65536 would turn into a
        // valid-looking 0.
        if (frame >= frameCount) {
            out = CursorAnimation();
            return Fail(reason, "step %u shows frame %u of %u", i, frame, frameCount);
        }
        out.steps[i].frame = static_cast<std::uint16_t>(frame);
        // The step's own rate comes before the header's common one. At least 1, so that no step
        // has zero duration.
        out.steps[i].jiffies = std::max<std::uint32_t>(1, rates ? Le32(rates + i * 4) : displayRate);
    }
    out.frames.resize(frameCount);
    for (std::uint32_t i = 0; i < frameCount; ++i) {
        std::string why;
        // Each icon chunk is a complete cursor file. All are scaled to one size, but each keeps
        // its own hot spot.
        if (!ReadCurFile(icons[i].data, icons[i].size, size, out.frames[i], why)) {
            out = CursorAnimation();
            return Fail(reason, "frame %u: %s", i, why.c_str());
        }
    }
    return true;
}

bool ReadCursorFile(const std::uint8_t* data, std::size_t length, int size, CursorAnimation& out, std::string& reason)
{
    // Null or very short data also goes on to ReadCurFile, which gives the reason for refusing it.
    if (data && length >= 4 && Is(data, "RIFF")) return ReadAniFile(data, length, size, out, reason);
    out = CursorAnimation();
    out.frames.resize(1);
    if (!ReadCurFile(data, length, size, out.frames[0], reason)) {
        out.frames.clear();
        return false;
    }
    // A still cursor gets a single step, so callers can treat both kinds as animations.
    out.steps.resize(1);
    return true;
}

} // namespace vx::platform
