// vx-tablewriter <content folder>: builds the binary images of the sound, clip
// and particle tables from their XML sources in the folder and writes them
// beside them ("properties/sounds.bindump", "properties/clips.bindump",
// "properties/particles.bindump"). Images left from an earlier run are removed
// first, so the tables are always built from the XML.
#include "anim/ClipTable.h"
#include "anim/ParticleTable.h"
#include "core/pack/PackFileSystem.h"
#include "platform/FileSystem.h"
#include "sound/SoundTable.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vx-tablewriter <content folder>\n");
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
    if (!sounds.Load() || !sounds.WriteBinary()) {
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
