// The XML builder of the clip table. A source holds "Clip" elements; each
// holds one element per track ("image", "text", "particle", "clip", and
// "path" as a child of a root "Clip"), and each track its points ("kp", "sd",
// "kpid", "p"). Everything is carried in attributes.
//
// Each track's arrays are collected apart and laid out when the track ends,
// so points in any order land in their own arrays. A clip that breaks a limit
// (255 points of a kind, a record of 4 MiB) or whose structure is wrong is
// refused with a log line; the clips around it are kept.
#include "anim/ClipTable.h"

#include "anim/ValueText.h"
#include "core/diag/MessageBox.h"
#include "core/log/Log.h"
#include "core/text/Ascii.h"
#include "core/text/TextConversions.h"
#include "core/xml/XmlReader.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace vx::misc::anim {

using core::CLog;

namespace {

// Stores text in a fixed name field with its hash computed first. N appears only inside sizeof,
// where it can't be deduced, so callers name it, as for the track text, or use the ClipNameField
// overload.
template <std::size_t N>
void SetName(TNameField<sizeof(THashedString<char, N>)>& field, std::string_view text)
{
    THashedString<char, N> name(text);
    name.ComputeHash();
    field.template Set<N>(name);
}

void SetName(ClipNameField& field, std::string_view text) { SetName<kClipNameCapacity>(field, text); }

// Attribute names match in any letter case, while OnElementStart compares element names exactly:
// "Clip" opens a clip record and "clip" opens a clip-view track.
bool Is(std::string_view name, const char* wanted) { return core::EqualsNoCase(name, wanted); }

// ---- The build context ----

enum ERole : std::uintptr_t { kNone = 0, kClip, kTrack, kKeyPoint, kSoundPoint, kKeyPointId, kPathPoint };

// One open track while its points still arrive. The kind bytes hold the data particular to the
// track's kind and the lists hold its points; nothing reaches the clip's bytes before EndTrack,
// when the counts and the total size are known.
struct TrackBuild {
    ClipTrack header{};
    std::vector<unsigned char> kind;
    std::vector<ClipKeyPoint> keys;
    std::vector<ClipSoundPoint> sounds;
    std::vector<ClipSoundPoint> ids;
    std::vector<ClipPathPoint> points;
    int depth = -1;
};

// The state shared by the XML callbacks. Attributes fill the header and the open track, EndTrack
// appends finished bytes to tracks, and EndClip hands the whole record to clips. At most one clip
// and one track are open at a time, and the depths tell which element opened them.
struct Builder {
    CClipRecordMap* clips = nullptr;
    const char* source = "";
    bool inClip = false;
    // Stays set until the next StartClip, so parsing runs on through the rest of a bad clip while
    // EndTrack and EndClip drop what they get.
    bool refused = false;
    int clipDepth = -1;
    ClipRecord header{};
    std::vector<unsigned char> tracks; // the laid-out tracks of the clip
    int trackCount = 0;                // tracks laid out so far
    bool inTrack = false;
    TrackBuild track;

    const char* ClipId() const { return header.Name.CStr(); }

    void Refuse(const char* why)
    {
        if (!refused)
            CLog::Instance().Write(kAnimLogChannel, CLog::Error, "Clip refused: '%s' in '%s' (%s)", ClipId(), source,
                                   why);
        refused = true;
    }

    // Something of the clip is left out; the clip itself is kept.
    void Skip(const char* what)
    {
        CLog::Instance().Write(kAnimLogChannel, CLog::Warning, "Clip '%s' in '%s': %s ignored", ClipId(), source, what);
    }

    void StartClip(int depth)
    {
        // A clip opened inside another replaces it. The outer one is logged under its own name,
        // which must happen before header is cleared, and resetting refused afterwards lets the
        // inner clip be kept.
        if (inClip) Refuse("a clip starts inside it");
        inClip = true;
        refused = false;
        clipDepth = depth;
        header = ClipRecord{};
        SetName(header.Name, "");
        tracks.clear();
        trackCount = 0;
        inTrack = false;
    }

