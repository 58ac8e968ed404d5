/*
 * Turns the alpha of texture pictures into one binary file of opacity masks. Collecting walks the
 * texture table, decodes the picture behind each image, thresholds the image's rectangle into a
 * byte map and packs that map into a record, either uniform or run-length encoded. Building then
 * sorts the records and lays out header, fixed-size entries and run data, and writing puts the
 * finished bytes on disk. The steps are free functions that pass records and images through their
 * arguments. A caller collects, builds and writes in that order.
 */
#include "graphics/texture/AlphaMaskWriter.h"

#include "core/pack/PackFileSystem.h"
#include "core/text/Format.h"
#include "graphics/imagelib/ImageLib.h"
#include "graphics/imagelib/JpegDecoder.h"
#include "graphics/imagelib/PngDecoder.h"
#include "graphics/texture/TextureTable.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <set>

namespace vx::graphics {

namespace {

void SetError(std::string* error, std::string text)
{
    if (error) *error = std::move(text);
}

// Copying bytes lets p have any alignment; the value is stored in the host's byte order.
void PutU16(unsigned char* p, std::uint16_t v) { std::memcpy(p, &v, sizeof v); }
void PutU32(unsigned char* p, std::uint32_t v) { std::memcpy(p, &v, sizeof v); }

// Compares bytes as unsigned values; when one id is a prefix of the other, the shorter comes
// first, so "ab" sorts before "abc".
bool IdLess(const std::string& a, const std::string& b)
{
    const int order = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    return order != 0 ? order < 0 : a.size() < b.size();
}

// The extension from the last "." (without regard to case).
bool HasExtension(const std::string& path, const char* extension)
{
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos) return false;
    const std::string ext = path.substr(dot);
    // Only the path's letters are lowered below, so the extension passed in must be lower case and
    // include its dot.
    if (ext.size() != std::strlen(extension)) return false;
    for (std::size_t i = 0; i < ext.size(); ++i) {
        char c = ext[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != extension[i]) return false;
    }
    return true;
}

// A surface picture read through the pack; empty when it cannot be decoded.
std::shared_ptr<misc::imagelib::CImageBuffer> DecodeSurface(const std::string& path, std::string& why)
{
    // The result is never null: each failure returns an empty buffer and puts the reason in why.
    auto image = std::make_shared<misc::imagelib::CImageBuffer>();
    // Matches anywhere in the path and with regard to case, so "a.pvr.png" is turned away here
    // before its extension is looked at.
    if (path.find(".pvr") != std::string::npos) {
        why = "a PVR picture has no alpha to read";
        return image;
    }
    const bool png = HasExtension(path, ".png");
    if (!png && !HasExtension(path, ".jpg")) {
        why = "not a PNG or JPEG picture";
        return image;
    }
    auto& pack = core::CPackFileSystem::Instance();
    std::uint32_t size = 0;
    const void* data = pack.Read(path.c_str(), &size);
    if (!data) {
        why = "the file is missing";
        return image;
    }
    bool ok;
    if (png) {
        misc::imagelib::CPNGDecoder decoder;
        ok = decoder.DecodeFromMemory(data, size, *image);
    } else {
        misc::imagelib::CJPEGDecoder decoder;
        ok = decoder.DecodeFromMemory(data, size, *image);
    }
    // The decoders read straight from the pack's data, so it is released only after decoding,
    // whether that succeeded or not.
    pack.Release(data);
    if (!ok || image->IsEmpty()) {
        // Drops whatever a failed decode left behind, so callers need to test only for emptiness.
        image->Clear();
        why = "the picture cannot be decoded";
    }
    return image;
}

} // namespace

