// Builds the texture table image from "resources.xml".
//
// The parse only collects declarations; the image is laid out once at the
// end, so surfaces declared in any order get their final (path-sorted)
// offsets, and nothing is ever placed on top of another record.
#include "graphics/texture/TextureTable.h"

#include "core/log/Log.h"
#include "core/xml/XmlReader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vx::graphics {

namespace {

using core::CLog;
using core::XmlElement;

// OnStart stores one of these in element.user[0] and, except for an image, the item's position in
// its vector in user[1]. OnAttribute and OnEnd dispatch on them. Positions are kept rather than
// pointers because the vectors may reallocate as later declarations arrive.
enum Marker : std::uintptr_t { kNone = 0, kSurface = 1, kGroup = 2, kImage = 3, kPart = 4 };

// One declared surface. width and height start as the XML gives them; FinishImage may replace
// them, with format and flags, through TakeFileSize once the file has been read.
struct SurfaceState {
    std::string path;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint16_t format = 1;
    std::uint16_t flags = 0;
    // Read from the file once: 0 not yet, 1 read, -1 unreadable.
    int fileState = 0;
    // The cached result of SizeFromFile, apart from the declared size above. Valid once fileState
    // is not 0; after a failed read the size here is 0 x 0.
    std::uint16_t fileWidth = 0;
    std::uint16_t fileHeight = 0;
    std::uint16_t fileFormat = 1;
};

struct GroupState {
    std::string id;
    std::uint32_t flags = 0;
    // Position of the enclosing group in Builder::groups, -1 at the top level. A parent starts
    // before its children, so its position is always lower than theirs.
    int parent = -1;
};

// The attributes and parts of the image element being read, as written. Nothing is resolved until
// FinishImage turns them into an ImageRecord, because parts are child elements and arrive after
// the attributes.
struct ImageState {
    std::string id;
    std::uint32_t mode = kPlayStatic;
    int group = -1;
    bool hasPath = false;
    std::string path;
    std::uint8_t cols = 0;
    std::uint8_t rows = 0;
    std::vector<int> frameMap;
    std::vector<int> delays;
    std::vector<std::array<std::int16_t, 4>> parts; // x, y, w, h
    bool tooManyParts = false;
};

// An image ready for Layout: group and surface are still positions in the Builder's vectors (-1
// for none), since file offsets exist only after the surfaces are sorted. FinishImage keeps
// durations and sequence at 32 entries or fewer, which the fixed arrays of the record rely on.
struct ImageRecord {
    std::uint32_t mode = kPlayStatic;
    int group = -1;
    int surface = -1;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::vector<std::int16_t> durations;
    std::vector<std::uint8_t> sequence;
    std::uint8_t cols = 1;
    std::uint8_t rows = 1;
    std::int16_t totalTime = 0;
    std::vector<TexturePartRect> parts;
};

// State shared by the XML callbacks through their user pointer, then read by Layout. It lives for
// one build and does not own source, which must stay valid until the build returns.
struct Builder {
    TextureSizeReader reader = nullptr;
    const char* source = "";
    std::vector<SurfaceState> surfaces;
    std::unordered_map<std::string, int> surfaceByPath; // the first declared
    std::vector<GroupState> groups;
    // Positions of the groups now open, innermost last. OnStart pushes and OnEnd pops, so the back
    // is the parent of whatever starts next.
    std::vector<int> groupStack;
    bool imageOpen = false;
    ImageState image;
    // The ordered map also gives Layout the byte order that the binary search of the image index
    // depends on.
    std::map<std::string, ImageRecord> images; // by id, byte order
};

bool Is(std::string_view a, const char* b) { return a == b; }

// Leaves room for the terminator PutName writes: with a capacity of 88 at most 87 bytes are kept.
std::string Truncated(std::string_view text, std::size_t capacity)
{
    return std::string(text.substr(0, std::min(text.size(), capacity - 1)));
}

// Paths in content use "/"; a "\" is read as one.
std::string ContentPath(std::string_view text)
{
    std::string path = Truncated(text, kSurfacePathCapacity);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The standard decimal conversion: leading blanks, a sign, digits up to the
// first other character; 0 without digits. Out-of-range values saturate.
int ParseDecimal(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Capped at 2147483648, one above the largest int, so that a negated value can still reach
        // the smallest int exactly. The cap also keeps the next multiplication by 10 far inside 64
        // bits, however many digits follow.
        if (value > std::int64_t(std::numeric_limits<int>::max()) + 1)
            value = std::int64_t(std::numeric_limits<int>::max()) + 1;
    }
    if (negative) value = -value;
    return static_cast<int>(
        std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Numbers separated by commas or blanks, at most kMaxFrames of them.
std::vector<int> ParseList(std::string_view text)
{
    std::vector<int> values;
    std::size_t i = 0;
    while (i < text.size() && values.size() < kMaxFrames) {
        while (i < text.size() && (text[i] == ',' || IsSpace(text[i]))) ++i;
        // Trailing separators end here, so "1, 2, " gives two numbers and not a third 0.
        if (i == text.size()) break;
        std::size_t end = i;
        while (end < text.size() && text[end] != ',' && !IsSpace(text[end])) ++end;
        // A token without digits still takes a place as 0, which keeps later entries at their
        // positions: "5 x 7" gives 5, 0, 7.
        values.push_back(ParseDecimal(text.substr(i, end - i)));
        i = end;
    }
    return values;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The first keyword that begins with the text (without regard to case) sets
// the mode; a text that begins none leaves it.
void ApplyAnimType(std::string_view text, std::uint32_t& mode)
{
    // The order matters twice: position k stands for play mode k + 1 of ETexturePlayMode, and an
    // ambiguous prefix takes the earlier keyword, so "backward" selects the backward loop (4), not
    // the backward ping-pong (5).
    static const char* const keywords[] = {"once", "loop", "pingpong", "backward loop", "backward pingpong"};
    for (std::uint32_t k = 0; k < 5; ++k) {
        const std::string_view keyword = keywords[k];
        if (text.size() > keyword.size()) continue;
        bool match = true;
        // Only the length of the text is compared, which is what makes "ping" match "pingpong".
        // Keywords must stay lower case, since only the text is folded.
        for (std::size_t i = 0; i < text.size() && match; ++i) match = Lower(text[i]) == keyword[i];
        if (match) {
            mode = k + 1;
            return;
        }
    }
}

std::int16_t ToInt16(int value) { return static_cast<std::int16_t>(std::clamp(value, -32768, 32767)); }

// Marks the elements the builder cares about and creates their state, so that the attributes that
// follow have somewhere to go. An element in the wrong place gets no marker here.
void OnStart(void* user, XmlElement* stack, int depth)
{
    auto& b = *static_cast<Builder*>(user);
    XmlElement& element = stack[depth];
    const std::string_view name = element.Name();
    if (Is(name, "surface")) {
        // Depth counts from 0 at the root, so this accepts a surface only directly inside a
        // "surfaces" element that is itself a child of the root.
        if (depth == 2 && Is(stack[1].Name(), "surfaces")) {
            b.surfaces.emplace_back();
            element.user[0] = kSurface;
            element.user[1] = b.surfaces.size() - 1;
        }
    } else if (Is(name, "group")) {
        // Groups nest at any depth; the parent is read before this group is pushed, otherwise a
        // group would become its own parent.
        GroupState group;
        group.parent = b.groupStack.empty() ? -1 : b.groupStack.back();
        b.groups.push_back(group);
        b.groupStack.push_back(static_cast<int>(b.groups.size() - 1));
        element.user[0] = kGroup;
        element.user[1] = b.groups.size() - 1;
    } else if (Is(name, "image")) {
        // There is a single ImageState, so an image element nested in an open one is not started;
        // it would wipe the outer image's state.
        if (!b.imageOpen) {
            b.image = ImageState();
            b.image.group = b.groupStack.empty() ? -1 : b.groupStack.back();
            b.imageOpen = true;
            element.user[0] = kImage;
        }
    } else if (Is(name, "part")) {
        // Only direct children of the image being read count as parts.
        if (depth > 0 && stack[depth - 1].user[0] == kImage) {
            if (b.image.parts.size() < kMaxParts) {
                b.image.parts.push_back({0, 0, 0, 0});
                element.user[0] = kPart;
                element.user[1] = b.image.parts.size() - 1;
            } else {
                // Remembered rather than logged here, so FinishImage warns once per image and not
                // once per extra part.
                b.image.tooManyParts = true;
            }
        }
    }
}

void ApplySurface(Builder& b, SurfaceState& surface, std::string_view name, std::string_view value)
{
    if (Is(name, "path")) {
        surface.path = ContentPath(value);
        surface.format = 1;
        // The pixel format of a ".pvr" path is taken from the file at once, because an image with
        // explicit parts and a declared surface size does not read the file later. Format stays 1
        // when the read fails.
        if (surface.path.find(".pvr") != std::string::npos && b.reader) {
            std::uint32_t w = 0, h = 0;
            std::uint8_t format = 0;
            if (b.reader(surface.path.c_str(), w, h, format)) surface.format = format;
        }
    } else if (Is(name, "width")) {
        surface.width = static_cast<std::uint16_t>(ParseDecimal(value));
    } else if (Is(name, "height")) {
        surface.height = static_cast<std::uint16_t>(ParseDecimal(value));
    }
}

void ApplyImage(ImageState& image, std::string_view name, std::string_view value)
{
    if (Is(name, "id")) {
        image.id = Truncated(value, kTextureIdCapacity);
    } else if (Is(name, "anim_type")) {
        ApplyAnimType(value, image.mode);
    } else if (Is(name, "cols")) {
        image.cols = static_cast<std::uint8_t>(ParseDecimal(value));
    } else if (Is(name, "rows")) {
        image.rows = static_cast<std::uint8_t>(ParseDecimal(value));
    } else if (Is(name, "frame_map")) {
        image.frameMap = ParseList(value);
    } else if (Is(name, "frame_delay")) {
        image.delays = ParseList(value);
    } else if (Is(name, "path")) {
        image.hasPath = true;
        image.path = ContentPath(value);
    }
}

// Sends each attribute to the item its element was marked with. Attributes may come in any order,
// since none of the handlers depends on another attribute being set already.
void OnAttribute(void* user, XmlElement* stack, int depth, std::string_view name, std::string_view value, bool)
{
    auto& b = *static_cast<Builder*>(user);
    const XmlElement& element = stack[depth];
    switch (element.user[0]) {
    case kSurface: ApplySurface(b, b.surfaces[element.user[1]], name, value); break;
    case kGroup: {
        GroupState& group = b.groups[element.user[1]];
        if (Is(name, "id")) {
            group.id = Truncated(value, kTextureIdCapacity);
        } else if (Is(name, "flags")) {
            // A substring test, so the keyword may stand among other words; without it the flags
            // are cleared.
            group.flags = value.find("load_on_demand") != std::string_view::npos ? kTextureLoadOnDemand : 0;
        }
        break;
    }
    case kImage: ApplyImage(b.image, name, value); break;
    case kPart: {
        auto& part = b.image.parts[element.user[1]];
        if (Is(name, "rect_x"))
            part[0] = ToInt16(ParseDecimal(value));
        else if (Is(name, "rect_y"))
            part[1] = ToInt16(ParseDecimal(value));
        else if (Is(name, "rect_w"))
            part[2] = ToInt16(ParseDecimal(value));
        else if (Is(name, "rect_h"))
            part[3] = ToInt16(ParseDecimal(value));
        break;
    }
    default: break;
    }
}

bool Contains(const std::string& text, const char* what) { return text.find(what) != std::string::npos; }

// The size and format of a file, read once per surface. Logs an unreadable file.
bool SizeFromFile(Builder& b, int surface, const std::string& path, std::uint16_t& w, std::uint16_t& h,
                  std::uint16_t& format)
{
    // A path with no declared surface has nowhere to cache its result, so such a file is read on
    // each call.
    SurfaceState* s = surface >= 0 ? &b.surfaces[surface] : nullptr;
    if (!s || s->fileState == 0) {
        std::uint32_t width = 0, height = 0;
        std::uint8_t f = 1;
        // The range test precedes the narrowing casts below: the record stores 16-bit sizes, and a
        // width of 65536 would otherwise become 0.
        const bool ok = b.reader && b.reader(path.c_str(), width, height, f) && width > 0 && height > 0 &&
                        width <= 0xFFFF && height <= 0xFFFF;
        if (!ok) {
            CLog::Instance().Write(kTextureLogChannel, CLog::Error, "Cannot load surface dimensions: \"%s\"",
                                   path.c_str());
        }
        if (!s) {
            if (!ok) return false;
            w = static_cast<std::uint16_t>(width);
            h = static_cast<std::uint16_t>(height);
            format = f;
            return true;
        }
        // A failure is cached as well, so a bad file shared by many images is read and logged only
        // once.
        s->fileState = ok ? 1 : -1;
        s->fileWidth = ok ? static_cast<std::uint16_t>(width) : 0;
        s->fileHeight = ok ? static_cast<std::uint16_t>(height) : 0;
        // After a failure the format already known for the surface is kept.
        s->fileFormat = ok ? f : s->format;
    }
    w = s->fileWidth;
    h = s->fileHeight;
    format = s->fileFormat;
    return s->fileState > 0;
}

// The surface takes the size and format read from its file.
void TakeFileSize(SurfaceState& surface, std::uint16_t w, std::uint16_t h, std::uint16_t format)
{
    surface.width = w;
    surface.height = h;
    surface.format = format;
    surface.flags = Contains(surface.path, "!nearest") ? kSurfaceNearest : 0;
}

// Resolves the open image into an ImageRecord: surface first, then part rectangles, then timing
// and frame order. An image it leaves out returns before the store at the end and so gets no index
// entry. It may also update the surface, which later images then see.
void FinishImage(Builder& b)
{
    ImageState& im = b.image;
    auto& log = CLog::Instance();
    const char* id = im.id.c_str();

    ImageRecord rec;
    rec.mode = im.mode;
    rec.group = im.group;
    // A grid of 0 columns or rows is one column or row.
    rec.cols = im.cols ? im.cols : 1;
    rec.rows = im.rows ? im.rows : 1;
    const int frames = int(rec.cols) * int(rec.rows);

    if (im.hasPath) {
        // Both paths went through ContentPath, so slashes and truncation agree. Surfaces are
        // entered when their element ends, so an image finds those that closed before it. A miss
        // is logged, but the image can still be stored, with surface offset 0.
        const auto found = b.surfaceByPath.find(im.path);
        if (found != b.surfaceByPath.end()) {
            rec.surface = found->second;
        } else {
            log.Write(kTextureLogChannel, CLog::Error, "Texture \"%s\": no surface is declared with path \"%s\"", id,
                      im.path.c_str());
        }
    } else {
        log.Write(kTextureLogChannel, CLog::Error, "Texture \"%s\" names no surface", id);
    }
    if (im.tooManyParts) {
        log.Write(kTextureLogChannel, CLog::Warning, "Texture \"%s\": parts after the first %zu are ignored", id,
                  kMaxParts);
    }
    // A static image may have any grid, as it stores one duration and one sequence entry; the
    // limit of 32 frames applies only to images that play.
    const bool animated = frames > 1 && rec.mode != kPlayStatic;
    if (animated && frames > int(kMaxFrames)) {
        log.Write(kTextureLogChannel, CLog::Error, "Texture \"%s\" is left out: %d frames, at most %zu", id, frames,
                  kMaxFrames);
        return;
    }

    SurfaceState* surface = rec.surface >= 0 ? &b.surfaces[rec.surface] : nullptr;
    // The first part decides for all: if its width or height is 0, the declared parts are dropped
    // and the rectangles come from the grid or the whole surface.
    const bool explicitParts = !im.parts.empty() && im.parts[0][2] != 0 && im.parts[0][3] != 0;
    std::uint16_t W = 0, H = 0;
    if (explicitParts) {
        if (surface) {
            W = surface->width;
            H = surface->height;
        }
        if (W == 0 || H == 0) {
            // Fractions of an unknown size would be infinite: the file says.
            std::uint16_t format = 1;
            if (!im.hasPath || !SizeFromFile(b, rec.surface, im.path, W, H, format)) {
                log.Write(kTextureLogChannel, CLog::Error,
                          "Texture \"%s\" is left out: the size of its surface is unknown", id);
                return;
            }
            // Later images on this surface then find a size that is not 0 and skip the file.
            if (surface) TakeFileSize(*surface, W, H, format);
        }
        for (const auto& p : im.parts) {
            TexturePartRect r;
            // The sums below are made in int, so 16-bit coordinates cannot overflow. On a surface
            // 256 wide, x 64 and w 32 give left 0.25 and right 0.375.
            r.left = static_cast<float>(double(p[0]) / W);
            r.top = static_cast<float>(double(p[1]) / H);
            r.right = static_cast<float>(double(p[0] + p[2]) / W);
            r.bottom = static_cast<float>(double(p[1] + p[3]) / H);
            rec.parts.push_back(r);
        }
        // The image takes the pixel size of its first part, whatever the sizes of the others.
        rec.width = static_cast<std::uint16_t>(im.parts[0][2]);
        rec.height = static_cast<std::uint16_t>(im.parts[0][3]);
    } else {
        std::uint16_t format = surface ? surface->format : 1;
        // Without explicit parts the file's size wins over the declared one. If it cannot be read,
        // the size becomes 0 x 0 and the grid below falls back to equal fractions.
        if (im.hasPath && !SizeFromFile(b, rec.surface, im.path, W, H, format)) {
            W = H = 0;
            if (surface) format = surface->format;
        }
        if (surface) TakeFileSize(*surface, W, H, format);
        // Whole pixels of one cell: a 100 pixel wide file with 3 columns gives 33.
        rec.width = static_cast<std::uint16_t>(W / rec.cols);
        rec.height = static_cast<std::uint16_t>(H / rec.rows);
    }

    if (animated) {
        if (!explicitParts) {
            // The same whole-pixel cells as the image size. With width 100 and 3 columns the cells
            // span 0 to 0.33, 0.33 to 0.66 and 0.66 to 0.99; the spare pixel at the right belongs
            // to no frame. Cells are stored row by row, so frame number = row x columns + column.
            const unsigned fw = W / rec.cols;
            const unsigned fh = H / rec.rows;
            for (int r = 0; r < rec.rows; ++r) {
                for (int c = 0; c < rec.cols; ++c) {
                    TexturePartRect rect;
                    if (W > 0 && H > 0) {
                        rect.left = static_cast<float>(double(c * fw) / W);
                        rect.top = static_cast<float>(double(r * fh) / H);
                        rect.right = static_cast<float>(double(c * fw + fw) / W);
                        rect.bottom = static_cast<float>(double(r * fh + fh) / H);
                    } else {
                        // Unknown size: equal cells.
                        rect.left = static_cast<float>(double(c) / rec.cols);
                        rect.top = static_cast<float>(double(r) / rec.rows);
                        rect.right = static_cast<float>(double(c + 1) / rec.cols);
                        rect.bottom = static_cast<float>(double(r + 1) / rec.rows);
                    }
                    rec.parts.push_back(rect);
                }
            }
        }
        for (int i = 0; i < frames; ++i) {
            // A short delay list repeats its last value and an empty one gives 0: "100,50" on 4
            // frames becomes 100, 50, 50, 50.
            const int given = i < int(im.delays.size()) ? im.delays[i] : (im.delays.empty() ? 0 : im.delays.back());
            rec.durations.push_back(ToInt16(given));
        }
        std::vector<int> sequence;
        // A frame map from the content replaces the order that the play mode would give.
        if (!im.frameMap.empty()) {
            sequence = im.frameMap;
        } else if (rec.mode == kPlayBackwardLoop) {
            for (int i = frames - 1; i >= 0; --i) sequence.push_back(i);
        } else if (rec.mode == kPlayOnce || rec.mode == kPlayLoop || frames <= 2) {
            for (int i = 0; i < frames; ++i) sequence.push_back(i);
        } else if (rec.mode == kPlayPingPong) {
            // The end frames are not repeated, so that a looping sequence does not hold them
            // twice: 4 frames give 0 1 2 3 2 1.
            for (int i = 0; i < frames; ++i) sequence.push_back(i);
            for (int i = frames - 2; i >= 1; --i) sequence.push_back(i);
        } else {
            // The mirror of the case above: 4 frames give 3 2 1 0 1 2.
            for (int i = frames - 1; i >= 0; --i) sequence.push_back(i);
            for (int i = 1; i <= frames - 2; ++i) sequence.push_back(i);
        }
        // A ping-pong takes 2 x frames - 2 entries, so 17 frames fill the 32 exactly and 18
        // frames, needing 34, are cut.
        if (sequence.size() > kMaxFrames) {
            log.Write(kTextureLogChannel, CLog::Warning, "Texture \"%s\": the frame sequence is cut at %zu entries", id,
                      kMaxFrames);
            sequence.resize(kMaxFrames);
        }
        for (int s : sequence) rec.sequence.push_back(static_cast<std::uint8_t>(s));
    } else {
        // A still image shows the whole surface unless it has explicit parts, in which case all of
        // them are kept.
        if (!explicitParts) rec.parts.push_back({0.0f, 0.0f, 1.0f, 1.0f});
        rec.durations.push_back(0);
        rec.sequence.push_back(0);
    }

    int total = 0;
    for (std::uint8_t s : rec.sequence) {
        // Entries that name no frame add nothing, which also keeps the lookup inside durations.
        // Frames that the sequence repeats count each time: delays 100, 50, 50, 50 in ping-pong
        // order 0 1 2 3 2 1 total 350.
        if (s < rec.durations.size()) total += rec.durations[s];
    }
    rec.totalTime = ToInt16(total);
    // The last image with an id replaces an earlier one, unlike surfaces, where the first
    // declaration of a path is the one found.
    b.images[im.id] = std::move(rec);
}

// Completes an item once its attributes and children have been seen.
void OnEnd(void* user, XmlElement* stack, int depth)
{
    auto& b = *static_cast<Builder*>(user);
    XmlElement& element = stack[depth];
    switch (element.user[0]) {
    case kSurface: {
        const int index = static_cast<int>(element.user[1]);
        SurfaceState& surface = b.surfaces[index];
        if (Contains(surface.path, "!nearest")) surface.flags |= kSurfaceNearest;
        // emplace leaves an existing entry alone. A repeated path still gets its own surface
        // record, but images refer to the first.
        b.surfaceByPath.emplace(surface.path, index);
        break;
    }
    case kGroup:
        if (!b.groupStack.empty()) b.groupStack.pop_back();
        break;
    case kImage:
        FinishImage(b);
        b.imageOpen = false;
        break;
    default: break;
    }
}

// ---- Layout ----

void Put16(unsigned char* at, std::uint16_t v) { std::memcpy(at, &v, 2); }
void Put32(unsigned char* at, std::uint32_t v) { std::memcpy(at, &v, 4); }

// A narrow hashed string of the given capacity, hash stored.
void PutName(unsigned char* at, const std::string& text, std::size_t capacity)
{
    // A field takes 8 header bytes plus the capacity: 96 bytes for an id of 88 and 128 for a path
    // of 120, which is where the next field of each record starts.
    const std::size_t length = std::min(text.size(), capacity - 1);
    Put16(at, static_cast<std::uint16_t>(length));
    Put16(at + 2, static_cast<std::uint16_t>(capacity));
    // Hashed over the bytes actually stored, after the cut, so that the hash agrees with the text
    // in the field.
    Put16(at + 4, misc::CHashedString::HashOf(1, text.data(), length));
    Put16(at + 6, 0);
    std::memcpy(at + 8, text.data(), length);
    at[8 + length] = 0;
}

// Computes the total size first, allocates once, then fills the sections front to back. The size
// sum and the write positions use the same record sizes; a change to one must be made in the other
// or the writes leave the block.
bool Layout(Builder& b, std::vector<unsigned char>& image)
{
    const std::size_t S = b.surfaces.size();
    const std::size_t G = b.groups.size();
    const std::size_t N = b.images.size();

    std::vector<int> order(S);
    for (std::size_t i = 0; i < S; ++i) order[i] = static_cast<int>(i);
    // Sorts positions and not the surfaces themselves, because images hold declaration positions.
    // The stable sort keeps repeated paths in document order.
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return b.surfaces[x].path < b.surfaces[y].path; });
    std::vector<std::uint32_t> surfaceOffset(S);

    const std::uint64_t groupsStart = kTextureHeaderSize + std::uint64_t(kSurfaceRecordSize) * S;
    const std::uint64_t indexStart = groupsStart + std::uint64_t(kGroupRecordSize) * G;
    std::uint64_t total = indexStart + std::uint64_t(kIndexEntrySize) * N;
    for (const auto& [id, rec] : b.images) total += kImageRecordSize + kPartRectSize * rec.parts.size();
    // Summed in 64 bits, so the test sees the true size before anything is narrowed to a 32-bit
    // offset.
    if (total > std::numeric_limits<std::uint32_t>::max() || S > 0xFFFFFFFFu || N > 0xFFFFFFFFu) {
        CLog::Instance().Write(kTextureLogChannel, CLog::Error,
                               "Textures description \"%s\" is too large for a table image", b.source);
        return false;
    }
    // The zero fill supplies the unused tail of names and of the duration and sequence arrays.
    image.assign(static_cast<std::size_t>(total), 0);
    unsigned char* base = image.data();
    Put32(base, kTextureTableMagic);
    Put32(base + 4, static_cast<std::uint32_t>(S));
    Put32(base + 8, static_cast<std::uint32_t>(G));
    Put32(base + 12, static_cast<std::uint32_t>(N));

    for (std::size_t rank = 0; rank < S; ++rank) {
        const SurfaceState& s = b.surfaces[order[rank]];
        const std::size_t at = kTextureHeaderSize + kSurfaceRecordSize * rank;
        // Maps declaration position to final offset. Paths "b" then "a" give "a" offset 16 and "b"
        // 152, so surfaceOffset is 152, 16.
        surfaceOffset[order[rank]] = static_cast<std::uint32_t>(at);
        PutName(base + at, s.path, kSurfacePathCapacity);
        Put16(base + at + 128, s.width);
        Put16(base + at + 130, s.height);
        Put16(base + at + 132, s.format);
        Put16(base + at + 134, s.flags);
    }
    auto groupOffset = [&](int g) -> std::uint32_t {
        // Offset 0 is the header, so it can mean "none" without clashing with a record. With 3
        // surfaces the groups start at 424 and group 2 lies at 632.
        return g < 0 ? 0 : static_cast<std::uint32_t>(groupsStart + kGroupRecordSize * std::size_t(g));
    };
    for (std::size_t g = 0; g < G; ++g) {
        unsigned char* at = base + groupOffset(static_cast<int>(g));
        PutName(at, b.groups[g].id, kTextureIdCapacity);
        Put32(at + 96, b.groups[g].flags);
        Put32(at + 100, groupOffset(b.groups[g].parent));
    }

    std::size_t entry = static_cast<std::size_t>(indexStart);
    // The image records begin right behind the index; next moves by a varying amount because each
    // record carries its own parts.
    std::size_t next = static_cast<std::size_t>(indexStart + kIndexEntrySize * N);
    for (const auto& [id, rec] : b.images) {
        const std::uint32_t group = groupOffset(rec.group);
        PutName(base + entry, id, kTextureIdCapacity);
        Put32(base + entry + 96, static_cast<std::uint32_t>(next));
        Put32(base + entry + 100, group);
        entry += kIndexEntrySize;

        unsigned char* r = base + next;
        PutName(r, id, kTextureIdCapacity);
        Put32(r + 96, rec.mode);
        // The image gets a copy of its own group's flags; those of outer groups are not merged in.
        Put32(r + 100, rec.group < 0 ? 0 : b.groups[rec.group].flags);
        Put16(r + 104, rec.width);
        Put16(r + 106, rec.height);
        for (std::size_t i = 0; i < rec.durations.size(); ++i) Put16(r + 108 + 2 * i, std::uint16_t(rec.durations[i]));
        // The -1 end mark is written only when there is room. With 32 durations it would land at
        // byte 172, on the first sequence entry.
        if (rec.durations.size() < kMaxFrames) Put16(r + 108 + 2 * rec.durations.size(), 0xFFFF);
        for (std::size_t i = 0; i < rec.sequence.size(); ++i) r[172 + i] = rec.sequence[i];
        // Likewise, after 32 sequence entries the 255 mark would fall on byte 204, the group
        // offset.
        if (rec.sequence.size() < kMaxFrames) r[172 + rec.sequence.size()] = 255;
        Put32(r + 204, group);
        Put32(r + 208, rec.surface < 0 ? 0 : surfaceOffset[rec.surface]);
        r[212] = rec.cols;
        r[213] = rec.rows;
        r[214] = static_cast<std::uint8_t>(rec.durations.size());
        r[215] = static_cast<std::uint8_t>(rec.sequence.size());
        Put16(r + 216, static_cast<std::uint16_t>(rec.totalTime));
        Put16(r + 218, static_cast<std::uint16_t>(rec.parts.size()));
        for (std::size_t i = 0; i < rec.parts.size(); ++i)
            std::memcpy(r + kImageRecordSize + kPartRectSize * i, &rec.parts[i], kPartRectSize);
        // Must equal what the size sum counted for this image: 4 parts take 220 + 64 = 284 bytes.
        next += kImageRecordSize + kPartRectSize * rec.parts.size();
    }
    return true;
}

} // namespace

// Runs the parse to its end before Layout, since surface offsets depend on every declared path.
// The builder and its state are local, so calls share nothing through it.
bool BuildTextureTableImage(const char* xml, std::size_t length, std::vector<unsigned char>& image,
                            TextureSizeReader reader, const char* source)
{
    // Cleared before parsing, so a malformed text leaves no earlier image in the caller's vector.
    image.clear();
    Builder b;
    b.reader = reader;
    b.source = source ? source : "";
    if (!xml || !core::ParseXml(xml, length, &b, OnStart, OnAttribute, nullptr, OnEnd, nullptr)) {
        CLog::Instance().Write(kTextureLogChannel, CLog::Error, "Textures description \"%s\" is malformed", b.source);
        return false;
    }
    if (!Layout(b, image)) {
        image.clear();
        return false;
    }
    return true;
}

} // namespace vx::graphics