    void StartTrack(std::uint32_t kind, int depth)
    {
        if (inTrack) {
            Refuse("a track starts inside a track");
            return;
        }
        inTrack = true;
        track = TrackBuild{};
        track.depth = depth;
        ClipTrack& h = track.header;
        h.Kind = kind;
        SetName(h.Name, "");
        SetName(h.PathName, "");
        h.Colour = Color();
        // Sized for zero points, as a path's points are added in EndTrack. The bytes must exist
        // before any attribute arrives, because OnKindAttribute writes into them through typed
        // pointers.
        track.kind.assign(std::size_t(ClipKindDataSize(kind, 0)), 0);
        // Copies a default-constructed ClipName over the zero bytes, so that a name whose
        // attribute is absent is an empty ClipName and not merely zeros.
        auto clearName = [&](std::size_t at) {
            ClipName empty;
            std::memcpy(track.kind.data() + at, &empty, sizeof empty);
        };
        switch (kind) {
        case kTrackImage:
        case kTrackClipView:
        case kTrackParticle: clearName(0); break;
        case kTrackText: {
            clearName(offsetof(TextTrackData, Font));
            clearName(offsetof(TextTrackData, Background));
            ClipText empty;
            std::memcpy(track.kind.data() + offsetof(TextTrackData, Text), &empty, sizeof empty);
            break;
        }
        default: break;
        }
    }

    // Lays the track out after the clip's earlier tracks.
    void EndTrack()
    {
        // Cleared ahead of the early returns, since a track left open would make the next one look
        // nested.
        inTrack = false;
        if (refused) return;
        ClipTrack& h = track.header;
        // A path's points belong to its kind data: they follow PathTrackData directly, with their
        // number in PointCount, and so are counted in track.kind.size() below.
        if (h.Kind == kTrackPath) {
            track.kind[offsetof(PathTrackData, PointCount)] = std::uint8_t(track.points.size());
            const auto* p = reinterpret_cast<const unsigned char*>(track.points.data());
            track.kind.insert(track.kind.end(), p, p + track.points.size() * sizeof(ClipPathPoint));
        }
        // Times may repeat but not fall: 0, 40, 40 passes and 0, 40, 39 is refused. Once the order
        // is proved the first key is the earliest, so testing it alone finds a negative time.
        for (std::size_t i = 1; i < track.keys.size(); ++i) {
            if (track.keys[i].Time < track.keys[i - 1].Time) return Refuse("key points are out of time order");
        }
        if (!track.keys.empty() && track.keys[0].Time < 0) return Refuse("a key point has a negative time");
        // The casts to one byte lose nothing, because AddPoint lets no list grow past
        // kMaxClipPoints, which is 255.
        h.KeyPointCount = std::uint8_t(track.keys.size());
        h.SoundPointCount = std::uint8_t(track.sounds.size());
        h.KeyPointIdCount = std::uint8_t(track.ids.size());
        const std::size_t size = sizeof(ClipTrack) + track.kind.size() + sizeof(ClipKeyPoint) * track.keys.size() +
                                 sizeof(ClipSoundPoint) * (track.sounds.size() + track.ids.size());
        // The 4 is the closing word that EndClip adds, so the sum is the record's size if this
        // track is the last. A record of exactly kClipRecordLimit bytes still passes.
        if (sizeof(ClipRecord) + tracks.size() + size + 4 > kClipRecordLimit) {
            // Tracks of full key points are the usual way there: say how many fit.
            const std::size_t fullTrack =
                sizeof(ClipTrack) + sizeof(ImageTrackData) + sizeof(ClipKeyPoint) * kMaxClipPoints;
            const std::string why = "the clip is larger than 4 MiB at its track " + std::to_string(trackCount + 1) +
                                    "; a clip holds about " + std::to_string(kClipRecordLimit / fullTrack) +
                                    " tracks of 255 key points";
            return Refuse(why.c_str());
        }
        h.Size = std::uint32_t(size);
        // The order is part of the record's layout: no offsets are written here, so the place of
        // each array follows from the sizes and counts ahead of it.
        Append(&h, sizeof h);
        Append(track.kind.data(), track.kind.size());
        Append(track.keys.data(), sizeof(ClipKeyPoint) * track.keys.size());
        Append(track.sounds.data(), sizeof(ClipSoundPoint) * track.sounds.size());
        Append(track.ids.data(), sizeof(ClipSoundPoint) * track.ids.size());
        ++trackCount;
    }

