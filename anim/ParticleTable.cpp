/*
 * Fills the table of particle declarations and finds records in it by name. A packed image is
 * taken whole and checked in place by Attach; with no packed file, XML sources are parsed into a
 * vector, sorted and laid out in the same image format. Both ways end in m_Image holding the
 * bytes, m_Records pointing into them and one m_Valid byte per record, so these change together
 * and a Release comes before each load. Find then searches by halves, which depends on the records
 * being in ascending name order.
 */
#include "anim/ParticleTable.h"

#include "anim/ValueText.h"
#include "core/diag/MessageBox.h"
#include "core/files/Files.h"
#include "core/files/MappedFiles.h"
#include "core/log/Log.h"
#include "core/pack/PackFileSystem.h"
#include "core/text/Utf.h"
#include "core/xml/XmlReader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace vx::misc::anim {

using core::CLog;

namespace {

// Values are read from a copy of at most this many characters.
constexpr std::size_t kValueLimit = 255;

// The hash is computed before the name goes into the field, just as Find computes one for a key
// given as text.
void SetName(ClipNameField& field, std::string_view text)
{
    ClipName name(text);
    name.ComputeHash();
    field.Set(name);
}

// State shared by the XML callbacks. The vector belongs to the caller. `current` is true only
// while the element opened last is a particle, so attributes of other elements change no record.
struct Collector {
    std::vector<ParticleDeclaration>* records = nullptr;
    bool current = false;
};

void OnElementStart(void* user, core::XmlElement* stack, int depth)
{
    // A particle element is taken at any depth. The record is pushed here, before its attributes
    // are handled, because OnAttribute writes to the last record of the vector.
    auto& c = *static_cast<Collector*>(user);
    c.current = stack[depth].Name() == "particle";
    if (c.current) c.records->push_back(ParticleDeclaration::Default());
}

void OnAttribute(void* user, core::XmlElement*, int, std::string_view name, std::string_view value, bool)
{
    // Fills the newest record from one attribute. An attribute that is absent leaves the value
    // from Default(), and an unknown name is ignored. The fields `reserved` and `wind` have no
    // attribute here.
    auto& c = *static_cast<Collector*>(user);
    if (!c.current) return;
    if (value.size() > kValueLimit) value = value.substr(0, kValueLimit);
    ParticleDeclaration& d = c.records->back();
    struct FloatField {
        const char* name;
        float ParticleDeclaration::*field;
    };
    // Plain float attributes go through this table of member pointers; a new one needs only a row.
    // Names that need another conversion fall through to the chain below.
    static const FloatField floats[] = {
        {"direction", &ParticleDeclaration::direction},
        {"spread", &ParticleDeclaration::spread},
        {"start_speed_max", &ParticleDeclaration::start_speed_max},
        {"start_speed_min", &ParticleDeclaration::start_speed_min},
        {"rad_acc_max", &ParticleDeclaration::rad_acc_max},
        {"rad_acc_min", &ParticleDeclaration::rad_acc_min},
        {"tang_acc_max", &ParticleDeclaration::tang_acc_max},
        {"tang_acc_min", &ParticleDeclaration::tang_acc_min},
        {"grav_max", &ParticleDeclaration::grav_max},
        {"grav_min", &ParticleDeclaration::grav_min},
        {"wind_max", &ParticleDeclaration::wind_max},
        {"wind_min", &ParticleDeclaration::wind_min},
        {"life_time_max", &ParticleDeclaration::life_time_max},
        {"life_time_min", &ParticleDeclaration::life_time_min},
        {"emission", &ParticleDeclaration::emission},
        {"system_life_time", &ParticleDeclaration::system_life_time},
        {"wind_direction", &ParticleDeclaration::wind_direction},
        {"emiter_angle", &ParticleDeclaration::emiter_angle},
    };
    for (const FloatField& f : floats) {
        if (name == f.name) {
            d.*f.field = ValueToFloat(value);
            return;
        }
    }
    if (name == "id")
        SetName(d.id, value);
    else if (name == "tex_id")
        SetName(d.tex_id, value);
    else if (name == "pos")
        ScanValueVector(value, d.pos);
    else if (name == "emiter_size")
        ScanValueVector(value, d.emiter_size);
    else if (name == "max_life_particles")
        d.max_life_particles = ValueToInt(value);
    else if (name == "flags")
        d.flags = ValueToInt(value);
    else if (name == "emiter_type")
        d.emiter_type = ValueToInt(value);
    else if (name == "spin")
        ScanValueFloats(value, d.spin, 5);
    else if (name == "size")
        ScanValueFloats(value, d.size, 5);
    else if (name == "start_color")
        d.start_color = ValueToColor(value);
    else if (name == "mid_color")
        d.mid_color = ValueToColor(value);
    else if (name == "end_color")
        d.end_color = ValueToColor(value);
    else if (name == "var_color")
        d.var_color = ValueToColor(value);
    else if (name == "base_var_color")
        d.base_var_color = ValueToColor(value);
}

// The states of a record after the image was checked.
constexpr std::uint8_t kNameChecked = 1;
// Set only together with kNameChecked: a sound record holds 3, one with only its texture name
// damaged holds 1, and one with a damaged id holds 0.
constexpr std::uint8_t kRecordChecked = 2;

// What is wrong with a name field, or null when it is sound.
const char* NameProblem(const ClipNameField& field)
{
    // Checked() alone decides whether the field is sound; the rest only picks the wording for the
    // log.
    if (field.Checked()) return nullptr;
    // Length and capacity are 16-bit values stored low byte first: bytes 0x20 0x01 read as 32 +
    // 256 = 288.
    const std::size_t length = field.bytes[0] | (field.bytes[1] << 8);
    const std::size_t capacity = field.bytes[2] | (field.bytes[3] << 8);
    if (capacity == 0 || capacity > kClipNameCapacity) return "field is damaged";
    // A length equal to the capacity already counts as over-long.
    if (length >= capacity) return "is over-long";
    return "is not terminated";
}

// The characters a damaged name holds, cut at its cells, for a log line.
std::string PrintableName(const ClipNameField& field)
{
    // The loop is bounded by the field itself because a damaged name may have no terminator.
    // Control characters become '?', so a line break cannot split the log line; bytes from 0x80 up
    // pass unchanged.
    std::string text;
    for (std::size_t i = CHashedString::HeaderSize; i < sizeof(field.bytes) && field.bytes[i] != 0; ++i) {
        const unsigned char c = field.bytes[i];
        text += c < 0x20 || c == 0x7F ? '?' : char(c);
    }
    return text;
}

bool LoadSource(const std::string& path, std::vector<ParticleDeclaration>& records, const char* relative)
{
    // True means the file could be mapped, not that it parsed well: BuildParticleRecords logs
    // malformed text and its result is dropped here. The view is unmapped only after parsing,
    // which reads straight from it.
    std::uint32_t size = 0;
    const void* view = core::MapFileA(path.c_str(), &size);
    if (!view) return false;
    BuildParticleRecords(static_cast<const char*>(view), size, records, relative);
    core::UnmapFile(view);
    return true;
}

} // namespace