// Run-length encodes the map in the given scan order. For a map 3 wide and 2 high with rows 1 0 0
// and 1 0 0, rows give four runs (1 opaque, 2 clear, 1 opaque, 2 clear), while columns give two (2
// opaque, 4 clear).
std::vector<std::uint16_t> EncodeAlphaRuns(const std::uint8_t* opaque, std::uint32_t width, std::uint32_t height,
                                           std::uint8_t scanOrder)
{
    std::vector<std::uint16_t> runs;
    const std::uint64_t count = std::uint64_t(width) * height;
    if (!opaque || count == 0) return runs;
    const bool rows = scanOrder == kAlphaScanRows;
    auto at = [&](std::uint64_t index) -> bool {
        // Pixel index in scan order back to the row-by-row map.
        if (rows) return opaque[index] != 0;
        // With width 3 and height 2, index 3 becomes x 1, y 1 and reads opaque[4].
        const std::uint64_t x = index / height;
        const std::uint64_t y = index % height;
        return opaque[y * width + x] != 0;
    };
    auto flush = [&](bool answer, std::uint64_t length) {
        // A stretch longer than the maximum becomes several entries with the same answer.
        // Neighbouring entries therefore need not alternate, and a reader must take the answer
        // from each entry's own flag.
        while (length > 0) {
            const std::uint64_t part = std::min<std::uint64_t>(length, kAlphaRunMaxLength);
            runs.push_back(static_cast<std::uint16_t>(part | (answer ? kAlphaRunOpaque : 0)));
            length -= part;
        }
    };
    bool current = at(0);
    std::uint64_t length = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        const bool answer = at(i);
        if (answer != current) {
            flush(current, length);
            current = answer;
            length = 0;
        }
        ++length;
    }
    // The loop flushes only on a change, so the last run is still pending here.
    flush(current, length);
    return runs;
}

bool MakeAlphaMaskRecord(const std::string& id, std::uint32_t width, std::uint32_t height, const std::uint8_t* opaque,
                         AlphaMaskRecord& record, std::string* error)
{
    // Checked before the casts to 16 bits, which would silently cut the size. On this failure the
    // record is left untouched.
    if (width > 0xFFFF || height > 0xFFFF) {
        SetError(error, core::Format("\"%s\" is %ux%u pixels; a mask holds at most 65535 in each direction", id.c_str(),
                                     width, height));
        return false;
    }
    record = AlphaMaskRecord();
    record.id = id;
    record.width = static_cast<std::uint16_t>(width);
    record.height = static_cast<std::uint16_t>(height);
    const std::size_t count = std::size_t(width) * height;
    if (count == 0 || !opaque) {
        record.uniform = true;
        return true;
    }
    const bool first = opaque[0] != 0;
    bool same = true;
    // Stops at the first pixel that differs, so mixed pictures usually cost little here.
    for (std::size_t i = 1; i < count && same; ++i) same = (opaque[i] != 0) == first;
    if (same) {
        record.uniform = true;
        record.uniformOpaque = first;
        return true;
    }
    record.runs = EncodeAlphaRuns(opaque, width, height, kAlphaScanRows);
    std::vector<std::uint16_t> columns = EncodeAlphaRuns(opaque, width, height, kAlphaScanColumns);
    // Both orders are tried and the one with fewer entries kept; on a tie the rows stay.
    if (columns.size() < record.runs.size()) {
        record.runs = std::move(columns);
        record.scanOrder = kAlphaScanColumns;
    }
    return true;
}

// The stride counts pixels, not bytes. The rectangle must lie inside the picture, which the caller
// has to ensure. Alpha is the top byte and must exceed the threshold: 0 accepts any alpha from 1
// up, 255 accepts none.
std::vector<std::uint8_t> OpacityOfPixels(const std::uint32_t* pixels, std::uint32_t stride, std::uint32_t left,
                                          std::uint32_t top, std::uint32_t width, std::uint32_t height,
                                          std::uint8_t threshold)
{
    std::vector<std::uint8_t> opaque(std::size_t(width) * height, 0);
    if (!pixels) return opaque;
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint32_t* row = pixels + std::size_t(top + y) * stride + left;
        for (std::uint32_t x = 0; x < width; ++x)
            opaque[std::size_t(y) * width + x] = (row[x] >> 24) > threshold ? 1 : 0;
    }
    return opaque;
}