    void Append(const void* data, std::size_t size)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        if (size) tracks.insert(tracks.end(), p, p + size);
    }

    void EndClip()
    {
        inClip = false;
        if (inTrack) Refuse("a track is not closed");
        if (refused) return;
        const std::size_t bytes = sizeof(ClipRecord) + tracks.size() + 4;
        header.Size = std::uint32_t(bytes);
        // The words start at zero and the copies below stop 4 bytes short of the end, so the
        // record closes with a zero word. Using 32-bit words also keeps the record aligned to 4
        // bytes.
        std::vector<std::uint32_t> words(bytes / 4, 0);
        auto* out = reinterpret_cast<unsigned char*>(words.data());
        std::memcpy(out, &header, sizeof header);
        if (!tracks.empty()) std::memcpy(out + sizeof header, tracks.data(), tracks.size());
        ClipName name;
        name.AssignString(header.Name.Name());
        clips->Put(name, std::move(words), bytes);
    }

    // A new point of the open track; false (logged) when it has no room.
    template <typename T>
    T* AddPoint(std::vector<T>& list, const char* message)
    {
        if (!inTrack) {
            Skip("a point outside a track");
            return nullptr;
        }
        if (list.size() >= std::size_t(kMaxClipPoints)) {
            // The box appears at most once per clip, and not at all if the clip was already
            // refused: with 300 key points in a track, the 256th shows it and the other 44 find
            // refused set.
            if (!refused) diag::ShowMessageBox("Message", message);
            Refuse("too many points");
            return nullptr;
        }
        list.emplace_back();
        return &list.back();
    }
};

void OnElementStart(void* user, core::XmlElement* stack, int depth)
{
    auto& b = *static_cast<Builder*>(user);
    core::XmlElement& e = stack[depth];
    const std::string_view name = e.Name();
    // An element that keeps kNone has its attributes and its end ignored by the other callbacks,
    // which is how unknown elements, rejected points and nested tracks are passed over.
    e.user[0] = kNone;
    if (name == "Clip") {
        b.StartClip(depth);
        e.user[0] = kClip;
        return;
    }
    if (!b.inClip) return;
    std::uint32_t kind = 0;
    if (name == "image")
        kind = kTrackImage;
    else if (name == "particle")
        kind = kTrackParticle;
    else if (name == "clip")
        kind = kTrackClipView;
    else if (name == "text")
        kind = kTrackText;
    else if (name == "path" && depth == 1)
        kind = kTrackPath;
    // A "path" deeper than depth 1 leaves kind at 0 and opens no track; the other track names are
    // taken at any depth inside a clip.
    if (kind) {
        b.StartTrack(kind, depth);
        // StartTrack may have refused and left the earlier track open at a smaller depth;
        // comparing depths tells the two apart.
        if (b.inTrack && b.track.depth == depth) e.user[0] = kTrack;
        return;
    }
    if (name == "kp") {
        if (ClipKeyPoint* k =
                b.AddPoint(b.track.keys, "ClipsLoader - clip can't have more than 255 keypoints, aborting")) {
            *k = ClipKeyPoint{}; // every absent attribute is 0, the colour included
            k->Colour = Color(0, 0, 0, 0);
            e.user[0] = kKeyPoint;
        }
    } else if (name == "sd" || name == "kpid") {
        auto& list = name == "sd" ? b.track.sounds : b.track.ids;
        if (ClipSoundPoint* s = b.AddPoint(list, "ClipsLoader - clip can't have more than 255 soundpoints, aborting")) {
            s->KeyTime = 0;
            SetName(s->Name, "");
            e.user[0] = name == "sd" ? kSoundPoint : kKeyPointId;
        }
    } else if (name == "p") {
        // Tested before AddPoint, which checks only that some track is open and would accept a
        // path point in an image track.
        if (!b.inTrack || b.track.header.Kind != kTrackPath) {
            b.Skip("a path point outside a path track");
        } else if (ClipPathPoint* p =
                       b.AddPoint(b.track.points, "ClipsLoader - path can't have more than 255 points, aborting")) {
            *p = ClipPathPoint{};
            e.user[0] = kPathPoint;
        }
    }
}