ParticleDeclaration ParticleDeclaration::Default()
{
    // The braces zero the whole record, so numbers not set below, such as emission and
    // max_life_particles, stay 0 until an attribute gives them.
    ParticleDeclaration d{};
    SetName(d.id, "");
    SetName(d.tex_id, "");
    d.reserved = 0.0001f;
    d.start_color = d.mid_color = d.end_color = d.var_color = d.base_var_color = Color();
    return d;
}

bool BuildParticleRecords(const char* xml, std::size_t length, std::vector<ParticleDeclaration>& records,
                          const char* source)
{
    // Records are appended while the parser runs, and a failure does not take back those already
    // added.
    Collector c;
    c.records = &records;
    const bool parsed = core::ParseXml(xml, length, &c, OnElementStart, OnAttribute, nullptr, nullptr, nullptr);
    if (!parsed)
        CLog::Instance().Write(kParticleLogChannel, CLog::Warning, "'%s' is not a well-formed particle list",
                               source ? source : "");
    return parsed;
}

CParticleTable& CParticleTable::Instance()
{
    // Created empty on first use; Find returns null until something is loaded.
    static CParticleTable table;
    return table;
}

CParticleTable::~CParticleTable() { Release(); }

void CParticleTable::Release()
{
    // m_Records points into the image, so it must not outlive it. The count and the flags are
    // cleared too, which makes IsRefused true for every index.
    m_Image.Release();
    m_Records = nullptr;
    m_Count = 0;
    m_Valid.clear();
}