// Takes the records by value, so sorting leaves the caller's order alone. The image is emptied
// first and filled only once every check has passed, so a failure leaves it empty.
bool BuildAlphaMaskImage(std::vector<AlphaMaskRecord> records, std::vector<unsigned char>& image, std::string* error)
{
    image.clear();
    std::sort(records.begin(), records.end(),
              [](const AlphaMaskRecord& a, const AlphaMaskRecord& b) { return IdLess(a.id, b.id); });
    std::uint64_t size = kAlphaMaskHeaderSize + std::uint64_t(kAlphaMaskEntrySize) * records.size();
    for (std::size_t i = 0; i < records.size(); ++i) {
        const AlphaMaskRecord& r = records[i];
        // An id of exactly the capacity is refused too, which keeps one byte free after the
        // longest id.
        if (r.id.size() >= kAlphaMaskIdCapacity) {
            SetError(error,
                     core::Format("the id \"%s\" is longer than %zu bytes", r.id.c_str(), kAlphaMaskIdCapacity - 1));
            return false;
        }
        if (r.id.find('\0') != std::string::npos) {
            SetError(error, "an id holds a zero byte");
            return false;
        }
        // Sorting has put equal ids next to each other, so comparing neighbours finds every
        // duplicate.
        if (i > 0 && records[i - 1].id == r.id) {
            SetError(error, core::Format("the id \"%s\" is given twice", r.id.c_str()));
            return false;
        }
        if (!r.uniform) size += 2 * std::uint64_t(r.runs.size());
    }
    // The total is summed in 64 bits so that it cannot wrap before this test; the casts of offsets
    // and byte counts below depend on it.
    if (size > std::numeric_limits<std::uint32_t>::max()) {
        SetError(error, "the masks do not fit a file of 32-bit offsets");
        return false;
    }
    // The zero fill matters: uniform entries never write their run offset and size, and run
    // entries never write the uniform bytes.
    image.assign(static_cast<std::size_t>(size), 0);
    PutU32(image.data(), kAlphaMaskMagic);
    PutU32(image.data() + 4, static_cast<std::uint32_t>(records.size()));
    std::size_t runAt = kAlphaMaskHeaderSize + kAlphaMaskEntrySize * records.size();
    for (std::size_t i = 0; i < records.size(); ++i) {
        const AlphaMaskRecord& r = records[i];
        unsigned char* e = image.data() + kAlphaMaskHeaderSize + kAlphaMaskEntrySize * i;
        AlphaMaskIdKey key;
        key.Assign(r.id);
        key.ComputeHash();
        // The key, hash included, is copied as raw memory. It must fit in the entry's first 96
        // bytes, because the width follows at 96.
        std::memcpy(e, &key, sizeof key);
        PutU16(e + 96, r.width);
        PutU16(e + 98, r.height);
        e[110] = r.scanOrder;
        if (r.uniform) {
            e[108] = 1;
            e[109] = r.uniformOpaque ? 1 : 0;
            continue;
        }
        const std::size_t bytes = 2 * r.runs.size();
        // Offsets count from the start of the file. Run data follows the entries' order without
        // gaps, so runAt must advance by exactly the bytes copied.
        PutU32(e + 100, static_cast<std::uint32_t>(runAt));
        PutU32(e + 104, static_cast<std::uint32_t>(bytes));
        if (bytes) std::memcpy(image.data() + runAt, r.runs.data(), bytes);
        runAt += bytes;
    }
    return true;
}

bool WriteAlphaMaskImage(const std::string& path, const std::vector<unsigned char>& image)
{
    // Also turns away the empty image that a failed build leaves.
    if (image.size() < kAlphaMaskHeaderSize) return false;
    return platform::WriteFileAtomically(path, image.data(), image.size());
}