// Fills the data particular to the track's kind. Each case views the start of t.kind as the struct
// StartTrack sized it for; attributes meant for other kinds match nothing and are ignored.
void OnKindAttribute(TrackBuild& t, std::string_view name, std::string_view value)
{
    unsigned char* kind = t.kind.data();
    switch (t.header.Kind) {
    case kTrackImage:
        if (Is(name, "i_id")) SetName(*reinterpret_cast<ClipNameField*>(kind), value);
        break;
    case kTrackClipView:
        if (Is(name, "clip_id")) SetName(*reinterpret_cast<ClipNameField*>(kind), value);
        break;
    case kTrackParticle: {
        auto& d = *reinterpret_cast<ParticleTrackData*>(kind);
        if (Is(name, "p_id"))
            SetName(d.Emitter, value);
        else if (Is(name, "adv_time"))
            d.AdvanceTime = ValueToInt(value);
        else if (Is(name, "fix_emit"))
            d.FixEmitter = ValueToBool(value);
        else if (Is(name, "scale"))
            d.Scale = ValueToBool(value);
        break;
    }
    case kTrackText: {
        auto& d = *reinterpret_cast<TextTrackData*>(kind);
        if (Is(name, "ft"))
            SetName(d.Font, value);
        else if (Is(name, "tx_fl"))
            d.TextFlags = std::uint32_t(ValueToInt(value));
        else if (Is(name, "bnd"))
            ScanValueFloats(value, d.Box, 4);
        else if (Is(name, "bk"))
            SetName(d.Background, value);
        else if (Is(name, "bk_c"))
            d.BackgroundColor = ValueToColor(value);
        else if (Is(name, "ins"))
            ScanValueFloats(value, d.Insets, 4);
        else if (Is(name, "tx"))
            SetName<kClipTextCapacity>(d.Text, core::Utf8ToAnsi(value));
        break;
    }
    case kTrackPath:
        if (Is(name, "closed")) kind[offsetof(PathTrackData, Closed)] = ValueToInt(value) != 0;
        break;
    default: break;
    }
}

void OnTrackAttribute(TrackBuild& t, std::string_view name, std::string_view value)
{
    ClipTrack& h = t.header;
    if (Is(name, "id"))
        SetName(h.Name, value);
    else if (Is(name, "snap"))
        h.Snap = ValueToBool(value);
    else if (Is(name, "p"))
        ScanValueVector(value, h.Position);
    else if (Is(name, "py"))
        ScanValueQuad(value, h.Corners);
    else if (Is(name, "a"))
        h.Rotation = ValueToFloat(value);
    else if (Is(name, "c"))
        h.Colour = ValueToColor(value);
    else if (Is(name, "add_b"))
        h.Additive = ValueToBool(value);
    else if (Is(name, "flip"))
        h.Flags = std::uint32_t(ValueToInt(value));
    else if (Is(name, "uflags"))
        h.UserFlags = std::uint32_t(ValueToInt(value));
    else if (Is(name, "vis"))
        h.Visible = ValueToBool(value);
    else if (Is(name, "at"))
        h.PlayMode = ValueToInt(value);
    else if (Is(name, "ad"))
        h.Direction = ValueToInt(value);
    else if (Is(name, "path"))
        SetName(h.PathName, value);
    OnKindAttribute(t, name, value);
}