void CParticleTable::ShowFormatMessage(std::uint32_t firstWord) const
{
    // The version is the top byte of the first word: 0x01524150 >> 24 gives 1. For an image
    // refused for another reason, that byte is simply whatever the data holds there.
    diag::ShowFormattedMessage("Error",
                               "'properties/particles.bindump' has wrong format version or is corrupted.\n"
                               "Supported format: %i, format in bindump: %i",
                               kParticleTableVersion, int(firstWord >> 24));
}

// The magic and the count against the size (extra bytes short of a record
// are ignored) decide whether the image is taken; then every record's names
// are checked, and a damaged record is refused alone with a log line. The
// records are read in place.
bool CParticleTable::Attach(const char* source)
{
    // Works on the image already in m_Image and expects the table to have been released. The
    // members are set only on success; on refusal the caller shows the message and releases the
    // image.
    const std::uint32_t size = m_Image.Size();
    const std::uint32_t first = m_Image.FirstWord();
    const char* refusal = nullptr;
    char why[96];
    // This test comes first so that the count at byte 4 is read only when the header is complete.
    if (size < 8) {
        refusal = "it is shorter than its header";
    } else if ((first & 0x00FFFFFFu) != (kParticleTableMagic & 0x00FFFFFFu)) {
        refusal = "it is not a particle table";
    } else if (first != kParticleTableMagic) {
        // Only the top byte differs here, so a first word of 0x02524150 is reported as version 2
        // rather than as a foreign file.
        std::snprintf(why, sizeof(why), "its format version is %i", int(first >> 24));
        refusal = why;
    } else if ((size - 8) / sizeof(ParticleDeclaration) != m_Image.WordAt(4)) {
        // Whole records are counted: 776 bytes hold (776 - 8) / 384 = 2, and 1000 bytes also give
        // 2, the rest being ignored. A bare 8-byte header with count 0 is accepted as an empty
        // table.
        std::snprintf(why, sizeof(why), "it counts %u records but holds %u", m_Image.WordAt(4),
                      unsigned((size - 8) / sizeof(ParticleDeclaration)));
        refusal = why;
    }
    if (refusal) {
        CLog::Instance().Write(kParticleLogChannel, CLog::Error, "Particle table refused: '%s' (%s)", source, refusal);
        return false;
    }
    const std::uint32_t count = m_Image.WordAt(4);
    const auto* records = reinterpret_cast<const ParticleDeclaration*>(m_Image.Data() + 8);
    m_Valid.assign(count, 0);
    for (std::uint32_t i = 0; i < count; ++i) {
        const char* idProblem = NameProblem(records[i].id);
        const char* texProblem = NameProblem(records[i].tex_id);
        m_Valid[i] = std::uint8_t((idProblem ? 0 : kNameChecked) | (idProblem || texProblem ? 0 : kRecordChecked));
        if (!idProblem && !texProblem) continue;
        // CStr() is used only on an id that passed its check; a damaged one is printed within its
        // bounds. When both names are damaged, the log line reports the id.
        const std::string name = idProblem ? PrintableName(records[i].id) : std::string(records[i].id.CStr());
        CLog::Instance().Write(kParticleLogChannel, CLog::Error,
                               "Particle refused: '%s' in '%s' (record %u: its %s %s)", name.c_str(), source,
                               unsigned(i), idProblem ? "name" : "texture name", idProblem ? idProblem : texProblem);
    }
    m_Records = records;
    m_Count = count;
    return true;
}

bool CParticleTable::LoadFromMemory(const void* data, std::size_t size)
{
    Release();
    if (!m_Image.TakeCopy(data, size)) {
        CLog::Instance().Write(kParticleLogChannel, CLog::Error, "Particle table refused: 'memory' (it is too large)");
        ShowFormatMessage(m_Image.FirstWord());
        return false;
    }
    // The message needs the first word, so it is shown before Release drops the image.
    if (!Attach("memory")) {
        ShowFormatMessage(m_Image.FirstWord());
        Release();
        return false;
    }
    return true;
}

bool CParticleTable::Load()
{
    Release();
    std::uint32_t size = 0;
    const void* data = core::CPackFileSystem::Instance().Read(kParticleBinaryFile, &size);
    // XML is the fallback only for a file that cannot be read. An image that is present but
    // refused leaves the table empty and does not lead to a build from XML.
    if (!data) {
        BuildFromXml();
        return true;
    }
    m_Image.TakeFromPack(data, size);
    if (!Attach(kParticleBinaryFile)) {
        ShowFormatMessage(m_Image.FirstWord());
        Release();
    }
    return true;
}

