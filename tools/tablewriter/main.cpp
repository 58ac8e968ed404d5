// vx-tablewriter [--warnings-as-errors] <content folder>: builds the binary
// images of the sound, clip and particle tables from their XML sources in the
// folder and writes them beside them ("properties/sounds.bindump",
// "properties/clips.bindump", "properties/particles.bindump"). Images left
// from an earlier run are removed first, so the tables are always built from
// the XML. A sound whose file is missing, and a track of "properties/music.xml"
// that names no sound, are errors: the sound table is then not written.
#include "anim/ClipTable.h"
#include "anim/ParticleTable.h"
#include "core/pack/PackFileSystem.h"
#include "core/settings/SettingsGroup.h"
#include "platform/FileSystem.h"
#include "sound/SoundTable.h"
#include "tools/ContentTool.h"

#include <cstdio>
#include <set>
#include <string>

namespace {

constexpr const char* kMusicXml = "properties/music.xml";

// Every sound's file is there, and every track of the music lists names a sound.
void CheckSounds(const std::string& folder, const vx::sound::CSoundDeclarationTable& sounds, tools::CReport& report)
{
    std::string xml;
    vx::platform::ReadWholeFile(folder + vx::sound::kSoundTableXml, xml);
    std::set<std::string, std::less<>> ids;
    const vx::core::CPackFileSystem& files = vx::core::CPackFileSystem::Instance();
    for (std::uint32_t i = 0; i < sounds.GetCount(); ++i) {
        vx::sound::SoundDeclaration sound;
        if (!sounds.ReadRecord(i, sound)) continue;
        ids.insert(sound.id.CStr());
        if (!files.Exists(sound.fileName.CStr()))
            report.Say(true, tools::LineOf(xml, "id", sound.id.CStr()), "the file \"%s\" of the sound '%s' is missing",
                       sound.fileName.CStr(), sound.id.CStr());
    }
    std::string music;
    if (!vx::platform::ReadWholeFile(folder + kMusicXml, music)) return;
    const std::string path = folder + kMusicXml;
    report.SetPath(path.c_str());
    vx::core::CSettingsGroup document;
    if (!tools::CheckXmlSource("vx-tablewriter", path.c_str(), music) || !document.ParseXmlText(music)) {
        report.Say(true, 0, "not read: it is not well-formed");
        return;
    }
    const vx::core::SettingsKey track("track"), name("name");
    const auto walk = [&](const vx::core::CSettingsGroup& group, const auto& self) -> void {
        for (const auto& child : group.GetChildren()) {
            if (child->GetName() == track && !ids.contains(child->GetValue(name)))
                report.Say(true, child->GetSourceLine(), "the track '%s' names no sound of %s",
                           child->GetValue(name).c_str(), vx::sound::kSoundTableXml);
            self(*child, self);
        }
    };
    walk(document, walk);
}

} // namespace

int main(int argc, char** argv)
{
    const bool warningsAsErrors = tools::TakeWarningsAsErrors(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: vx-tablewriter [%s] <content folder>\n", tools::kWarningsAsErrors);
        return 2;
    }
    std::string folder = argv[1];
    if (folder.back() != '/') folder += '/';
    if (!vx::platform::SetCurrentFolder(folder)) {
        std::fprintf(stderr, "vx-tablewriter: no folder %s\n", argv[1]);
        return 1;
    }
    for (const char* image :
         {vx::sound::kSoundTableBinary, vx::misc::anim::kClipBinaryFile, vx::misc::anim::kParticleBinaryFile})
        vx::platform::RemoveFile(folder + image);
    vx::core::CPackFileSystem::Init(folder.c_str(), "");

    vx::sound::CSoundDeclarationTable sounds;
    const std::string soundsXml = folder + vx::sound::kSoundTableXml;
    tools::CReport report("vx-tablewriter", soundsXml.c_str(), warningsAsErrors);
    std::string xml;
    if (vx::platform::ReadWholeFile(soundsXml, xml) && !tools::CheckXmlSource("vx-tablewriter", soundsXml.c_str(), xml))
        return 1;
    const bool loaded = sounds.Load();
    if (loaded) CheckSounds(folder, sounds, report);
    if (!report.Passes(vx::sound::kSoundTableBinary)) return 1;
    if (!loaded || !sounds.WriteBinary()) {
        std::fprintf(stderr, "vx-tablewriter: cannot build %s from %s\n", vx::sound::kSoundTableBinary,
                     vx::sound::kSoundTableXml);
        return 1;
    }
    vx::misc::anim::CClipTable& clips = vx::misc::anim::CClipTable::Instance();
    clips.BuildFromXml();
    if (!clips.Save()) {
        std::fprintf(stderr, "vx-tablewriter: cannot write %s\n", vx::misc::anim::kClipBinaryFile);
        return 1;
    }
    vx::misc::anim::CParticleTable& particles = vx::misc::anim::CParticleTable::Instance();
    particles.BuildFromXml();
    if (!particles.WriteImage()) {
        std::fprintf(stderr, "vx-tablewriter: cannot write %s\n", vx::misc::anim::kParticleBinaryFile);
        return 1;
    }
    std::printf("vx-tablewriter: %u sounds, %u clips, %u particle effects\n", sounds.GetCount(), clips.GetCount(),
                particles.GetCount());
    return 0;
}
