#pragma once
// The rosary, registered as "rosary": four strings of four beads along the
// edges of a frame. Each bead slides along its own string only, inside the
// string's area; Init pushes every bead away from home at random and the
// player drags them back. A string whose four beads are all within 15 units
// of home is done: its beads glow, its ok clip shows and a chime plays, and
// it can no longer be touched. The fourth shows "light" and solves the
// puzzle. Presses pick nothing until the police station's rosary area loses
// flag 64; the skip is offered at that moment.
//
// Nothing is saved: a loaded game scrambles the beads afresh.
#include "anim/Clip.h"
#include "core/math/Vector.h"
#include "game/play/minigame/Minigame.h"
#include "sound/SoundPlayer.h"

#include <memory>
#include <vector>

namespace ka {
class CAreaObject;
class CImageObject;
} // namespace ka

namespace game {

class CRosaryMinigame : public CMinigame {
public:
    static constexpr const char* kTypeName = "rosary";
    static constexpr const char* kGatePath = "20_Police_Level_1/rosary_area";
    static constexpr std::uint16_t kGateFlag = 64;
    static constexpr int kStrings = 4;
    static constexpr int kBeadsPerString = 4;
    static constexpr float kHomeDistance = 15.0f;
    static constexpr int kScrambleMoves = 10;
    static constexpr float kScrambleStep = 50.0f;
    // A string area too tight to carry a bead far enough from home would
    // otherwise keep the scramble going for ever.
    static constexpr int kMaxExtraMoves = 100;
    static constexpr float kClipX = 600.0f, kClipY = 450.0f;
    static constexpr const char* kStopSound = "tsok_1";
    static constexpr const char* kDoneSound = "effects_magic_particle_cut_1";
    static constexpr const char* kLight = "light";
    // Said at a press while the gate is shut.
    static constexpr int kLockedText = 506;

    struct Bead {
        explicit Bead(ka::CImageObject& image) : Image(&image), StopSound(kStopSound) {}
        ka::CImageObject* Image;
        bool Sideways = false;
        vx::misc::FloatVector Home;
        ka::CAreaObject* Area = nullptr;
        vx::sound::TSoundPlayer StopSound;
    };
    struct String {
        const char* Name = "";
        bool Done = false;
        vx::misc::anim::CClip OkClip;
        std::vector<Bead*> Beads;
    };

    CRosaryMinigame();
    ~CRosaryMinigame() override;

    void Init() override;
    ka::CSceneObject* GetHintObject(const char*) override { return nullptr; }
    // The beads and "light" stay as they are.
    void Solve() override;
    void Update() override;
    void Draw(vx::graphics::CRenderer& renderer) override;
    bool OnPointerDown(const vx::misc::IntVector& point) override;
    bool OnPointerUp(const vx::misc::IntVector& point) override;
    bool OnPointerMove(const vx::misc::IntVector& point) override;
    bool IsPieceAt(const vx::misc::IntVector& point) override;

    std::size_t GetBeadCount() const { return m_Beads.size(); }
    const Bead& GetBead(std::size_t index) const { return *m_Beads[index]; }
    const String& GetString(int index) const { return *m_Strings[static_cast<std::size_t>(index)]; }
    std::size_t GetStringCount() const { return m_Strings.size(); }
    const Bead* GetDragged() const { return m_Dragged; }
    bool IsGateShut() const;
    bool IsBeadHome(const Bead& bead) const;
    void MoveBead(Bead& bead, int dx, int dy);

private:
    bool CheckString(String& string);
    bool CheckAllStrings();
    // The bead of an unfinished string under the point (of the last such
    // string, when beads of two meet there), or none.
    Bead* BeadAt(const vx::misc::IntVector& at) const;
    void Scramble(Bead& bead);

    std::vector<std::unique_ptr<Bead>> m_Beads;
    std::vector<std::unique_ptr<String>> m_Strings;
    Bead* m_Dragged = nullptr;
    vx::misc::IntVector m_Last;
    ka::CSceneObject* m_Gate = nullptr;
    bool m_Solved = false;
    vx::sound::TSoundPlayer m_DoneSound;
};

} // namespace game