// An empty id list means every image in the table. Records are appended to what the vector already
// holds. False means at least one image was left out with a warning; the records gathered for the
// others remain usable.
bool CollectAlphaMasks(const TextureTableImage& table, const std::vector<std::string>& ids, std::uint8_t threshold,
                       std::vector<AlphaMaskRecord>& records, std::vector<std::string>& warnings)
{
    bool complete = true;
    auto leaveOut = [&](const std::string& id, const std::string& why) {
        warnings.push_back("\"" + id + "\" is left out: " + why);
        complete = false;
    };

    std::vector<const TextureIndexEntry*> entries;
    if (ids.empty()) {
        for (std::uint32_t i = 0; i < table.ImageCount(); ++i) entries.push_back(table.GetIndexEntry(i));
    } else {
        std::set<std::string> seen;
        for (const std::string& id : ids) {
            // A repeated id is taken once, since the build step refuses duplicates.
            if (!seen.insert(id).second) continue;
            const TextureIndexEntry* entry = table.FindImageEntry(id.c_str());
            if (!entry) {
                leaveOut(id, "the texture table has no such image");
                continue;
            }
            entries.push_back(entry);
        }
    }

    // Atlases hold many images: each picture is decoded once.
    std::map<std::string, std::pair<std::shared_ptr<misc::imagelib::CImageBuffer>, std::string>> pictures;
    for (const TextureIndexEntry* entry : entries) {
        if (!entry) continue;
        const std::string id = entry->IdText();
        const TextureDeclaration* record = table.GetImage(*entry);
        if (!record) {
            leaveOut(id, "its record is damaged");
            continue;
        }
        const SurfaceDeclaration* surface = table.GetSurfaceAt(record->SurfaceOffset());
        if (!surface) {
            leaveOut(id, "it has no surface");
            continue;
        }
        const std::string path = surface->PathText();
        auto found = pictures.find(path);
        if (found == pictures.end()) {
            std::string why;
            auto picture = DecodeSurface(path, why);
            // Failed decodes are kept as well, with their reason, so each image of a broken atlas
            // gets its warning without another attempt. The pictures stay in memory until the
            // function returns.
            found = pictures.emplace(path, std::make_pair(std::move(picture), why)).first;
        }
        const misc::imagelib::CImageBuffer& picture = *found->second.first;
        if (picture.IsEmpty()) {
            leaveOut(id, "\"" + path + "\": " + found->second.second);
            continue;
        }
        // The first part's corner, as the texture's own pixel lookup finds it.
        const std::uint32_t pictureWidth = picture.GetWidth();
        const std::uint32_t pictureHeight = picture.GetHeight();
        const TexturePartRect part = record->PartCount() ? record->Part(0) : TexturePartRect{0, 0, 1, 1};
        // Part coordinates are fractions of the picture: a left of 0.25 in a picture 256 wide
        // gives pixel 64.
        const double left = std::floor(double(pictureWidth) * part.left);
        const double top = std::floor(double(pictureHeight) * part.top);
        const std::uint32_t width = record->Width();
        const std::uint32_t height = record->Height();
        // The negated test also rejects NaN, for which both comparisons are false. Sums are in
        // double, so they cannot wrap: left 200 plus width 64 is 264, outside a picture 256 wide.
        // The casts and the pixel reads below rely on this check.
        if (!(left >= 0 && top >= 0) || left + width > pictureWidth || top + height > pictureHeight) {
            leaveOut(id, core::Format("its %ux%u pixels do not lie inside the %ux%u picture \"%s\"", width, height,
                                      pictureWidth, pictureHeight, path.c_str()));
            continue;
        }
        const std::vector<std::uint8_t> opaque =
            OpacityOfPixels(picture.GetPixels(), pictureWidth, static_cast<std::uint32_t>(left),
                            static_cast<std::uint32_t>(top), width, height, threshold);
        AlphaMaskRecord mask;
        std::string error;
        if (!MakeAlphaMaskRecord(id, width, height, opaque.data(), mask, &error)) {
            leaveOut(id, error);
            continue;
        }
        records.push_back(std::move(mask));
    }
    return complete;
}

} // namespace vx::graphics
