#pragma once
// The particle table: every particle effect, declared once by name, as an
// array of 384-byte records sorted by name. Read at start-up from
// "properties/particles.bindump" through the pack (used in place), or, when
// that file is missing, built in memory from the loose XML sources
// "properties/particle.xml" or "properties/particles/*.xml". Read-only once
// loaded.
//
// An image with the wrong magic or a count that disagrees with its size is
// refused whole (a log line saying why, then the version message); a record
// whose name or texture name is damaged is refused alone with a log line
// that names it, and Find passes it by.
//
//   0   magic 0x01524150 ("PAR", version 1)
//   4   record count N
//   8   N records, ascending by name (characters as unsigned bytes)
#include "anim/ClipRecords.h"
#include "anim/TableImage.h"
#include "core/math/Color.h"
#include "core/math/Vector.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vx::misc::anim {

inline constexpr std::uint32_t kParticleTableMagic = 0x01524150u; // "PAR" 1
inline constexpr int kParticleTableVersion = 1;
inline constexpr const char* kParticleBinaryFile = "properties/particles.bindump";
inline constexpr const char* kParticleXmlFile = "properties/particle.xml";
inline constexpr const char* kParticleSourcePattern = "properties/particles/*.xml";
inline constexpr const char* kParticleLogChannel = "particle";

// One emitter; the fields carry the names of their XML attributes.
struct ParticleDeclaration {
    ClipNameField id;
    FloatVector pos;
    float direction;
    float spread;
    float start_speed_max;
    float start_speed_min;
    float rad_acc_max;
    float rad_acc_min;
    float tang_acc_max;
    float tang_acc_min;
    float grav_max;
    float grav_min;
    float wind_max;
    float wind_min;
    float life_time_max;
    float life_time_min;
    std::int32_t max_life_particles;
    float emission;
    float reserved;
    float system_life_time;
    std::int32_t flags;
    float wind_direction;
    std::int32_t emiter_type;
    FloatVector emiter_size;
    float emiter_angle;
    float spin[5]; // start, middle, end, start variation, random addition
    float size[5];
    Color start_color;
    Color mid_color;
    Color end_color;
    Color var_color;
    Color base_var_color;
    FloatVector wind; // computed by the particle system
    ClipNameField tex_id;

    // The defaults of a record built from XML.
    static ParticleDeclaration Default();
};

static_assert(sizeof(ParticleDeclaration) == 384);
static_assert(offsetof(ParticleDeclaration, pos) == 96);
static_assert(offsetof(ParticleDeclaration, life_time_min) == 156);
static_assert(offsetof(ParticleDeclaration, max_life_particles) == 160);
static_assert(offsetof(ParticleDeclaration, reserved) == 168);
static_assert(offsetof(ParticleDeclaration, flags) == 176);
static_assert(offsetof(ParticleDeclaration, emiter_size) == 188);
static_assert(offsetof(ParticleDeclaration, spin) == 200);
static_assert(offsetof(ParticleDeclaration, size) == 220);
static_assert(offsetof(ParticleDeclaration, start_color) == 240);
static_assert(offsetof(ParticleDeclaration, base_var_color) == 272);
static_assert(offsetof(ParticleDeclaration, wind) == 280);
static_assert(offsetof(ParticleDeclaration, tex_id) == 288);

// The records of one XML source text, appended to `records`; `source` names
// it in log lines. False when the text is not well-formed.
bool BuildParticleRecords(const char* xml, std::size_t length, std::vector<ParticleDeclaration>& records,
                          const char* source);

class CParticleTable {
public:
    static CParticleTable& Instance();

    CParticleTable() = default;
    ~CParticleTable();
    CParticleTable(const CParticleTable&) = delete;
    CParticleTable& operator=(const CParticleTable&) = delete;

    // Always true; a damaged image leaves the table empty with the message.
    bool Load();
    // The record of that name, or null.
    const ParticleDeclaration* Find(const CHashedString& name) const;
    const ParticleDeclaration* Find(const char* name) const;
    void Release();
    // Writes an image built from XML to "properties/particles.bindump".
    bool WriteImage() const;

    // Takes an image in memory (copied); false with the message when refused
    // whole.
    bool LoadFromMemory(const void* data, std::size_t size);
    void BuildFromXml();

    std::uint32_t GetCount() const { return m_Count; }
    const ParticleDeclaration* GetRecords() const { return m_Records; }
    // A record that failed its checks (its fields must not be read).
    bool IsRefused(std::uint32_t index) const;
    const unsigned char* GetImage() const { return m_Image.Data(); }
    std::uint32_t GetImageSize() const { return m_Image.Size(); }

private:
    bool Attach(const char* source);
    void ShowFormatMessage(std::uint32_t firstWord) const;

    CTableImage m_Image;
    const ParticleDeclaration* m_Records = nullptr;
    std::uint32_t m_Count = 0;
    std::vector<std::uint8_t> m_Valid; // per record
};

} // namespace vx::misc::anim
