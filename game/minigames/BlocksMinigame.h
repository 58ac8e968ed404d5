#pragma once
// The sliding bricks, registered as "blocks": bricks lie on a 1200 by 900
// field between fixed walls, and the player drags a brick along its long
// axis until it meets another brick, a wall or the field's edge. Two magic
// bricks must each reach their marked place; within 10 units a magic brick
// snaps onto it and its light shows. The puzzle is solved when both sit on
// their places. Everything is drawn by the scene; the positions live in the
// scene objects (the saved level keeps their flags, not where they were
// dragged).
#include "core/math/Rect.h"
#include "game/play/minigame/Minigame.h"
#include "sound/SoundPlayer.h"

#include <memory>
#include <vector>

namespace ka {
class CAreaObject;
class CScene;
class CImageObject;
} // namespace ka

namespace game {

class CBlocksBrick {
public:
    // The shadow moves with the brick; a magic brick has none.
    CBlocksBrick(ka::CImageObject* image, ka::CImageObject* shadow) : m_Image(image), m_Shadow(shadow) {}
    virtual ~CBlocksBrick() = default;

    // From the image's centre and size, each side truncated.
    vx::misc::IntRect GetRect() const;
    // Wider than tall: moves along x only; otherwise along y only.
    bool IsHorizontal() const;
    void MoveBy(const vx::misc::IntVector& move);
    ka::CImageObject* GetImage() const { return m_Image; }
    ka::CImageObject* GetShadow() const { return m_Shadow; }

private:
    ka::CImageObject* m_Image;
    ka::CImageObject* m_Shadow;
};

class CBlocksMagicBrick : public CBlocksBrick {
public:
    CBlocksMagicBrick(ka::CImageObject* image, ka::CImageObject* place) : CBlocksBrick(image, nullptr), m_Place(place)
    {}

    // Snaps onto the place within the distance and shows the place, the
    // light and not the brick; otherwise the other way round.
    void Check(const ka::CScene& scene);
    bool IsPlaced() const { return m_Placed; }
    ka::CImageObject* GetPlace() const { return m_Place; }

private:
    ka::CImageObject* m_Place;
    bool m_Placed = false;
};

class CBlocksMinigame : public CMinigame {
public:
    static constexpr const char* kTypeName = "blocks";
    static constexpr int kBricks = 21;
    static constexpr int kWalls = 6;
    // The field the bricks slide on, scene units.
    static constexpr vx::misc::IntRect kField{0, 0, 1200, 900};
    // A magic brick closer than this to its place snaps onto it.
    static constexpr float kSnapDistance = 10.0f;
    static constexpr const char* kHitSound = "25_stone_hit";

    CBlocksMinigame();
    ~CBlocksMinigame() override;

    void Init() override;
    // Solved where the bricks stand.
    void Solve() override { OnSolved(false); }
    void Update() override {}
    // Picks the brick under the point; never consumed.
    bool OnPointerDown(const vx::misc::IntVector& point) override;
    // Lets the brick go; always consumed.
    bool OnPointerUp(const vx::misc::IntVector& point) override;
    bool OnPointerMove(const vx::misc::IntVector& point) override;
    bool IsPieceAt(const vx::misc::IntVector& point) override;

    // The wanted move of the brick cut where the field, another brick or a
    // wall stops it, never turned back.
    vx::misc::IntVector Clamp(const CBlocksBrick& brick, const vx::misc::IntVector& wanted) const;

    std::size_t GetBrickCount() const { return m_Bricks.size(); }
    CBlocksBrick& GetBrick(std::size_t index) const { return *m_Bricks[index]; }
    const CBlocksBrick* GetDragged() const { return m_Dragged; }
    const CBlocksMagicBrick& GetMagicBrick(int n) const { return n == 1 ? *m_Magic1 : *m_Magic2; }

private:
    std::vector<std::unique_ptr<CBlocksBrick>> m_Bricks;
    std::vector<ka::CAreaObject*> m_Walls;
    CBlocksMagicBrick* m_Magic1 = nullptr;
    CBlocksMagicBrick* m_Magic2 = nullptr;
    CBlocksBrick* m_Dragged = nullptr;
    vx::misc::IntVector m_LastPoint;
    vx::sound::TSoundPlayer m_HitSound;
    bool m_Solved = false;
};

} // namespace game