void CParticleTable::BuildFromXml()
{
    Release();
    std::vector<ParticleDeclaration> records;
    const std::string folder = core::CPackFileSystem::Instance().Folder();
    // The folder of sources is searched only when the single file cannot be mapped; a malformed
    // single file still counts as found.
    if (!LoadSource(folder + kParticleXmlFile, records, kParticleXmlFile)) {
        std::vector<std::u16string> files;
        core::EnumerateFiles(files, core::Utf8ToUtf16(folder + kParticleSourcePattern).c_str());
        for (const std::u16string& file : files) {
            const std::string path = core::Utf16ToUtf8(file);
            // Skips the folder prefix for the log, which relies on each listed path starting with
            // `folder`.
            LoadSource(path, records, path.c_str() + folder.size());
        }
    }
    // Find must compare in this same order or its search goes astray. The stable sort keeps
    // records of equal name in the order they were read.
    std::stable_sort(records.begin(), records.end(), [](const ParticleDeclaration& a, const ParticleDeclaration& b) {
        return a.id.Name().CompareString(1, b.id.Name()) < 0;
    });
    const std::size_t size = 8 + sizeof(ParticleDeclaration) * records.size();
    // Allocated as 32-bit words to align the records' floats and integers. Header and records are
    // both multiples of 4 bytes, so the division is exact: two records take 776 bytes, or 194
    // words.
    std::unique_ptr<std::uint32_t[]> block(new std::uint32_t[size / 4]);
    block[0] = kParticleTableMagic;
    block[1] = std::uint32_t(records.size());
    if (!records.empty()) std::memcpy(block.get() + 2, records.data(), sizeof(ParticleDeclaration) * records.size());
    m_Image.TakeBuilt(std::move(block), std::uint32_t(size));
    // The pointer is taken from m_Image after the move, since `block` no longer owns the memory.
    m_Records = reinterpret_cast<const ParticleDeclaration*>(m_Image.Data() + 8);
    m_Count = std::uint32_t(records.size());
    // No check is run: the names were written by SetName, so every record is marked sound.
    m_Valid.assign(m_Count, kNameChecked | kRecordChecked);
}

bool CParticleTable::IsRefused(std::uint32_t index) const
{
    // The bounds test comes first and guards the read of m_Valid; an index past the end counts as
    // refused.
    return index >= m_Count || !(m_Valid[index] & kRecordChecked);
}

const ParticleDeclaration* CParticleTable::Find(const CHashedString& name) const
{
    if (!m_Records) return nullptr;
    // A record with a sound id but a damaged texture name still guides the search, yet a match on
    // it returns null.
    const auto found = [&](std::int64_t i) { return IsRefused(std::uint32_t(i)) ? nullptr : &m_Records[i]; };
    std::int64_t low = 0;
    // Signed 64-bit bounds let `high` reach -1, for an empty table or a name before the first
    // record, which ends the loop.
    std::int64_t high = std::int64_t(m_Count) - 1;
    while (high >= low) {
        // With five records, a search for the last one looks at 2, 3 and then 4. Among records of
        // equal name, the one met first is returned, not necessarily the first in the table.
        const std::int64_t middle = (low + high) / 2;
        if (!(m_Valid[std::size_t(middle)] & kNameChecked)) {
            // A damaged name has no place in the order: look at every sound one.
            for (std::uint32_t i = 0; i < m_Count; ++i)
                if ((m_Valid[i] & kNameChecked) && m_Records[i].id.Name().Equals(1, name)) return found(i);
            return nullptr;
        }
        const CHashedString& entry = m_Records[middle].id.Name();
        if (entry.Equals(1, name)) return found(middle);
        if (entry.CompareString(1, name) > 0)
            high = middle - 1;
        else
            low = middle + 1;
    }
    if (low >= 0 && low < std::int64_t(m_Count) && (m_Valid[std::size_t(low)] & kNameChecked) &&
        m_Records[low].id.Name().Equals(1, name))
        return found(low);
    return nullptr;
}

const ParticleDeclaration* CParticleTable::Find(const char* name) const
{
    // A null name is looked up as an empty one.
    ClipName key(name ? name : "");
    key.ComputeHash();
    return Find(key);
}

bool CParticleTable::WriteImage() const { return m_Image.WriteTo(kParticleBinaryFile); }

} // namespace vx::misc::anim
