#pragma once
// The night-lights, registered as "nochniki": sixteen tiles in a 4 by 4 board
// inside sixteen coloured lamps. A press picks a tile up, which then follows
// the pointer; a second press puts it down on the tile under the pointer and
// the two exchange their colours. Every side whose colour meets the same
// colour across it (another tile's side or the lamp it faces) glows; the
// board is solved when all 40 sides glow. The tiles never move: only which
// colour image each side shows changes.
//
// All sixteen groups "gr1" … "gr16" are authored on the spot of the top-left
// tile: a "circle" and per side five colour images and five glows, in the
// colour order g, p, r, y, b; Init moves each to its cell. The lamps
// "light_1" … "light_16" carry their colour as a suffix "_g" … "_b". Nothing
// answers until the 16_Mart_Level_1 scene's nochniki_area loses flag 64.
// Nothing is saved: a loaded game starts from the start colours.
#include "game/minigames/NochnikiBoard.h"
#include "game/minigames/Spline.h"
#include "game/play/minigame/Minigame.h"
#include "sound/SoundPlayer.h"

#include <array>
#include <vector>

namespace ka {
class CImageObject;
} // namespace ka

namespace game {

class CNochniki : public CMinigame {
public:
    static constexpr const char* kTypeName = "nochniki";
    static constexpr const char* kGateScene = "16_Mart_Level_1";
    static constexpr const char* kGateObject = "nochniki_area";
    static constexpr std::uint16_t kGateFlag = 64;
    // Said at a press while the board is dark.
    static constexpr int kLockedText = 507;
    static constexpr const char* kPickSound = "16_nochniki_fishka_in";
    static constexpr const char* kPutSound = "16_nochniki_fishka_out";
    static constexpr int kNone = 100;
    static constexpr int kGlowAlpha = 150;
    // 24 inner sides and 16 lamp sides, two glows each.
    static constexpr std::size_t kAllGlows = 80;
    static constexpr float kLightUpSeconds = 0.2f;
    static constexpr float kGoingOutSeconds = 0.2f;
    static constexpr float kIntroSeconds = 0.5f;
    static constexpr float kPressLockSeconds = 0.3f;

    using Images = std::vector<ka::CImageObject*>;
    struct Tile {
        ka::CImageObject* Circle = nullptr;
        // By side (nochniki::Side), each indexed by colour.
        std::array<Images, nochniki::kSides> Colours;
        std::array<Images, nochniki::kSides> Glows;
        vx::misc::IntVector Offset;
    };
    struct Lamp {
        ka::CImageObject* Image = nullptr;
        int Colour = nochniki::kNoColour;
    };

    CNochniki();
    ~CNochniki() override = default;

    void Init() override;
    ka::CSceneObject* GetHintObject(const char*) override { return nullptr; }
    // The tiles stay as they are.
    void Solve() override;
    void Update() override;
    void Draw(vx::graphics::CRenderer& renderer) override;
    bool OnPointerDown(const vx::misc::IntVector& point) override;
    bool OnPointerMove(const vx::misc::IntVector& point) override;
    bool IsPieceAt(const vx::misc::IntVector& point) override;

    bool IsBuilt() const { return m_Built; }
    bool IsActive() const { return m_Active; }
    bool IsSolved() const { return m_Solved; }
    bool IsPressLocked() const { return m_PressLock; }
    int GetHovered() const { return m_Hovered; }
    int GetPicked() const { return m_Picked; }
    const Tile& GetTile(int t) const { return m_Tiles[static_cast<std::size_t>(t)]; }
    const Lamp& GetLamp(int n) const { return m_Lamps[static_cast<std::size_t>(n)]; }
    // The colour a side shows (the highest when several), kNoColour when none.
    int ShownColour(int tile, int side) const;
    const Images& GetSteady() const { return m_Steady; }
    const Images& GetLightingUp() const { return m_LightingUp; }
    const Images& GetGoingOut() const { return m_GoingOut; }

private:
    bool BuildTiles();
    bool BuildLamps();
    void LayOut();
    void CheckGate();
    // The colour a side is matched for, kNoColour when it is not.
    int MatchedColour(int tile, int side) const;
    // The two glows of a matched side: its own and the facing side's (or
    // the lamp).
    void AddSideGlows(int tile, int side, Images& out, bool skipHeld) const;
    void PlaceTile(int tile, int x, int y);
    int TileAt(const vx::misc::IntVector& at, bool last) const;
    void SwapColours();
    void CollectTileLights(int tile);
    void RecountLights();
    void CheckSolved();

    std::vector<Tile> m_Tiles;
    std::vector<Lamp> m_Lamps;
    bool m_Built = false;
    bool m_GateLogged = false;
    int m_Hovered = kNone;
    int m_Picked = kNone;
    int m_Target = kNone;
    int m_LastPicked = kNone;
    std::array<int, nochniki::kSides> m_PickedColours{};
    std::array<int, nochniki::kSides> m_TargetColours{};
    bool m_Dragging = false;
    vx::misc::IntVector m_Home;
    std::array<int, nochniki::kSides> m_Reach{};
    bool m_Active = false;
    bool m_Solved = false;
    float m_LightUpTimer = 0, m_GoingOutTimer = 0, m_PressLockTimer = 0, m_IntroTimer = 0;
    bool m_PressLock = false, m_LightingUpRunning = false, m_GoingOutRunning = false, m_IntroRunning = false;
    TSplineFunc<float> m_Rise, m_Fade, m_Intro;
    vx::sound::TSoundPlayer m_PutSound;
    vx::sound::TSoundPlayer m_PickSound;
    Images m_Steady, m_LightingUp, m_GoingOut, m_Previous;
};

} // namespace game