void OnAttribute(void* user, core::XmlElement* stack, int depth, std::string_view name, std::string_view value, bool)
{
    auto& b = *static_cast<Builder*>(user);
    // The role set by OnElementStart picks the target. For points, back() is the element's own
    // entry, because the role is given only after the entry was added and attributes come before
    // the next element starts.
    switch (stack[depth].user[0]) {
    case kClip:
        if (Is(name, "id"))
            SetName(b.header.Name, value);
        else if (Is(name, "absolute_transform"))
            b.header.Flags |= value == "true" ? kClipAbsoluteTransform : 0;
        else if (Is(name, "x"))
            b.header.X = ValueToFloat(value);
        else if (Is(name, "y"))
            b.header.Y = ValueToFloat(value);
        else if (Is(name, "w"))
            b.header.Width = ValueToFloat(value);
        else if (Is(name, "h"))
            b.header.Height = ValueToFloat(value);
        break;
    case kTrack: OnTrackAttribute(b.track, name, value); break;
    case kKeyPoint: {
        ClipKeyPoint& k = b.track.keys.back();
        if (Is(name, "t"))
            k.Time = ValueToInt(value);
        else if (Is(name, "itpl"))
            k.Interpolate = ValueToBool(value);
        else if (Is(name, "p"))
            ScanValueVector(value, k.Position);
        else if (Is(name, "k"))
            k.PathPosition = ValueToFloat(value);
        else if (Is(name, "py"))
            ScanValueQuad(value, k.Corners);
        else if (Is(name, "a"))
            k.Rotation = ValueToFloat(value);
        else if (Is(name, "c"))
            k.Colour = ValueToColor(value);
        else if (Is(name, "fl"))
            k.Flags = std::uint32_t(ValueToInt(value));
        else if (Is(name, "cf"))
            k.EmissionFlags = std::uint32_t(ValueToInt(value));
        break;
    }
    case kSoundPoint:
    case kKeyPointId: {
        ClipSoundPoint& s = stack[depth].user[0] == kSoundPoint ? b.track.sounds.back() : b.track.ids.back();
        if (Is(name, "k"))
            s.KeyTime = ValueToInt(value);
        else if (Is(name, "id"))
            SetName(s.Name, value);
        break;
    }
    case kPathPoint: {
        ClipPathPoint& p = b.track.points.back();
        if (Is(name, "p1"))
            ScanValueVector(value, p.OutHandle);
        else if (Is(name, "p2"))
            ScanValueVector(value, p.InHandle);
        else if (Is(name, "a"))
            ScanValueVector(value, p.Anchor);
        break;
    }
    default: break;
    }
}

void OnElementEnd(void* user, core::XmlElement* stack, int depth)
{
    auto& b = *static_cast<Builder*>(user);
    switch (stack[depth].user[0]) {
    case kClip:
        // With a clip at depth 1 inside one at depth 0, clipDepth becomes 1 and the inner end
        // stores the inner clip; the outer end then finds inClip false and does nothing.
        if (b.inClip && depth == b.clipDepth) b.EndClip();
        break;
    case kTrack:
        if (b.inTrack && depth == b.track.depth) b.EndTrack();
        break;
    default: break;
    }
}

} // namespace

bool BuildClipRecords(const char* xml, std::size_t length, CClipRecordMap& clips, const char* source)
{
    Builder b;
    b.clips = &clips;
    b.source = source ? source : "";
    // Clips enter the map as each one ends, so after a parse error the complete clips before it
    // are already in `clips` although the result is false.
    const bool parsed = core::ParseXml(xml, length, &b, OnElementStart, OnAttribute, nullptr, OnElementEnd, nullptr);
    if (b.inClip) b.Refuse("the clip is not closed");
    return parsed;
}

} // namespace vx::misc::anim
