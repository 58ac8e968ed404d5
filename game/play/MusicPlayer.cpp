/*
 * Owns the single music player and keeps its music name across saves. Instance returns null before
 * Create and after Destroy, so callers must check it.
 */
#include "game/play/MusicPlayer.h"

#include "game/play/StandIn.h"

#include <memory>

namespace game {

namespace {
std::unique_ptr<CMusicPlayer> g_Instance;
bool g_Said = false;
void Say() { SayOnce(g_Said, "CMusicPlayer: stand-in, no music plays"); }
} // namespace

void CMusicPlayer::Create()
{
    if (!g_Instance) g_Instance = std::make_unique<CMusicPlayer>();
}

void CMusicPlayer::Destroy() { g_Instance.reset(); }

CMusicPlayer* CMusicPlayer::Instance() { return g_Instance.get(); }

void CMusicPlayer::SetMusic(const char* name) { m_MusicName = name ? name : ""; }

void CMusicPlayer::RestartMusic() { Say(); }

void CMusicPlayer::Update(float) { Say(); }

void CMusicPlayer::SetLoopSound(bool, const char*, const char*, bool, bool) { Say(); }

// Must match what Save writes: one name field plus the four bytes of the integer.
std::int32_t CMusicPlayer::GetSaveBytes() const { return static_cast<std::int32_t>(ka::kSavedNameSize) + 4; }

void CMusicPlayer::Save(ka::CSaveWriter& writer) const
{
    writer.WriteName(ka::KeyString(m_MusicName.c_str()));
    writer.WriteInt32(0);
}

bool CMusicPlayer::Load(ka::CSaveReader& reader)
{
    const ka::KeyString name = reader.ReadName();
    // Read only to step past the integer that Save writes after the name.
    reader.ReadInt32();
    // A failed read returns before SetMusic, so the current name stays.
    if (reader.Failed()) return false;
    SetMusic(name.CStr());
    return true;
}

} // namespace game
