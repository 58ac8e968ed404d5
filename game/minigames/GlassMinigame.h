#pragma once
// The stained-glass window, registered as "glass": 28 pieces that the player
// colours with the four brushes the hand carries, so that no two
// neighbouring pieces share a colour. A piece shows its colour through one
// of its four images "m_n", "y_n", "r_n", "g_n" (the others hidden); which
// pieces neighbour comes from "properties/glass_minigame.xml", each pair
// listed under both pieces. The level's scripts hand the brushes out at the
// areas "m_area" to "g_area"; the puzzle never consumes a press. Nothing is
// saved.
#include "game/play/minigame/Minigame.h"
#include "sound/SoundPlayer.h"

#include <array>
#include <memory>
#include <vector>

namespace ka {
class CImageObject;
} // namespace ka

namespace game {

class CGlassPiece {
public:
    static constexpr int kColorCount = 4;
    // The brushes' hint texts, in the order of the colour indices.
    static constexpr std::array<const char*, kColorCount> kColorKeys = {"m", "y", "r", "g"};
    // A blinking piece pulses between full alpha and this, at kPulseSpeed a second.
    static constexpr float kLowLevel = 0.6f;
    static constexpr float kPulseSpeed = 0.75f;

    // The colour images in the order of kColorKeys.
    CGlassPiece(int id, const std::array<ka::CImageObject*, kColorCount>& images);

    // Shows the key's image in place of the current one; a key that is none
    // of the four is refused (false) and changes nothing.
    bool SetColor(const char* key);
    // Coloured, and no listed neighbour has the same colour.
    bool IsColoredCorrectly() const;
    // With spread, switching on takes the same-coloured neighbours along.
    void SetBlinking(bool on, bool spread);
    // Neither the piece itself nor one listed already.
    void AddNeighbour(CGlassPiece* piece);
    // The "m" image's own test, shown or hidden.
    bool HitTest(const vx::misc::IntVector& point) const;
    void Update(float dt);
    void DrawHighlight(vx::graphics::CRenderer& renderer);

    int GetId() const { return m_Id; }
    int GetColorIndex() const { return m_ColorIndex; }
    ka::CImageObject* GetImage(int colorIndex) const { return m_Images[static_cast<std::size_t>(colorIndex)]; }
    // The image of the current colour; null while uncoloured.
    ka::CImageObject* GetShownImage() const;
    const std::vector<CGlassPiece*>& GetNeighbours() const { return m_Neighbours; }
    bool IsBlinking() const { return m_Blinking; }
    bool IsHighlighted() const { return m_Highlighted; }
    void SetHighlighted(bool on) { m_Highlighted = on; }
    float GetLevel() const { return m_Level; }

private:
    int m_Id;
    int m_ColorIndex = -1;
    std::array<ka::CImageObject*, kColorCount> m_Images;
    std::vector<CGlassPiece*> m_Neighbours;
    bool m_Highlighted = false;
    bool m_Blinking = false;
    bool m_FadingDown = false;
    float m_Level = 1.0f;
};

class CGlassMinigame : public CMinigame {
public:
    static constexpr const char* kTypeName = "glass";
    static constexpr const char* kFile = "properties/glass_minigame.xml";
    static constexpr const char* kBrushSound = "33_33_m_i_vitraghi_paintbrush";
    static constexpr int kPieceCount = 28;

    CGlassMinigame();
    ~CGlassMinigame() override;

    void Init() override;
    // Finishes with the pieces as they are.
    void Solve() override;
    void Update() override;
    void Draw(vx::graphics::CRenderer& renderer) override;
    bool OnPointerDown(const vx::misc::IntVector& point) override;
    bool OnPointerUp(const vx::misc::IntVector&) override { return true; }
    bool OnPointerMove(const vx::misc::IntVector& point) override;
    // A brush goes back to its area by leaving the inventory; anything else
    // goes back the hand's way.
    bool OnPutBack() override;
    ka::CSceneObject* GetForegroundObject() override;

    // Every piece coloured and none sharing its colour with a listed
    // neighbour; on the way one clashing piece, drawn at random, blinks.
    bool CheckSolved();

    // Piece n (1 to 28).
    CGlassPiece& GetPiece(int id) { return *m_Pieces[static_cast<std::size_t>(id - 1)]; }
    const CGlassPiece* GetHovered() const { return m_Hovered; }
    // One of the four known brushes' names.
    static bool IsBrush(const char* name);

private:
    void ReadNeighbours();

    std::vector<std::unique_ptr<CGlassPiece>> m_Pieces;
    CGlassPiece* m_Hovered = nullptr;
    ka::CImageObject* m_Front = nullptr;
    vx::sound::TSoundPlayer m_BrushSound;
};

} // namespace game
