#pragma once
// The mirrored suns, registered as "dragon": two suns on two mirror-image
// road networks of named points. A press on a point next to the right sun
// slides it there, and the left sun slides one road the mirrored way (left
// and right swapped, up and down kept) where its track has that road. The
// points the right sun can reach next glow. "reset" walks both suns home a
// road at a time. Once both stand on the target pair they slide into their
// final places and the puzzle is solved.
//
// Scene images: "reset", the suns "left_sun1" and "right_sun1" with their
// final places "left_sun2" and "right_sun2"; the points are the images
// whose name starts "l" (left track) or "r" (right track) and has a digit
// second. "properties/dragon_minigame.xml" gives each point's roads (in
// "minigame" of id "dragon", a "point" per point with children "name" (up,
// down, left, right) and "id" (the neighbour)); "properties/dragon_roads.xml"
// the way home (in "road" of id "way_back", children "now" and "back").
//
// Nothing is saved: a loaded game starts with both suns home.
#include "anim/ParticleSystem.h"
#include "core/math/Vector.h"
#include "game/minigames/Spline.h"
#include "game/play/minigame/Minigame.h"
#include "sound/SoundPlayer.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ka {
class CImageObject;
} // namespace ka

namespace game {

struct DragonLink {
    // "up", "down", "left" or "right".
    std::string name;
    // The neighbouring point.
    std::string id;
};

class CDragonPoint {
public:
    explicit CDragonPoint(ka::CImageObject* image) : m_Image(image) {}

    ka::CImageObject* GetImage() const { return m_Image; }
    const char* GetName() const;
    std::vector<DragonLink>& GetLinks() { return m_Links; }
    const std::vector<DragonLink>& GetLinks() const { return m_Links; }
    // The direction of the first road to that neighbour; "-" when none.
    std::string DirectionTo(const std::string& neighbour) const;
    // The neighbour the mirrored way (up and down kept, left and right
    // swapped); "-" when there is no such road.
    std::string MirroredNeighbour(const std::string& direction) const;

private:
    ka::CImageObject* m_Image;
    std::vector<DragonLink> m_Links;
};

class CDragonMinigame : public CMinigame {
public:
    static constexpr const char* kTypeName = "dragon";
    static constexpr const char* kPointsFile = "properties/dragon_minigame.xml";
    static constexpr const char* kRoadsFile = "properties/dragon_roads.xml";
    static constexpr const char* kSlideSound = "19_minigame_slide_sun";
    static constexpr const char* kSparks = "sparks_electric";
    static constexpr const char* kLeftStart = "l13";
    static constexpr const char* kRightStart = "r18";
    // Where both suns must stand together: each on its track's top corner
    // beside the middle (rings on the demo's close-up mark both).
    static constexpr const char* kTargetLeft = "l10";
    static constexpr const char* kTargetRight = "r10";
    static constexpr float kSlideDuration = 0.5f;
    static constexpr float kStepBackDuration = 0.2f;
    static constexpr int kGlowBase = 128;

    // The sparks trail the suns, by the right sun's last move.
    struct SparksPlacement {
        vx::misc::FloatVector rightOffset;
        float rightAngle;
        vx::misc::FloatVector leftOffset;
        float leftAngle;
    };
    static SparksPlacement SparksFor(const std::string& direction);

    CDragonMinigame();
    ~CDragonMinigame() override;

    void Init() override;
    void Solve() override;
    void Update() override;
    void Draw(vx::graphics::CRenderer& renderer) override;
    bool OnPointerDown(const vx::misc::IntVector& point) override;
    bool OnPointerMove(const vx::misc::IntVector&) override { return true; }
    ka::CSceneObject* GetForegroundObject() override;

    // A point of either track by name ("l…" left, "r…" right); null otherwise.
    CDragonPoint* FindPoint(const std::string& name) const;
    CDragonPoint* GetLeftPoint() const { return m_Left.current; }
    CDragonPoint* GetRightPoint() const { return m_Right.current; }
    const std::vector<CDragonPoint*>& GetReachable() const { return m_Reachable; }
    std::size_t GetLeftCount() const { return m_LeftPoints.size(); }
    std::size_t GetRightCount() const { return m_RightPoints.size(); }
    bool IsSteppingBack() const { return m_SteppingBack; }
    const std::string& GetDirection() const { return m_Direction; }
    int GetPulse() const { return m_Pulse; }
    bool AreRightSparksVisible() const { return m_RightSparksVisible; }
    bool AreLeftSparksVisible() const { return m_LeftSparksVisible; }
    const vx::misc::anim::CParticleSystem& GetRightSparks() const { return m_RightSparks; }
    const vx::misc::anim::CParticleSystem& GetLeftSparks() const { return m_LeftSparks; }

private:
    // One sun with its track, curves and clocks.
    struct Sun {
        ka::CImageObject* image = nullptr;
        ka::CImageObject* final = nullptr;
        CDragonPoint* current = nullptr;
        CDragonPoint* start = nullptr;
        TSplineFunc<vx::misc::FloatVector> slide, stepBack;
        float slideTime = 0.0f, stepBackTime = 0.0f;
        // Steps of the running walk home; a sun that cannot go on stops.
        std::size_t stepsBack = 0;
        bool stuck = false;
    };

    void ReadWayBack();
    void ReadPoints();
    void StepBack();
    // Steps the sun one road towards home; false when it is home or cannot.
    bool StepSunBack(Sun& sun, std::size_t trackSize);
    // Both curves of a move from where the sun stands to the point.
    static void AimAt(Sun& sun, const CDragonPoint& to);
    void SetReachable();
    static void PlaceAt(const Sun& sun, const TSplineFunc<vx::misc::FloatVector>& curve, float time);

    ka::CImageObject* m_Reset = nullptr;
    Sun m_Left, m_Right;
    bool m_FinalSlide = false;
    bool m_FinalSlidePending = false;
    bool m_SteppingBack = false;
    std::vector<std::unique_ptr<CDragonPoint>> m_LeftPoints, m_RightPoints;
    std::vector<CDragonPoint*> m_Reachable;
    std::map<std::string, std::string> m_WayBack;
    std::string m_Direction = "left";
    vx::misc::anim::CParticleSystem m_RightSparks, m_LeftSparks;
    bool m_RightSparksVisible = false, m_LeftSparksVisible = false;
    float m_PulsePhase = 0.0f;
    int m_Pulse = 0;
    vx::sound::TSoundPlayer m_SlideSound;
};

} // namespace game
